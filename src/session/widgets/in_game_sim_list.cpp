/*
 * Fills the list from two templates at start and points every entry's LevelLoaderRedirect back at
 * OnRequestSimSwitch, which passes the chosen index to MainMenuManager. The exit notifies the
 * other devices and then returns this one through Platform. Both share exitRequested: the first
 * accepted request sets it, and later ones of either kind are ignored.
 */
#include "session/widgets/in_game_sim_list.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "multiplayer/shared_object_view.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"
#include "session/room_common_data.h"

namespace mw {

void InGameSimList::OnStart() {
  menuManager = MainMenuManager::Instance();
  if (!menuManager) {
    world().log().Warning("No menu: the sim list stays empty");
    return;
  }
  Node* parent = target ? target.tryGet() : &node();
  const int32_t count = static_cast<int32_t>(menuManager->simNames.size());
  // Seven names give rows starting at 0, 3 and 6, the last holding one entry.
  for (int32_t i = 0; i < count; i += 3) {
    Node* row = MakeCopy(world(), horizontalGroup, parent);
    if (!row) return;
    for (int32_t j = i; j < i + 3 && j < count; ++j) AddEntry(*row, j);
  }
}

void InGameSimList::AddEntry(Node& row, int32_t index) {
  Node* entry = MakeCopy(world(), moduleButton, &row);
  if (!entry) return;
  entry->SetName("Sim" + std::to_string(index));
  if (Node* title = entry->FindDeep("Title"))
    if (auto* text = title->GetComponent<UiText>()) {
      text->richText = false;  // names come from the sim list as they stand
      text->SetText(menuManager->simNames[index]);
    }
  if (auto* redirect = entry->GetComponent<LevelLoaderRedirect>()) {
    redirect->index = index;
    redirect->OnClick.Add(this, &InGameSimList::OnRequestSimSwitch);
  }
  // The picture list may be shorter than the name list; entries beyond its end keep the template's
  // picture.
  if (index < static_cast<int32_t>(menuManager->simImage.size()) && menuManager->simImage[index]) {
    auto images = entry->GetComponentsInChildren<UiImage>(true);
    if (images.size() > 1) images[1]->SetTexture(menuManager->simImage[index].tryGet());
  }
}

void InGameSimList::OnRequestSimSwitch(int32_t index) {
  if (exitRequested) return;
  MainMenuManager* menu = MainMenuManager::Instance();
  if (!menu || !menu->IsSimAvailable(index)) return;
  // Set only after the checks, so a refused index uses nothing up, and before ChangeSim, so
  // requests made during the change are turned away.
  exitRequested = true;
  world().log().Error("Change sim called from OnRequestSimSwitch");
  menu->selectedModuleIndex = index;
  menu->ChangeSim(index);
}

void InGameSimList::OnExitToMainMenu() {
  Platform* platform = Platform::Instance();
  if (!platform || exitRequested) return;
  exitRequested = true;
  // The others go back first. A sim that each device runs as its own copy has no list the
  // others share; the room's object carries the call then.
  auto* view = node().GetComponent<SharedObjectView>();
  // The room's object is tried only when this list's own view is missing or its send fails, so the
  // others are not told twice.
  if (!(view && view->Send("OnExitToMainMenuRPC", RemoteTarget::Others, true)))
    if (RoomCommonData* shared = RoomCommonData::Instance()) shared->SendExitToMainMenu();
  platform->BackToMainMenu();
}

// Only the receiving side acts here; nothing is sent on, so the call does not circulate.
void InGameSimList::OnExitToMainMenuRPC() {
  if (Platform* platform = Platform::Instance()) platform->BackToMainMenu();
}

}  // namespace mw

MW_REGISTER(mw::InGameSimList)
