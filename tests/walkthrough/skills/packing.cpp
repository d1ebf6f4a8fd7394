// A held rod is put to work on what was pointed out a moment ago (the packing plant's jammed bag
// glowed as the jam was shown): its middle over the barrier and down onto each, one after
// another, until the step takes the rod. The buttons a slide panel and the questionnaire's screens show (Next, Start,
// Retry) are pressed once read; a press that changed nothing is tried again.
#include <map>
#include <set>
#include <string>

#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// Per run: when each button was last pressed, and what the rod has been put to.
struct Memory {
  ThingMemory<Node, double> pressed;
  ThingSet<Node> poked;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

}  // namespace

bool PushWithRod(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || !LooksLikeRod(body.sight(), held->node())) return false;
  RememberGlow(body);
  Memory& m = Remembered(body.world());
  Sight& eyes = body.sight();
  const Node& rod = held->node();
  for (const GlowSeen& seen : GlowedLately(body, 90)) {
    if (Under(seen.node, rod) || m.poked.count(seen.node)) continue;
    m.poked.insert(seen.node);
    // Held out so that the rod's middle comes down onto it: from over the barrier, then onto it.
    const Vec3 at = eyes.MiddleOf(*seen.node);
    const Vec3 reach = body.world().Get<XrInput>().handWorld(Hand::Right).position - eyes.MiddleOf(rod);
    body.LookAt(at);
    body.Shot("push-" + seen.node->name());
    body.Note("push " + seen.node->name());
    // Once the rod is taken from the hand (the step goes on, and may take the trainee elsewhere)
    // the arm comes back no further.
    const auto still = [&] { return hand->grabbedObject() == held; };
    body.MoveHandTo(at + reach + Vec3(0, 0.35f, 0));
    body.Step(body.style() == Style::Hasty ? 4 : 15);
    if (still()) body.MoveHandTo(at + reach + Vec3(0, 0.02f, 0));
    if (still()) body.Step(30);
    if (still()) body.MoveHandTo(at + reach + Vec3(0, 0.4f, 0));
    return true;
  }
  return false;
}

bool PressPanelButton(Body& body) {
  if (ShownRay(body)) return false;  // the boards' own
  World& w = body.world();
  Memory& m = Remembered(w);
  const Vec3 eye = w.Get<XrInput>().headWorld().position;
  for (const ShownPanel& panel : ShownPanels(body)) {
    if (glm::length(panel.canvas->node().position() - eye) > 4) continue;
    for (const ShownButton& b : panel.buttons) {
      const std::string caption = English(b.caption);
      // A slide's Next, a questionnaire's Start, a failed one's Retry; not the menu's "Next module".
      if (caption != "Next" && caption != "Retry" && caption.rfind("Start ", 0) != 0) continue;
      // A person reads a slide before moving on, and presses again what did not move on.
      auto last = m.pressed.find(b.node);
      if (last != m.pressed.end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.0 : 3.0)) continue;
      m.pressed[b.node] = w.time();
      StandBefore(body, *panel.canvas);
      body.Shot("press-" + caption);
      body.Note("press " + caption);
      return PressShown(body, *b.node);
    }
  }
  return false;
}

}  // namespace mw::walkthrough
