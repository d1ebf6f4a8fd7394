#include "walkthrough/sight.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/animation/blend_shapes.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/input.h"
#include "multiplayer/interaction_sync.h"
#include "surfaces/panel_overlaps.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {
// How often what glows is looked over, and how long a pulse seen is remembered.
constexpr double kGlowEvery = 0.2, kGlowMemory = 2.0, kLongAway = 10.0;
// The pieces of one thing whose lines of sight are tried, at most.
constexpr size_t kRayPieces = 4;

// The point of triangle abc nearest p.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Whether the segment from `o` along `d`, up to the fraction `until` of it, passes through `b`.
bool SegmentHitsBox(const Vec3& o, const Vec3& d, float until, const Bounds& b) {
  float lo = 0, hi = until;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
      continue;
    }
    float t0 = (b.min[i] - o[i]) / d[i], t1 = (b.max[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0), hi = std::min(hi, t1);
    if (lo > hi) return false;
  }
  return true;
}

// The same for triangle abc, by its front face only: the scene is drawn with back faces culled,
// so an eye inside a closed shape (a co-worker's head where both stand) sees out through it.
// The front is the side the winding's cross product points to (outwards), as the renderer has it.
bool SegmentHitsTriangle(const Vec3& o, const Vec3& d, float until, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(d, e2);
  const float det = glm::dot(e1, pv);  // -d . (e1 x e2): above zero where d meets the front face
  if (det < 1e-12f) return false;
  const float inv = 1 / det;
  const Vec3 tv = o - a;
  const float u = glm::dot(tv, pv) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 qv = glm::cross(tv, e1);
  const float v = glm::dot(d, qv) * inv;
  if (v < 0 || u + v > 1) return false;
  const float t = glm::dot(e2, qv) * inv;
  return t > 1e-4f && t < until;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }
}  // namespace

Bounds Drawn::bounds() const { return local.Transformed(node->localToWorld()); }

uint64_t Sight::ShapeOf(const std::shared_ptr<const Mesh>& mesh) {
  auto [it, fresh] = shapes_.try_emplace(mesh.get());
  if (!fresh && it->second.mesh.lock() == mesh) return it->second.key;
  // Counts and extent to the millimetre: a copy of a mesh has them all alike.
  uint64_t h = 0xcbf29ce484222325ull;
  h = Mix(h, mesh->positions.size());
  h = Mix(h, mesh->indices.size());
  const Vec3 size = mesh->bounds.max - mesh->bounds.min;
  for (int i = 0; i < 3; ++i) h = Mix(h, static_cast<uint64_t>(std::llround(size[i] * 1000.0f)));
  it->second = {mesh, h};
  return h;
}

void Sight::Visit(Node* n, int layers) {
  if (!n->activeInHierarchy()) return;
  const size_t first = drawn_.size();
  Renderer* r = nullptr;
  MeshSource* src = nullptr;
  for (auto& c : n->components()) {
    if (!c->enabled() || !c->created()) continue;
    if (auto* x = dynamic_cast<Renderer*>(c.get())) r = x;
    if (auto* x = dynamic_cast<MeshSource*>(c.get())) src = x;
  }
  const bool seenLayer =
      layers == -1 || (n->layer() >= 0 && n->layer() < 32 && ((unsigned(layers) >> n->layer()) & 1u));
  if (r && src && seenLayer)
    if (auto mesh = src->mesh(); mesh && !mesh->indices.empty()) {
      const std::vector<Material*> ms = r->sharedMaterials();
      bool shown = ms.empty(), translucent = !ms.empty();
      for (const Material* m : ms) {
        if (!m) continue;
        auto [it, fresh] = looks_.try_emplace(m);
        if (fresh) {
          const SurfaceLook look = LookOf(*m);
          it->second = {look.baseColor.a < 0.02f || (look.dirtOnly && look.dirt <= 0.001f), look.transparent};
        }
        shown = shown || !it->second.clear;
        translucent = translucent && it->second.translucent;
      }
      if (shown) {
        // A mesh its blend shapes bend is seen as it is drawn.
        Bounds local = mesh->bounds;
        if (const BlendShapeSet* bends = BendingShapes(*n, dynamic_cast<mw::Shape*>(src))) {
          Bent& b = bent_[r];
          if (b.mesh != mesh.get() || b.version != bends->version() || b.local.empty()) {
            b = {mesh.get(), bends->version(), {}};
            for (const Vec3& p : BentPositions(*mesh, *bends, dynamic_cast<mw::Shape*>(src))) b.local.Add(p);
          }
          local = b.local;
        }
        drawn_.push_back({n, r, mesh.get(), ShapeOf(mesh), translucent, local.Transformed(n->localToWorld()), local});
      }
    }
  for (Node* c : n->children()) Visit(c, layers);
  under_[n] = {first, drawn_.size()};
}

void Sight::Refresh() {
  if (frame_ == w_.frame()) return;
  frame_ = w_.frame();
  drawn_.clear();
  under_.clear();
  looks_.clear();
  people_.clear();
  if (shapes_.size() > 4096) shapes_.clear();  // meshes remade as they bend
  const int layers = surfaces::ScreenLayers(w_);
  for (Node* r : w_.roots()) Visit(r, layers);
}

const std::vector<Drawn>& Sight::drawn() {
  Refresh();
  return drawn_;
}

void Sight::ScanGlow() {
  if (glowScan_ >= 0 && w_.time() - glowScan_ < kGlowEvery) return;
  glowScan_ = w_.time();
  for (const Drawn& d : drawn()) {
    float e = 0;
    for (const Material* m : d.renderer->sharedMaterials())
      if (m && m->HasColor("_EmissionColor")) {
        const Color c = m->GetColor("_EmissionColor");
        e += c.r + c.g + c.b;
      }
    Glow& g = glow_[d.renderer];
    // What went dark while the eyes were elsewhere a long while (a pulse stopped behind the
    // trainee's back while the voice spoke on) is dark now, not seen to change; what lit up
    // meanwhile is.
    const bool away = w_.time() - g.sampled > kLongAway;
    if (g.last >= 0 && std::abs(e - g.last) > 0.03f && (!away || e > g.last)) g.changed = w_.time();
    g.last = e;
    g.sampled = w_.time();
  }
  NoteInView();
}

void Sight::NoteInView() {
  const Pose head = w_.Get<XrInput>().headWorld();
  const float cosHalf = std::cos(glm::radians(kHalfView));
  const Node* last = nullptr;
  for (const Drawn& d : drawn()) {
    if (d.translucent || d.node == last) continue;
    auto it = glow_.find(d.renderer);
    if (it == glow_.end() || w_.time() - it->second.changed >= kGlowMemory) continue;
    const Vec3 to = d.box.center() - head.position;
    const float l = glm::length(to);
    if (l > 1e-3f && glm::dot(to / l, head.forward()) < cosHalf) continue;
    last = d.node;
    // Seen as Unhidden sees: a thing partly in sight (a key half behind the ring it sits on).
    if (RayReaches(head.position, Sight::SurfacePoint(d), *d.node) ||
        RayReaches(head.position, d.box.center(), *d.node) || Unhidden(*d.node))
      sighted_[d.node] = w_.time();
  }
}

std::vector<Drawn> Sight::GlowingSeen() {
  // Where a glow was seen is remembered a while: a person turns back to it.
  constexpr double kRemember = 20;
  std::vector<Drawn> out;
  for (const Drawn& d : Glowing())
    if (auto it = sighted_.find(d.node); it != sighted_.end() && w_.time() - it->second < kRemember) out.push_back(d);
  return out;
}

double Sight::SeenGlowingAt(const Node& n) {
  auto it = sighted_.find(&n);
  return it == sighted_.end() ? -1 : it->second;
}

void Sight::LookRound(Trainee& body) {
  const Pose head = w_.Get<XrInput>().headWorld();
  Vec3 ahead = head.forward();
  ahead.y = 0;
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0, 0, 1);
  // Put elsewhere on the way round (a teleport), it stops: the places it meant to look at stand
  // round where it was, not where it is.
  const int teleports = w_.Get<XrInput>().teleports();
  const auto moved = [&] { return w_.Get<XrInput>().teleports() != teleports; };
  for (int k = 1; k <= 6; ++k) {
    const Vec3 dir = AngleAxis(60.0f * static_cast<float>(k), Vec3(0, 1, 0)) * ahead;
    body.LookAt(head.position + dir * 2.0f + Vec3(0, -0.7f, 0));
    if (moved()) return;
    body.Frames(6);
    glowScan_ = -1;
    ScanGlow();
    if (moved()) return;
  }
  // And back to where it looked before; from over its head (a ring it fitted overhead), down
  // to ahead, as a person waiting for what comes next rests the eyes.
  if (head.forward().y <= 0)
    body.LookAt(head.position + head.forward() * 2.0f);
  else
    body.LookAt(head.position + ahead * 2.0f - Vec3(0, 2.0f * std::tan(glm::radians(DesktopInput::kStartPitch)), 0));
}

bool Sight::LooksLikeCloth(const Node& n) {
  const std::span<const Drawn> pieces = PiecesOf(n);
  if (pieces.empty()) return false;
  Bounds all;
  for (const Drawn& d : pieces) {
    if (d.translucent) return false;
    for (const Material* m : d.renderer->sharedMaterials()) {
      if (!m) continue;
      const SurfaceLook look = LookOf(*m);
      if (look.roughness < 0.9f || look.metallic > 0.2f || !look.baseMap || look.dirtOnly) return false;
    }
    all.Add(d.box);
  }
  // Folded or crumpled, still a hand's size; laid flat, no thicker than a few layers.
  const Vec3 s = all.size();
  const float most = std::max({s.x, s.y, s.z}), least = std::min({s.x, s.y, s.z});
  return most <= 0.35f && least <= 0.06f;
}

bool Sight::DrawnWhole(const Node& n) {
  for (const Drawn& d : PiecesOf(n)) {
    const Vec3 shape = d.mesh->bounds.size(), drawn = d.local.size();
    for (int i = 0; i < 3; ++i)
      if (shape[i] > 0.001f && drawn[i] < 0.5f * shape[i]) return false;
  }
  return true;
}

bool Sight::Glows(const Node& n) {
  ScanGlow();
  for (const Drawn& d : PiecesOf(n))
    if (auto it = glow_.find(d.renderer); it != glow_.end() && w_.time() - it->second.changed < kGlowMemory)
      return true;
  return false;
}

std::vector<Drawn> Sight::Glowing() {
  ScanGlow();
  std::vector<Drawn> out;
  for (const Drawn& d : drawn())
    if (auto it = glow_.find(d.renderer); it != glow_.end() && w_.time() - it->second.changed < kGlowMemory)
      out.push_back(d);
  return out;
}

std::span<const Drawn> Sight::PiecesOf(const Node& n) {
  Refresh();
  auto it = under_.find(&n);
  if (it == under_.end()) return {};
  return std::span<const Drawn>(drawn_).subspan(it->second.first, it->second.second - it->second.first);
}

Vec3 Sight::SurfacePoint(const Drawn& d) { return SurfacePoint(d, d.box.center()); }

Vec3 Sight::SurfacePoint(const Drawn& d, const Vec3& middle) {
  const Mat4 toWorld = d.node->localToWorld();
  const std::vector<Vec3>& p = d.mesh->positions;
  const std::vector<uint32_t>& ix = d.mesh->indices;
  // In the world's metres: a piece may be scaled unevenly.
  Vec3 best = middle;
  float nearest = -1;
  for (size_t i = 0; i + 2 < ix.size(); i += 3) {
    const Vec3 a = Vec3(toWorld * Vec4(p[ix[i]], 1)), b = Vec3(toWorld * Vec4(p[ix[i + 1]], 1)),
               c = Vec3(toWorld * Vec4(p[ix[i + 2]], 1));
    const Vec3 q = ClosestOnTriangle(middle, a, b, c);
    const float far = glm::length(q - middle);
    if (nearest < 0 || far < nearest) nearest = far, best = q;
  }
  return best;
}

Vec3 Sight::MiddleOf(const Node& n) {
  Bounds b;
  for (const Drawn& d : PiecesOf(n)) b.Add(d.box);
  return b.empty() ? n.position() : b.center();
}

bool Sight::Figure(std::span<const Drawn> pieces, const Bounds& all) {
  const Vec3 size = all.size();
  if (pieces.size() < 8 || size.y < 1.2f || size.y > 2.5f) return false;
  for (const Drawn& head : pieces) {
    // A head: round, the size of one, at the top, a metre and more above the feet.
    const Vec3 h = head.box.size();
    const float most = std::max({h.x, h.y, h.z}), least = std::min({h.x, h.y, h.z});
    if (least < 0.12f || most > 0.45f || most > 1.8f * least) continue;
    if (head.box.min.y < all.min.y + 1.0f || head.box.max.y < all.max.y - 0.45f) continue;
    // Under it a body, down to the feet: something of it at every height, near the head's line.
    const Vec3 c = head.box.center();
    const auto near = [&](const Drawn& p, float lo, float hi) {
      const Vec3 m = p.box.center();
      return p.box.max.y >= lo && p.box.min.y <= hi && std::hypot(m.x - c.x, m.z - c.z) < 0.45f;
    };
    bool body = true;
    for (float y = all.min.y; y < head.box.min.y && body; y += 0.3f)
      body = std::any_of(pieces.begin(), pieces.end(), [&](const Drawn& p) { return near(p, y, y + 0.3f); });
    // And a chest under the head, as broad as one each way: not a lamp's pole or a post.
    Bounds chest;
    for (const Drawn& p : pieces)
      if (near(p, head.box.min.y - 0.5f, head.box.min.y - 0.25f)) chest.Add(p.box);
    const Vec3 broad = chest.size();
    if (body && std::min(broad.x, broad.z) >= 0.2f && std::max(broad.x, broad.z) <= 1.0f) return true;
  }
  return false;
}

bool Sight::OfAPerson(const Drawn& d) {
  Refresh();
  auto [it, fresh] = people_.try_emplace(d.node, false);
  if (!fresh) return it->second;
  // Up from the piece, the things it is part of, as long as they stay a person's size.
  for (const Node* at = d.node; at; at = at->parent()) {
    const std::span<const Drawn> pieces = PiecesOf(*at);
    Bounds all;
    for (const Drawn& p : pieces) all.Add(p.box);
    if (!PersonSized(all.size())) break;
    if (Figure(pieces, all)) return it->second = true;
  }
  return false;
}

bool Sight::RayReaches(const Vec3& eye, const Vec3& point, const Node& n, bool throughPeople) {
  return !SolidOn(eye, point, &n, 0.08f, throughPeople);
}

bool Sight::SolidBetween(const Vec3& a, const Vec3& b) {
  Refresh();
  return SolidOn(a, b, nullptr, 0, false);
}

bool Sight::SolidOn(const Vec3& eye, const Vec3& point, const Node* n, float shortBy, bool throughPeople) {
  if (glm::length(point - eye) < 0.05f) return false;
  return SolidAlong(eye, point, shortBy, [&](const Drawn& o) {
    return (n && (Under(o.node, *n) || Under(n, *o.node))) || (throughPeople && OfAPerson(o));
  });
}

bool Sight::SolidAlong(const Vec3& eye, const Vec3& point, float shortBy,
                       const std::function<bool(const Drawn&)>& skip) {
  const Vec3 d = point - eye;
  const float far = glm::length(d);
  if (far < 1e-4f) return false;
  const Node* held[2] = {w_.Get<XrInput>().held(Hand::Left), w_.Get<XrInput>().held(Hand::Right)};
  Node* rig = w_.Get<XrInput>().origin();
  const Node* rigRoot = rig ? rig->root() : nullptr;
  // In a session the rig the others see moves with the trainee's own head and hands: its hands,
  // drawn where the trainee's are, are the trainee's own.
  const SharedRig* shared = w_.Find<SharedRig>();
  const Node* seenBy = shared ? shared->copy.tryGet() : nullptr;
  // Along the line from the eye, up to a little short of the point (a surface it lies on).
  const float until = 1 - shortBy / far;
  for (const Drawn& o : drawn_) {
    if (o.translucent || !SegmentHitsBox(eye, d, until, o.box)) continue;
    const Node* at = o.node;
    // The trainee's own body and what its hands hold do not hide anything.
    if ((rigRoot && Under(at, *rigRoot)) || (seenBy && Under(at, *seenBy))) continue;
    if ((held[0] && Under(at, *held[0])) || (held[1] && Under(at, *held[1]))) continue;
    if (skip(o)) continue;
    // Into the piece's own space, where its triangles are.
    const Mat4 toLocal = glm::inverse(at->localToWorld());
    const Vec3 from = Vec3(toLocal * Vec4(eye, 1)), along = Vec3(toLocal * Vec4(d, 0));
    const std::vector<Vec3>& p = o.mesh->positions;
    const std::vector<uint32_t>& ix = o.mesh->indices;
    for (size_t i = 0; i + 2 < ix.size(); i += 3)
      if (SegmentHitsTriangle(from, along, until, p[ix[i]], p[ix[i + 1]], p[ix[i + 2]])) return true;
  }
  return false;
}

bool Sight::LiesAgainst(const Bounds& box, const std::function<bool(const Drawn&)>& besides) {
  Refresh();
  const Vec3 c = box.center(), half = box.size() * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 out(0);
      out[axis] = sign * (half[axis] + 0.02f);
      if (SolidAlong(c, c + out, 0, besides)) return true;
    }
  return false;
}

bool Sight::Unhidden(const Node& n) {
  Refresh();
  const Vec3 eye = w_.Get<XrInput>().headWorld().position;
  const std::span<const Drawn> pieces = PiecesOf(n);
  for (const Drawn& d : pieces.first(std::min(pieces.size(), kRayPieces))) {
    // Its surface nearest the middle of its box, and nearest the box's corners drawn in a
    // little: a thing partly in sight is seen.
    if (RayReaches(eye, SurfacePoint(d), n)) return true;
    const Vec3 c = d.box.center(), h = d.box.size() * 0.4f;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 to(corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z);
      if (RayReaches(eye, SurfacePoint(d, c + to), n)) return true;
    }
  }
  return false;
}

bool Sight::SeenOnApproach(Trainee& body, const Node& n, const Vec3& at) {
  if (Unhidden(n)) return true;
  auto [it, fresh] = approached_.try_emplace(&n, w_.time());
  if (!fresh && w_.time() - it->second < 5) return false;
  it->second = w_.time();
  body.ReachWith(at);
  return Unhidden(n);
}

bool Sight::InView(const Node& n) {
  const Pose head = w_.Get<XrInput>().headWorld();
  const float cosHalf = std::cos(glm::radians(kHalfView));
  for (const Drawn& d : PiecesOf(n)) {
    const Vec3 to = d.box.center() - head.position;
    const float l = glm::length(to);
    if (l < 1e-3f || glm::dot(to / l, head.forward()) >= cosHalf) return Unhidden(n);
  }
  return false;
}

std::vector<Drawn> Sight::GhostsOf(const Node& n) {
  std::vector<uint64_t> shapes;
  for (const Drawn& d : PiecesOf(n))
    if (!d.translucent) shapes.push_back(d.shape);
  std::vector<Drawn> out;
  if (shapes.empty()) return out;
  for (const Drawn& d : drawn_)
    if (d.translucent && std::find(shapes.begin(), shapes.end(), d.shape) != shapes.end() && !Under(d.node, n))
      out.push_back(d);
  const Vec3 eye = w_.Get<XrInput>().headWorld().position;
  std::sort(out.begin(), out.end(), [&](const Drawn& a, const Drawn& b) {
    return glm::length(a.box.center() - eye) < glm::length(b.box.center() - eye);
  });
  return out;
}

}  // namespace mw::walkthrough
