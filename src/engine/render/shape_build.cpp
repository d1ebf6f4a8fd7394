// The mesh builders behind Shape. Revolved kinds (cylinder, tube, sphere, capsule, torus,
// lathe) share one revolve of a profile; extrusions and sweeps share the outline's normals.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/render/shape.h"
#include "engine/scene/lifetime.h"

namespace mw {
namespace {

// Corners sharper than this get their own normals; softer ones are shaded round.
constexpr float kCreaseDeg = 50;

// One edge of a 2-D profile with its end points' normals and distance along the profile.
struct ProfileEdge {
  Vec2 p[2], n[2];
  float v[2];
};

// The edges of a polyline with normals on the right-hand side of the walking direction,
// smoothed across joints softer than the crease angle.
std::vector<ProfileEdge> Edges(const std::vector<Vec2>& pts, bool closed) {
  std::vector<ProfileEdge> out;
  const size_t n = pts.size();
  const size_t count = closed ? n : n - 1;
  std::vector<Vec2> normals(count);
  for (size_t i = 0; i < count; ++i) {
    const Vec2 d = pts[(i + 1) % n] - pts[i];
    const float l = glm::length(d);
    normals[i] = l > 1e-9f ? Vec2(d.y, -d.x) / l : Vec2(0);
  }
  const float cosCrease = std::cos(glm::radians(kCreaseDeg));
  auto joint = [&](size_t a, size_t b) {  // normal at the point shared by edges a and b
    if (glm::dot(normals[a], normals[b]) < cosCrease) return std::make_pair(normals[a], normals[b]);
    const Vec2 s = glm::normalize(normals[a] + normals[b]);
    return std::make_pair(s, s);
  };
  float v = 0;
  for (size_t i = 0; i < count; ++i) {
    ProfileEdge e;
    e.p[0] = pts[i];
    e.p[1] = pts[(i + 1) % n];
    e.n[0] = e.n[1] = normals[i];
    if (i > 0 || closed) e.n[0] = joint((i + count - 1) % count, i).second;
    if (i + 1 < count || closed) e.n[1] = joint(i, (i + 1) % count).first;
    e.v[0] = v;
    v += glm::length(e.p[1] - e.p[0]);
    e.v[1] = v;
    if (glm::length(e.p[1] - e.p[0]) > 1e-9f) out.push_back(e);
  }
  return out;
}

float SignedArea(const std::vector<Vec2>& pts) {
  float a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2& p = pts[i];
    const Vec2& q = pts[(i + 1) % pts.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a * 0.5f;
}

std::vector<Vec2> CounterClockwise(std::vector<Vec2> pts) {
  if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
  return pts;
}

// Replaces each corner by a curve of `segs` steps that starts `radius` back along both edges.
template <class V>
std::vector<V> RoundCorners(const std::vector<V>& pts, bool closed, float radius, int segs) {
  if (radius <= 0 || pts.size() < 3) return pts;
  std::vector<V> out;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const bool end = !closed && (i == 0 || i + 1 == n);
    if (end) {
      out.push_back(pts[i]);
      continue;
    }
    const V& a = pts[(i + n - 1) % n];
    const V& p = pts[i];
    const V& c = pts[(i + 1) % n];
    const float la = glm::length(a - p), lc = glm::length(c - p);
    if (la < 1e-9f || lc < 1e-9f) continue;
    const V d1 = (a - p) / la, d2 = (c - p) / lc;
    const float cosA = std::clamp(glm::dot(d1, d2), -1.0f, 1.0f);
    if (cosA < -0.9999f) {  // straight on
      out.push_back(p);
      continue;
    }
    const float half = std::acos(cosA) * 0.5f;
    const float t = std::min({radius / std::tan(half), la * 0.5f, lc * 0.5f});
    const V p1 = p + d1 * t, p2 = p + d2 * t;
    for (int k = 0; k <= segs; ++k) {
      const float s = static_cast<float>(k) / static_cast<float>(segs);
      out.push_back((1 - s) * (1 - s) * p1 + 2 * (1 - s) * s * p + s * s * p2);
    }
  }
  return out;
}

// A flat polygon (with holes) at `origin` spanned by `ax`, `ay`, facing `normal`.
void Cap(MeshBuilder& b, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
         const Vec3& origin, const Vec3& ax, const Vec3& ay, const Vec3& normal) {
  const std::vector<uint32_t> tri = TriangulatePolygon(outline, holes);
  std::vector<Vec2> all = outline;
  for (const auto& h : holes) all.insert(all.end(), h.begin(), h.end());
  const uint32_t base = static_cast<uint32_t>(b.mesh().positions.size());
  for (const Vec2& q : all) b.Vertex(origin + ax * q.x + ay * q.y, normal, q);
  for (size_t i = 0; i + 2 < tri.size(); i += 3) b.Triangle(base + tri[i], base + tri[i + 1], base + tri[i + 2]);
}

// Revolves a profile of (radius, y) points about Y by `arcDeg`.
void Revolve(MeshBuilder& b, const std::vector<Vec2>& profile, bool closed, int segments, float arcDeg) {
  const float arc = glm::radians(std::clamp(arcDeg, 1.0f, 360.0f));
  const bool full = arcDeg >= 359.999f;
  // `segments` count a whole turn; part of a turn takes its share.
  const int segs = std::max(full ? 3 : 1, static_cast<int>(std::lround(segments * arcDeg / 360.0f)));
  const float step = arc / static_cast<float>(segs);
  const bool flat = glm::degrees(step) > kCreaseDeg;  // a hexagon head has flat faces
  float rMax = 0;
  for (const Vec2& p : profile) rMax = std::max(rMax, p.x);
  // Points on the axis exactly, so the triangles there fold away instead of leaving slivers.
  std::vector<Vec2> snapped = profile;
  for (Vec2& p : snapped)
    if (std::abs(p.x) < rMax * 1e-5f) p.x = 0;
  auto at = [](const Vec2& p, float th) { return Vec3(p.x * std::cos(th), p.y, p.x * std::sin(th)); };
  auto nat = [](const Vec2& n, float th) {
    return glm::normalize(Vec3(n.x * std::cos(th), n.y, n.x * std::sin(th)) + Vec3(1e-12f));
  };
  for (const ProfileEdge& e : Edges(snapped, closed)) {
    if (flat) {
      for (int j = 0; j < segs; ++j) {
        const float t0 = step * j, t1 = step * (j + 1), tm = (t0 + t1) * 0.5f;
        uint32_t q[4];
        const float th[2] = {t0, t1};
        for (int k = 0; k < 4; ++k) {
          const int pe = k < 2 ? 0 : 1, side = (k == 1 || k == 2) ? 1 : 0;
          q[k] = b.Vertex(at(e.p[pe], th[side]), nat(e.n[pe], tm), {th[side] * rMax, e.v[pe]});
        }
        b.Quad(q[0], q[1], q[2], q[3]);
      }
      continue;
    }
    const uint32_t base = static_cast<uint32_t>(b.mesh().positions.size());
    for (int j = 0; j <= segs; ++j) {
      const float th = step * j;
      for (int pe = 0; pe < 2; ++pe) b.Vertex(at(e.p[pe], th), nat(e.n[pe], th), {th * rMax, e.v[pe]});
    }
    for (int j = 0; j < segs; ++j) {
      const uint32_t a = base + 2 * j;
      b.Quad(a, a + 2, a + 3, a + 1);
    }
  }
  if (full) return;
  // The two ends of a partial revolve are closed by the profile's own shape.
  std::vector<Vec2> outline = snapped;
  if (!closed) {
    if (outline.back().x > 1e-6f) outline.push_back({0, outline.back().y});
    if (outline.front().x > 1e-6f) outline.insert(outline.begin(), Vec2(0, outline.front().y));
  }
  for (int end = 0; end < 2; ++end) {
    const float th = end ? arc : 0;
    const Vec3 radial(std::cos(th), 0, std::sin(th)), tangent(-std::sin(th), 0, std::cos(th));
    Cap(b, outline, {}, Vec3(0), radial, Vec3(0, 1, 0), end ? tangent : -tangent);
  }
}

std::vector<Vec2> Arc(Vec2 c, float r, float fromDeg, float toDeg, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps));
    out.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

void Box(MeshBuilder& b, const Vec3& size, float bevel, int bevelSegs) {
  const Vec3 h = glm::abs(size) * 0.5f;
  const float r = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
  const int bs = r > 0 ? std::max(1, bevelSegs) : 0;
  // Grid lines along one axis: the rounded band at each end, one span between.
  auto lines = [&](float half) {
    std::vector<float> g;
    for (int i = 0; i <= bs; ++i) g.push_back(-half + r * static_cast<float>(i) / static_cast<float>(std::max(bs, 1)));
    if (bs == 0) g = {-half};
    for (int i = bs; i >= 0; --i) g.push_back(half - r * static_cast<float>(i) / static_cast<float>(std::max(bs, 1)));
    if (bs == 0) g = {-half, half};
    return g;
  };
  const Vec3 inner = h - Vec3(r);
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const std::vector<float> gu = lines(h[u]), gv = lines(h[v]);
      Vec3 faceN(0);
      faceN[axis] = static_cast<float>(sign);
      const uint32_t base = static_cast<uint32_t>(b.mesh().positions.size());
      for (float cu : gu)
        for (float cv : gv) {
          Vec3 p;
          p[axis] = sign * h[axis];
          p[u] = cu;
          p[v] = cv;
          Vec3 n = faceN;
          if (r > 0) {
            const Vec3 in = glm::clamp(p, -inner, inner);
            n = glm::normalize(p - in);
            p = in + n * r;
          }
          b.Vertex(p, n, {cu + h[u], cv + h[v]});
        }
      const uint32_t nv = static_cast<uint32_t>(gv.size());
      for (uint32_t i = 0; i + 1 < gu.size(); ++i)
        for (uint32_t j = 0; j + 1 < nv; ++j) {
          const uint32_t a = base + i * nv + j;
          b.Quad(a, a + nv, a + nv + 1, a + 1);
        }
    }
  }
}

// Frames along a path that turn as little as possible (parallel transport).
void Sweep(MeshBuilder& b, const ShapeParams& p) {
  std::vector<Vec2> section = p.profile;
  if (section.empty()) section = Arc({0, 0}, p.radius, 0, 360, std::max(3, p.segments)), section.pop_back();
  section = CounterClockwise(section);
  std::vector<Vec3> path = p.path;
  if (path.size() < 2) throw ScriptFailure("a sweep needs a path of at least two points");
  path = RoundCorners(path, p.closed, p.cornerRadius, std::max(2, p.segments / 6));
  // Rounding drops the corners of a closed path whose points coincide.
  const size_t n = path.size();
  if (n < 2) throw ScriptFailure("a sweep needs a path of at least two distinct points");
  std::vector<Vec3> tan(n), nor(n);
  for (size_t i = 0; i < n; ++i) {
    Vec3 din = i > 0 ? path[i] - path[i - 1] : (p.closed ? path[0] - path[n - 1] : Vec3(0));
    Vec3 dout = i + 1 < n ? path[i + 1] - path[i] : (p.closed ? path[0] - path[n - 1] : Vec3(0));
    if (glm::length(din) > 1e-9f) din = glm::normalize(din);
    if (glm::length(dout) > 1e-9f) dout = glm::normalize(dout);
    tan[i] = glm::normalize(din + dout + Vec3(1e-12f));
  }
  const Vec3 up = std::abs(tan[0].y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  nor[0] = glm::normalize(up - tan[0] * glm::dot(up, tan[0]));
  for (size_t i = 1; i < n; ++i) {
    const Vec3 axis = glm::cross(tan[i - 1], tan[i]);
    Vec3 nn = nor[i - 1];
    if (glm::length(axis) > 1e-7f) {
      const float ang = std::acos(std::clamp(glm::dot(tan[i - 1], tan[i]), -1.0f, 1.0f));
      nn = glm::angleAxis(ang, glm::normalize(axis)) * nn;
    }
    nor[i] = glm::normalize(nn - tan[i] * glm::dot(nn, tan[i]));
  }
  const std::vector<ProfileEdge> edges = Edges(section, true);
  const size_t rows = p.closed ? n + 1 : n;
  std::vector<float> along(rows, 0);
  for (size_t i = 1; i < rows; ++i) along[i] = along[i - 1] + glm::length(path[i % n] - path[i - 1]);
  auto place = [&](size_t i, const Vec2& q) {
    const Vec3 side = glm::cross(nor[i], tan[i]);
    Vec3 off = side * q.x + nor[i] * q.y;
    // Mitre: stretch across the bend so the tube keeps its thickness.
    if (i > 0 && i + 1 < n) {
      const Vec3 din = glm::normalize(path[i] - path[i - 1]);
      const Vec3 k = glm::normalize(glm::normalize(path[i + 1] - path[i]) - din + Vec3(1e-12f));
      const float c = std::max(0.2f, glm::dot(tan[i], din));
      off += k * glm::dot(off, k) * (1 / c - 1);
    }
    return path[i] + off;
  };
  for (const ProfileEdge& e : edges) {
    const uint32_t base = static_cast<uint32_t>(b.mesh().positions.size());
    for (size_t r = 0; r < rows; ++r) {
      const size_t i = r % n;
      const Vec3 side = glm::cross(nor[i], tan[i]);
      for (int pe = 0; pe < 2; ++pe)
        b.Vertex(place(i, e.p[pe]), glm::normalize(side * e.n[pe].x + nor[i] * e.n[pe].y), {e.v[pe], along[r]});
    }
    for (uint32_t r = 0; r + 1 < rows; ++r) {
      const uint32_t a = base + 2 * r;
      b.Quad(a, a + 2, a + 3, a + 1);
    }
  }
  if (p.closed) return;
  for (int end = 0; end < 2; ++end) {
    const size_t i = end ? n - 1 : 0;
    Cap(b, section, {}, path[i], glm::cross(nor[i], tan[i]), nor[i], end ? tan[i] : -tan[i]);
  }
}

// Walls and both caps of an outline (counter-clockwise) with its holes (clockwise), `depth` deep
// along Z about the origin.
void ExtrudeLoops(MeshBuilder& b, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                  float depth) {
  const float hz = depth * 0.5f;
  auto walls = [&](const std::vector<Vec2>& loop) {
    for (const ProfileEdge& e : Edges(loop, true)) {
      uint32_t q[4];
      for (int k = 0; k < 4; ++k) {
        const int pe = k < 2 ? k : 3 - k;
        const float z = k < 2 ? -hz : hz;
        q[k] = b.Vertex({e.p[pe].x, e.p[pe].y, z}, {e.n[pe].x, e.n[pe].y, 0}, {e.v[pe], z + hz});
      }
      b.Quad(q[0], q[1], q[2], q[3]);
    }
  };
  walls(outline);
  for (const auto& h : holes) walls(h);
  const size_t before = b.mesh().indices.size();
  Cap(b, outline, holes, {0, 0, -hz}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  Cap(b, outline, holes, {0, 0, hz}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  if (b.mesh().indices.size() == before) throw ScriptFailure("an extrusion's outline crosses itself or its holes");
}

// A loop with every edge moved `w` to its left, into the shape for a counter-clockwise outline
// or a clockwise hole; each corner goes along its bisector so both its edges keep the distance.
std::vector<Vec2> OffsetLeft(const std::vector<Vec2>& loop, float w) {
  std::vector<Vec2> pts;
  for (const Vec2& q : loop)
    if (pts.empty() || glm::length(q - pts.back()) > 1e-6f) pts.push_back(q);
  while (pts.size() > 1 && glm::length(pts.front() - pts.back()) <= 1e-6f) pts.pop_back();
  const size_t n = pts.size();
  std::vector<Vec2> out(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 d0 = glm::normalize(pts[i] - pts[(i + n - 1) % n]), d1 = glm::normalize(pts[(i + 1) % n] - pts[i]);
    const Vec2 n0(-d0.y, d0.x), n1(-d1.y, d1.x);
    const Vec2 m = n0 + n1;
    const float len = glm::length(m);
    if (len < 1e-4f) {  // the loop turns straight back here
      out[i] = pts[i] + n1 * w;
      continue;
    }
    out[i] = pts[i] + m / len * (w / std::max(glm::dot(m / len, n0), 0.25f));
  }
  return out;
}

// A flat plate of an outline and its holes, `depth` deep along Z: shrunk by `inset`, and with
// `border` only the band of that width along the outline and round each hole.
void Plate(MeshBuilder& b, std::vector<Vec2> outline, std::vector<std::vector<Vec2>> holes, float depth, float inset,
           float border) {
  if (inset > 0) {
    outline = OffsetLeft(outline, inset);
    for (auto& h : holes) h = OffsetLeft(h, inset);
  }
  if (border <= 0) return ExtrudeLoops(b, outline, holes, depth);
  // The outline's band, then a band round each hole (its outline the hole grown by the border).
  ExtrudeLoops(b, outline, {[&] {
                 auto in = OffsetLeft(outline, border);
                 std::reverse(in.begin(), in.end());
                 return in;
               }()},
               depth);
  for (const auto& h : holes) {
    auto grown = OffsetLeft(h, border);
    std::reverse(grown.begin(), grown.end());
    ExtrudeLoops(b, grown, {h}, depth);
  }
}

void Extrude(MeshBuilder& b, const ShapeParams& p) {
  if (p.profile.size() < 3) throw ScriptFailure("an extrusion needs an outline of at least three points");
  const std::vector<Vec2> outline = CounterClockwise(p.profile);
  std::vector<std::vector<Vec2>> holes;
  for (const auto& h : p.holes) {
    auto cw = CounterClockwise(h);
    std::reverse(cw.begin(), cw.end());
    holes.push_back(std::move(cw));
  }
  Plate(b, outline, holes, p.depth, p.inset, p.border);
}

// A tube drawn as a flat plate, for `inset` or `border`: its ring (or the sector of it that `arc`
// gives) lies in the XZ plane, `height` deep about the origin, from +X towards +Z as a revolve.
void TubePlate(MeshBuilder& b, const ShapeParams& p) {
  const float ro = p.radius, ri = std::clamp(p.innerRadius, 0.0f, ro);
  const bool full = p.arc >= 359.999f;
  const float arc = glm::radians(std::clamp(p.arc, 1.0f, 360.0f));
  const int segs = std::max(full ? 3 : 1, static_cast<int>(std::lround(p.segments * p.arc / 360.0f)));
  auto at = [&](float r, int j) {
    const float th = arc * static_cast<float>(j) / static_cast<float>(segs);
    return Vec2(r * std::cos(th), r * std::sin(th));
  };
  std::vector<Vec2> outline;
  std::vector<std::vector<Vec2>> holes;
  if (full) {
    for (int j = 0; j < segs; ++j) outline.push_back(at(ro, j));
    if (ri > 0) {
      holes.emplace_back();
      for (int j = segs; j > 0; --j) holes.back().push_back(at(ri, j));
    }
  } else {
    for (int j = 0; j <= segs; ++j) outline.push_back(at(ro, j));
    if (ri > 0)
      for (int j = segs; j >= 0; --j) outline.push_back(at(ri, j));
    else
      outline.push_back(Vec2(0));
  }
  outline = CounterClockwise(outline);
  for (auto& h : holes) {
    h = CounterClockwise(h);
    std::reverse(h.begin(), h.end());
  }
  const size_t first = b.mesh().positions.size();
  Plate(b, outline, holes, p.height, p.inset, p.border);
  // Built in XY with its depth along Z; turned so that the outline lies in XZ and the depth is Y.
  Mesh& m = b.mesh();
  for (size_t i = first; i < m.positions.size(); ++i) {
    m.positions[i] = Vec3(m.positions[i].x, -m.positions[i].z, m.positions[i].y);
    m.normals[i] = Vec3(m.normals[i].x, -m.normals[i].z, m.normals[i].y);
  }
}

}  // namespace

Mesh BuildShape(const ShapeParams& p) {
  MeshBuilder b;
  const int bs = std::max(1, p.bevelSegments);
  switch (p.kind) {
    case ShapeKind::Box:
      Box(b, p.size, p.bevel, p.bevelSegments);
      break;
    case ShapeKind::Plane:
    case ShapeKind::Quad: {
      const bool plane = p.kind == ShapeKind::Plane;
      const float hx = p.size.x * 0.5f, hy = (plane ? p.size.z : p.size.y) * 0.5f;
      const Vec3 n = plane ? Vec3(0, 1, 0) : Vec3(0, 0, -1);
      auto at = [&](float x, float y) { return plane ? Vec3(x, 0, y) : Vec3(x, y, 0); };
      uint32_t q[4];
      const Vec2 c[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int i = 0; i < 4; ++i)
        // A plane tiles in metres; a quad is a sign or a screen and shows its picture once.
        q[i] = b.Vertex(at(c[i].x * hx, c[i].y * hy), n,
                        plane ? Vec2((c[i].x + 1) * hx, (c[i].y + 1) * hy) : (c[i] + Vec2(1)) * 0.5f);
      b.Quad(q[0], q[1], q[2], q[3]);
      break;
    }
    case ShapeKind::Cylinder: {
      const float r = p.radius, h = p.height * 0.5f, bv = std::clamp(p.bevel, 0.0f, std::min(r, h));
      std::vector<Vec2> prof = {{0, -h}, {r, -h}, {r, h}, {0, h}};
      Revolve(b, RoundCorners(prof, false, bv, bs), false, p.segments, p.arc);
      break;
    }
    case ShapeKind::Tube: {
      if (p.inset > 0 || p.border > 0) {
        TubePlate(b, p);
        break;
      }
      const float ro = p.radius, ri = std::clamp(p.innerRadius, 0.0f, ro), h = p.height * 0.5f;
      const float bv = std::clamp(p.bevel, 0.0f, std::min((ro - ri) * 0.5f, h));
      std::vector<Vec2> prof = {{ri, -h}, {ro, -h}, {ro, h}, {ri, h}};
      Revolve(b, RoundCorners(prof, true, bv, bs), true, p.segments, p.arc);
      break;
    }
    case ShapeKind::Sphere:
      Revolve(b, Arc({0, 0}, p.radius, -90, 90, std::max(2, p.rings)), false, p.segments, p.arc);
      break;
    case ShapeKind::Capsule: {
      const float r = p.radius, h = std::max(p.height * 0.5f - r, 0.0f);
      const int q = std::max(1, p.rings / 2);
      std::vector<Vec2> prof = Arc({0, -h}, r, -90, 0, q);
      for (const Vec2& v : Arc({0, h}, r, 0, 90, q)) prof.push_back(v);
      Revolve(b, prof, false, p.segments, p.arc);
      break;
    }
    case ShapeKind::Torus: {
      std::vector<Vec2> prof = Arc({p.radius, 0}, p.thickness, -90, 270, std::max(3, p.rings));
      prof.pop_back();
      Revolve(b, prof, true, p.segments, p.arc);
      break;
    }
    case ShapeKind::Lathe:
      if (p.profile.size() < 2) throw ScriptFailure("a lathe needs a profile of at least two points");
      Revolve(b, p.profile, false, p.segments, p.arc);
      break;
    case ShapeKind::Extrude:
      Extrude(b, p);
      break;
    case ShapeKind::Sweep:
      Sweep(b, p);
      break;
  }
  if (p.offset != Vec3(0))
    for (Vec3& v : b.mesh().positions) v += p.offset;
  return b.Take();
}

}  // namespace mw
