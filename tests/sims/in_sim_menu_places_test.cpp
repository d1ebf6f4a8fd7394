// Where the in-sim menu stands in each sim, against where the trainee stands: every place the menu
// is moved to is within reading and reaching distance of the spots it serves, at a height read
// standing, turned to them, and inside the vessel's wall in a reactor sim. And the cement sims'
// menu follows the trainee from stop to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cement_bench.h"
#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "interaction/player_rig.h"
#include "sim_bench.h"
#include "sims/cement/menu_stops.h"

namespace mw::test {
namespace {

// A place of the menu and the spots (paths under the sim's root) whose trainee reads it there.
struct Serves {
  std::string place;
  std::vector<std::string> spots;
  // How far the menu may be turned from a reader, and how far off it may stand. Where a crew stands
  // all round the work, the board with its checklist beside it (2.6 m wide) faces the trainer and
  // the crew beside it reads it from the side, still from the front; across the floor it is read
  // from farther off, its buttons pressed with the ray.
  float turn = 40;
  float reach = 2.0f;
  bool inVessel = true;  // in a reactor sim; the lobby is outside
};

// The lobby beside the vessel, where each module begins: the trainer, the crew behind, and solo
// play where its spot is in the lobby.
std::vector<Serves> WithLobby(std::vector<Serves> places, bool soloInLobby = false) {
  places.push_back({"Spots/MenuLobby", {"Spots/TrainerLobby"}, 40, 2.0f, false});
  if (soloInLobby) places.back().spots.push_back("Spots/Solo");
  places.push_back(
      {"Spots/MenuLobby", {"Spots/TraineeLobby0", "Spots/TraineeLobby1", "Spots/TraineeLobby2"}, 40, 2.8f, false});
  return places;
}

struct SimRow {
  const char* scene;
  const char* file;
  const char* root;
  bool inVessel;               // a reactor sim: the menu stands inside the shell
  std::vector<Serves> places;  // besides the stops of the sim's MenuStops, if it has one
  // The stops whose spot the trainee is turned to on arrival, facing the work there, and how far to
  // the side of that the menu may stand.
  std::vector<std::string> facing = {};
  float glance = 60;
};

void PrintTo(const SimRow& r, std::ostream* os) { *os << r.root; }

constexpr float kShellInside = 2.0f;  // the vessel's inside radius about its axis, X = Z = 0
constexpr float kClear = 0.5f;        // across the floor between a reader and the nearest board

std::string Name(const Node& n) { return n.parent() ? Name(*n.parent()) + "/" + n.name() : n.name(); }

// Checks the menu at `place` against the trainee standing on `spot`.
void ExpectReadableFrom(const Node& place, const Node& spot, float turn, float reach) {
  const Vec3 to = spot.position() - place.position();
  const float flat = std::hypot(to.x, to.z);
  const std::string what = Name(place) + " from " + Name(spot);
  EXPECT_GE(flat, 0.6f) << what << ": " << flat << " m off, too close to read whole";
  EXPECT_LE(flat, reach) << what << ": " << flat << " m off, out of easy reach";
  EXPECT_GE(place.position().y - spot.position().y, 1.0f) << what << ": below a standing reader's hands";
  EXPECT_LE(place.position().y - spot.position().y, 1.7f) << what << ": above a standing reader's eyes";
  // A panel is read from its -Z side.
  const Vec3 back = place.rotation() * Vec3(0, 0, -1);
  const float cosine = (back.x * to.x + back.z * to.z) / (std::hypot(back.x, back.z) * flat);
  EXPECT_GE(cosine, std::cos(glm::radians(turn)))
      << what << ": turned " << glm::degrees(std::acos(cosine)) << " degrees away from the reader";
}

// The ends of the boards that stand with the step texts (the module panel and the icon strip
// beside it), with the menu moved to `place`: each board's left end, then its right. The menu is
// put back where it stood, so that the place it stands at first is checked as any other.
std::vector<Vec3> BoardEnds(Node& menu, const Node& place) {
  const Vec3 was = menu.position();
  const Quat turned = menu.rotation();
  menu.SetPosition(place.position());
  menu.SetRotation(place.rotation());
  std::vector<Vec3> ends;
  for (const char* name : {"ModulePanel", "SideIcons"}) {
    Node* board = menu.Find(name);
    const auto* canvas = board ? board->GetComponent<Canvas>() : nullptr;
    EXPECT_NE(canvas, nullptr) << name << " of the menu";
    if (!canvas) continue;
    for (float end : {-0.5f, 0.5f}) ends.push_back(board->position() + board->right() * (end * canvas->size.x));
  }
  menu.SetPosition(was);
  menu.SetRotation(turned);
  return ends;
}

// The reader on `spot` stands clear of the boards, not inside them or against their edge.
void ExpectClearOfTheBoards(const std::vector<Vec3>& ends, const Node& place, const Node& spot) {
  float nearest = 1e9f;
  for (size_t i = 0; i + 1 < ends.size(); i += 2) {
    const Vec2 a(ends[i].x, ends[i].z), b(ends[i + 1].x, ends[i + 1].z), p(spot.position().x, spot.position().z);
    const float t = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    nearest = std::min(nearest, glm::length(p - (a + t * (b - a))));
  }
  EXPECT_GE(nearest, kClear) << Name(place) << " from " << Name(spot) << ": a board stands " << nearest
                             << " m from the reader";
}

// The boards stand inside the shell.
void ExpectInsideTheShell(const std::vector<Vec3>& ends, const Node& place) {
  for (const Vec3& p : ends)
    EXPECT_LT(std::hypot(p.x, p.z), kShellInside - 0.03f)
        << "a board of the menu at " << Name(place) << " reaches into the vessel's wall";
}

// A trainee turned onto a cement stop faces the work there, as the spot is turned; the menu is
// within a short turn of the head from that.
void ExpectWithinAGlance(const Node& place, const Node& spot, float glance) {
  const Vec3 to = place.position() - spot.position(), ahead = spot.forward();
  const float cosine = (ahead.x * to.x + ahead.z * to.z) / (std::hypot(ahead.x, ahead.z) * std::hypot(to.x, to.z));
  EXPECT_GE(cosine, std::cos(glm::radians(glance)))
      << Name(place) << " from " << Name(spot) << ": " << glm::degrees(std::acos(cosine))
      << " degrees to the side of the work";
}

class MenuPlaces : public testing::TestWithParam<SimRow> {};

TEST_P(MenuPlaces, EveryPlaceOfTheMenuIsReadAndReachedFromTheSpotsItServes) {
  const SimRow& row = GetParam();
  SimBench b(row.scene, row.file, row.root);
  struct Place {
    const Node* place;
    std::vector<const Node*> spots;
    float turn, reach;
    bool inVessel;
    bool facing;  // a stop the trainee is turned to
  };
  std::vector<Place> places;
  for (const Serves& p : row.places) {
    places.push_back({&b.At(p.place), {}, p.turn, p.reach, row.inVessel && p.inVessel, false});
    for (const std::string& spot : p.spots) places.back().spots.push_back(&b.At(spot));
  }
  if (auto* stops = b.At("Sim").GetComponent<MenuStops>())
    for (const MenuStop& s : stops->stops) {
      bool facing = false;
      for (const std::string& spot : row.facing) facing = facing || s.spot.raw() == &b.At(spot);
      places.push_back({s.place.raw(), {s.spot.raw()}, 40, 2.0f, false, facing});
    }
  ASSERT_FALSE(places.empty()) << "nowhere for the menu to stand by the trainee";
  Node& menu = b.At("PersistentMenu");
  for (const auto& [place, spots, turn, reach, inVessel, facing] : places) {
    const std::vector<Vec3> ends = BoardEnds(menu, *place);
    for (const Node* spot : spots) {
      ExpectReadableFrom(*place, *spot, turn, reach);
      ExpectClearOfTheBoards(ends, *place, *spot);
      if (facing) ExpectWithinAGlance(*place, *spot, row.glance);
    }
    if (inVessel) ExpectInsideTheShell(ends, *place);
  }
}

// A cement sim begins in the PPE room, far from the plant: the menu stands there, where the trainee
// is brought to put the kit on, until the first stop.
std::vector<Serves> FromThePPERoom() { return {{"PersistentMenu", {"PPERoom/WarpPoint"}, 40, 2.0f, false}}; }

// The crew of a session beside the trainer, by the name their spots share.
std::vector<std::string> Crew(const std::string& spots) {
  return {"Spots/" + spots + "0", "Spots/" + spots + "1", "Spots/" + spots + "2"};
}

INSTANTIATE_TEST_SUITE_P(
    Sims, MenuPlaces,
    testing::Values(
        SimRow{"packing-plant",
               "packing_plant",
               "PackingPlant",
               false,
               FromThePPERoom(),
               {"Stations/HazardSpot", "Stations/JunctionSpot", "Stations/FanSpot", "Stations/CordSpot",
                "Stations/LoaderSpot"}},
        SimRow{"conveyor-walkway", "conveyor_walkway", "ConveyorWalkway", false, FromThePPERoom()},
        SimRow{"truck-loading", "truck_loading", "TruckLoading", false, FromThePPERoom()},
        SimRow{"conveyor-maintenance", "conveyor_maintenance", "ConveyorMaintenance", false, FromThePPERoom()},
        SimRow{"energy-isolation",
               "energy_isolation",
               "EnergyIsolation",
               false,
               FromThePPERoom(),
               {"S1_WarpPoint", "S3_WarpPoint", "S6_2_WarpPoint", "S7_WarpPoint", "S8_1_WarpPoint"}},
        SimRow{"reactor", "reactor_module07", "ReactorModule7", true,
               WithLobby({{"Spots/MenuDeck", {"Spots/TrainerDeck"}},
                          {"Spots/MenuGallery",
                           {"Spots/TrainerGallery", "Spots/TraineeGallery0", "Spots/TraineeGallery1",
                            "Spots/TraineeGallery2"}}},
                         true)},
        SimRow{"legacy-tours", "reactor_legacy_basket", "BottomBasket", true, {{"Spots/MenuVessel", {"Spots/Solo"}}}},
        // The other modules' places in the vessel, from the trainer's spot there (solo play's too),
        // and from the crew's where they read it.
        SimRow{"reactor", "reactor_module03", "ReactorModule3", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}, 50},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}},
                         true)},
        SimRow{"reactor", "reactor_module04", "ReactorModule4", true,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray", "Spots/Solo"}},
                          {"Spots/MenuTray", Crew("TraineeTray"), 75, 2.8f},
                          {"Spots/MenuVideo", {"Spots/TrainerVideo"}},
                          {"Spots/MenuVideo", Crew("TraineeVideo"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module05", "ReactorModule5", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75}},
                         true)},
        SimRow{
            "reactor", "reactor_module06", "ReactorModule6", true,
            WithLobby({{"Spots/MenuGrid", {"Spots/TrainerGrid"}}, {"Spots/MenuGrid", Crew("TraineeGrid"), 40, 2.6f}})},
        // Module 8 brings the whole crew onto one spot for each round of the work; the menu
        // moves with them.
        SimRow{"reactor", "reactor_module08", "ReactorModule8", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor", "Spots/ForParallelPanels"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f},
                          {"Spots/MenuAcross", {"Spots/ForAcrossPanels"}},
                          {"Spots/MenuSplitKeys", {"Spots/ForSplitKeys"}}})},
        SimRow{"reactor", "reactor_module09", "ReactorModule9", true,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray"}, 40, 2.4f},
                          {"Spots/MenuTray", Crew("TraineeTray"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module10", "ReactorModule10", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module11", "ReactorModule11", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module12", "ReactorModule12", true,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray"}, 40, 2.3f},
                          {"Spots/MenuTray", Crew("TraineeTray"), 65, 2.7f}})},
        SimRow{"reactor", "reactor_module13", "ReactorModule13", true,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module14", "ReactorModule14", true,
               WithLobby({{"Spots/MenuTop", {"Spots/TrainerTop"}}, {"Spots/MenuTop", Crew("TraineeTop"), 75, 2.8f}})},
        SimRow{"legacy-tours", "reactor_legacy_vesk", "VeskTray", true, {{"Spots/MenuTray", {"Spots/TrainerTray"}}}}),
    [](const testing::TestParamInfo<SimRow>& i) { return std::string(i.param.root); });

// The conveyor walkway's menu leaves the PPE room with the trainee and stands at each stop's
// place as the trainee is brought there; a move to a spot that is not a stop leaves it be.
TEST(MenuStops, TheMenuFollowsTheTraineeOntoTheListedStopsOnly) {
  CementBench s("conveyor-walkway", "conveyor_walkway", "ConveyorWalkway");
  Node& menu = s.At("ConveyorWalkway/PersistentMenu");
  auto at = [&](std::string_view place) { return glm::length(menu.position() - s.At(place).position()) < 1e-3f; };
  s.PutOnThePPE(40);
  ASSERT_TRUE(s.Until([&] { return s.step() == 1; }, 60));
  ASSERT_TRUE(s.Until([&] { return at("ConveyorWalkway/MenuPlaces/AtSpawn"); }, 20))
      << "the menu stays in the PPE room";
  const Quat turned = s.At("ConveyorWalkway/MenuPlaces/AtSpawn").rotation();
  EXPECT_GT(std::abs(glm::dot(menu.rotation(), turned)), 0.9999f) << "the menu is turned as its place is";

  ASSERT_NE(LocalTeleporter(s.w), nullptr);
  RigTeleporter& rig = *LocalTeleporter(s.w);
  rig.TeleportTo(s.At("ConveyorWalkway/PPERoom/WarpPoint").position());
  EXPECT_TRUE(at("ConveyorWalkway/MenuPlaces/AtSpawn")) << "a spot that is no stop moves the menu";
  rig.TeleportTo(s.At("ConveyorWalkway/Stops/LooseCordSpot").position() + Vec3(0.2f, 0, 0));
  EXPECT_TRUE(at("ConveyorWalkway/MenuPlaces/AtLooseCord")) << "a landing a step short of the stop is at the stop";
  rig.TeleportTo(s.At("ConveyorWalkway/Stops/ClinkerSpot").position() + Vec3(0, 1.2f, 0));
  EXPECT_TRUE(at("ConveyorWalkway/MenuPlaces/AtLooseCord")) << "a floor above a stop is not the stop";
}

}  // namespace
}  // namespace mw::test
