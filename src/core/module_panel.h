#pragma once
// The module scene's panels: the module panel follows the sim from step to step with the
// module's downloaded step texts and a progress bar; the completion panel restarts the module or
// goes on to the next; the tutorial board has two pages; InGameUI turns a row of touch buttons
// into one indexed click with a re-press lock.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/sim_script.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "session/answers.h"
#include "session/widgets/in_game_sim_list.h"

namespace mw {

class MyVRButton;

class DynamicStepProgressBar : public Component {
  MW_TYPE(DynamicStepProgressBar, Component)
 public:
  Ref<UiSlider> slider;
  MW_FIELD(slider)
  std::vector<Ref<Texture>> bg;  // entry n - 1: the background of a bar of n steps
  MW_FIELD(bg)
  Ref<UiImage> bg_Holder;
  MW_FIELD(bg_Holder)

  void SetMaxStep(int32_t n);
  MW_ACTION(SetMaxStep)
  void SetStep(int32_t n);
  MW_ACTION(SetStep)
};

class ModulePanelHandler : public Component {
  MW_TYPE(ModulePanelHandler, Component)
 public:
  Ref<UiText> ModuleName, TopTitle, Introduction, BottomTitle, StepContent;
  MW_FIELD(ModuleName)
  MW_FIELD(TopTitle)
  MW_FIELD(Introduction)
  MW_FIELD(BottomTitle)
  MW_FIELD(StepContent)
  Ref<DynamicStepProgressBar> stepProgressBar;
  MW_FIELD(stepProgressBar)
  Ref<UiText> StepNumberProgressBar;
  MW_FIELD(StepNumberProgressBar)
  Ref<SimScript> _sim;
  MW_FIELD(_sim)

  void SetStep(int32_t n);
  MW_ACTION(SetStep)
  void SetModule(const std::string& = {}, const std::string& = {});

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void TakeContent();
  void OnModuleIndexChanged(int32_t);
  void UpdateContent(int32_t n);
  std::optional<CmsModuleData> cmsDataRef;
  int32_t shownStep_ = 0;
};

// The completion screen's buttons. Each acts once per scene, and only for the trainer in a
// session; a switch to a sim outside the list or not available does nothing and keeps the button.
class CompletionPanelHandler : public Component {
  MW_TYPE(CompletionPanelHandler, Component)
 public:
  int32_t currModuleIndex = -1;
  Ref<InGameSimList> gameSimList;
  MW_FIELD(gameSimList)

  void OnRestartClicked();
  MW_ACTION(OnRestartClicked)
  void OnNextModuleClicked();
  MW_ACTION(OnNextModuleClicked)

  bool restarting() const { return isRestarting; }
  bool switchingToNext() const { return isSwitchingToNext; }

 private:
  bool Switch(bool& flag, int32_t offset);
  bool isRestarting = false;
  bool isSwitchingToNext = false;
};

class VRTutorialPanelManager : public Component {
  MW_TYPE(VRTutorialPanelManager, Component)
 public:
  Ref<Node> castingPanel, controllerPanel;
  MW_FIELD(castingPanel)
  MW_FIELD(controllerPanel)
  Ref<UiButton> castingPanelButton, controllerPanelButton;
  MW_FIELD(castingPanelButton)
  MW_FIELD(controllerPanelButton)

  void SwitchPanel();
  MW_ACTION(SwitchPanel)

 protected:
  void OnStart() override;
};

class InGameUI : public Component {
  MW_TYPE(InGameUI, Component)
 public:
  SceneEvent<int32_t> OnButtonClick;
  MW_FIELD(OnButtonClick)

  const std::vector<Ref<MyVRButton>>& found() const { return buttons; }

 protected:
  void OnCreate() override;

 private:
  void Click(int32_t i);
  Routine ReleaseLock();
  std::vector<Ref<MyVRButton>> buttons;
  bool buttonLock = false;
  float multiSelectDisallowTimer = 1;
};

}  // namespace mw
