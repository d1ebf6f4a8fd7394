// Reactor module 5 on its own, solo, as the menu makes it in the reactor: the start, the
// checklist, the four quench-ring segments set in any order and the height their parts wait at,
// the insert's halves taken by their lugs, and the floors under the tray.
#include <gtest/gtest.h>

#include <cmath>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/input.h"
#include "interaction/player_rig.h"
#include "sim_bench.h"
#include "sims/reactor/module05/module5.h"

namespace mw::test {
namespace {

struct Module5Bench : SimBench {
  Module5Bench() : SimBench("reactor", "reactor_module05", "ReactorModule5") {}
  Interactable& Segment(int n) {
    return *At("Ring/Segment" + std::to_string(n) + "/Part").GetComponent<Interactable>();
  }
  SnapZone& Zone(int n) { return *At("Ring/Segment" + std::to_string(n) + "/Zone").GetComponent<SnapZone>(); }
  // Runs until the segments' zones show, and the blinking that offers the segments is over.
  void UntilSegmentsOffered() {
    for (int i = 0; i < 200 && !(step() == 2 && Zone(1).node().activeSelf()); ++i) Seconds(0.5);
    ASSERT_EQ(step(), 2);
    Seconds(3);
    ASSERT_TRUE(Segment(1).isGrabbable);
  }
};

// Whether a body standing on the floor at height `floor`, at `x`, `z`, with its eyes `eyes` over it,
// bumps into one of the module's own things under `under`.
bool StoppedAt(SimBench& b, float floor, float x, float z, float eyes, const std::string& under) {
  XrInput& xr = b.w.Get<XrInput>();
  InputContext ctx{b.w};
  ctx.trackingToWorld = xr.trackingToWorld();
  ctx.rig = xr.origin();
  const Vec3 feet(glm::inverse(ctx.trackingToWorld) * Vec4(x, floor, z, 1));
  for (Collider* c : BodyObstacles(ctx, feet, eyes))
    if (c->node().path().rfind(under, 0) == 0) return true;
  return false;
}

// The same on the tray, `x`, `z` across the floor from `from` (the scene as loaded here has the
// grid's deck overhead switched on).
bool StoppedOnTray(SimBench& b, const Vec3& from, float x, float z, const std::string& under = "ReactorModule5/") {
  return StoppedAt(b, b.At("Spots/TrainerReactor").position().y, from.x + x, from.z + z, 1.6f, under);
}

TEST(ReactorModule5, ChecklistHasItsFourItemsWithOnlyTheFirstEndingInAFullStop) {
  EXPECT_EQ(M5_S0_Introduction::ChecklistText(),
            "<line-height=150%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=150%>\n"
            "2.<indent=5%>Support legs of Quench Ring is clean</indent><line-height=150%>\n"
            "3.<indent=5%>Support ring of Quench Insert is clean</indent><line-height=150%>\n"
            "4.<indent=5%>Ladder and cables are not tangled and cannot interfere when hoisting</indent>"
            "<line-height=150%>");
}

TEST(ReactorModule5, SoloStartGoesStraightIntoTheIntroductionAndLogsNoRole) {
  Module5Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once, without waiting for the start button";
  EXPECT_TRUE(b.w.log().Contains("SOLO"));
  EXPECT_FALSE(b.w.log().Contains("Trainer"));
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
}

TEST(ReactorModule5, TheFourthSegmentSetCompletesTheRingWhicheverItIs) {
  Module5Bench b;
  b.UntilSegmentsOffered();
  for (int n : {4, 2, 3}) {
    b.Zone(n).Snap();
    EXPECT_FALSE(b.Segment(n).isGrabbable) << "segment " << n << " stays where it was set";
    EXPECT_EQ(b.internal(), 0) << "segment " << n << " alone does not finish the ring";
  }
  EXPECT_TRUE(b.Segment(1).isGrabbable) << "the last segment can still be taken";
  b.Zone(1).Snap();
  EXPECT_EQ(b.internal(), 1) << "the flanges, bolts and nuts follow at once";
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(b.Zone(n).isSnapped()) << "zone " << n << " lets its segment go";
}

// The ring's segments, and the U-bolts that come after them, wait on racks between the knee and
// the shoulder of one standing on the tray, not at the shins; so do the swirl's halves on their
// bench, and the swirl they are joined into.
TEST(ReactorModule5, TheTraysPartsWaitBetweenKneeAndShoulder) {
  Module5Bench b;
  b.UntilSegmentsOffered();
  const float feet = b.At("Spots/TrainerReactor").position().y;
  for (const std::string part : {"Ring/Segment1", "Ring/Segment2", "Ring/Segment3", "Ring/Segment4", "Ring/UBolt1",
                                 "Ring/UBolt2", "Swirl/Half1", "Swirl/Half2", "Swirl/Whole"}) {
    const float up = b.At(part + "/Part").position().y - feet;
    EXPECT_GE(up, 0.45f) << part << " waits " << up << " m over the tray, below the knee";
    EXPECT_LE(up, 1.45f) << part << " waits " << up << " m over the tray, above the shoulder";
  }
}

// The ring's segments wait each on a pipe stand's head at the middle of its arc, not in the air
// over it or sunk into it, and are set over low stands at the joints, where their ends meet.
TEST(ReactorModule5, TheSegmentsRestOnPipeStandsWaitingAndSet) {
  Module5Bench b;
  b.UntilSegmentsOffered();
  for (int k = 0; k < 4; ++k) {
    const std::string segment = "Ring/Segment" + std::to_string(k + 1);
    Node& rack = b.At("Ring/Legs/Rack_" + std::to_string(k));
    const float head = Drawn(*rack.FindDeep("Saddle")).max.y;
    const float waits = Drawn(b.At(segment + "/Part/Look/Pipe")).min.y;
    EXPECT_NEAR(waits, head, 0.01f) << segment << " waits " << waits - head << " m over its stand's head";
    EXPECT_LT(Flat(rack.position(), b.At(segment + "/Part").position()), 0.05f)
        << segment << "'s stand is not under the middle of its arc";
    const float joint = Drawn(*b.At("Ring/Legs/Trestle_" + std::to_string(k)).FindDeep("Saddle")).max.y;
    const float set = Drawn(b.At(segment + "/Zone/Ghost/Look/Pipe")).min.y;
    EXPECT_NEAR(set, joint, 0.01f) << segment << " is set " << set - joint << " m over the stands at its joints";
  }
}

// The thigh-high pipe stands the segments and then the U-bolts wait on are solid: a body walking
// out across the tray to the ring is stopped at a stand, not let through it to stand over the
// pipe, and one a stride inside it is not.
TEST(ReactorModule5, TheThighHighPipeStandsStopABody) {
  Module5Bench b;
  b.UntilSegmentsOffered();
  for (int k = 0; k < 4; ++k) {
    const Vec3 rack = b.At("Ring/Legs/Rack_" + std::to_string(k)).position();
    const Vec3 in = -glm::normalize(Vec3(rack.x, 0, rack.z)) * 0.4f;
    EXPECT_TRUE(StoppedOnTray(b, rack, 0, 0, "ReactorModule5/Ring/Legs/")) << "at pipe stand " << k;
    EXPECT_FALSE(StoppedOnTray(b, rack, in.x, in.z, "ReactorModule5/Ring/Legs/")) << "a stride inside stand " << k;
  }
}

// The flanges come down onto the joints of the set ring, where its segments meet over the low
// stands, not down the vessel past the tray.
TEST(ReactorModule5, TheFlangesComeDownOntoTheRingsJoints) {
  Module5Bench b;
  b.UntilSegmentsOffered();
  for (int n = 1; n <= 4; ++n) b.Zone(n).Snap();
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; })) << "the joints are bolted";
  for (int k = 0; k < 4; ++k) {
    const Vec3 flange = Drawn(b.At("Ring/FlangeSeat/Flanges/Flange_" + std::to_string(k))).mid();
    const Vec3 joint = b.At("Ring/Legs/Trestle_" + std::to_string(k)).position();
    const float pipe = Drawn(b.At("Ring/Segment1/Zone/Ghost/Look/Pipe")).mid(1);
    EXPECT_LT(Flat(flange, joint), 0.02f) << "flange " << k << " is " << Flat(flange, joint) << " m off its joint";
    EXPECT_NEAR(flange.y, pipe, 0.02f) << "flange " << k << " stands " << flange.y - pipe << " m off the pipe";
  }
}

// The insert's halves are slung by the lifting lugs on their rims, and a hand takes one there: a
// hand closed on either lug of a waiting half holds the half, not only one closed in the shell.
TEST(ReactorModule5, EachInsertHalfIsTakenByEitherLugOnItsRim) {
  for (const std::string half : {"Insert/Half1", "Insert/Half2"})
    for (const char* lug : {"Lug_0", "Lug_1"}) {
      SimBench b("reactor", "reactor_module05", "ReactorModule5", 4);
      Interactable& part = *b.At(half + "/Part").GetComponent<Interactable>();
      ASSERT_TRUE(b.Until([&] { return b.At(half + "/Zone").activeInHierarchy() && part.isGrabbable; }))
          << half << " is offered";
      const Mat4 toTracking = glm::inverse(b.w.Get<XrInput>().trackingToWorld());
      b.GrabAt(Hand::Right, Vec3(toTracking * Vec4(Drawn(b.At(half + "/Part/Look/" + lug)).mid(), 1)));
      EXPECT_NE(part.grabbingInteractor(), nullptr) << "a hand closed on " << lug << " of " << half << " holds it";
    }
}

// A half set on the stand is solid, though its own colliders go off as it goes in: a body is
// stopped at its shell, not let in where it stands, while the other half's place stays open for
// it to be brought in; once the joined body is lifted off, the stand is open again.
TEST(ReactorModule5, AHalfSetOnTheStandKeepsABodyOutOfItsShell) {
  SimBench b("reactor", "reactor_module05", "ReactorModule5", 4);
  b.partsUnder = "Insert/";
  ASSERT_TRUE(b.Offered("Half1") && b.Offered("Half2")) << "the insert's halves are offered";
  const Vec3 stand = b.At("Insert/Stand").position();
  const auto blocked = [&](float x, float z) { return StoppedOnTray(b, stand, x, z, "ReactorModule5/Insert/"); };
  // Where the first half's shell stands (+Z of the stand's middle), and the second's (-Z).
  const std::vector<Vec2> first = {Vec2(0, 0.2f), Vec2(0.2f, 0.12f), Vec2(-0.2f, 0.12f)};
  const std::vector<Vec2> second = {Vec2(0, -0.2f), Vec2(0.2f, -0.12f), Vec2(-0.2f, -0.12f)};
  for (const Vec2 at : first) EXPECT_FALSE(blocked(at.x, at.y)) << "the stand is open before a half is set";
  b.Zone("Half1").Snap();
  b.Frames(2);
  for (const Vec2 at : first) EXPECT_TRUE(blocked(at.x, at.y)) << "in the first half's shell, " << at.x << ", " << at.y;
  for (const Vec2 at : second)
    EXPECT_FALSE(blocked(at.x, at.y)) << "in the second half's place, " << at.x << ", " << at.y;
  b.Zone("Half2").Snap();
  b.Frames(2);
  for (const Vec2 at : second)
    EXPECT_TRUE(blocked(at.x, at.y)) << "in the second half's shell, " << at.x << ", " << at.y;
  ASSERT_TRUE(b.Offered("Body")) << "the joined body is offered";
  b.Part("Body").Grabbed.Raise(Ref<Interactor>());
  b.Frames(2);
  for (const std::vector<Vec2>* side : {&first, &second})
    for (const Vec2 at : *side) EXPECT_FALSE(blocked(at.x, at.y)) << "the stand is open once the body is lifted off";
}

// The bench the swirl is put together on is solid: a body walking across the tray bumps into it
// and works from its edge, not standing over the board with its head in the step panel.
TEST(ReactorModule5, TheSwirlsBenchStopsABodyAtItsEdge) {
  SimBench b("reactor", "reactor_module05", "ReactorModule5", 5);
  Node& board = b.At("Swirl/UpperGasket/Bench/Board");
  ASSERT_TRUE(b.Until([&] { return board.activeInHierarchy(); })) << "the bench comes up with the upper gasket";
  XrInput& xr = b.w.Get<XrInput>();
  InputContext ctx{b.w};
  ctx.trackingToWorld = xr.trackingToWorld();
  ctx.rig = xr.origin();
  const Mat4 toTracking = glm::inverse(ctx.trackingToWorld);
  const float tray = b.At("Spots/TrainerReactor").position().y;
  const auto bumps = [&](float z) {
    const Vec3 feet(toTracking * Vec4(board.position().x + 0.3f, tray, z, 1));
    for (Collider* c : BodyObstacles(ctx, feet, 1.6f))
      if (&c->node() == &board) return true;
    return false;
  };
  EXPECT_TRUE(bumps(board.position().z)) << "over the board";
  EXPECT_FALSE(bumps(board.position().z - 0.6f)) << "before it, on the tray";
}

// The swirl's split keys come in lying on its bench, at either end where its halves lay, not in
// the air beside the seated insert's rim.
TEST(ReactorModule5, TheSwirlsKeysWaitOnItsBench) {
  SimBench b("reactor", "reactor_module05", "ReactorModule5", 5);
  b.partsUnder = "Swirl/";
  ASSERT_TRUE(b.Offered("Half1") && b.Offered("Half2")) << "the swirl's halves are offered";
  b.Zone("Half1").Snap();
  b.Zone("Half2").Snap();
  ASSERT_TRUE(b.Offered("Whole")) << "the joined swirl is offered";
  b.Zone("Whole").Snap();
  Node& bar = b.At("Swirl/Whole/Part/UpperBar1");
  ASSERT_TRUE(b.Until([&] { return bar.GetComponent<Collider>()->enabled(); })) << "the upper bar is offered";
  bar.GetComponent<Interactable>()->Touched.Raise(Ref<Interactor>());
  ASSERT_TRUE(b.Offered("Key1") && b.Offered("Key2")) << "the keys are offered";
  b.Seconds(2);
  const DrawnBox board = Drawn(b.At("Swirl/UpperGasket/Bench/Board"));
  for (const char* key : {"Swirl/Key1/Part", "Swirl/Key2/Part"}) {
    const DrawnBox k = Drawn(b.At(key));
    EXPECT_NEAR(k.min.y, board.max.y, 0.01f)
        << key << "'s underside is " << k.min.y - board.max.y << " m over the bench's top";
    EXPECT_TRUE(k.min.x > board.min.x && k.max.x < board.max.x && k.min.z > board.min.z && k.max.z < board.max.z)
        << key << " lies at " << k.mid().x << ", " << k.mid().z << ", not on the bench";
  }
}

// The seams' gaskets are brought down onto the stand before the halves are offered, and stand
// there in the seams the halves close on, from the stand's board up.
TEST(ReactorModule5, TheSeamGasketsComeDownOntoTheStand) {
  SimBench b("reactor", "reactor_module05", "ReactorModule5", 4);
  ASSERT_TRUE(b.Until([&] { return b.At("Insert/Half1/Zone").activeInHierarchy(); })) << "the halves are offered";
  const DrawnBox stand = Drawn(b.At("Insert/Stand")), gaskets = Drawn(b.At("Insert/Seams/SeamGaskets"));
  EXPECT_NEAR(gaskets.min.y, stand.max.y, 0.08f) << "the gaskets' foot, over the stand's board";
  EXPECT_NEAR(Flat(gaskets.mid(), stand.mid()), 0, 0.02f) << "the gaskets either side of the stand's middle";
  EXPECT_NEAR(gaskets.max.x - gaskets.min.x, 0.84f, 0.02f) << "the gaskets' span, seam to seam";
}

// The seated insert stands knee-high out of the tray with its own colliders off: from the swirl's
// step on, a body walking across the tray is stopped at its shell, not let into it, and one
// standing beside its flange is not.
TEST(ReactorModule5, TheSeatedInsertKeepsABodyOutOfItsShell) {
  SimBench b("reactor", "reactor_module05", "ReactorModule5", 5);
  ASSERT_TRUE(b.Until([&] { return b.At("Swirl/UpperGasket").activeInHierarchy(); }));
  const Vec3 manway = b.At("Insert/Body/Zone").position();
  const auto blocked = [&](float x, float z) { return StoppedOnTray(b, manway, x, z); };
  for (const Vec2 in : {Vec2(0, 0), Vec2(0.25f, 0), Vec2(0, -0.25f), Vec2(-0.2f, 0.2f)})
    EXPECT_TRUE(blocked(in.x, in.y)) << "inside the shell, " << in.x << ", " << in.y << " from its axis";
  EXPECT_FALSE(blocked(0, -0.9f)) << "beside its flange, on the tray";
}

// Below the tray, the seated insert's shell hangs to the crew's eyes: a body standing on the deck
// under it is stopped at the shell, its head not let up inside, and one standing clear of its rim
// at the bars is not.
TEST(ReactorModule5, TheHungShellKeepsAHeadOnTheDeckOutOfTheInsert) {
  Module5Bench b;
  const float deck = b.At("Spots/Below0").position().y;
  const auto blocked = [&](float x, float z) { return StoppedAt(b, deck, x, z, 1.7f, "ReactorModule5/Insert/"); };
  for (const Vec2 in : {Vec2(0, 0), Vec2(-0.15f, -0.2f), Vec2(-0.25f, 0), Vec2(0, 0.3f)})
    EXPECT_TRUE(blocked(in.x, in.y)) << "under the shell, " << in.x << ", " << in.y << " from its axis";
  EXPECT_FALSE(blocked(0.6f, 0)) << "clear of its rim, at the bars";
}

// A lower split key let go of at its place under the insert, or up to a hand's breadth under it,
// the hand still moving down, falls 1.7 m: each floor the crew stands on down there stops it on
// the boards (a thin floor lets a key through from some of those heights).
TEST(ReactorModule5, AKeyLetFallUnderTheInsertStopsOnTheFloorBelow) {
  for (const char* floor : {"Environment/Surfaces4", "ReactorModule5/Floors/BelowMiddle"}) {
    SCOPED_TRACE(floor);
    Module5Bench b;
    Node& ground = b.Object(floor);
    ground.SetActive(true);
    for (Collider* c : ground.GetComponentsInChildren<Collider>(false)) c->SetEnabled(true);
    Node& key = b.At("Insert/LowerKey1/Part");
    Body& body = *key.GetComponent<Body>();
    key.SetActive(true);
    key.SetLocalScale(Vec3(1));
    for (int cm = 0; cm < 12; ++cm) {
      body.SetKinematic(true);
      key.SetPosition(b.At("Insert/LowerKey1/Zone").position() - Vec3(0, 0.01f * static_cast<float>(cm), 0));
      b.Frames(1);
      body.SetKinematic(false);
      body.SetVelocity(Vec3(0, -3, 0));
      b.Seconds(3);
      EXPECT_NEAR(key.position().y, 8.0f, 0.06f) << "let go " << cm << " cm under its place; the boards are at 7.95 m";
    }
  }
}

// The crew below the tray turns and keys the insert's lower bars at their eyes, seen across from
// the side rather than looked up at from under the insert's floor, and walks the deck under the
// tray's main beam without meeting it.
TEST(ReactorModule5, TheLowerBarsAreAtTheEyesOfTheCrewOnTheDeckBelowTheBeam) {
  Module5Bench b;
  constexpr float kEyes = 1.7f, kHead = 1.85f;
  const float bars = b.At("Insert/Body/Zone").position().y + b.At("Insert/Body/Part/LowerBar2").localPosition().y;
  for (const char* spot : {"Spots/Below0", "Spots/Below1", "Spots/Below2"}) {
    const float eyes = b.At(spot).position().y + kEyes;
    EXPECT_NEAR(bars, eyes, 0.12f) << "from " << spot << " the lower bars are " << bars - eyes << " m off the eyes";
  }
  const float boards = Drawn(b.Object("Environment/Surfaces4/LowerDeck")).max.y;
  const float beam = Drawn(b.Object("Environment/Stage1/MainBeam")).min.y;
  EXPECT_LE(boards + kHead, beam) << "a head on the deck at " << boards << " m meets the beam under the tray";
}

// The panel that shows how the lower bars turn stands beyond the insert from the trainer's spot
// below, and from the spot across the insert: read face on, near enough, and whole under the
// insert's floor (its top below the eyes), not behind the shell or turned away.
TEST(ReactorModule5, TheLowerBarsPanelIsReadUnderTheInsertFromTheDeck) {
  Module5Bench b;
  Node& panel = b.At("BarVideo");
  const float top = panel.position().y + panel.GetComponent<Canvas>()->size.y * 0.5f;
  const Vec3 face = panel.rotation() * Vec3(0, 0, -1);
  for (const char* spot : {"Spots/Below0", "Spots/Below2"}) {
    const Vec3 to = b.At(spot).position() - panel.position();
    const float flat = std::hypot(to.x, to.z);
    EXPECT_LE(flat, 2.8f) << "read from " << spot << " " << flat << " m off";
    EXPECT_GE((face.x * to.x + face.z * to.z) / (std::hypot(face.x, face.z) * flat), 0.5f)
        << "turned more than 60 degrees away from " << spot;
    EXPECT_LE(top, b.At(spot).position().y + 1.7f) << "its top is over the eyes on " << spot << ", behind the shell";
  }
}

// The menu goes down to the deck below the tray with the trainer, beside the work there, and
// comes back up to the trainer's place on the tray with them; one of the crew put down below
// leaves it where it stood, and one put down on the tray has it at the crew's place.
TEST(ReactorModule5, TheMenuGoesBelowTheTrayWithTheTrainerAndComesBackUp) {
  Module5Bench b;
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; }, 120)) << "the trainer comes onto the tray";
  Node& menu = b.At("PersistentMenu");
  const auto at = [&](const char* place) { return glm::length(menu.position() - b.At(place).position()) < 0.01f; };
  EXPECT_TRUE(at("Spots/MenuTrainerTray")) << "on the tray";
  ASSERT_NE(LocalTeleporter(b.w), nullptr);
  RigTeleporter& rig = *LocalTeleporter(b.w);
  for (const auto& [spot, place] :
       {std::pair{"Spots/Below0", "Spots/MenuBelow"}, std::pair{"Spots/TrainerReactor", "Spots/MenuTrainerTray"},
        std::pair{"Spots/Below1", "Spots/MenuTrainerTray"}, std::pair{"Spots/TraineeReactor0", "Spots/MenuReactor"}}) {
    rig.Teleport(Ref<Node>(&b.At(spot)));
    b.Frames(2);
    EXPECT_TRUE(at(place)) << "put down on " << spot << ", the menu stands at " << menu.position().x << ", "
                           << menu.position().y << ", " << menu.position().z << ", not at " << place;
  }
}

}  // namespace
}  // namespace mw::test
