#include "walkthrough/hand_watch.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/node.h"
#include "multiplayer/shared_object_view.h"

namespace mw::walkthrough {

void HandWatch::Look(double now, const std::vector<Interactor*>& hands, const XrInput& input,
                     const std::vector<SnapZone*>& zones) {
  if (now == last_) return;
  last_ = now;
  const char* side[] = {"left", "right"};
  for (const Held& h : held_) {
    Interactable* part = h.part.tryGet();
    const bool stillHeld = part && std::any_of(hands.begin(), hands.end(), [&](Interactor* i) {
                             return i->grabbedObject() == part;  // or handed to the other hand
                           });
    if (stillHeld || !lost_.empty()) continue;
    const char* which = side[h.hand == Hand::Right ? 1 : 0];
    // The sim put it away (a cloth when the wiping is done, a lock that became part of its hasp):
    // a person sees that happen as well.
    if (!part || !part->node().activeInHierarchy()) continue;
    // Let go of: the grip is open.
    if (input.hand(h.hand).gripValue < XrInput::kPressAt) continue;
    // Brought home: its zone holds it.
    if (std::any_of(zones.begin(), zones.end(), [&](SnapZone* z) { return z->snappedObject() == &part->node(); }))
      continue;
    // Taken by the sim (a cloth laid back on its tray when the wiping is done) is what a person
    // sees alone as well; taken by another device while this one still held it is not.
    const SharedObjectView* view = part->node().GetComponent<SharedObjectView>();
    if (!view || view->isMine()) continue;
    lost_ =
        fmt::format("at {:.2f} s {} left the {} hand, which still gripped it, for another device", now, h.path, which);
  }
  held_.clear();
  for (Interactor* i : hands)
    if (Interactable* part = i->grabbedObject())
      held_.push_back({i->hand, Ref<Interactable>(part), part->node().path()});
}

}  // namespace mw::walkthrough
