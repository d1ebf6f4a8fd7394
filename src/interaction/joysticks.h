#pragma once
// Joysticks: a grabbable lever whose tilt reads as two axes from -1 to 1 in steps of 0.1. The
// pivot's turn about its x axis gives the vertical value and about its y axis the horizontal
// one, so the lever stands along the pivot's z axis. A joint holds the physical variant within
// its limits; the other points the pivot at a handle itself and slides the handle home.
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/physics/joint.h"
#include "engine/scene/component.h"

namespace mw {

class JoystickBase : public Component {
  MW_TYPE(JoystickBase, Component)
 public:
  SceneEvent<Vec2> ValueChanged;  // (horizontal, vertical)
  MW_FIELD(ValueChanged)
  float HorizontalAxis = 0;
  float VerticalAxis = 0;
  Ref<Node> rotator;
  MW_FIELD(rotator)
  bool isGrabbed = false;
  float angularLimitX = 0;
  MW_FIELD(angularLimitX)
  float angularLimitZ = 0;
  MW_FIELD(angularLimitZ)

  virtual void OnGrab() { isGrabbed = true; }
  MW_ACTION(OnGrab)
  virtual void OnUnGrab() { isGrabbed = false; }
  MW_ACTION(OnUnGrab)

  static float NormalizeAxis(float value, float org_min, float org_max);
  bool CheckMoving();

 protected:
  void OnUpdate() override;
  virtual void Reset() {}
  virtual void GetAxisValue();

  bool isMoving = false;
  Vec3 curRot{0};
  float oldHorVal = 0, oldVerVal = 0, newHorVal = 0, newVerVal = 0;
};

class JoystickJointBased : public JoystickBase {
  MW_TYPE(JoystickJointBased, JoystickBase)
 public:
  Ref<SixAxisJoint> joint;
  MW_FIELD(joint)

 protected:
  void OnStart() override;
};

class JoystickTranformBased : public JoystickBase {
  MW_TYPE(JoystickTranformBased, JoystickBase)
 public:
  Ref<Node> lookAt;
  MW_FIELD(lookAt)
  float resetDelay = 0.5f;
  MW_FIELD(resetDelay)
  Vec3 initialPosition{0};
  float distance = 0;

  void OnUnGrab() override;

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void Reset() override;
};

}  // namespace mw
