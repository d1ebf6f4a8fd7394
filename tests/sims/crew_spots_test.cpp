// A crew in a session whose steps bring every device's rig to the same points (a cement sim's
// warp points, the stops its menu knows and the PPE room's; the legacy tours' stops): each
// participant is to stand on a place of their own there, on the floor, clear of the others and
// of what stands about, turned to the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cement_bench.h"
#include "engine/physics/physics_world.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/player_spawner.h"
#include "sims/cement/menu_stops.h"

namespace mw::test {
namespace {

struct CrewSim {
  const char* scene;
  const char* file;
  const char* root;
  std::vector<const char*> stops;  // under the root; none: the stops its menu knows
};

class CrewSpots : public testing::TestWithParam<CrewSim> {};

TEST_P(CrewSpots, EveryParticipantStandsOnAFloorOfTheirOwnAtEveryStop) {
  const CrewSim& sim = GetParam();
  CementBench b(sim.scene, sim.file, sim.root);
  b.Seconds(0.1);
  std::vector<Node*> points;
  for (const char* stop : sim.stops) points.push_back(&b.At(std::string(sim.root) + "/" + stop));
  if (sim.stops.empty())
    for (MenuStops* m : b.w.FindObjectsOfType<MenuStops>(true))
      for (const MenuStop& s : m->stops)
        if (Node* n = s.spot.tryGet()) points.push_back(n);
  // And a cement sim's PPE room, where it begins.
  if (Node* ppe = walkthrough::Find(b.w, std::string(sim.root) + "/PPERoom/WarpPoint")) points.push_back(ppe);
  ASSERT_GE(points.size(), 2u);
  PhysicsWorld& physics = *b.w.Find<PhysicsWorld>();
  for (Node* point : points) {
    SCOPED_TRACE(point->name());
    const Spot alone = CrewSpot(b.w, *point, nullptr, 0);
    EXPECT_EQ(alone.position, point->position()) << "the first of the crew, and a trainee alone, stand on the point";
    EXPECT_NEAR(alone.heading, HeadingOf(point->rotation()), 1e-3f);
    const auto ground = physics.CastRay(point->position() + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.0f);
    ASSERT_TRUE(ground) << "no floor under the point";
    std::vector<Spot> crew{alone};
    for (int n = 1; n < 4; ++n) crew.push_back(CrewSpot(b.w, *point, nullptr, n));
    for (size_t i = 0; i < crew.size(); ++i) {
      const Vec3 at = crew[i].position;
      for (size_t k = 0; k < i; ++k)
        EXPECT_GT(std::hypot(at.x - crew[k].position.x, at.z - crew[k].position.z), 0.6f)
            << "participants " << k << " and " << i << " stand in one another";
      const auto floor = physics.CastRay(at + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.0f);
      ASSERT_TRUE(floor) << "participant " << i << " stands on no floor";
      // Not up on something low that stands about (a pallet), nor a step down off the point's floor.
      EXPECT_NEAR(floor->point.y, ground->point.y, 0.1f)
          << "participant " << i << " stands " << floor->point.y - ground->point.y << " m over the point's floor";
      if (i > 0)
        EXPECT_TRUE(physics.CollidersInSphere(Vec3(at.x, floor->point.y + 1.0f, at.z), 0.25f).empty())
            << "participant " << i << " stands inside something";
      const float off = std::remainder(crew[i].heading - alone.heading, 360.0f);
      EXPECT_LT(std::abs(off), 45.0f) << "participant " << i << " is turned from the work";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Crews, CrewSpots,
                         testing::Values(CrewSim{"packing-plant", "packing_plant", "PackingPlant", {}},
                                         CrewSim{"conveyor-walkway", "conveyor_walkway", "ConveyorWalkway", {}},
                                         CrewSim{"truck-loading", "truck_loading", "TruckLoading", {}},
                                         CrewSim{
                                             "conveyor-maintenance", "conveyor_maintenance", "ConveyorMaintenance", {}},
                                         CrewSim{"energy-isolation", "energy_isolation", "EnergyIsolation", {}},
                                         // The deck round the basket has room beside its stop for three:
                                         // a fourth shares the first trainee's place there.
                                         CrewSim{"legacy-tours",
                                                 "reactor_legacy_tours",
                                                 "BottomBasketTour",
                                                 {"Spots/AtScenePanel", "Spots/AtBasketPanel"}},
                                         CrewSim{"legacy-tours",
                                                 "reactor_legacy_vesk_tour",
                                                 "VeskTrayTour",
                                                 {"Spots/AtStartPanel", "Spots/UnderTray", "Spots/UnderRing"}},
                                         CrewSim{"legacy-tours",
                                                 "reactor_legacy_manway_tour",
                                                 "ManwayTour",
                                                 {"Spots/AtHalves", "Spots/AtBearers", "Spots/AtManway"}}),
                         [](const testing::TestParamInfo<CrewSim>& i) { return std::string(i.param.root); });

// At the bag loader each participant walks from the operator's place along the table to every bag
// and carries it to the hook in front: the others stand clear of those ways, a person's breadth
// and an arm's swing from any of them, so that no one's figure stands where the bags are taken
// and carried.
TEST(CrewSpotsAtTheLoader, TheCrewStandsClearOfWhereTheBagsAreCarried) {
  CementBench b("packing-plant", "packing_plant", "PackingPlant");
  b.Seconds(0.1);
  Node& spot = b.At("PackingPlant/Stations/LoaderSpot");
  const Vec3 hook = b.At("PackingPlant/Loader/Carousel/Hook0").position();
  const auto flat = [](const Vec3& v) { return Vec2(v.x, v.z); };
  const auto from = [](Vec2 p, Vec2 a, Vec2 z) {
    const Vec2 d = z - a;
    const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(p - (a + d * t));
  };
  std::vector<std::pair<Vec2, Vec2>> ways;
  for (Node* bag : b.At("PackingPlant/Loader/Bags").children()) {
    ways.emplace_back(flat(spot.position()), flat(bag->position()));
    ways.emplace_back(flat(bag->position()), flat(hook));
  }
  constexpr float kClear = 0.7f;
  for (int n = 1; n < 4; ++n) {
    const Vec2 at = flat(CrewSpot(b.w, spot, nullptr, n).position);
    for (const auto& [a, z] : ways)
      EXPECT_GE(from(at, a, z), kClear) << "participant " << n << " at (" << at.x << ", " << at.y
                                        << ") stands in the way from (" << a.x << ", " << a.y << ") to (" << z.x << ", "
                                        << z.y << ")";
  }
}

}  // namespace
}  // namespace mw::test
