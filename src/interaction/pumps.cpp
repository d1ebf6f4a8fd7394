/*
 * Counts strokes by accepting the near and the far limit of a drive strictly in turn. The linear
 * and circular handlers translate their limit callbacks into NearLimit and FarLimit and decide
 * from _limit which of the two adds to the count. Count then raises the event and moves the
 * progress circle, while OnUpdate compares the total with the requirement.
 */
#include "interaction/pumps.h"

#include "engine/scene/world.h"

namespace mw {

namespace {
// The bool exists only so that its initializer runs at static initialization and fills both name
// tables. The numbers must stay equal to the enum values in the header.
[[maybe_unused]] const bool kLimitNames = [] {
  EnumNames<LinearPumpinghandler::LimitToPump>::names = {{"UpperLimit", 0}, {"LowerLimit", 1}, {"Both", 2}};
  EnumNames<CircularPumpinghandler::LimitToPump>::names = {{"Clockwise", 0}, {"CounterClockwise", 1}, {"Both", 2}};
  return true;
}();
}  // namespace

void PumpCounter::Count() {
  // Raised before the event, so a listener that reads currentPumps() sees the same number it was
  // passed.
  ++_currentPumps;
  OnPumpCompleted.Raise(_currentPumps);
  if (_debug) world().log().Info(fmt::format("Pump number {} Completed", _currentPumps));
  // With 4 pumps required, the first sets 0.25. Going on to a fifth gives 1.25, which SetProgress
  // clamps to a full circle.
  if (ProgressCircle* c = progressCircle.tryGet())
    c->SetProgress(static_cast<float>(_currentPumps) / static_cast<float>(_requiredPumps), false);
}

void PumpCounter::NearLimit(bool counts, const char* line) {
  if (expectFar_) return;  // back at the near limit without reaching the far one
  if (counts) {
    Count();
    if (_debug) world().log().Info(line);
  }
  // Flips even when this limit does not count, otherwise the far limit would never be accepted.
  // With UpperLimit, lower then upper gives one pump; with Both, the same movement gives two.
  expectFar_ = true;
}

void PumpCounter::FarLimit(bool counts, const char* line) {
  // A far limit reached before any near one is ignored, so a drive that starts at its upper end
  // has to go down first.
  if (!expectFar_) return;
  if (counts) {
    Count();
    if (_debug) world().log().Info(line);
  }
  expectFar_ = false;
}

void PumpCounter::OnUpdate() {
  if (_currentPumps >= _requiredPumps) OnRequiredPumpsCompleted.Raise();
}

void LinearPumpinghandler::OnLowerLimitReached() {
  NearLimit(_limit != LimitToPump::UpperLimit, "[LinearPumpingHandler] Lower limit reached");
}
void LinearPumpinghandler::OnUpperLimitReached() {
  FarLimit(_limit != LimitToPump::LowerLimit, "[LinearPumpingHandler] Upper limit reached");
}

void CircularPumpinghandler::OnCounterClockwiseLimitReached() {
  NearLimit(_limit != LimitToPump::Clockwise, "[CircularPumpingHandler] Counter-clockwise limit reached");
}
void CircularPumpinghandler::OnClockwiseLimitReached() {
  FarLimit(_limit != LimitToPump::CounterClockwise, "[CircularPumpingHandler] Clockwise limit reached");
}

void PumpEventsTestingScript::OnStart() {
  // The four statics hold the same value but have different addresses, and it is the address that
  // is passed with each subscription.
  static const char kLinearPump = 0, kLinearDone = 0, kCircularPump = 0, kCircularDone = 0;
  if (auto* l = _linearPumpinghandler.tryGet()) {
    l->OnPumpCompleted.Add(
        this, [this](int n) { world().log().Info(fmt::format("LinearPumpinghandler Pump number {} Completed", n)); },
        &kLinearPump);
    l->OnRequiredPumpsCompleted.Add(
        this, [this] { world().log().Info("LinearPumpinghandler OnRequiredPumpsReached"); }, &kLinearDone);
  }
  if (auto* c = _circularPumpinghandler.tryGet()) {
    c->OnPumpCompleted.Add(
        this, [this](int n) { world().log().Info(fmt::format("CircularPumpinghandler Pump number {} Completed", n)); },
        &kCircularPump);
    c->OnRequiredPumpsCompleted.Add(
        this, [this] { world().log().Info("CircularPumpinghandler OnRequiredPumpsReached"); }, &kCircularDone);
  }
}

// The handlers capture this, so they have to be taken off counters that may outlive this
// component.
void PumpEventsTestingScript::OnDestroy() {
  if (auto* l = _linearPumpinghandler.tryGet()) {
    l->OnPumpCompleted.RemoveAll(this);
    l->OnRequiredPumpsCompleted.RemoveAll(this);
  }
  if (auto* c = _circularPumpinghandler.tryGet()) {
    c->OnPumpCompleted.RemoveAll(this);
    c->OnRequiredPumpsCompleted.RemoveAll(this);
  }
}

}  // namespace mw

MW_REGISTER(mw::PumpCounter)
MW_REGISTER(mw::LinearPumpinghandler)
MW_REGISTER(mw::CircularPumpinghandler)
MW_REGISTER(mw::PumpEventsTestingScript)
