// Placing parts: a part that is there to be taken goes into the hand, and a held part goes into
// the zone that is shown for it.
#include <algorithm>

#include "engine/animation/blend_shapes.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
// A zone with an outline of its part is used once the outline shows.
bool OutlineShown(const SnapZone& z) {
  const Node* ghost = z.node().Find("Ghost");
  return !ghost || ghost->activeInHierarchy();
}
// A part that a blend shape still holds out of sight, or that is still growing from nothing,
// has not come in yet.
bool CameIn(const Node& n) {
  for (BlendShapeSet* b : n.GetComponentsInChildren<BlendShapeSet>())
    if (b->count() > 0 && b->GetWeight(0) > 50) return false;
  const Vec3 s = n.lossyScale();
  return std::max({s.x, s.y, s.z}) >= 0.1f;
}
// Something solid of the part itself that the hand can close on (a part whose colliders are
// off is not offered).
bool CanGrip(const Node& n, const Interactable* part) {
  for (Collider* c : n.GetComponentsInChildren<Collider>())
    if (c->isActiveAndEnabled() && c->node().GetComponentInParent<Interactable>() == part) return true;
  return false;
}
}  // namespace

bool PlaceHeldPart(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held) return false;
  for (SnapZone* z : body.AllOf<SnapZone>())
    if (z->part.tryGet() == held && !z->isSnapped() && OutlineShown(*z)) {
      body.Shot("place-" + held->node().name());
      body.MoveHandTo(z->node().position() + Vec3(0, 0.03f, 0));
      body.Grip(0);
      body.Step(20);
      return true;
    }
  return false;  // held until its zone shows
}

bool TakePart(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (SnapZone* z : body.AllOf<SnapZone>(true)) {
    Interactable* part = z->part.tryGet();
    if (!part || z->isSnapped() || !part->node().activeInHierarchy() || !part->isGrabbable || !CameIn(part->node()) ||
        !CanGrip(part->node(), part))
      continue;
    body.Shot("take-" + part->node().name());
    body.Grip(0);
    body.MoveHandTo(part->node().position());
    body.Grip(1);
    body.Step(6);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
