#pragma once
// The bottom basket as a list of steps: the introduction with the safety checklist and the
// reactor wipe, the assembly of the two halves with the locating cross and the bolts, the
// measurement with the tape and the feeler gauge, and the final wipe of the basket.
#include "sims/reactor/legacy/legacy_sim.h"

namespace mw {

// The checklist and the first instruction; everyone is brought to a spot at the vessel's bottom.
class BB_Step0 : public LegacyStep {
  MW_TYPE(BB_Step0, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  // The five pre-installation checks, as the persistent menu shows them.
  static const std::string& ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

// The trainee takes the cloth and wipes the reactor's wall.
class BB_Step1 : public LegacyStep {
  MW_TYPE(BB_Step1, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo)
 public:
  void OnEnter() override;

  void OnGrabbedCloth(Ref<Interactor>) { Pop(); }
  void ClothGrabbed(Ref<Interactor>);
  void OnCleaningStarted();
  void CleaningCompletion() { CleaningCompletionRun(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine CleaningCompletionRun();
};

// The two halves go into their zones, the whole basket replaces them and lifts clear, the
// locating cross comes in, the basket goes into its zone and the bolts and nuts are fitted.
class BB_Step2 : public LegacyStep {
  MW_TYPE(BB_Step2, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo, InternalStepThree, InternalStepFour)
 public:
  void OnEnter() override;

  void OnLeftPartGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightPartGrabbed(Ref<Interactor>) { Pop(); }
  void OnFullBBGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftSnapped(Ref<Node> snapped);
  void OnRightSnapped(Ref<Node> snapped);
  void OnFullBBSnapped(Ref<Node> snapped);
  void OnSpawned();

  int snaps() const { return snapCount; }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  // One half placed: its listeners go, its zone and the half stop taking hands.
  void HalfSnapped(Node* snapped, SnapZoneSync* zone, InteractableEventSync* half, ObjectHighlighter* glow,
                   void (BB_Step2::*self)(Ref<Node>), void (BB_Step2::*pop)(Ref<Interactor>));
  int snapCount = 0;
};

// The tape shows the measurement, the assembly goes onto its seat, the feeler gauge checks the gap.
class BB_Step3 : public LegacyStep {
  MW_TYPE(BB_Step3, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo)
 public:
  void OnEnter() override;

  void OnGrabbedAssembly(Ref<Interactor>) { Pop(); }
  void GaugeGrabbedSFX(Ref<Interactor>) { Pop(); }
  void OnBBAssemblyGrab(Ref<Interactor>);
  void FeelerGaugeGrabbed(Ref<Interactor>);
  void OnBBAssemblySnapped(Ref<Node> snapped);
  void OnFellerSnapped(Ref<Node>) { FellerSnappedRun(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine FellerSnappedRun();
  SnapZoneSync* AssemblyZone() const;
};

// The basket is wiped, the cloth put away, and the completion screen opens.
class BB_Step4 : public LegacyStep {
  MW_TYPE(BB_Step4, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;

  void ClothGrabbedSFX(Ref<Interactor>) { Pop(); }
  void CleaningClothGrabbed(Ref<Interactor>);
  void CleaningForBottomBasket() { BasketCleanedRun(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run();
  Routine BasketCleanedRun();
};

}  // namespace mw
