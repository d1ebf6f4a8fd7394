/*
 * Drives a cabinet door through a state machine written in YAML: the tests set parameters or call
 * Play, tick the world, then read the state name, the normalized time and the door's rotation.
 * Transitions are taken during World::Tick, so a changed parameter shows in the state only after a
 * tick. The clips, controller and nodes are built anew for each test. The last two tests load
 * controllers of their own, one to collect its errors and one to blend weighted overlays on a
 * hand.
 */
#include "engine/animation/animator.h"
#include "engine/animation_fixture.h"

namespace mw {
namespace {

class AnimatorTest : public test::AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    Clip("DoorSwing", R"(
curves: [{path: Door, property: rotation, keys: [[0, 0, 0, 0], [1, 0, 90, 0]]}]
events: [{time: 1, name: Opened}]
)");
    Clip("DoorSlam", "curves: [{path: Door, property: rotation, keys: [[0, 0, 0, 0]]}]");
    // The order of the transitions matters. With Open cleared in Opening, Ajar is listed before
    // Closing and wins after a full pass; before that its exit time holds it back and Closing is
    // taken. Ajar's speed of 0 freezes the pose, and Closing's -2 plays the 1 s swing backwards in
    // 0.5 s.
    controller = &content.Add<AnimatorController>("Door", R"(
parameters:
  - {name: Open, type: bool}
  - {name: Slam, type: bool}
  - {name: Force, type: float}
  - {name: Flex, type: float, default: 0.25}
states:
  - {name: Closed}
  - {name: Opening, clip: DoorSwing}
  - {name: Ajar, clip: DoorSwing, speed: 0}
  - {name: Slammed, clip: DoorSlam}
  - {name: Closing, clip: DoorSwing, speed: -2}
transitions:
  - {from: Closed, to: Opening, when: Open}
  - {from: Opening, to: Ajar, exitTime: 1, when: not Open}
  - {from: Ajar, to: Closing, when: not Open}
  - {from: Opening, to: Closing, when: not Open}
  - {from: Closing, to: Closed, exitTime: 1}
  - {to: Slammed, when: [Slam, Force > 2]}
)");
    EXPECT_TRUE(content.errors.empty()) << content.errors.front();
    cabinet = world.CreateNode("Cabinet");
    door = world.CreateNode("Door", cabinet);
    animator = cabinet->AddComponent<Animator>();
    animator->controller = controller;
    animator->EventReached.Add(nullptr, [this](std::string e) { heard.push_back(e); });
  }
  float DoorYaw() const { return QuatToEuler(door->localRotation()).y; }

  // Borrowed pointers: the nodes come from the base fixture's world and the controller from its
  // content, and both outlive these members.
  AnimatorController* controller;
  Node* cabinet;
  Node* door;
  Animator* animator;
  std::vector<std::string> heard;
};

TEST_F(AnimatorTest, BoolTransitionsRunOnTheClock) {
  EXPECT_EQ(animator->currentStateName(), "Closed");
  EXPECT_FLOAT_EQ(animator->GetFloat("Flex"), 0.25f);
  EXPECT_FALSE(animator->GetBool("Open"));

  animator->SetBool("Open", true);
  world.Tick(0.01);  // taken in the frame it was set, and the new state starts there
  EXPECT_EQ(animator->currentStateName(), "Opening");
  EXPECT_EQ(animator->normalizedTime(), 0.0);
  EXPECT_DOUBLE_EQ(animator->currentClipLength(), 1.0);
  Run(0.5);
  EXPECT_NEAR(animator->normalizedTime(), 0.5, 1e-9);
  EXPECT_NEAR(DoorYaw(), 45, 0.05);
  Run(1.0);  // the clip holds its end while Open stays set; normalized time goes on
  EXPECT_EQ(animator->currentStateName(), "Opening");
  EXPECT_NEAR(animator->normalizedTime(), 1.5, 1e-9);
  EXPECT_NEAR(DoorYaw(), 90, 0.05);
  // The event sits at the clip's end, and holding that end for another 0.5 s must not raise it
  // again.
  EXPECT_EQ(heard, std::vector<std::string>{"Opened"});

  animator->SetBool("Open", false);  // the first transition that holds wins: Ajar, exit time passed
  world.Tick(0.01);
  EXPECT_EQ(animator->currentStateName(), "Ajar");
  animator->SetBool("Open", false);
  // Ajar's way out already held in the tick before, yet the animator stopped at Ajar: one tick
  // takes one transition.
  world.Tick(0.01);
  EXPECT_EQ(animator->currentStateName(), "Closing");  // backwards at twice the speed, from the end
  Run(0.25);
  EXPECT_NEAR(DoorYaw(), 45, 0.05);
  // 0.49 s at double speed is 0.98 of a pass, just short of the exit time; the next 0.01 s
  // completes it.
  Run(0.24);
  EXPECT_EQ(animator->currentStateName(), "Closing");
  Run(0.01);
  EXPECT_EQ(animator->currentStateName(), "Closed");
  // Closed has no clip to pose the door, so this is the swing's first key, left by the end of
  // Closing.
  EXPECT_TRUE(Near(door->localRotation(), Quat(1, 0, 0, 0)));
}

TEST_F(AnimatorTest, ExitTimeHoldsBackATransitionWhoseConditionsHold) {
  animator->SetBool("Open", true);
  world.Tick(0.01);
  Run(0.5);
  animator->SetBool("Open", false);  // Ajar waits for a full pass; Closing is next in line
  world.Tick(0.01);
  EXPECT_EQ(animator->currentStateName(), "Closing");
}

TEST_F(AnimatorTest, ATransitionWithoutFromLeavesAnyStateOnceAllItsConditionsHold) {
  animator->SetBool("Slam", true);
  Run(0.2);
  EXPECT_EQ(animator->currentStateName(), "Closed");  // Force > 2 does not hold
  animator->SetFloat("Force", 3);
  world.Tick(0.01);
  EXPECT_EQ(animator->currentStateName(), "Slammed");
  Run(1.5);  // never into the state it is in: the state plays on
  EXPECT_EQ(animator->currentStateName(), "Slammed");
  // Slam and Force still hold, so taking the transition again on each tick would have kept the
  // time near 0.
  EXPECT_GT(animator->normalizedTime(), 1);

  // Slam has to be cleared before Play: Force is still 3, so the transition to Slammed would
  // otherwise hold again at the next tick.
  animator->SetBool("Slam", false);
  animator->SetBool("Open", true);
  animator->Play("Closed");
  world.Tick(0.01);
  animator->SetBool("Slam", true);  // from a state with its own transition that holds too
  Run(0.1);
  EXPECT_EQ(animator->currentStateName(), "Slammed");
}

TEST_F(AnimatorTest, PlaySpeedAndNamesItDoesNotKnow) {
  // Keeps the animator in Opening, whose transition to Closing holds whenever Open is false.
  animator->SetBool("Open", true);
  animator->Play("Opening", 0.5);
  world.Tick(0.01);
  // Play started at half the clip and the tick added 0.01 s: 0.51 of 90 degrees is 45.9.
  EXPECT_NEAR(DoorYaw(), 45.9, 0.05);
  animator->speed = 0;
  Run(0.3);
  EXPECT_NEAR(animator->normalizedTime(), 0.51, 1e-9);

  // Unknown names and calls of the wrong type are logged and otherwise ignored, so the state below
  // is still Opening.
  animator->Play("Flying");
  animator->SetFloat("Open", 1);
  animator->SetBool("Missing", true);
  EXPECT_FALSE(animator->GetBool("Flex"));
  for (const char* line :
       {"Animator on 'Cabinet' has no state 'Flying'", "Animator on 'Cabinet': 'Open' is a bool (SetFloat ignored)",
        "Animator on 'Cabinet': no parameter 'Missing'", "Animator on 'Cabinet': 'Flex' is a float (GetBool ignored)"})
    EXPECT_TRUE(world.log().Contains(line)) << line;
  EXPECT_EQ(animator->currentStateName(), "Opening");

  auto* bare = world.CreateNode("Bare")->AddComponent<Animator>();
  bare->SetBool("Fade", true);
  world.Tick(0.01);
  EXPECT_EQ(bare->currentStateName(), "");
  EXPECT_TRUE(world.log().Contains("Animator on 'Bare' has no controller (SetBool 'Fade')"));
}

TEST_F(AnimatorTest, ControllerNamesAreCheckedWhenLoaded) {
  content.Add<AnimatorController>("Broken", R"(
parameters:
  - {name: Open, type: bool}
  - {name: Speed, type: float}
  - {name: Mode, type: enum}
states:
  - {name: A}
  - {name: A}
defaultState: Z
transitions:
  - {from: A, to: B, when: Open}
  - {from: Q, to: A, when: Open}
  - {from: A, to: A}
  - {to: A, when: [Speed == 1, Open > 1, Missing, Open == false]}
  - {to: A, when: Open is set}
overlays:
  - {clip: DoorSlam, weight: Open}
)");
  EXPECT_EQ(content.errors,
            (std::vector<std::string>{
                "5: a parameter's type is float or bool",
                "15: a condition reads 'Name', 'not Name' or 'Name > value' (with >, <, == or !=)",
                "7: the default state 'Z' is none of the states",
                "8: two states are named 'A'",
                "11: no state 'B'",
                "12: no state 'Q'",
                "13: a transition needs a condition or an exit time",
                "14: 'Speed' is a float: a float is compared with > or <",
                "14: 'Open' is a bool: a bool is tested by its name, 'not', or == / != with true or false",
                "14: no parameter 'Missing'",
                "17: an overlay's weight is a float parameter, and there is none named 'Open'",
            }));
}

TEST_F(AnimatorTest, OverlaysBlendFromTheRestPoseByTheirWeight) {
  Node* hand = world.CreateNode("Hand");
  Node* wrist = world.CreateNode("Wrist", hand);
  Node* finger = world.CreateNode("Finger", wrist);
  finger->SetLocalEulerAngles({10, 0, 0});
  // Paths start below the Animator's own node, so this reaches the grandchild of Hand.
  Clip("Fist", "curves: [{path: Wrist/Finger, property: rotation, keys: [[0, 90, 0, 0]]}]");
  Clip("Sway", R"(
loop: true
curves: [{path: Wrist, property: position, keys: [[0, 0, 0, 0], [1, 0, 0.1, 0], [2, 0, 0, 0]]}]
)");
  auto& hc = content.Add<AnimatorController>("Hand", R"(
parameters: [{name: Flex, type: float}]
states: [{name: Idle, clip: Sway}]
overlays: [{clip: Fist, weight: Flex}]
)");
  ASSERT_TRUE(content.errors.empty()) << content.errors.front();
  auto* a = hand->AddComponent<Animator>();
  a->controller = &hc;
  // The finger rests at 10 degrees and Fist holds 90, so the result is 10 + 80 * weight: 0.5 gives
  // 50. A weight of 2 counts as 1. The closing 0 must return to 10, which fails if the blend
  // starts from the last written pose instead of the rest pose.
  struct Case {
    float flex, degrees;
  } cases[] = {{0, 10}, {0.5f, 50}, {1, 90}, {2, 90}, {0, 10}};
  for (const auto& c : cases) {
    a->SetFloat("Flex", c.flex);
    Run(0.5);
    EXPECT_NEAR(QuatToEuler(finger->localRotation()).x, c.degrees, 0.05) << "Flex " << c.flex;
  }
  // Five runs of 0.5 s end 0.5 s into the second pass of the 2 s loop, halfway up to 0.1.
  EXPECT_TRUE(Near(wrist->localPosition(), {0, 0.05f, 0}));  // the state plays on beneath: 2.5 s
}

}  // namespace
}  // namespace mw
