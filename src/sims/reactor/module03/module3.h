/*
 * Declares the data and the step scripts that the module's routines work on. One asset class holds
 * the voice clips, one simulation class holds the references into the scene, and the step classes
 * reach both through sim. The steps share a pattern: protected hooks receive the entry and
 * completion of internal steps, private coroutines play them, and public handlers serve as
 * listeners for grabs and snaps. Hands-on steps also keep one flag per part, cleared in OnEnter,
 * from which the handlers learn whether the other parts are in place.
 */
#pragma once
// Reactor module 3: the bathtub Tolm tray. The trainees place the outer and inner tray panels,
// watch the manway insert being measured, place clamps and split keys (the rest are placed for
// them) and wipe the tray clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/instruction_boards.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// The numbered lines follow the course of the module: VO1 belongs to the introduction, VO2 to VO5
// to the panels, VO6 and VO7 to measuring, VO8 to VO10 to the clamps, VO11 to VO15 to the keys and
// VO16 to VO18 to the clean-up. The chimes and blinking sounds that the steps play come from the
// bank returned by shared(), not from the similar clips here.
class Module3_Sound : public Asset {
  MW_TYPE(Module3_Sound, Asset)
 public:
  MW_CLIP(introduction_sfx)
  MW_CLIP(blinking_sfx)
  MW_CLIP(chime_sfx)
  MW_CLIP(autoplace_vo)
  MW_CLIP(place_sfx)
  MW_CLIP(Bathtub_Tolm_Tray_VO1)
  MW_CLIP(Bathtub_Tolm_Tray_VO2)
  MW_CLIP(Bathtub_Tolm_Tray_VO3)
  MW_CLIP(Bathtub_Tolm_Tray_VO4)
  MW_CLIP(Bathtub_Tolm_Tray_VO5)
  MW_CLIP(Bathtub_Tolm_Tray_VO6)
  MW_CLIP(Bathtub_Tolm_Tray_VO7)
  MW_CLIP(Bathtub_Tolm_Tray_VO8)
  MW_CLIP(Bathtub_Tolm_Tray_VO9)
  MW_CLIP(Bathtub_Tolm_Tray_VO10)
  MW_CLIP(Bathtub_Tolm_Tray_VO11)
  MW_CLIP(Bathtub_Tolm_Tray_VO12)
  MW_CLIP(Bathtub_Tolm_Tray_VO13)
  MW_CLIP(Bathtub_Tolm_Tray_VO14)
  MW_CLIP(Bathtub_Tolm_Tray_VO15)
  MW_CLIP(Bathtub_Tolm_Tray_VO16)
  MW_CLIP(Bathtub_Tolm_Tray_VO17)
  MW_CLIP(Bathtub_Tolm_Tray_VO18)
  MW_CLIP(Bathtub_Tolm_Tray_VO19)
  MW_CLIP(Teleport_VO)
};

// Holds references and hardly any behaviour. A part that is placed by hand has four fields: the
// grabbable, its snap zone, a highlighter for the part and one for the target. The steps combine
// these four into a RoundPart, so a new part needs all of them here plus a row in the step's
// table.
class VandryReactor_Module_3 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_3, ReactorModuleSim)
 public:
  VandryReactor_Module_3() = default;  // wedge_stays starts empty

  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SoloTraineePos1)
  MW_REF(Node, TrainerPos1)
  std::vector<Ref<Node>> TraineeSpawnPointsForLobby;
  // MW_REF covers a single reference in one macro, whereas a list is declared as an ordinary
  // vector and then named once more in MW_FIELD. The two names have to stay identical.
  MW_FIELD(TraineeSpawnPointsForLobby)
  MW_REF(Node, TrainerPos2)
  std::vector<Ref<Node>> TraineeSpawnPointsForReactor;
  MW_FIELD(TraineeSpawnPointsForReactor)
  MW_REF(Module3_Sound, soundDataM3)
  MW_REF(UI_Handler_Module3, UIHandlerM3)

  // The tray panels.
  MW_REF(InteractableEventSync, outerVeskPanelRight)
  MW_REF(InteractableEventSync, outerVeskPanelLeft)
  MW_REF(InteractableEventSync, innerVeskPanelRight)
  MW_REF(InteractableEventSync, innerVeskPanelLeft)
  MW_REF(SnapZoneSync, outerVeskPanelRightSnapZone)
  MW_REF(SnapZoneSync, outerVeskPanelLeftSnapZone)
  MW_REF(SnapZoneSync, innerVeskPanelRightSnapZone)
  MW_REF(SnapZoneSync, innerVeskPanelLeftSnapZone)
  MW_REF(ObjectHighlighter, outerVeskPanelRightHighlighter)
  MW_REF(ObjectHighlighter, outerVeskPanelLeftHighlighter)
  MW_REF(ObjectHighlighter, innerVeskPanelRightHighlighter)
  MW_REF(ObjectHighlighter, innerVeskPanelLeftHighlighter)
  MW_REF(ObjectHighlighter, outerPanelRightHighlighter)
  MW_REF(ObjectHighlighter, outerPanelLeftHighlighter)
  MW_REF(ObjectHighlighter, innerPanelRightHighlighter)
  MW_REF(ObjectHighlighter, innerPanelLeftHighlighter)

  // Measuring.
  MW_REF(Node, measureTape)
  MW_REF(Node, arrow_left)
  MW_REF(Node, arrow_right)
  MW_REF(ObjectHighlighter, manwayInsertDiameterHighlighter)

  // Clamps.
  MW_REF(InteractableEventSync, innerRightClamp)
  MW_REF(InteractableEventSync, innerLeftClamp)
  MW_REF(InteractableEventSync, outerLeftClamp)
  MW_REF(SnapZoneSync, innerRightClampSnapZone)
  MW_REF(SnapZoneSync, innerLeftClampSnapZone)
  MW_REF(SnapZoneSync, outerLeftClampSnapZone)
  MW_REF(ObjectHighlighter, innerLeftClampIntHighlighter)
  MW_REF(ObjectHighlighter, innerRightClampIntHighlighter)
  MW_REF(ObjectHighlighter, outerLeftClampIntHighlighter)
  MW_REF(ObjectHighlighter, innerRightClampHighlighter)
  MW_REF(ObjectHighlighter, innerLeftClampHighlighter)
  MW_REF(ObjectHighlighter, outerLeftClampHighlighter)
  std::vector<Ref<Node>> autoPlacedClamps;
  // These are the clamps that AutoPlacement puts in during the second internal step, separate from
  // the three that are placed by hand.
  MW_FIELD(autoPlacedClamps)

  // Split keys and wedge stays.
  MW_REF(InteractableEventSync, innerRightKey)
  MW_REF(InteractableEventSync, innerLeftKey)
  MW_REF(InteractableEventSync, outerLeftKey)
  MW_REF(InteractableEventSync, centerKey)
  MW_REF(InteractableEventSync, leftKey)
  MW_REF(InteractableEventSync, rightKey)
  MW_REF(SnapZoneSync, innerRightKeySnapZone)
  MW_REF(SnapZoneSync, innerLeftKeySnapZone)
  MW_REF(SnapZoneSync, outerLeftKeySnapZone)
  MW_REF(SnapZoneSync, centerKeySnapZone)
  MW_REF(SnapZoneSync, leftKeySnapZone)
  MW_REF(SnapZoneSync, rightKeySnapZone)
  MW_REF(ObjectHighlighter, innerRightKeyHighlighter)
  MW_REF(ObjectHighlighter, innerLeftKeyHighlighter)
  MW_REF(ObjectHighlighter, outerLeftKeyHighlighter)
  MW_REF(ObjectHighlighter, centerKeyHighlighter)
  MW_REF(ObjectHighlighter, leftKeyHighlighter)
  MW_REF(ObjectHighlighter, rightKeyHighlighter)
  MW_REF(ObjectHighlighter, leftKeyIntHighlighter)
  MW_REF(ObjectHighlighter, rightKeyIntHighlighter)
  MW_REF(ObjectHighlighter, centreKeyIntHighlighter)
  MW_REF(ObjectHighlighter, innerLeftKeyIntHighlighter)
  MW_REF(ObjectHighlighter, innerRightIntHighlighter)
  MW_REF(ObjectHighlighter, innerCenterIntHighlighter)
  std::vector<Ref<Node>> wedge_stays;
  MW_FIELD(wedge_stays)
  std::vector<Ref<Node>> autoPlacedKeysBetweenPanels;
  MW_FIELD(autoPlacedKeysBetweenPanels)
  std::vector<Ref<Node>> autoPlacedKeysNearClamps;
  // Kept apart from the opposite list because the direction differs: keys in this one slide
  // towards smaller z and keys in the other towards larger z. Moving a key between the lists
  // reverses its slide.
  MW_FIELD(autoPlacedKeysNearClamps)
  std::vector<Ref<Node>> autoPlacedKeysNearClampsOpposite;
  MW_FIELD(autoPlacedKeysNearClampsOpposite)

  // The final clean-up.
  MW_REF(InteractableEventSync, cleaningCloth)
  std::vector<Ref<ObjectHighlighter>> DirtHiglighterM3;
  MW_FIELD(DirtHiglighterM3)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  const Module3_Sound& m3() const { return BankOrEmpty(soundDataM3); }
};

using Module3Step = ReactorStep<VandryReactor_Module_3>;

class Start_Module_3 : public Module3Step {
  // MW_TYPE names StepScriptBase as the parent although the C++ base is Module3Step, an alias of
  // the ReactorStep template. The other steps follow the same pattern.
  MW_TYPE(Start_Module_3, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M3_S0_Introduction : public Module3Step {
  MW_TYPE(M3_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist)
 public:
  void OnEnter() override;
  // Static because the text does not depend on the state of a step; it can be fetched without an
  // instance.
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

// The two tray-panel steps: one placement round of a left and a right panel each, the right one
// first, as the step's only internal step. A step gives its panels and lines, whether it takes
// the menu back to the steps on entry and whether its placed panels' bodies turn kinematic.
class Module3PanelStep : public Module3Step {
 public:
  void OnEnter() override;
  // The two grab handlers do the same thing but stay separate members, so each panel's listener
  // pair has its own identity and one can be removed without touching the other.
  void OnLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftPanelSnapped(Ref<Node> snapped);
  void OnRightPanelSnapped(Ref<Node> snapped);

 protected:
  // A plain value that is built anew by each call of round(). Both switches default to false, so a
  // step that leaves them out gets neither effect.
  struct Round {
    reactor::RoundPart left, right;
    Ref<AudioClip> announce, instruction;
    bool backToSteps = false, kinematic = false;
  };
  // The one point in which the panel steps differ. It is called on entry, when the round starts,
  // on each snap and on completion, so it has to name the same parts each time and must not change
  // anything.
  virtual Round round() const = 0;
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run();
  void PanelSnapped(bool left, Node* snapped);
  // Cleared in OnEnter, so that a step entered again does not take a panel from the previous run
  // as placed.
  bool leftSnapped = false, rightSnapped = false;
};

class M3_S1_Installing_Outer_Panels : public Module3PanelStep {
  // The base class starts and tidies the round at index 0, so this name has to remain the first
  // internal step. The same goes for the inner panels.
  MW_TYPE(M3_S1_Installing_Outer_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceOuterPanels)

 protected:
  Round round() const override;
};

class M3_S2_Installing_Inner_Panels : public Module3PanelStep {
  MW_TYPE(M3_S2_Installing_Inner_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceInnerPanels)

 protected:
  Round round() const override;
};

class M3_S3_Measuring_Manway_Insert : public Module3Step {
  MW_TYPE(M3_S3_Measuring_Manway_Insert, StepScriptBase)
  MW_INTERNAL_STEPS(ShowMeasuringTape)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

class M3_S4_Securing_Panels : public Module3Step {
  MW_TYPE(M3_S4_Securing_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceClamps, AutoPlace)
 public:
  void OnEnter() override;
  // One grab handler per clamp, though the bodies are equal: Listeners() pairs each with the snap
  // handler of the same clamp.
  void OnInnerLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnInnerRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnOuterLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnInnerLeftSnapped(Ref<Node> snapped);
  void OnInnerRightSnapped(Ref<Node> snapped);
  void OnOuterLeftSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // Takes the index by value and covers both internal steps, the round by hand and the automatic
  // placement after it.
  Routine Run(int step);
  std::vector<reactor::RoundPart> Clamps() const;
  std::vector<reactor::RoundListeners<M3_S4_Securing_Panels>> Listeners() const;
  // A snap handler passes on its own clamp's flag by itself and the addresses of the other two. No
  // count is kept, so the order in which the clamps land does not matter.
  bool innerRightSnapped = false, innerLeftSnapped = false, outerLeftSnapped = false;
};

class M3_S5_Tightening_Panels : public Module3Step {
  // Hands-on and automatic steps alternate. Run() has a case for each of the four, while Tidy()
  // acts on the two hands-on ones.
  MW_TYPE(M3_S5_Tightening_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceBetweenPanels, AutoPanels, PlaceNearClamps, AutoClamps)
 public:
  void OnEnter() override;
  void OnLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnCenterGrabbed(Ref<Interactor>) { Pop(); }
  void OnRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnInnerLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnInnerRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnOuterLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftSnapped(Ref<Node> snapped);
  void OnCenterSnapped(Ref<Node> snapped);
  void OnRightSnapped(Ref<Node> snapped);
  void OnInnerLeftSnapped(Ref<Node> snapped);
  void OnInnerRightSnapped(Ref<Node> snapped);
  void OnOuterLeftSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  // Runs after a hands-on round: it releases the three zones of that round and then plays the
  // chime between two pauses.
  Routine Tidy(int step);
  // The keys of the two rounds: between the panels (left, centre, right) and near the clamps
  // (inner left, inner right, outer left).
  std::vector<reactor::RoundPart> BetweenPanels() const;
  std::vector<reactor::RoundPart> NearClamps() const;
  using Listeners = std::vector<reactor::RoundListeners<M3_S5_Tightening_Panels>>;
  // Static, since a table of member function pointers needs no instance. The rows must keep the
  // order of the matching part table, because the snap handlers use one index for both.
  static Listeners BetweenPanelsListeners();
  static Listeners NearClampsListeners();
  void Snapped(const reactor::RoundPart& key, reactor::RoundListeners<M3_S5_Tightening_Panels> l, Node* snapped,
               bool& flag, const bool& other1, const bool& other2);
  // One set of flags for each hands-on round, so that the keys of the first round cannot count
  // towards the second.
  bool leftSnapped = false, centerSnapped = false, rightSnapped = false;
  bool innerLeftSnapped = false, innerRightSnapped = false, outerLeftSnapped = false;
};

class M3_S6_Final_Cleanup : public Module3Step {
  MW_TYPE(M3_S6_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
 public:
  void OnEnter() override;
  // Reacts to each pick-up of the cloth until the wiping is done. OnClothGrabbed listens to the
  // same event but only for the first grab, which ends GrabCloth.
  void Grabbed(Ref<Interactor>) { Pop(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  // Resolves the references at the time of the call. Run() and the callbacks each ask for their
  // own copy, so no pointer is stored in the step between them.
  reactor::CleanupSetup Setup() const;
};

}  // namespace mw
