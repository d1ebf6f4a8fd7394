/*
 * Holds the scene references, the voice-over bank and the step scripts for one training module.
 * VandryReactor_Module_4 owns the references, and the step classes reach them through sim, which
 * they get by way of Module4Step. A step starts in OnEnter, and OnInternalStepEnter then tells it
 * which of its internal steps has begun; some steps also react to completion. Grabs, snaps,
 * touches and the end of the video arrive through public handlers, while longer sequences are
 * private Routine members. Steps that wait for two or three parts keep one flag per part.
 */
#pragma once
// Reactor module 4: the bathtub manway insert. The trainees put the two halves of the insert
// together (gasket, bolts and nuts are placed for them), watch the closing plates and the ring
// gasket go on, carry the combined insert into the manway, turn its locking bars after a short
// film, place the split keys that secure them and wipe the insert clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/animation/video_player.h"
#include "engine/physics/collider.h"
#include "multiplayer/drive_pointer_sync.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// Steps read these clips through m4() and not through the sounddataM4 reference itself. Clip names
// differ from the plain VO1 to VO20 run in two places, VO12_Extra and Teleport_VO, so a clip can't
// always be found by building its name from a number.
class Module4_Sound : public Asset {
  MW_TYPE(Module4_Sound, Asset)
 public:
  MW_CLIP(Bathtub_Manway_Insert_VO1)
  MW_CLIP(Bathtub_Manway_Insert_VO2)
  MW_CLIP(Bathtub_Manway_Insert_VO3)
  MW_CLIP(Bathtub_Manway_Insert_VO4)
  MW_CLIP(Bathtub_Manway_Insert_VO5)
  MW_CLIP(Bathtub_Manway_Insert_VO6)
  MW_CLIP(Bathtub_Manway_Insert_VO7)
  MW_CLIP(Bathtub_Manway_Insert_VO8)
  MW_CLIP(Bathtub_Manway_Insert_VO9)
  MW_CLIP(Bathtub_Manway_Insert_VO10)
  MW_CLIP(Bathtub_Manway_Insert_VO11)
  MW_CLIP(Bathtub_Manway_Insert_VO12)
  MW_CLIP(Bathtub_Manway_Insert_VO12_Extra)
  MW_CLIP(Bathtub_Manway_Insert_VO13)
  MW_CLIP(Bathtub_Manway_Insert_VO14)
  MW_CLIP(Bathtub_Manway_Insert_VO15)
  MW_CLIP(Bathtub_Manway_Insert_VO16)
  MW_CLIP(Bathtub_Manway_Insert_VO17)
  MW_CLIP(Bathtub_Manway_Insert_VO18)
  MW_CLIP(Bathtub_Manway_Insert_VO19)
  MW_CLIP(Bathtub_Manway_Insert_VO20)
  MW_CLIP(Teleport_VO)
};

// The references are public because the step classes use them directly through sim. The member
// named VideoPlayer is a Node and hides the type of the same name inside this class, which is why
// UIVideoLB is declared with the qualified mw::VideoPlayer; dropping the qualifier would make the
// name clash. A movable locking bar is spread over three references that share its number: the
// rotary drive, the GO_ node and the networked interactable. LockingBar1 to LockingBar6 are
// highlighters and a separate set, so their numbers don't pair with the movable bars.
class VandryReactor_Module_4 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_4, ReactorModuleSim)
 public:
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionTop)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REFS(Node, TraineeSpawnPointsForLobby)
  MW_REF(Node, BB_TrainerPos1)
  MW_REF(Node, OnTopOfBathTubTrainee)
  MW_REF(Node, OnTopOfBathTubTrainer)
  MW_REFS(Node, OnTopOfBathTubTraineePoints)
  MW_REF(Node, ToSeeUIVideoTrainer)
  MW_REFS(Node, ToSeeUIVideoTraineePoints)
  MW_REF(Node, SurfaceColliderOne)
  MW_REF(Node, SurfaceColliderTwo)
  MW_REF(Material, dirtMaterial)
  MW_REF(Module4_Sound, sounddataM4)

  // The halves of the insert, the gasket, bolts and nuts.
  MW_REF(InteractableEventSync, ManWayInsertLeft)
  MW_REF(InteractableEventSync, ManWayInsertRight)
  MW_REF(SnapZoneSync, ManWayInsertLeftSnapzone)
  MW_REF(SnapZoneSync, ManWayInsertRightSnapzone)
  MW_REF(ObjectHighlighter, ManWayInsertLeftHighlighter)
  MW_REF(ObjectHighlighter, ManWayInsertRightHighlighter)
  MW_REF(Node, AutoPlacedPreCutGasketMod4)
  MW_REF(ObjectHighlighter, PrecutGasketStaticHighlighter)
  MW_REF(Node, AutoPlacedBolts)
  MW_REF(Node, AutoPlacedNuts)
  MW_REF(ObjectHighlighter, AutoplacedBoltsHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedNutsHighlighter)
  MW_REF(RotaryDriveSync, LockingBarMovable1)
  MW_REF(RotaryDriveSync, LockingBarMovable2)
  MW_REF(RotaryDriveSync, LockingBarMovable3)

  // Closing plates, ring gasket and the locking bars' preview.
  MW_REF(Node, AutoPlacedClosingPlatesMod4)
  MW_REF(Node, AutoPlacedRingGasketMod4)
  MW_REF(ObjectHighlighter, TapeGasketStaticHighlighter)
  MW_REF(ObjectHighlighter, ClosingPlateStaticHighlighter)
  MW_REF(Node, Arrow)
  MW_REF(ObjectHighlighter, LockingBar1)
  MW_REF(ObjectHighlighter, LockingBar2)
  MW_REF(ObjectHighlighter, LockingBar3)
  MW_REF(ObjectHighlighter, LockingBar4)
  MW_REF(ObjectHighlighter, LockingBar5)
  MW_REF(ObjectHighlighter, LockingBar6)
  MW_REF(Node, CurvedArrowS3)
  MW_REF(Node, LittleArrowS3)

  // The combined insert.
  MW_REF(InteractableEventSync, ManWayInsertCombined)
  MW_REF(SnapZoneSync, ManwayInsertCombinedSnapzone)
  MW_REF(ObjectHighlighter, ManWayInsertCombinedHighlighter)
  MW_REF(Collider, ManywayCombinedCollider)

  // Securing the manway.
  MW_REF(mw::VideoPlayer, UIVideoLB)
  MW_REF(Node, VideoPlayer)
  MW_REF(Node, GO_LockingBarMovable1)
  MW_REF(Node, GO_LockingBarMovable2)
  MW_REF(Node, GO_LockingBarMovable3)
  MW_REFS(Node, CurvedArrows)
  MW_REF(InteractableEventSync, LockingBarMovableNetworkedInteractable1)
  MW_REF(InteractableEventSync, LockingBarMovableNetworkedInteractable2)
  MW_REF(InteractableEventSync, LockingBarMovableNetworkedInteractable3)

  // Split keys for the locking bars.
  MW_REF(InteractableEventSync, SKForLockingBarLeft)
  MW_REF(InteractableEventSync, SKForLockingBarRight)
  MW_REF(SnapZoneSync, SKForLockingBarLeftSnapzone)
  MW_REF(SnapZoneSync, SKForLockingBarRightSnapzone)
  MW_REF(ObjectHighlighter, SKForLockingBarLeftHighlighter)
  MW_REF(ObjectHighlighter, SKForLockingBarRightHighlighter)
  MW_REF(Node, AutoPlacedSKForLockingBar)
  MW_REF(Node, AutoplacedSK1)
  MW_REF(Node, AutoplacedSK2)
  MW_REF(Node, AutoplacedSK3)
  MW_REF(Node, AutoplacedSK4)
  MW_REF(ObjectHighlighter, AutoplacedSKLockingbarHighlighter)

  // The final clean-up.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtPanelM4)
  MW_REF(Node, progressCircle)
  MW_REF(Node, dirtHandler)

  const Module4_Sound& m4() const { return BankOrEmpty(sounddataM4); }
};

// Common base that fixes the sim type, so steps can use module 4 members without a cast. It has no
// MW_TYPE of its own, and the steps below name StepScriptBase as the parent in theirs. Its helpers
// dereference sim, so they need it to be set first.
class Module4Step : public ReactorStep<VandryReactor_Module_4> {
 protected:
  const Module4_Sound& m4() const { return sim->m4(); }
  // Gives the bank shared through the sim, as opposed to the module's own clips in m4(). It
  // differs from Fx() below only by case: this one returns sounds, the other plays one.
  const VandryReactor_Sounds& fx() const { return sim->shared(); }
  void Fx(const Ref<AudioClip>& clip) { reactor::Effect(*sim, clip); }
};

class Start_Module_4 : public Module4Step {
  MW_TYPE(Start_Module_4, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  // Takes no interactor, unlike the grab and touch handlers of the later steps.
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M4_S0_Introduction : public Module4Step {
  MW_TYPE(M4_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(Introduction)
 public:
  void OnEnter() override;
  // Static, so the text can be had without an instance of the step and can't depend on its state.
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  // Takes no step number because this class has a single internal step; classes with several pass
  // the number to Run.
  Routine Run();
};

class M4_S1_Preassembly_ManwayInsert : public Module4Step {
  MW_TYPE(M4_S1_Preassembly_ManwayInsert, StepScriptBase)
  MW_INTERNAL_STEPS(ManWayInsertPreAssembly, AutoPlacedBoltsAndNuts)
 public:
  void OnEnter() override;
  // Left and right have separate handlers with the same body, so each half can have its own
  // listener. The interactor is ignored.
  void OnLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnManwayInsertLeftSnapped(Ref<Node> snapped);
  void OnManwayInsertRightSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int step);
  // Left() and Right() describe the two halves in one common form, which lets Snapped() and the
  // routines treat them alike. They are const and return by value, so calling them leaves the step
  // unchanged.
  reactor::RoundPart Left() const;
  reactor::RoundPart Right() const;
  // Shared body for both snap handlers. It may write flag but can only read other: for the left
  // half, flag is ManwayInsertLeftSnapped and other is ManwayInsertRightSnapped, and for the right
  // half they swap. Passing them the wrong way round would still compile, as both are bools.
  void Snapped(const reactor::RoundPart& half, reactor::RoundListeners<M4_S1_Preassembly_ManwayInsert> l, bool& flag,
               const bool& other);
  // The halves may be snapped in either order, so each has its own flag. The initialisers run only
  // when the object is constructed; entering the step again doesn't by itself set them back to
  // false.
  bool ManwayInsertLeftSnapped = false, ManwayInsertRightSnapped = false;
};

// Has no grab or snap handlers, so nothing here waits for a trainee to handle a part; the sequence
// lies in Run().
class M4_S2_Install_ClosingPlate_And_RingGasket : public Module4Step {
  MW_TYPE(M4_S2_Install_ClosingPlate_And_RingGasket, StepScriptBase)
  MW_INTERNAL_STEPS(AutoPlacedClosingPLates, AutoPlacedRingGasket)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M4_S3_Prepare_ManwayInsert : public Module4Step {
  MW_TYPE(M4_S3_Prepare_ManwayInsert, StepScriptBase)
  MW_INTERNAL_STEPS(LockingBarPulseHighlight)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

class M4_S4_Lower_ManwayInsert : public Module4Step {
  MW_TYPE(M4_S4_Lower_ManwayInsert, StepScriptBase)
  MW_INTERNAL_STEPS(LoweringManwayInsertCombined, AutoPlacedManWay)
 public:
  void OnEnter() override;
  void OnGrabbed(Ref<Interactor>) { Pop(); }
  void OnManwayInsertcombinedSnaped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  // Separate from Run() because it belongs to the snap of the combined insert, an event whose
  // moment the trainee decides.
  Routine Placed();
};

class M4_S5_Securing_Manway : public Module4Step {
  MW_TYPE(M4_S5_Securing_Manway, StepScriptBase)
  MW_INTERNAL_STEPS(UIPanelForLockingBar, LockingBarInteraction, AutoPlacedLockingBar)
 public:
  void OnEnter() override;
  // Public like the other handlers, since it is called from outside the class when the film ends.
  void UIVideoComplete();
  void OnLockingBarTouchedOne(Ref<Interactor>);
  void OnLockingBarTouchedTwo(Ref<Interactor>);
  void OnLockingBarTouchedThree(Ref<Interactor>);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine CloseVideo();
  // Shared body for the three touch handlers. The self parameter has their exact signature, so the
  // handler that belongs to the bar can be passed along with it. For bar two, flag is
  // LockingBar2Lerped and the read-only others are the flags of bars one and three. The bar
  // pointer is borrowed, not owned.
  void Turned(InteractableEventSync* bar, void (M4_S5_Securing_Manway::*self)(Ref<Interactor>), Vec3 angles, bool& flag,
              const bool& other1, const bool& other2);
  // One flag per bar, because the bars can be touched in any order and the shared body has to
  // compare all three.
  bool LockingBar1Lerped = false, LockingBar2Lerped = false, LockingBar3Lerped = false;
};

class M4_S6_Tightening_LockingBars : public Module4Step {
  MW_TYPE(M4_S6_Tightening_LockingBars, StepScriptBase)
  MW_INTERNAL_STEPS(LockingBarTighting, AutoPlacedSKForLockingBar)
 public:
  void OnEnter() override;
  void OnLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnLockingBarLeftSnapped(Ref<Node> snapped);
  void OnLockingBarRightSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int step);
  reactor::RoundPart Left() const;
  reactor::RoundPart Right() const;
  // Follows the pattern of the manway halves, with one flag to write and one to read, but also
  // takes the snapped node. That is a raw pointer, so this function doesn't keep the node alive;
  // the Ref held by the calling handler does.
  void Snapped(const reactor::RoundPart& key, reactor::RoundListeners<M4_S6_Tightening_LockingBars> l, Node* snapped,
               bool& flag, const bool& other);
  bool SKForLockingBarLeftSnapped = false, SKForLockingBarRightSnapped = false;
};

class M4_S7_FinalCleanup : public Module4Step {
  MW_TYPE(M4_S7_FinalCleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
 public:
  void OnEnter() override;
  // Kept apart from OnClothGrabbed so that the grab sound and the progress of the step can be
  // attached and removed independently.
  void GrabSFX(Ref<Interactor>) { Pop(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Close();
};

}  // namespace mw
