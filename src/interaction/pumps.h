#pragma once
// Pump counters: strokes between the two limits of a drive, counted where the counter is told
// to count, shown on a progress circle against the number required. Strokes alternate, and the
// near limit (lower, counter-clockwise) is the first that counts.
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "interaction/surface_cleaner.h"

namespace mw {

// What the linear and the circular counters share.
class PumpCounter : public Component {
  MW_TYPE(PumpCounter, Component)
 public:
  SceneEvent<int> OnPumpCompleted;  // with the new count
  MW_FIELD(OnPumpCompleted)
  SceneEvent<> OnRequiredPumpsCompleted;  // every frame once the count is reached
  MW_FIELD(OnRequiredPumpsCompleted)
  Ref<ProgressCircle> progressCircle;
  MW_FIELD(progressCircle)
  int _requiredPumps = 1;
  MW_FIELD(_requiredPumps)
  bool _debug = false;
  MW_FIELD(_debug)

  int currentPumps() const { return _currentPumps; }

 protected:
  PumpCounter() = default;
  // The near limit (lower, counter-clockwise) and the far one (upper, clockwise) were reached.
  void NearLimit(bool counts, const char* line);
  void FarLimit(bool counts, const char* line);
  void OnUpdate() override;
  bool expectFar_ = false;

 private:
  void Count();
  int _currentPumps = 0;
};

class LinearPumpinghandler : public PumpCounter {
  MW_TYPE(LinearPumpinghandler, PumpCounter)
 public:
  enum class LimitToPump { UpperLimit = 0, LowerLimit = 1, Both = 2 };
  LimitToPump _limit = LimitToPump::UpperLimit;
  MW_FIELD(_limit)

  void OnLowerLimitReached();
  MW_ACTION(OnLowerLimitReached)
  void OnUpperLimitReached();
  MW_ACTION(OnUpperLimitReached)
  bool shouldReachUpper() const { return expectFar_; }
};

class CircularPumpinghandler : public PumpCounter {
  MW_TYPE(CircularPumpinghandler, PumpCounter)
 public:
  enum class LimitToPump { Clockwise = 0, CounterClockwise = 1, Both = 2 };
  LimitToPump _limit = LimitToPump::Clockwise;
  MW_FIELD(_limit)

  void OnCounterClockwiseLimitReached();
  MW_ACTION(OnCounterClockwiseLimitReached)
  void OnClockwiseLimitReached();
  MW_ACTION(OnClockwiseLimitReached)
  bool shouldReachClockwise() const { return expectFar_; }
};

// A test aid that logs both counters' events.
class PumpEventsTestingScript : public Component {
  MW_TYPE(PumpEventsTestingScript, Component)
 public:
  Ref<CircularPumpinghandler> _circularPumpinghandler;
  MW_FIELD(_circularPumpinghandler)
  Ref<LinearPumpinghandler> _linearPumpinghandler;
  MW_FIELD(_linearPumpinghandler)

 protected:
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace mw
