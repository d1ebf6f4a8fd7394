// Bodies: the component, and its Bullet rigid body with a compound of the body's solid parts.
#include "engine/physics/body.h"

#include <cmath>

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
  gravity = on;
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

void Body::SetLocks(std::array<bool, 3> position, std::array<bool, 3> rotation) {
  lockPosition = position;
  lockRotation = rotation;
  Changed();
}

Vec3 Body::velocity() const { return rec_ && rec_->rb ? ToVec(rec_->rb->getLinearVelocity()) : startVelocity_; }

Vec3 Body::centerOfMass() const {
  return rec_ && rec_->rb ? ToVec(rec_->rb->getCenterOfMassPosition()) : node().position();
}

Vec3 Body::angularVelocity() const { return rec_ && rec_->rb ? ToVec(rec_->rb->getAngularVelocity()) : startAngular_; }

void Body::SetVelocity(const Vec3& v) {
  if (!rec_ || !rec_->rb) {
    startVelocity_ = v;
    return;
  }
  rec_->rb->setLinearVelocity(ToBt(v) * rec_->rb->getLinearFactor());
  Wake();
}

void Body::SetAngularVelocity(const Vec3& w) {
  if (!rec_ || !rec_->rb) {
    startAngular_ = w;
    return;
  }
  rec_->rb->setAngularVelocity(ToBt(w) * rec_->rb->getAngularFactor());
  Wake();
}

bool Body::sleeping() const { return rec_ && rec_->rb && rec_->rb->getActivationState() == ISLAND_SLEEPING; }

void Body::Wake() {
  if (!rec_ || !rec_->rb) return;
  rec_->rb->activate(true);
  physics_->impl().needStep = true;
}

// ---- Bullet side ----

namespace {

// Resting bodies fall asleep below these speeds (metres and radians per second).
constexpr float kSleepLinear = 0.1f, kSleepAngular = 0.1f;

}  // namespace

void PhysicsImpl::Register(Body& b) {
  NodeTrack& t = Track(&b.node());
  bool taken = t.body != nullptr;
  for (BodyRec* n : newBodies) taken = taken || n->node == &b.node();
  if (taken) {
    world.log().Warning(fmt::format("'{}' has a second body; only the first one counts", b.name()));
    Untrack(&b.node());
    return;
  }
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &b;
  rec->node = &b.node();
  rec->tok = b.token();
  b.rec_ = rec.get();
  newBodies.push_back(rec.get());
  bodies[&b] = std::move(rec);
  needStep = true;
}

void PhysicsImpl::Unregister(Body& b) {
  BodyRec* r = b.rec_;
  if (!r) return;
  b.rec_ = nullptr;
  if (shutting) return;
  std::erase(newBodies, r);
  if (r->rb) RemoveBody(*r);
  // After RemoveBody: taking its colliders out marks the body dirty again.
  std::erase(dirtyBodies, r);
  Node& node = *r->node;
  Untrack(&node);
  bodies.erase(&b);
  needStep = true;
  DeliverLeaves(node);
}

void PhysicsImpl::BodyChanged(Body& b) {
  if (b.rec_ && b.rec_->rb) MarkDirty(*b.rec_);
}

void PhysicsImpl::CreateBody(BodyRec& b) {
  b.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(kBodyObject);
  b.rb->setUserPointer(&b);
  b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  b.rb->setLinearVelocity(ToBt(b.comp->startVelocity_));
  b.rb->setAngularVelocity(ToBt(b.comp->startAngular_));
  b.kinematic = b.comp->isKinematic;
  b.suspended = Unplaceable(*b.node);
  Track(b.node).body = &b;
  bodyList.push_back(&b);
  // Colliders below that were static, or part of a body higher up, are now part of this one.
  for (Collider* c : b.node->GetComponentsInChildren<Collider>())
    if (c->rec_ && c->rec_->body != &b && OwnerOf(*c->rec_) == &b) Homeless(*c->rec_);
  MarkDirty(b);
}

void PhysicsImpl::RemoveBody(BodyRec& b) {
  for (JointRec* j : std::vector<JointRec*>(b.joints)) {
    DropJoint(*j);
    pendingJoints.push_back(j);
  }
  for (ColliderRec* c : std::vector<ColliderRec*>(b.colliders)) {
    WakeTouching(*c);
    Unplace(*c);
    Homeless(*c);
  }
  if (b.inWorld) dyn.removeRigidBody(b.rb.get());
  b.inWorld = false;
  auto& t = tracks[b.node];
  t.body = nullptr;
  std::erase(bodyList, &b);
}

void PhysicsImpl::ApplySettings(BodyRec& b) {
  const Body& c = *b.comp;
  btRigidBody& rb = *b.rb;
  b.kinematic = c.isKinematic;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    rb.setCollisionFlags(flags);
    btScalar m = std::max(c.mass, 1e-4f);
    btVector3 inertia(0.1f * m, 0.1f * m, 0.1f * m);  // a ball half a metre across, when there is no shape
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
    rb.setMassProps(m, inertia);
  }
  if (b.kinematic) {  // a kinematic body's speed comes from its node's moves
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  rb.updateInertiaTensor();
  auto damping = [](float d) { return btScalar(1 - std::exp(-std::max(0.0f, d))); };
  rb.setDamping(damping(c.drag), damping(c.angularDrag));
  auto factor = [](const std::array<bool, 3>& f) { return btVector3(f[0] ? 0 : 1, f[1] ? 0 : 1, f[2] ? 0 : 1); };
  rb.setLinearFactor(factor(c.lockPosition));
  rb.setAngularFactor(factor(c.lockRotation));
  // Bullet applies the factors to forces only; a frozen axis keeps no speed either.
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  if (c.gravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(dyn.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsImpl::Rebuild(BodyRec& b) {
  b.dirty = false;
  // The centre of mass is the volume-weighted centre of the solid parts.
  btVector3 sum(0, 0, 0);
  btScalar volume = 0;
  for (ColliderRec* c : b.colliders)
    if (c->child()) {
      btScalar v = std::max(c->shape.volume, 1e-9f);
      sum += c->offset.getOrigin() * v;
      volume += v;
    }
  b.com = volume > 0 ? sum / volume : btVector3(0, 0, 0);
  while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  for (ColliderRec* c : b.colliders)
    if (c->child()) {
      btTransform t = c->offset;
      t.setOrigin(t.getOrigin() - b.com);
      b.compound->addChildShape(t, c->shape.shape.get());
    }
  // Out of the world and back: Bullet sorts static, kinematic and dynamic bodies when they are
  // added, and the pairs of the old shape go.
  if (b.inWorld) dyn.removeRigidBody(b.rb.get());
  b.inWorld = false;
  ApplySettings(b);
  btTransform pose = PoseOf(*b.node) * b.NodeToBody();
  b.rb->setCenterOfMassTransform(pose);
  b.written = pose;
  b.syncedVersion = b.node->transformVersion();
  if (!b.suspended) {
    dyn.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.rb->activate(true);
  }
  for (JointRec* j : std::vector<JointRec*>(b.joints)) {
    DropJoint(*j);
    pendingJoints.push_back(j);
  }
  needStep = true;
}

void PhysicsImpl::SetSuspended(BodyRec& b, bool on) {
  b.suspended = on;
  if (on) {
    if (b.inWorld) dyn.removeRigidBody(b.rb.get());
    b.inWorld = false;
    for (JointRec* j : std::vector<JointRec*>(b.joints)) {
      DropJoint(*j);
      pendingJoints.push_back(j);
    }
  }
  MarkDirty(b);
}

}  // namespace mw

MW_REGISTER(mw::Body)
