// Where the in-sim menu stands in each sim, against where the trainee stands: every place the menu
// is moved to is within reading and reaching distance of the spots it serves, at a height read
// standing, turned to them, inside the vessel's wall in a reactor sim, and with nothing of the
// scene drawn through its boards; the checklist and the help beside it turned to each reader and
// read at a degree of text height. And the cement sims' menu follows the trainee from stop to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cement_bench.h"
#include "core/desktop_text.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "interaction/face_the_reader.h"
#include "interaction/player_rig.h"
#include "session/platform.h"
#include "sim_bench.h"
#include "sims/cement/evaluation.h"
#include "sims/cement/menu_stops.h"
#include "surfaces/panel_overlaps.h"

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
  // Where the sim moves the menu here by its position only: the place whose turn it keeps.
  std::string turnedAs = {};
  // Over the work of those it serves, who walk and reach under it: its boards keep over a standing
  // head, read looking up a little.
  bool overhead = false;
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
  // A reactor sim's place in the main menu, which chooses what of the vessel's inside the earlier
  // modules left standing; the menu stands inside the shell. -1: a cement sim.
  int module;
  std::vector<Serves> places;  // besides the stops of the sim's MenuStops, if it has one
  // The spots the trainee is turned to on arrival, facing the work there (a stop's or a place's
  // reader), and how far to the side of that the menu may stand.
  std::vector<std::string> facing = {};
  float glance = 60;
};

void PrintTo(const SimRow& r, std::ostream* os) { *os << r.root; }

constexpr float kShellInside = 2.0f;  // the vessel's inside radius about its axis, X = Z = 0
constexpr float kClear = 0.5f;        // across the floor between a reader and the nearest board
constexpr float kEyes = 1.7f;         // a standing trainee's eyes over the floor
constexpr float kHead = 1.85f;        // and the top of the head

std::string Name(const Node& n) { return n.parent() ? Name(*n.parent()) + "/" + n.name() : n.name(); }

// Checks the menu at `place` against the trainee standing on `spot`.
void ExpectReadableFrom(const Node& place, const Node& spot, float turn, float reach, bool overhead) {
  const Vec3 to = spot.position() - place.position();
  const float flat = std::hypot(to.x, to.z);
  const std::string what = Name(place) + " from " + Name(spot);
  EXPECT_GE(flat, 0.6f) << what << ": " << flat << " m off, too close to read whole";
  EXPECT_LE(flat, reach) << what << ": " << flat << " m off, out of easy reach";
  EXPECT_GE(place.position().y - spot.position().y, 1.0f) << what << ": below a standing reader's hands";
  EXPECT_LE(place.position().y - spot.position().y, overhead ? kEyes + 0.7f : kEyes)
      << what << ": above a standing reader's eyes";
  // A panel is read from its -Z side.
  const Vec3 back = place.rotation() * Vec3(0, 0, -1);
  const float cosine = (back.x * to.x + back.z * to.z) / (std::hypot(back.x, back.z) * flat);
  EXPECT_GE(cosine, std::cos(glm::radians(turn)))
      << what << ": turned " << glm::degrees(std::acos(cosine)) << " degrees away from the reader";
}

// The boards of the menu, with the menu moved to `place`: the module panel, the icon strip to its
// left and the checklist to its right (the tutorial opens where the checklist stands), as the
// walkthrough looks through them, the checklist and the tutorial turned to the reader's eyes at
// `eyes`. The menu is put back where it stood, so that the place it stands at first is checked as
// any other.
struct Boards {
  std::vector<Vec3> ends;              // each board's left end, then its right, at its middle's height
  std::vector<Vec3> board, checklist;  // the module panel's and icons' ends; the checklist's
  std::vector<surfaces::Panel> panels;
  float bottom = 1e9f, top = -1e9f;  // the height the boards span
};

// The boards that open to the right and turn to their reader.
constexpr const char* kSideBoards[] = {"SafetyChecklistPanel", "VRTutorialPanel"};
bool SideBoard(std::string_view name) { return name == kSideBoards[0] || name == kSideBoards[1]; }

// What each reader sees of a side board: how far it is turned from the eyes and how tall its
// smallest text stands, in degrees.
struct SideView {
  std::string name;
  float turned = 0, text = 0;
  float asMade = 0;      // how far the board as made is turned from the eyes
  std::string smallest;  // that text's object
};

Boards BoardsAt(Node& menu, const Node& place, const Vec3& eyes, std::vector<SideView>* views = nullptr) {
  const Vec3 was = menu.position();
  const Quat turned = menu.rotation();
  menu.SetPosition(place.position());
  menu.SetRotation(place.rotation());
  Boards out;
  for (const char* name : {"ModulePanel", "SideIcons", "SafetyChecklistPanel", "VRTutorialPanel"}) {
    Node* board = menu.FindDeep(name);
    const auto* canvas = board ? board->GetComponent<Canvas>() : nullptr;
    EXPECT_NE(canvas, nullptr) << name << " of the menu";
    if (!canvas) continue;
    const Quat made = board->localRotation();
    const Vec3 scale = board->localScale();
    const auto turnedFrom = [&] {
      const Vec3 to = eyes - board->position(), back = -board->forward();
      return glm::degrees(std::acos(
          glm::clamp(glm::dot(glm::normalize(Vec2(back.x, back.z)), glm::normalize(Vec2(to.x, to.z))), -1.0f, 1.0f)));
    };
    float asMade = 0;
    if (SideBoard(name)) {
      auto* face = board->GetComponent<FaceTheReader>();
      EXPECT_NE(face, nullptr) << name << " does not turn to its reader";
      if (face) board->SetLocalRotation(face->madeTurn());
      asMade = turnedFrom();
      if (face) face->TurnTo(eyes);
    }
    const Mat4 m = board->localToWorld();
    std::vector<Vec3>& ends = SideBoard(name) ? out.checklist : out.board;
    for (float end : {-0.5f, 0.5f}) {
      ends.push_back(Vec3(m * Vec4(end * canvas->size.x, 0, 0, 1)));
      out.ends.push_back(ends.back());
    }
    for (float y : {-0.5f, 0.5f}) {
      out.bottom = std::min(out.bottom, Vec3(m * Vec4(0, y * canvas->size.y, 0, 1)).y);
      out.top = std::max(out.top, Vec3(m * Vec4(0, y * canvas->size.y, 0, 1)).y);
    }
    out.panels.push_back({name, m, canvas->size});
    // The module panel's screens (the waiting, the list, the end) stand a little before it.
    if (std::string_view(name) == "ModulePanel") out.panels.back().nearZ = -0.02f;
    if (SideBoard(name) && views) {
      SideView v;
      v.name = name;
      v.turned = turnedFrom();
      v.asMade = asMade;
      v.text = 180;
      for (UiText* t : board->GetComponentsInChildren<UiText>(true)) {
        if (t->text.empty() || !t->enabled()) continue;
        // As a headset shows it, and as the window does where the window has words of its own.
        const std::string worn = t->text;
        std::vector<std::string> texts = {worn};
        if (const auto* desk = t->node().GetComponent<DesktopText>(); desk && !desk->text.empty())
          texts.push_back(desk->text);
        for (const std::string& text : texts) {
          t->SetText(text);
          const float tall = t->shownSize() / canvas->pixelsPerMetre * t->node().lossyScale().y;
          const float deg = glm::degrees(2 * std::atan(tall / 2 / glm::length(t->node().position() - eyes)));
          if (deg < v.text) v.text = deg, v.smallest = t->node().name();
        }
        t->SetText(worn);
      }
      views->push_back(v);
    }
    board->SetLocalRotation(made);
    board->SetLocalScale(scale);
  }
  menu.SetPosition(was);
  menu.SetRotation(turned);
  return out;
}

// The checklist and the tutorial, turned to a reader on `spot`, are never read more askew than
// they were made; for the one the menu stands for (the trainer, a trainee alone, the one on a
// cement stop: not the crew of a session, whose spots are named Trainee...), they face the eyes
// within 25 degrees and their smallest text stands at least a degree tall there.
void ExpectReadSideBoards(const std::vector<SideView>& views, const Node& place, const Node& spot) {
  const bool crew = spot.name().starts_with("Trainee");
  const float turned = 25, text = 1;
  for (const SideView& v : views) {
    const std::string what = v.name + " at " + Name(place) + " from " + Name(spot);
    EXPECT_LE(v.turned, v.asMade + 0.5f) << what << ": turned " << v.turned << " degrees from the reader, " << v.asMade
                                         << " as made";
    if (crew) continue;
    EXPECT_LE(v.turned, turned) << what << ": turned " << v.turned << " degrees away from the reader";
    EXPECT_GE(v.text, text) << what << ": its text " << v.smallest << " stands " << v.text << " degrees tall";
  }
}

// The reader on `spot` stands clear of the module panel and the icons, not inside them or against
// their edge.
void ExpectClearOfTheBoards(const Boards& boards, const Node& place, const Node& spot) {
  float nearest = 1e9f;
  for (size_t i = 0; i + 1 < boards.board.size(); i += 2) {
    const Vec3 &e0 = boards.board[i], &e1 = boards.board[i + 1];
    const Vec2 a(e0.x, e0.z), b(e1.x, e1.z), p(spot.position().x, spot.position().z);
    const float t = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    nearest = std::min(nearest, glm::length(p - (a + t * (b - a))));
  }
  EXPECT_GE(nearest, kClear) << Name(place) << " from " << Name(spot) << ": a board stands " << nearest
                             << " m from the reader";
}

// The boards stand inside the vessel's shell and inside each support ring at their height: every
// tube of the vessel on its axis whose height they span keeps their ends within its inner radius.
void ExpectInsideTheShell(const Boards& boards, const Node& place, const Node& vessel) {
  bool shell = false;
  for (const Node* part : vessel.children()) {
    const auto* tube = part->GetComponent<Shape>();
    if (!tube || tube->kind != ShapeKind::Tube || std::hypot(part->position().x, part->position().z) > 1e-3f) continue;
    const float foot = part->position().y + tube->offset.y - tube->height * 0.5f;
    if (foot > boards.top || foot + tube->height < boards.bottom) continue;
    shell = shell || tube->innerRadius >= kShellInside;
    for (size_t i = 0; i < boards.ends.size(); ++i) {
      const float r = std::hypot(boards.ends[i].x, boards.ends[i].z);
      EXPECT_LT(r, tube->innerRadius - 0.03f)
          << (i < boards.board.size() ? "the board" : "the checklist") << (i % 2 ? "'s right end" : "'s left end")
          << " of the menu at " << Name(place) << " stands " << r << " m off the axis, in " << part->name()
          << ", which reaches in to " << tube->innerRadius << " m";
    }
  }
  EXPECT_TRUE(shell) << "no shell of the vessel at the height of " << Name(place);
}

// What the trainee's eye draws through the boards at the place, as the scene stands when the sim
// begins: a wall, a ladder, a lamp the board or its checklist is stood in. The menu, the rig and
// the parts the trainee takes up are passed over: they go where the trainee takes them.
void ExpectNothingThroughTheBoards(World& w, const Boards& boards, const Node& place) {
  const int layers = surfaces::ScreenLayers(w);
  const auto leaveOut = [](const Node& n) {
    return n.GetComponent<PersistentMenuHandler>() || n.GetComponent<PlayerRig>() || n.GetComponent<XR_Rig>() ||
           n.GetComponent<Interactable>();
  };
  for (const surfaces::PanelOverlap& o : surfaces::FindThroughPanels(w, boards.panels, layers, leaveOut))
    ADD_FAILURE() << "at " << Name(place) << ": " << o.ToString();
}

// Those working under the menu walk under its boards: their lowest edge is over a standing head.
void ExpectOverTheHead(const Boards& boards, const Node& place, const Node& spot) {
  EXPECT_GE(boards.bottom - spot.position().y, kHead)
      << Name(place) << " from " << Name(spot) << ": its boards come down to " << boards.bottom - spot.position().y
      << " m over the floor, into the way of someone standing under them";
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
  const bool reactor = row.module >= 0;
  ChosenModule chosen(row.module);
  SimBench b(row.scene, row.file, row.root, -1, [&](World& w) {
    if (!reactor) return;
    auto* session = w.CreateNode("Session")->AddComponent<Platform>();
    session->multiplayerEnabled = false;
    session->SetMenu(&chosen);
  });
  struct Place {
    const Node* place;
    std::vector<const Node*> spots;
    float turn, reach;
    bool inVessel, overhead;
    bool facing;  // a stop the trainee is turned to
  };
  std::vector<Place> places;
  for (const Serves& p : row.places) {
    const Node* place = &b.At(p.place);
    if (!p.turnedAs.empty()) {
      Node* moved = b.w.CreateNode(place->name() + " turned as " + b.At(p.turnedAs).name(), place->parent());
      moved->SetPosition(place->position());
      moved->SetRotation(b.At(p.turnedAs).rotation());
      place = moved;
    }
    places.push_back({place, {}, p.turn, p.reach, reactor && p.inVessel, p.overhead, false});
    for (const std::string& spot : p.spots) places.back().spots.push_back(&b.At(spot));
  }
  if (auto* stops = b.At("Sim").GetComponent<MenuStops>())
    for (const MenuStop& s : stops->stops) {
      if (s.keep) continue;  // the menu is not moved there
      // A place the row names is checked as the row says.
      if (std::any_of(row.places.begin(), row.places.end(),
                      [&](const Serves& p) { return s.place.raw() == &b.At(p.place); }))
        continue;
      bool facing = false;
      for (const std::string& spot : row.facing) facing = facing || s.spot.raw() == &b.At(spot);
      const Node* place = s.place.raw();
      if (!place) {
        // Where the rule puts the menu for the trainee landed on the spot, looking as it is turned.
        const Node& spot = *s.spot.raw();
        const Pose p = stops->ClearPlace(spot.position() + Vec3(0, kEyes, 0), HeadingOf(spot.rotation()));
        Node* rule = b.w.CreateNode("ByRule" + spot.name());
        rule->SetPosition(p.position);
        rule->SetRotation(p.rotation);
        place = rule;
      }
      places.push_back({place, {s.spot.raw()}, 40, 2.0f, false, false, facing});
    }
  ASSERT_FALSE(places.empty()) << "nowhere for the menu to stand by the trainee";
  Node& menu = b.At("PersistentMenu");
  for (const auto& [place, spots, turn, reach, inVessel, overhead, facing] : places)
    for (const Node* spot : spots) {
      std::vector<SideView> views;
      const Boards boards = BoardsAt(menu, *place, spot->position() + Vec3(0, kEyes, 0), &views);
      ExpectReadableFrom(*place, *spot, turn, reach, overhead);
      if (overhead) ExpectOverTheHead(boards, *place, *spot);
      ExpectClearOfTheBoards(boards, *place, *spot);
      ExpectReadSideBoards(views, *place, *spot);
      if (facing ||
          std::any_of(row.facing.begin(), row.facing.end(), [&](const std::string& f) { return &b.At(f) == spot; }))
        ExpectWithinAGlance(*place, *spot, row.glance);
      if (inVessel) ExpectInsideTheShell(boards, *place, b.Object("Yard/Vessel"));
      ExpectNothingThroughTheBoards(b.w, boards, *place);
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
               -1,
               FromThePPERoom(),
               {"Stations/HazardSpot", "Stations/JunctionSpot", "Stations/FanSpot", "Stations/CordSpot",
                "Stations/LoaderSpot"}},
        SimRow{"conveyor-walkway", "conveyor_walkway", "ConveyorWalkway", -1, FromThePPERoom()},
        SimRow{"truck-loading", "truck_loading", "TruckLoading", -1, FromThePPERoom()},
        SimRow{"conveyor-maintenance", "conveyor_maintenance", "ConveyorMaintenance", -1, FromThePPERoom()},
        SimRow{"energy-isolation",
               "energy_isolation",
               "EnergyIsolation",
               -1,
               FromThePPERoom(),
               {"S1_WarpPoint", "S3_WarpPoint", "S6_2_WarpPoint", "S7_WarpPoint", "S8_1_WarpPoint"}},
        SimRow{"reactor", "reactor_module07", "ReactorModule7", 6,
               WithLobby({{"Spots/MenuDeck", {"Spots/TrainerDeck"}},
                          {"Spots/MenuGallery",
                           {"Spots/TrainerGallery", "Spots/TraineeGallery0", "Spots/TraineeGallery1",
                            "Spots/TraineeGallery2"}}},
                         true)},
        SimRow{"legacy-tours", "reactor_legacy_basket", "BottomBasket", 0, {{"Spots/MenuVessel", {"Spots/Solo"}}}},
        // The bottom basket's tour: the menu goes down to the deck with the crew.
        SimRow{"legacy-tours",
               "reactor_legacy_tours",
               "BottomBasketTour",
               19,
               {{"Spots/MenuDeck", {"Spots/BasketDeck"}, 40, 2.0f, true, {}, true}}},
        // The other modules' places in the vessel, from the trainer's spot there (solo play's too),
        // and from the crew's where they read it.
        // Module 3's trainer arrives turned to the menu along the wall, the tray's beam still in
        // the view.
        SimRow{"reactor",
               "reactor_module03",
               "ReactorModule3",
               2,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}, 50},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}},
                         true),
               {"Spots/TrainerReactor"},
               30},
        SimRow{"reactor", "reactor_module04", "ReactorModule4", 3,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray", "Spots/Solo"}},
                          {"Spots/MenuTray", Crew("TraineeTray"), 75, 2.8f},
                          {"Spots/MenuVideo", {"Spots/TrainerVideo"}},
                          {"Spots/MenuVideo", Crew("TraineeVideo"), 75, 2.8f}})},
        // Module 5's insert is put together on a stand on the trainer's side and set in the
        // middle; the menu stands across the tray by the north wall, turned to the trainer beside
        // the manway, and read by the crew from farther off. The completion screen opens there as
        // the dirt round the set insert is wiped: read from each patch, not edge-on.
        SimRow{"reactor", "reactor_module05", "ReactorModule5", 4,
               WithLobby({{"Spots/MenuTrainerTray", {"Spots/TrainerReactor"}},
                          {"Spots/MenuTrainerTray", {"Dirt/Dirt0", "Dirt/Dirt1", "Dirt/Dirt2", "Dirt/Dirt3"}, 50},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.4f}},
                         true)},
        SimRow{
            "reactor", "reactor_module06", "ReactorModule6", 5,
            WithLobby({{"Spots/MenuGrid", {"Spots/TrainerGrid"}}, {"Spots/MenuGrid", Crew("TraineeGrid"), 40, 2.6f}})},
        // Module 8 brings the whole crew onto one spot for each round of the work; the menu
        // moves with them.
        SimRow{"reactor", "reactor_module08", "ReactorModule8", 7,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor", "Spots/ForParallelPanels"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f},
                          {"Spots/MenuAcross", {"Spots/ForAcrossPanels"}},
                          {"Spots/MenuSplitKeys", {"Spots/ForSplitKeys"}}})},
        SimRow{"reactor", "reactor_module09", "ReactorModule9", 8,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray"}, 40, 2.4f},
                          {"Spots/MenuTray", Crew("TraineeTray"), 75, 2.8f}})},
        SimRow{"reactor", "reactor_module10", "ReactorModule10", 9,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}})},
        // Module 11's trainer arrives on the boards turned between the grid and the menu beside
        // it, the menu whole in the view on arrival; the crew reads it from the grid's east
        // half too, where they lay its panels, across the middle and from the front.
        SimRow{"reactor",
               "reactor_module11",
               "ReactorModule11",
               10,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f},
                          {"Spots/MenuReactor", {"Grid/Outer2/Zone", "Grid/Inner2/Zone"}, 40, 2.5f}}),
               {"Spots/TrainerReactor"},
               30},
        // Module 12's crew stands along both walk boards under the filter tray: inside the tray's
        // support ring the board with its checklist faces each of them within 70 degrees. The menu
        // is brought up to the tray by its position alone, turned as it stood in the lobby.
        SimRow{"reactor", "reactor_module12", "ReactorModule12", 11,
               WithLobby({{"Spots/MenuTray", {"Spots/TrainerTray"}, 40, 2.3f, true, "Spots/MenuLobby"},
                          {"Spots/MenuTray", Crew("TraineeTray"), 70, 2.7f, true, "Spots/MenuLobby"}})},
        SimRow{"reactor", "reactor_module13", "ReactorModule13", 12,
               WithLobby({{"Spots/MenuReactor", {"Spots/TrainerReactor"}},
                          {"Spots/MenuReactor", Crew("TraineeReactor"), 75, 2.8f}})},
        // Module 14's work is done leaning in over the nozzle's flange, and the step panel is read
        // from there as each step begins: it stands beside the nozzle, not over it, read from over
        // the nozzle's axis as from the trainer's spot.
        SimRow{"reactor", "reactor_module14", "ReactorModule14", 13,
               WithLobby({{"Spots/MenuTop", {"Spots/TrainerTop", "Spots/TopOfReactor"}},
                          {"Spots/MenuTop", Crew("TraineeTop"), 75, 2.8f}})},
        // The Vesk tray's menu stands at eye height over the west beam, beside the west bay's
        // work, read by the trainer and by the crew along both walk boards.
        SimRow{"legacy-tours",
               "reactor_legacy_vesk",
               "VeskTray",
               1,
               {{"Spots/MenuTray", {"Spots/TrainerTray"}}, {"Spots/MenuTray", Crew("TraineeTray"), 70, 2.7f}}}),
    [](const testing::TestParamInfo<SimRow>& i) { return std::string(i.param.root); });

// The conveyor walkway's menu leaves the PPE room with the trainee and is placed again on every
// landing: at a stop's own place where it has one, and elsewhere by the rule, beside where the
// eyes look and turned to them, on the side the walkway's questions do not come up on.
TEST(MenuStops, TheMenuIsPlacedAgainOnEveryLanding) {
  CementBench s("conveyor-walkway", "conveyor_walkway", "ConveyorWalkway");
  Node& menu = s.At("ConveyorWalkway/PersistentMenu");
  const auto* stops = s.At("ConveyorWalkway/Sim").GetComponent<MenuStops>();
  ASSERT_NE(stops, nullptr);
  const Vec3 inThePPERoom = menu.position();
  s.PutOnThePPE(40);
  ASSERT_TRUE(s.Until([&] { return s.step() == 1; }, 60));
  ASSERT_TRUE(s.Until([&] { return glm::length(menu.position() - inThePPERoom) > 1; }, 20))
      << "the menu stays in the PPE room";
  ASSERT_NE(LocalTeleporter(s.w), nullptr);
  RigTeleporter& rig = *LocalTeleporter(s.w);
  const Node* head = rig.head.tryGet();
  ASSERT_NE(head, nullptr);

  // Where the eyes look, how far to which side the menu stands, and whether it faces them.
  auto expectBeside = [&](const char* where) {
    const Vec3 eyes = head->position(), to = menu.position() - eyes;
    const Vec3 ahead = head->forward();
    const float side = glm::degrees(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z));
    const float off = std::remainder(side, 360.0f);
    EXPECT_NEAR(std::abs(off), stops->angle, 16) << where << ": beside the work, not over it";
    EXPECT_GT(off * static_cast<float>(stops->side), 0.0f) << where << ": on the side the questions do not use";
    EXPECT_NEAR(glm::length(to), stops->distance, stops->distance * 0.3f) << where << ": at reading distance";
    EXPECT_GT(glm::dot(menu.forward(), glm::normalize(to)), 0.99f) << where << ": its face turned to the eyes";
  };
  rig.TeleportTo(s.At("ConveyorWalkway/PPERoom/WarpPoint").position(), 30);
  expectBeside("back in the PPE room");
  rig.TeleportTo(s.At("ConveyorWalkway/Stops/ClinkerSpot").position() + Vec3(0.2f, 0, 0), -120);
  expectBeside("a step short of the clinker stop");
  rig.TeleportTo(s.At("ConveyorWalkway/Stops/ClinkerSpot").position() + Vec3(0, 1.2f, 0), 70);
  expectBeside("on a floor above the stop");
}

// In a session a cement sim runs on every device as soon as it is loaded: its menu shows the steps,
// not the waiting screen a reactor module shows until its trainer presses start.
TEST(MenuStops, InASessionACementSimsMenuShowsTheStepsAtOnce) {
  struct Row {
    const char *scene, *file, *root;
    int module;  // a reactor module's index; -1 for a cement sim
  };
  for (const Row& row : {Row{"conveyor-walkway", "conveyor_walkway", "ConveyorWalkway", -1},
                         Row{"truck-loading", "truck_loading", "TruckLoading", -1},
                         Row{"conveyor-maintenance", "conveyor_maintenance", "ConveyorMaintenance", -1},
                         Row{"energy-isolation", "energy_isolation", "EnergyIsolation", -1},
                         Row{"packing-plant", "packing_plant", "PackingPlant", -1},
                         Row{"reactor", "reactor_module03", "ReactorModule3", 2}}) {
    ChosenModule chosen(std::max(row.module, 0));
    SimBench b(row.scene, row.file, row.root, -1, [&](World& w) {
      auto* session = w.CreateNode("Session")->AddComponent<Platform>();
      session->multiplayerEnabled = true;
      session->userRole.Set(e_UserRole::trainee);
      session->SetMenu(&chosen);
    });
    b.Seconds(3);
    const auto& menu = *b.At("PersistentMenu").GetComponent<PersistentMenuHandler>();
    const bool cement = row.module < 0;
    EXPECT_EQ(menu.waitingScreenActive(), !cement) << row.root << ": the waiting screen";
    EXPECT_EQ(menu.modulePanel->activeSelf(), cement) << row.root << ": the steps";
  }
}

// A question stood before the eyes of a trainee who has walked up to the menu since arriving would
// land in or behind its boards, and the hand's ray would end on the menu: the menu makes way, and
// both answers take the ray from the eyes and from the hand.
TEST(MenuStops, AQuestionStoodBeforeTheEyesIsNotCoveredByTheMenu) {
  CementBench s("conveyor-walkway", "conveyor_walkway", "ConveyorWalkway");
  s.w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>(1280, 720));  // a head at standing height
  Node& menu = s.At("ConveyorWalkway/PersistentMenu");
  s.PutOnThePPE(40);
  ASSERT_TRUE(s.Until([&] { return s.step() == 1; }, 60));
  ASSERT_NE(LocalTeleporter(s.w), nullptr);
  RigTeleporter& rig = *LocalTeleporter(s.w);
  const Node* head = rig.head.tryGet();
  Node* origin = rig.rigNode();
  ASSERT_TRUE(head && origin);
  rig.TeleportTo(s.At("ConveyorWalkway/Stops/SpawnSpot").position(), 90);
  s.Seconds(0.1);

  // Walked up to the menu and turned to it, the eyes half a metre from its middle.
  const Vec3 board = menu.position();
  Vec3 to = board - head->position();
  to.y = 0;
  origin->SetRotation(EulerToQuat({0, glm::degrees(std::atan2(to.x, to.z)), 0}) *
                      glm::inverse(Quat(head->localRotation())));
  const Vec3 stand = board - glm::normalize(to) * 0.5f;
  origin->SetPosition(origin->position() + Vec3(stand.x - head->position().x, 0, stand.z - head->position().z));
  s.Seconds(0.05);
  const Vec3 before = menu.position();

  Node& panel = s.At("ConveyorWalkway/WalkwayEvaluation");
  panel.GetComponent<EvaluationHandler>()->StartEvaluation();
  s.Seconds(0.05);
  const Canvas* evaluation = panel.GetComponent<Canvas>();
  ASSERT_TRUE(panel.activeInHierarchy());
  EXPECT_GT(glm::length(menu.position() - before), 0.3f) << "the menu stays where the question comes up";
  const Vec3 eyes = head->position();
  const Vec3 hand = eyes + head->rotation() * Vec3(0.2f, -0.5f, 0.05f);
  for (const char* answer : {"Yes", "No"}) {
    Node& button = panel.FindDeep(answer) ? *panel.FindDeep(answer) : panel;
    auto* rect = button.GetComponent<UiRect>();
    ASSERT_NE(rect, nullptr) << answer;
    const Vec3 at = evaluation->CanvasToWorld(rect->box().center());
    for (const auto& [from, whose] : {std::pair{eyes, "the eyes"}, std::pair{hand, "the hand"}}) {
      const auto hit = UiRaycast(s.w, from, glm::normalize(at - from), 5);
      ASSERT_TRUE(hit.has_value()) << answer;
      EXPECT_EQ(hit->canvas, evaluation) << answer << ": the ray from " << whose << " ends on "
                                         << hit->canvas->node().name();
    }
  }
}

// Where the rule's first place stands in a wall, the menu goes where the eyes see it clear.
TEST(MenuStops, TheRuleStepsAroundAWallBetweenTheEyesAndThePanel) {
  World w;
  Node* menu = w.CreateNode("Menu");
  auto* stops = menu->AddComponent<MenuStops>();
  stops->side = -1;
  Node* board = w.CreateNode("Board", menu);
  board->AddComponent<Canvas>()->size = {1.1f, 0.68f};
  const Vec3 eyes(0, 1.7f, 0);
  const Pose first = MenuStops::Beside(eyes, 0, -1, stops->angle, stops->distance, stops->drop);
  EXPECT_LT(glm::length(stops->ClearPlace(eyes, 0).position - first.position), 1e-4f)
      << "with nothing in the way, the first place";
  Node* wall = w.CreateNode("Wall");
  wall->SetPosition(first.position + Vec3(0, 0, 0.05f));
  ShapeParams slab;
  slab.size = {0.5f, 3, 0.1f};
  wall->AddComponent<Shape>()->SetParams(slab);
  wall->AddComponent<Renderer>();
  const Pose moved = stops->ClearPlace(eyes, 0);
  EXPECT_GT(glm::length(moved.position - first.position), 0.2f) << "the wall stands in the first place";
  // Nothing of the wall within the board where it now stands, nor on the way to it.
  const Vec3 right = moved.rotation * Vec3(0.55f, 0, 0);
  for (float f : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    for (const Vec3& p : {moved.position + right * f, eyes + (moved.position - eyes) * (0.5f + f * 0.3f)}) {
      const Vec3 q(wall->worldToLocal() * Vec4(p, 1));
      EXPECT_FALSE(std::abs(q.x) < 0.26f && std::abs(q.y) < 1.51f && std::abs(q.z) < 0.06f) << "at " << f;
    }
}

// The checklist turns to this device's eyes when it opens, and again once the trainee is brought
// elsewhere, keeping its place beside the module panel.
TEST(MenuStops, TheChecklistTurnsToTheEyesWhenShownAndAfterATeleport) {
  CementBench s("conveyor-walkway", "conveyor_walkway", "ConveyorWalkway");
  s.PutOnThePPE(40);
  ASSERT_TRUE(s.Until([&] { return s.step() == 1; }, 60));
  RigTeleporter* rig = LocalTeleporter(s.w);
  ASSERT_NE(rig, nullptr);
  const Node* head = rig->head.tryGet();
  ASSERT_NE(head, nullptr);
  Node& checklist = s.At("ConveyorWalkway/PersistentMenu/SafetyChecklistPanel");
  const Vec3 beside = checklist.localPosition();
  auto turnedFromTheEyes = [&] {
    const Vec3 to = head->position() - checklist.position(), back = -checklist.forward();
    return glm::degrees(std::acos(
        glm::clamp(glm::dot(glm::normalize(Vec2(back.x, back.z)), glm::normalize(Vec2(to.x, to.z))), -1.0f, 1.0f)));
  };
  rig->TeleportTo(s.At("ConveyorWalkway/Stops/ClinkerSpot").position(), -120);
  s.Seconds(0.1);
  s.At("ConveyorWalkway/PersistentMenu").GetComponent<PersistentMenuHandler>()->OpenSafetyChecklist();
  s.Seconds(0.05);
  ASSERT_TRUE(checklist.activeInHierarchy());
  EXPECT_LT(turnedFromTheEyes(), 3) << "as it opens";
  // Brought to the foot bridge, the trainee finds the menu placed again and the checklist turned
  // to them once it has had a moment.
  rig->TeleportTo(s.At("ConveyorWalkway/Stops/FootBridgeSpot").position(), 60);
  s.Seconds(2);
  EXPECT_LT(turnedFromTheEyes(), 3) << "after a teleport";
  EXPECT_LT(glm::length(checklist.localPosition() - beside), 1e-5f) << "it stays where the menu puts it";
}

}  // namespace
}  // namespace mw::test
