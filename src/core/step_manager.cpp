/*
 * Runs a list of step objects one after another. Creation builds and initialises them, so they
 * exist before the start, which comes either at once or with SimStarted. StartStep makes a step
 * current, subscribes to its completion and enters it; the completion handler then starts the next
 * step or reports the sim as complete. The current step is also the one that receives frame
 * updates and routed actions, and the world's StepClock records which step is running.
 */
#include "core/step_manager.h"

#include "engine/net/mirrored_event.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

StepManager::~StepManager() = default;

void StepManager::OnCreate() {
  CreateStepInstances();
  InitSteps();
  if (_sim) _sim->SimCompleted.Add(this, &StepManager::OnSimCompleted);
}

void StepManager::CreateStepInstances() {
  for (auto& name : _steps)
    if (name.empty()) {
      world().log().Error(fmt::format("step list of '{}' has an empty entry; no steps are built", node().name()));
      return;
    }
  static const TypeInfo& base = TypeOf<StepScriptBase>();
  for (auto& name : _steps) {
    const TypeInfo* t = TypeRegistry::Find(name);
    std::unique_ptr<StepScriptBase> s;
    if (t && t->IsA(base) && t->make) {
      auto obj = t->make();
      s.reset(dynamic_cast<StepScriptBase*>(obj.release()));
    }
    // A name that cannot be built still takes a slot, left null, so that indices keep matching
    // _steps. The run stops only on reaching that slot.
    if (!s) world().log().Error(fmt::format("no step class named '{}'", name));
    steps.push_back(std::move(s));
  }
}

void StepManager::InitSteps() {
  for (int i = 0; i < GetStepCount(); ++i)
    if (steps[i]) steps[i]->Init(_sim.tryGet(), i);
}

void StepManager::AddStep(std::unique_ptr<StepScriptBase> s) {
  if (!s) return;
  for (auto& e : steps)
    if (e.get() == s.get()) return;
  // The added step becomes the last one: with three steps already present it gets index 3.
  steps.push_back(std::move(s));
  steps.back()->stepindex = GetStepCount() - 1;
}

void StepManager::OnStart() {
  if (StartAutomatically)
    StartStep(initialStepindex);
  else if (_sim)
    _sim->SimStarted.Add(this, &StepManager::OnSimStart);
}

void StepManager::OnSimStart() {
  // A second start (a second press, or the remote start after the local one) would run the
  // initial step twice over the same step objects.
  if (started_) {
    world().log().Info("sim already started; start ignored");
    return;
  }
  StartStep(initialStepindex);
}

void StepManager::StartStep(int index) {
  if (index < 0 || index >= GetStepCount()) {
    world().log().Error(fmt::format("step index {} out of range (0 to {})", index, GetStepCount() - 1));
    return;
  }
  StepScriptBase* s = steps[index].get();
  if (!s) {
    world().log().Error(fmt::format("step {} ('{}') could not be built; the sim stops here", index,
                                    index < static_cast<int>(_steps.size()) ? _steps[index] : "?"));
    currentStep = nullptr;
    return;
  }
  // Set only after the checks above, so a start that failed on a bad index or a null slot does not
  // block a later one.
  started_ = true;
  currentStep = s;
  StepClock& clock = world().Get<StepClock>();
  // The second value stays -1 until the step's EnterHook writes the index of the internal step
  // entered.
  clock.now = {index, -1};
  clock.runBy = this;
  s->StepCompleted.Add(this, &StepManager::OnStepComplete);
  // Must come last: a step may complete inside this call and re-enter OnStepComplete, which relies
  // on currentStep and the subscription being in place.
  s->StartStep();
}

void StepManager::OnStepComplete() {
  if (!currentStep) return;
  StepScriptBase* finished = currentStep;
  int k = finished->stepindex;
  // With three steps, finishing step 0 raises OnSimStepComplete(0) and starts step 1, while
  // finishing step 2 raises SimCompleted instead.
  if (k < GetStepCount() - 1) {
    if (_sim) _sim->OnSimStepComplete.Raise(k);
    finished->StepCompleted.Remove(this, &StepManager::OnStepComplete);
    currentStep = steps[k + 1].get();
    // For a null slot the index is passed on as k + 1, so StartStep logs it and ends the run.
    StartStep(currentStep ? currentStep->stepindex : k + 1);
  } else {
    if (_sim) _sim->SimCompleted.Raise();
    currentStep = nullptr;
    world().log().Info("All Steps Completed");
  }
}

void StepManager::OnSimCompleted() {
  if (_sim) _sim->SimCompleted.Remove(this, &StepManager::OnSimCompleted);
}

void StepManager::OnUpdate() {
  if (currentStep) currentStep->Update();
}

void StepManager::OnDestroy() {
  // The sim's run is over: its steps no longer tell mirrored events apart.
  if (auto* clock = world().Find<StepClock>(); clock && clock->runBy == this) {
    clock->now = {};
    clock->runBy = nullptr;
  }
  currentStep = nullptr;
}

Lifetime* StepManager::RouteAction(const TypeInfo& type) {
  // Only the running step can be a target, and it also matches when a base class of its type is
  // asked for.
  if (currentStep && currentStep->typeInfo() && currentStep->typeInfo()->IsA(type)) return currentStep;
  return nullptr;
}

}  // namespace mw

MW_REGISTER(mw::StepManager)
