#include "engine/physics/body.h"

#include "engine/physics/physics_impl.h"

namespace mw {

Body::~Body() {
  if (rec_ && physics_) {
    expire();
    physics_->impl().Unregister(*this);
  }
}

void Body::OnEnable() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->impl().Register(*this);
}

void Body::OnDisable() {
  if (physics_) physics_->impl().Unregister(*this);
}

void Body::Changed() {
  if (physics_) physics_->impl().BodyChanged(*this);
}

void Body::SetKinematic(bool on) {
  // Let go, a body starts still; a velocity set after this (a throw) is kept.
  if (isKinematic && !on && rec_ && rec_->rb) {
    rec_->rb->setLinearVelocity(btVector3(0, 0, 0));
    rec_->rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  isKinematic = on;
  Changed();
}

void Body::SetMass(float kg) {
  mass = kg;
  Changed();
}

void Body::SetGravity(bool on) {
  useGravity = on;
  Changed();
}

void Body::SetDrag(float d) {
  drag = d;
  Changed();
}

void Body::SetAngularDrag(float d) {
  angularDrag = d;
  Changed();
}

void Body::SetFreeze(std::array<bool, 3> position, std::array<bool, 3> rotation) {
  freezePosition = position;
  freezeRotation = rotation;
  Changed();
}

Vec3 Body::velocity() const { return rec_ && rec_->rb ? ToVec(rec_->rb->getLinearVelocity()) : startVelocity_; }

Vec3 Body::angularVelocity() const { return rec_ && rec_->rb ? ToVec(rec_->rb->getAngularVelocity()) : startAngular_; }

void Body::SetVelocity(const Vec3& v) {
  if (!rec_ || !rec_->rb) {
    startVelocity_ = v;
    return;
  }
  rec_->rb->setLinearVelocity(ToBt(v) * rec_->rb->getLinearFactor());
  WakeUp();
}

void Body::SetAngularVelocity(const Vec3& w) {
  if (!rec_ || !rec_->rb) {
    startAngular_ = w;
    return;
  }
  rec_->rb->setAngularVelocity(ToBt(w) * rec_->rb->getAngularFactor());
  WakeUp();
}

bool Body::sleeping() const { return rec_ && rec_->rb && rec_->rb->getActivationState() == ISLAND_SLEEPING; }

void Body::Sleep() {
  if (!rec_ || !rec_->rb) return;
  rec_->rb->setLinearVelocity(btVector3(0, 0, 0));
  rec_->rb->setAngularVelocity(btVector3(0, 0, 0));
  rec_->rb->setActivationState(ISLAND_SLEEPING);
}

void Body::WakeUp() {
  if (!rec_ || !rec_->rb) return;
  rec_->rb->activate(true);
  physics_->impl().needStep = true;
}

}  // namespace mw
