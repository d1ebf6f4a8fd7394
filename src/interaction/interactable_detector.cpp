/*
 * Matches colliders in the trigger against the wanted item or list and raises an event on a match.
 * Enter and stay both go through Step to Detect. While a detected item is valid, Step ignores
 * further enters and leaves alike, so the detection ends by the timer in OnUpdate or when the
 * component is disabled.
 */
#include "interaction/interactable_detector.h"

#include "engine/scene/node.h"
#include "interaction/base_interactable.h"

namespace mw {

void InteractableDetector::SetItemToDetect(BaseInteractable* item) {
  _itemToDetect = Ref<BaseInteractable>(item);
  _detectMultipleItems = false;
}

void InteractableDetector::SetItemsToDetect(const std::vector<BaseInteractable*>& items) {
  if (!_itemsToDetect) _itemsToDetect.emplace();
  _itemsToDetect->clear();
  for (auto* i : items) _itemsToDetect->push_back(Ref<BaseInteractable>(i));
  _detectMultipleItems = true;
}

void InteractableDetector::AddToItemsToDetect(BaseInteractable* item) {
  if (!_itemsToDetect || _itemsToDetect->empty()) _itemsToDetect.emplace();
  _itemsToDetect->push_back(Ref<BaseInteractable>(item));
  _detectMultipleItems = true;
}

void InteractableDetector::ClearItemsToDetect() {
  // Matching falls back to the single item, if one is set; a detection already made stays until it
  // times out.
  _detectMultipleItems = false;
  if (_itemsToDetect) _itemsToDetect->clear();
}

void InteractableDetector::Forget() {
  _detectedItem.reset();
  _colliderInTrigger.reset();
}

void InteractableDetector::Detect(BaseInteractable* item, Collider& c) {
  if (_itemMustBeGrabbed) {
    Interactable* it = item->interactableObj.tryGet();
    if (!it || !it->isGrabbed()) return;
  }
  _detectedItem = Ref<BaseInteractable>(item);
  _colliderInTrigger = Ref<Collider>(&c);
  _detachTimer = 0;
  // The state is set before the event, so a handler that calls DetectedItem() gets this item.
  ItemDetectedEvent.Raise(this, ItemDetectedArgs{item, _goodZone});
  world().log().Info("valid Object Entered!");
}

void InteractableDetector::Step(Collider& c, bool entering) {
  if (_detectedItem.valid()) return;
  BaseInteractable* found = c.node().GetComponentInParent<BaseInteractable>();
  if (!found) return;
  if (_detectMultipleItems) {
    if (!_itemsToDetect) return;
    // Detect runs handlers, and one of them may replace or clear the list; looping over a copy
    // keeps the iterators valid.
    auto list = *_itemsToDetect;
    for (auto& entry : list) {
      if (entry.raw() != found) continue;
      if (entering) {
        Detect(found, c);
        world().log().Info("multiple Interactable Object Entered");
      } else {
        Forget();
      }
    }
  } else if (found == _itemToDetect.raw()) {
    if (entering) {
      Detect(found, c);
      world().log().Info("Single Interactable Object Entered");
    } else {
      Forget();
    }
  }
}

void InteractableDetector::OnTriggerStay(Collider& c) {
  // Trying again on each stay catches an item that was grabbed only after it came in, when
  // _itemMustBeGrabbed is set.
  Step(c, true);
  // Only the collider that was detected keeps the timer at 0; another collider of the same item
  // does not.
  if (_colliderInTrigger == &c) _detachTimer = 0;
}

void InteractableDetector::OnUpdate() {
  if (_colliderInTrigger.empty()) return;  // a collider destroyed meanwhile is forgotten too
  _detachTimer += static_cast<float>(world().deltaTime());
  if (_detachTimer >= 0.3f) {
    Forget();
    _detachTimer = 0;
  }
}

void InteractableDetector::OnDisable() { Forget(); }

void InteractableDetectorExample::OnStart() {
  static const char kSeen = 0;
  interactableDetector->ItemDetectedEvent.Add(
      this,
      [this](InteractableDetector*, const ItemDetectedArgs& a) {
        // Each detection is added to the text already in the label, so the text grows.
        if (UiText* t = DebugText.tryGet())
          t->SetText(t->text + "\n Detected Item is: " + (a.DetectedItem ? a.DetectedItem->node().name() : ""));
      },
      &kSeen);
}

}  // namespace mw

MW_REGISTER(mw::InteractableDetector)
MW_REGISTER(mw::InteractableDetectorExample)
