/*
 * Steps through positions in the sorted value list, raising events as each is entered, completed
 * or the list runs out.
 */
#include "core/internal_steps.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace mw {

namespace {
void Info(const char* text) {
  if (auto* w = World::CurrentOrNull()) w->log().Info(text);
}
}  // namespace

void InternalStepsHandler::Initialize(std::vector<int> values) {
  // The unsigned comparison puts -1 last: {-1, 0, 1} becomes {0, 1, -1}.
  std::sort(values.begin(), values.end(),
            [](int a, int b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); });
  _enumValues = std::move(values);
  if (_enumValues.size() == 1 && _enumValues[0] == -1) return;
  if (_enumValues.empty()) return;
  currentStep_ = -1;
  previousStep_ = -1;
  Advance();
}

void InternalStepsHandler::CompleteInternalStep() {
  // Raised before Advance, so handlers still see the completed step as current.
  CompleteStepEvent.Raise(*this, CompleteStepArgs{currentStep_});
  Advance();
}

void InternalStepsHandler::Advance() {
  previousStep_ = currentStep_;
  currentStep_ = currentStep_ + 1;
  // The last value is not entered. With {0, 1, -1}, positions 0 and 1 are entered and reaching 2
  // ends the sequence.
  if (currentStep_ < static_cast<int>(_enumValues.size()) - 1) {
    EnterStepEvent.Raise(*this, EnterStepArgs{currentStep_, previousStep_});
  } else {
    Info("AllInternalstepcomplete");
    AllInternalStepsCompleteEvent.Raise();
  }
}

}  // namespace mw
