// The combined reactor sim's basket steps: the cloth there keeps glowing while it is used, so
// a held cloth that glows is not always one taken too early. While dirt is marked to be wiped,
// or a wipe's bar is filling, the held cloth is rubbed over that dirt; and a hand whose thing
// was put away while it held it opens.
#include <algorithm>
#include <cmath>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/controls.h"
#include "sims/reactor/legacy/legacy_sim.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {

bool IsDirt(const Renderer& r) {
  for (const Material* m : r.sharedMaterials())
    if (m && m->shader() == "dirt") return true;
  return false;
}

// A patch of dirt that glows to be wiped.
bool DirtMarked(Body& body) {
  for (ObjectHighlighter* h : body.AllOf<ObjectHighlighter>()) {
    if (!h->pulsing()) continue;
    for (Renderer* r : h->node().GetComponentsInChildren<Renderer>())
      if (IsDirt(*r)) return true;
  }
  return false;
}

// A wipe's progress bar that is shown and neither empty nor full.
bool WipeUnderway(Body& body) {
  for (UiSlider* s : body.AllOf<UiSlider>())
    if (s->value > 0.001f && s->value < 0.999f) return true;
  return false;
}

// How much of the dirt inside a wipe's trigger still shows.
float DirtInside(Body& body, const Node& wipe, const CollisionBox& box) {
  float most = 0;
  for (Renderer* r : body.AllOf<Renderer>()) {
    const Vec3 local = wipe.InverseTransformPoint(r->node().position()) - box.center;
    if (std::abs(local.x) > box.size.x / 2 || std::abs(local.y) > box.size.y / 2 || std::abs(local.z) > box.size.z / 2)
      continue;
    for (const Material* m : r->sharedMaterials())
      if (m && m->shader() == "dirt") most = std::max(most, LookOf(*m).dirt);
  }
  return most;
}

}  // namespace

bool LetGoOfVanished(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || held->node().activeInHierarchy() || body.AllOf<VandryReactor_Sim>().empty()) return false;
  body.Grip(0);
  body.Step(10);
  return true;
}

bool WipeMarkedDirt(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || !held->node().Find("S_Cloth") || body.AllOf<VandryReactor_Sim>().empty()) return false;
  const ObjectHighlighter* glow = held->node().GetComponent<ObjectHighlighter>();
  if (!glow || !glow->pulsing() || !(DirtMarked(body) || WipeUnderway(body))) return false;
  for (WipeTimer* t : body.AllOf<WipeTimer>()) {
    Node& n = t->node();
    const CollisionBox* box = n.GetComponent<CollisionBox>();
    if (!box || !box->isTrigger || !box->enabled() || DirtInside(body, n, *box) <= 0) continue;
    // Down on the dirty face, in small strokes, until the dirt is gone.
    const Vec3 c = n.TransformPoint(box->center + Vec3(0, -box->size.y / 4, 0));
    body.Shot("wipe-" + n.name());
    for (int stroke = 0; stroke < 24 && DirtInside(body, n, *box) > 0; ++stroke)
      body.MoveHandTo(c + Vec3(0, stroke % 2 ? 0.04f : -0.04f, stroke % 2 ? 0.08f : -0.08f));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
