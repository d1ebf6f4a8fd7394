// The pump stand and the control console, worked by hand.
#include "engine/toolkit/drive.h"
#include "interaction/joysticks.h"
#include "interaction/pumps.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

// Turns a hand on a wheel's rim from `from` to `to` degrees clockwise of twelve o'clock, as the
// trainee sees it.
void TurnWheel(Workshop& s, Vec3 centre, float radius, float from, float to) {
  const int steps = static_cast<int>(std::abs(to - from) / 4) + 1;
  for (int i = 1; i <= steps; ++i) {
    float a = glm::radians(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
    s.feed(Hand::Right).pose.position = centre + Vec3(radius * std::sin(a), radius * std::cos(a), 0);
    s.Frames(1);
  }
}

TEST(WorkshopPumps, ThreeStrokesOfThePlungerFillTheCircle) {
  Workshop s;
  auto& pump = s.Get<LinearPumpinghandler>("PumpStand/LeverPump");
  auto& circle = s.Get<ProgressCircle>("PumpStand/LeverPump/LeverProgress");
  Node& handle = s.At("PumpStand/LeverPump/PumpHandle");
  std::vector<int> counts;
  Lifetime ears;  // ends the listeners below before what they write to
  pump.OnPumpCompleted.Add(&ears, [&](int n) { counts.push_back(n); });
  int required = 0;
  pump.OnRequiredPumpsCompleted.Add(&ears, [&] { ++required; });

  s.StandAt(1.95f, 0.3f);
  const Vec3 top = handle.position();
  s.GrabAt(Hand::Right, top);
  const Vec3 down = top - Vec3(0, 0.35f, 0);  // past the bottom stop
  // Down (1), up (2), down (3); the circle eases to each third.
  std::vector<float> eased;
  for (Vec3 to : {down, top + Vec3(0, 0.05f, 0), down}) {
    s.MoveHand(Hand::Right, to, 0.8f);
    s.Seconds(0.4);
    eased.push_back(circle._currentProgress);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(eased[0], 1.0f / 3, 1e-5f);
  EXPECT_NEAR(eased[1], 2.0f / 3, 1e-5f);
  EXPECT_NEAR(eased[2], 1.0f, 1e-5f);
  EXPECT_EQ(circle.text(), "100%");
  EXPECT_NEAR(handle.position().y, top.y - 0.3f, 1e-4f);
  // Raised in every frame from the third stroke on.
  int before = required;
  s.Frames(10);
  EXPECT_EQ(required - before, 10);
  EXPECT_EQ(s.w.log().Count("[LinearPumpingHandler] Lower limit reached"), 2);
  EXPECT_EQ(s.w.log().Count("[LinearPumpingHandler] Upper limit reached"), 1);
  EXPECT_TRUE(s.w.log().Contains("LinearPumpinghandler Pump number 3 Completed"));
}

TEST(WorkshopPumps, TheWheelCountsATurnAtEachStopFromTheAntiClockwiseOne) {
  Workshop s;
  auto& pump = s.Get<CircularPumpinghandler>("PumpStand/WheelPump");
  auto& drive = s.Get<RotaryDrive>("PumpStand/WheelPump/Wheel");
  Node& wheel = s.At("PumpStand/WheelPump/Wheel");
  std::vector<int> counts;
  Lifetime ears;  // ends the listeners below before what they write to
  pump.OnPumpCompleted.Add(&ears, [&](int n) { counts.push_back(n); });
  s.StandAt(2.45f, 0.25f);
  const Vec3 c = wheel.position();
  // A rim grip at twelve o'clock; the wheel starts at its clockwise stop.
  s.GrabAt(Hand::Right, c + Vec3(0, 0.17f, 0));
  ASSERT_EQ(s.hand(Hand::Right).grabbedObject(), wheel.GetComponent<Interactable>());
  TurnWheel(s, c, 0.17f, 0, -290);
  EXPECT_FLOAT_EQ(drive.value(), 0);
  TurnWheel(s, c, 0.17f, -290, 0);
  EXPECT_FLOAT_EQ(drive.value(), 270);
  TurnWheel(s, c, 0.17f, 0, -290);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(s.w.log().Contains("CircularPumpinghandler OnRequiredPumpsReached"));
}

struct Steer {
  Workshop s;
  std::vector<Vec2> values;
  Lifetime ears;  // ends the listener before `values`
  JoystickBase* stick = nullptr;
  Node* knob = nullptr;
  Steer(const char* path, const char* knobPath) {
    stick = &s.Get<JoystickBase>(path);
    knob = &s.At(knobPath);
    stick->ValueChanged.Add(&ears, [this](Vec2 v) { values.push_back(v); });
    s.StandAt(knob->position().x, 0.3f);
  }
};

TEST(WorkshopConsole, TheJointStickReadsWhereItIsPulledAndStopsAtItsLimits) {
  Steer t("Console/JointStick", "Console/JointStick/JointPivot/Knob");
  const Vec3 rest = t.knob->position();
  t.s.GrabAt(Hand::Right, rest);
  // Pulled back 6 cm at 18 cm: 18.4 degrees of 30 reads 0.6 up.
  t.s.MoveHand(Hand::Right, rest + Vec3(0, 0, -0.06f), 0.3f);
  t.s.Frames(20);
  EXPECT_FLOAT_EQ(t.stick->VerticalAxis, 0.6f);
  EXPECT_FLOAT_EQ(t.stick->HorizontalAxis, 0);
  // Pushed far to the right: held by the joint at 30 degrees, full right.
  t.s.MoveHand(Hand::Right, rest + Vec3(0.2f, -0.05f, 0), 0.3f);
  t.s.Frames(30);
  EXPECT_FLOAT_EQ(t.stick->HorizontalAxis, 1);
  EXPECT_FLOAT_EQ(t.stick->VerticalAxis, 0);
  ASSERT_FALSE(t.values.empty());
  EXPECT_EQ(t.values.back(), Vec2(1, 0));
  // Each reported value differs from the one before it.
  for (size_t i = 1; i < t.values.size(); ++i) EXPECT_NE(t.values[i], t.values[i - 1]);
}

TEST(WorkshopConsole, TheSpringStickSteersAndComesBackToTheCentreWhenLetGo) {
  Steer t("Console/SpringStick", "Console/SpringStick/SpringKnob");
  const Vec3 rest = t.knob->position();
  t.s.GrabAt(Hand::Right, rest);
  t.s.MoveHand(Hand::Right, rest + Vec3(-0.06f, 0, 0.06f), 0.3f);
  t.s.Frames(2);
  EXPECT_LT(t.stick->HorizontalAxis, -0.5f);  // left
  EXPECT_LT(t.stick->VerticalAxis, -0.5f);    // pushed away
  t.s.Grip(Hand::Right, false);
  t.s.Seconds(0.6);
  // It glides home within its reset time of 0.5 s, stopping where the axes first read 0.
  EXPECT_LT(glm::length(t.knob->position() - rest), 0.005f);
  EXPECT_EQ(t.stick->HorizontalAxis, 0);
  EXPECT_EQ(t.stick->VerticalAxis, 0);
  EXPECT_EQ(t.values.back(), Vec2(0, 0));
}

// The reading itself, from a pivot turned by hand: tenths, halves to even, wrapped and clamped.
TEST(Joystick, AxesReadTheWrappedTurnOfThePivotInTenths) {
  struct Case {
    Vec3 euler;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{7.5f, 0, 0}, 0, 0.2f},    // 7.5 / 60 * 2 = 0.25: 2.5 rounds to 2
      {{0, 15, 0}, -0.5f, 0},     // the horizontal sign is inverted
      {{350, 0, 0}, 0, -0.3f},    // 350 reads as -10
      {{45, 300, 0}, 1, 1},       // beyond the limits: clamped
      {{11.25f, 0, 0}, 0, 0.4f},  // 3.75 rounds to 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << ", " << c.euler.y);
    World w;
    World::Scope scope(w);
    w.log().SetEcho(false);
    Node* pivot = w.CreateNode("Pivot");
    auto* stick = w.CreateNode("Stick")->AddComponent<JoystickBase>();
    stick->rotator = Ref<Node>(pivot);
    stick->angularLimitX = stick->angularLimitZ = 30;
    int raised = 0;
    Lifetime ears;
    stick->ValueChanged.Add(&ears, [&](Vec2) { ++raised; });
    pivot->SetLocalEulerAngles(c.euler);
    stick->OnGrab();
    w.Tick(kFrame);
    w.Tick(kFrame);
    EXPECT_NEAR(stick->HorizontalAxis, c.horizontal, 1e-6f);
    EXPECT_NEAR(stick->VerticalAxis, c.vertical, 1e-6f);
    EXPECT_EQ(raised, 1);  // once for the change, not again while it holds
  }
}

}  // namespace
}  // namespace mw::test
