/*
 * Connects a step to its internal step handler and reports the step's end. Init creates the
 * handler and attaches the hooks, StartStep enters the step, and EndStep detaches the hooks before
 * raising StepCompleted.
 */
#include "core/step_script.h"

#include "engine/net/mirrored_event.h"
#include "engine/scene/world.h"

namespace mw {

StepScriptBase::~StepScriptBase() = default;

void StepScriptBase::Init(SimScript* sim, int id) {
  stepindex = id;
  // Without a sim the step falls back on the current world, which may be null.
  world_ = sim ? &sim->world() : World::CurrentOrNull();
  simToken_ = sim ? sim->token() : Token{};
  _internalStepHandler = std::make_unique<InternalStepsHandler>();
  _internalStepHandler->EnterStepEvent.Add(this, &StepScriptBase::EnterHook);
  _internalStepHandler->CompleteStepEvent.Add(this, &StepScriptBase::CompleteHook);
  _internalStepHandler->AllInternalStepsCompleteEvent.Add(this, &StepScriptBase::EndHook);
}

void StepScriptBase::StartStep() { OnEnter(); }

void StepScriptBase::EnterHook(InternalStepsHandler& s, const EnterStepArgs& a) {
  // Mirrored events are told apart by the step and internal step they were raised in.
  world().Get<StepClock>().now = {stepindex, a.EnteredStepIndex};
  OnInternalStepEnter(s, a);
}

void StepScriptBase::EndStep() {
  // Exit work comes before the event, because a listener such as StepManager may start the next
  // step inside Raise.
  OnExit();
  log().Info("StepComplete");
  StepCompleted.Raise();
}

void StepScriptBase::OnExit() {
  // A step that was never initialised has no handler to detach from.
  if (!_internalStepHandler) return;
  _internalStepHandler->EnterStepEvent.Remove(this, &StepScriptBase::EnterHook);
  _internalStepHandler->CompleteStepEvent.Remove(this, &StepScriptBase::CompleteHook);
  _internalStepHandler->AllInternalStepsCompleteEvent.Remove(this, &StepScriptBase::EndHook);
}

}  // namespace mw

MW_REGISTER(mw::StepScriptBase)
