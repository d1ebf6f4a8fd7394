// Bullet shapes for colliders, sized by the node's lossy scale.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/physics_impl.h"
#include "engine/scene/log.h"

namespace mw {

namespace {

// Below this a dimension counts as zero: Bullet would divide by it.
constexpr float kMinExtent = 1e-5f;
// Bullet keeps a collision margin inside boxes; a box thinner than it needs a smaller one.
constexpr float kMargin = 0.04f;
// Hulls grow by their margin, so keep it small.
constexpr float kHullMargin = 0.004f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// `cylinder` is the distance between the centres of the two caps, as Bullet counts it, so the
// whole capsule is `cylinder` + 2 * r long. A value of 0 leaves a ball.
std::unique_ptr<btCollisionShape> Capsule(CapsuleAxis axis, float r, float cylinder) {
  switch (axis) {
    case CapsuleAxis::X:
      return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case CapsuleAxis::Z:
      return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

// Scales the vertices into `out.points`, then wraps them either as a convex hull, which ignores
// the indices, or as a triangle mesh that keeps pointing into `out`. On false `out` may be partly
// filled, so the result decides whether it can be used.
bool BuildMesh(const CollisionMesh& m, const Vec3& s, bool hull, bool faced, ShapeSet& out, Log& log) {
  if (m.vertices.empty()) return false;
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  out.points.reserve(m.vertices.size() * 3);
  for (const Vec3& v : m.vertices) {
    if (!Finite(v)) {
      log.Warning(fmt::format("mesh collider on '{}' has a vertex that is not a number", m.name()));
      return false;
    }
    // The scale keeps its sign here, so a negative axis mirrors the mesh.
    btVector3 p = ToBt(v * s);
    lo.setMin(p);
    hi.setMax(p);
    out.points.insert(out.points.end(), {p.x(), p.y(), p.z()});
  }
  btVector3 ext = hi - lo;
  // Replaces the volume BuildShape took from Volume(). The floor keeps a flat mesh above zero: 2
  // by 0 by 3 gives 2 * 1e-5 * 3 = 6e-5.
  out.volume = std::max(ext.x(), kMinExtent) * std::max(ext.y(), kMinExtent) * std::max(ext.z(), kMinExtent);
  if (hull) {
    auto h = std::make_unique<btConvexHullShape>(out.points.data(), static_cast<int>(m.vertices.size()),
                                                 static_cast<int>(3 * sizeof(btScalar)));
    h->setMargin(kHullMargin);
    // Drops the points inside the hull. It runs before the faces are built, since those are
    // computed from the points that remain.
    h->optimizeConvexHull();
    if (faced) h->initializePolyhedralFeatures();
    // The hull shape has copied the points, so the buffer is no longer needed. The triangle path
    // below must keep it.
    out.points.clear();
    out.shape = std::move(h);
    return true;
  }
  const int n = static_cast<int>(m.vertices.size());
  // One or two indices left over at the end are ignored: with 7 indices the loop takes i = 0 and
  // 3, and stops at 6.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    int a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // Bullet reads vertices through these indices without checking them, so one bad index rejects
    // the whole mesh.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      log.Warning(fmt::format("mesh collider on '{}' has an index out of range", m.name()));
      return false;
    }
    out.triangles.insert(out.triangles.end(), {a, b, c});
  }
  if (out.triangles.empty()) return false;
  // Bullet keeps these pointers and copies nothing: `out.points` and `out.triangles` must not
  // grow, move their storage or be freed while the shape lives.
  out.mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(out.triangles.size() / 3),
                                                          out.triangles.data(), static_cast<int>(3 * sizeof(int)), n,
                                                          out.points.data(), static_cast<int>(3 * sizeof(btScalar)));
  // The constructor builds its tree from the arrays at once, so they must be complete by now. The
  // shape does not own `out.mesh`, which has to outlive it.
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
  return true;
}

}  // namespace

bool BuildShape(const Collider& c, const Vec3& scale, bool inBody, bool faced, ShapeSet& out, Log& log) {
  out.Reset();
  Vec3 s = glm::abs(scale);
  // Finite comes first because a NaN passes every `<` test.
  if (!Finite(s) || s.x < kMinExtent || s.y < kMinExtent || s.z < kMinExtent || !Finite(c.center)) return false;
  out.volume = c.Volume(scale);
  if (auto* box = dynamic_cast<const CollisionBox*>(&c)) {
    Vec3 h = 0.5f * glm::abs(box->size) * s;
    if (!Finite(h) || std::min({h.x, h.y, h.z}) < kMinExtent) return false;
    auto shape = std::make_unique<btBoxShape>(ToBt(h));
    // The margin is taken out of the box's core, so the outer size stays the same. A smallest half
    // extent of 0.05 gets a margin of 0.01; from 0.2 upwards it is the full 0.04.
    shape->setMargin(std::min(kMargin, 0.2f * std::min({h.x, h.y, h.z})));
    // With its faces known a box meets a faced hull face to face (see BuildShape's `faced`).
    shape->initializePolyhedralFeatures();
    out.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<const CollisionSphere*>(&c)) {
    // A ball stays a ball under uneven scale by following the largest axis: radius 0.5 at scale
    // (1, 2, 3) becomes 1.5.
    float r = std::abs(sphere->radius) * std::max({s.x, s.y, s.z});
    if (!std::isfinite(r) || r < kMinExtent) return false;
    out.shape = std::make_unique<btSphereShape>(r);
  } else if (auto* cap = dynamic_cast<const CollisionCapsule*>(&c)) {
    int a = static_cast<int>(cap->direction);
    if (a < 0 || a > 2) a = 1;
    // The two axes across the capsule, found by wrapping round: for Y (1) they are Z (2) and X
    // (0). The larger scale wins, so the section stays a circle.
    float r = std::abs(cap->radius) * MaxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
    float length = std::abs(cap->height) * s[a];
    if (!std::isfinite(r) || !std::isfinite(length) || r < kMinExtent || length < kMinExtent) return false;
    // `height` spans the caps too: length 2 with r 0.5 leaves a cylinder of 1, while length 0.6
    // would give -0.4 and is held at 0.
    out.shape = Capsule(static_cast<CapsuleAxis>(a), r, std::max(0.0f, length - 2 * r));
  } else if (auto* mesh = dynamic_cast<const CollisionMesh*>(&c)) {
    // Bullet's triangle mesh shape is for things that do not move, so a mesh inside a body becomes
    // a hull even when it is not marked convex.
    if (!BuildMesh(*mesh, scale, mesh->convex || inBody, faced, out, log)) return false;
  } else {
    return false;
  }
  return true;
}

// ---- volumes, for a body's centre of mass ----

float CollisionBox::Volume(const Vec3& scale) const {
  Vec3 d = glm::abs(size * scale);
  return d.x * d.y * d.z;
}

float CollisionSphere::Volume(const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  float r = std::abs(radius) * std::max({s.x, s.y, s.z});
  return 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

float CollisionCapsule::Volume(const Vec3& scale) const {
  int a = std::clamp(static_cast<int>(direction), 0, 2);
  Vec3 s = glm::abs(scale);
  float r = std::abs(radius) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float cylinder = std::max(0.0f, std::abs(height) * s[a] - 2 * r);
  // Cylinder and two half balls with pi * r * r factored out: r 0.5 and cylinder 1 give 0.785 *
  // 1.667, about 1.31.
  return std::numbers::pi_v<float> * r * r * (cylinder + 4.0f / 3.0f * r);
}

// The volume of the bounding box, not of the surface itself, so it is an upper bound for a closed
// mesh.
float CollisionMesh::Volume(const Vec3& scale) const {
  if (vertices.empty()) return 0;
  Vec3 lo = vertices[0], hi = vertices[0];
  for (auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  Vec3 d = glm::abs((hi - lo) * scale);
  return d.x * d.y * d.z;
}

}  // namespace mw
