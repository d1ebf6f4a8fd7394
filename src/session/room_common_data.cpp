/*
 * Runs a room's shared actions by sending named calls through the SharedObjectView beside this
 * component; the methods ending in RPC carry them out on each device reached. Sharing the index
 * and checking for grabbed items fall back to a direct local call when nothing could be sent, so
 * callers need not know whether a room exists. The drop check subscribes to the hands, forces
 * their releases and counts these in OnUngrab until GrabChecked can be raised.
 */
#include "session/room_common_data.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "multiplayer/interaction_sync.h"
#include "multiplayer/shared_object_view.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"

namespace mw {

namespace {
WorldLocal<RoomCommonData*> gShared;
}

RoomCommonData* RoomCommonData::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gShared.In(*w) : nullptr;
}

void RoomCommonData::OnStart() { gShared.In(world()) = this; }

void RoomCommonData::OnDestroy() {
  StopListening();
  RoomCommonData*& slot = gShared.In(world());
  // A later instance may already hold the slot; clearing it unconditionally would unregister that
  // one.
  if (slot == this) slot = nullptr;
}

void RoomCommonData::ShareModuleIndex() {
  MainMenuManager* menu = MainMenuManager::Instance();
  if (!menu) return;
  const int32_t index = menu->selectedModuleIndex;
  // Every device, this one at once; kept, so that a device joining later hears it too. Without a
  // room the call runs here alone.
  auto* view = GetComponent<SharedObjectView>();
  // A successful send to All already includes this device, so the direct call runs only when Send
  // returns false.
  if (!view || !view->Send("SetSelectedMouduleIndexRPC", RemoteTarget::All, true, net::Values{index}))
    SetSelectedMouduleIndexRPC(index);
}

void RoomCommonData::SetSelectedMouduleIndexRPC(int32_t index) {
  world().log().Warning("SelectedModuleIndex" + std::to_string(index));
  if (MainMenuManager* menu = MainMenuManager::Instance()) menu->SetSelectedMouduleIndex(index);
  activeModule = index;
}

bool RoomCommonData::SendExitToMainMenu() {
  auto* view = GetComponent<SharedObjectView>();
  return view && view->Send("OnExitToMainMenuRPC", RemoteTarget::Others, true);
}

void RoomCommonData::OnExitToMainMenuRPC() {
  if (Platform* platform = Platform::Instance()) platform->BackToMainMenu();
}

void RoomCommonData::CheckForGrabbedItems() {
  auto* view = GetComponent<SharedObjectView>();
  if (!view || !view->Send("CheckForGrabbedItemsRPC", RemoteTarget::All, false, net::Values{}))
    CheckForGrabbedItemsRPC();
}

void RoomCommonData::CheckForGrabbedItemsRPC() {
  // Each check starts afresh: an unfinished one is unsubscribed first, so no release is counted
  // twice.
  StopListening();
  GrabCount = 0;
  UnGrabEventCount = 0;
  const auto [l, r] = OwnHands();
  left_ = Ref<Interactor>(l);
  right_ = Ref<Interactor>(r);
  for (Interactor* i : {l, r})
    if (i) i->Ungrabbed.Add(this, &RoomCommonData::OnUngrab);
  const bool leftHolds = l && l->isGrabbing(), rightHolds = r && r->isGrabbing();
  // The total must stand before the first ForceRelease, because OnUngrab compares against it. With
  // both hands full it is 2: the first release counts 1 and waits, the second counts 2 and
  // finishes.
  GrabCount = (leftHolds ? 1 : 0) + (rightHolds ? 1 : 0);
  // With empty hands no release will ever arrive, so the check finishes here.
  if (GrabCount == 0) {
    StopListening();
    GrabChecked.Raise();
    return;
  }
  if (leftHolds) l->ForceRelease();
  if (rightHolds) r->ForceRelease();
}

void RoomCommonData::OnUngrab(Interactable*) {
  if (++UnGrabEventCount != GrabCount) return;
  // Unsubscribing comes before the raise, so a listener that starts a new check keeps its new
  // subscriptions.
  StopListening();
  GrabChecked.Raise();
}

std::pair<Interactor*, Interactor*> RoomCommonData::OwnHands() const {
  // The hands that hold things: in a session those of the device's own rig, kept from the menu,
  // not of the networked copy that shows it to the others.
  MainMenuManager* menu = MainMenuManager::Instance();
  const SharedRig* rigs = world().Find<SharedRig>();
  Node* rig = rigs && rigs->own.valid() ? rigs->own.tryGet() : nullptr;
  if (!rig && menu) rig = menu->playerRigPrefab.tryGet();
  std::pair<Interactor*, Interactor*> hands{};
  if (rig)
    for (Interactor* i : rig->GetComponentsInChildren<Interactor>(true))
      (i->hand == Hand::Left ? hands.first : hands.second) = i;
  return hands;
}

void RoomCommonData::LetGo() {
  // A drop check under way counts these releases as its own.
  const auto [l, r] = OwnHands();
  for (Interactor* i : {l, r})
    if (i && i->isGrabbing()) i->ForceRelease();
}

void RoomCommonData::StopListening() {
  // Uses the stored hands, not OwnHands(), since the rig may have changed after subscribing.
  for (auto* ref : {&left_, &right_})
    if (Interactor* i = ref->tryGet()) i->Ungrabbed.RemoveAll(this);
  left_.reset();
  right_.reset();
}

}  // namespace mw

MW_REGISTER(mw::RoomCommonData)
