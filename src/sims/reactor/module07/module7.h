/*
 * Declares the sound bank, the scene references and the step classes for one tray exercise.
 * VandryReactor_Module7 holds references to scene objects and no progress, while the steps keep
 * their own flags and internal steps. Control enters a step through OnEnter and comes back through
 * OnInternalStepEnter with the index of an internal step; timed work sits in private Routine
 * members. Where trainees place parts, the Snapped callbacks report each landing, and a left and a
 * right flag let the two sides finish in either order.
 */
#pragma once
// Reactor module 7: the standard Vesk tray. The trainees place the two main beams (the closing
// plates and the tape gasket follow by themselves), watch the pre-cut gaskets go onto the Vesk
// panels, place two corner panels (the other panels and the rope gasket follow), secure the
// panels with wedge stays and three kinds of split keys, and wipe the tray clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// A forward declaration is enough, because Material is only named in the dirtMaterial reference.
class Material;

// Voice lines of this module, reached through m7() on the module class. That accessor returns a
// const reference, so a step has no null pointer to test and cannot change the bank through it.
class Module7_Sound : public Asset {
  MW_TYPE(Module7_Sound, Asset)
 public:
  // The clips run from 1 to 30 without a gap and are separate members, so a step picks its line by
  // name and not by a computed index.
  MW_CLIP(Standard_Vesk_Tray_VO1)
  MW_CLIP(Standard_Vesk_Tray_VO2)
  MW_CLIP(Standard_Vesk_Tray_VO3)
  MW_CLIP(Standard_Vesk_Tray_VO4)
  MW_CLIP(Standard_Vesk_Tray_VO5)
  MW_CLIP(Standard_Vesk_Tray_VO6)
  MW_CLIP(Standard_Vesk_Tray_VO7)
  MW_CLIP(Standard_Vesk_Tray_VO8)
  MW_CLIP(Standard_Vesk_Tray_VO9)
  MW_CLIP(Standard_Vesk_Tray_VO10)
  MW_CLIP(Standard_Vesk_Tray_VO11)
  MW_CLIP(Standard_Vesk_Tray_VO12)
  MW_CLIP(Standard_Vesk_Tray_VO13)
  MW_CLIP(Standard_Vesk_Tray_VO14)
  MW_CLIP(Standard_Vesk_Tray_VO15)
  MW_CLIP(Standard_Vesk_Tray_VO16)
  MW_CLIP(Standard_Vesk_Tray_VO17)
  MW_CLIP(Standard_Vesk_Tray_VO18)
  MW_CLIP(Standard_Vesk_Tray_VO19)
  MW_CLIP(Standard_Vesk_Tray_VO20)
  MW_CLIP(Standard_Vesk_Tray_VO21)
  MW_CLIP(Standard_Vesk_Tray_VO22)
  MW_CLIP(Standard_Vesk_Tray_VO23)
  MW_CLIP(Standard_Vesk_Tray_VO24)
  MW_CLIP(Standard_Vesk_Tray_VO25)
  MW_CLIP(Standard_Vesk_Tray_VO26)
  MW_CLIP(Standard_Vesk_Tray_VO27)
  MW_CLIP(Standard_Vesk_Tray_VO28)
  MW_CLIP(Standard_Vesk_Tray_VO29)
  MW_CLIP(Standard_Vesk_Tray_VO30)
};

// Scene references shared by the steps, grouped by the stage that needs them. It has no flags or
// counters: progress belongs to the step that tracks it.
class VandryReactor_Module7 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module7, ReactorModuleSim)
 public:
  // MW_REF names one object and MW_REFS a list. The trainee locations are lists, which fits the
  // vector of Ref<Node> that MultiplayerTeleporter takes beside its single trainer spot.
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Module7_Sound, sounddataM7)
  MW_REF(Material, dirtMaterial)

  // Where everyone stands, and where the menus go.
  MW_REFS(Node, LobbySpawnLocForTrainee)
  MW_REFS(Node, InsideReactorLocForTrainee)
  MW_REFS(Node, GasketInteractionLocForTranee)
  MW_REFS(Node, SKInteractionLocForTrainee)
  MW_REF(Node, SpawnLocTrainer)
  MW_REF(Node, SoloTraineePos1)
  MW_REF(Node, ScaffoldingRestCSGPanelTrainer)
  MW_REF(Node, ToSeeGasketAndPanelInteractionTrainer)
  MW_REF(Node, InstallaingSKForSupportingRingTrainer)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(Node, MenuPositionTop)
  MW_REF(Node, SurfaceColliderOne)
  MW_REF(Node, SurfaceColliderTwo)
  MW_REF(Node, Scaffolding)

  // The main beams, the closing plates and the tape gasket.
  MW_REF(InteractableEventSync, MainBeamLeft)
  MW_REF(InteractableEventSync, MainBeamRight)
  MW_REF(SnapZoneSync, MainBeamLeftSnapZone)
  MW_REF(SnapZoneSync, MainBeamRightSnapzone)
  MW_REF(ObjectHighlighter, MainBeamLeftOH)
  MW_REF(ObjectHighlighter, MainBeamRightOH)
  MW_REF(ObjectHighlighter, MainBeamLeftHighlighter)
  MW_REF(ObjectHighlighter, MainBeamRightHighlighter)
  MW_REF(Node, AutoPlacedClosingPlates)
  MW_REF(ObjectHighlighter, ClosingPlateMod7StaticHighlighter)
  MW_REF(Node, AutoPlacedTapegasket)
  MW_REF(ObjectHighlighter, PrecutgasketMod7Highlighter)

  // The Vesk panels and their gaskets.
  MW_REF(Node, VeskPanels)
  MW_REF(InteractableEventSync, LeftCornerVeskPanel)
  MW_REF(InteractableEventSync, RightCornerVeskPanel)
  MW_REF(SnapZoneSync, LeftCornerVeskPanelSnapzone)
  MW_REF(SnapZoneSync, RightCornerVeskPanelSnapzone)
  MW_REF(ObjectHighlighter, LeftCornerVeskPanelOH)
  MW_REF(ObjectHighlighter, RightCornerVeskPanelOH)
  MW_REF(ObjectHighlighter, CornerPanel1Highlighter)
  MW_REF(ObjectHighlighter, CornerPanel3Highlighter)
  MW_REF(Node, AutoPlacedPreCutGasket)
  MW_REF(ObjectHighlighter, AutoplacedGasketHighlighter)
  MW_REF(Node, AutoPLacedVeskPanelsCorners)
  MW_REF(ObjectHighlighter, LeftCornerVeskPanel2OH)
  MW_REF(ObjectHighlighter, RightCornerVeskPanel2OH)
  MW_REF(ObjectHighlighter, AutoplacedCornerVeskPanelHighlighter)
  MW_REF(Node, AutoPlacedVeskPanels)
  MW_REF(ObjectHighlighter, AutoplacedVeskPanelsHighlighter)
  MW_REF(Node, AutoplacedRopeGasket)
  MW_REF(ObjectHighlighter, RopeGasketStaticMod7Highlighter)

  // Securing: wedge stays and split keys, placed by hand and automatically.
  MW_REF(InteractableEventSync, WedgeStayLeft)
  MW_REF(InteractableEventSync, WedgeStayRight)
  MW_REF(InteractableEventSync, SPVeskPanelsLeft)
  MW_REF(InteractableEventSync, SPVeskPanelSRight)
  MW_REF(InteractableEventSync, SPMainBeamLeft)
  MW_REF(InteractableEventSync, SPMainBeamRight)
  MW_REF(InteractableEventSync, SPSupportRingLeft)
  MW_REF(InteractableEventSync, SPSupportRingRight)
  MW_REF(SnapZoneSync, WedgeStayLeftSnapzone)
  MW_REF(SnapZoneSync, WedgeStayRightSnapzone)
  MW_REF(SnapZoneSync, SPVeskPanelLeftSnapZone)
  MW_REF(SnapZoneSync, SPVeskPanelRightSnapZone)
  MW_REF(SnapZoneSync, SPMainBeamLeftSnapzone)
  MW_REF(SnapZoneSync, SPMainBeamRightSnapzone)
  MW_REF(SnapZoneSync, SPSupportRingLeftSnapzone)
  MW_REF(SnapZoneSync, SPSupportRingRightSnapzone)
  MW_REF(ObjectHighlighter, WedgeStayLeftOH)
  MW_REF(ObjectHighlighter, WedgeSatyRightOH)
  MW_REF(ObjectHighlighter, SKBtwVeskPanelLeftOH)
  MW_REF(ObjectHighlighter, SKBtwVeskPanelRightOH)
  MW_REF(ObjectHighlighter, SKBtwMainBeamLeftOH)
  MW_REF(ObjectHighlighter, SKBtwMainBeamRightOH)
  MW_REF(ObjectHighlighter, SKBtwSupportRingLeftOH)
  MW_REF(ObjectHighlighter, SKBtwSupportRingRightOH)
  MW_REF(ObjectHighlighter, LeftWedgeStayHighlighter)
  MW_REF(ObjectHighlighter, RightWedgeStayHighlighter)
  MW_REF(ObjectHighlighter, LeftSPVeskPanelHighlighter)
  MW_REF(ObjectHighlighter, RightSPVeskPanelHighlighter)
  MW_REF(ObjectHighlighter, LeftSPMainBeamHighlighter)
  MW_REF(ObjectHighlighter, RightSPMainBeamHighlighter)
  MW_REF(ObjectHighlighter, LeftSPSupportrRingHighlighter)
  MW_REF(ObjectHighlighter, RightSPSupportRingHIghlighter)
  MW_REF(ObjectHighlighter, AutoplacedWedgeStayHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedSKBtwVeskPanelHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedSKBtwMainBeamHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedSKBtwSupportRingHighlighter)
  MW_REF(Node, WedgeStay)
  MW_REF(Node, SpiltkeyBtwVeskPanel)
  // What the keys wait on up on the tray: it comes once the tray is laid.
  MW_REF(Node, ToolBox)
  // The rests on the tray the wedge stays and keys wait on: carried off once every key is in.
  MW_REF(Node, PartRests)
  // What the beams wait on, on the walk boards: carried off once the beams are in.
  MW_REF(Node, BeamTrestles)
  MW_REF(Node, SplitkeySupportRing)
  MW_REFS(Node, AutoPlacedSplitkeysVeskPanel)
  MW_REFS(Node, AutoPlacedSplitkeyMainBeam)
  MW_REFS(Node, AutoPlacedSplitkeySupportRing)
  MW_REFS(Node, SplitKeyMainBeamLeftPlacement)
  MW_REFS(Node, SplitKeyMainBeamRightPlacement)

  // The final clean-up.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtPanelM7)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  const Module7_Sound& m7() const { return BankOrEmpty(sounddataM7); }
};

// A step of module 7: the pattern's operations, and the module's snap handler, which tidies the
// part up at once and sets its flag after a second (none for the main beams).
class Module7Step : public ReactorStep<VandryReactor_Module7> {
 protected:
  // The part and listeners come by value because a coroutine can outlive the handler that started
  // it. The flag and its sibling come by reference, so after waitMs the routine writes and reads
  // the step's live members, not the state at the time of the snap; the step must therefore
  // outlive the wait. The sibling is const: a call may set only its own side.
  template <class Step>
  Routine PairSnapped(Step& step, reactor::RoundPart p, reactor::RoundListeners<Step> l, Node* snapped, int waitMs,
                      bool& flag, const bool& sibling);
  // Takes the landed node apart from the part's table entry, since the zone's event supplies that
  // node. It is a plain function, not a Routine, so its work is done when it returns.
  void TidyPart(const reactor::RoundPart& p, Node* snapped);
  // The two trainee spot forms of the pattern.
  void MultiplayerTeleporter(const Ref<Node>& trainer, const std::vector<Ref<Node>>& trainees);
};

// Opens the module with a single internal step, driven by the trainer's start button rather than
// by placed parts.
class Start_Module_7 : public Module7Step {
  // The base named here is StepScriptBase although the class derives from Module7Step, which has
  // no MW_TYPE of its own. The other steps below do the same.
  MW_TYPE(Start_Module_7, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  // The index arrives as a.EnteredStepIndex and is meant to be compared with the names listed in
  // MW_INTERNAL_STEPS.
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // Run takes no index in the classes that have one internal step; the classes with several take
  // the index and branch on it.
  Routine Run();
};

// Has no completion override and no part callbacks: its one internal step is something the
// trainees follow, not something they do with their hands.
class M7_S0_Introduction : public Module7Step {
  MW_TYPE(M7_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

// The beams are the only parts placed by hand here, so they alone have callbacks and flags. The
// closing plates and the tape gasket are internal steps of their own, which keeps the automatic
// placing behind the manual one.
class M7_S1_Install_MainBeam_ClosingPlates : public Module7Step {
  MW_TYPE(M7_S1_Install_MainBeam_ClosingPlates, StepScriptBase)
  MW_INTERNAL_STEPS(MainBeam_Installation, ClosingPlateInstallation, TapeGaketInstallation)
 public:
  void OnEnter() override;
  // Grab callbacks ignore the Interactor and call only Pop(), so picking a beam up does not count
  // as progress; landing it in its zone does.
  void OnMainBeamLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnMainBeamRightGrabbed(Ref<Interactor>) { Pop(); }
  // Receives the node that landed in the zone. Each side has its own callback because the event
  // does not say which zone it came from.
  void OnMainBeamLeftSnapped(Ref<Node> snapped);
  void OnMainBeamRightSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // The overrides above return void and so cannot co_await; anything with a pause in it goes into
  // these two routines, Run for entering an internal step and Tidy for completing one.
  Routine Run(int step);
  Routine Tidy(int step);
  // Returned by value, so a routine can keep its copy across a wait without depending on a table
  // that someone else owns.
  reactor::RoundPart Left() const;
  reactor::RoundPart Right() const;
  // Two flags instead of a count: each side marks only itself, and the beams may land in either
  // order.
  bool MainBeamLeftSnapped = false, MainBeamRightSnapped = false;
};

// Has neither grab or snap callbacks nor flags, because the gaskets go on by themselves while the
// trainees watch.
class M7_S2_Gasketing_VeskPanels : public Module7Step {
  MW_TYPE(M7_S2_Gasketing_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(Gasketing_VeskPanels)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

// Follows the beam step's pattern with two corner panels. Inside this class AutoPlacedVeskPanels
// names the internal step; the scene node of the same name is reached through the module object.
class M7_S3_Install_VeskPanels : public Module7Step {
  MW_TYPE(M7_S3_Install_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(InstallingVeskpanel, AutoPlacedVeskPanels)
 public:
  void OnEnter() override;
  void OnLeftCornerVeskPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightCornerVeskPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftVeskPanelSnapped(Ref<Node> snapped);
  void OnRightVeskPanelSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int step);
  reactor::RoundPart Left() const;
  reactor::RoundPart Right() const;
  // Kept apart from the beam step's flags, so beams that are already placed cannot stand in for
  // panels.
  bool LeftVeskPanelSnapped = false, RightVeskPanelSnapped = false;
};

// Eight internal steps make four rounds, each a pair placed by hand followed by its automatic
// counterpart: InstallWedgeStay and AutoPlacedWedgeStay are round 0, the two support ring entries
// round 3.
class M7_S4_Securing_VeskPanels : public Module7Step {
  MW_TYPE(M7_S4_Securing_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(InstallWedgeStay, AutoPlacedWedgeStay, SplitKeysBtwVeskPaneld, AutoPlacedSPBtwVeskPAnel,
                    SplitKeysBtwMainBeam, AutoPlacedSPBtwMainBeam, splitKeysBtwSupportRings,
                    AutoPlacedSPBtwSupportRings)
 public:
  void OnEnter() override;
  void OnWedgeStayLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnWedgeStayRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPVeskPanelsLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPVeskPanelSRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPMainBeamLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPMainBeamRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPSupportRingLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnSPSupportRingRightGrabbed(Ref<Interactor>) { Pop(); }
  // The event carries only the node, so each zone needs a callback of its own to add the round and
  // side. The left main beam key, for example, becomes Snapped(2, 0, node), and all eight meet in
  // one function.
  void OnLeftWedgeSnapped(Ref<Node> o) { Snapped(0, 0, o.tryGet()); }
  void OnRightWedgeSnapped(Ref<Node> o) { Snapped(0, 1, o.tryGet()); }
  void OnLeftSPVeskSnapped(Ref<Node> o) { Snapped(1, 0, o.tryGet()); }
  void OnRightSPVeskSnapped(Ref<Node> o) { Snapped(1, 1, o.tryGet()); }
  void OnLeftSPMainBeamSnapped(Ref<Node> o) { Snapped(2, 0, o.tryGet()); }
  void OnRightSPMainBeamSnapped(Ref<Node> o) { Snapped(2, 1, o.tryGet()); }
  void OnLeftSPSupportRingSnapped(Ref<Node> o) { Snapped(3, 0, o.tryGet()); }
  void OnRightSupportRingSnapped(Ref<Node> o) { Snapped(3, 1, o.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  using Listeners = reactor::RoundListeners<M7_S4_Securing_VeskPanels>;
  // Round r (0 wedge stays, 1 keys between the panels, 2 at the main beams, 3 at the support
  // rings), side 0 left or 1 right.
  reactor::RoundPart Part(int round, int side) const;
  // Static because the listener pair depends on the two numbers alone, not on a particular step
  // object.
  static Listeners ListenersOf(int round, int side);
  // Returns a reference so that the caller can both set the flag and pass it on to PairSnapped.
  // For round 2, side 0 is SPMainLeftBeamSnapped and its sibling, side 1, is
  // SPMainRightBeamSnapped. Rounds run from 0 to 3 and sides from 0 to 1; a reference leaves no
  // value to report anything else.
  bool& Flag(int round, int side);
  void Snapped(int round, int side, Node* snapped);
  // Shows or clears away the two stands round r's parts wait on.
  void SetRestsShown(int round, bool shown);
  // Run and Tidy take an internal step index, while Round takes a round number from 0 to 3. Both
  // are plain ints, so the compiler will not catch one passed for the other.
  Routine Run(int step);
  Routine Round(int round);
  Routine Tidy(int step);
  // One pair per round. With a shared pair, the flags left true by one round would satisfy the
  // next as soon as its first part landed.
  bool WedgeLeftSnapped = false, WedgeRightSnapped = false;
  bool SPVeskLeftSnapped = false, SPVeskRightSnapped = false;
  bool SPMainLeftBeamSnapped = false, SPMainRightBeamSnapped = false;
  bool SPSupportringLeftSnapped = false, SpSupportringRightSnapped = false;
};

// The cloth must be taken before the dirt can be cleaned, hence two internal steps in that order.
class M7_S5_FinalCleanup : public Module7Step {
  MW_TYPE(M7_S5_FinalCleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
 public:
  void OnEnter() override;
  // Two callbacks for the same grab event, so that either can be detached without the other.
  void GrabbedClothSfx(Ref<Interactor>) { Pop(); }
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
