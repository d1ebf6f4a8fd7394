#pragma once
// The per-scene sequencer of steps: builds one fresh step object per entry of its list, by
// class name, starts the initial one at once or when the sim starts, and moves from each
// finished step to the next on the same call stack.
#include <memory>
#include <string>
#include <vector>

#include "core/step_script.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class StepManager : public Component, public ActionRouter {
  MW_TYPE(StepManager, Component)
  ~StepManager() override;

  bool StartAutomatically = true;
  MW_FIELD(StartAutomatically)
  Ref<SimScript> _sim;
  MW_FIELD(_sim)
  int initialStepindex = 0;
  MW_FIELD(initialStepindex)
  // Step class names, in order.
  std::vector<std::string> _steps;
  MW_FIELD(_steps)

  int GetStepCount() const { return static_cast<int>(steps.size()); }
  void AddStep(std::unique_ptr<StepScriptBase> step);
  StepScriptBase* step(int i) const { return i >= 0 && i < GetStepCount() ? steps[i].get() : nullptr; }
  StepScriptBase* current() const { return currentStep; }
  bool running() const { return currentStep != nullptr; }

  Lifetime* RouteAction(const TypeInfo& type) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void CreateStepInstances();
  void InitSteps();
  void StartStep(int index);
  void OnSimStart();
  void OnStepComplete();
  void OnSimCompleted();

  std::vector<std::unique_ptr<StepScriptBase>> steps;
  StepScriptBase* currentStep = nullptr;
  bool started_ = false;
};

}  // namespace mw
