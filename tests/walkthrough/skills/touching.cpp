// Touching: a glowing bar that is there to be pushed, not taken, is touched with the open hand.
#include "core/object_highlighter.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

bool TouchGlowingBar(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (Interactable* i : body.AllOf<Interactable>()) {
    Node& n = i->node();
    if (i->isGrabbable || !i->isTouchable || i->isTouched()) continue;
    const ObjectHighlighter* glow = n.GetComponent<ObjectHighlighter>();
    if (!glow || !glow->pulsing()) continue;
    body.Grip(0);
    body.Shot("touch-bar");
    body.MoveHandTo(n.position());
    body.Step(10);
    // The hand comes back from the bar, as it would after a push.
    body.MoveHandTo(n.position() + Vec3(0, -0.35f, 0));
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
