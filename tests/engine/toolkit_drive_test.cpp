/*
 * Moves linear and rotary drives with a scripted hand or by SetValue, and checks both where the
 * node ends up and which events are raised. Each test configures a drive on a grabbable node and
 * has a Log2 listen to its events before the first frame runs. Log2 turns every raised value into
 * a line of text, which the test then counts by prefix or compares as a whole.
 */
#include "engine/toolkit/drive.h"
#include "toolkit_fixture.h"

namespace mw::test {
namespace {

struct Log2 : Lifetime {
  std::vector<std::string> lines;
  void Hear(SceneEvent<float>& e, const char* name) {
    // Rounding to two decimals hides float noise, so a value such as 0.3000001 is logged as 0.3.
    // The name is kept as a pointer and must outlive the listener, as the string literals used
    // here do.
    e.Add(this, [this, name](float v) { lines.push_back(fmt::format("{} {:g}", name, std::round(v * 100) / 100)); });
  }
  int Count(std::string_view prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.starts_with(prefix); }));
  }
};

Node* Handle(Play& p, Vec3 at) {
  Node* n = p.w.CreateNode("Handle");
  n->SetPosition(at);
  n->AddComponent<CollisionSphere>()->radius = 0.04f;
  n->AddComponent<Interactable>();
  return n;
}

TEST(ToolkitDrive, APlungerSlidesWithTheHandBetweenItsLimitsAndReportsEachOnce) {
  Play p;
  Node* n = Handle(p, {0.3f, 0.8f, 0.5f});
  auto* d = n->AddComponent<LinearDrive>();
  d->axis = {0, 1, 0};
  d->minValue = 0;
  d->maxValue = 0.3f;
  // Three steps over a travel of 0.3 put a step at each 0.1, numbered 0 to 3.
  d->steps = 3;
  Log2 log;
  log.Hear(d->LowerLimitReached, "lower");
  log.Hear(d->UpperLimitReached, "upper");
  log.Hear(d->StepValueChanged, "step");
  log.Hear(d->StartedMoving, "started");
  log.Hear(d->StoppedMoving, "stopped");
  p.Frames(1);
  p.GrabAt(Hand::Right, {0.3f, 0.8f, 0.5f});
  // Up past the top (clamped), down past the bottom, up again: no sideways drift either.
  p.MoveHand(Hand::Right, {0.35f, 1.2f, 0.5f}, 0.6f);
  // The handle began at 0.8 and may rise 0.3, so it stops at 1.1 although the hand goes on to 1.2.
  // The hand's 5 cm sideways is ignored.
  EXPECT_NEAR(n->position().y, 1.1f, 1e-4f);
  EXPECT_NEAR(n->position().x, 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(d->value(), 0.3f);
  p.MoveHand(Hand::Right, {0.35f, 0.7f, 0.5f}, 0.6f);
  p.MoveHand(Hand::Right, {0.35f, 1.2f, 0.5f}, 0.6f);
  p.Frames(2);
  // Two trips up and one down. Holding the hand beyond a limit adds no further reports, nor does
  // starting out at the bottom.
  EXPECT_EQ(log.Count("upper"), 2);
  EXPECT_EQ(log.Count("lower"), 1);
  EXPECT_EQ(log.Count("step"), 9);  // 1 2 3, 2 1 0, 1 2 3
  EXPECT_EQ(log.Count("started"), log.Count("stopped"));
  // Let go, it stays.
  p.Grip(Hand::Right, false);
  p.MoveHand(Hand::Right, {0.35f, 0.8f, 0.5f});
  EXPECT_FLOAT_EQ(d->value(), 0.3f);
}

TEST(ToolkitDrive, AWheelTurnsWithTheHandClockwiseAsSeenAlongItsAxis) {
  Play p;
  // The wheel faces the trainee (its axis points at -Z, toward the hands); the grip is on its rim.
  Node* wheel = p.w.CreateNode("Wheel");
  wheel->SetPosition({0, 1.0f, 0.6f});
  Node* rim = p.w.CreateNode("Rim", wheel);
  rim->SetLocalPosition({0, 0.2f, 0});
  rim->AddComponent<CollisionSphere>()->radius = 0.05f;
  wheel->AddComponent<CollisionSphere>()->radius = 0.01f;
  wheel->AddComponent<Interactable>();
  auto* d = wheel->AddComponent<RotaryDrive>();
  d->minValue = -180;
  d->maxValue = 180;
  Log2 log;
  log.Hear(d->ClockwiseLimitReached, "cw");
  log.Hear(d->CounterClockwiseLimitReached, "ccw");
  p.Frames(1);
  p.GrabAt(Hand::Right, {0, 1.2f, 0.6f});
  // A quarter turn to the trainee's right: from twelve o'clock to three.
  for (int i = 1; i <= 30; ++i) {
    // Three degrees a frame, measured from the top: sine gives x and cosine gives y, so i = 30
    // puts the hand at x 0.2, y 1.0.
    float a = glm::radians(90.0f * static_cast<float>(i) / 30);
    p.feed(Hand::Right).pose.position = {0.2f * std::sin(a), 1.0f + 0.2f * std::cos(a), 0.6f};
    p.Frames(1);
  }
  EXPECT_NEAR(d->value(), 90, 0.5f);
  EXPECT_LT(Near(rim->position(), {0.2f, 1.0f, 0.6f}), 0.003f);
  // On round, past half a turn: stopped at the clockwise limit, reported once.
  for (int i = 31; i <= 90; ++i) {
    float a = glm::radians(90.0f * static_cast<float>(i) / 30);
    p.feed(Hand::Right).pose.position = {0.2f * std::sin(a), 1.0f + 0.2f * std::cos(a), 0.6f};
    p.Frames(1);
  }
  EXPECT_FLOAT_EQ(d->value(), 180);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"cw 180"}));
}

TEST(ToolkitDrive, SetValueMovesTheDriveAndTheInitialValueIsReported) {
  Play p;
  Node* n = Handle(p, {0, 1, 0.5f});
  // Kept inactive until the range, the initial value and the listeners are in place, since the
  // initial value is reported only as the drive comes up.
  n->SetActive(false);
  auto* d = n->AddComponent<LinearDrive>();
  d->axis = {1, 0, 0};
  d->minValue = -0.1f;
  d->maxValue = 0.1f;
  d->initialValue = 0.05f;
  d->useTarget = true;
  d->targetValue = -0.1f;
  Log2 log;
  log.Hear(d->InitialTargetReached, "initial");
  log.Hear(d->TargetValueReached, "target");
  log.Hear(d->NormalizedValueChanged, "normalized");
  n->SetActive(true);
  p.Frames(1);
  EXPECT_NEAR(n->position().x, 0.05f, 1e-6f);
  // Far out of range, so it is clamped to -0.1. That is normalized 0 and also the target value,
  // and the normalized change is reported first.
  d->SetValue(-5);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"initial 0.05", "normalized 0", "target -0.1"}));
}

}  // namespace
}  // namespace mw::test
