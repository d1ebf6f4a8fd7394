#pragma once
// The Vesk tray as a list of steps on the combined reactor sim: the introduction, the main beams
// with the closing plates and the tape gasket, the gasketing of the Vesk panels, their
// installation with the rope gasket, the securing with wedge stays and three sets of split keys,
// the thermocouple passage and the final clean-up, which ends on the completion screen.
#include <string>

#include "sims/reactor/legacy/legacy_sim.h"

namespace mw {

// What every Vesk tray step shares.
class VeskStep : public LegacyStep {
 protected:
  // The blend-shape run of a mesh's shape, from 100 down to 0; the runner raises its end.
  void Blend(BlendShapeSet* mesh, int shape);
  // Teleports to the trainer's spot, or a session trainee's of the list: the position only.
  void MultiplayerTeleporter(Node* trainerPos, const std::vector<Ref<Node>>& traineePos);
  // Gives the first renderer of the object (or below it) the material.
  static void SetLook(Node* object, const Ref<Material>& m);
  void Pulse(ObjectHighlighter* h) { reactor::Pulse(h); }
  // Init first: the highlighter takes the object's materials as they are now, then pulses.
  void InitAndPulse(ObjectHighlighter* h);
};

// The safety checklist that the introduction puts on the in-sim menu.
std::string VeskSafetyChecklist();

class VT_Step0 : public VeskStep {
  MW_TYPE(VT_Step0, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo, InternalStepThree)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step);
};

class VT_Step1 : public VeskStep {
  MW_TYPE(VT_Step1, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo, InternalStepThree)
 public:
  void OnEnter() override;
  void OnMainBeam1Grabbed(Ref<Interactor>) { Pop(); }
  void OnMainBeam2Grabbed(Ref<Interactor>) { Pop(); }
  void OnMainBeam1Snapped(Ref<Node> snapped) { BeamSnapped(0, snapped.tryGet()); }
  void OnMainBeam2Snapped(Ref<Node> snapped) { BeamSnapped(1, snapped.tryGet()); }
  void CheckAnimDoneForClosingPlates();
  void AnimDoneTapeGasket() { TapeGasketDone(); }

  bool MainBeamSnapped1 = false;
  bool MainBeamSnapped2 = false;
  int snapCount = 0;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step);
  void BeamSnapped(size_t i, Node* snapped);
  void DisableObjects();
  Routine TapeGasketDone();
  void LogSnapCount();
};

class VT_Step2 : public VeskStep {
  MW_TYPE(VT_Step2, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step);
};

class VT_Step3 : public VeskStep {
  MW_TYPE(VT_Step3, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo, InternalStepThree, InternalStepFour)
 public:
  void OnEnter() override;
  void OnVeskPanel1Grabbed(Ref<Interactor>) { Pop(); }
  void OnVeskPanel2Grabbed(Ref<Interactor>) { Pop(); }
  void OnVeskPanel1Snapped(Ref<Node>) { PanelSnapped(0); }
  void OnVeskPanel2Snapped(Ref<Node>) { PanelSnapped(1); }
  void CheckAnimDoneForRopeGasket();

  // The heights the placed panels and the middle bay's panel mesh come down to.
  static constexpr float kPanelsRestY = 9.874f;
  static constexpr float kPanelMeshRestY = 9.933f;

  int snapCount = 0;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step);
  void PanelSnapped(size_t i);
  void DisableObjects();
};

class VT_Step4 : public VeskStep {
  MW_TYPE(VT_Step4, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo, InternalStepThree, InternalStepFour, InternalStepFive,
                    InternalStepSix)
 public:
  void OnEnter() override;
  void OnWegde1Grabbed(Ref<Interactor>) { Pop(); }
  void OnWegde2Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey1_B_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey2_B_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey1_Al_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey2_Al_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey1_SR_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitKey2_SR_Vesk_Grabbed(Ref<Interactor>) { Pop(); }
  void OnWegde1Snapped(Ref<Node> o) { Placed(kWedges, 0, o.tryGet()); }
  void OnWegde2Snapped(Ref<Node> o) { Placed(kWedges, 1, o.tryGet()); }
  void OnSplitKey1_B_Vesk_Snapped(Ref<Node> o) { Placed(kBetween, 0, o.tryGet()); }
  void OnSplitKey2_B_Vesk_Snapped(Ref<Node> o) { Placed(kBetween, 1, o.tryGet()); }
  void OnSplitKey1_Al_Vesk_Snapped(Ref<Node> o) { Placed(kAlong, 0, o.tryGet()); }
  void OnSplitKey2_Al_Vesk_Snapped(Ref<Node> o) { Placed(kAlong, 1, o.tryGet()); }
  void OnSplitKey1_SR_Vesk_Snapped(Ref<Node> o) { Placed(kRing, 0, o.tryGet()); }
  void OnSplitKey2_SR_Vesk_Snapped(Ref<Node> o) { Placed(kRing, 1, o.tryGet()); }

  int snapCount_Wedge = 0;
  int snapCount_SplitKeys_BetweenVeskPanels = 0;
  int snapCount_SplitKeys_AboveVeskPanels = 0;
  int snapCount_SplitKeys_AtSupportRing = 0;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  // The four groups the trainee places two of: wedge stays, split keys between the panels,
  // along the panels and at the support ring.
  enum GroupId { kWedges, kBetween, kAlong, kRing };
  using Grab = void (VT_Step4::*)(Ref<Interactor>);
  using Snap = void (VT_Step4::*)(Ref<Node>);
  struct Group {
    const std::vector<Ref<InteractableEventSync>>* parts;
    const std::vector<Ref<SnapZoneSync>>* zones;
    ObjectHighlighter* highlights[2];
    int* count;
    Grab grabbed[2];
    Snap snapped[2];
  };
  Group GroupOf(GroupId g);
  Routine Run(int step);
  // The group's parts appear where they wait, growing from the scale they have.
  void ShowGroup(GroupId g);
  void GrabOff(GroupId g);
  // Grab on and the grab listeners; the zones and their snap listeners.
  void OfferGroup(GroupId g);
  void OpenZones(GroupId g);
  // The rest of a set of split keys in place: shown, pulsed, grown, brought to the world origin
  // and their meshes' shape 0 run home (the appearing effect before or after the keys show).
  Routine PlaceRest(Node* parent, ObjectHighlighter* all, bool effectFirst);
  void Placed(GroupId g, size_t i, Node* snapped);
  void DisableColliders(GroupId g);
};

class VT_Step5 : public VeskStep {
  MW_TYPE(VT_Step5, StepScriptBase)
  MW_INTERNAL_STEPS(trnasportPlayer, GrabAndPlaceTPassage)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step);
};

class VT_Step6 : public VeskStep {
  MW_TYPE(VT_Step6, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
 public:
  void OnEnter() override;
  void Grabbed(Ref<Interactor>) { Pop(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  reactor::CleanupSetup Cleanup();
  Routine Run(int step);
};

}  // namespace mw
