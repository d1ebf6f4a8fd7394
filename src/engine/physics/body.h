#pragma once
// A rigid body: the colliders of its node and of its child nodes (down to the next body) move
// as one. Kinematic bodies follow their node's transform; dynamic bodies are moved by the
// simulation and write their pose back to the node after each physics step.
//
// Fields are read when the body wakes; at run time use the setters. A body whose node has a
// zero-scaled axis is held still until it grows again.
#include <array>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class PhysicsWorld;
struct BodyRec;

class Body : public Component {
  MW_TYPE(Body, Component)
  float mass = 1;  // kilograms
  MW_FIELD(mass)
  bool isKinematic = false;
  MW_FIELD(isKinematic)
  bool gravity = true;
  MW_FIELD(gravity)
  float drag = 0;  // per second: velocity falls by e^-drag each second
  MW_FIELD(drag)
  float angularDrag = 0.05f;
  MW_FIELD(angularDrag)
  std::array<bool, 3> lockPosition{};  // world x, y, z
  MW_FIELD(lockPosition)
  std::array<bool, 3> lockRotation{};  // about world x, y, z
  MW_FIELD(lockRotation)
  // Thin and quick: where a step would take it through something solid, it stops against it
  // instead (a plate dropped from the hip onto a floor thinner than its fall in one step), and
  // its hulls meet boxes face to face, so that it slides on a floor without sinking into it.
  bool continuous = false;
  MW_FIELD(continuous)

  ~Body() override;
  void SetKinematic(bool on);
  void SetMass(float kg);
  void SetGravity(bool on);
  void SetDrag(float d);
  void SetAngularDrag(float d);
  void SetLocks(std::array<bool, 3> position, std::array<bool, 3> rotation);

  // World space; angular velocity in radians per second about world axes. The velocity is that
  // of the centre of mass.
  Vec3 velocity() const;
  // Where the body turns about when free, in world space (the node's position until it exists).
  Vec3 centerOfMass() const;
  Vec3 angularVelocity() const;
  void SetVelocity(const Vec3& v);
  void SetAngularVelocity(const Vec3& w);

  // A body at rest sleeps and costs nothing until something touches or moves it.
  bool sleeping() const;
  void Wake();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct PhysicsImpl;
  void Changed();
  BodyRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
  Vec3 startVelocity_{0}, startAngular_{0};  // set before the body exists
};

}  // namespace mw
