#pragma once
// Drives: a handle that the hand moves along a path of its own between two limits, a slide
// (LinearDrive) or a turn about an axis (RotaryDrive). The drive sits on the handle's object
// beside its Interactable and moves that object; it stays where it is let go.
//
// A value runs from `minValue` to `maxValue` (metres along the axis, or degrees about it, from
// where the object stood when it woke). Events carry the value they report:
//   ValueChanged            the value
//   NormalizedValueChanged  the value as 0..1 between the limits
//   StepValueChanged        the nearest of `steps` + 1 evenly spread stops (0..steps)
//   InitialTargetReached    once, when the drive has taken its initial value
//   TargetValueReached      the value came to `targetValue` (with `useTarget`)
//   StartedMoving / StoppedMoving
// and each limit is reported once when reached, again only after the drive has come away from
// it by a twentieth of its range.
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/toolkit/interactable.h"

namespace mw {

class Drive : public Component, public GrabMover {
  MW_TYPE(Drive, Component)
 public:
  Vec3 axis{0, 1, 0};  // in the object's own space, as it stood when it woke
  MW_FIELD(axis)
  float minValue = 0;
  MW_FIELD(minValue)
  float maxValue = 1;
  MW_FIELD(maxValue)
  float initialValue = 0;
  MW_FIELD(initialValue)
  int steps = 10;
  MW_FIELD(steps)
  bool useTarget = false;
  MW_FIELD(useTarget)
  float targetValue = 0;
  MW_FIELD(targetValue)

  SceneEvent<float> ValueChanged;
  MW_FIELD(ValueChanged)
  SceneEvent<float> StepValueChanged;
  MW_FIELD(StepValueChanged)
  SceneEvent<float> NormalizedValueChanged;
  MW_FIELD(NormalizedValueChanged)
  SceneEvent<float> InitialTargetReached;
  MW_FIELD(InitialTargetReached)
  SceneEvent<float> TargetValueReached;
  MW_FIELD(TargetValueReached)
  SceneEvent<float> StartedMoving;
  MW_FIELD(StartedMoving)
  SceneEvent<float> StoppedMoving;
  MW_FIELD(StoppedMoving)

  float value() const { return value_; }
  float normalizedValue() const;
  int stepValue() const;
  // Moves the drive (clamped to its limits), with the events that the move causes.
  void SetValue(float v);
  MW_ACTION(SetValue)

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void BeginHold(Interactor& hand) override;
  void Hold(Interactor& hand) override;
  void EndHold(Interactor& hand) override {}

 protected:
  // The hand's movement since the last call, in the drive's units.
  virtual float HandDelta(const Vec3& from, const Vec3& to) const = 0;
  virtual void Pose(float v) = 0;
  virtual void LimitReached(bool atMax, float v) = 0;
  Vec3 axisWorld() const;

  Vec3 restPosition_{0};
  Quat restRotation_{1, 0, 0, 0};

 private:
  void Report();
  float value_ = 0;
  int step_ = 0;
  bool atMin_ = false, atMax_ = false, atTarget_ = false;
  bool moving_ = false;
  float lastFrameValue_ = 0;
  Vec3 handLast_{0};
};

class LinearDrive : public Drive {
  MW_TYPE(LinearDrive, Drive)
 public:
  SceneEvent<float> LowerLimitReached;
  MW_FIELD(LowerLimitReached)
  SceneEvent<float> UpperLimitReached;
  MW_FIELD(UpperLimitReached)

 protected:
  float HandDelta(const Vec3& from, const Vec3& to) const override;
  void Pose(float v) override;
  void LimitReached(bool atMax, float v) override;
};

// Positive turns are clockwise as seen from the side the axis points to: point it at whoever
// turns the handle.
class RotaryDrive : public Drive {
  MW_TYPE(RotaryDrive, Drive)
 public:
  RotaryDrive() {
    axis = Vec3(0, 0, -1);
    minValue = -90;
    maxValue = 90;
  }
  SceneEvent<float> ClockwiseLimitReached;
  MW_FIELD(ClockwiseLimitReached)
  SceneEvent<float> CounterClockwiseLimitReached;
  MW_FIELD(CounterClockwiseLimitReached)

 protected:
  float HandDelta(const Vec3& from, const Vec3& to) const override;
  void Pose(float v) override;
  void LimitReached(bool atMax, float v) override;
};

}  // namespace mw
