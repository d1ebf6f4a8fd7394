#pragma once
// The bottom basket in one step: the trainee confirms each stage by pointing the hand's ray at
// what glows and selecting it, wipes the reactor and the basket, and drops the feeler gauge in.
#include "sims/reactor/legacy/legacy_sim.h"

namespace mw {

class Bottom_Basket : public LegacyTour {
  MW_TYPE(Bottom_Basket, StepScriptBase)
  MW_INTERNAL_STEPS(Step0, Step1, Step2, Step3, Step4, Step5, Step6, Step7, Step8, Step9)
 public:
  void OnEnter() override;

  void SceneStart();
  void OnStart();
  void CheckReactor(PointerHitData hit) { CheckReactorRun(hit); }
  void CheckHalf_BB(PointerHitData hit) { CheckHalfRun(hit); }
  void CheckCrossObj(PointerHitData hit);
  void CheckBolt(PointerHitData hit);
  void CheckBBAssembly(PointerHitData hit);
  void ClothGrabbed(Ref<Interactor>) { ClothGrabbedRun(); }
  void CleaningClothGrabbed(Ref<Interactor>);
  void FeelerGaugeGrabbed(Ref<Interactor>) { GaugeGrabbedRun(); }
  void GaugeSnapped(Ref<Node>) { GaugeSnappedRun(); }
  void CleaningCompletion() { CleaningCompletionRun(); }
  void CleaningForBottomBasket() { BasketCleanedRun(); }
  void checklerping();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine CheckReactorRun(PointerHitData hit);
  Routine CheckHalfRun(PointerHitData hit);
  Routine ClothGrabbedRun();
  Routine GaugeGrabbedRun();
  Routine GaugeSnappedRun();
  Routine WatchGaugeLaidIn();
  Routine CleaningCompletionRun();
  Routine BasketCleanedRun();
  Routine PutClothAway();
  void BlendIn(const Ref<BlendShapeSet>& r);
  bool HitTagged(const PointerHitData& hit, const char* tag) const;
  bool gaugeAwaited_ = false;  // the gauge's zone waits for it
};

}  // namespace mw
