/*
 * Turns the tilt of a lever's pivot into two axis values and raises ValueChanged when either
 * changes. While the lever is held or off zero, the base OnUpdate reads the pivot's angles,
 * calling Reset first if it is released. The joint variant leaves motion to its joint; the other
 * aims the pivot at lookAt before that read, then clamps the angles and writes them back.
 */
#include "interaction/joysticks.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

namespace {
float Wrapped(float degrees) {
  // Angles come back from the pivot's rotation with float noise; a tenth of a thousandth of a
  // degree is far below what a hand can set and keeps exact tilts exact.
  float a = std::nearbyint(std::fmod(degrees, 360.0f) * 10000.0f) / 10000.0f;
  // Makes tilts signed about zero: 350 becomes -10.
  return a > 180 ? a - 360 : a;
}
float Tenths(float v) { return std::nearbyint(v * 10); }

// A rotation whose forward axis points along `f`, keeping `up` as near up as it can.
Quat LookRotation(const Vec3& f, const Vec3& up) {
  Vec3 z = glm::normalize(f);
  Vec3 x = glm::cross(up, z);
  // Forward parallel to up gives a zero cross product, which cannot be normalized, so world z
  // stands in, then world x.
  if (glm::length(x) < 1e-5f) x = glm::cross(Vec3(0, 0, 1), z);
  if (glm::length(x) < 1e-5f) x = Vec3(1, 0, 0);
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}
}  // namespace

float JoystickBase::NormalizeAxis(float value, float org_min, float org_max) {
  // Holds for a range centred on zero: 15 within -30 to 30 gives 15 / 60 * 2 = 0.5.
  return std::clamp(value / (org_max - org_min) * 2, -1.0f, 1.0f);
}

bool JoystickBase::CheckMoving() {
  if (isGrabbed) return true;
  if (HorizontalAxis == 0 && VerticalAxis == 0) return false;
  Reset();
  return true;
}

void JoystickBase::OnUpdate() {
  if (!isGrabbed) {
    if (HorizontalAxis == 0 && VerticalAxis == 0) {
      isMoving = false;
      return;
    }
    Reset();
  }
  isMoving = true;
  GetAxisValue();
  if (oldVerVal != newVerVal || oldHorVal != newHorVal) ValueChanged.Raise(Vec2(HorizontalAxis, VerticalAxis));
}

void JoystickBase::GetAxisValue() {
  Vec3 e = rotator->localEulerAngles();
  curRot = Vec3(Wrapped(e.x), Wrapped(e.y), 0);
  oldHorVal = HorizontalAxis;
  oldVerVal = VerticalAxis;
  newVerVal = Tenths(NormalizeAxis(curRot.x, -angularLimitX, angularLimitX)) / 10;
  newHorVal = Tenths(NormalizeAxis(curRot.y, -angularLimitZ, angularLimitZ)) / -10;
  HorizontalAxis = newHorVal;
  VerticalAxis = newVerVal;
}

void JoystickJointBased::OnStart() {
  joint->SetAngularLimits(-angularLimitX, angularLimitX, angularLimitZ, angularLimitZ);
}

void JoystickTranformBased::OnStart() { initialPosition = lookAt->position(); }

void JoystickTranformBased::OnUpdate() {
  Node& pivot = *rotator;
  // Still the last frame's value; the base OnUpdate below renews it.
  if (isMoving) {
    Vec3 dir = lookAt->position() - pivot.position();
    if (glm::length(dir) > 1e-5f) pivot.SetRotation(LookRotation(dir, pivot.up()));
  }
  JoystickBase::OnUpdate();
  curRot.x = std::clamp(curRot.x, -angularLimitX, angularLimitX);
  curRot.y = std::clamp(curRot.y, -angularLimitZ, angularLimitZ);
  pivot.SetLocalEulerAngles(curRot);
}

void JoystickTranformBased::OnUnGrab() {
  isGrabbed = false;
  distance = glm::length(lookAt->position() - initialPosition);
  lookAt->SetRotation(Quat(1, 0, 0, 0));
}

void JoystickTranformBased::Reset() {
  Vec3 at = lookAt->position();
  Vec3 to = initialPosition - at;
  float left = glm::length(to);
  // The distance measured at release fixes the speed: 0.2 over a delay of 0.5 is 0.4 per second.
  float step = resetDelay > 0 ? distance / resetDelay * static_cast<float>(world().deltaTime()) : left;
  // The snap lands exactly home and also avoids dividing by a zero `left`.
  lookAt->SetPosition(step >= left ? initialPosition : at + to / left * step);
}

}  // namespace mw

MW_REGISTER(mw::JoystickBase)
MW_REGISTER(mw::JoystickJointBased)
MW_REGISTER(mw::JoystickTranformBased)
