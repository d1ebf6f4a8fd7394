// The reactor trays' securing parts sit in their seats where their zones put them: a wedge stay or
// a key in the seam between two panels straddles the seam, a key on a main beam lies on the beam's
// middle line, a key on a wedge plate goes through the middle of its wedge, and a wedge sits where
// its plate puts it. A part drawn off its object's origin would stand to one side of its seat, on
// one panel, off the web or half out of its wedge, while its zone and ghost say it is home.
// A carried panel is let down onto its place: there its solid shape reaches neither into the
// vessel's wall nor into the floor the crew stands on, either of which would hold it off its
// outline, tilted, out of its zone.
// The tray panels rest on their seats, neither sunk into them nor floating over them, and what is
// laid on a panel lies on its top face; a hold-down ring that comes before some of the panels lies
// round them, on the seat ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "sim_bench.h"
#include "sims/reactor/legacy/vesk_steps.h"

namespace mw::test {
namespace {

constexpr int X = 0, Y = 1, Z = 2;

// A part and its seat along one axis: the gap between `a` and `b` (a before b), or the middle of
// `a` when there is no `b`.
struct Seat {
  const char* part;
  const char* a;
  const char* b;
  int axis;
};

void ExpectSeated(SimBench& bench, const Seat& s) {
  SCOPED_TRACE(std::string(s.part) + (s.axis == X ? " along X" : " along Z"));
  const DrawnBox part = Drawn(bench.At(s.part));
  const DrawnBox a = Drawn(bench.At(s.a));
  ASSERT_LT(part.min[s.axis], part.max[s.axis]) << "draws nothing";
  if (!s.b) {
    EXPECT_NEAR(part.mid(s.axis), a.mid(s.axis), 0.0015f) << "on the middle line of " << s.a;
    return;
  }
  const DrawnBox b = Drawn(bench.At(s.b));
  const float from = a.max[s.axis], to = b.min[s.axis];
  ASSERT_LT(from, to) << s.a << " and " << s.b << " leave a gap";
  EXPECT_NEAR(part.mid(s.axis), (from + to) * 0.5f, 0.0015f) << "in the middle of the seam";
  EXPECT_LT(part.min[s.axis], from) << "over the edge of " << s.a;
  EXPECT_GT(part.max[s.axis], to) << "over the edge of " << s.b;
}

// A panel's look, what it rests on and what is laid on it (either may be none): each a millimetre
// or two off the panel's face, clear of it but not floating.
struct PanelSeat {
  const char* panel;
  const char* seat;
  const char* laid;
};

void ExpectResting(const DrawnBox& panel, const DrawnBox* seat, const DrawnBox* laid, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LT(panel.min[Y], panel.max[Y]) << "draws nothing";
  if (seat) {
    const float under = panel.min[Y] - seat->max[Y];
    EXPECT_GE(under, 0.0004f) << "sunk into its seat (or flush on it)";
    EXPECT_LE(under, 0.0025f) << "floats over its seat";
  }
  if (!laid) return;
  const float over = laid->min[Y] - panel.max[Y];
  EXPECT_GE(over, 0.0004f) << "what lies on it is sunk into it";
  EXPECT_LE(over, 0.0025f) << "what lies on it floats over it";
}

void ExpectResting(SimBench& bench, const PanelSeat& p, bool scene = false) {
  auto at = [&](const char* path) -> Node& { return scene ? bench.Object(path) : bench.At(path); };
  DrawnBox seat, laid;
  if (p.seat) seat = Drawn(at(p.seat));
  if (p.laid) laid = Drawn(at(p.laid));
  ExpectResting(Drawn(at(p.panel)), p.seat ? &seat : nullptr, p.laid ? &laid : nullptr,
                std::string(p.panel) + (p.seat ? std::string(" on ") + p.seat : "") +
                    (p.laid ? std::string(" under ") + p.laid : ""));
}

// Two outlines on the tray that leave each other alone: their boxes are apart across X or Z.
void ExpectApart(SimBench& bench, const std::string& a, const std::string& b) {
  const DrawnBox p = Drawn(bench.At(a)), q = Drawn(bench.At(b));
  ASSERT_LT(p.min[X], p.max[X]) << a << " draws nothing";
  EXPECT_TRUE(p.max[X] <= q.min[X] || q.max[X] <= p.min[X] || p.max[Z] <= q.min[Z] || q.max[Z] <= p.min[Z])
      << a << " lies over " << b;
}

TEST(ReactorSecuringSeats, VeskPanelsRestOnTheBeamsAndTheTapeGasket) {
  SimBench b("reactor", "reactor_module12", "ReactorModule12", 5);
  const PanelSeat panels[] = {
      {"Tray/Outer0/Zone/Ghost", "Tray/InstalledBeam0", nullptr},
      {"Tray/AutoOuter/PanelL2", "Tray/InstalledBeam0", nullptr},
      {"Tray/AutoOuter/PanelR0", "Tray/TapeGasket", nullptr},
      {"VeskPanels/PanelM1/Look", "Tray/InstalledBeam1", "PrecutGaskets/Gasket1"},
  };
  for (const PanelSeat& p : panels) ExpectResting(b, p);
  // The finished tray the later modules are shown over, in the scene itself.
  for (const PanelSeat& p :
       {PanelSeat{"Environment/Stage11/PanelM1", "Environment/Stage11/MainBeamL", "Environment/Stage11/PrecutGasket0"},
        PanelSeat{"Environment/Stage11/PanelL0", "Environment/Stage11/TapeGasket", nullptr}})
    ExpectResting(b, p, true);
}

TEST(ReactorSecuringSeats, Module7sAndTheLegacyTraysPanelsRestOnTheBeams) {
  {
    SimBench b("reactor", "reactor_module07", "ReactorModule7");
    ExpectResting(b, {"VeskPanels/LeftCorner/Zone/Ghost", "MainBeamLeft/Zone/Ghost", nullptr});
    ExpectResting(b, {"PanelsPlace/PanelL1", "MainBeamLeft/Zone/Ghost", nullptr});
    ExpectResting(b, {"PanelsPlace/PanelM2", "MainBeamRight/Zone/Ghost", "ToolBox"});
    // The ghost of the panels that come down by themselves shows over the tray where the corner
    // panels already lie: it outlines only the panels still to come.
    const std::vector<std::string> laid = {"VeskPanels/LeftCorner/Zone/Ghost", "VeskPanels/RightCorner/Zone/Ghost",
                                           "CornersPlace/LeftCorner2", "CornersPlace/RightCorner2"};
    ASSERT_FALSE(b.At("PanelsPlace").children().empty() || b.At("CornersPlace").children().empty());
    for (Node* ghost : b.At("PanelsPlace").children())
      for (const std::string& l : laid) ExpectApart(b, "PanelsPlace/" + ghost->name(), l);
    for (Node* ghost : b.At("CornersPlace").children())
      for (size_t i = 0; i < 2; ++i) ExpectApart(b, "CornersPlace/" + ghost->name(), laid[i]);
  }
  SimBench b("legacy-tours", "reactor_legacy_vesk", "VeskTray");
  ExpectResting(b, {"Tray/Outer0/Zone/Ghost", "Tray/MainBeam0/Zone/Ghost", nullptr});
  ExpectResting(b, {"Tray/Outer1/Zone/Ghost", "Tray/TapeGasket", nullptr});
}

TEST(ReactorSecuringSeats, TheLegacyVeskTraysWalkBoardsLieOnItsGasketsAndItsMiddleBayIsLevelWithItsPanels) {
  SimBench b("legacy-tours", "reactor_legacy_vesk", "VeskTray");
  // The middle bay's mesh where its step lets it down, with the pre-cut gaskets it carries.
  Node& mesh = b.At("Tray/MiddleBay");
  const float down = VT_Step3::kPanelMeshRestY - mesh.position().y;
  mesh.SetLocalScale(Vec3(1));
  for (Node* n : {&mesh, &b.At("Tray/PrecutGasketSeam"), &b.At("Tray/PrecutGasketFrame")})
    n->SetPosition(n->position() + Vec3(0, down, 0));
  const PanelSeat panels[] = {
      {"Tray/MiddleBay/Plate", "Tray/MainBeam0/Zone/Ghost", "Tray/PrecutGasketSeam"},
      {"Tray/MiddleBay/Plate", "Tray/MainBeam1/Zone/Ghost", "Tray/PrecutGasketFrame"},
      // The walk boards over the beams lie on the gaskets along them.
      {"Tray/PrecutGasketFrame", nullptr, "WalkBoards/Board_0"},
      {"Tray/PrecutGasketFrame", nullptr, "WalkBoards/Board_1"},
      {"Tray/PrecutGasketFrame", nullptr, "WalkBoards/Board_2"},
      {"Tray/PrecutGasketFrame", nullptr, "WalkBoards/Board_3"},
  };
  for (const PanelSeat& p : panels) ExpectResting(b, p);
  // Elsewhere they are clear of the panels under them, and the crew stands on their tops.
  for (const char* board : {"WalkBoards/Board_0", "WalkBoards/Board_1", "WalkBoards/Board_2", "WalkBoards/Board_3"}) {
    const DrawnBox under = Drawn(b.At(board));
    for (const char* panel : {"Tray/MiddleBay/Plate", "Tray/Outer0/Zone/Ghost", "Tray/Outer1/Zone/Ghost"})
      EXPECT_GT(under.min[Y], Drawn(b.At(panel)).max[Y]) << board << " reaches into " << panel;
    EXPECT_NEAR(under.max[Y], b.At("Spots/TraineeTray0").position().y, 0.0015f) << board;
  }
}

// The corners of a box collider, or a hull's points, in world space when the collider's node
// stands where `frame` is, at full size (a waiting part is grown to it before it is taken).
std::vector<Vec3> SolidPoints(const Collider& c, const Node& frame) {
  std::vector<Vec3> local;
  if (auto* box = dynamic_cast<const CollisionBox*>(&c)) {
    for (int i = 0; i < 8; ++i)
      local.push_back(c.center + box->size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  } else if (auto* mesh = dynamic_cast<const CollisionMesh*>(&c)) {
    for (const Vec3& v : mesh->vertices) local.push_back(c.center + v);
  }
  const Mat4& at = frame.localToWorld();
  for (Vec3& p : local) p = Vec3(at * Vec4(p, 1));
  return local;
}

TEST(ReactorSecuringSeats, TheLegacyTraysSidePanelsFitTheirPlacesUnderTheFloorAndInsideTheShell) {
  SimBench b("legacy-tours", "reactor_legacy_vesk", "VeskTray");
  const Collider* floor = b.At("WalkBoardsFloor").GetComponent<CollisionBox>();
  ASSERT_TRUE(floor);
  const float floorBottom =
      b.At("WalkBoardsFloor").position().y + floor->center.y - static_cast<const CollisionBox*>(floor)->size.y * 0.5f;
  for (const char* side : {"Tray/Outer0", "Tray/Outer1"}) {
    SCOPED_TRACE(side);
    Node& part = b.At(std::string(side) + "/Part");
    const Collider* solid = nullptr;
    for (Collider* c : part.GetComponentsInChildren<Collider>(true))
      if (!c->isTrigger) solid = c;
    ASSERT_TRUE(solid) << "no solid shape";
    const std::vector<Vec3> points = SolidPoints(*solid, b.At(std::string(side) + "/Zone"));
    ASSERT_FALSE(points.empty());
    for (const Vec3& p : points) {
      EXPECT_LT(glm::length(Vec2(p.x, p.z)), 2.0f) << "reaches into the shell at " << p.x << ", " << p.z;
      EXPECT_LT(p.y, floorBottom) << "reaches into the walk boards' floor";
    }
  }
}

// Small parts that wait at the thigh before they go in, each on the plate of a rest: standing on
// it, over its middle, not hanging in the air beside it. Module 7's come with the tool box over
// their seams; module 5's lower keys stand on the deck under the insert.
TEST(ReactorSecuringSeats, SmallPartsWaitOnTheirRests) {
  struct Waiting {
    const char* part;
    const char* plate;
  };
  struct Row {
    const char* file;
    const char* root;
    std::vector<Waiting> waiting;
  };
  const Row rows[] = {
      {"reactor_module07",
       "ReactorModule7",
       {{"Securing/WedgeStayLeft/Part", "ToolBox/Rests/RestWedgeLeft/Plate"},
        {"Securing/WedgeStayRight/Part", "ToolBox/Rests/RestWedgeRight/Plate"},
        {"Securing/KeyPanelsLeft/Part", "ToolBox/Rests/RestKeyPanelsLeft/Plate"},
        {"Securing/KeyPanelsRight/Part", "ToolBox/Rests/RestKeyPanelsRight/Plate"},
        {"Securing/KeyBeamLeft/Part", "ToolBox/Rests/RestKeyBeamLeft/Plate"},
        {"Securing/KeyBeamRight/Part", "ToolBox/Rests/RestKeyBeamRight/Plate"},
        {"Securing/KeyRingLeft/Part", "ToolBox/Rests/RestKeyRingLeft/Plate"},
        {"Securing/KeyRingRight/Part", "ToolBox/Rests/RestKeyRingRight/Plate"}}},
      {"reactor_module05",
       "ReactorModule5",
       {{"Insert/LowerKey1/Part", "Insert/KeyRests/RestKey1/Plate"},
        {"Insert/LowerKey3/Part", "Insert/KeyRests/RestKey3/Plate"}}},
  };
  for (const Row& row : rows) {
    SimBench b("reactor", row.file, row.root);
    for (const Waiting& w : row.waiting) {
      SCOPED_TRACE(w.part);
      Node& part = b.At(w.part);
      part.SetLocalScale(Vec3(1));  // grown in where it waits, as the step has it
      const DrawnBox p = Drawn(part);
      const DrawnBox plate = Drawn(b.At(w.plate));
      ASSERT_LT(p.min[Y], p.max[Y]) << "draws nothing";
      const float over = p.min[Y] - plate.max[Y];
      EXPECT_GE(over, 0.0004f) << "sunk into its rest";
      EXPECT_LE(over, 0.006f) << "hangs over its rest";
      for (int axis : {X, Z})
        EXPECT_TRUE(p.mid(axis) > plate.min[axis] && p.mid(axis) < plate.max[axis])
            << "beside its rest along " << (axis == X ? "X" : "Z") << ": " << p.mid(axis) << " against "
            << plate.min[axis] << " to " << plate.max[axis];
    }
  }
}

TEST(ReactorSecuringSeats, Module12sWedgeStaysAndKeysSitInTheirSeamsAndOnTheBeams) {
  SimBench b("reactor", "reactor_module12", "ReactorModule12", 5);
  b.partsUnder = "Securing/";
  const Seat seats[] = {
      {"Securing/Wedge0/Part", "Tray/Outer0/Zone/Ghost", "Tray/AutoOuter/PanelL2", Z},
      {"Securing/Wedge1/Part", "Tray/Outer1/Zone/Ghost", "Tray/AutoOuter/PanelR2", Z},
      {"Securing/PanelKey0/Part", "Tray/AutoOuter/PanelL2", "Tray/AutoOuter/PanelL3", Z},
      {"Securing/PanelKey1/Part", "Tray/AutoOuter/PanelR0", "Tray/Outer1/Zone/Ghost", Z},
      {"Securing/BeamKey0/Part", "Tray/InstalledBeam0", nullptr, X},
      {"Securing/BeamKey1/Part", "Tray/InstalledBeam1", nullptr, X},
  };
  // The rounds open one after another: each pair is placed by its zones, then measured.
  for (const char* round : {"Wedge", "PanelKey", "BeamKey"}) {
    const std::string first = std::string(round) + "0", second = std::string(round) + "1";
    ASSERT_TRUE(b.Offered(first) && b.Offered(second)) << round;
    b.Zone(first).Snap();
    b.Zone(second).Snap();
    for (const Seat& s : seats)
      if (std::string(s.part).starts_with("Securing/" + std::string(round))) ExpectSeated(b, s);
  }
  // A key fitted for the crew is the same part on the same line.
  ExpectSeated(b, {"Securing/AutoBeamKeysPlus/Key0", "Tray/InstalledBeam0", nullptr, X});
}

TEST(ReactorSecuringSeats, Module13sKeysGoThroughTheMiddleOfTheirWedges) {
  SimBench b("reactor", "reactor_module13", "ReactorModule13", 4);
  b.partsUnder = "Securing/";
  ASSERT_TRUE(b.Offered("KeyLeft") && b.Offered("KeyRight"));
  b.Zone("KeyLeft").Snap();
  b.Zone("KeyRight").Snap();
  const char* plate0 = "Securing/WedgePlates/Plate0/Wedges/Wedge_2";
  const char* driven = "Securing/WedgePlates/Driven/Wedges/Wedge_2";
  const Seat seats[] = {
      {"Securing/KeyLeft/Part", plate0, nullptr, Z},
      {"Securing/KeyLeft/Part", plate0, nullptr, X},
      {"Securing/KeyRight/Part", driven, nullptr, Z},
      {"Securing/Keys/Driven", "Securing/WedgePlates/Driven/Wedges/Wedge_0", nullptr, Z},
      {"Securing/Keys/Key0", "Securing/WedgePlates/Plate1/Wedges/Wedge_0", nullptr, Z},
      // The middle wedge of a plate is on the plate's own middle.
      {"Securing/WedgePlates/Plate0/Wedges/Wedge_1", "Securing/WedgePlates/Plate0/Bar", nullptr, Z},
  };
  for (const Seat& s : seats) ExpectSeated(b, s);
  // The tray's panels rest on the seat ring, under the wedge plates' gasket strips and with their
  // openings showing on their top faces.
  const PanelSeat panels[] = {
      {"Tray/Left/Zone/Ghost", "Structure/SeatRing", "Securing/WedgePlateGasket/Strip0"},
      {"Tray/Right/Zone/Ghost", "Structure/SeatRing", "Securing/WedgePlateGasket/Strip1"},
      {"Tray/PanelsPlace/CF", "Structure/SeatRing", nullptr},
      {"Tray/Left/Part/Look/Look", nullptr, "Tray/Left/Part/Look/Opening0"},
      // The wedge plates lie on the strips, the one driven home as much as the others.
      {"Securing/WedgePlateGasket/Strip0", nullptr, "Securing/WedgePlates/Plate0/Bar"},
      {"Securing/WedgePlateGasket/Strip1", nullptr, "Securing/WedgePlates/Plate2/Bar"},
      {"Securing/WedgePlateGasket/Strip1", nullptr, "Securing/WedgePlates/Driven"},
  };
  for (const PanelSeat& p : panels) ExpectResting(b, p);
}

// How near to and how far from the vessel's axis an object and everything below it draws, across
// the floor: the nearest over its triangles' edges (a ring's inner face is flat between its corners,
// so nearer there than at them), the farthest over its corners.
struct Reach {
  float nearest = 1e9f, farthest = 0;
};

void Across(Node& n, Reach& r) {
  auto* shape = n.GetComponent<Shape>();
  if (shape && n.GetComponent<Renderer>()) {
    const Mat4& m = n.localToWorld();
    const Mesh& mesh = *shape->mesh();
    auto at = [&](uint32_t i) {
      const Vec3 q = Vec3(m * Vec4(mesh.positions[i], 1));
      return Vec2(q.x, q.z);
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        const Vec2 a = at(mesh.indices[t + k]), b = at(mesh.indices[t + (k + 1) % 3]);
        const Vec2 ab = b - a;
        const float len = glm::dot(ab, ab);
        const float u = len > 0 ? std::clamp(-glm::dot(a, ab) / len, 0.0f, 1.0f) : 0.0f;
        r.nearest = std::min(r.nearest, glm::length(a + ab * u));
        r.farthest = std::max(r.farthest, glm::length(a));
      }
  }
  for (Node* c : n.children()) Across(*c, r);
}

Reach Across(std::initializer_list<Node*> nodes) {
  Reach r;
  for (Node* n : nodes) Across(*n, r);
  return r;
}

TEST(ReactorSecuringSeats, Module13sHoldDownFrameLiesRoundThePanels) {
  SimBench b("reactor", "reactor_module13", "ReactorModule13", 3);
  ASSERT_TRUE(b.Offered("Tray/Left") && b.Offered("Tray/Right"));
  b.Zone("Tray/Left").Snap();
  b.Zone("Tray/Right").Snap();
  // The frame comes down before the other panels: they are still overhead while it lies.
  ASSERT_TRUE(b.Until([&] { return b.internal() == 2; }));
  ASSERT_GT(b.At("Tray/Panels").position().y, 24.0f);
  // The centre panel is offered once the other panels are down too.
  ASSERT_TRUE(b.Offered("Tray/Centre"));
  const PanelSeat panels[] = {
      // Each half of the frame on the seat ring's outer edge (over the tape gasket, which this bench
      // has not brought down); the panels on the seat ring inside it, with nothing of the frame over
      // them.
      {"Tray/Frame0", "Structure/SeatRing", nullptr},
      {"Tray/Frame1", "Structure/SeatRing", nullptr},
      {"Tray/FramePlace", "Structure/SeatRing", nullptr},
      {"Tray/Left/Part/Look/Look", "Structure/SeatRing", nullptr},
      {"Tray/Panels/BL/Look", "Structure/SeatRing", nullptr},
      {"Tray/Panels/CB/Look", "Structure/SeatRing", nullptr},
      // A filter element's ring gasket lies on its panel, its collar on the gasket and its key on
      // the panel beside the collar.
      {"Tray/Left/Part/Look/Look", nullptr, "Elements/GasketsPlace/Ring0"},
      {"Elements/GasketsPlace/Ring0", nullptr, "Elements/Auto/Element0/Collar"},
      {"Tray/Left/Part/Look/Look", nullptr, "Elements/AutoKeys/Key0"},
  };
  for (const PanelSeat& p : panels) ExpectResting(b, p);
  ExpectApart(b, "Elements/Auto/Element0/Collar", "Elements/AutoKeys/Key0");
  ExpectApart(b, "Elements/Auto/Element0/Collar", "Elements/ElementKey/Zone/Ghost");
  // Every panel's outline stops inside the frame's inner edge, so that those lowered after it come
  // down clear of it, and the frame stops inside the vessel's wall.
  const Reach frame = Across({&b.At("Tray/Frame0"), &b.At("Tray/Frame1")});
  for (const char* panel : {"Tray/Left/Part/Look", "Tray/Right/Part/Look", "Tray/Centre/Zone/Ghost", "Tray/Panels/BL",
                            "Tray/Panels/BR", "Tray/Panels/CF", "Tray/Panels/CB"})
    EXPECT_GT(frame.nearest - Across({&b.At(panel)}).farthest, 0.002f) << panel << " reaches under the frame";
  EXPECT_GT(Across({&b.At("Tray/FramePlace")}).nearest - Across({&b.At("Tray/Panels")}).farthest, 0.002f)
      << "the frame's ghost lies over the panels";
  EXPECT_GT(Across({&b.Object("Yard/Vessel/Shell")}).nearest - frame.farthest, 0.002f)
      << "the frame reaches into the wall";
  // The finished tray the next module is shown over, in the scene itself.
  for (const PanelSeat& p :
       {PanelSeat{"Environment/Stage12/Frame0", "Environment/Stage12/TapeGasket", nullptr},
        PanelSeat{"Environment/Stage12/Frame1", "Environment/Stage12/TapeGasket", nullptr},
        PanelSeat{"Environment/Stage12/PanelFL", "Environment/Stage12/TapeGasket", nullptr},
        PanelSeat{"Environment/Stage12/PanelCB", "Environment/Stage12/SeatRing", "Environment/Stage12/PlateGasket0"},
        PanelSeat{"Environment/Stage12/PlateGasket1", nullptr, "Environment/Stage12/WedgePlate3"},
        PanelSeat{"Environment/Stage12/PanelFL", nullptr, "Environment/Stage12/ElementGasket0"},
        PanelSeat{"Environment/Stage12/ElementGasket0", nullptr, "Environment/Stage12/Element0Collar"},
        PanelSeat{"Environment/Stage12/PanelFL", nullptr, "Environment/Stage12/ElementKey0"}})
    ExpectResting(b, p, true);
  const Reach finished = Across({&b.Object("Environment/Stage12/Frame0"), &b.Object("Environment/Stage12/Frame1")});
  for (const char* panel : {"PanelFL", "PanelFR", "PanelBL", "PanelBR", "PanelCF", "PanelCB"})
    EXPECT_GT(finished.nearest - Across({&b.Object(std::string("Environment/Stage12/") + panel)}).farthest, 0.002f)
        << panel << " reaches under the finished tray's frame";
}

}  // namespace
}  // namespace mw::test
