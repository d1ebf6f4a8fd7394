#pragma once
// The internal-step sequencer of one step: enters internal steps 0..n-1 in turn, each when
// the step completes the one before, and announces the end of the sequence.
#include <cstdint>
#include <vector>

#include "engine/scene/event.h"

namespace mw {

struct EnterStepArgs {
  const int EnteredStepIndex;
  const int PreviousStepIndex;
};
struct CompleteStepArgs {
  const int CompletedStepIndex;
};

class InternalStepsHandler {
 public:
  Event<InternalStepsHandler&, const EnterStepArgs&> EnterStepEvent;
  Event<InternalStepsHandler&, const CompleteStepArgs&> CompleteStepEvent;
  Event<> AllInternalStepsCompleteEvent;

  // The values of a step's InternalStep enumeration, None included; they are taken in order
  // of their unsigned representation (0, 1, ..., n-1, then None).
  void Initialize(std::vector<int> values);
  void CompleteInternalStep();

  int currentStep() const { return currentStep_; }
  int previousStep() const { return previousStep_; }
  const std::vector<int>& values() const { return _enumValues; }

 private:
  void Advance();
  std::vector<int> _enumValues;
  int currentStep_ = 0;
  int previousStep_ = 0;
};

}  // namespace mw
