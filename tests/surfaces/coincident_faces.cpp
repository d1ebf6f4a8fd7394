#include "surfaces/coincident_faces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw::surfaces {
namespace {

struct Face {
  Vec3 p[3];
  Vec3 n;
  float d;  // the plane's distance from the origin along n
  Vec3 min, max;
};

struct Solid {
  const Node* node;
  const Material* material;
  std::vector<Face> faces;
  Vec3 min{1e9f}, max{-1e9f};
};

// The opaque faces an object shows, in world space; empty for what is see-through or not drawn.
Solid SolidOf(const Node& node) {
  auto* shape = node.GetComponent<Shape>();
  auto* r = node.GetComponent<Renderer>();
  // As drawing takes it: a renderer's own copy still like its source is that material.
  const Material* m = r ? r->sharedMaterial() : nullptr;
  Solid s{&node, m ? m->drawnAs() : nullptr, {}};
  if (!shape || !r || !r->enabled()) return s;
  if (s.material && LookOf(*s.material).transparent) return s;
  const std::shared_ptr<const Mesh> mesh = shape->mesh();
  const Mat4& world = node.localToWorld();
  const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    Face f;
    for (int k = 0; k < 3; ++k) f.p[k] = Vec3(world * Vec4(mesh->positions[mesh->indices[i + k]], 1));
    const Vec3 c = glm::cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
    if (glm::length(c) < 1e-10f) continue;
    f.n = glm::normalize(mirrored ? -c : c);
    f.d = glm::dot(f.n, f.p[0]);
    f.min = glm::min(glm::min(f.p[0], f.p[1]), f.p[2]);
    f.max = glm::max(glm::max(f.p[0], f.p[1]), f.p[2]);
    s.min = glm::min(s.min, f.min);
    s.max = glm::max(s.max, f.max);
    s.faces.push_back(f);
  }
  return s;
}

bool Touch(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax, float slack) {
  return glm::all(glm::lessThanEqual(amin, bmax + slack)) && glm::all(glm::lessThanEqual(bmin, amax + slack));
}

// Polygons in a face's plane, in coordinates of `a`.
struct PlaneFrame {
  Vec3 o, u, v;
  explicit PlaneFrame(const Face& a) : o(a.p[0]), u(glm::normalize(a.p[1] - a.p[0])), v(glm::cross(a.n, u)) {}
  Vec2 operator()(const Vec3& p) const { return {glm::dot(p - o, u), glm::dot(p - o, v)}; }
};

float Cross2(Vec2 p, Vec2 q) { return p.x * q.y - p.y * q.x; }

// What of a convex polygon lies inside a triangle of the same plane.
std::vector<Vec2> Clip(std::vector<Vec2> poly, const Face& t, const PlaneFrame& frame) {
  const Vec2 c[3] = {frame(t.p[0]), frame(t.p[1]), frame(t.p[2])};
  const float turn = Cross2(c[1] - c[0], c[2] - c[0]) > 0 ? 1.0f : -1.0f;
  for (int e = 0; e < 3 && !poly.empty(); ++e) {
    const Vec2 s = c[e], d = c[(e + 1) % 3] - s;
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const float dp = turn * Cross2(d, p - s), dq = turn * Cross2(d, q - s);
      if (dp >= 0) out.push_back(p);
      if ((dp >= 0) != (dq >= 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    poly = std::move(out);
  }
  return poly;
}

float Area(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) a += Cross2(poly[i], poly[(i + 1) % poly.size()]);
  return std::abs(a) * 0.5f;
}

// Both faces on one plane: near-parallel, and every corner of `b` on `a`'s plane. Corners, not the
// planes' distances from the origin: far from it, a slight tilt between two faces a few
// millimetres apart can bring those distances together.
bool Coplanar(const Face& a, const Face& b, float facing) {
  constexpr float kPlane = 2e-4f;
  if (glm::dot(a.n, b.n) * facing <= 0.99999f || !Touch(a.min, a.max, b.min, b.max, kPlane)) return false;
  for (const Vec3& q : b.p)
    if (std::abs(glm::dot(a.n, q) - a.d) >= kPlane) return false;
  return true;
}

// The area where a face of `a` lies on a face of `b` facing the same way, less what a third
// object's face, turned towards them, covers: a pair pressed against something is not seen.
float SeenOverlap(const Face& fa, const Face& fb, const Solid& a, const Solid& b, const std::vector<Solid>& solids) {
  const PlaneFrame frame(fa);
  const std::vector<Vec2> shared = Clip({frame(fa.p[0]), frame(fa.p[1]), frame(fa.p[2])}, fb, frame);
  float area = Area(shared);
  if (area < 1e-6f) return 0;
  for (const Solid& c : solids) {
    if (&c == &a || &c == &b || !Touch(fa.min, fa.max, c.min, c.max, 1e-3f)) continue;
    for (const Face& fc : c.faces)
      if (Coplanar(fa, fc, -1)) area -= Area(Clip(shared, fc, frame));
  }
  return std::max(area, 0.0f);
}

// The area of `a`'s faces that lie on `b`'s, facing the same way, where they can be seen, and
// the middle and the facing of the face of `a` that shows the most of it.
float Coincident(const Solid& a, const Solid& b, const std::vector<Solid>& solids, Vec3& at, Vec3& normal) {
  float total = 0, most = 0;
  for (const Face& fa : a.faces) {
    if (!Touch(fa.min, fa.max, b.min, b.max, 1e-3f)) continue;
    for (const Face& fb : b.faces) {
      const float seen = Coplanar(fa, fb, 1) ? SeenOverlap(fa, fb, a, b, solids) : 0;
      total += seen;
      if (seen > most) {
        most = seen;
        at = (fa.p[0] + fa.p[1] + fa.p[2]) / 3.0f;
        normal = fa.n;
      }
    }
  }
  return total > 1e-5f ? total : 0;
}

}  // namespace

std::string CoincidentPair::ToString() const { return a + " and " + b + ": " + std::to_string(area * 1e4f) + " cm²"; }

std::vector<CoincidentPair> FindCoincident(World& world, const Node* root,
                                           const std::function<bool(const Node&)>& leaveOut) {
  std::vector<Solid> solids;
  for (Renderer* r : world.FindObjectsOfType<Renderer>()) {
    if (leaveOut && leaveOut(r->node())) continue;
    for (const Node* n = &r->node(); n; n = n->parent())
      if (!root || n == root) {
        Solid s = SolidOf(r->node());
        if (!s.faces.empty()) solids.push_back(std::move(s));
        break;
      }
  }
  std::vector<CoincidentPair> out;
  for (size_t i = 0; i < solids.size(); ++i)
    for (size_t j = i + 1; j < solids.size(); ++j) {
      const Solid &a = solids[i], &b = solids[j];
      // One material over itself looks the same whichever wins.
      if (a.material == b.material || !Touch(a.min, a.max, b.min, b.max, 1e-3f)) continue;
      Vec3 at{0}, normal{0};
      if (const float area = Coincident(a, b, solids, at, normal); area > 0)
        out.push_back({a.node->path(), b.node->path(), area, at, normal});
    }
  return out;
}

std::vector<std::string> CoincidentPairs(World& world, const Node* root) {
  std::vector<std::string> out;
  for (const CoincidentPair& p : FindCoincident(world, root)) out.push_back(p.ToString());
  return out;
}

}  // namespace mw::surfaces
