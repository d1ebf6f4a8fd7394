// Pointing: with the hand's ray shown, what is seen glowing is selected by pointing the ray at
// its surface and pulling the trigger; a panel's button that reads "Start" is pressed when the
// ray shows beside it; and a held cloth that still glows, with no dirt in sight, is put down.
#include "engine/animation/blend_shapes.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// The hand's straight ray, when it is shown.
RayPointer* ShownRay(Body& body) {
  for (RayPointer* p : body.AllOf<RayPointer>())
    if (p->hand == Hand::Right && !p->curved && p->isActiveAndEnabled()) return p;
  return nullptr;
}

// A mesh that a blend shape still holds out of sight has not come in yet: its shape named
// "Reveal", else its first.
bool CameIn(const Node& n) {
  for (BlendShapeSet* b : n.GetComponentsInChildren<BlendShapeSet>()) {
    const int reveal = b->IndexOf("Reveal") >= 0 ? b->IndexOf("Reveal") : 0;
    if (b->count() > 0 && b->GetWeight(reveal) > 50) return false;
  }
  return true;
}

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
};
Pointed& Remembered(World& w) {
  static WorldLocal<Pointed> pointed;
  return pointed.In(w);
}

}  // namespace

void HoldOutToward(Body& body, const Vec3& target) {
  // The hand held out before the chest towards what it points at, clear of what it rested on.
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const Vec3 to = target - eye;
  if (glm::length(to) < 0.1f) return;
  body.MoveHandTo(eye + glm::normalize(to) * 0.45f + Vec3(0, -0.2f, 0));
}

bool SelectGlowing(Body& body) {
  RayPointer* ray = ShownRay(body);
  if (!ray) return false;
  World& w = body.world();
  Sight& eyes = body.sight();
  Pointed& p = Remembered(w);
  Interactor* hand = body.RightHand();
  const Node* held = hand && hand->grabbedObject() ? &hand->grabbedObject()->node() : nullptr;
  const std::vector<Drawn> glowing = eyes.GlowingSeen();
  // The ray is still out and nothing is seen to glow: a selection that went astray put the glow
  // out, and the trainee points again at what glowed, where it saw it.
  if (glowing.empty()) {
    Node* again = p.last.tryGet();
    if (!again || !eyes.IsDrawn(*again)) return false;
    auto last = p.at.find(again);
    if (last == p.at.end() || w.time() - last->second < 4.0) return false;
    p.at[again] = w.time();
    body.Shot("reselect-" + again->name());
    body.Note("select " + again->name());
    HoldOutToward(body, p.lastAt);
    body.trainee().PointAndSelect(ray->node(), p.lastAt);
    return true;
  }
  for (const Drawn& d : glowing) {
    Node& n = *d.node;
    // What the hand holds is not pointed at, nor a ghost, dirt or a cloth.
    if (d.translucent || IsDirt(d) || !CameIn(n) || eyes.LooksLikeCloth(n)) continue;
    bool inHand = false;
    for (const Node* at = &n; held && at && !inHand; at = at->parent()) inHand = at == held;
    if (inHand) continue;
    auto last = p.at.find(&n);
    if (last != p.at.end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.5 : 4.0)) continue;
    const Vec3 at = Sight::SurfacePoint(d);
    body.LookAt(at);
    if (!eyes.InView(n)) continue;
    p.at[&n] = w.time();
    p.last = &n, p.lastAt = at;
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
  if (!ray) return false;
  World& w = body.world();
  Pointed& p = Remembered(w);
  for (UiButton* b : body.AllOf<UiButton>()) {
    Node& n = b->node();
    // A button that reads "Start", on the panel in front of the trainee, not one across the yard.
    const UiText* label = nullptr;
    for (const UiText* t : n.GetComponentsInChildren<UiText>())
      if (t->text == "Start") label = t;
    if (!label || !n.activeInHierarchy() || glm::distance(n.position(), ray->node().position()) > 2.5f) continue;
    auto last = p.at.find(&n);
    if (last != p.at.end() && w.time() - last->second < 3.0) continue;
    p.at[&n] = w.time();
    body.Shot("press-" + n.parent()->name());
    body.Note("press Start");
    // Pointed at the middle of the button as the panel draws it, the trigger pulled.
    auto* rect = n.GetComponent<UiRect>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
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
