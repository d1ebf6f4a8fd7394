// The reactor trays' securing parts sit in their seats where their zones put them: a wedge stay or
// a key in the seam between two panels straddles the seam, a key on a main beam lies on the beam's
// middle line, a key on a wedge plate goes through the middle of its wedge, and a wedge sits where
// its plate puts it. A part drawn off its object's origin would stand to one side of its seat, on
// one panel, off the web or half out of its wedge, while its zone and ghost say it is home.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

struct Box {
  Vec3 min{1e9f}, max{-1e9f};
  float mid(int axis) const { return (min[axis] + max[axis]) * 0.5f; }
};

// What an object and everything below it draws, in world space, whether it shows yet or not.
void Bounds(Node& n, Box& b) {
  auto* shape = n.GetComponent<Shape>();
  if (shape && n.GetComponent<Renderer>()) {
    const Mat4& m = n.localToWorld();
    for (const Vec3& p : shape->mesh()->positions) {
      const Vec3 q = Vec3(m * Vec4(p, 1));
      b.min = glm::min(b.min, q);
      b.max = glm::max(b.max, q);
    }
  }
  for (Node* c : n.children()) Bounds(*c, b);
}

Box Bounds(Node& n) {
  Box b;
  Bounds(n, b);
  return b;
}

constexpr int X = 0, Z = 2;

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
  const Box part = Bounds(bench.At(s.part));
  const Box a = Bounds(bench.At(s.a));
  ASSERT_LT(part.min[s.axis], part.max[s.axis]) << "draws nothing";
  if (!s.b) {
    EXPECT_NEAR(part.mid(s.axis), a.mid(s.axis), 0.0015f) << "on the middle line of " << s.a;
    return;
  }
  const Box b = Bounds(bench.At(s.b));
  const float from = a.max[s.axis], to = b.min[s.axis];
  ASSERT_LT(from, to) << s.a << " and " << s.b << " leave a gap";
  EXPECT_NEAR(part.mid(s.axis), (from + to) * 0.5f, 0.0015f) << "in the middle of the seam";
  EXPECT_LT(part.min[s.axis], from) << "over the edge of " << s.a;
  EXPECT_GT(part.max[s.axis], to) << "over the edge of " << s.b;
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
}

}  // namespace
}  // namespace mw::test
