// The packing plant: the lifting rod that glows is taken, and held over the barrier into the
// jammed bag to push it back; the buttons of the slide panel and of the questionnaire's closing
// screens are pressed when they show (a trainee who failed the questionnaire tries again).
#include <map>
#include <string>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/controls.h"
#include "sims/cement/packing_plant.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

bool IsRod(const Node& n) { return n.CompareTag("Rod"); }

// When each button was last pressed, per run.
std::map<const void*, double>& Pressed(World& w) {
  static WorldLocal<std::map<const void*, double>> pressed;
  return pressed.In(w);
}

}  // namespace

bool TakeGlowingRod(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (ObjectHighlighter* h : body.AllOf<ObjectHighlighter>()) {
    Interactable* rod = h->node().GetComponent<Interactable>();
    if (!h->pulsing() || !rod || !rod->isGrabbable || !IsRod(h->node())) continue;
    body.Shot("take-rod");
    body.Grip(0);
    body.MoveHandTo(h->node().position());
    body.Grip(1);
    body.Step(6);
    return true;
  }
  return false;
}

bool PushWithRod(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || !IsRod(held->node())) return false;
  for (AttachedWithRod* jam : body.AllOf<AttachedWithRod>()) {
    Node* bag = jam->JammedBag.tryGet();
    auto* box = bag ? bag->GetComponent<CollisionBox>() : nullptr;
    if (!box || !box->enabled()) continue;  // already cleared
    // Over the barrier, then down onto the bag.
    const Vec3 at = jam->node().position();
    body.MoveHandTo(at + Vec3(0, 0.35f, -0.2f));
    body.Step(body.style() == Style::Hasty ? 4 : 15);
    body.MoveHandTo(at + Vec3(0, 0.05f, 0));
    body.Shot("push-bag");
    body.Step(30);
    body.MoveHandTo(at + Vec3(0, 0.4f, -0.6f));
    return true;
  }
  return false;
}

bool PressPanelButton(Body& body) {
  static const char* const kButtons[] = {"Next", "Start", "Retry"};
  // The packing plant's slides and questionnaire: other sims' boards have Next buttons of their own.
  if (body.AllOf<Tessaro_Sim>().empty()) return false;
  World& w = body.world();
  for (UiButton* b : body.AllOf<UiButton>()) {
    Node& n = b->node();
    bool named = false;
    for (const char* name : kButtons) named = named || n.name() == name;
    if (!named || !n.activeInHierarchy()) continue;
    // A person reads a slide before moving on, and does not press twice in a blink.
    auto last = Pressed(w).find(b);
    if (last != Pressed(w).end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.0 : 3.0)) continue;
    Pressed(w)[b] = w.time();
    body.Shot("press-" + n.name());
    return body.trainee().Press(n);
  }
  return false;
}

}  // namespace mw::walkthrough
