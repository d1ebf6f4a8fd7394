/*
 * Keeps the in-sim panels in step with the sim and handles their buttons. The module panel takes
 * the current module's texts from the platform, then redraws when the sim completes a step or the
 * room's module index changes. The step last shown is remembered, so new content can be drawn for
 * the same step. The completion panel turns restart and next clicks into a single sim switch
 * request, and the button group turns releases into indexed clicks, with a pause between them.
 */
#include "core/module_panel.h"

#include <fmt/format.h>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"
#include "session/widgets/in_game_sim_list.h"
#include "session/widgets/vr_button.h"

namespace mw {

namespace {

// Text from the platform is shown as it stands, never read as tags.
void ShowPlain(const Ref<UiText>& label, const std::string& text) {
  if (!label) return;
  label->richText = false;
  label->SetText(text);
}

void Clear(const Ref<UiText>& label) {
  if (label) label->SetText("");
}

}  // namespace

// ---- DynamicStepProgressBar ----

void DynamicStepProgressBar::SetMaxStep(int32_t n) {
  // The slider's maximum is the highest step number, not the number of entries; TakeContent passes
  // entries - 1.
  if (slider) slider->SetMaximum(static_cast<float>(n));
  // A bar of n steps has its own background where one is drawn for n.
  if (bg_Holder && n >= 1 && n <= static_cast<int32_t>(bg.size()) && bg[n - 1])
    bg_Holder->SetTexture(bg[n - 1].tryGet());
}

void DynamicStepProgressBar::SetStep(int32_t n) {
  if (slider) slider->SetValue(static_cast<float>(n));
}

// ---- ModulePanelHandler ----

void ModulePanelHandler::OnCreate() {
  Log& log = world().log();
  log.Error("ModulePanelHandler");
  log.Info("get module called for trainee");
  // Content comes first because SetStep draws from cmsDataRef; the other way round, step 0 would
  // show the placeholder text.
  TakeContent();
  SetStep(0);
  SetModule();
  if (_sim)
    _sim->OnSimStepComplete.Add(this, &ModulePanelHandler::SetStep);
  else
    log.Warning("Module panel '" + node().name() + "' follows no sim");
  // On a trainee's device the room's module index may arrive after the sim: the panel then
  // shows that module's name and texts.
  if (MainMenuManager* menu = MainMenuManager::Instance())
    menu->indexChanged.Add(this, &ModulePanelHandler::OnModuleIndexChanged);
}

void ModulePanelHandler::OnDestroy() {
  // Drops this panel's subscription, so a later index change doesn't call into a destroyed
  // component. The menu may already be gone, hence the test.
  if (MainMenuManager* menu = MainMenuManager::Instance()) menu->indexChanged.RemoveAll(this);
}

void ModulePanelHandler::TakeContent() {
  // Emptied first, so a module without data falls back to the placeholder instead of showing the
  // previous module's texts.
  cmsDataRef.reset();
  if (Platform* platform = Platform::Instance())
    if (const CmsModuleData* data = platform->GetCurrentModuleDataFromCms()) cmsDataRef = *data;
  if (cmsDataRef) {
    const auto entries = static_cast<int32_t>(cmsDataRef->size());
    // Steps count from 0: 8 entries give a maximum of 7.
    if (stepProgressBar) stepProgressBar->SetMaxStep(entries - 1);
    world().log().Info(fmt::format("Madule Panel Handler SetMaxStep : {}", entries));
  }
}

void ModulePanelHandler::OnModuleIndexChanged(int32_t) {
  TakeContent();
  SetModule();
  UpdateContent(shownStep_);
}

void ModulePanelHandler::SetStep(int32_t n) {
  world().log().Info(fmt::format("Now Updating Step: {}", n));
  // Kept for OnModuleIndexChanged, which redraws this step with the new module's content.
  shownStep_ = n;
  if (stepProgressBar) stepProgressBar->SetStep(n);
  if (StepNumberProgressBar) StepNumberProgressBar->SetText(fmt::format("Step {}", n));
  UpdateContent(n);
}

// The two arguments are not used; the name is looked up by the menu's selected index. When nothing
// is selected (-1) or the index lies outside simNames, the label keeps its text.
void ModulePanelHandler::SetModule(const std::string&, const std::string&) {
  MainMenuManager* menu = MainMenuManager::Instance();
  if (!menu || menu->selectedModuleIndex == -1) return;
  const int32_t i = menu->selectedModuleIndex;
  if (i < 0 || i >= static_cast<int32_t>(menu->simNames.size())) return;
  ShowPlain(ModuleName, menu->simNames[i]);
}

void ModulePanelHandler::UpdateContent(int32_t n) {
  Log& log = world().log();
  log.Info(fmt::format("Updating Content{}", n));
  if (cmsDataRef) {
    // A step with no entry is logged and falls through to the placeholder below, as does a module
    // with no data at all.
    auto it = cmsDataRef->find(n);
    if (it != cmsDataRef->end()) {
      const VandryStepCmsData& entry = it->second;
      log.Info(entry.content0.value_or(""));
      // The presence of content0, even if empty, makes the entry an introduction. Otherwise the
      // title is the step number and content1 is the body, blank if that is absent too.
      if (entry.content0) {
        if (TopTitle) TopTitle->SetText("Introduction");
        ShowPlain(Introduction, *entry.content0);
      } else {
        log.Info("data found");
        if (TopTitle) TopTitle->SetText(fmt::format("Step {}", n));
        ShowPlain(Introduction, entry.content1.value_or(""));
      }
      Clear(BottomTitle);
      Clear(StepContent);
      return;
    }
    const std::string missing = fmt::format("No content for step {}", n);
    log.Warning(missing);
    log.Error(missing);
  }
  if (TopTitle) TopTitle->SetText(fmt::format("Step {}", n));
  ShowPlain(Introduction, "Content not available");
  Clear(BottomTitle);
  Clear(StepContent);
}

// ---- CompletionPanelHandler ----

bool CompletionPanelHandler::Switch(bool& flag, int32_t offset) {
  // Shared by restart (offset 0) and next (offset 1): from module 2 they ask for 2 and 3. In
  // multiplayer only the trainer's click counts. The result tells whether a request was made.
  Platform* platform = Platform::Instance();
  if (platform && platform->multiplayerEnabled && platform->userRole.Get() != e_UserRole::trainer) return false;
  if (flag) return false;
  MainMenuManager* menu = MainMenuManager::Instance();
  const int32_t current = platform ? platform->GetCurrentModuleIndex() : menu ? menu->selectedModuleIndex : -1;
  const int32_t index = current + offset;
  if (!gameSimList || !menu || !menu->IsSimAvailable(index) || gameSimList->requested()) return false;
  // Set only once every check has passed, so a refused click can be tried again, while an accepted
  // one blocks repeats.
  flag = true;
  currModuleIndex = current;
  gameSimList->OnRequestSimSwitch(index);
  return true;
}

void CompletionPanelHandler::OnRestartClicked() { Switch(isRestarting, 0); }

void CompletionPanelHandler::OnNextModuleClicked() { Switch(isSwitchingToNext, 1); }

// ---- VRTutorialPanelManager ----

void VRTutorialPanelManager::OnStart() {
  if (!castingPanel || !controllerPanel) return;
  // The two panels take turns in one place, so the controller panel moves to where the casting
  // panel stands.
  controllerPanel->SetLocalPosition(castingPanel->localPosition());
  castingPanel->SetActive(false);
}

void VRTutorialPanelManager::SwitchPanel() {
  if (!castingPanel || !controllerPanel) return;
  // Read before either panel changes, so both calls work from the same state and the panels get
  // opposite settings.
  const bool controllerShown = controllerPanel->activeInHierarchy();
  controllerPanel->SetActive(!controllerShown);
  castingPanel->SetActive(controllerShown);
}

// ---- InGameUI ----

void InGameUI::OnCreate() {
  for (MyVRButton* b : node().GetComponentsInChildren<MyVRButton>()) buttons.emplace_back(b);
  world().log().Info(fmt::format("Buttons Found: {}", buttons.size()));
  OnButtonClick.Clear();  // a new event: what content bound to it is dropped
  for (size_t i = 0; i < buttons.size(); ++i) {
    // A separate constant for each button, captured by value, so each handler reports its own
    // position in buttons.
    const auto index = static_cast<int32_t>(i);
    buttons[i]->ButtonReleased.Add(this, [this, index] { Click(index); }, buttons[i].tryGet());
  }
}

void InGameUI::Click(int32_t i) {
  if (buttonLock) return;
  // Taken before the event is raised, so a click arriving while handlers run, or before the timer
  // ends, is dropped.
  buttonLock = true;
  OnButtonClick.Raise(i);
  ReleaseLock();
}

Routine InGameUI::ReleaseLock() {
  // The wait happens in this coroutine; Click doesn't await it.
  co_await WaitSeconds(multiSelectDisallowTimer);
  buttonLock = false;
}

}  // namespace mw

MW_REGISTER(mw::DynamicStepProgressBar)
MW_REGISTER(mw::ModulePanelHandler)
MW_REGISTER(mw::CompletionPanelHandler)
MW_REGISTER(mw::VRTutorialPanelManager)
MW_REGISTER(mw::InGameUI)
