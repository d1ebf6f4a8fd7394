#include "walkthrough/seen.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/input.h"
#include "multiplayer/interaction_sync.h"
#include "surfaces/panel_overlaps.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {
bool TextShows(const UiText& t) { return t.isActiveAndEnabled() && t.color.a > 0.02f && !t.text.empty(); }
}  // namespace

std::string LastLine(const std::string& text) {
  const size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

std::vector<ShownPanel> ShownPanels(Body& body) {
  const int layers = surfaces::ScreenLayers(body.world());
  std::vector<ShownPanel> out;
  for (Canvas* c : body.AllOf<Canvas>()) {
    const Node& n = c->node();
    const bool seenLayer = layers == -1 || (n.layer() >= 0 && n.layer() < 32 && ((unsigned(layers) >> n.layer()) & 1u));
    if (!c->enabled() || !seenLayer) continue;
    ShownPanel p{c, {}, {}};
    for (UiButton* b : n.GetComponentsInChildren<UiButton>()) {
      if (!b->isActiveAndEnabled()) continue;
      std::string caption;
      for (UiText* t : b->node().GetComponentsInChildren<UiText>())
        if (TextShows(*t)) caption += (caption.empty() ? "" : " ") + t->text;
      p.buttons.push_back({&b->node(), caption});
    }
    for (UiText* t : n.GetComponentsInChildren<UiText>()) {
      if (!TextShows(*t) || t->node().GetComponentInParent<UiButton>()) continue;
      p.lines.push_back(t->text);
    }
    if (!p.lines.empty() || !p.buttons.empty()) out.push_back(std::move(p));
  }
  return out;
}

bool QuestionUp(Body& body, float near) {
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  for (const ShownPanel& p : ShownPanels(body)) {
    if (p.buttons.size() < 2 || glm::length(p.canvas->node().position() - eye) > near) continue;
    for (const std::string& line : p.lines) {
      const std::string last = LastLine(line);
      if (!last.empty() && last.back() == '?') return true;
    }
  }
  return false;
}

bool SameShape(const Mesh& a, const Mesh& b) {
  if (&a == &b) return true;
  if (a.vertexCount() != b.vertexCount() || a.indices.size() != b.indices.size()) return false;
  return glm::length(a.bounds.size() - b.bounds.size()) < 0.002f;
}

std::vector<GhostOf> GhostsLike(Sight& eyes, const Node& n) {
  std::vector<Drawn> pieces;
  for (const Drawn& d : eyes.PiecesOf(n))
    if (!d.translucent) pieces.push_back(d);
  std::vector<GhostOf> out;
  for (const Drawn& g : eyes.drawn()) {
    if (!g.translucent || Under(g.node, n)) continue;
    for (const Drawn& p : pieces)
      if (SameShape(*g.mesh, *p.mesh)) {
        out.push_back({g, p});
        break;
      }
  }
  return out;
}

bool LooksLikeRod(Sight& eyes, const Node& n) {
  Bounds b;
  for (const Drawn& d : eyes.PiecesOf(n)) b.Add(d.bounds());
  if (b.empty()) return false;
  Vec3 s = b.size();
  std::sort(&s[0], &s[0] + 3);
  return s[2] > 0.8f && s[1] < 0.12f;
}

namespace {
// What was seen glowing, in the order first seen; a thing gone is forgotten.
struct Glowed {
  Ref<Node> node;
  Vec3 at{0};
  double when = 0;
};
std::vector<Glowed>& Glows(World& w) {
  static WorldLocal<std::vector<Glowed>> glows;
  return glows.In(w);
}
}  // namespace

void RememberGlow(Body& body) {
  Sight& eyes = body.sight();
  auto& glows = Glows(body.world());
  std::erase_if(glows, [](const Glowed& g) { return !g.node.valid(); });
  for (const Drawn& d : eyes.Glowing())
    if (!d.translucent && !OwnBody(body, *d.node) && eyes.Unhidden(*d.node)) {
      auto it = std::find_if(glows.begin(), glows.end(), [&](const Glowed& g) { return g.node == d.node; });
      if (it == glows.end()) it = glows.insert(glows.end(), Glowed{d.node});
      it->at = d.bounds().center(), it->when = body.world().time();
    }
  // And what the eyes saw glow meanwhile, while the trainee was busy with something else (a
  // question put to it while the jam it asks about pulsed beside it).
  const Node* last = nullptr;
  for (const Drawn& d : eyes.drawn()) {
    if (d.translucent || d.node == last || OwnBody(body, *d.node)) continue;
    last = d.node;
    const double seen = eyes.SeenGlowingAt(*d.node);
    if (seen < 0) continue;
    auto it = std::find_if(glows.begin(), glows.end(), [&](const Glowed& g) { return g.node == d.node; });
    if (it == glows.end()) it = glows.insert(glows.end(), Glowed{d.node});
    if (seen >= it->when) it->at = d.bounds().center(), it->when = seen;
  }
}

std::vector<GlowSeen> GlowedLately(Body& body, double seconds) {
  Sight& eyes = body.sight();
  const double now = body.world().time();
  std::vector<GlowSeen> out;
  for (const Glowed& g : Glows(body.world()))
    if (Node* n = g.node.tryGet(); n && now - g.when <= seconds && eyes.IsDrawn(*n)) out.push_back({n, g.at, g.when});
  // The latest first; of those seen at once, the first seen first.
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return out[a].when != out[b].when ? out[a].when > out[b].when : a < b; });
  std::vector<GlowSeen> sorted;
  for (size_t i : order) sorted.push_back(out[i]);
  return sorted;
}

std::string English(const std::string& text) {
  const std::string dot = "\u00b7 ";
  const size_t at = text.rfind(dot);
  return at == std::string::npos ? text : text.substr(at + dot.size());
}

void StandBefore(Body& body, const Canvas& panel) {
  Trainee& t = body.trainee();
  const Node& n = panel.node();
  const Vec3 at = n.position();
  // A panel faces its own -Z.
  Vec3 face = n.rotation() * Vec3(0, 0, -1);
  face.y = 0;
  if (glm::length(face) < 1e-3f) return;
  face = glm::normalize(face);
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  Vec3 from = eye - at;
  from.y = 0;
  const float d = glm::length(from);
  const bool placed = d > 0.6f && d < 1.2f && glm::dot(from / d, face) > std::cos(glm::radians(35.0f));
  // The eyes a little above the panel's middle, within a person's height over the floor; where
  // they already see it well, they stay, and only the hands come back from it to rest (a hand
  // left in a panel's buttons holds them down).
  Vec3 local = placed ? t.posture().head : t.ToPlayArea(at + face * 0.75f);
  if (!placed) local.y = std::clamp(t.ToPlayArea(at).y + 0.1f, 0.8f, 1.75f);
  const Vec3 look = t.ToPlayArea(at) - local;
  const Quat facing = glm::quatLookAtLH(glm::normalize(look), Vec3(0, 1, 0));
  if (!placed) body.Note("stand before " + n.name());
  t.MoveTo([&] {
    Posture p = t.posture();
    p.head = local;
    p.look = facing;
    p.right = local + facing * Vec3(0.2f, -0.5f, 0.05f);
    p.left = local + facing * Vec3(-0.2f, -0.6f, 0.05f);
    return p;
  });
}

bool PressShown(Body& body, Node& button) {
  auto* rect = button.GetComponent<UiRect>();
  Canvas* canvas = rect ? rect->canvas() : nullptr;
  Interactor* hand = body.RightHand();
  if (!canvas || !hand || !button.activeInHierarchy()) return false;
  canvas->Layout();
  const UiBox box = rect->box();
  // The finger goes to a point of the button by a way that nothing drawn stands in.
  const Vec3 from = hand->node().position();
  const auto clear = [&](const Vec3& to) { return body.sight().WayClear(from, to, canvas->node()); };
  static const Vec2 kWhere[] = {{0.5f, 0.5f}, {0.5f, 0.8f}, {0.5f, 0.2f},   {0.25f, 0.75f}, {0.75f, 0.75f},
                                {0.2f, 0.5f}, {0.8f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}};
  for (const Vec2& f : kWhere) {
    const Vec3 at = canvas->CanvasToWorld(box.min + box.size() * f);
    if (!clear(at)) continue;
    if (f == kWhere[0]) return body.trainee().Press(button);
    body.trainee().PointAndSelect(hand->node(), at);
    return true;
  }
  return body.trainee().Press(button);
}

namespace {
bool InViewCone(const Pose& head, const Vec3& p) {
  const Vec3 to = p - head.position;
  const float l = glm::length(to);
  return l > 1e-3f && glm::dot(to / l, head.forward()) >= std::cos(glm::radians(Sight::kHalfView));
}
// Whether a stretch of the line from `a` to `b` lies in the eyes' field of view.
bool StretchInView(const Pose& head, const Vec3& a, const Vec3& b) {
  for (int i = 0; i <= 8; ++i)
    if (InViewCone(head, glm::mix(a, b, i / 8.0f))) return true;
  return false;
}
// What the trainee last saw of its ray, and this frame's answer.
struct RaySeen {
  int64_t frame = -1;
  RayPointer* now = nullptr;
  Ref<RayPointer> last;   // the pointer whose straight line was last seen; empty when seen without one
  double knownAt = -100;  // when the line, or where the hand points without one, was last in view
};
WorldLocal<RaySeen>& RaysSeen() {
  static WorldLocal<RaySeen> seen;
  return seen;
}
}  // namespace

RayPointer* ShownRay(Body& body) {
  World& w = body.world();
  RaySeen& r = RaysSeen().In(w);
  if (r.frame == w.frame()) return r.now;
  r.frame = w.frame();
  XrInput& in = w.Get<XrInput>();
  const Pose head = in.headWorld(), aim = in.aimWorld(Hand::Right);
  // The line a pointer of the right hand draws, as the screen draws it: its points, shown.
  bool known = false;
  for (RayPointer* p : body.AllOf<RayPointer>()) {
    const PointerRenderer* line = p->pointerRenderer.tryGet();
    if (p->hand != Hand::Right || !line || !line->visible || line->points.size() < 2) continue;
    const std::vector<Vec3>& at = line->points;
    bool inView = false;
    for (size_t i = 1; i < at.size() && !inView; ++i) inView = StretchInView(head, at[i - 1], at[i]);
    if (!inView) continue;
    // Straight, or bending as it falls (the teleport's curve).
    const Vec3 dir = at.back() - at.front();
    bool straight = glm::length(dir) > 1e-3f;
    for (size_t i = 1; i + 1 < at.size() && straight; ++i) {
      const Vec3 to = at[i] - at.front();
      straight = glm::length(to - glm::normalize(dir) * glm::dot(to, glm::normalize(dir))) < 0.01f;
    }
    known = true;
    r.last = straight ? Ref<RayPointer>(p) : Ref<RayPointer>();
    if (straight) break;
  }
  // No line where the hand points, and that is in view: no ray.
  if (!known && StretchInView(head, aim.position + aim.forward() * 0.3f, aim.position + aim.forward() * 3.0f)) {
    known = true;
    r.last.reset();
  }
  if (known) r.knownAt = w.time();
  r.now = r.last.tryGet();
  return r.now;
}

bool RayOutLookingAtHand(Body& body) {
  if (ShownRay(body)) return true;
  RaySeen& r = RaysSeen().In(body.world());
  if (body.world().time() - r.knownAt < 3) return false;
  const Pose aim = body.world().Get<XrInput>().aimWorld(Hand::Right);
  body.Note("look at the hand");
  body.LookAt(aim.position + aim.forward() * 1.5f);
  body.Step(1);
  return ShownRay(body) != nullptr;
}

RayPointer* LookForRay(Body& body, const Vec3& toward) {
  if (RayPointer* ray = ShownRay(body)) return ray;
  RaySeen& r = RaysSeen().In(body.world());
  if (body.world().time() - r.knownAt < 3) return nullptr;
  body.Note("look for the ray");
  body.LookAt(toward);
  HoldOutToward(body, toward);
  body.trainee().AimAt(toward);
  body.Step(1);
  return ShownRay(body);
}

bool OwnBody(Body& body, const Node& n) {
  Node* rig = body.world().Get<XrInput>().origin();
  if (rig && Under(&n, *rig->root())) return true;
  // In a session, the rig the others see, which moves with the trainee's own head and hands.
  const SharedRig* shared = body.world().Find<SharedRig>();
  const Node* seenBy = shared ? shared->copy.tryGet() : nullptr;
  return seenBy && Under(&n, *seenBy);
}

bool RoomSized(const Drawn& d) {
  const Vec3 size = d.bounds().size();
  return std::max({size.x, size.y, size.z}) > 3.0f;
}

bool FloorSeenAt(Sight& eyes, const Vec3& feet) {
  // Something drawn whose top lies at the feet; not a person standing there (another
  // participant's boots, a co-worker's).
  const auto under = [&](float x, float z) {
    for (const Drawn& f : eyes.drawn())
      if (x >= f.box.min.x && x <= f.box.max.x && z >= f.box.min.z && z <= f.box.max.z &&
          std::abs(f.box.max.y - feet.y) < 0.15f && !eyes.OfAPerson(f))
        return true;
    return false;
  };
  // Under the feet, or on both sides of them: a gap between two boards is stood across, an edge is not.
  constexpr float kFoot = 0.05f;
  return under(feet.x, feet.z) || (under(feet.x - kFoot, feet.z) && under(feet.x + kFoot, feet.z)) ||
         (under(feet.x, feet.z - kFoot) && under(feet.x, feet.z + kFoot));
}

namespace {
constexpr float kKnee = 0.55f;  // just above what a body steps over
constexpr float kSide = 0.1f;   // half a body's width, a little drawn in: a body brushes past
constexpr float kRise = 0.2f;   // between the heights looked along
}  // namespace

bool WaySeenClear(Sight& eyes, const Vec3& from, const Vec3& to, float height) {
  const Vec3 up(0, 1, 0);
  Vec3 flat = to - from;
  flat.y = 0;
  const float length = glm::length(flat);
  if (length < 1e-3f) return RoomSeenAt(eyes, to, height);
  const Vec3 ahead = flat / length, side(ahead.z, 0, -ahead.x);
  // Along the way, at the body's middle and at its sides, from the knees to the eyes, up to
  // where its front will be when it stands there.
  const Vec3 end = to + ahead * DesktopInput::kBodyRadius;
  for (float h = kKnee; h <= height + 1e-3f; h += kRise)
    for (float s : {-kSide, 0.0f, kSide})
      if (eyes.SolidBetween(from + side * s + up * h, end + side * s + up * h)) return false;
  // And looking down on it, for what lies across it between the heights (a table's top).
  for (float t = 0.15f; t <= length + DesktopInput::kBodyRadius; t += 0.15f) {
    const Vec3 at = from + ahead * t;
    if (eyes.SolidBetween(at + up * height, at + up * kKnee)) return false;
  }
  return true;
}

bool RoomSeenAt(Sight& eyes, const Vec3& feet, float height) {
  const Vec3 up(0, 1, 0), r = Vec3(DesktopInput::kBodyRadius, 0, 0), f = Vec3(0, 0, DesktopInput::kBodyRadius);
  if (eyes.SolidBetween(feet + up * height, feet + up * kKnee)) return false;
  for (float h = kKnee; h <= height + 1e-3f; h += kRise)
    if (eyes.SolidBetween(feet - r + up * h, feet + r + up * h) ||
        eyes.SolidBetween(feet - f + up * h, feet + f + up * h))
      return false;
  return true;
}

}  // namespace mw::walkthrough
