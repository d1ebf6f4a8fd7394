#pragma once
// Reactor module 10: the standard quench ring. The trainees stand two support legs on the quench
// tray, lay the ring's three segments together, lift the joined ring onto the legs (its flanges,
// gaskets, bolts and nuts go in for them), clamp it with two U-bolts and wipe the tray clean. The
// module rests on its completion screen.
#include <string>
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

class Module10_Sound : public Asset {
  MW_TYPE(Module10_Sound, Asset)
 public:
  MW_CLIP(Standard_Quench_Ring_VO1)
  MW_CLIP(Standard_Quench_Ring_VO2)
  MW_CLIP(Standard_Quench_Ring_VO3)
  MW_CLIP(Standard_Quench_Ring_VO4)
  MW_CLIP(Standard_Quench_Ring_VO5)
  MW_CLIP(Standard_Quench_Ring_VO6)
  MW_CLIP(Standard_Quench_Ring_VO7)
  MW_CLIP(Standard_Quench_Ring_VO8)
  MW_CLIP(Standard_Quench_Ring_VO9)
  MW_CLIP(Standard_Quench_Ring_VO10)
  MW_CLIP(Standard_Quench_Ring_VO11)
  MW_CLIP(Standard_Quench_Ring_VO12)
  MW_CLIP(Standard_Quench_Ring_VO13)
  MW_CLIP(Standard_Quench_Ring_VO14)
  MW_CLIP(Standard_Quench_Ring_VO15)
  MW_CLIP(Standard_Quench_Ring_VO16)
  MW_CLIP(Standard_Quench_Ring_VO17)
  MW_CLIP(Standard_Quench_Ring_VO18)
  MW_CLIP(Standard_Quench_Ring_VO19)
  MW_CLIP(Standard_Quench_Ring_VO20)
  MW_CLIP(Standard_Quench_Ring_VO21)
  MW_CLIP(Teleport_VO)
};

class VandryReactor_Module_10 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_10, ReactorModuleSim)
 public:
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(Node, LobbySpawnPosForTrainee)
  MW_REFS(Node, ReactorSpawnPosForTrainee)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(Node, BB_TrainerPos1)
  MW_REF(Node, BB_TrainerPos2)
  MW_REFS(CollisionBox, ParentRingColliders)
  MW_REF(Node, progressCircle)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, M10QuenchGaskets)
  MW_REF(Node, parentQuenchRingObject)
  MW_REF(Node, M10SplitKeys)
  MW_REFS(Node, M10Flanges)
  MW_REFS(Node, M10Bolts)
  MW_REFS(Node, M10Nuts)
  MW_REFS(Node, M10GroupBolts)
  MW_REFS(Node, M10GroupNuts)
  MW_REF(InteractableEventSync, M10SupportLegInteractableLeft)
  MW_REF(InteractableEventSync, M10SupportLegInteractableRight)
  MW_REF(InteractableEventSync, M10UboltInteractableLeft)
  MW_REF(InteractableEventSync, M10UboltInteractableRight)
  MW_REF(InteractableEventSync, M10QuenchRingInteractableLeft)
  MW_REF(InteractableEventSync, M10QuenchRingInteractableMiddle)
  MW_REF(InteractableEventSync, M10QuenchRingInteractableRight)
  MW_REF(InteractableEventSync, M10QuenchRingParentInteractable)
  MW_REF(SnapZoneSync, M10SupportLegSnapzoneLeft)
  MW_REF(SnapZoneSync, M10SupportLegSnapzoneRight)
  MW_REF(SnapZoneSync, M10UboltSnapzoneLeft)
  MW_REF(SnapZoneSync, M10UboltSnapzoneRight)
  MW_REF(SnapZoneSync, M10QuenchRingSnapzoneLeft)
  MW_REF(SnapZoneSync, M10QuenchRingSnapzoneMiddle)
  MW_REF(SnapZoneSync, M10QuenchRingSnapzoneRight)
  MW_REF(SnapZoneSync, M10QuenchRingParentSnapzone)
  MW_REF(ObjectHighlighter, M10SupportLegHighlighterLeft)
  MW_REF(ObjectHighlighter, M10SupportLegHighlighterRight)
  MW_REF(ObjectHighlighter, M10SupportLegObjHighlighterLeft)
  MW_REF(ObjectHighlighter, M10SupportLegObjHighlighterRight)
  MW_REF(ObjectHighlighter, M10UboltHighlighterLeft)
  MW_REF(ObjectHighlighter, M10UboltHighlighterRight)
  MW_REF(ObjectHighlighter, M10UboltObjHighlighterLeft)
  MW_REF(ObjectHighlighter, M10UboltObjHighlighterRight)
  MW_REF(ObjectHighlighter, M10QuenchRingHighlighterLeft)
  MW_REF(ObjectHighlighter, M10QuenchRingHighlighterMiddle)
  MW_REF(ObjectHighlighter, M10QuenchRingHighlighterRight)
  MW_REF(ObjectHighlighter, M10QuenchRingParentHighlighterLeft)
  MW_REF(ObjectHighlighter, M10QuenchRingParentHighlighterMiddle)
  MW_REF(ObjectHighlighter, M10QuenchRingParentHighlighterRight)
  MW_REF(ObjectHighlighter, M10QuenchRingParentObjHighlighterLeft)
  MW_REF(ObjectHighlighter, M10QuenchRingParentObjHighlighterMiddle)
  MW_REF(ObjectHighlighter, M10QuenchRingParentObjHighlighterRight)
  MW_REFS(ObjectHighlighter, DirtHiglighter)
  MW_REFS(Collider, SupportColliders)
  MW_REF(Module10_Sound, soundDataM10)
  MW_REF(Material, dirtMaterial)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SafetyGuidelineMenu)

  const Module10_Sound& m10() const { return BankOrEmpty(soundDataM10); }
};

// The steps of module 10: the step operations of the pattern, and what module 10 does its own way.
class Module10Step : public ReactorStep<VandryReactor_Module_10> {
 protected:
  using Parts = std::vector<reactor::RoundPart>;
  // The parts appear where they wait: shown, the appearing sound on the voice channel, and each
  // grows to full size over 1.5 s from the scale the scene gives it.
  void Appear(const Parts& parts);
  // The round opens: the zones and then their ghosts show, the ghosts and then the parts pulse.
  void OpenZones(const Parts& parts);
  // A part's snap, once its listeners are gone: the reminder stops, the ghost stops (and goes,
  // unless `keepGhost`), the part stops glowing (its own highlighter, else the first one on what
  // snapped), loses grab and every collider, as does its zone; the placement sound.
  void Placed(const reactor::RoundPart& p, Node* snapped, bool keepGhost = false);
  // The instruction's reminder: first again, and then every, its length + 7 s after it is spoken.
  void Remind(const Ref<AudioClip>& clip);
};

class Start_Module_10 : public Module10Step {
  MW_TYPE(Start_Module_10, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();
  void OnGrab(Ref<Interactor>) { Complete(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M10_S0_Introduction : public Module10Step {
  MW_TYPE(M10_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist, EndStep)
 public:
  void OnEnter() override;
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M10_S1_Support_Legs : public Module10Step {
  MW_TYPE(M10_S1_Support_Legs, StepScriptBase)
  MW_INTERNAL_STEPS(SupportLegs, EndStep)
 public:
  void OnEnter() override;
  void OnSupportLegInteractableLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnSupportLegInteractableRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnStandSnappedLeft(Ref<Node> snapped) { LegSnapped(0, snapped.tryGet()); }
  void OnStandSnappedRight(Ref<Node> snapped) { LegSnapped(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Parts Legs() const;
  using L = reactor::RoundListeners<M10_S1_Support_Legs>;
  static std::vector<L> Listeners();
  void LegSnapped(size_t side, Node* snapped);
  bool StandSnappedLeft = false, StandSnappedRight = false;
};

class M10_S2_Install_Quench_Ring : public Module10Step {
  MW_TYPE(M10_S2_Install_Quench_Ring, StepScriptBase)
  MW_INTERNAL_STEPS(InstallLeftRightQuenchRing, InstallCombinedRing, AutoPlacements)
 public:
  void OnEnter() override;
  void OnQuenchRingInteractableLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchRingInteractableMiddleGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchRingInteractableRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchRingParentInteractableGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftSnapped(Ref<Node> snapped) { SegmentSnapped(0, snapped.tryGet()); }
  void OnMiddleSnapped(Ref<Node> snapped) { SegmentSnapped(1, snapped.tryGet()); }
  void OnRightSnapped(Ref<Node> snapped) { SegmentSnapped(2, snapped.tryGet()); }
  void OnCombineSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine AutoPlace();
  // Left, middle, right.
  Parts Segments() const;
  reactor::RoundPart Combined() const;
  using L = reactor::RoundListeners<M10_S2_Install_Quench_Ring>;
  static std::vector<L> Listeners();
  void SegmentSnapped(size_t which, Node* snapped);
  bool LeftSnapped = false, MiddleSnapped = false, RightSnapped = false;
};

class M10_S3_Secure_Quench_Ring : public Module10Step {
  MW_TYPE(M10_S3_Secure_Quench_Ring, StepScriptBase)
  MW_INTERNAL_STEPS(SecureQuenchRing, EndStep)
 public:
  void OnEnter() override;
  void OnUboltInteractableLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnUboltInteractableRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnBoltLeftSnapped(Ref<Node> snapped) { BoltSnapped(0, snapped.tryGet()); }
  void OnBoltRightSnapped(Ref<Node> snapped) { BoltSnapped(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Parts Bolts() const;
  using L = reactor::RoundListeners<M10_S3_Secure_Quench_Ring>;
  static std::vector<L> Listeners();
  void BoltSnapped(size_t side, Node* snapped);
  bool UboltSnappedLeft = false, UboltSnappedRight = false;
};

class M10_S4_Final_Cleanup : public Module10Step {
  MW_TYPE(M10_S4_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(ClothGrab, Cleaning, PersistentMenu)
 public:
  void OnEnter() override;
  void GrabbedClothSfx(Ref<Interactor>) { Pop(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
