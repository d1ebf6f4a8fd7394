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

#define MW_REF4(Type, name) \
  Ref<Type> name;           \
  MW_FIELD(name)
#define MW_LIST4(Type, name)     \
  std::vector<Ref<Type>> name{}; \
  MW_FIELD(name)

class VandryReactor_Module_4 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_4, ReactorModuleSim)
 public:
  MW_REF4(PersistentMenuHandler, PersistentMenu)
  MW_REF4(Node, SafetyGuidelineMenu)
  MW_REF4(Node, MenuPositionTop)
  MW_REF4(Node, MenuPositionOne)
  MW_REF4(Node, MenuPositionTwo)
  MW_REF4(CustomButton, StartButtonForTrainer)
  MW_LIST4(Node, TraineeSpawnPointsForLobby)
  MW_REF4(Node, BB_TrainerPos1)
  MW_REF4(Node, OnTopOfBathTubTrainee)
  MW_REF4(Node, OnTopOfBathTubTrainer)
  MW_LIST4(Node, OnTopOfBathTubTraineePoints)
  MW_REF4(Node, ToSeeUIVideoTrainer)
  MW_LIST4(Node, ToSeeUIVideoTraineePoints)
  MW_REF4(Node, SurfaceColliderOne)
  MW_REF4(Node, SurfaceColliderTwo)
  MW_REF4(Material, dirtMaterial)
  MW_REF4(Module4_Sound, sounddataM4)

  // The halves of the insert, the gasket, bolts and nuts.
  MW_REF4(InteractableEventSync, ManWayInsertLeft)
  MW_REF4(InteractableEventSync, ManWayInsertRight)
  MW_REF4(SnapZoneSync, ManWayInsertLeftSnapzone)
  MW_REF4(SnapZoneSync, ManWayInsertRightSnapzone)
  MW_REF4(ObjectHighlighter, ManWayInsertLeftHighlighter)
  MW_REF4(ObjectHighlighter, ManWayInsertRightHighlighter)
  MW_REF4(Node, AutoPlacedPreCutGasketMod4)
  MW_REF4(ObjectHighlighter, PrecutGasketStaticHighlighter)
  MW_REF4(Node, AutoPlacedBolts)
  MW_REF4(Node, AutoPlacedNuts)
  MW_REF4(ObjectHighlighter, AutoplacedBoltsHighlighter)
  MW_REF4(ObjectHighlighter, AutoplacedNutsHighlighter)
  MW_REF4(RotaryDriveSync, LockingBarMovable1)
  MW_REF4(RotaryDriveSync, LockingBarMovable2)
  MW_REF4(RotaryDriveSync, LockingBarMovable3)

  // Closing plates, ring gasket and the locking bars' preview.
  MW_REF4(Node, AutoPlacedClosingPlatesMod4)
  MW_REF4(Node, AutoPlacedRingGasketMod4)
  MW_REF4(ObjectHighlighter, TapeGasketStaticHighlighter)
  MW_REF4(ObjectHighlighter, ClosingPlateStaticHighlighter)
  MW_REF4(Node, Arrow)
  MW_REF4(ObjectHighlighter, LockingBar1)
  MW_REF4(ObjectHighlighter, LockingBar2)
  MW_REF4(ObjectHighlighter, LockingBar3)
  MW_REF4(ObjectHighlighter, LockingBar4)
  MW_REF4(ObjectHighlighter, LockingBar5)
  MW_REF4(ObjectHighlighter, LockingBar6)
  MW_REF4(Node, CurvedArrowS3)
  MW_REF4(Node, LittleArrowS3)

  // The combined insert.
  MW_REF4(InteractableEventSync, ManWayInsertCombined)
  MW_REF4(SnapZoneSync, ManwayInsertCombinedSnapzone)
  MW_REF4(ObjectHighlighter, ManWayInsertCombinedHighlighter)
  MW_REF4(Collider, ManywayCombinedCollider)

  // Securing the manway.
  MW_REF4(mw::VideoPlayer, UIVideoLB)
  MW_REF4(Node, VideoPlayer)
  MW_REF4(Node, GO_LockingBarMovable1)
  MW_REF4(Node, GO_LockingBarMovable2)
  MW_REF4(Node, GO_LockingBarMovable3)
  MW_LIST4(Node, CurvedArrows)
  MW_REF4(InteractableEventSync, LockingBarMovableNetworkedInteractable1)
  MW_REF4(InteractableEventSync, LockingBarMovableNetworkedInteractable2)
  MW_REF4(InteractableEventSync, LockingBarMovableNetworkedInteractable3)

  // Split keys for the locking bars.
  MW_REF4(InteractableEventSync, SKForLockingBarLeft)
  MW_REF4(InteractableEventSync, SKForLockingBarRight)
  MW_REF4(SnapZoneSync, SKForLockingBarLeftSnapzone)
  MW_REF4(SnapZoneSync, SKForLockingBarRightSnapzone)
  MW_REF4(ObjectHighlighter, SKForLockingBarLeftHighlighter)
  MW_REF4(ObjectHighlighter, SKForLockingBarRightHighlighter)
  MW_REF4(Node, AutoPlacedSKForLockingBar)
  MW_REF4(Node, AutoplacedSK1)
  MW_REF4(Node, AutoplacedSK2)
  MW_REF4(Node, AutoplacedSK3)
  MW_REF4(Node, AutoplacedSK4)
  MW_REF4(ObjectHighlighter, AutoplacedSKLockingbarHighlighter)

  // The final clean-up.
  MW_REF4(InteractableEventSync, cleaningCloth)
  MW_LIST4(ObjectHighlighter, DirtPanelM4)
  MW_REF4(Node, progressCircle)
  MW_REF4(Node, dirtHandler)

  const Module4_Sound& m4() const { return BankOrEmpty(sounddataM4); }
};

class Module4Step : public ReactorStep<VandryReactor_Module_4> {
 protected:
  // The instruction that is its own reminder: it plays now and every length + 7 s after; the
  // wait of its length follows.
  WaitMs Remind(const Ref<AudioClip>& clip);
  const Module4_Sound& m4() const { return sim->m4(); }
  const VandryReactor_Sounds& fx() const { return sim->shared(); }
  void Fx(const Ref<AudioClip>& clip) { reactor::Effect(*sim, clip); }
};

class Start_Module_4 : public Module4Step {
  MW_TYPE(Start_Module_4, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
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
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

class M4_S1_Preassembly_ManwayInsert : public Module4Step {
  MW_TYPE(M4_S1_Preassembly_ManwayInsert, StepScriptBase)
  MW_INTERNAL_STEPS(ManWayInsertPreAssembly, AutoPlacedBoltsAndNuts)
 public:
  void OnEnter() override;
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
  reactor::RoundPart Left() const;
  reactor::RoundPart Right() const;
  void Snapped(const reactor::RoundPart& half, reactor::RoundListeners<M4_S1_Preassembly_ManwayInsert> l, bool& flag,
               const bool& other);
  bool ManwayInsertLeftSnapped = false, ManwayInsertRightSnapped = false;
};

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
  Routine Placed();
};

class M4_S5_Securing_Manway : public Module4Step {
  MW_TYPE(M4_S5_Securing_Manway, StepScriptBase)
  MW_INTERNAL_STEPS(UIPanelForLockingBar, LockingBarInteraction, AutoPlacedLockingBar)
 public:
  void OnEnter() override;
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
  void Turned(InteractableEventSync* bar, void (M4_S5_Securing_Manway::*self)(Ref<Interactor>), Vec3 angles, bool& flag,
              const bool& other1, const bool& other2);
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
  void Snapped(const reactor::RoundPart& key, reactor::RoundListeners<M4_S6_Tightening_LockingBars> l, Node* snapped,
               bool& flag, const bool& other);
  bool SKForLockingBarLeftSnapped = false, SKForLockingBarRightSnapped = false;
};

class M4_S7_FinalCleanup : public Module4Step {
  MW_TYPE(M4_S7_FinalCleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
 public:
  void OnEnter() override;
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
