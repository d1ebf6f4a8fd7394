/*
 * Declares a bank of voice clips, a simulation object that holds the scene's references, and one
 * class per step working on that object through sim. In the steps, public handlers take the
 * trainees' grabs, snaps and wipes, while the protected overrides take the internal steps as they
 * are entered and completed. From the introduction on, a private Run coroutine plays each internal
 * step. M6PanelStep holds the placing round common to the outer and inner panels, and its
 * subclasses supply the parts. The steps' own lasting state is two pairs of snapped flags.
 */
#pragma once
// Reactor module 6: the CSG panels of the catalyst support grid, the rope gaskets round them and
// the thermocouple passage. The trainees place two outer and two inner panels (the rest are
// lowered for them), wipe the gasket seats, watch the gaskets and the passage assembly go in,
// place two split keys and wipe the finished grid clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/render/material.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// The numbers follow the order of the steps: 1 to 3 for the introduction, 4 to 8 for the outer
// panels, 9 to 13 for the inner ones, 14 to 22 for the gaskets, 23 to 27 with 24_1 for the
// passage, and 28 to 31 for the clean-up. Sound effects are not kept here but come from the
// module's own clips and from shared().
class Module6_Sound : public Asset {
  MW_TYPE(Module6_Sound, Asset)
 public:
  MW_CLIP(Bathtub_CSG_VO1)
  MW_CLIP(Bathtub_CSG_VO2)
  MW_CLIP(Bathtub_CSG_VO3)
  MW_CLIP(Bathtub_CSG_VO4)
  MW_CLIP(Bathtub_CSG_VO5)
  MW_CLIP(Bathtub_CSG_VO6)
  MW_CLIP(Bathtub_CSG_VO7)
  MW_CLIP(Bathtub_CSG_VO8)
  MW_CLIP(Bathtub_CSG_VO9)
  MW_CLIP(Bathtub_CSG_VO10)
  MW_CLIP(Bathtub_CSG_VO11)
  MW_CLIP(Bathtub_CSG_VO12)
  MW_CLIP(Bathtub_CSG_VO13)
  MW_CLIP(Bathtub_CSG_VO14)
  MW_CLIP(Bathtub_CSG_VO15)
  MW_CLIP(Bathtub_CSG_VO16)
  MW_CLIP(Bathtub_CSG_VO17)
  MW_CLIP(Bathtub_CSG_VO18)
  MW_CLIP(Bathtub_CSG_VO19)
  MW_CLIP(Bathtub_CSG_VO20)
  MW_CLIP(Bathtub_CSG_VO21)
  MW_CLIP(Bathtub_CSG_VO22)
  MW_CLIP(Bathtub_CSG_VO23)
  MW_CLIP(Bathtub_CSG_VO24)
  MW_CLIP(Bathtub_CSG_VO24_1)
  MW_CLIP(Bathtub_CSG_VO25)
  MW_CLIP(Bathtub_CSG_VO26)
  MW_CLIP(Bathtub_CSG_VO27)
  MW_CLIP(Bathtub_CSG_VO28)
  MW_CLIP(Bathtub_CSG_VO29)
  MW_CLIP(Bathtub_CSG_VO30)
  MW_CLIP(Bathtub_CSG_VO31)
};

// The one object all the steps work on. They move, show and hide what it refers to but do not
// reassign the references; only Fade() fills one in, fadecontroller. Progress within a step is
// kept by the step.
class VandryReactor_Module_6 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_6, ReactorModuleSim)
 public:
  // Some names work in sets. For a panel such as outerCSGPanelLeft, the Snapzone field is where it
  // goes, the Highlighter field marks that zone, and the ObjHighlighter field is the panel's own.
  // The split keys have only the zone's. Names ending in 2 for the cloth, dirt handler, progress
  // circle and dirt highlighters serve the final clean-up, and those without it serve the gasket
  // step.
  MW_REF(PersistentMenuHandler, PersistentMenu)
  // The rig's fade; taken from the local rig when the scene leaves it unset.
  MW_REF(FadeController, fadecontroller)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REF(Node, MenuPositionLobbySpawnTansform)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REF(Node, MenuPosition)
  MW_REF(Node, TraineePositionOne)
  MW_REFS(Node, TraineePositionsLobby)
  MW_REFS(Node, TraineePositionsReactor)
  MW_REF(Node, autoPlacedOuterCSGPanels)
  MW_REF(Node, autoPlacedInnerCSGPanels)
  MW_REF(Node, RopeGasketsReactorWall1)
  MW_REF(Node, RopeGasketsReactorWall2)
  MW_REF(Node, RopeGasketsMiddle1)
  MW_REF(Node, RopeGasketsMiddle2)
  MW_REF(Node, RopeGasketsManway1)
  MW_REF(Node, RopeGasketsManway2)
  MW_REF(Node, RopeGasketsCSG1)
  MW_REF(Node, RopeGasketsCSG2)
  MW_REF(Node, ThermocouplePassageBlock)
  MW_REF(Node, ThermocoupleCPanle1)
  MW_REF(Node, ThermocoupleCPanle2)
  MW_REF(Node, progressCircle)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle2)
  MW_REF(Node, dirtHandler2)
  MW_REFS(Node, CGaskets)
  MW_REFS(Node, SquareGaskets)
  MW_REFS(Node, ThermocoupleBolts)
  MW_REFS(Node, ThermocoupleNuts)
  MW_REFS(Node, ThermocoupleSplitKeySet)
  MW_REFS(Node, autoplacedInnerCSGPanelObjects)
  MW_REFS(Node, AutoPlacedOuterCSGPanelObjects)
  MW_REF(InteractableEventSync, outerCSGPanelLeft)
  MW_REF(InteractableEventSync, outerCSGPanelRight)
  MW_REF(InteractableEventSync, innerCSGPanelLeft)
  MW_REF(InteractableEventSync, innerCSGPanelRight)
  MW_REF(InteractableEventSync, SplitKey1Interactable)
  MW_REF(InteractableEventSync, SplitKey2Interactable)
  MW_REF(InteractableEventSync, cleaningCloth2)
  MW_REF(SnapZoneSync, outerCSGPanelLeftSnapzone)
  MW_REF(SnapZoneSync, outerCSGPanelRightSnapZone)
  MW_REF(SnapZoneSync, innerCSGPanelLeftSnapzone)
  MW_REF(SnapZoneSync, innerCSGPanelRightSnapZone)
  MW_REF(SnapZoneSync, SplitKey1Snapzone)
  MW_REF(SnapZoneSync, SplitKey2Snapzone)
  MW_REF(ObjectHighlighter, outerCSGPanelLeftHighlighter)
  MW_REF(ObjectHighlighter, outerCSGPanelRightHighlighter)
  MW_REF(ObjectHighlighter, innerCSGPanelLeftHighlighter)
  MW_REF(ObjectHighlighter, innerCSGPanelRightHighlighter)
  MW_REF(ObjectHighlighter, SplitKey1Highlighter)
  MW_REF(ObjectHighlighter, SplitKey2Highlighter)
  MW_REF(ObjectHighlighter, outerCSGPanelLeftObjHighlighter)
  MW_REF(ObjectHighlighter, outerCSGPanelRightObjHighlighter)
  MW_REF(ObjectHighlighter, innerCSGPanelLeftObjHighlighter)
  MW_REF(ObjectHighlighter, innerCSGPanelRightObjHighlighter)
  MW_REF(ObjectHighlighter, M6ThermocouplePassageHighlighter)
  MW_REF(ObjectHighlighter, M6ReactorWallClearanceHighlighter)
  MW_REF(ObjectHighlighter, M6CSGClearanceHighlighter)
  MW_REF(ObjectHighlighter, M6ManwayClearanceHighlighter)
  MW_REFS(ObjectHighlighter, AutoCSGOuterTargetHighlight)
  MW_REFS(ObjectHighlighter, AutoCSGOuterSourceHighlight)
  MW_REFS(ObjectHighlighter, AutoCSGInnerTargetHighlight)
  MW_REFS(ObjectHighlighter, AutoCSGInnerSourceHighlight)
  MW_REFS(ObjectHighlighter, AutoGasketsSourceHighlight)
  // One per gasket seat: reactor wall, middle, manway, CSG.
  MW_REFS(ObjectHighlighter, AutoGasketsTargetHighlight)
  MW_REFS(ObjectHighlighter, M6DirtHighligters)
  MW_REFS(ObjectHighlighter, M6DirtHighligters2)
  MW_CLIP(Blink)
  MW_CLIP(Spawn)
  MW_CLIP(autoplce_vo)
  MW_CLIP(Placement)
  MW_REF(Module6_Sound, soundDataM6)
  MW_REF(Material, dirtMaterial)
  MW_REF(Material, dirtMaterial2)

  const Module6_Sound& m6() const { return BankOrEmpty(soundDataM6); }
  // The fade of the local rig (which may come after the scene starts).
  FadeController* Fade();
};

using Module6Step = ReactorStep<VandryReactor_Module_6>;

// Sets up the lobby and holds the module there until the start. It is the only step without a Run
// coroutine, as it has nothing to play in sequence.
class M6_Start : public Module6Step {
  MW_TYPE(M6_Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

// Moves the trainees to the reactor and shows the safety checklist. It needs no grab or snap
// handlers, because Run completes both internal steps by itself.
class M6_S0_Introduction : public Module6Step {
  MW_TYPE(M6_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist, EndStep)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

// What the two panel steps share: a left and a right panel placed by hand, then the rest
// lowered into place by their parent.
class M6PanelStep : public Module6Step {
 public:
  // A grab does not advance the step; only the snaps count towards completion.
  void OnLeftPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightPanelGrabbed(Ref<Interactor>) { Pop(); }
  // The returned Routine is dropped, so PanelSnapped runs on by itself once the handler is done.
  // Two of them may be waiting at the same time, one for each side.
  void OnLeftPanelSnapped(Ref<Node> snapped) { PanelSnapped(Left(), snapped.tryGet(), true); }
  void OnRightPanelSnapped(Ref<Node> snapped) { PanelSnapped(Right(), snapped.tryGet(), false); }

 protected:
  // Called afresh when the panels are offered and again at each snap. Both calls must name the
  // same objects, or the listeners would be removed from something other than what they were added
  // to.
  virtual reactor::RoundPart Left() const = 0;
  virtual reactor::RoundPart Right() const = 0;
  virtual bool logsSnap() const { return false; }
  // The placement round: show, wait, the reminder that speaks the instruction, arm.
  Routine OfferPanels(const Ref<AudioClip>& announce, const Ref<AudioClip>& reminder);
  // Takes the index of the internal step just completed. Subclasses call it from
  // OnInternalStepComplete.
  Routine Tidy(int completed);
  // Set by PanelSnapped and cleared in each subclass's OnEnter. A new subclass must clear them
  // too, or a replay would complete after its first panel.
  bool leftSnapped = false, rightSnapped = false;

 private:
  reactor::RoundListeners<M6PanelStep> Listeners(bool left) const;
  // The part comes by value because the handlers pass a temporary and the routine outlives it; a
  // reference would dangle after the first wait.
  Routine PanelSnapped(reactor::RoundPart p, Node* snapped, bool left);
};

// The subclass that logs each snap. After the round, its Run lowers the remaining outer panels and
// then pulses the passage's highlighter.
class M6_S1_Install_Outer_CSG_Panels : public M6PanelStep {
  MW_TYPE(M6_S1_Install_Outer_CSG_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(CSGPanelPlacement, AutoPlacement)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
  reactor::RoundPart Left() const override;
  reactor::RoundPart Right() const override;
  bool logsSnap() const override { return true; }

 private:
  Routine Run(int step);
};

// The same round with the inner panels. Its Run goes on to show the three clearance marks before
// completing.
class M6_S2_Install_Inner_CSG_Panels : public M6PanelStep {
  MW_TYPE(M6_S2_Install_Inner_CSG_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(CSGPanelPlacement, AutoPlacement)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
  reactor::RoundPart Left() const override;
  reactor::RoundPart Right() const override;

 private:
  Routine Run(int step);
};

// Two internal steps wait for the trainees, first to take the cloth and then to finish wiping; the
// third lays the eight gaskets unaided.
class M6_S3_Install_Gaskets : public Module6Step {
  MW_TYPE(M6_S3_Install_Gaskets, StepScriptBase)
  MW_INTERNAL_STEPS(ClothGrab, Cleaning, Autoplacement)
 public:
  void OnEnter() override;
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M6_S4_Install_Thermocouple_Passage_Assembly : public Module6Step {
  MW_TYPE(M6_S4_Install_Thermocouple_Passage_Assembly, StepScriptBase)
  MW_INTERNAL_STEPS(ThermocoupleFix, Autoplaced_Spitkeys, End)
 public:
  void OnEnter() override;
  // As with the panels, taking a key does not advance anything; the snaps below do.
  void OnGrabbed1(Ref<Interactor>) { Pop(); }
  void OnGrabbed2(Ref<Interactor>) { Pop(); }
  // The flag tells KeySnapped which handlers to detach and which of the two fields to set, so it
  // must agree with the key passed beside it.
  void OnSplitKeySnapped1(Ref<Node> snapped) { KeySnapped(Key1(), snapped.tryGet(), true); }
  void OnSplitKeySnapped2(Ref<Node> snapped) { KeySnapped(Key2(), snapped.tryGet(), false); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int completed);
  reactor::RoundPart Key1() const;
  reactor::RoundPart Key2() const;
  // By value, as in M6PanelStep: the routine keeps using its copy after the handler's temporary is
  // gone.
  Routine KeySnapped(reactor::RoundPart key, Node* snapped, bool first);
  // Both must be true before ThermocoupleFix completes. OnEnter clears them.
  bool splitKey1Snapped = false, splitKey2Snapped = false;
};

// Repeats the wipe of the gasket step with the second cloth and dirt, then ends on the completion
// screen. Its last internal step does not call Complete().
class M6_S5_Final_Cleanup : public Module6Step {
  MW_TYPE(M6_S5_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(ClothGrab, Cleaning, PersistentMenu)
 public:
  void OnEnter() override;
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
