#include "engine/physics/collider.h"

#include "engine/physics/physics_impl.h"

namespace mw {

MW_ENUM_NAMES(CapsuleAxis, {"X", 0}, {"Y", 1}, {"Z", 2})

Collider::~Collider() {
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

void CollisionCapsule::SetDirection(CapsuleAxis a) {
  direction = a;
  Changed();
}

void CollisionMesh::SetMesh(std::vector<Vec3> v, std::vector<int> i) {
  vertices = std::move(v);
  indices = std::move(i);
  Changed();
}

void CollisionMesh::SetConvex(bool on) {
  convex = on;
  Changed();
}

}  // namespace mw
