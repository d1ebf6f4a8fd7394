// Pointing: with the hand's ray shown, what is seen glowing is selected by pointing the ray at
// its surface and pulling the trigger; a panel's button that reads "Start" is pressed when the
// ray shows beside it; and a held cloth that still glows, with no dirt in sight, is put down.
#include <algorithm>
#include <map>
#include <set>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

bool IsDirt(const Drawn& d) {
  for (const Material* m : d.renderer->sharedMaterials())
    if (m && LookOf(*m).dirtOnly) return true;
  return false;
}

// Per run: when each thing was last selected (a person waits to see what a selection did), and
// what was pointed at last.
struct Pointed {
  ThingMemory<Node, double> at;
  Ref<Node> last;
  Vec3 lastAt{0};
  int reselected = 0;  // times pointed again at the last, since
  // The ray, once the trainee has looked round for a glow since it came out.
  std::set<const RayPointer*> lookedRound;
};
Pointed& Remembered(World& w) {
  static WorldLocal<Pointed> pointed;
  return pointed.In(w);
}

// Steps back from `target`, the way the trainee came, until the eyes are `apart` from it across
// the floor: a ray is pointed from a little way off, not from inside what it points at.
void StepBackFrom(Body& body, const Vec3& target, float apart) {
  Trainee& t = body.trainee();
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  Vec3 away = eye - target;
  away.y = 0;
  const float d = glm::length(away);
  if (d >= apart || d < 1e-3f) return;
  // Only onto floor seen to be there: something drawn whose top lies at the feet, under the
  // place stepped to (a step back off the boards would be a fall).
  const Vec3 local = t.ToPlayArea(eye + away / d * (apart - d));
  if (!FloorSeenAt(body.sight(), t.ToWorld(Vec3(local.x, 0, local.z)))) return;
  body.Note("step back");
  const Vec3 stand = local;
  t.MoveTo([&] {
    Posture p = t.posture();
    p.head = stand;
    p.right = stand + Vec3(0.18f, -0.45f, 0);
    p.left = stand + Vec3(-0.18f, -0.7f, 0);
    return p;
  });
}

}  // namespace

void HoldOutToward(Body& body, const Vec3& target) {
  // The hand held out before the chest towards what it points at, clear of what it rested on;
  // the feet stay where they are (a step towards it with every try would end at it).
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const Vec3 to = target - eye;
  if (glm::length(to) < 0.1f) return;
  Trainee& t = body.trainee();
  const Vec3 hand = t.ToPlayArea(eye + glm::normalize(to) * 0.45f + Vec3(0, -0.2f, 0));
  t.MoveTo([&] {
    Posture p = t.posture();
    p.right = hand;
    return p;
  });
}

bool SelectGlowing(Body& body) {
  RayPointer* ray = ShownRay(body);
  World& w = body.world();
  Pointed& p = Remembered(w);
  Sight& eyes = body.sight();
  // Something seen to glow and no ray seen a while: the hand is held out towards it to see.
  if (!ray)
    for (const Drawn& d : eyes.GlowingSeen())
      if (!d.translucent && !OwnBody(body, *d.node)) {
        ray = LookForRay(body, Sight::SurfacePoint(d));
        break;
      }
  if (!ray) {
    p.lookedRound.clear();
    return false;
  }
  Interactor* hand = body.RightHand();
  const Node* held = hand && hand->grabbedObject() ? &hand->grabbedObject()->node() : nullptr;
  std::vector<Drawn> glowing = eyes.GlowingSeen();
  // Nothing seen to glow as the ray comes out: the trainee looks round for it first.
  if (glowing.empty() && p.lookedRound.insert(ray).second) {
    body.Note("look round");
    eyes.LookRound(body.trainee());
    glowing = eyes.GlowingSeen();
  }
  // The ray is still out and nothing is seen to glow: a selection that went astray put the glow
  // out, and the trainee points again at what glowed, where it saw it.
  if (glowing.empty()) {
    Node* again = p.last.tryGet();
    if (!again || !eyes.IsDrawn(*again)) return false;
    auto last = p.at.find(again);
    if (last == p.at.end() || w.time() - last->second < 4.0) return false;
    // Twice at most: then the trainee looks round for where the glow went.
    if (p.reselected++ >= 2) return false;
    p.at[again] = w.time();
    body.Shot("reselect-" + again->name());
    body.Note("select " + again->name());
    HoldOutToward(body, p.lastAt);
    body.trainee().PointAndSelect(ray->node(), p.lastAt);
    return true;
  }
  // What is solid at its middle first, at its middle; a hollow thing (a rim, the vessel's shell)
  // after that.
  const auto hollow = [](const Drawn& d) {
    const Bounds box = d.bounds();
    const Vec3 size = box.size();
    return glm::distance(Sight::SurfacePoint(d), box.center()) > 0.15f * std::max({size.x, size.y, size.z});
  };
  std::vector<Drawn> solidFirst;
  for (bool second : {false, true})
    for (const Drawn& d : glowing)
      if (hollow(d) == second) solidFirst.push_back(d);
  glowing = std::move(solidFirst);
  for (const Drawn& d : glowing) {
    Node& n = *d.node;
    // What the hand holds is not pointed at, nor a ghost, dirt or a cloth.
    if (d.translucent || IsDirt(d) || !eyes.DrawnWhole(n) || eyes.LooksLikeCloth(n)) continue;
    bool inHand = false;
    for (const Node* at = &n; held && at && !inHand; at = at->parent()) inHand = at == held;
    if (inHand) continue;
    auto last = p.at.find(&n);
    if (last != p.at.end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.5 : 4.0)) continue;
    // Far enough off that the hand held out is clear of it.
    const Bounds box = d.bounds();
    StepBackFrom(body, box.center(), std::clamp(std::max(box.size().x, box.size().z) / 2 + 0.6f, 1.0f, 2.5f));
    // A hollow thing looked down into (a basket's rim) is pointed at the bottom of its middle.
    const Vec3 eye = w.Get<XrInput>().headWorld().position;
    const Vec3 at = !hollow(d)          ? Sight::SurfacePoint(d)
                    : eye.y > box.max.y ? Vec3(box.center().x, box.min.y, box.center().z)
                                        : Sight::SurfacePoint(d, eye);
    body.LookAt(at);
    if (!eyes.InView(n)) continue;
    p.at[&n] = w.time();
    p.last = &n, p.lastAt = at, p.reselected = 0;
    HoldOutToward(body, at);
    // A clumsy trainee first lands the ray beside the target.
    if (body.style() == Style::Clumsy && last == p.at.end())
      body.trainee().PointAndSelect(ray->node(), at + Vec3(0, 1.5f, 0));
    body.Shot("select-" + n.name());
    body.Note("select " + n.name());
    body.trainee().PointAndSelect(ray->node(), at);
    return true;
  }
  return false;
}

bool PressShownStart(Body& body) {
  RayPointer* ray = ShownRay(body);
  World& w = body.world();
  Pointed& p = Remembered(w);
  const Vec3 eye = w.Get<XrInput>().headWorld().position;
  for (UiButton* b : body.AllOf<UiButton>()) {
    Node& n = b->node();
    // A button that reads "Start", on the panel in front of the trainee, not one across the yard;
    // one a few steps off (the trainee went to look at something else meanwhile) is walked back to
    // once it is seen.
    const UiText* label = nullptr;
    for (const UiText* t : n.GetComponentsInChildren<UiText>())
      if (t->text == "Start") label = t;
    const float far = glm::distance(n.position(), ray ? ray->node().position() : eye);
    if (!label || !n.activeInHierarchy() || far > 6.0f) continue;
    auto last = p.at.find(&n);
    if (last != p.at.end() && w.time() - last->second < 3.0) continue;
    auto* rect = n.GetComponent<UiRect>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (far > 2.5f) {
      if (!canvas || !canvas->enabled()) continue;
      body.LookAt(n.position());
      StandBefore(body, *canvas);
    }
    if (!ray && !(ray = LookForRay(body, n.position()))) return false;
    p.at[&n] = w.time();
    body.Shot("press-" + n.parent()->name());
    body.Note("press Start");
    // Pointed at the middle of the button as the panel draws it, the trigger pulled.
    if (canvas && body.sight().IsDrawn(*canvas->node().parent())) {
      canvas->Layout();
      body.trainee().PointAndSelect(ray->node(), canvas->CanvasToWorld(rect->box().center()));
      return true;
    }
    return body.trainee().Press(n);
  }
  return false;
}

bool RubDirtPatch(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  Sight& eyes = body.sight();
  if (!held || !eyes.LooksLikeCloth(held->node())) return false;
  // Taken before anyone asked for it, the cloth still glows and no dirt shows to be wiped: it is
  // put down and taken again when it is asked for.
  if (!eyes.Glows(held->node())) return false;
  for (const Drawn& d : eyes.drawn())
    for (const Material* m : d.renderer->sharedMaterials())
      if (m && LookOf(*m).dirt > 0.001f && eyes.Unhidden(*d.node)) return false;
  body.Grip(0);
  body.Step(30);
  return true;
}

}  // namespace mw::walkthrough
