// The menu's sim list and the switch of the running sim, as the in-sim panels use them. The
// screens, the login chains and the scene loads come with the menu scene.
#include "session/main_menu_manager.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "session/widgets/vr_button.h"

namespace mw {

namespace {
const WorldLocal<MainMenuManager*> gMenu;
}  // namespace

MainMenuManager* MainMenuManager::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gMenu.In(*w) : nullptr;
}

void MainMenuManager::OnCreate() {
  MainMenuManager*& slot = gMenu.In(world());
  if (slot && slot != this) {
    duplicate_ = true;
    world().Destroy(&node());
    return;
  }
  slot = this;
  if (Platform* p = Platform::Instance()) p->SetMenu(this);
}

void MainMenuManager::OnStart() {}

void MainMenuManager::OnDestroy() {
  if (duplicate_) return;
  MainMenuManager*& slot = gMenu.In(world());
  if (slot == this) slot = nullptr;
  if (Platform* p = Platform::Instance()) p->SetMenu(nullptr);
}

bool MainMenuManager::IsSimAvailable(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(simNames.size()) &&
         index < static_cast<int32_t>(sceneNames.size()) && !sceneNames[index].empty();
}

void MainMenuManager::SetSelectedMouduleIndex(int32_t value) {
  selectedModuleIndex = value;
  selectedSimIndex = value;
  indexChanged.Raise(value);
}

void MainMenuManager::ChangeSim(int32_t index) {
  selectedSimIndex = index;
  SetSelectedMouduleIndex(index);
}

void MainMenuManager::BackToMainMenu() {}
void MainMenuManager::ExitSim() {}
void MainMenuManager::ChangeScene(const std::string&) {}

void UIFunctions::SoloButtonClicked() { OnModeSelect.Raise(e_ModeNames::Solo); }
void UIFunctions::MultiplayerButtonClicked() { OnModeSelect.Raise(e_ModeNames::Multiplayer); }
void UIFunctions::ProfileButtonClicked() { OnModeSelect.Raise(e_ModeNames::Profile); }
void UIFunctions::StartMultiplayerSessionClicked() { OnStartMultiplayerSessionPressed.Raise(); }
void UIFunctions::JoinMultiplayerSessionClicked() { OnJoinMultiplayerSessionPressed.Raise(); }
void UIFunctions::LoginButtonClicked() { OnLoginButtonPressed.Raise(); }
void UIFunctions::LogoutButtonClicked() { OnLogoutButtonPressed.Raise(); }
void UIFunctions::BackButtonClicked() { OnBackButtonPressed.Raise(); }
void UIFunctions::OnApplicationPINSubmitClicked() { OnApplicationPINSubmit.Raise(); }
void UIFunctions::OnOtpNextClicked() { OnOtpSubmitted.Raise(); }

void PrologueVoiceOvers::OnCreate() {}

void MainMenuModeButtonHandler::OnStart() {}
void MainMenuModeButtonHandler::OnUIButtonClicked(int) {}

// An entry passes its press on only in solo play or from the trainer.
void LevelLoaderRedirect::OnCreate() {
  if (isMyVrButton) {
    if (auto* b = node().GetComponent<MyVRButton>()) b->ButtonReleased.Add(this, &LevelLoaderRedirect::onButtonClicked);
  } else if (auto* b = node().GetComponent<UiButton>()) {
    b->onClick.Add(this, &LevelLoaderRedirect::onButtonClicked);
  }
}

void LevelLoaderRedirect::onButtonClicked() {
  Platform* p = Platform::Instance();
  if (p && p->multiplayerEnabled && p->userRole.Get() != e_UserRole::trainer) return;
  OnClick.Raise(index);
}

}  // namespace mw
