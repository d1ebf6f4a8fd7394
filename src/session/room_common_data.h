#pragma once
// What the whole room shares: the selected module index (kept for devices that join later) and,
// when a sim is switched, the drop check that makes every device's hands let go first. It sits
// on a shared object of the menu scene that is kept across loads.
#include <cstdint>
#include <utility>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace mw {

class Interactable;
class Interactor;

class RoomCommonData : public Component {
  MW_TYPE(RoomCommonData, Component)
 public:
  // The most recently started one.
  static RoomCommonData* Instance();

  int32_t activeModule = 0;
  Event<> GrabChecked;

  void ShareModuleIndex();
  void SetSelectedMouduleIndexRPC(int32_t index);
  MW_REMOTE_MASTER(SetSelectedMouduleIndexRPC)
  void CheckForGrabbedItems();
  void CheckForGrabbedItemsRPC();
  MW_REMOTE_MASTER(CheckForGrabbedItemsRPC)
  void OnUngrab(Interactable* it);
  // This device's hands let go of what they hold, at once: its own copy of a sim that each
  // device runs as its own gives way as the room's new module index reaches it, before the drop
  // check does.
  void LetGo();
  // The in-sim exit of a sim that each device runs as a copy of its own, whose list has no view
  // the others share: sent through the room's object, kept; false when it could not be sent.
  bool SendExitToMainMenu();
  void OnExitToMainMenuRPC();
  MW_REMOTE(OnExitToMainMenuRPC)

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void StopListening();
  // The left and right hands of the device's own rig (either may be missing).
  std::pair<Interactor*, Interactor*> OwnHands() const;
  int32_t GrabCount = 0;
  int32_t UnGrabEventCount = 0;
  Ref<Interactor> left_, right_;
};

}  // namespace mw
