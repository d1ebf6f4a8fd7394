#pragma once
// The PPE kit of a cement-plant sim: items in a PPE room that the trainee takes and lets go of to
// put them on. The manager knows the items and tells, through a static event, when the last one
// is on; an item reports itself and disappears when it is let go of. Beside them: a tick box that
// ticks itself when an item is put on, and a checklist of tick boxes.
//
// The container's layout: child i holds, as the first child of its first child, item i (with
// its PPEKitWearer and the box collider through which the check step lets it be taken).
#include <list>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"

namespace mw {

class PPEKitWearer : public Component {
  MW_TYPE(PPEKitWearer, Component)
 public:
  // An item was put on (its object); per device.
  static inline WorldLocal<Event<Ref<Node>>> OnPPEObjectDisabled;
  static inline int32_t _delayBetweenPulses = 15;

  Ref<ObjectHighlighter> Highlighter;
  MW_FIELD(Highlighter)

  // Bound in the scene to the item's release: raises OnPPEObjectDisabled and hides the item.
  void OnPPEUngrabbed();
  MW_ACTION(OnPPEUngrabbed)
  void StartPulsing();
  void StopPulsing();

 protected:
  void OnStart() override;

 private:
  Routine Blink();
  RoutineSlot blinker_;
};

class PPEKitManager : public Component {
  MW_TYPE(PPEKitManager, Component)
 public:
  // The last item has been put on; per device.
  static inline WorldLocal<Event<>> OnPPEObjectsRemoved;
  // Declared for listeners; nothing raises it.
  static inline WorldLocal<Event<>> OnObjectsAwaited;

  Ref<Node> _objectsContainer;
  MW_FIELD(_objectsContainer)
  int32_t _delayValue = 15;
  MW_FIELD(_delayValue)

  const std::vector<Ref<PPEKitWearer>>& GetPPEKitWearers() const { return Kit_Wearer; }
  int32_t objectCount() const { return ObjectCount; }
  // Blinks every item now and then until all are on. No step starts it.
  void StartDelay();
  MW_ACTION(StartDelay)

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ItemPutOn(Ref<Node> item);
  Routine BlinkUntilWorn();

  std::vector<Ref<PPEKitWearer>> Kit_Wearer;
  std::list<Ref<Node>> PPEObjects;
  int32_t ObjectCount = 0;
};

// A tick box that ticks itself when an item is put on.
class PPEToggler : public Component {
  MW_TYPE(PPEToggler, Component)
 public:
  void OnPPEUngrabbed();
  MW_ACTION(OnPPEUngrabbed)

 protected:
  void OnCreate() override;

 private:
  Ref<UiToggle> checkMark;
};

enum class HazardToggle {
  Dust,
  ConveyorWithoutMachineGuard,
  FallAdjacentToPacker,
  UnsafestackedBags,
  BagJammingOnConveyor
};

// A checklist of tick boxes, one per child of CheckpointsObj.
class PPECheckHandler : public Component {
  MW_TYPE(PPECheckHandler, Component)
 public:
  Ref<Node> CheckpointsObj;
  MW_FIELD(CheckpointsObj)

  void SpawnHazardList(Ref<Node> location);
  MW_ACTION(SpawnHazardList)
  void SetToggleActive(HazardToggle hazard);
  MW_ACTION(SetToggleActive)
  void TurnOffAllToggles();
  MW_ACTION(TurnOffAllToggles)
  void TurnOnAllToggles();
  MW_ACTION(TurnOnAllToggles)
  bool AreAllHazardsChecked() const;
  void CheckAllActive() {}
  MW_ACTION(CheckAllActive)
  void DisableChecklist() {}
  MW_ACTION(DisableChecklist)

  const std::vector<Ref<UiToggle>>& rows() const { return toggles; }

 protected:
  void OnCreate() override;

 private:
  std::vector<Ref<UiToggle>> toggles;
};

class PPECheckerHandler : public Component {
  MW_TYPE(PPECheckerHandler, Component)
};

}  // namespace mw
