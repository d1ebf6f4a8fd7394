#pragma once
// The in-sim menu beside the trainee: one screen at a time (waiting for the trainer, ready to
// start, the module's steps, the safety checklist, the other sims, the completion screen, the VR
// tutorial) and side icons that open some of them. The module's steps drive it.
#include <cstdint>
#include <string>

#include "core/module_panel.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace mw {

enum class e_PersistentScreens {
  Waiting = 0,
  Ready = 1,
  Steps = 2,
  SafetyChecklist = 3,
  OtherSims = 4,
  CompletionPanel = 5,
  VRTutorial = 6
};

class PersistentMenuHandler : public Component {
  MW_TYPE(PersistentMenuHandler, Component)
 public:
  Ref<UiSlider> stepProgressBar;
  MW_FIELD(stepProgressBar)
  Ref<UiText> textSafetyChecklist, textSimSteps;
  MW_FIELD(textSafetyChecklist)
  MW_FIELD(textSimSteps)
  Ref<Node> safetyChecklistPanel, vrTutorialPanel;
  MW_FIELD(safetyChecklistPanel)
  MW_FIELD(vrTutorialPanel)
  Ref<UiText> inviteCode, waitingScreenContent, waitingScreenContentTwo;
  MW_FIELD(inviteCode)
  MW_FIELD(waitingScreenContent)
  MW_FIELD(waitingScreenContentTwo)
  Ref<Node> simListPanel, simListBottomBar;
  MW_FIELD(simListPanel)
  MW_FIELD(simListBottomBar)
  Ref<Node> CompletionPanel, waitingPanel, startSimPanel, modulePanel;
  MW_FIELD(CompletionPanel)
  MW_FIELD(waitingPanel)
  MW_FIELD(startSimPanel)
  MW_FIELD(modulePanel)
  Ref<Node> safetyGuidelinesIcon, modulesIcon, vrTutorialIcon;
  MW_FIELD(safetyGuidelinesIcon)
  MW_FIELD(modulesIcon)
  MW_FIELD(vrTutorialIcon)
  Ref<ModulePanelHandler> modulePanelHandler;
  MW_FIELD(modulePanelHandler)

  // Driven by the module's steps.
  void BackToSteps();
  MW_ACTION(BackToSteps)
  void OpenSafetyChecklist();
  MW_ACTION(OpenSafetyChecklist)
  void SetSafetyChecklistPanel(bool on);
  MW_ACTION(SetSafetyChecklistPanel)
  void SetSafetyChecklistText(std::string text);
  MW_ACTION(SetSafetyChecklistText)
  void OpenCompletionScreen();
  MW_ACTION(OpenCompletionScreen)
  void UpdateWaitingScreenForTrainee();
  MW_ACTION(UpdateWaitingScreenForTrainee)

  // Bound to the menu's buttons.
  void MinimzizeCurrentScreen();
  MW_ACTION(MinimzizeCurrentScreen)
  void ReadyToStartSim();
  MW_ACTION(ReadyToStartSim)
  void OpenSimsScreen();
  MW_ACTION(OpenSimsScreen)
  void OpenVRTutorialPanel();
  MW_ACTION(OpenVRTutorialPanel)
  // Switches to another module; in a session only from the trainer's device.
  void ChangeModule(int32_t moduleIndex);
  MW_ACTION(ChangeModule)

  void OpenScreen(e_PersistentScreens screen);
  bool waitingScreenActive() const { return isWaitingScreenActive; }
  bool completionScreenActive() const { return isCompletionScreenActive; }

 protected:
  void OnStart() override { Initialize(); }

 private:
  void Initialize();
  void SetInviteCode();
  void EnableSideButtons();
  e_PersistentScreens currentScreen = e_PersistentScreens::Waiting;
  bool isWaitingScreenActive = false;
  bool isCompletionScreenActive = false;
};

// An exit button that takes this device back to the menu; the other devices stay.
class ExitMenu : public Component {
  MW_TYPE(ExitMenu, Component)
 public:
  void OnExitRequested();
  MW_ACTION(OnExitRequested)
};

}  // namespace mw
