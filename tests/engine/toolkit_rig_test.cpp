#include <algorithm>

#include "engine/toolkit/locomotion.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/toolkit/switch_action.h"
#include "engine/toolkit/teleporter.h"
#include "toolkit_fixture.h"

namespace mw::test {
namespace {

TEST(ToolkitPointer, AStraightRayReportsWhatItEntersRestsOnLeavesAndSelects) {
  Play p;
  Node* board = Slab(p.w, "Board", {0, 1.5f, 3}, {1, 1, 0.05f});
  Node* ray = p.w.CreateNode("Ray", p.hands[HandIndex(Hand::Right)]);
  ray->SetActive(false);
  auto* ptr = ray->AddComponent<RayPointer>();
  ray->AddComponent<PointerRenderer>();
  std::vector<std::string> log;
  int hovers = 0;
  Lifetime ears;  // ends the listeners below before what they write to
  for (auto [ev, name] : {std::pair{&ptr->Activated, "on"},
                          {&ptr->Deactivated, "off"},
                          {&ptr->Entered, "enter"},
                          {&ptr->Exited, "exit"},
                          {&ptr->Selected, "select"}})
    ev->Add(&ears, [&log, name](PointerHitData h) {
      log.push_back(std::string(name) + (h.hit() ? " " + h.target->name() : ""));
    });
  ptr->HoverChanged.Add(&ears, [&](PointerHitData) { ++hovers; });
  p.feed(Hand::Right).pose.position = {0, 1.5f, 0};
  ray->SetActive(true);
  p.Frames(3);
  EXPECT_EQ(ptr->hitData().target.raw(), board);
  EXPECT_NEAR(ptr->hitData().distance, 2.975f, 1e-3f);
  EXPECT_TRUE(ray->GetComponent<PointerRenderer>()->hitting);
  EXPECT_EQ(hovers, 2);
  p.Trigger(Hand::Right, true);
  p.Trigger(Hand::Right, false);
  p.feed(Hand::Right).pose.rotation = AngleAxis(90, {0, 1, 0});  // points away from the board
  p.Frames(1);
  p.Trigger(Hand::Right, true);
  ray->SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"on Board", "enter Board", "select Board", "exit Board", "select", "off"}));
}

TEST(ToolkitPointer, ACurvedRayFallsOntoTheFloorAhead) {
  Play p;
  Slab(p.w, "Floor", {0, -0.05f, 0}, {40, 0.1f, 40});
  Node* ray = p.w.CreateNode("Arc", p.hands[HandIndex(Hand::Right)]);
  auto* ptr = ray->AddComponent<RayPointer>();
  ptr->curved = true;
  p.feed(Hand::Right).pose.position = {0, 1.2f, 0};
  p.feed(Hand::Right).pose.rotation = AngleAxis(-30, {1, 0, 0});  // aimed up
  p.Frames(2);
  ASSERT_TRUE(ptr->hitData().hit());
  EXPECT_NEAR(ptr->hitData().point.y, 0, 1e-3f);
  // Thrown at 7 m/s from 1.2 m, 30 degrees up: it lands 5.86 m ahead.
  EXPECT_NEAR(ptr->hitData().point.z, 5.86f, 0.03f);
}

struct Room {
  Play p;
  Node* body;
  PlayerBody* pb;
  Room() {
    Slab(p.w, "Floor", {0, -0.05f, 0}, {20, 0.1f, 20});
    Slab(p.w, "Wall", {0, 1.5f, 3.0f}, {20, 3, 0.2f});
    Slab(p.w, "Step", {-3, 0.1f, 0}, {2, 0.2f, 2});
    body = p.w.CreateNode("Body", p.rig);
    pb = body->AddComponent<PlayerBody>();
    pb->head = Ref<Node>(p.head);
    p.Frames(1);
  }
};

TEST(ToolkitLocomotion, SlidingGoesWhereTheHeadLooksAndStopsAtAWall) {
  Room r;
  auto* slide = r.p.rig->AddComponent<AxisLocomotion>();
  slide->head = Ref<Node>(r.p.head);
  slide->body = Ref<PlayerBody>(r.pb);
  r.p.feed(Hand::Left).stick = {0, 1};
  r.p.Seconds(1);
  EXPECT_NEAR(r.p.head->position().z, 1.5f, 0.05f);  // 1.5 m/s for a second
  r.p.Seconds(2);
  EXPECT_NEAR(r.p.head->position().z, 3.0f - 0.1f - r.pb->radius, 0.01f);  // short of the wall
  // Looking right along the wall, it slides on.
  r.p.headPose().rotation = AngleAxis(90, {0, 1, 0});
  r.p.Seconds(1);
  EXPECT_NEAR(r.p.head->position().x, 1.5f, 0.05f);
}

TEST(ToolkitLocomotion, SnapTurnsTurnOncePerPushAboutTheHead) {
  Play p;
  p.headPose().position = {0.5f, 1.7f, 0};
  auto* turn = p.rig->AddComponent<AxisLocomotion>();
  turn->mode = LocomotionMode::SnapRotate;
  turn->hand = Hand::Right;
  turn->head = Ref<Node>(p.head);
  p.Frames(1);
  Vec3 headAt = p.head->position();
  p.feed(Hand::Right).stick = {1, 0};
  p.Frames(10);
  EXPECT_NEAR(HeadingOf(p.rig->rotation()), 45, 1e-3f);
  EXPECT_LT(Near(p.head->position(), headAt), 1e-4f);
  p.feed(Hand::Right).stick = {0, 0};
  p.Frames(1);
  p.feed(Hand::Right).stick = {-0.9f, 0};
  p.Frames(1);
  EXPECT_NEAR(HeadingOf(p.rig->rotation()), 0, 1e-3f);
}

TEST(ToolkitBody, TheFeetStepUpOntoAStairAndFallOffALedge) {
  Room r;
  r.pb->Move({-3, 0, 0});
  r.p.Frames(1);
  EXPECT_NEAR(r.p.rig->position().y, 0.2f, 1e-4f);
  r.pb->Move({3, 0, 0});
  r.p.Frames(1);
  EXPECT_GT(r.p.rig->position().y, 0.0f);  // falling, not there at once
  r.p.Seconds(0.5);
  EXPECT_NEAR(r.p.rig->position().y, 0.0f, 1e-4f);
  EXPECT_FALSE(r.pb->falling());
  // A part lying as low as the stair is leant over, not stood on.
  Node* part = Slab(r.p.w, "Part", {3, 0.1f, 0}, {2, 0.2f, 2});
  part->AddComponent<Body>()->isKinematic = true;
  part->AddComponent<Interactable>();
  r.pb->Move({3, 0, 0});
  r.p.Frames(1);
  EXPECT_NEAR(r.p.rig->position().y, 0.0f, 1e-4f);
}

TEST(ToolkitBody, LeaningOverAnOpeningKeepsTheFeetOnItsEdge) {
  // A deck 3 m deep ending at z = 1, the floor below it 1.5 m down.
  Play p;
  Slab(p.w, "Deck", {0, -0.05f, -0.5f}, {4, 0.1f, 3});
  Slab(p.w, "Below", {0, -1.55f, 0}, {20, 0.1f, 20});
  Node* body = p.w.CreateNode("Body", p.rig);
  auto* pb = body->AddComponent<PlayerBody>();
  pb->head = Ref<Node>(p.head);
  Node* tp = p.w.CreateNode("Teleporter", p.rig);
  auto* t = tp->AddComponent<RigTeleporter>();
  t->head = Ref<Node>(p.head);
  p.headPose().position = {0, 1.7f, 0.8f};
  p.Frames(2);
  // Bending over the edge, the head 0.4 m out over the opening: the feet come with the head as
  // far as the deck goes and stay on it there.
  for (float z = 0.8f; z < 1.4f; z += 0.01f) {
    p.headPose().position = {0, 1.7f - (z - 0.8f) / 2, z};
    p.Frames(1);
  }
  p.Seconds(1);
  EXPECT_NEAR(p.rig->position().y, 0.0f, 1e-3f);
  EXPECT_FALSE(pb->falling());
  EXPECT_GT(pb->feet().z, 0.9f);
  EXPECT_LT(pb->feet().z, 1.05f);
  // Put on a spot near the deck's far end while leaning: the head lands over it and the feet
  // under the head, not a lean's length behind it off the deck.
  Node* spot = p.w.CreateNode("Spot");
  spot->SetPosition({0, 0, -1.8f});
  t->Teleport(Ref<Node>(spot));
  p.Seconds(1);
  EXPECT_NEAR(p.head->position().z, -1.8f, 1e-4f);
  EXPECT_NEAR(p.rig->position().y, 0.0f, 1e-4f);
  // Walking on over the edge, the feet come along behind the head and go over too.
  const Vec3 inRig = p.headPose().position;
  for (int i = 1; i <= 60; ++i) {
    p.headPose().position = inRig - Vec3(0, 0, 0.02f * i);
    p.Frames(1);
  }
  p.Seconds(1);
  EXPECT_NEAR(p.rig->position().y, -1.5f, 1e-3f);
}

TEST(ToolkitBody, AFloorSwitchedOffUnderTheFeetIsStoodOnUntilTheyStepOffIt) {
  // Boards 2 m square, the floor below them 1.5 m down; the boards' collider goes off while the
  // trainee stands on them, their drawing stays.
  Play p;
  Node* boards = Slab(p.w, "Boards", {0, -0.05f, 0}, {2, 0.1f, 2});
  Slab(p.w, "Below", {0, -1.55f, 0}, {20, 0.1f, 20});
  Node* body = p.w.CreateNode("Body", p.rig);
  auto* pb = body->AddComponent<PlayerBody>();
  pb->head = Ref<Node>(p.head);
  p.headPose().position = {0, 1.7f, 0};
  p.Frames(2);
  boards->GetComponent<CollisionBox>()->SetEnabled(false);
  p.Seconds(1);
  EXPECT_NEAR(p.rig->position().y, 0.0f, 1e-4f);
  // Walking about on them, and off their edge.
  auto walkTo = [&](float x) {
    for (int i = 0; i < 200 && std::abs(p.headPose().position.x - x) > 1e-3f; ++i) {
      p.headPose().position.x += std::clamp(x - p.headPose().position.x, -0.02f, 0.02f);
      p.Frames(1);
    }
    p.Seconds(1);
  };
  walkTo(1.2f);  // the feet at 0.75
  EXPECT_NEAR(p.rig->position().y, 0.0f, 1e-4f);
  walkTo(1.6f);  // the feet at 1.15, past the edge
  EXPECT_NEAR(p.rig->position().y, -1.5f, 1e-3f);
  // A floor that goes down with the trainee on it is followed down.
  Node* lift = Slab(p.w, "Lift", {1.5f, -1.45f, 0}, {1, 0.1f, 1});
  p.Seconds(1);
  EXPECT_NEAR(p.rig->position().y, -1.4f, 1e-3f);
  lift->SetPosition({1.5f, -1.5f, 0});
  p.Seconds(1);
  EXPECT_NEAR(p.rig->position().y, -1.45f, 1e-3f);
}

TEST(ToolkitBody, AStepInTheRoomTakesTheHeadThroughNoWall) {
  Room r;
  // Leaning over a panel, 2.5 m from the play area's middle, the trainee is put on a spot 1 m
  // short of the wall: the head lands there, the middle of the play area beyond the wall.
  r.p.headPose().position = {0, 1.4f, -2.5f};
  r.p.Frames(1);
  Node* tp = r.p.w.CreateNode("Teleporter", r.p.rig);
  auto* t = tp->AddComponent<RigTeleporter>();
  t->head = Ref<Node>(r.p.head);
  Node* spot = r.p.w.CreateNode("Spot");
  spot->SetPosition({0, 0, 1.9f});
  t->Teleport(Ref<Node>(spot));
  r.p.Frames(1);
  EXPECT_NEAR(r.p.head->position().z, 1.9f, 1e-4f);
  // Standing up and stepping back to the middle of the play area: the wall holds the head, and
  // the play area goes back instead.
  const float face = 3.0f - 0.1f - 0.1f;  // the head stops a hand's breadth short
  for (int i = 0; i < 50; ++i) {
    r.p.headPose().position.z += 0.05f;
    r.p.headPose().position.y = 1.7f;
    r.p.Frames(1);
    ASSERT_LE(r.p.head->position().z, face + 0.01f) << "frame " << i;
  }
  EXPECT_NEAR(r.p.head->position().z, face, 0.01f);
  // Stepping away from the wall is free: the head goes the whole way.
  r.p.headPose().position.z -= 1;
  r.p.Frames(1);
  EXPECT_NEAR(r.p.head->position().z, face - 1, 0.01f);
  // A bench lower than the head is leant over, not walked into.
  Slab(r.p.w, "Bench", {0, 0.45f, face - 1.5f}, {2, 0.9f, 0.4f});
  r.p.Frames(1);
  r.p.headPose().position.z -= 1;
  r.p.Frames(1);
  EXPECT_NEAR(r.p.head->position().z, face - 2, 0.01f);
}

TEST(ToolkitTeleport, TheHeadLandsOverTheTargetFacingItsWayEvenWithTheTeleporterHidden) {
  Play p;
  p.headPose().position = {0.4f, 1.7f, 0.2f};
  p.Frames(1);
  Node* tp = p.w.CreateNode("Teleporter", p.rig);
  auto* t = tp->AddComponent<RigTeleporter>();
  t->head = Ref<Node>(p.head);
  Node* target = p.w.CreateNode("Spot");
  target->SetPosition({5, 0.5f, -2});
  target->SetRotation(AngleAxis(-90, {0, 1, 0}));
  bool reported = false;
  Lifetime ears;  // ends the listeners below before what they write to
  t->Teleported.Add(&ears, [&] {
    reported = true;
    tp->SetActive(false);  // a step may hide it in the same call
  });
  t->Teleport(Ref<Node>(target));
  EXPECT_TRUE(reported);
  EXPECT_NEAR(p.head->position().x, 5, 1e-4f);
  EXPECT_NEAR(p.head->position().z, -2, 1e-4f);
  EXPECT_NEAR(p.rig->position().y, 0.5f, 1e-4f);
  EXPECT_NEAR(HeadingOf(p.head->rotation()), -90, 1e-3f);
  // Position only, from hidden: the heading stays.
  target->SetPosition({1, 0, 1});
  t->TeleportToPosition(Ref<Node>(target));
  EXPECT_NEAR(p.head->position().x, 1, 1e-4f);
  EXPECT_NEAR(HeadingOf(p.head->rotation()), -90, 1e-3f);
}

// The input source hears of a teleport of its own rig once, at its next sample (the window's
// view then looks at the work); another rig's teleport is not its own.
TEST(ToolkitTeleport, TheInputSourceHearsOfItsOwnRigsTeleportOnce) {
  Play p;
  struct Heard : InputSource {
    int teleports = 0;
    std::string_view name() const override { return "heard"; }
    void Sample(const InputContext& ctx, InputSample&) override { teleports += ctx.teleported; }
  } heard;
  p.w.Get<XrInput>().UseSource(&heard);  // the scripted hands are gone: frames are ticked here
  Node* other = p.w.CreateNode("OtherRig");
  Node* spot = p.w.CreateNode("Spot");
  spot->SetPosition({3, 0, 1});
  for (Node* rig : {p.rig, other}) {
    auto* t = p.w.CreateNode("Teleporter", rig)->AddComponent<RigTeleporter>();
    t->Teleport(Ref<Node>(spot));
    for (int i = 0; i < 2; ++i) p.w.Tick(1.0 / 60);
  }
  EXPECT_EQ(heard.teleports, 1);
  p.w.Get<XrInput>().UseSource(nullptr);
}

TEST(ToolkitSwitch, ASwitchActionReportsChangesOnlyFromScriptsAndButtons) {
  Play p;
  auto* a = p.w.CreateNode("Action")->AddComponent<SwitchAction>();
  a->button = HandButton::Primary;
  std::vector<std::string> log;
  Lifetime ears;  // ends the listeners below before what they write to
  a->Activated.Add(&ears, [&] { log.push_back("on"); });
  a->Deactivated.Add(&ears, [&] { log.push_back("off"); });
  a->Receive(true);
  a->Receive(true);
  p.feed(Hand::Right).primary = true;
  p.Frames(1);
  p.feed(Hand::Right).primary = false;
  p.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"on", "off"}));
}

}  // namespace
}  // namespace mw::test
