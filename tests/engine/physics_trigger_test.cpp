#include "engine/physics_scene.h"
#include "engine/scene/world.h"

using namespace mw;
using namespace mw::test;
using Events = std::vector<std::string>;

TEST(PhysicsTrigger, BodyFallingThroughAZoneEntersStaysAndLeavesOnBothSides) {
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {1, 1, 1}, true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Node* ball = At(w, "ball", {0, 2, 0});
  Ball(ball, 0.1f);
  Dynamic(ball);
  auto* ballLog = ball->AddComponent<Recorder>();
  Steps(w, 100);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter ball", "leave ball"}));
  EXPECT_EQ(ballLog->Take(), (Events{"enter zone", "leave zone"}));
  EXPECT_GT(zoneLog->stays, 2);
  EXPECT_EQ(zoneLog->stays, ballLog->stays);
  EXPECT_LT(ball->position().y, -2);  // a trigger holds nothing up
}

TEST(PhysicsTrigger, ASensorUnderAFallingBodyMovesWithIt) {
  World w;
  World::Scope s(w);
  Node* probe = At(w, "probe", {0, 3, 0});
  Ball(probe, 0.1f);
  Dynamic(probe);
  auto* probeLog = probe->AddComponent<Recorder>();
  Ball(At(w, "sensor", {0, 3, 0}, probe), 0.5f, true);
  Node* post = At(w, "post", {0.4f, 0, 0});
  Box(post, {0.2f, 0.2f, 0.2f});
  auto* postLog = post->AddComponent<Recorder>();
  Steps(w, 60);
  EXPECT_EQ(postLog->Take(), (Events{"enter sensor", "leave sensor"}));
  EXPECT_EQ(probeLog->Take(), (Events{"enter post", "leave post"}));
  EXPECT_LT(probe->position().y, -1);
}

// A kinematic hand carries an item into a zone and out again; the item hangs under the hand.
struct CarryCase {
  const char* name;
  bool handBody;
  bool itemBody;
  bool parentLater;  // the item is put under the hand at run time
  Events handHears;  // the hand's node hears its child's hooks when the item is part of it
};

class PhysicsCarry : public testing::TestWithParam<CarryCase> {};

TEST_P(PhysicsCarry, ZoneSeesTheCarriedItemComeAndGo) {
  const CarryCase& c = GetParam();
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {2, 0, 0});
  Box(zone, {1, 1, 1}, true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Node* hand = At(w, "hand", {-3, 0, 0});
  if (c.handBody) Kinematic(hand);
  auto* handLog = hand->AddComponent<Recorder>();
  Node* item = At(w, "item", {-2.5f, 0, 0}, c.parentLater ? nullptr : hand);
  Box(item, {0.2f, 0.2f, 0.2f});
  if (c.itemBody) Kinematic(item);
  auto* itemLog = item->AddComponent<Recorder>();
  Steps(w, 2);
  if (c.parentLater) item->SetParent(hand);
  EXPECT_EQ(item->GetComponent<Collider>()->body() != nullptr, c.handBody || c.itemBody);
  for (int i = 0; i < 60; ++i) {  // 6 m at 5 m/s: through the zone and out
    hand->SetPosition(hand->position() + Vec3(0.1f, 0, 0));
    w.Tick(0.02);
  }
  EXPECT_EQ(zoneLog->Take(), (Events{"enter item", "leave item"}));
  EXPECT_EQ(itemLog->Take(), (Events{"enter zone", "leave zone"}));
  EXPECT_EQ(handLog->Take(), c.handHears);
  EXPECT_NEAR(item->position().x, 3.5f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsCarry,
                         testing::Values(CarryCase{"PartOfTheHand", true, false, false, {"enter zone", "leave zone"}},
                                         CarryCase{
                                             "PutUnderTheHandLater", true, false, true, {"enter zone", "leave zone"}},
                                         CarryCase{"OwnKinematicBody", true, true, false, {}},
                                         CarryCase{"NoBodiesAtAll", false, false, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsTrigger, SwitchingAColliderOnOrOffStartsAndEndsItsOverlaps) {
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Node* crate = At(w, "crate", {0.5f, 0, 0});
  auto* box = Box(crate, {1, 1, 1});
  box->SetEnabled(false);
  Steps(w, 3);
  EXPECT_TRUE(zoneLog->Take().empty());

  box->SetEnabled(true);  // already overlapping: enter comes with the next step
  EXPECT_TRUE(zoneLog->Take().empty());
  Steps(w, 1);
  EXPECT_EQ(zoneLog->Take(), Events{"enter crate"});
  Steps(w, 10);  // nothing moves, yet the stays go on every step
  EXPECT_EQ(zoneLog->stays, 10);

  box->SetEnabled(false);  // leave at once
  EXPECT_EQ(zoneLog->Take(), Events{"leave crate"});
  box->SetEnabled(true);
  Steps(w, 1);
  crate->SetActive(false);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter crate", "leave crate"}));
  crate->SetActive(true);
  Steps(w, 1);
  w.Destroy(crate);
  Steps(w, 1);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter crate", "leave crate"}));
  Steps(w, 5);
  EXPECT_TRUE(zoneLog->Take().empty());
  EXPECT_EQ(w.log().scriptFailures(), 0);
}

TEST(PhysicsTrigger, AHookMayDestroyTheOtherSide) {
  struct Shredder : Component {
    void OnTriggerEnter(Collider& other) override { world().DestroyImmediate(&other.node()); }
  };
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  zone->AddComponent<Shredder>();
  auto* zoneLog = zone->AddComponent<Recorder>();
  for (float x : {-0.5f, 0.5f}) Box(At(w, "crate", {x, 0, 0}), {0.5f, 0.5f, 0.5f});
  Steps(w, 3);
  // Each crate went in the hook that saw it enter; the recorder after the shredder hears the
  // leave of the destroyed crate and no longer its enter.
  EXPECT_EQ(zoneLog->Take(), (Events{"leave crate", "leave crate"}));
  EXPECT_EQ(w.log().scriptFailures(), 0);
}

TEST(PhysicsTrigger, AFailingHookIsLoggedAndTheOthersStillHear) {
  struct Faulty : Component {
    void OnTriggerEnter(Collider&) override { Ref<Node>()->SetActive(false); }
  };
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  zone->AddComponent<Faulty>();
  auto* zoneLog = zone->AddComponent<Recorder>();
  Box(At(w, "crate", {0, 0, 0}), {0.5f, 0.5f, 0.5f});
  Steps(w, 2);
  EXPECT_EQ(zoneLog->Take(), Events{"enter crate"});
  EXPECT_EQ(w.log().scriptFailures(), 1);
}

TEST(PhysicsTrigger, AnItemHidingItselfInItsHookIsHeardToEnterThenLeave) {
  struct Hider : Component {
    void OnTriggerEnter(Collider&) override { node().SetActive(false); }
  };
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Node* item = At(w, "item", {3, 0, 0});
  Box(item, {0.5f, 0.5f, 0.5f});
  item->AddComponent<Hider>();
  auto* itemLog = item->AddComponent<Recorder>();
  Steps(w, 1);
  item->SetPosition({0, 0, 0});
  Steps(w, 3);
  EXPECT_FALSE(item->activeSelf());
  EXPECT_EQ(zoneLog->Take(), (Events{"enter item", "leave item"}));
  EXPECT_EQ(itemLog->Take(), (Events{"enter zone", "leave zone"}));
  EXPECT_EQ(zoneLog->stays, 0);
}

TEST(PhysicsTrigger, ZeroScaleTouchesNothingAndChildrenComeBackInPlace) {
  World w;
  World::Scope s(w);
  Node* zone = At(w, "zone", {0, 0, 0});
  Box(zone, {4, 4, 4}, true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  Node* tray = At(w, "tray", {0, 0, 0});
  Node* part = At(w, "part", {1, 0.5f, 0}, tray);
  Box(part, {0.5f, 0.5f, 0.5f});
  Node* loose = At(w, "loose", {-1, 1, 0}, tray);  // a dynamic body under the tray
  Ball(loose, 0.2f);
  Dynamic(loose)->SetGravity(false);
  Steps(w, 2);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter part", "enter loose"}));

  tray->SetLocalScale({0, 0, 0});
  Steps(w, 5);
  EXPECT_EQ(zoneLog->Take(), (Events{"leave part", "leave loose"}));
  EXPECT_FALSE(w.Get<PhysicsWorld>().CastRay({1, 5, 0}, {0, -1, 0}).has_value());
  for (Node* n : {part, loose}) EXPECT_TRUE(Finite(n->position()));

  tray->SetLocalScale({0, 1, 0});  // one axis back is still flat
  Steps(w, 2);
  EXPECT_TRUE(zoneLog->Take().empty());
  tray->SetLocalScale({1, 1, 1});
  Steps(w, 2);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter part", "enter loose"}));
  EXPECT_NEAR(glm::distance(part->position(), Vec3(1, 0.5f, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(loose->position(), Vec3(-1, 1, 0)), 0, 1e-4);

  tray->SetPosition({std::nanf(""), 0, 0});  // a broken transform is left out the same way
  Steps(w, 2);
  EXPECT_EQ(zoneLog->Take(), (Events{"leave part", "leave loose"}));
  tray->SetPosition({0, 0, 0});
  Steps(w, 2);
  EXPECT_EQ(zoneLog->Take(), (Events{"enter part", "enter loose"}));
}

// A fingertip of a hand pokes a thin button and draws back a few centimetres, while another part
// of the same hand still reaches past the button's side: the button hears the fingertip leave.
TEST(PhysicsTrigger, APartOfABodyLeavesWhileTheBodysBoxStillOverlaps) {
  World w;
  World::Scope s(w);
  Node* button = At(w, "button", {0, 0, 0.1f});
  Box(button, {0.05f, 0.05f, 0.01f}, true);
  auto* log = button->AddComponent<Recorder>();
  Node* hand = At(w, "hand", {0, 0, -0.1f});
  Kinematic(hand);
  Ball(At(w, "tip", {0, 0, 0}, hand), 0.01f, true);
  Box(At(w, "thumb", {0.2f, 0, 0}, hand), {0.02f, 0.02f, 0.5f}, true);
  auto moveTo = [&](float z) {
    for (int i = 0; i < 20; ++i) {
      hand->SetPosition({0, 0, hand->position().z + (z - hand->position().z) / static_cast<float>(20 - i)});
      w.Tick(0.02);
    }
    w.Tick(0.02);
    w.Tick(0.02);
  };
  moveTo(0);  // the tip, 0.1 ahead of the hand, sits in the button
  EXPECT_EQ(log->Take(), Events{"enter tip"});
  moveTo(-0.05f);
  EXPECT_EQ(log->Take(), Events{"leave tip"});
}
