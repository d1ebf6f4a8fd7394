// The physics world: keeping Bullet in step with the scene, and the step itself.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mw {

namespace {

constexpr float kMinScale = 1e-5f;
// Resting bodies fall asleep below these speeds (metres and radians per second).
constexpr float kSleepLinear = 0.1f, kSleepAngular = 0.1f;

bool ZeroScale(const Node& n) {
  Vec3 s = n.lossyScale();
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(s[i]) || std::abs(s[i]) < kMinScale) return true;
  return false;
}

// Poses recomputed from the scene differ from stored ones in the last bits.
bool Near(const btTransform& a, const btTransform& b) {
  constexpr btScalar eps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > eps * eps) return false;
  return true;
}

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  std::erase(v, x);
}

}  // namespace

btTransform PoseOf(const Node& n) {
  Quat q = glm::normalize(n.rotation());
  return btTransform(ToBt(q), ToBt(n.position()));
}

bool Same(const btTransform& a, const btTransform& b) { return a == b; }

btTransform LocalPose(const ColliderRec& c) {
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
  if (it == tracks.end() || it->second.body || !it->second.colliders.empty()) return;
  tracks.erase(it);
  n->WatchMoves(false);
}

void PhysicsImpl::Homeless(ColliderRec& c) {
  needStep = true;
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

// ---- registration ----

void PhysicsImpl::Register(Collider& c) {
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->node = &c.node();
  rec->tok = c.token();
  rec->id = nextId++;
  c.rec_ = rec.get();
  Track(rec->node).colliders.push_back(rec.get());
  Homeless(*rec);
  colliders[&c] = std::move(rec);
}

void PhysicsImpl::Unregister(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  c.rec_ = nullptr;
  if (shutting) return;  // the world is going: Bullet is torn down in one go
  Drop(*r);
  Unplace(*r);
  EraseValue(homeless, r);
  if (r->object) std::erase(touchedStatics, r->object.get());
  auto& t = tracks[r->node];
  EraseValue(t.colliders, r);
  Node& node = *r->node;
  Untrack(&node);
  colliders.erase(&c);
  needStep = true;
  DeliverLeaves(node);
}

void PhysicsImpl::ColliderChanged(Collider& c) {
  if (c.rec_) Homeless(*c.rec_);
}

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
  EraseValue(newBodies, r);
  EraseValue(dirtyBodies, r);
  if (r->rb) RemoveBody(*r);
  Node& node = *r->node;
  Untrack(&node);
  bodies.erase(&b);
  needStep = true;
  DeliverLeaves(node);
}

void PhysicsImpl::BodyChanged(Body& b) {
  if (b.rec_ && b.rec_->rb) MarkDirty(*b.rec_);
}

// ---- bodies ----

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
  b.suspended = ZeroScale(*b.node);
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
  EraseValue(bodyList, &b);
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
  rb.setLinearFactor(factor(c.freezePosition));
  rb.setAngularFactor(factor(c.freezeRotation));
  // Bullet applies the factors to forces only; a frozen axis keeps no speed either.
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  if (c.useGravity) {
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

// ---- colliders ----

BodyRec* PhysicsImpl::OwnerOf(const ColliderRec& c) const {
  for (const Node* n = c.node; n; n = n->parent()) {
    auto it = tracks.find(n);
    if (it != tracks.end() && it->second.body && it->second.body->rb) return it->second.body;
  }
  return nullptr;
}

void PhysicsImpl::Place(ColliderRec& c) {
  c.queued = false;
  Unplace(c);
  const Collider& comp = *c.comp;
  BodyRec* owner = OwnerOf(c);
  if (comp.isTrigger != c.trigger) {
    Drop(c);  // pairs of the old kind end
    c.trigger = comp.isTrigger;
  }
  c.scale = c.node->lossyScale();
  bool ok = BuildShape(comp, c.scale, owner != nullptr, c.shape, world.log());
  c.body = owner;
  c.placed = true;
  c.syncedVersion = c.node->transformVersion();
  if (owner) owner->colliders.push_back(&c);
  needStep = true;
  if (!ok) {
    if (!c.collapsed) Drop(c);
    c.collapsed = true;
    return;
  }
  c.collapsed = false;
  c.shape.shape->setUserPointer(&c);
  if (c.child()) {
    c.offset = PoseOf(*owner->node).inverse() * PoseOf(*c.node) * LocalPose(c);
    MarkDirty(*owner);
    return;
  }
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
  }
  c.object->setCollisionShape(c.shape.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.object->setWorldTransform(PoseOf(*c.node) * LocalPose(c));
  dyn.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  TouchStatic(c.object.get());
}

void PhysicsImpl::Unplace(ColliderRec& c) {
  if (!c.placed) return;
  if (c.ownObject() && c.object->getBroadphaseHandle()) dyn.removeCollisionObject(c.object.get());
  if (c.child()) {
    btCompoundShape& cs = *c.body->compound;
    for (int i = 0; i < cs.getNumChildShapes(); ++i)
      if (cs.getChildShape(i) == c.shape.shape.get()) {
        cs.removeChildShapeByIndex(i);
        break;
      }
    MarkDirty(*c.body);
  }
  if (c.body) EraseValue(c.body->colliders, &c);
  c.placed = false;
  c.body = nullptr;
  needStep = true;
}

void PhysicsImpl::FollowNode(ColliderRec& c) {
  c.syncedVersion = c.node->transformVersion();
  if (!c.placed) return;
  if (OwnerOf(c) != c.body || c.node->lossyScale() != c.scale) return Homeless(c);
  if (c.collapsed) return;
  if (c.child()) {
    btTransform off = PoseOf(*c.body->node).inverse() * PoseOf(*c.node) * LocalPose(c);
    if (!Near(off, c.offset)) {
      c.offset = off;
      MarkDirty(*c.body);
    }
    return;
  }
  c.object->setWorldTransform(PoseOf(*c.node) * LocalPose(c));
  dyn.updateSingleAabb(c.object.get());
  TouchStatic(c.object.get());
  if (!c.trigger && !c.body) WakeTouching(c);
}

void PhysicsImpl::NodeMoved(Node* n, NodeTrack& t) {
  uint64_t v = n->transformVersion();
  if (BodyRec* b = t.body; b && b->rb && v != b->syncedVersion) {
    b->syncedVersion = v;
    bool zero = ZeroScale(*n);
    if (zero != b->suspended) SetSuspended(*b, zero);
    if (!b->suspended) {
      btTransform pose = PoseOf(*n) * b->NodeToBody();
      // A kinematic body gets its velocity from where it was at the last step; a dynamic one
      // is put there and keeps its velocity.
      if (b->kinematic)
        b->rb->setWorldTransform(pose);
      else
        b->rb->setCenterOfMassTransform(pose);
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
    auto list = std::move(newBodies);
    newBodies.clear();
    for (BodyRec* b : list) CreateBody(*b);
  }
  for (Node* n : world.TakeMovedNodes()) {
    auto it = tracks.find(n);
    if (it != tracks.end()) NodeMoved(n, it->second);
  }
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
    if (b->kinematic) {
      if (rb.isActive() && (!rb.getLinearVelocity().fuzzyZero() || !rb.getAngularVelocity().fuzzyZero())) awake = true;
      continue;
    }
    if (rb.isActive()) awake = true;
    const btTransform& t = rb.getWorldTransform();
    if (Same(t, b->written)) continue;
    b->written = t;
    btTransform pose = t * b->NodeToBody().inverse();
    b->node->SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    b->syncedVersion = b->node->transformVersion();
    for (ColliderRec* c : b->colliders) {
      c->syncedVersion = c->node->transformVersion();
      if (!c->ownObject()) continue;
      c->object->setWorldTransform(PoseOf(*c->node) * LocalPose(*c));
      dyn.updateSingleAabb(c->object.get());
      TouchStatic(c->object.get());
    }
  }
}

void PhysicsImpl::Step(double dt) {
  if (shutting) return;
  Sync();
  ++stepNo;
  if (needStep || awake) {
    needStep = false;
    for (BodyRec* b : bodyList)
      if (b->inWorld && !b->kinematic) {
        b->lastVelocity = b->rb->getLinearVelocity();
        b->lastAngular = b->rb->getAngularVelocity();
      }
    dyn.stepSimulation(btScalar(dt), 0, btScalar(dt));
    for (btCollisionObject* o : touchedStatics)
      if (o->getBroadphaseHandle()) o->forceActivationState(ISLAND_SLEEPING);
    touchedStatics.clear();
    WriteBack();
    ScanContacts();
    CheckJoints();
  } else {
    QueueStays();
  }
  DeliverQueued();
  if (!broken.empty()) {
    auto list = std::move(broken);
    broken.clear();
    for (auto& [j, tok] : list) {
      if (!tok->alive) continue;
      j->Broken.Raise();
      if (tok->alive) world.Destroy(j);
    }
  }
}

// ---- the service ----

PhysicsWorld::PhysicsWorld(World& w) : impl_(std::make_unique<PhysicsImpl>(w)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(double dt) { impl_->Step(dt); }

void PhysicsWorld::Shutdown() {
  impl_->shutting = true;
  impl_->queue.clear();
}

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->dyn.getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->dyn.setGravity(ToBt(g));
  for (BodyRec* b : impl_->bodyList) {
    if (b->comp && b->comp->useGravity) b->rb->setGravity(ToBt(g));
    if (b->inWorld) b->rb->activate(true);
  }
  impl_->needStep = true;
}

}  // namespace mw
