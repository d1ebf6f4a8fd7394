/*
 * Turns hand movement into a value held between two limits, poses the object from that value and
 * raises events for what changed. Hold gets the hand's step from the subclass's HandDelta and
 * passes the new sum to SetValue, which clamps, poses and then reports. Poses are built from the
 * rest transform taken in OnCreate, so that has to run first. Starting and stopping are judged
 * apart from this, in OnUpdate.
 */
#include "engine/toolkit/drive.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"

namespace mw {

namespace {
constexpr float kAtLimit = 1e-4f;   // of the range: counts as at a limit or the target
// The gap between the two bands stops a jittering value from reporting over and over. With a range
// of 180, a limit is reached within 0.018 of it and can be reported again beyond 9.
constexpr float kComeAway = 0.05f;  // of the range: away far enough to report it again
}  // namespace

float Drive::normalizedValue() const {
  float range = maxValue - minValue;
  return range > 0 ? (value_ - minValue) / range : 0;
}

// With limits -90 and 90 and 10 steps, a value of 30 normalizes to 0.667 and rounds to stop 7.
int Drive::stepValue() const { return static_cast<int>(std::lround(normalizedValue() * static_cast<float>(steps))); }

Vec3 Drive::axisWorld() const {
  Quat parent = node().parent() ? node().parent()->rotation() : Quat(1, 0, 0, 0);
  Vec3 a = parent * (restRotation_ * axis);
  float l = glm::length(a);
  return l > 0 ? a / l : Vec3(0, 1, 0);
}

void Drive::OnCreate() {
  restPosition_ = node().localPosition();
  restRotation_ = node().localRotation();
  value_ = std::clamp(initialValue, minValue, maxValue);
  lastFrameValue_ = value_;
  step_ = stepValue();
  Pose(value_);
}

void Drive::OnStart() {
  float range = maxValue - minValue;
  // A drive that starts at a limit or the target counts as having reported it, so that event waits
  // until it has left and returned.
  atMin_ = value_ - minValue <= range * kAtLimit;
  atMax_ = maxValue - value_ <= range * kAtLimit;
  atTarget_ = useTarget && std::abs(value_ - targetValue) <= range * kAtLimit;
  InitialTargetReached.Raise(value_);
}

void Drive::SetValue(float v) {
  v = std::clamp(v, minValue, maxValue);
  // Pushing on against a limit clamps to the same value and ends here, without events.
  if (v == value_) return;
  value_ = v;
  Pose(v);
  Report();
}

void Drive::Report() {
  const float v = value_;
  const float range = maxValue - minValue;
  ValueChanged.Raise(v);
  NormalizedValueChanged.Raise(normalizedValue());
  if (int s = stepValue(); s != step_) {
    step_ = s;
    StepValueChanged.Raise(static_cast<float>(s));
  }
  if (useTarget) {
    float off = std::abs(v - targetValue);
    if (!atTarget_ && off <= range * kAtLimit) {
      // Set before raising, so a handler that calls SetValue does not trigger the same report
      // again.
      atTarget_ = true;
      TargetValueReached.Raise(v);
    } else if (atTarget_ && off > range * kComeAway) {
      atTarget_ = false;
    }
  }
  if (!atMin_ && v - minValue <= range * kAtLimit) {
    atMin_ = true;
    LimitReached(false, v);
  } else if (atMin_ && v - minValue > range * kComeAway) {
    atMin_ = false;
  }
  if (!atMax_ && maxValue - v <= range * kAtLimit) {
    atMax_ = true;
    LimitReached(true, v);
  } else if (atMax_ && maxValue - v > range * kComeAway) {
    atMax_ = false;
  }
}

void Drive::OnUpdate() {
  if (value_ != lastFrameValue_) {
    lastFrameValue_ = value_;
    if (!moving_) {
      moving_ = true;
      StartedMoving.Raise(value_);
    }
  } else if (moving_) {
    // The first update that finds the value unchanged ends the movement.
    moving_ = false;
    StoppedMoving.Raise(value_);
  }
}

void Drive::BeginHold(Interactor& hand) { handLast_ = hand.node().position(); }

void Drive::Hold(Interactor& hand) {
  Vec3 now = hand.node().position();
  float d = HandDelta(handLast_, now);
  // Advances even when the value was clamped, so a hand that overshot a limit moves the drive as
  // soon as it turns back.
  handLast_ = now;
  if (d != 0) SetValue(value_ + d);
}

float LinearDrive::HandDelta(const Vec3& from, const Vec3& to) const {
  Vec3 a = axisWorld();
  Vec3 scale = node().parent() ? node().parent()->lossyScale() : Vec3(1);
  // Under a parent scaled by 2, a hand moving 0.1 m along the axis gives 0.05.
  float s = glm::length(a * scale);  // parent units to metres along the axis
  return s > 0 ? glm::dot(to - from, a) / s : 0;
}

void LinearDrive::Pose(float v) {
  float l = glm::length(axis);
  Vec3 dir = l > 0 ? restRotation_ * (axis / l) : Vec3(0, 1, 0);
  node().SetLocalPosition(restPosition_ + dir * v);
}

void LinearDrive::LimitReached(bool atMax, float v) {
  if (atMax)
    UpperLimitReached.Raise(v);
  else
    LowerLimitReached.Raise(v);
}

float RotaryDrive::HandDelta(const Vec3& from, const Vec3& to) const {
  Vec3 a = axisWorld();
  Vec3 c = node().position();
  Vec3 p = from - c, q = to - c;
  // Dropping the part along the axis leaves the turn about it, which atan2 returns with its sign.
  p -= a * glm::dot(p, a);
  q -= a * glm::dot(q, a);
  constexpr float kNearAxis = 0.01f;  // metres: too close to the axis to tell a turn
  if (glm::length(p) < kNearAxis || glm::length(q) < kNearAxis) return 0;
  return glm::degrees(std::atan2(glm::dot(a, glm::cross(p, q)), glm::dot(p, q)));
}

void RotaryDrive::Pose(float v) {
  float l = glm::length(axis);
  node().SetLocalRotation(restRotation_ * AngleAxis(v, l > 0 ? axis / l : Vec3(0, 0, -1)));
}

void RotaryDrive::LimitReached(bool atMax, float v) {
  if (atMax)
    ClockwiseLimitReached.Raise(v);
  else
    CounterClockwiseLimitReached.Raise(v);
}

}  // namespace mw

MW_REGISTER(mw::Drive)
MW_REGISTER(mw::LinearDrive)
MW_REGISTER(mw::RotaryDrive)
