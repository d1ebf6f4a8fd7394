// Where a step puts the trainee down, turned as the spot is turned and the head at the window's
// start pitch: the work of that step is in the view they arrive with, and what must be taken lies
// between knee and shoulder height, within a few steps. Where the in-sim menu stands beside the
// work, its step panel is whole in that view too, turned to the eyes and near enough to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/xr/desktop_input.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

constexpr float kEyes = 1.6f;                                     // eye height over the floor
constexpr float kKnee = 0.45f, kShoulder = 1.45f, kSteps = 2.5f;  // heights and reach of a take
constexpr float kStoop = 0.75f;  // the lowest a standing trainee's hand goes to without kneeling
constexpr float kRead = 1.5f;    // metres from the eyes to the step panel: its smallest text a degree tall
constexpr float kFacing = 25;    // degrees the step panel may be turned from the eyes

// A board put up at a marker when the trainee arrives, read whole: its marker and its width.
struct Board {
  std::string marker;
  float width;
};

// A spot and what the trainee does there: what is looked at (a checklist, a co-worker, a panel),
// what is taken, the boards that are read there and the doors that swing there: each its hinge,
// whose leaf must pass clear of the head; and what a hand goes to there (a guard touched), reached
// standing.
struct Arrival {
  std::string spot;
  std::vector<std::string> looked, taken;
  std::vector<Board> read = {};
  std::vector<std::string> swinging = {};
  std::string panel = {};  // where the in-sim menu stands at the spot, its step panel read there
  std::vector<std::string> touched = {};
};
constexpr float kHead = 0.15f;  // the head's reach about the eyes, across the floor
struct SimArrivals {
  const char *scene, *file, *root;
  std::vector<Arrival> arrivals;
};
std::ostream& operator<<(std::ostream& o, const SimArrivals& s) { return o << s.root; }

// The thing at `path`: a path beginning with "/" is the scene's, else the sim's.
Node& NodeAt(SimBench& b, const std::string& path) { return path[0] == '/' ? b.Object(path.substr(1)) : b.At(path); }

// The middle of what `n` draws, shown yet or not; a bare transform's place (where a panel is put).
Vec3 MiddleOf(SimBench& b, const std::string& path) {
  Node& n = NodeAt(b, path);
  const DrawnBox box = Drawn(n);
  return box.min.x <= box.max.x ? box.mid() : n.position();
}

// The line along the longest side of what `n` draws, through its middle.
std::pair<Vec3, Vec3> Span(SimBench& b, const std::string& path) {
  Node& n = NodeAt(b, path);
  const DrawnBox box = Drawn(n);
  if (box.min.x > box.max.x) return {n.position(), n.position()};
  const Vec3 size = box.max - box.min;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  Vec3 from = box.mid(), to = box.mid();
  from[axis] = box.min[axis], to[axis] = box.max[axis];
  return {from, to};
}

class ArrivalViews : public testing::TestWithParam<SimArrivals> {};

TEST_P(ArrivalViews, TheWorkIsInTheViewTheTraineeArrivesWith) {
  const SimArrivals& sim = GetParam();
  SimBench b(sim.scene, sim.file, sim.root, -1);
  for (const Arrival& a : sim.arrivals) {
    Node& spot = b.At(a.spot);
    const Vec3 eye = spot.position() + Vec3(0, kEyes, 0);
    const float heading = HeadingOf(spot.rotation());
    std::vector<std::string> all = a.looked;
    all.insert(all.end(), a.taken.begin(), a.taken.end());
    // A part that waits at no size grows in where it waits: it is judged at the size it grows to,
    // and so is what lies on it.
    struct Grown {
      std::vector<Node*> parts;
      ~Grown() {
        for (Node* n : parts) n->SetLocalScale(Vec3(0));
      }
    } grown;
    for (const std::string& work : all)
      for (Node* n = &NodeAt(b, work); n; n = n->parent())
        if (n->localScale() == Vec3(0)) {
          n->SetLocalScale(Vec3(1));
          grown.parts.push_back(n);
        }
    for (const std::string& work : all) {
      // Some of it: a long beam beside the trainee is in view along part of its length.
      const auto [from, to] = Span(b, work);
      bool seen = false;
      Vec2 middle{0};
      for (int i = 0; i <= 8; ++i) {
        const Vec2 v = InView(eye, heading, glm::mix(from, to, static_cast<float>(i) / 8));
        if (i == 4) middle = v;
        seen = seen || InFrame(v);
      }
      EXPECT_TRUE(seen) << a.spot << ": " << work << " is " << middle.x << " degrees across and " << middle.y
                        << " up the view";
    }
    for (const std::string& part : a.taken) {
      const Vec3 at = MiddleOf(b, part);
      const float height = at.y - spot.position().y;
      EXPECT_TRUE(height > kKnee && height < kShoulder) << a.spot << ": " << part << " is " << height << " m up";
      EXPECT_LT(Flat(at, eye), kSteps) << a.spot << ": " << part << " is " << Flat(at, eye) << " m away";
    }
    for (const std::string& part : a.touched) {
      const float height = MiddleOf(b, part).y - spot.position().y;
      EXPECT_TRUE(height > kStoop && height < kShoulder)
          << a.spot << ": " << part << " is touched " << height << " m up";
    }
    // A leaf sweeps the circle about its hinge that its farthest corner draws.
    for (const std::string& hinge : a.swinging) {
      Node& h = b.At(hinge);
      const DrawnBox leaf = Drawn(h);
      float reach = 0;
      for (const float x : {leaf.min.x, leaf.max.x})
        for (const float z : {leaf.min.z, leaf.max.z}) reach = std::max(reach, Flat(Vec3(x, 0, z), h.position()));
      EXPECT_GT(Flat(eye, h.position()), reach + kHead)
          << a.spot << ": the door on " << hinge << " sweeps " << reach << " m about its hinge, the eyes stand "
          << Flat(eye, h.position()) << " m from it";
    }
    // Both ends of a board's face are inside the frame: a board cut at the edge is not read.
    for (const Board& board : a.read) {
      Node& marker = b.At(board.marker);
      const Vec3 half = marker.rotation() * Vec3(board.width * 0.5f, 0, 0);
      for (const Vec3& end : {marker.position() - half, marker.position() + half}) {
        const Vec2 v = InView(eye, heading, end);
        EXPECT_TRUE(InFrame(v)) << a.spot << ": an end of the board at " << board.marker << " is " << v.x
                                << " degrees across and " << v.y << " up the view";
      }
    }
    if (a.panel.empty()) continue;
    // The step panel, the menu put where it stands at the spot: whole in the view, turned to the
    // eyes and near enough to read, and beside the work, not over it.
    Node& menu = b.At("PersistentMenu");
    const Vec3 was = menu.position();
    const Quat turned = menu.rotation();
    menu.SetPosition(b.At(a.panel).position());
    menu.SetRotation(b.At(a.panel).rotation());
    Node& board = *menu.FindDeep("ModulePanel");
    const Vec2 size = board.GetComponent<Canvas>()->size;
    const Mat4 m = board.localToWorld();
    Vec2 lo(1e9f), hi(-1e9f);
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f}) {
        const Vec2 v = InView(eye, heading, Vec3(m * Vec4(x * size.x, y * size.y, 0, 1)));
        lo = glm::min(lo, v), hi = glm::max(hi, v);
      }
    EXPECT_TRUE(InFrame(lo) && InFrame(hi)) << a.spot << ": the step panel spans " << lo.x << " to " << hi.x
                                            << " degrees across and " << lo.y << " to " << hi.y << " up the view";
    const Vec3 middle(m * Vec4(0, 0, 0, 1));
    EXPECT_LT(glm::length(middle - eye), kRead)
        << a.spot << ": the step panel is " << glm::length(middle - eye) << " m from the eyes";
    // A panel is read from its -Z side.
    const float turn =
        glm::degrees(std::acos(glm::clamp(glm::dot(-board.forward(), glm::normalize(eye - middle)), -1.0f, 1.0f)));
    EXPECT_LT(turn, kFacing) << a.spot << ": the step panel is turned " << turn << " degrees from the eyes";
    for (const std::string& work : all) {
      const Vec2 v = InView(eye, heading, MiddleOf(b, work));
      EXPECT_FALSE(v.x > lo.x && v.x < hi.x && v.y > lo.y && v.y < hi.y)
          << a.spot << ": the step panel stands over " << work;
    }
    menu.SetPosition(was);
    menu.SetRotation(turned);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sims, ArrivalViews,
    testing::Values(
        // The energy isolation's stops, from the permit desk to the power coming back on, with the
        // work of each: at the feeder panel the fuse puller on its trolley with its ghost at the fuse,
        // and the panel's door opening and closing clear of the trainee who stands before it.
        SimArrivals{"energy-isolation",
                    "energy_isolation",
                    "EnergyIsolation",
                    {{"S1_WarpPoint", {"CoWorker", "PTWObj"}, {}, {}, {}, "MenuPlaces/AtPermitDesk"},
                     {"S2_1_WarpPoint", {"LockoutStation/Header"}, {"Hasp"}},
                     {"S2_2_WarpPoint", {"LockoutStation/Header"}, {"LotoLock"}},
                     {"S2_3_WarpPoint", {"LockoutStation/Header"}, {"DangerTag"}},
                     {"S3_WarpPoint", {"RubberMats", "FeederPanel/Hinge/Door/SwitchOffInteractable"}, {}},
                     {"S4_WarpPoint",
                      {"FeederPanel/Hinge/Door/SwitchOffInteractable", "FeederPanel/FuseWay/Snapzone/Ghost"},
                      {"Puller"},
                      {},
                      {"FeederPanel/Hinge"}},
                     {"S5_WarpPoint", {"FeederPanel/Hinge/Door/LockOff/S5_Hasp"}, {}, {}, {"FeederPanel/Hinge"}},
                     {"S6_1_WarpPoint", {"IsolatorBox/S_Key_Ghost"}, {}},
                     {"S6_2_WarpPoint", {"FeederPanel/Hinge/Door/SwitchOffInteractable"}, {}},
                     {"S7_WarpPoint", {"/SwitchRoom/Drive", "/SwitchRoom/Fitter"}, {}},
                     {"S8_1_WarpPoint", {"CoWorker"}, {}, {}, {}, "MenuPlaces/AtPermitDesk"},
                     {"S8_2_WarpPoint",
                      {"FeederPanel/Hinge/Door/LockOff/S8_Key_Ghost", "Trolley/FuseWay/PullerSnapzone/Ghost",
                       "FeederPanel/FuseWay/FuseSnapzone/Ghost"},
                      {"Puller_Interactable"},
                      {},
                      {"FeederPanel/Hinge"}}}},
        // The packing plant's PPE room: the kit on its counter ahead, whole in the view.
        // Then the welcome before its hazard board, the step panel beside it; its stations
        // along the line, each with its equipment and the step's intro board beside it, whole. At the
        // jam: the bags stuck on the belt, the panel that says what to do and the rod to clear them
        // with, in one view. The steps at the guard and the belt keep the heading the trainee brings,
        // and the stations they come from are faced as these are. The packer's guard and the
        // conveyor's, touched there, are reached standing. At the pull switch, faced back toward
        // the jam: its lever and name, and the padlock on its shelf within reach. At
        // the loader, faced back along the line: the packer with the hook the first bag hangs on,
        // and the bag on offer.
        SimArrivals{
            "packing-plant",
            "packing_plant",
            "PackingPlant",
            {{"PPERoom/WarpPoint",
              {},
              {"PPERoom/Kit/Items/HelmetSlot/Stand/PPEHelmet", "PPERoom/Kit/Items/GogglesSlot/Stand/PPEGoggles",
               "PPERoom/Kit/Items/MaskSlot/Stand/PPEMask", "PPERoom/Kit/Items/EarMuffsSlot/Stand/PPEEarMuffs",
               "PPERoom/Kit/Items/GlovesSlot/Stand/PPEGloves"}},
             {"Stations/HazardSpot", {"HazardBoard"}, {}, {}, {}, "MenuPlaces/AtHazard"},
             {"Stations/JunctionSpot", {"Junction/Box"}, {}, {{"Stations/JunctionPanel", 0.56f}}},
             {"Stations/FanSpot", {"Fan/Housing/CleaningDoor"}, {}, {{"Stations/FanPanel", 0.56f}}},
             {"Stations/CordSpot", {"CordConveyor/LooseCord"}, {}, {{"Stations/CordPanel", 0.56f}}},
             {"Stations/GuardSpot", {"Packer/Guard"}, {}, {{"Stations/GuardPanel", 0.56f}}, {}, {}, {"Packer/Guard"}},
             {"Stations/BeltSpot",
              {"S_JammedBag", "BagConveyor/Jam/Bag1", "BagConveyor/Jam/Bag2", "Stations/BeltPanel",
               "BagConveyor/Guard"},
              {"S_LiftingRod"},
              {{"Stations/BeltPanel", 0.56f}},
              {},
              {},
              {"BagConveyor/Guard"}},
             {"Stations/VCSSpot", {"VCS/Lever", "VCS/Name"}, {"VCS/Padlock"}},
             {"Stations/LoaderSpot", {"Loader/Carousel/Column", "Loader/Carousel/HookMarker0"}, {"Loader/Bags/Bag0"}}}},
        // Module 12 alone: put on the walk boards for the introduction, the checklist before the
        // trainee and the two main beams on their trestles beside it. The solo start and the
        // outer panels' spot is reached by position only, in the heading the lobby's spawn and
        // the gallery give (the spot's own): across the tray to the step panel and the west
        // outer panel's outline, not the wall.
        SimArrivals{"reactor",
                    "reactor_module12",
                    "ReactorModule12",
                    {{"Spots/TrainerTray", {"Spots/MenuTray"}, {"Tray/MainBeam0/Part", "Tray/MainBeam1/Part"}},
                     {"Spots/PanelsTray", {"Spots/MenuTray", "Tray/Outer0/Zone/Ghost"}, {}}}},
        // Module 13 alone, put on the deck under the filter tray: the two secondary beams waiting
        // over the side bays, each over its outline between the main beam and the wall. (The step
        // panel stands beyond the parts that hang over the tray, out of the crew's way as they
        // carry them, and farther off than a panel read at the work.)
        SimArrivals{"reactor",
                    "reactor_module13",
                    "ReactorModule13",
                    {{"Spots/TrainerReactor",
                      {"Beams/Left/Zone/Ghost", "Beams/Right/Zone/Ghost"},
                      {"Beams/Left/Part", "Beams/Right/Part"}}}},
        // Module 14 alone, put on the top deck before the inlet nozzle: its flange and the arrow
        // of its measuring ahead, and the step panel to the left beside the nozzle, turned to the
        // trainee.
        SimArrivals{"reactor",
                    "reactor_module14",
                    "ReactorModule14",
                    {{"Spots/TrainerTop", {"Nozzle/Body", "Measuring/Arrow"}, {}, {}, {}, "Spots/MenuTop"}}},
        // The bottom basket alone, put on the deck: the checklist, whole, beside the menu, the
        // dirty patch on the shell that its first step wipes, and the cloth on the tray to wipe it with.
        SimArrivals{"legacy-tours",
                    "reactor_legacy_basket",
                    "BottomBasket",
                    {{"Spots/Solo",
                      {"Spots/MenuVessel", "DirtPreview", "ReactorWipe"},
                      {"Cloth"},
                      {{"PersistentMenu/SafetyChecklistPanel", 1.1f}}}}},
        // Its walkthrough, put on the deck by the basket: the grime on the shell that is wiped
        // first and the cloth on the tray ahead that wipes it; the feeler gauge in its open case
        // on the same tray, read from there, not a speck across the vessel, and beside the tray
        // the guide lug on the shell whose gap to the basket's rim it goes into, with its outline.
        // In the lobby, each start panel whole beside the reactor it is about, which is pointed at
        // from the second.
        SimArrivals{"legacy-tours",
                    "reactor_legacy_tours",
                    "BottomBasketTour",
                    {{"Spots/BasketDeck",
                      {"ReactorWipe", "GaugeCase", "ToolTray", "GuideLug", "GaugeZone/Seat/Ghost"},
                      {"Cloth", "Gauge"}},
                     {"Spots/AtScenePanel", {"ScenePanel", "ReactorBand"}, {}, {{"ScenePanel", 0.7f}}},
                     {"Spots/AtBasketPanel", {"BasketPanel", "ReactorBand"}, {}, {{"BasketPanel", 0.7f}}}}},
        // The Vesk tray's walkthrough: under the tray, the bays ahead where its parts come in, the
        // thermocouple through the right bay among them; on the low scaffold, the support ring's
        // keys ahead at the back of the opening.
        SimArrivals{"legacy-tours",
                    "reactor_legacy_vesk_tour",
                    "VeskTrayTour",
                    {{"Spots/UnderTray", {"MainBeams/Mesh", "Manway/Mesh", "Thermocouple/Mesh"}, {}},
                     {"Spots/UnderRing", {"RingSplitSets/Mesh"}, {}}}},
        // The manway insert's walkthrough on the bathtub tray: the bench with the halves waiting
        // at its ends, taken at the waist; the joined insert on its bearers, from a stride and a
        // half off; the insert's place in the manway from near the wall, with the screen of the
        // film beyond it.
        SimArrivals{"legacy-tours",
                    "reactor_legacy_manway_tour",
                    "ManwayTour",
                    {{"Spots/AtHalves", {"Tray/Bench"}, {"Halves/First", "Halves/Second"}},
                     {"Spots/AtBearers", {"Halves/FirstZone/Ghost", "Halves/SecondZone/Ghost"}, {}},
                     {"Spots/AtManway", {"WholeZone/Ghost", "FilmScreen"}, {}}}},
        // Module 6 put on the crawl boards: the step panel against the wall past the thermocouple
        // passage, whole in the view and near enough to read its checklist; the crew beside and
        // behind, the panel in view past the trainer, and the outline of the first panel they set.
        SimArrivals{"reactor",
                    "reactor_module06",
                    "ReactorModule6",
                    {{"Spots/TrainerGrid", {}, {}, {}, {}, "Spots/MenuGrid"},
                     {"Spots/TraineeGrid0", {"Spots/MenuGrid", "Grid/OuterLeft/Zone/Ghost"}, {}},
                     {"Spots/TraineeGrid1", {"Spots/MenuGrid", "Grid/OuterLeft/Zone/Ghost"}, {}},
                     {"Spots/TraineeGrid2", {"Spots/MenuGrid", "Grid/OuterLeft/Zone/Ghost"}, {}}}},
        // Module 4 put down round the lowered manway insert to lock it: the insert and the three
        // bars the crew turns on it, the screen of the film beyond it, and for the trainer the step
        // panel beside them; the crew with the insert and the screen before them.
        SimArrivals{"reactor",
                    "reactor_module04",
                    "ReactorModule4",
                    {{"Spots/TrainerVideo",
                      {"Combined/Zone/Ghost", "Bars/Bar1", "Bars/Bar2", "Bars/Bar3", "FilmScreen"},
                      {},
                      {},
                      {},
                      "Spots/MenuVideo"},
                     {"Spots/TraineeVideo0", {"Combined/Zone/Ghost", "Bars/Bar2", "FilmScreen"}, {}},
                     {"Spots/TraineeVideo1", {"Combined/Zone/Ghost", "Bars/Bar2", "FilmScreen"}, {}},
                     {"Spots/TraineeVideo2", {"Combined/Zone/Ghost", "Bars/Bar2", "FilmScreen"}, {}}}},
        // Module 5 on the tray, for the trainer coming in from the lobby and back up from below:
        // the step panel ahead near enough to read, the quench ring's segments that the first
        // step sets waiting before it, and the bench the swirl is joined on. Below the tray: the
        // seated insert body overhead, whose lower bars are turned and keyed from there, the
        // panel that shows how, and the two keys waiting under it.
        SimArrivals{
            "reactor",
            "reactor_module05",
            "ReactorModule5",
            {{"Spots/TrainerReactor",
              {"Ring/Segment1/Zone/Ghost", "Swirl/UpperGasket/Bench/Board"},
              {"Ring/Segment1/Part"},
              {},
              {},
              "Spots/MenuTrainerTray"},
             {"Spots/Below0", {"Insert/Body/Zone", "BarVideo"}, {"Insert/LowerKey1/Part", "Insert/LowerKey3/Part"}},
             {"Spots/Below1", {"Insert/Body/Zone"}, {"Insert/LowerKey1/Part", "Insert/LowerKey3/Part"}},
             {"Spots/Below2", {"Insert/Body/Zone"}, {"Insert/LowerKey1/Part", "Insert/LowerKey3/Part"}}}},
        // Module 7 on the walk boards: the two main beams waiting over their outlines either side,
        // and the step panel at the chest before them, whole in the view and clear of the beams;
        // back there for the corner panels, both hung ahead over the bays with their outlines. On
        // the gallery, from each of its spots: the hung panels across the tray and their gaskets
        // coming down, the middle bay's seam among them, the step panel whole above them and not
        // filling the view. On the finished tray, the step panel ahead over the support ring's
        // keys, for the trainer and the two beside.
        SimArrivals{"reactor",
                    "reactor_module07",
                    "ReactorModule7",
                    {{"Spots/TrainerDeck",
                      {"MainBeamLeft/Zone/Ghost", "MainBeamRight/Zone/Ghost"},
                      {"MainBeamLeft/Part", "MainBeamRight/Part"},
                      {},
                      {},
                      "Spots/MenuDeck"},
                     {"Spots/TrainerDeck",
                      {"VeskPanels/LeftCorner/Zone/Ghost", "VeskPanels/RightCorner/Zone/Ghost"},
                      {"VeskPanels/LeftCorner/Part", "VeskPanels/RightCorner/Part"},
                      {},
                      {},
                      "Spots/MenuDeck"},
                     {"Spots/TrainerGallery",
                      {"PreCutGaskets", "PreCutGaskets/Gasket4", "VeskPanels/AutoPanels/PanelR1",
                       "VeskPanels/AutoPanels/PanelR2"},
                      {},
                      {},
                      {},
                      "Spots/MenuGallery"},
                     {"Spots/TraineeGallery0",
                      {"PreCutGaskets", "PreCutGaskets/Gasket4", "VeskPanels/AutoPanels/PanelR1",
                       "VeskPanels/AutoPanels/PanelR2"},
                      {},
                      {},
                      {},
                      "Spots/MenuGallery"},
                     {"Spots/TraineeGallery1",
                      {"PreCutGaskets", "PreCutGaskets/Gasket4", "VeskPanels/AutoPanels/PanelR1",
                       "VeskPanels/AutoPanels/PanelR2"},
                      {},
                      {},
                      {},
                      "Spots/MenuGallery"},
                     {"Spots/TraineeGallery2",
                      {"PreCutGaskets", "PreCutGaskets/Gasket4", "VeskPanels/AutoPanels/PanelR1",
                       "VeskPanels/AutoPanels/PanelR2"},
                      {},
                      {},
                      {},
                      "Spots/MenuGallery"},
                     {"Spots/TrainerTray",
                      {"Securing/KeyRingLeft/Zone/Ghost", "Securing/KeyRingRight/Zone/Ghost"},
                      {"Securing/KeyRingLeft/Part", "Securing/KeyRingRight/Part"},
                      {},
                      {},
                      "Spots/MenuTray"},
                     {"Spots/TraineeTray0",
                      {"Securing/KeyRingLeft/Zone/Ghost", "Securing/KeyRingRight/Zone/Ghost"},
                      {"Securing/KeyRingLeft/Part", "Securing/KeyRingRight/Part"},
                      {},
                      {},
                      "Spots/MenuTray"},
                     {"Spots/TraineeTray1",
                      {"Securing/KeyRingLeft/Zone/Ghost", "Securing/KeyRingRight/Zone/Ghost"},
                      {"Securing/KeyRingLeft/Part", "Securing/KeyRingRight/Part"},
                      {},
                      {},
                      "Spots/MenuTray"},
                     {"Spots/TraineeTray2",
                      {"Securing/KeyRingLeft/Zone/Ghost", "Securing/KeyRingRight/Zone/Ghost"},
                      {"Securing/KeyRingLeft/Part", "Securing/KeyRingRight/Part"}}}},
        // Module 8 on the boards under the tray, at each spot the crew is brought to: the two
        // panels or keys of the round waiting over their outlines, and the step panel beside them,
        // whole and near enough to read; at the keys, the cloth of the clean-up that follows there.
        SimArrivals{"reactor",
                    "reactor_module08",
                    "ReactorModule8",
                    {{"Spots/TrainerReactor",
                      {"Tray/Outer1/Zone/Ghost", "Tray/Outer2/Zone/Ghost"},
                      {"Tray/Outer1/Part", "Tray/Outer2/Part"},
                      {},
                      {},
                      "Spots/MenuReactor"},
                     {"Spots/ForParallelPanels",
                      {"Tray/Middle1/Zone/Ghost", "Tray/Middle2/Zone/Ghost"},
                      {"Tray/Middle1/Part", "Tray/Middle2/Part"},
                      {},
                      {},
                      "Spots/MenuReactor"},
                     {"Spots/ForAcrossPanels",
                      {"Tray/Manway1/Zone/Ghost", "Tray/Manway2/Zone/Ghost"},
                      {"Tray/Manway1/Part", "Tray/Manway2/Part"},
                      {},
                      {},
                      "Spots/MenuAcross"},
                     {"Spots/ForSplitKeys",
                      {"Tray/Key1/Zone/Ghost", "Tray/Key2/Zone/Ghost", "Tray/Middle1/Part/Look/Grit"},
                      {"Tray/Key1/Part", "Tray/Key2/Part", "Cloth"},
                      {},
                      {},
                      "Spots/MenuSplitKeys"}}}));

}  // namespace
}  // namespace mw::test
