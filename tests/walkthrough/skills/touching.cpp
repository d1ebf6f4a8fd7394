// Touching: a bar that glows to be turned, and is no part to be placed, is touched by the hand
// at its middle, and the hand comes away again.
#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
bool IsPlacedPart(Body& body, const Interactable* i) {
  for (SnapZone* z : body.AllOf<SnapZone>(true))
    if (z->part.tryGet() == i) return true;
  return false;
}
// Where a person reaches for a thing: the middle of what can be felt of it.
Vec3 MiddleOf(const Node& n) {
  if (const CollisionBox* box = n.GetComponent<CollisionBox>()) return n.TransformPoint(box->center);
  return n.position();
}
}  // namespace

bool TouchGlowingBar(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (Interactable* i : body.AllOf<Interactable>()) {
    Node& n = i->node();
    if (!i->isTouchable || n.Find("S_Cloth") || IsPlacedPart(body, i)) continue;
    const ObjectHighlighter* glow = n.GetComponent<ObjectHighlighter>();
    if (!glow || !glow->pulsing()) continue;
    const Vec3 middle = MiddleOf(n);
    body.MoveHandTo(middle);
    body.Step(10);
    body.MoveHandTo(middle + Vec3(0, 0.35f, 0));
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
