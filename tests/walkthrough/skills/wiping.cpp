// Wiping: a glowing cloth is taken, and rubbed over the dirt that is there to be wiped until the
// dirt is gone.
#include "core/object_highlighter.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/surface_cleaner.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
bool IsCloth(const Node& n) { return n.Find("S_Cloth") != nullptr || n.name() == "S_Cloth"; }
}  // namespace

bool TakeGlowingCloth(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (Interactable* i : body.AllOf<Interactable>()) {
    Node& n = i->node();
    if (!i->isGrabbable || !IsCloth(n)) continue;
    const ObjectHighlighter* glow = n.GetComponent<ObjectHighlighter>();
    if (!glow || !glow->pulsing()) continue;
    body.Grip(0);
    body.MoveHandTo(n.position());
    body.Grip(1);
    body.Step(6);
    return true;
  }
  return false;
}

bool WipeDirt(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || !IsCloth(held->node())) return false;
  for (SurfaceCleaner* s : body.AllOf<SurfaceCleaner>()) {
    const Vec3 c = s->node().position();
    // Back and forth across the dirt, a hand's width each way.
    for (int stroke = 0; stroke < 6; ++stroke) body.MoveHandTo(c + Vec3(stroke % 2 ? 0.2f : -0.2f, 0, 0));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
