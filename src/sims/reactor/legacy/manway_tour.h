#pragma once
// The manway insert in one step: the parts grow into view, the trainee drops the two halves,
// the whole insert and the split keys into their places and turns the locking bar, and the
// scene's animations do the rest.
#include "sims/reactor/legacy/legacy_sim.h"

namespace mw {

class Module4 : public LegacyTour {
  MW_TYPE(Module4, StepScriptBase)
  MW_INTERNAL_STEPS(Step0, Step1, Step2, Step3, Step4, Step5, Step6, Step7)
 public:
  void OnEnter() override;

  // On the scaler's LerpComplete: each takes itself off before its first wait.
  void OnLerpComplete() { HalvesGrownRun(); }
  void Onlerpcompleteforgasket() { GasketGrownRun(); }
  void OnLerpCompleteNuts() { NutsGrownRun(); }
  void OnlerpcompleteforClosingPlate() { PlatesGrownRun(); }
  void OnlerpcompleteforRingPlate() { RingGrownRun(); }
  void OnLerpCompleteSplitKeys() { KeysGrownRun(); }
  void OnLerpCompleteSplitKeysGO();
  // On the snap zones.
  void ManwayInsert1Snapped(Ref<Node>);
  void ManWayInsert2Snapped(Ref<Node>) { SecondHalfInRun(); }
  void ManwayInsertCompleteSnapped(Ref<Node>) { InsertInRun(); }
  void SK1Snapped(Ref<Node>);
  void SK2Snapped(Ref<Node>);
  // The film's end and the locking bar's drive.
  void UIVideoComplete() { FilmSeenRun(); }
  void LockingBarFixed(float stepValue) { BarTurnedRun(stepValue); }

  void CheckColliderON(Node* n) { sim->CheckColliderON(n); }
  void CheckColliderOFF(Node* n) { sim->CheckColliderOFF(n); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine HalvesGrownRun();
  Routine GasketGrownRun();
  Routine SecondHalfInRun();
  Routine NutsGrownRun();
  Routine PlatesGrownRun();
  Routine RingGrownRun();
  Routine InsertInRun();
  Routine FilmSeenRun();
  Routine BarTurnedRun(float stepValue);
  Routine KeysGrownRun();
  // The scaler grows what it is given to full size, 0.8 a second.
  void Grow(std::vector<Ref<Node>>& list);
  void Grow(Node* n);
};

}  // namespace mw
