/*
 * Switches the in-sim menu between its screens and passes module changes and exits on to the
 * session code. Requests for a screen meet in OpenScreen, which hides the panels, restores the
 * icons and then shows what the chosen screen needs. Two flags remember that waiting or completion
 * is the screen to fall back to; they outlive a visit to another screen, and BackToSteps clears
 * them. Start-up places the panels before it opens the first screen. Unset panels and a missing
 * platform are tolerated.
 */
#include "core/in_sim_menu.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"

namespace mw {

MW_ENUM_NAMES(e_PersistentScreens, {"Waiting", 0}, {"Ready", 1}, {"Steps", 2}, {"SafetyChecklist", 3}, {"OtherSims", 4},
              {"CompletionPanel", 5}, {"VRTutorial", 6})

namespace {

const char* ScreenName(e_PersistentScreens s) {
  switch (s) {
    case e_PersistentScreens::Waiting:
      return "Waiting";
    case e_PersistentScreens::Ready:
      return "Ready";
    case e_PersistentScreens::Steps:
      return "Steps";
    case e_PersistentScreens::SafetyChecklist:
      return "SafetyChecklist";
    case e_PersistentScreens::OtherSims:
      return "OtherSims";
    case e_PersistentScreens::CompletionPanel:
      return "CompletionPanel";
    case e_PersistentScreens::VRTutorial:
      return "VRTutorial";
  }
  // Reached only by a value outside the enumeration; OpenScreen then logs a blank name and ends in
  // its default branch.
  return "";
}

// Content may leave a panel or icon unset; the null test lets callers name it anyway.
void Show(const Ref<Node>& n, bool on) {
  if (n) n->SetActive(on);
}

// Places a panel in the menu's layout, keeping its height.
void Place(const Ref<Node>& n, float x, float z) {
  if (!n) return;
  n->SetLocalPosition({x, n->localPosition().y, z});
}

}  // namespace

void PersistentMenuHandler::Initialize() {
  // The layout's units are millimetres of the panel; the two side boards stand to the right.
  Place(safetyChecklistPanel, 1.239f, -0.015f);
  Place(waitingPanel, 0, 0);
  Place(startSimPanel, 0, 0);
  Place(simListPanel, 0, -0.015f);
  Place(CompletionPanel, 0, -0.015f);
  Place(vrTutorialPanel, 1.249f, -0.015f);
  // OpenScreen brings back the other two icons on each call but not this one, so it stays hidden
  // until BackToSteps calls EnableSideButtons.
  Show(safetyGuidelinesIcon, false);
  Platform* platform = Platform::Instance();
  // A multiplayer session begins by waiting; with no platform, or in single use, the steps show at
  // once.
  OpenScreen(platform && platform->multiplayerEnabled ? e_PersistentScreens::Waiting : e_PersistentScreens::Steps);
  if (stepProgressBar) stepProgressBar->SetValue(0);
  SetInviteCode();
}

void PersistentMenuHandler::SetInviteCode() {
  if (!inviteCode) return;
  Platform* platform = Platform::Instance();
  // Turned off before the text is set, so the code is shown as it stands and not read as tags.
  inviteCode->richText = false;
  inviteCode->SetText(platform ? platform->GetInviteCode() : std::string());
}

void PersistentMenuHandler::EnableSideButtons() { Show(safetyGuidelinesIcon, true); }

void PersistentMenuHandler::OpenScreen(e_PersistentScreens screen) {
  world().log().Info(std::string("Opening Screen ") + ScreenName(screen));
  // The listed panels are hidden first, so a case below only has to show its own, whichever screen
  // was open before.
  for (auto* p :
       {&simListPanel, &waitingPanel, &safetyChecklistPanel, &modulePanel, &CompletionPanel, &vrTutorialPanel})
    Show(*p, false);
  Show(modulesIcon, true);
  Show(vrTutorialIcon, true);
  switch (screen) {
    case e_PersistentScreens::Waiting:
      Show(waitingPanel, true);
      // Stays set when another screen is opened over this one, which is how MinimzizeCurrentScreen
      // knows to return here. BackToSteps clears it.
      isWaitingScreenActive = true;
      break;
    case e_PersistentScreens::Ready:
      Show(waitingPanel, true);
      Show(startSimPanel, true);
      break;
    case e_PersistentScreens::Steps:
      Show(modulePanel, true);
      break;
    case e_PersistentScreens::SafetyChecklist:
      Show(safetyChecklistPanel, true);
      Show(safetyGuidelinesIcon, false);
      break;
    case e_PersistentScreens::OtherSims:
      Show(simListPanel, true);
      Show(modulesIcon, false);
      break;
    case e_PersistentScreens::CompletionPanel:
      Show(CompletionPanel, true);
      isCompletionScreenActive = true;
      break;
    case e_PersistentScreens::VRTutorial:
      Show(vrTutorialPanel, true);
      Show(vrTutorialIcon, false);
      break;
    default:
      world().log().Error("This screen does not have a case");
      // Leaves before the assignment below, so currentScreen keeps the last screen that had a
      // case.
      return;
  }
  currentScreen = screen;
}

void PersistentMenuHandler::BackToSteps() {
  EnableSideButtons();
  // Both flags must go when the steps take over; otherwise minimizing a later screen, such as the
  // tutorial, would lead back to waiting or completion.
  isWaitingScreenActive = false;
  isCompletionScreenActive = false;
  OpenScreen(e_PersistentScreens::Steps);
}

void PersistentMenuHandler::OpenSafetyChecklist() { OpenScreen(e_PersistentScreens::SafetyChecklist); }

void PersistentMenuHandler::SetSafetyChecklistPanel(bool) { OpenScreen(e_PersistentScreens::SafetyChecklist); }

void PersistentMenuHandler::SetSafetyChecklistText(std::string text) {
  if (textSafetyChecklist) textSafetyChecklist->SetText(text);
}

void PersistentMenuHandler::OpenCompletionScreen() { OpenScreen(e_PersistentScreens::CompletionPanel); }

void PersistentMenuHandler::UpdateWaitingScreenForTrainee() {
  // The trainee sees a single message, so the second text is hidden and the first is moved to the
  // origin and enlarged to stand alone.
  if (waitingScreenContentTwo) waitingScreenContentTwo->node().SetActive(false);
  if (!waitingScreenContent) return;
  waitingScreenContent->node().SetLocalPosition(Vec3(0));
  if (auto* rect = waitingScreenContent->node().GetComponent<UiRect>()) rect->SetOffset({0, 0});
  waitingScreenContent->SetText("Waiting for trainer to start the module.");
  waitingScreenContent->SetFontSize(60);
}

// Returns to the screen underneath. For example, opening the tutorial while waiting leaves
// isWaitingScreenActive set, so minimizing reopens Waiting; with neither flag set it goes to the
// steps. Waiting wins if both are set.
void PersistentMenuHandler::MinimzizeCurrentScreen() {
  if (isWaitingScreenActive)
    OpenScreen(e_PersistentScreens::Waiting);
  else if (isCompletionScreenActive)
    OpenScreen(e_PersistentScreens::CompletionPanel);
  else
    BackToSteps();
}

void PersistentMenuHandler::ReadyToStartSim() { OpenScreen(e_PersistentScreens::Ready); }
void PersistentMenuHandler::OpenSimsScreen() { OpenScreen(e_PersistentScreens::OtherSims); }
void PersistentMenuHandler::OpenVRTutorialPanel() { OpenScreen(e_PersistentScreens::VRTutorial); }

void PersistentMenuHandler::ChangeModule(int32_t moduleIndex) {
  Platform* platform = Platform::Instance();
  // In multiplayer, a device whose role is not trainer is ignored here. Without a platform or
  // outside multiplayer, anyone may switch.
  if (platform && platform->multiplayerEnabled && platform->userRole.Get() != e_UserRole::trainer) return;
  MainMenuManager* menu = MainMenuManager::Instance();
  if (!menu) return;
  world().log().Error("Change sim called from ChangeModule");
  menu->selectedModuleIndex = moduleIndex;
  menu->ChangeSim(moduleIndex);
}

void ExitMenu::OnExitRequested() {
  if (Platform* platform = Platform::Instance()) platform->BackToMainMenu();
}

}  // namespace mw

MW_REGISTER(mw::PersistentMenuHandler)
MW_REGISTER(mw::ExitMenu)
