// Placing parts: a part that is there to be taken goes into the hand, and a held part goes into
// the zone that is shown for it.
#include "engine/animation/blend_shapes.h"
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
// A part that a blend shape still holds out of sight has not come in yet.
bool CameIn(const Node& n) {
  for (BlendShapeSet* b : n.GetComponentsInChildren<BlendShapeSet>())
    if (b->count() > 0 && b->GetWeight(0) > 50) return false;
  return true;
}
}  // namespace

bool PlaceHeldPart(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held) return false;
  for (SnapZone* z : body.AllOf<SnapZone>())
    if (z->part.tryGet() == held && !z->isSnapped() && OutlineShown(*z)) {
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
    if (!part || z->isSnapped() || !part->node().activeInHierarchy() || !part->isGrabbable || !CameIn(part->node()))
      continue;
    body.Grip(0);
    body.MoveHandTo(part->node().position());
    body.Grip(1);
    body.Step(6);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
