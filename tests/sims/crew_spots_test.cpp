// A cement sim's crew in a session: every device brings its own rig to the same warp points (the
// stops its menu knows and the PPE room's), and each participant is to stand on a place of their
// own there, on the floor, clear of the others and of what stands about, turned to the work.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cement_bench.h"
#include "engine/physics/physics_world.h"
#include "engine/toolkit/teleporter.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/menu_stops.h"

namespace mw::test {
namespace {

struct CementSim {
  const char* scene;
  const char* file;
  const char* root;
};

class CrewSpots : public testing::TestWithParam<CementSim> {};

TEST_P(CrewSpots, EveryParticipantStandsOnAFloorOfTheirOwnAtEveryStop) {
  const CementSim& sim = GetParam();
  CementBench b(sim.scene, sim.file, sim.root);
  b.Seconds(0.1);
  std::vector<Node*> points;
  for (MenuStops* m : b.w.FindObjectsOfType<MenuStops>(true))
    for (const MenuStop& s : m->stops)
      if (Node* n = s.spot.tryGet()) points.push_back(n);
  // And the PPE room, where the sim begins.
  if (Node* ppe = walkthrough::Find(b.w, std::string(sim.root) + "/PPERoom/WarpPoint")) points.push_back(ppe);
  ASSERT_GE(points.size(), 3u);
  PhysicsWorld& physics = *b.w.Find<PhysicsWorld>();
  for (Node* point : points) {
    SCOPED_TRACE(point->name());
    const cement::Spot alone = cement::CrewSpot(b.w, *point, nullptr, 0);
    EXPECT_EQ(alone.position, point->position()) << "the first of the crew, and a trainee alone, stand on the point";
    EXPECT_NEAR(alone.heading, HeadingOf(point->rotation()), 1e-3f);
    std::vector<cement::Spot> crew{alone};
    for (int n = 1; n < 4; ++n) crew.push_back(cement::CrewSpot(b.w, *point, nullptr, n));
    for (size_t i = 0; i < crew.size(); ++i) {
      const Vec3 at = crew[i].position;
      for (size_t k = 0; k < i; ++k)
        EXPECT_GT(std::hypot(at.x - crew[k].position.x, at.z - crew[k].position.z), 0.6f)
            << "participants " << k << " and " << i << " stand in one another";
      const auto floor = physics.CastRay(at + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.0f);
      ASSERT_TRUE(floor) << "participant " << i << " stands on no floor";
      EXPECT_NEAR(floor->point.y, point->position().y, 0.2f) << "participant " << i;
      if (i > 0)
        EXPECT_TRUE(physics.CollidersInSphere(Vec3(at.x, floor->point.y + 1.0f, at.z), 0.25f).empty())
            << "participant " << i << " stands inside something";
      const float off = std::remainder(crew[i].heading - alone.heading, 360.0f);
      EXPECT_LT(std::abs(off), 45.0f) << "participant " << i << " is turned from the work";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cement, CrewSpots,
                         testing::Values(CementSim{"packing-plant", "packing_plant", "PackingPlant"},
                                         CementSim{"conveyor-walkway", "conveyor_walkway", "ConveyorWalkway"},
                                         CementSim{"truck-loading", "truck_loading", "TruckLoading"},
                                         CementSim{"conveyor-maintenance", "conveyor_maintenance",
                                                   "ConveyorMaintenance"},
                                         CementSim{"energy-isolation", "energy_isolation", "EnergyIsolation"}),
                         [](const testing::TestParamInfo<CementSim>& i) {
                           std::string name = i.param.root;
                           return name;
                         });

}  // namespace
}  // namespace mw::test
