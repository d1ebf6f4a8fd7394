// Rays, sphere casts and sphere overlaps. Each brings Bullet up to date with the scene first,
// so a node moved earlier in the frame is found where it is now.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mw {

namespace {

// Answers ray, sphere-cast and sphere-overlap queries through Bullet callbacks that gather
// ColliderRec hits. Each query checks its input, calls Sync, runs the Bullet test and turns what
// was collected into RayHit values or colliders. Filtering has two stages: ObjectWanted turns away
// whole objects early, and Accepts decides on the single collider once a hit is known. Bad input,
// such as a zero direction or radius, gives an empty result before Sync is run.
bool Accepts(const QueryFilter& f, const ColliderRec* c) {
  if (!c || !c->comp || (c->trigger && !f.triggers)) return false;
  int layer = c->node->layer();
  return layer >= 0 && layer < 32 && (f.layers & (1u << layer)) != 0;
}

struct RawHit {
  ColliderRec* c;
  btScalar fraction;
  btVector3 normal;
  // Filled by sphere casts only; for rays ToHit works the point out from the fraction.
  btVector3 point;
};

// Standalone objects are filtered before Bullet looks at them; a body's parts as they are hit.
bool ObjectWanted(const QueryFilter& f, const btBroadphaseProxy* p) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (o->getUserIndex() == kColliderObject) return Accepts(f, static_cast<const ColliderRec*>(o->getUserPointer()));
  // A body passes whole because its parts can differ in layer; the callback then asks Accepts
  // about the part that was hit.
  return o->getUserIndex() == kBodyObject;
}

struct RayCollect : btCollisionWorld::RayResultCallback {
  RayCollect(const PhysicsImpl& m, QueryFilter f, bool all) : m(m), f(f), all(all) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(f, p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound shape Bullet passes the child's index in m_triangleIndex, which ColliderOf
    // needs to find the part.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = m.ColliderOf(r.m_collisionObject, child);
    // The fraction stays unchanged, so a refused collider does not hide those behind it.
    if (!Accepts(f, c)) return m_closestHitFraction;
    btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({c, r.m_hitFraction, n, {}});
    m_collisionObject = r.m_collisionObject;
    // Shrinking the fraction lets Bullet skip what lies farther. When all hits are wanted it stays
    // at 1, so nothing is cut off.
    if (!all) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  const PhysicsImpl& m;
  QueryFilter f;
  bool all;
  std::vector<RawHit> hits;
};

struct SweepCollect : btCollisionWorld::ConvexResultCallback {
  SweepCollect(const PhysicsImpl& m, QueryFilter f) : m(m), f(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(f, p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = m.ColliderOf(r.m_hitCollisionObject, child);
    // A hit beyond the best so far is dropped: with 0.3 held, one at 0.6 changes nothing.
    if (!Accepts(f, c) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best = {c, r.m_hitFraction, n, r.m_hitPointLocal};
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  const PhysicsImpl& m;
  QueryFilter f;
  // A null collider means that nothing was hit.
  RawHit best{nullptr, 1, {}, {}};
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
  OverlapCollect(const btCollisionObject* probe, QueryFilter f) : probe(probe), f(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ObjectWanted(f, p); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance is a gap between shapes that are merely close; zero or less is touching.
    if (cp.getDistance() > 0) return 0;
    // The probe can be on either side of the pair, so the other side is picked by comparison.
    const btCollisionObjectWrapper* w = w0->getCollisionObject() == probe ? w1 : w0;
    const btCollisionObject* o = w->getCollisionObject();
    // A body's part comes wrapped with its own shape, which points at its collider.
    auto* c = static_cast<ColliderRec*>(
        o->getUserIndex() == kColliderObject ? o->getUserPointer() : w->getCollisionShape()->getUserPointer());
    if (Accepts(f, c)) found.push_back(c);
    return 0;
  }
  const btCollisionObject* probe;
  QueryFilter f;
  std::vector<ColliderRec*> found;
};

bool Ray(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to, float& length) {
  float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kFarAway);
  from = ToBt(origin);
  // The direction's length does not matter: (0, 0, 4) with a distance of 10 ends 10 units along z.
  to = ToBt(origin + direction / len * length);
  return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

RayHit ToHit(const RawHit& h, const btVector3& from, const btVector3& to, float length, bool sweep) {
  RayHit out;
  out.point = ToVec(sweep ? h.point : from.lerp(to, h.fraction));
  btVector3 n = h.normal;
  if (!n.fuzzyZero()) n.normalize();
  out.normal = ToVec(n);
  // The fraction is of the whole path: 0.25 of 10 is 2.5. For a sphere this is how far its centre
  // travelled, not the distance to the touched point.
  out.distance = h.fraction * length;
  out.collider = h.c->comp;
  return out;
}

}  // namespace

Body* RayHit::body() const { return collider ? collider->body() : nullptr; }

std::optional<RayHit> PhysicsWorld::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            QueryFilter filter) {
  btVector3 from, to;
  float length;
  if (!Ray(origin, direction, maxDistance, from, to, length)) return std::nullopt;
  impl_->Sync();
  RayCollect cb(*impl_, filter, false);
  impl_->dyn.rayTest(from, to, cb);
  if (cb.hits.empty()) return std::nullopt;
  // Hits come in no set order, and an earlier, farther one stays in the list: after 0.8 and then
  // 0.3 both are there, so the smallest is picked.
  auto best = std::min_element(cb.hits.begin(), cb.hits.end(),
                               [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
  return ToHit(*best, from, to, length, false);
}

std::vector<RayHit> PhysicsWorld::CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             QueryFilter filter) {
  btVector3 from, to;
  float length;
  std::vector<RayHit> out;
  if (!Ray(origin, direction, maxDistance, from, to, length)) return out;
  impl_->Sync();
  RayCollect cb(*impl_, filter, true);
  impl_->dyn.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RawHit& a, const RawHit& b) {
    // Equal fractions fall back to the id, which keeps the order repeatable.
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.c->id < b.c->id;
  });
  for (const RawHit& h : cb.hits) out.push_back(ToHit(h, from, to, length, false));
  return out;
}

std::optional<RayHit> PhysicsWorld::CastSphere(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance, QueryFilter filter) {
  btVector3 from, to;
  float length;
  if (!(radius > 0) || !Ray(origin, direction, maxDistance, from, to, length)) return std::nullopt;
  impl_->Sync();
  btSphereShape sphere(radius);
  SweepCollect cb(*impl_, filter);
  impl_->dyn.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.best.c) return std::nullopt;
  return ToHit(cb.best, from, to, length, true);
}

std::vector<Collider*> PhysicsWorld::CollidersInSphere(const Vec3& center, float radius, QueryFilter filter) {
  std::vector<Collider*> out;
  if (!(radius > 0) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return out;
  impl_->Sync();
  btSphereShape sphere(radius);
  // The probe is never added to the world; contactTest takes it directly, so it and the sphere can
  // live on the stack.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollect cb(&probe, filter);
  impl_->dyn.contactTest(&probe, cb);
  // A collider is found once per contact point. Sorting by id puts repeats side by side, as unique
  // needs, and gives creation order: ids 7, 3, 7 become 3, 7.
  std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderRec* c : cb.found) out.push_back(c->comp);
  return out;
}

}  // namespace mw
