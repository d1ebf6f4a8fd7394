// The physics world: keeping Bullet in step with the scene, and the step itself.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mw {

// Keeps Bullet in step with the scene and runs the step. Scene changes only mark or queue records;
// Sync works the queues off, and both Step and the queries call it before they use Bullet. Step
// then simulates if needStep or awake is set, pulls fast bodies back with Sweep, writes poses to
// nodes in WriteBack, scans contacts and last delivers the queued events. Each record's
// syncedVersion tells moves made by the scene from those WriteBack made itself.
btTransform PoseOf(const Node& n) {
  Quat q = glm::normalize(n.rotation());
  return btTransform(ToBt(q), ToBt(n.position()));
}

bool Same(const btTransform& a, const btTransform& b) { return a == b; }

bool Near(const btTransform& a, const btTransform& b) {
  // Comparing basis rows instead of quaternions makes q and -q, which are the same turn, count as
  // equal.
  constexpr btScalar eps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > eps * eps) return false;
  return true;
}

bool Unplaceable(const Node& n) {
  constexpr float kMinScale = 1e-5f;  // below this Bullet would divide by the scale
  Vec3 s = n.lossyScale(), p = n.position();
  Quat q = n.rotation();
  // The absolute value lets mirrored nodes through: a scale of -1 is placeable, 0 is not.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(s[i]) || std::abs(s[i]) < kMinScale || !std::isfinite(p[i])) return true;
  return !std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z);
}

btTransform LocalPose(const ColliderRec& c) {
  // Uses the scale the shape was built for, not the node's present one: a center of y = 1 at scale
  // 2 gives y = 2.
  return btTransform(btQuaternion::getIdentity(), ToBt(c.comp->center * c.scale));
}

// ---- world ----

PhysicsImpl::PhysicsImpl(World& w) : world(w) {
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Only bodies that move get their bounds refreshed; moved static colliders are refreshed here.
  dyn.setForceUpdateAllAabbs(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsImpl::~PhysicsImpl() {
  // The records are declared after dyn and so die before it; Bullet must let go of their
  // constraints and objects first. Objects go from the back because removal moves the last one
  // into the freed slot.
  for (auto& [k, j] : joints)
    if (j->constraint) dyn.removeConstraint(j->constraint.get());
  for (int i = dyn.getNumCollisionObjects() - 1; i >= 0; --i)
    dyn.removeCollisionObject(dyn.getCollisionObjectArray()[i]);
}

NodeTrack& PhysicsImpl::Track(Node* n) {
  auto [it, fresh] = tracks.try_emplace(n);
  if (fresh) n->WatchMoves(true);
  return it->second;
}

void PhysicsImpl::Untrack(Node* n) {
  auto it = tracks.find(n);
  // The node stays watched while a body or any collider on it still needs its moves.
  if (it == tracks.end() || it->second.body || !it->second.colliders.empty()) return;
  tracks.erase(it);
  n->WatchMoves(false);
}

void PhysicsImpl::Homeless(ColliderRec& c) {
  needStep = true;
  // The flag keeps a collider to one entry in the list, however often it is reported.
  if (c.queued) return;
  c.queued = true;
  homeless.push_back(&c);
}

void PhysicsImpl::MarkDirty(BodyRec& b) {
  needStep = true;
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies.push_back(&b);
}

void PhysicsImpl::TouchStatic(btCollisionObject* o) {
  // Static objects sleep, so pairs of two resting things cost nothing; one that moved is awake
  // for one step so that its new pairs are looked at.
  o->forceActivationState(ACTIVE_TAG);
  touchedStatics.push_back(o);
  needStep = true;
}

void PhysicsImpl::NodeMoved(Node* n, NodeTrack& t) {
  uint64_t v = n->transformVersion();
  // WriteBack stores the version its own move produced, so that move does not come back here as
  // one from the scene.
  if (BodyRec* b = t.body; b && b->rb && v != b->syncedVersion) {
    b->syncedVersion = v;
    bool zero = Unplaceable(*n);
    if (zero != b->suspended) SetSuspended(*b, zero);
    if (!b->suspended) {
      btTransform pose = PoseOf(*n) * b->NodeToBody();
      // A kinematic body gets its velocity from where it was at the last step; a dynamic one
      // is put there and keeps its velocity.
      if (b->kinematic)
        b->rb->setWorldTransform(pose);
      else
        b->rb->setCenterOfMassTransform(pose);
      // WriteBack compares against this, so the node is written only if the step moves the body
      // further.
      b->written = pose;
      if (b->inWorld) {
        dyn.updateSingleAabb(b->rb.get());
        b->rb->activate(true);
      }
      needStep = true;
    }
  }
  for (ColliderRec* c : t.colliders)
    if (v != c->syncedVersion) FollowNode(*c);
}

void PhysicsImpl::Sync() {
  if (shutting) return;
  if (!newBodies.empty()) {
    // Each list is moved out before it is worked through, so records queued meanwhile go to a
    // fresh list instead of changing the one being walked.
    auto list = std::move(newBodies);
    newBodies.clear();
    for (BodyRec* b : list) CreateBody(*b);
  }
  for (Node* n : world.TakeMovedNodes()) {
    auto it = tracks.find(n);
    if (it != tracks.end()) NodeMoved(n, it->second);
  }
  // Repeats until the list stays empty, so colliders queued while others are placed are handled in
  // this same Sync.
  while (!homeless.empty()) {
    auto list = std::move(homeless);
    homeless.clear();
    for (ColliderRec* c : list) Place(*c);
  }
  if (!dirtyBodies.empty()) {
    auto list = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (BodyRec* b : list)
      if (b->dirty) Rebuild(*b);
  }
  // Joints come last because BuildJoint needs bodies that are in the world and reads their centre
  // of mass. One pass only: BuildJoint queues waiting joints again, so a loop would not end while
  // a partner is missing.
  if (!pendingJoints.empty()) {
    auto list = std::move(pendingJoints);
    pendingJoints.clear();
    for (JointRec* j : list) BuildJoint(*j);
  }
}

// ---- the step ----

void PhysicsImpl::WriteBack() {
  awake = false;
  for (BodyRec* b : bodyList) {
    if (!b->inWorld) continue;
    btRigidBody& rb = *b->rb;
    // The node leads a kinematic body, so nothing is written back. It keeps the world awake while
    // it has velocity, which gives it one more step after it stops to bring that velocity to zero.
    if (b->kinematic) {
      if (rb.isActive() && (!rb.getLinearVelocity().fuzzyZero() || !rb.getAngularVelocity().fuzzyZero())) awake = true;
      continue;
    }
    if (rb.isActive()) awake = true;
    const btTransform& t = rb.getWorldTransform();
    if (Same(t, b->written)) continue;
    b->written = t;
    // Bullet's pose is that of the centre of mass: with com at y = 1, an unturned body at y = 5
    // puts its node at y = 4.
    btTransform pose = t * b->NodeToBody().inverse();
    b->node->SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    b->syncedVersion = b->node->transformVersion();
    // Moving the body's node moves the collider nodes too. Their versions are recorded as
    // followed, and triggers, which have objects of their own, are moved here.
    for (ColliderRec* c : b->colliders) {
      c->syncedVersion = c->node->transformVersion();
      if (!c->ownObject()) continue;
      c->object->setWorldTransform(PoseOf(*c->node) * LocalPose(*c));
      dyn.updateSingleAabb(c->object.get());
      TouchStatic(c->object.get());
    }
  }
}

namespace {

// The nearest solid face that a shape moving along `move` runs into, skipping the body itself,
// triggers, and faces it slides along or moves away from (the face's normal points back at the
// moving shape).
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
  SweepHit(const btCollisionObject* me, const btVector3& from, const btVector3& to, const btVector3& move)
      : ClosestConvexResultCallback(from, to), me_(me), move_(move) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o != me_ && o->hasContactResponse() && ClosestConvexResultCallback::needsCollision(p);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The move is not normalized, so the product is the depth in metres gone into the face.
    // Sliding 0.1 along a floor while sinking 0.001 gives -0.001 and is skipped; 0.1 straight in
    // gives -0.1 and counts.
    if (n.dot(move_) > btScalar(-0.002)) return 1;    // along the face or away from it
    if (r.m_hitFraction <= btScalar(1e-4)) return 1;  // touching already: its contact holds it
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
  const btCollisionObject* me_;
  btVector3 move_;
};

}  // namespace

void PhysicsImpl::Sweep(BodyRec& b, const btTransform& from) {
  btRigidBody& rb = *b.rb;
  const btTransform to = rb.getWorldTransform();
  const btVector3 move = to.getOrigin() - from.getOrigin();
  const btScalar len = move.length();
  if (len < btScalar(0.005)) return;  // slow: the step's contacts hold it
  btScalar nearest = 1;
  btVector3 normal(0, 0, 0);
  // The cast keeps the starting rotation and only translates; the turn made in the step is kept in
  // the final pose.
  const btTransform moved(from.getBasis(), to.getOrigin());
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    auto* shape = b.compound->getChildShape(i);
    if (!shape->isConvex()) continue;
    const btTransform at = b.compound->getChildTransform(i);
    SweepHit hit(&rb, from.getOrigin(), to.getOrigin(), move);
    // The cast meets only what the body itself may collide with.
    hit.m_collisionFilterGroup = rb.getBroadphaseHandle()->m_collisionFilterGroup;
    hit.m_collisionFilterMask = rb.getBroadphaseHandle()->m_collisionFilterMask;
    dyn.convexSweepTest(static_cast<btConvexShape*>(shape), from * at, moved * at, hit);
    if (hit.hasHit() && hit.m_closestHitFraction < nearest) {
      nearest = hit.m_closestHitFraction;
      normal = hit.m_hitNormalWorld;
    }
  }
  if (nearest >= 1) return;
  // A millimetre short of the face; the next step's contact holds it there.
  const btScalar f = std::max(btScalar(0), nearest - btScalar(0.001) / len);
  btTransform stop(to.getBasis(), from.getOrigin() + move * f);
  rb.setWorldTransform(stop);
  rb.setInterpolationWorldTransform(stop);
  if (normal.length2() > 0) {
    normal.normalize();
    btVector3 v = rb.getLinearVelocity();
    const btScalar into = v.dot(normal);
    // Takes away only the part going into the face: (3, -4, 0) on a floor becomes (3, 0, 0).
    if (into < 0) rb.setLinearVelocity(v - normal * into);
  }
  dyn.updateSingleAabb(&rb);
}

void PhysicsImpl::Step(double dt) {
  if (shutting) return;
  Sync();
  ++stepNo;
  if (needStep || awake) {
    // Cleared before simulating, so that a change made during the step, such as TouchStatic in
    // WriteBack, asks for another.
    needStep = false;
    for (BodyRec* b : bodyList)
      if (b->inWorld && !b->kinematic) {
        b->lastVelocity = b->rb->getLinearVelocity();
        b->lastAngular = b->rb->getAngularVelocity();
      }
    swept.clear();
    for (BodyRec* b : bodyList)
      if (b->inWorld && !b->kinematic && b->comp->continuous) swept.emplace_back(b, b->rb->getWorldTransform());
    // Zero substeps makes Bullet take one step of exactly dt, without its own fixed-step clock.
    dyn.stepSimulation(btScalar(dt), 0, btScalar(dt));
    for (auto& [b, from] : swept) Sweep(*b, from);
    // Runs before WriteBack, so the triggers WriteBack moves stay awake through the next step.
    for (btCollisionObject* o : touchedStatics)
      if (o->getBroadphaseHandle()) o->forceActivationState(ISLAND_SLEEPING);
    touchedStatics.clear();
    WriteBack();
    ScanContacts();
  } else {
    // Nothing moved, so contacts are not scanned again, but stay events are still queued.
    QueueStays();
  }
  DeliverQueued();
}

// ---- the service ----

PhysicsWorld::PhysicsWorld(World& w) : impl_(std::make_unique<PhysicsImpl>(w)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(double dt) { impl_->Step(dt); }

void PhysicsWorld::Shutdown() {
  // From here on Sync and Step return at once, and events still queued are dropped undelivered.
  impl_->shutting = true;
  impl_->queue.clear();
}

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->dyn.getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->dyn.setGravity(ToBt(g));
  // Bullet's world setter passes over sleeping bodies, so each is given the new value here and
  // then woken to feel it.
  for (BodyRec* b : impl_->bodyList) {
    if (b->comp && b->comp->gravity) b->rb->setGravity(ToBt(g));
    if (b->inWorld) b->rb->activate(true);
  }
  impl_->needStep = true;
}

}  // namespace mw
