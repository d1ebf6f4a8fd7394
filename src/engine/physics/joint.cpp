// Joints as Bullet constraints. Bullet's first body is the connected body (or the world), its
// second the joint's own body, so that angles read as the own body relative to the other.
// Hinges and six-axis joints share one constraint type, whose limits stop without bouncing.
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mw {

MW_ENUM_NAMES(JointMotion, {"Locked", 0}, {"Limited", 1}, {"Free", 2})

namespace {

btScalar Rad(float degrees) { return btScalar(degrees) * SIMD_RADS_PER_DEG; }

// The joint frame in the node's axes: a hinge turns about the frame's z.
btQuaternion AxesOf(const Joint& j) {
  if (auto* r = dynamic_cast<const RevoluteJoint*>(&j)) {
    btVector3 axis = ToBt(r->axis);
    if (axis.fuzzyZero()) axis = btVector3(1, 0, 0);
    axis.normalize();
    btVector3 z(0, 0, 1);
    if (axis.dot(z) < -0.9999f) return btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    return shortestArcQuat(z, axis);
  }
  return btQuaternion::getIdentity();
}

}  // namespace

// ---- component ----

Joint::~Joint() {
  if (rec_ && physics_) physics_->impl().Unregister(*this);
}

void Joint::OnEnable() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->impl().Register(*this);
}

void Joint::OnDisable() {
  if (physics_) physics_->impl().Unregister(*this);
}

void RevoluteJoint::SetLimits(bool on, float low, float high) {
  limited = on;
  lowLimit = low;
  highLimit = high;
  if (physics_) physics_->impl().JointChanged(*this);
}

float RevoluteJoint::currentAngle() const {
  if (!rec_ || !rec_->constraint) return 0;
  auto* g = static_cast<btGeneric6DofSpring2Constraint*>(rec_->constraint.get());
  g->calculateTransforms();
  return -g->getAngle(2) * SIMD_DEGS_PER_RAD;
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
  pendingJoints.push_back(rec.get());
  joints[&j] = std::move(rec);
  needStep = true;
}

void PhysicsImpl::Unregister(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  j.rec_ = nullptr;
  if (shutting) return;
  DropJoint(*r);
  std::erase(pendingJoints, r);
  std::erase_if(broken, [&](auto& b) { return b.first == &j; });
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
  if (j.broken || j.constraint) return;
  Joint& comp = *j.comp;
  Node& node = comp.node();
  auto ownIt = tracks.find(&node);
  BodyRec* own = ownIt != tracks.end() ? ownIt->second.body : nullptr;
  // A joint whose connected body is gone or switched off holds nothing until it is back.
  Body* otherComp = comp.connectedBody.tryGet();
  BodyRec* other = otherComp ? otherComp->rec_ : nullptr;
  bool partnerMissing = !comp.connectedBody.empty() && (!other || !other->inWorld);
  if (!own || !own->inWorld || partnerMissing || other == own) {
    pendingJoints.push_back(&j);  // waits for its bodies
    return;
  }
  btTransform inNode(AxesOf(comp), ToBt(comp.anchor * node.lossyScale()));
  if (!j.framed) {
    btTransform w = PoseOf(node) * inNode;
    j.otherFrame = other ? PoseOf(*other->node).inverse() * w : w;
    j.framed = true;
  }
  btTransform inOwn = own->NodeToBody().inverse() * inNode;
  btTransform inOther = other ? other->NodeToBody().inverse() * j.otherFrame : j.otherFrame;
  btRigidBody& a = other ? *other->rb : anchor;
  btRigidBody& b = *own->rb;
  // A hinge is a six-axis joint free about its z: its limits stop dead, as the others' do.
  if (dynamic_cast<const RevoluteJoint*>(&comp) || dynamic_cast<const SixAxisJoint*>(&comp))
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, inOther, inOwn, RO_XYZ);
  else
    j.constraint = std::make_unique<btFixedConstraint>(a, b, inOther, inOwn);
  if (comp.breakForce > 0) j.constraint->setBreakingImpulseThreshold(btScalar(comp.breakForce * world.physicsStep()));
  ApplyLimits(j);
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
  if (auto* r = dynamic_cast<const RevoluteJoint*>(j.comp)) {
    auto* g = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
    for (int i = 0; i < 5; ++i) g->setLimit(i, 0, 0);
    if (r->limited)
      g->setLimitReversed(5, Rad(r->lowLimit), Rad(r->highLimit));
    else
      g->setLimit(5, 1, -1);
  } else if (auto* s = dynamic_cast<const SixAxisJoint*>(j.comp)) {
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
    btScalar y = Rad(std::min(std::abs(s->yLimit), 89.0f));
    set(4, s->angularY, -y, y);
    btScalar z = Rad(std::abs(s->zLimit));
    set(5, s->angularZ, -z, z);
    for (int i = 0; i < 6; ++i) g->setBounce(i, 0);
  }
}

void PhysicsImpl::CheckJoints() {
  std::vector<JointRec*> snapped;
  for (auto& [comp, j] : joints)
    if (j->constraint && !j->constraint->isEnabled()) snapped.push_back(j.get());
  std::sort(snapped.begin(), snapped.end(), [](JointRec* x, JointRec* y) { return x->id < y->id; });
  for (JointRec* j : snapped) {
    j->broken = true;
    DropJoint(*j);
    broken.emplace_back(j->comp, j->tok);
  }
}

}  // namespace mw

MW_REGISTER(mw::Joint)
MW_REGISTER(mw::WeldJoint)
MW_REGISTER(mw::RevoluteJoint)
MW_REGISTER(mw::SixAxisJoint)
