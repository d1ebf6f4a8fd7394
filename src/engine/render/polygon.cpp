// Ear clipping, with holes joined to the outline by bridges (a hole's rightmost point to a
// visible outline point), as for the cap of an I-section or a perforated plate.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/render/shape.h"

namespace mw {
namespace {

double Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double SignedArea(const std::vector<Vec2>& pts, const std::vector<uint32_t>& idx) {
  double a = 0;
  for (size_t i = 0; i < idx.size(); ++i) {
    const Vec2& p = pts[idx[i]];
    const Vec2& q = pts[idx[(i + 1) % idx.size()]];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return a * 0.5;
}

bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Splices `hole` (clockwise) into `poly` (counter-clockwise) through a bridge.
bool Bridge(const std::vector<Vec2>& pts, std::vector<uint32_t>& poly, const std::vector<uint32_t>& hole) {
  size_t mi = 0;
  for (size_t i = 1; i < hole.size(); ++i)
    if (pts[hole[i]].x > pts[hole[mi]].x) mi = i;
  const Vec2 m = pts[hole[mi]];
  // Nearest edge crossed by the ray from m towards +x.
  double bestX = INFINITY;
  size_t bestEdge = SIZE_MAX;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2& a = pts[poly[i]];
    const Vec2& b = pts[poly[(i + 1) % poly.size()]];
    if (a.y == b.y || std::min(a.y, b.y) > m.y || std::max(a.y, b.y) < m.y) continue;
    const double x = a.x + (static_cast<double>(m.y) - a.y) * (static_cast<double>(b.x) - a.x) / (b.y - a.y);
    if (x >= m.x && x < bestX) {
      bestX = x;
      bestEdge = i;
    }
  }
  if (bestEdge == SIZE_MAX) return false;
  const size_t ia = bestEdge, ib = (bestEdge + 1) % poly.size();
  size_t pi = pts[poly[ia]].x > pts[poly[ib]].x ? ia : ib;
  const Vec2 hit{static_cast<float>(bestX), m.y};
  // A reflex outline point inside (m, hit, p) would block the bridge: take the one nearest the ray.
  const Vec2 p0 = pts[poly[pi]];
  double bestAngle = INFINITY;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2& q = pts[poly[i]];
    if (i == pi || q.x < m.x) continue;
    const Vec2& prev = pts[poly[(i + poly.size() - 1) % poly.size()]];
    const Vec2& next = pts[poly[(i + 1) % poly.size()]];
    if (Cross(prev, q, next) > 0) continue;  // convex
    const bool inside = p0.y > m.y ? InTriangle(q, m, hit, p0) : InTriangle(q, m, p0, hit);
    if (!inside) continue;
    const double ang = std::atan2(std::abs(q.y - m.y), q.x - m.x);
    if (ang < bestAngle) {
      bestAngle = ang;
      pi = i;
    }
  }
  std::vector<uint32_t> out;
  out.reserve(poly.size() + hole.size() + 2);
  out.insert(out.end(), poly.begin(), poly.begin() + static_cast<long>(pi) + 1);
  for (size_t k = 0; k <= hole.size(); ++k) out.push_back(hole[(mi + k) % hole.size()]);
  out.push_back(poly[pi]);
  out.insert(out.end(), poly.begin() + static_cast<long>(pi) + 1, poly.end());
  poly = std::move(out);
  return true;
}

}  // namespace

std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& outline,
                                         const std::vector<std::vector<Vec2>>& holes) {
  std::vector<Vec2> pts = outline;
  std::vector<uint32_t> poly(outline.size());
  std::iota(poly.begin(), poly.end(), 0u);
  if (poly.size() < 3) return {};
  if (SignedArea(pts, poly) < 0) std::reverse(poly.begin(), poly.end());
  std::vector<std::vector<uint32_t>> hs;
  for (const auto& h : holes) {
    if (h.size() < 3) continue;
    std::vector<uint32_t> idx(h.size());
    for (size_t i = 0; i < h.size(); ++i) idx[i] = static_cast<uint32_t>(pts.size() + i);
    pts.insert(pts.end(), h.begin(), h.end());
    if (SignedArea(pts, idx) > 0) std::reverse(idx.begin(), idx.end());
    hs.push_back(std::move(idx));
  }
  // Rightmost holes first, so later bridges cannot cross earlier ones.
  auto maxX = [&](const std::vector<uint32_t>& h) {
    float x = -INFINITY;
    for (uint32_t i : h) x = std::max(x, pts[i].x);
    return x;
  };
  std::sort(hs.begin(), hs.end(), [&](auto& a, auto& b) { return maxX(a) > maxX(b); });
  for (const auto& h : hs)
    if (!Bridge(pts, poly, h)) return {};

  std::vector<uint32_t> tris;
  tris.reserve((poly.size() - 2) * 3);
  // Each round clips an ear or drops a flat corner, so the outline's first length bounds them.
  const size_t rounds = poly.size() * 4;
  size_t guard = 0;
  while (poly.size() > 3 && guard < rounds) {
    bool clipped = false;
    for (size_t i = 0; i < poly.size(); ++i) {
      const size_t ip = (i + poly.size() - 1) % poly.size(), in = (i + 1) % poly.size();
      const Vec2 &a = pts[poly[ip]], &b = pts[poly[i]], &c = pts[poly[in]];
      const double cr = Cross(a, b, c);
      if (cr <= 1e-14) continue;  // reflex or flat
      bool ear = true;
      for (size_t k = 0; k < poly.size() && ear; ++k) {
        if (k == ip || k == i || k == in) continue;
        const Vec2& q = pts[poly[k]];
        // Bridge duplicates sit on the triangle's corners and do not block it.
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) ear = false;
      }
      if (!ear) continue;
      tris.insert(tris.end(), {poly[ip], poly[i], poly[in]});
      poly.erase(poly.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) {
      // Only flat corners left: drop one and go on.
      bool dropped = false;
      for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 &a = pts[poly[(i + poly.size() - 1) % poly.size()]], &b = pts[poly[i]],
                   &c = pts[poly[(i + 1) % poly.size()]];
        if (std::abs(Cross(a, b, c)) <= 1e-14) {
          poly.erase(poly.begin() + static_cast<long>(i));
          dropped = true;
          break;
        }
      }
      if (!dropped) return {};
    }
    ++guard;
  }
  if (poly.size() == 3 && Cross(pts[poly[0]], pts[poly[1]], pts[poly[2]]) > 1e-14)
    tris.insert(tris.end(), {poly[0], poly[1], poly[2]});
  return tris;
}

}  // namespace mw
