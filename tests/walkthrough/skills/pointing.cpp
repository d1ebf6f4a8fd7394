// Pointing: with the hand's ray shown, what glows is selected by pointing the ray at it and
// pulling the trigger; a start panel's Start is pressed when the ray shows beside it; and a held
// cloth is rubbed over a patch of dirt until the wipe's bar is full.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/object_highlighter.h"
#include "engine/animation/blend_shapes.h"
#include "engine/physics/collider.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "sims/reactor/legacy/legacy_sim.h"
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

// When each thing was last selected, per run: a person waits to see what a selection did.
std::map<const void*, double>& Selected(World& w) {
  static std::map<World*, std::map<const void*, double>> all;
  return all[&w];
}

// How much of the dirt inside a wipe's trigger still shows (0: none, or no dirt there).
float DirtShown(Body& body, const Node& wipe) {
  float most = 0;
  for (const CollisionBox* box : wipe.GetComponents<CollisionBox>()) {
    if (!box->isTrigger || !box->enabled()) continue;
    for (Renderer* r : body.AllOf<Renderer>()) {
      const Vec3 local = wipe.InverseTransformPoint(r->node().position()) - box->center;
      if (std::abs(local.x) > box->size.x / 2 || std::abs(local.y) > box->size.y / 2 ||
          std::abs(local.z) > box->size.z / 2)
        continue;
      for (const Material* m : r->sharedMaterials())
        if (m && (m->shader() == "dirt" || m->HasFloat("_Transition"))) most = std::max(most, LookOf(*m).dirt);
    }
  }
  return most;
}

// What the trainee last pointed at, per run.
std::map<World*, Ref<ObjectHighlighter>>& LastTarget() {
  static std::map<World*, Ref<ObjectHighlighter>> all;
  return all;
}

Collider* FaceOf(Node& n) {
  for (Collider* c : n.GetComponentsInChildren<Collider>())
    if (c->enabled() && !c->isTrigger) return c;
  return nullptr;
}

}  // namespace

bool SelectGlowing(Body& body) {
  // The combined reactor sim's walkthroughs are confirmed this way; other sims' rays point at panels.
  if (body.AllOf<VandryReactor_Sim>().empty()) return false;
  RayPointer* ray = ShownRay(body);
  if (!ray) return false;
  World& w = body.world();
  bool glowing = false;
  for (ObjectHighlighter* h : body.AllOf<ObjectHighlighter>()) glowing = glowing || h->pulsing();
  // The ray is still out and nothing glows: a selection that went astray put the glow out, and
  // the trainee points again at what glowed.
  if (!glowing) {
    ObjectHighlighter* was = LastTarget()[&w].tryGet();
    Collider* face = was && was->node().activeInHierarchy() ? FaceOf(was->node()) : nullptr;
    auto last = Selected(w).find(was);
    if (!face || last == Selected(w).end() || w.time() - last->second < 4.0) return false;
    Selected(w)[was] = w.time();
    body.Shot("reselect-" + was->node().name());
    body.trainee().PointAndSelect(ray->node(), face->node().TransformPoint(face->center));
    return true;
  }
  for (ObjectHighlighter* h : body.AllOf<ObjectHighlighter>()) {
    Node& n = h->node();
    if (!h->pulsing() || !CameIn(n)) continue;
    // Something held in the hand is not pointed at; the ray needs a solid face to land on.
    if (Interactable* i = n.GetComponent<Interactable>(); i && i->isGrabbable) continue;
    Collider* face = FaceOf(n);
    if (!face) continue;
    auto last = Selected(w).find(h);
    if (last != Selected(w).end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.5 : 4.0)) continue;
    Selected(w)[h] = w.time();
    LastTarget()[&w] = Ref<ObjectHighlighter>(h);
    // A clumsy trainee first lands the ray beside the target.
    if (body.style() == Style::Clumsy && last == Selected(w).end())
      body.trainee().PointAndSelect(ray->node(), face->node().position() + Vec3(0, 1.5f, 0));
    body.Shot("select-" + n.name());
    body.trainee().PointAndSelect(ray->node(), face->node().TransformPoint(face->center));
    return true;
  }
  return false;
}

bool PressShownStart(Body& body) {
  RayPointer* ray = ShownRay(body);
  if (!ray) return false;
  World& w = body.world();
  for (UiButton* b : body.AllOf<UiButton>()) {
    Node& n = b->node();
    // The panel in front of the trainee, not one across the yard.
    if (n.name() != "Begin" || !n.activeInHierarchy() || glm::distance(n.position(), ray->node().position()) > 2.5f)
      continue;
    auto last = Selected(w).find(b);
    if (last != Selected(w).end() && w.time() - last->second < 3.0) continue;
    Selected(w)[b] = w.time();
    body.Shot("press-" + n.parent()->name());
    // A panel with a solid face is selected by the ray: pointed at its Start, the trigger pulled.
    auto* rect = n.GetComponent<UiRect>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (canvas && FaceOf(*n.parent())) {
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
  if (!held || !held->node().Find("S_Cloth")) return false;
  // Taken before anyone asked for it, the cloth still glows: it is put down and taken again.
  if (const ObjectHighlighter* glow = held->node().GetComponent<ObjectHighlighter>(); glow && glow->pulsing()) {
    body.Grip(0);
    body.Step(30);
    return true;
  }
  for (WipeTimer* t : body.AllOf<WipeTimer>()) {
    Node& n = t->node();
    if (DirtShown(body, n) <= 0) continue;
    // The near edge of the dirt, where the trainee stands: the held cloth's place brought
    // within the trigger.
    const CollisionBox* box = n.GetComponent<CollisionBox>();
    Vec3 local = n.InverseTransformPoint(held->node().position()) - box->center;
    const Vec3 half = glm::max(box->size / 2.0f - Vec3(0.12f), Vec3(0));
    local = glm::clamp(local, -half, half);
    local.y = -box->size.y / 4;  // down on the dirty surface, below the middle of the trigger
    const Vec3 c = n.TransformPoint(box->center + local);
    body.Shot("wipe-" + n.name());
    // Small strokes over the patch, a hand's width, until the dirt is gone.
    for (int stroke = 0; stroke < 24 && DirtShown(body, n) > 0; ++stroke)
      body.MoveHandTo(c + Vec3(0, stroke % 2 ? 0.04f : -0.04f, stroke % 2 ? 0.08f : -0.08f));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
