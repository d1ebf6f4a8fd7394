// The input state as game code reads it, fed by the scripted source.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/xr/scripted_input.h"

namespace mw {
namespace {

// Drives a World's input state one tick at a time from a scripted source and checks what game code
// then reads: edges, analog values, typed text, poses and the nodes that follow them. Each test
// changes the script's state, calls Frame() so that the tick takes it in, and reads the result
// through `in`. What a test leaves untouched in the script carries over to the next frame, so
// later checks depend on the frames run before them.
class XrInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetDefaultEcho(false); }
  World world;
  XrInput& in = world.Get<XrInput>();
  // The world owns the source once it is handed over; this pointer only borrows it to change its
  // state. Members initialize in declaration order, so `world` and `in` must stay above it.
  ScriptedInput* script = in.SetSource(std::make_unique<ScriptedInput>());
  HandSample& right() { return script->state.hand(Hand::Right); }
  void Frame() { world.Tick(1.0 / 60); }
};

// A press frame reads "HP-", since held and pressed are set together; a release frame reads "--R",
// since held has already dropped.
std::string Edges(const ButtonState& b) {
  return std::string(b.held ? "H" : "-") + (b.pressed ? "P" : "-") + (b.released ? "R" : "-");
}

// The same 0.5 that leaves an open grip open lies between the thresholds: closing happens above
// 0.5 and by 0.6, opening below 0.4 and by 0.3. A value wavering between them gives no extra
// edges.
TEST_F(XrInputTest, AnalogGripHasTwoThresholdsAndOneEdgeEachWay) {
  // value per frame -> held, pressed this frame, released this frame
  const std::vector<std::pair<float, std::string>> frames = {
      {0.0f, "---"}, {0.5f, "---"}, {0.6f, "HP-"}, {0.6f, "H--"},  {0.4f, "H--"},
      {0.3f, "--R"}, {0.5f, "---"}, {1.0f, "HP-"}, {-3.0f, "--R"},
  };
  for (auto& [value, want] : frames) {
    right().grip = value;
    Frame();
    EXPECT_EQ(Edges(in.hand(Hand::Right).grip), want) << "grip " << value;
    EXPECT_FLOAT_EQ(in.hand(Hand::Right).gripValue, std::clamp(value, 0.0f, 1.0f));
  }
  EXPECT_FALSE(in.hand(Hand::Left).grip.held);
}

TEST_F(XrInputTest, DigitalButtonsStickAndKeysReportEdges) {
  right().primary = true;
  // The stick's y of -2 is out of range and must read as -1, while 0.5 passes unchanged.
  right().stick = {0.5f, -2};
  script->SetKey(Key::A, true);
  Frame();
  EXPECT_EQ(Edges(in.hand(Hand::Right).primary), "HP-");
  EXPECT_EQ(in.hand(Hand::Right).stick, Vec2(0.5f, -1));
  EXPECT_EQ(Edges(in.key(Key::A)), "HP-");
  EXPECT_EQ(Edges(in.key(Key::Num1)), "---");
  Frame();
  EXPECT_EQ(Edges(in.key(Key::A)), "H--");
  right().primary = false;
  script->SetKey(Key::A, false);
  Frame();
  EXPECT_EQ(Edges(in.hand(Hand::Right).primary), "--R");
  EXPECT_EQ(Edges(in.key(Key::A)), "--R");
}

TEST_F(XrInputTest, Fire1FollowsEitherTriggerOrLeftCtrlAndCanBeRebound) {
  script->state.hand(Hand::Left).trigger = 1;
  Frame();
  EXPECT_EQ(Edges(in.button("Fire1")), "HP-");
  right().trigger = 1;  // a second control held adds no edge
  Frame();
  EXPECT_EQ(Edges(in.button("Fire1")), "H--");
  // Both triggers drop in the same frame as the key goes down. Edges come from the combined state,
  // which stays held, so the handover gives neither a release nor a second press.
  script->state.hand(Hand::Left).trigger = 0;
  right().trigger = 0;
  script->SetKey(Key::LeftCtrl, true);
  Frame();
  EXPECT_EQ(Edges(in.button("Fire1")), "H--");
  script->SetKey(Key::LeftCtrl, false);
  Frame();
  EXPECT_EQ(Edges(in.button("Fire1")), "--R");
  EXPECT_EQ(Edges(in.button("NoSuchButton")), "---");

  // Binding replaces the earlier controls instead of adding to them: the right trigger, pulled
  // next, must no longer fire.
  in.BindButton("Fire1", {{Control::Kind::Key, Hand::Right, Key::Space}});
  right().trigger = 1;
  Frame();
  EXPECT_FALSE(in.button("Fire1").held);
  script->SetKey(Key::Space, true);
  Frame();
  EXPECT_EQ(Edges(in.button("Fire1")), "HP-");
}

TEST_F(XrInputTest, TypedTextLastsOneFrameAndQueuedFramesComeFirst) {
  script->Type("ab1");
  Frame();
  EXPECT_EQ(in.typedText(), "ab1");
  Frame();
  EXPECT_EQ(in.typedText(), "");

  // Both samples are copies, so changing them leaves the script's live state alone. They play one
  // per tick in queue order, giving the press and then the release.
  InputSample a = script->state, b = script->state;
  a.hand(Hand::Right).trigger = 1;
  b.hand(Hand::Right).trigger = 0;
  b.text = "x";
  script->Queue(a);
  script->Queue(b);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Right).trigger.pressed);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Right).trigger.released);
  EXPECT_EQ(in.typedText(), "x");
  Frame();  // the last queued frame repeats, its text only once
  EXPECT_FALSE(in.hand(Hand::Right).trigger.held);
  EXPECT_EQ(in.typedText(), "");
}

TEST_F(XrInputTest, FocusLossReleasesEverythingOnceAndKeepsLastPoses) {
  script->SetHand(Hand::Right, {0.3f, 1.2f, 0.4f});
  right().grip = 1;
  script->SetKey(Key::W, true);
  Frame();
  ASSERT_TRUE(in.hand(Hand::Right).grip.held);

  script->state.focused = false;
  script->SetHand(Hand::Right, {5, 5, 5});
  // The source still reports a closed grip and W down, so the release edges and the zero value can
  // come only from the lost focus.
  right().grip = 1;
  Frame();
  EXPECT_FALSE(in.focused());
  EXPECT_EQ(Edges(in.hand(Hand::Right).grip), "--R");
  EXPECT_EQ(in.hand(Hand::Right).gripValue, 0);
  EXPECT_EQ(Edges(in.key(Key::W)), "--R");
  EXPECT_FALSE(in.hand(Hand::Right).pose.tracked);
  EXPECT_EQ(in.hand(Hand::Right).pose.position, Vec3(0.3f, 1.2f, 0.4f));
  EXPECT_TRUE(in.head().tracked);  // the headset still tracks the head while unfocused

  const double before = world.time();
  Frame();
  EXPECT_GT(world.time(), before);
  script->state.focused = true;
  Frame();
  // The grip never opened at the source, yet it counts as a new press, because losing focus had
  // released it.
  EXPECT_EQ(Edges(in.hand(Hand::Right).grip), "HP-");
  EXPECT_EQ(in.hand(Hand::Right).pose.position, Vec3(5, 5, 5));
}

TEST_F(XrInputTest, TrackedNodesFollowInTheRigsSpace) {
  Node* rig = world.CreateNode("Rig");
  rig->SetPosition({10, 0, 0});
  rig->SetRotation(AngleAxis(90, {0, 1, 0}));  // tracking +Z is world +X
  Node* head = world.CreateNode("Head", rig);
  head->AddComponent<TrackedPose>()->source = PoseSource::Head;
  Node* hand = world.CreateNode("RightHand", rig);
  hand->AddComponent<TrackedPose>()->source = PoseSource::RightHand;

  script->SetHead({0, 1.7f, 0});
  script->SetHand(Hand::Right, {0, 1, 0.5f});
  Frame();
  EXPECT_EQ(in.origin(), rig);  // the head's parent, unless set
  EXPECT_NEAR(glm::distance(head->position(), Vec3(10, 1.7f, 0)), 0, 1e-5);
  // The quarter turn takes the hand's (0, 1, 0.5) to (0.5, 1, 0), and the rig's offset of 10 along
  // X makes it (10.5, 1, 0).
  EXPECT_NEAR(glm::distance(hand->position(), Vec3(10.5f, 1, 0)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(in.handWorld(Hand::Right).position, hand->position()), 0, 1e-5);
  EXPECT_NEAR(glm::distance(in.headWorld().forward(), Vec3(1, 0, 0)), 0, 1e-5);

  // A lost hand stays where it was last seen.
  right().pose.tracked = false;
  // A position that must be ignored: if it were followed, the hand would visibly leave its last
  // place.
  right().pose.position = {9, 9, 9};
  Frame();
  EXPECT_NEAR(glm::distance(hand->position(), Vec3(10.5f, 1, 0)), 0, 1e-5);

  // A destroyed tracked node leaves the list.
  world.Destroy(hand);
  Frame();
  Frame();
  EXPECT_EQ(world.log().scriptFailures(), 0);
}

TEST_F(XrInputTest, AScriptedBodyThatWalksIntoWhatIsSolidBreaksItsLimits) {
  world.Get<PhysicsWorld>();
  // A bench across the way 1 m ahead; on the way a knee-high beam, which is stepped over, a loose
  // crate and a trigger volume, which do not stop a body; a table the body starts inside.
  const auto box = [&](const char* name, Vec3 at, Vec3 size) {
    Node* n = world.CreateNode(name);
    n->SetPosition(at);
    n->AddComponent<CollisionBox>()->size = size;
    return n;
  };
  // The bench's near face is at z = 1 - 0.4 / 2 = 0.8, so a walk to 0.6 stops short of it and one
  // to 1.2 goes through.
  box("Bench", {0, 0.8f, 1}, {4, 0.1f, 0.4f});
  box("Beam", {0, 0.3f, 0.5f}, {4, 0.3f, 0.1f});
  box("Crate", {0, 1, 0.3f}, Vec3(0.3f))->AddComponent<Body>()->SetKinematic(true);
  box("Zone", {0, 1, 0.6f}, Vec3(0.3f))->GetComponent<CollisionBox>()->SetTrigger(true);
  box("Table", {0, 0.8f, -0.3f}, {1, 0.1f, 1});
  script->limits = BodyLimits{};
  script->SetHead({0, 1.7f, -0.3f});
  struct Case {
    float to;  // where the head walks, along +Z at 1 m/s
    std::string breach;
  };
  // The second walk continues from where the first ended, so the cases must stay in order of
  // rising distance.
  for (const Case& c : {Case{0.6f, ""}, Case{1.2f, "the body walked into Bench"}}) {
    SCOPED_TRACE(c.to);
    while (script->state.head.position.z < c.to) {
      script->state.head.position.z += 1.0f / 60;
      // The hands advance with the head, keeping their offsets from it, so that only the walking
      // can break a limit.
      for (Hand h : {Hand::Left, Hand::Right}) {
        HandSample& hand = script->state.hand(h);
        hand.pose.position.z += 1.0f / 60;
        hand.aim = hand.pose;
      }
      Frame();
    }
    EXPECT_NE(script->breach.find(c.breach), std::string::npos) << script->breach;
    // Finding an empty string always succeeds, so the check above proves nothing for the first
    // case; this one requires that no breach was recorded.
    if (c.breach.empty()) EXPECT_EQ(script->breach, "");
  }
}

}  // namespace
}  // namespace mw
