// Colliders: the component, and its place in Bullet (an object of its own, or a part of its
// body's compound).
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_impl.h"

namespace mw {

MW_ENUM_NAMES(CapsuleAxis, {"X", 0}, {"Y", 1}, {"Z", 2})

Collider::~Collider() {
  // Disabling has already cleared rec_, so this runs only for a collider destroyed while still
  // registered.
  if (rec_ && physics_) {
    expire();  // nothing may hear of a collider that is half destroyed
    physics_->impl().Unregister(*this);
  }
}

void Collider::OnEnable() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->impl().Register(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->impl().Unregister(*this);
}

void Collider::Changed() {
  // Before the first enable there is no physics world, so a setter then only stores its field.
  if (physics_) physics_->impl().ColliderChanged(*this);
}

void Collider::SetTrigger(bool on) {
  isTrigger = on;
  Changed();
}

void Collider::SetCenter(const Vec3& c) {
  center = c;
  Changed();
}

Body* Collider::body() const {
  for (const Node* n = &node(); n; n = n->parent())
    if (Body* b = n->GetComponent<Body>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

void CollisionBox::SetSize(const Vec3& s) {
  size = s;
  Changed();
}

void CollisionSphere::SetRadius(float r) {
  radius = r;
  Changed();
}

void CollisionCapsule::SetRadius(float r) {
  radius = r;
  Changed();
}

void CollisionCapsule::SetHeight(float h) {
  height = h;
  Changed();
}

void CollisionMesh::SetMesh(std::vector<Vec3> v, std::vector<int> i) {
  vertices = std::move(v);
  indices = std::move(i);
  Changed();
}

// ---- Bullet side ----

void PhysicsImpl::Register(Collider& c) {
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->node = &c.node();
  rec->tok = c.token();
  // Ids only grow; ScanContacts makes the lower id side a of a pair.
  rec->id = nextId++;
  c.rec_ = rec.get();
  Track(rec->node).colliders.push_back(rec.get());
  Homeless(*rec);
  colliders[&c] = std::move(rec);
}

void PhysicsImpl::Unregister(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  // Cleared first, so if a leave hook disables this collider again, the second call returns at
  // once.
  c.rec_ = nullptr;
  if (shutting) return;  // the world is going: Bullet is torn down in one go
  // Before Unplace, which clears the collider's body: the leave events need it to reach the body's
  // node too.
  Drop(*r);
  Unplace(*r);
  std::erase(homeless, r);
  if (r->object) std::erase(touchedStatics, r->object.get());
  auto& t = tracks[r->node];
  std::erase(t.colliders, r);
  // Taken now because erasing the record frees r, while the node is still needed below.
  Node& node = *r->node;
  Untrack(&node);
  colliders.erase(&c);
  needStep = true;
  DeliverLeaves(node);
}

void PhysicsImpl::ColliderChanged(Collider& c) {
  if (c.rec_) Homeless(*c.rec_);
}

// Unlike Collider::body(), this skips a body whose Bullet object does not exist yet. CreateBody
// later hands over the colliders whose owner changes.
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
  bool ok = !Unplaceable(*c.node) &&
            BuildShape(comp, c.scale, owner != nullptr, owner && owner->comp->continuous, c.shape, world.log());
  c.body = owner;
  // Set even when no shape could be built: FollowNode ignores unplaced colliders and would miss
  // this one growing back.
  c.placed = true;
  c.syncedVersion = c.node->transformVersion();
  if (owner) owner->colliders.push_back(&c);
  needStep = true;
  if (!ok) {
    // Only on the change to collapsed; a further failed try has no pairs left to end.
    if (!c.collapsed) Drop(c);
    c.collapsed = true;
    return;
  }
  c.collapsed = false;
  c.shape.shape->setUserPointer(&c);
  if (c.child()) {
    // The pose in the body node's frame. Without rotation and with a zero centre, a body at x = 2
    // and a collider at x = 5 give x = 3. Rebuild then subtracts the centre of mass and adds the
    // shape to the compound.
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
  // Bullet still makes contact points for such an object, which ScanContacts needs, but the solver
  // pushes nothing.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.object->setWorldTransform(PoseOf(*c.node) * LocalPose(c));
  dyn.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  TouchStatic(c.object.get());
}

// Ends no pairs, so a collider placed again with a new shape keeps its contacts if the next scan
// still finds them touching.
void PhysicsImpl::Unplace(ColliderRec& c) {
  if (!c.placed) return;
  // A collapsed collider may keep its object outside the world, and then it has no broadphase
  // handle.
  if (c.ownObject() && c.object->getBroadphaseHandle()) dyn.removeCollisionObject(c.object.get());
  if (c.child()) {
    // Searched by shape, since removals reorder the children. Nothing is found if Rebuild has not
    // added the shape yet.
    btCompoundShape& cs = *c.body->compound;
    for (int i = 0; i < cs.getNumChildShapes(); ++i)
      if (cs.getChildShape(i) == c.shape.shape.get()) {
        cs.removeChildShapeByIndex(i);
        break;
      }
    MarkDirty(*c.body);
  }
  if (c.body) std::erase(c.body->colliders, &c);
  c.placed = false;
  c.body = nullptr;
  needStep = true;
}

void PhysicsImpl::FollowNode(ColliderRec& c) {
  c.syncedVersion = c.node->transformVersion();
  if (!c.placed) return;
  if (OwnerOf(c) != c.body || c.node->lossyScale() != c.scale) return Homeless(c);
  // Going out of physics, or coming back (a shape of no size goes out again when placed).
  if (Unplaceable(*c.node) != c.collapsed) return Homeless(c);
  if (c.collapsed) return;
  if (c.child()) {
    btTransform off = PoseOf(*c.body->node).inverse() * PoseOf(*c.node) * LocalPose(c);
    // When the whole body moves, the offset stays the same and the compound need not be rebuilt.
    if (!Near(off, c.offset)) {
      c.offset = off;
      MarkDirty(*c.body);
    }
    return;
  }
  c.object->setWorldTransform(PoseOf(*c.node) * LocalPose(c));
  // The broadphase finds pairs by their boxes, so the box must follow the new pose.
  dyn.updateSingleAabb(c.object.get());
  TouchStatic(c.object.get());
  if (!c.trigger && !c.body) WakeTouching(c);
}

}  // namespace mw

MW_REGISTER(mw::Collider)
MW_REGISTER(mw::CollisionBox)
MW_REGISTER(mw::CollisionSphere)
MW_REGISTER(mw::CollisionCapsule)
MW_REGISTER(mw::CollisionMesh)
