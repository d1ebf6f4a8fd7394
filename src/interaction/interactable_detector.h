/*
 * Declares the detection zone and a small listener that shows its use. A caller picks what to wait
 * for, subscribes to ItemDetectedEvent, and can read DetectedItem() until the item is forgotten.
 * The trigger callbacks feed Step, whose `entering` is true for both enter and stay.
 */
#pragma once
// A zone that waits for one interactable item, or any of a list, optionally only while held,
// and reports it once; it forgets the item 0.3 s after the item last touched it.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/ui/graphics.h"

namespace mw {

class BaseInteractable;
// Declared ahead because the event type below names the detector before its class is defined.
class InteractableDetector;

struct ItemDetectedArgs {
  BaseInteractable* DetectedItem = nullptr;
  // Carries the zone's _goodZone value as it stands; the detector itself does not act on it.
  bool GoodLocation = false;
};

using ItemDetectedDelegate = Event<InteractableDetector*, const ItemDetectedArgs&>;

class InteractableDetector : public Component {
  MW_TYPE(InteractableDetector, Component)
 public:
  ItemDetectedDelegate ItemDetectedEvent;

  void SetItemToDetect(BaseInteractable* item);
  void SetItemsToDetect(const std::vector<BaseInteractable*>& items);
  void AddToItemsToDetect(BaseInteractable* item);
  void ClearItemsToDetect();
  bool ItemMustBeGrabbed() const { return _itemMustBeGrabbed; }
  void SetItemMustBeGrabbed(bool on) { _itemMustBeGrabbed = on; }
  BaseInteractable* DetectedItem() const { return _detectedItem.tryGet(); }

 protected:
  void OnTriggerEnter(Collider& c) override { Step(c, true); }
  void OnTriggerStay(Collider& c) override;
  void OnTriggerLeave(Collider& c) override { Step(c, false); }
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Step(Collider& c, bool entering);
  void Detect(BaseInteractable* item, Collider& c);
  void Forget();

  Ref<BaseInteractable> _itemToDetect;
  MW_FIELD(_itemToDetect)
  bool _goodZone = true;
  MW_FIELD(_goodZone)
  Ref<BaseInteractable> _detectedItem;
  // Unset until a list is first given. It is kept apart from _itemToDetect, which
  // ClearItemsToDetect leaves as it was.
  std::optional<std::vector<Ref<BaseInteractable>>> _itemsToDetect;
  Ref<Collider> _colliderInTrigger;
  // Seconds since the detected collider last reported a stay; it runs only while
  // _colliderInTrigger is set.
  float _detachTimer = 0;
  // Picks the list over the single item; the setter called last decides.
  bool _detectMultipleItems = false;
  bool _itemMustBeGrabbed = false;
  MW_FIELD(_itemMustBeGrabbed)
};

// Writes each detection into a label.
class InteractableDetectorExample : public Component {
  MW_TYPE(InteractableDetectorExample, Component)
 public:
  Ref<UiText> DebugText;
  MW_FIELD(DebugText)
  Ref<InteractableDetector> interactableDetector;
  MW_FIELD(interactableDetector)

 protected:
  void OnStart() override;
};

}  // namespace mw
