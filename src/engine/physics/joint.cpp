// Joints as Bullet constraints. Bullet's first body is the connected body (or the world), its
// second the joint's own body, so that angles read as the own body relative to the other.
// The six-axis constraint's limits stop without bouncing.
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mw {

// Ties joint components to Bullet constraints through JointRec records that PhysicsImpl owns.
// Enabling a joint only queues its record; Sync later calls BuildJoint, which creates the
// constraint or queues the record again while a body is not ready. ApplyLimits turns the
// component's settings into Bullet limits, both at building and when JointChanged reports a
// change. DropJoint undoes the Bullet side but keeps the resting frame, so a rebuilt joint pulls
// back to the same rest pose.
MW_ENUM_NAMES(JointMotion, {"Locked", 0}, {"Limited", 1}, {"Free", 2})

namespace {

btScalar Rad(float degrees) { return btScalar(degrees) * SIMD_RADS_PER_DEG; }

}  // namespace

// ---- component ----

Joint::~Joint() {
  // Unregister clears rec_, so a joint that was disabled first skips this.
  if (rec_ && physics_) physics_->impl().Unregister(*this);
}

void Joint::OnEnable() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->impl().Register(*this);
}

void Joint::OnDisable() {
  if (physics_) physics_->impl().Unregister(*this);
}

void SixAxisJoint::SetAngularLimits(float lowX, float highX, float y, float z) {
  lowXLimit = lowX;
  highXLimit = highX;
  yLimit = y;
  zLimit = z;
  if (physics_) physics_->impl().JointChanged(*this);
}

// ---- Bullet side ----

void PhysicsImpl::Register(Joint& j) {
  auto rec = std::make_unique<JointRec>();
  rec->comp = &j;
  rec->tok = j.token();
  rec->id = nextId++;
  j.rec_ = rec.get();
  // The map holds the record by unique_ptr, so this raw pointer stays good when the map grows.
  pendingJoints.push_back(rec.get());
  joints[&j] = std::move(rec);
  needStep = true;
}

void PhysicsImpl::Unregister(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  j.rec_ = nullptr;
  // At shutdown the record and its constraint stay for ~PhysicsImpl to take down.
  if (shutting) return;
  DropJoint(*r);
  // Both lists hold raw pointers, so the record leaves them before joints.erase frees it.
  std::erase(pendingJoints, r);
  joints.erase(&j);
  needStep = true;
}

void PhysicsImpl::JointChanged(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  if (r->constraint) ApplyLimits(*r);
  if (r->own) r->own->rb->activate(true);
  needStep = true;
}

void PhysicsImpl::DropJoint(JointRec& j) {
  if (j.constraint) dyn.removeConstraint(j.constraint.get());
  j.constraint.reset();
  for (BodyRec* b : {j.own, j.other})
    if (b) {
      std::erase(b->joints, &j);
      if (b->inWorld) b->rb->activate(true);
    }
  j.own = j.other = nullptr;
}

void PhysicsImpl::BuildJoint(JointRec& j) {
  if (j.constraint) return;
  Joint& comp = *j.comp;
  Node& node = comp.node();
  auto ownIt = tracks.find(&node);
  BodyRec* own = ownIt != tracks.end() ? ownIt->second.body : nullptr;
  // A joint whose connected body is gone or switched off holds nothing until it is back.
  Body* otherComp = comp.connectedBody.tryGet();
  BodyRec* other = otherComp ? otherComp->rec_ : nullptr;
  // An empty reference means the world; one that is set but has no body in the world means wait.
  bool partnerMissing = !comp.connectedBody.empty() && (!other || !other->inWorld);
  if (!own || !own->inWorld || partnerMissing || other == own) {
    pendingJoints.push_back(&j);  // waits for its bodies
    return;
  }
  // PoseOf carries no scale, so the anchor takes it here: x = 1 at scale 2 lies 2 units out.
  btTransform inNode(btQuaternion::getIdentity(), ToBt(comp.anchor * node.lossyScale()));
  if (!j.framed) {
    btTransform w = PoseOf(node) * inNode;
    j.otherFrame = other ? PoseOf(*other->node).inverse() * w : w;
    j.framed = true;
  }
  // Bullet's body frame sits at the centre of mass: an anchor at x = 1 with com at x = 0.25
  // becomes 0.75.
  btTransform inOwn = own->NodeToBody().inverse() * inNode;
  btTransform inOther = other ? other->NodeToBody().inverse() * j.otherFrame : j.otherFrame;
  btRigidBody& a = other ? *other->rb : anchor;
  btRigidBody& b = *own->rb;
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, inOther, inOwn, RO_XYZ);
  ApplyLimits(j);
  // True turns off collision between the two joined bodies.
  dyn.addConstraint(j.constraint.get(), true);
  j.own = own;
  j.other = other;
  own->joints.push_back(&j);
  if (other) other->joints.push_back(&j);
  own->rb->activate(true);
  if (other) other->rb->activate(true);
  needStep = true;
}

void PhysicsImpl::ApplyLimits(JointRec& j) {
  if (auto* s = dynamic_cast<const SixAxisJoint*>(j.comp)) {
    auto* g = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
    auto set = [&](int axis, JointMotion m, btScalar lo, btScalar hi) {
      if (m == JointMotion::Locked)
        g->setLimit(axis, 0, 0);
      else if (m == JointMotion::Limited)
        g->setLimitReversed(axis, lo, hi);  // Bullet measures angles the other way round
      else
        g->setLimit(axis, 1, -1);  // low above high: free
    };
    btScalar l = std::abs(s->linearRange);
    set(0, s->linearX, -l, l);
    set(1, s->linearY, -l, l);
    set(2, s->linearZ, -l, l);
    set(3, s->angularX, Rad(s->lowXLimit), Rad(s->highXLimit));
    // Kept short of 90 degrees, where the x and z turns of an x-y-z order fall together; 120
    // becomes 89.
    btScalar y = Rad(std::min(std::abs(s->yLimit), 89.0f));
    set(4, s->angularY, -y, y);
    btScalar z = Rad(std::abs(s->zLimit));
    set(5, s->angularZ, -z, z);
    for (int i = 0; i < 6; ++i) g->setBounce(i, 0);
  }
}

}  // namespace mw

MW_REGISTER(mw::Joint)
MW_REGISTER(mw::SixAxisJoint)
