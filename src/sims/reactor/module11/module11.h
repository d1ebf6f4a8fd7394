/*
 * Declares one sim object that holds the scene's parts and sounds, and a chain of step scripts
 * that work on it through sim. A step names its internal steps in MW_INTERNAL_STEPS and, apart
 * from the start step, has a private Run routine that takes the internal step's number. Snap and
 * grab events come in through the public handlers; those for beams and panels add an index and
 * call one shared routine. What has been snapped so far is kept in the steps, not in the sim, so
 * the sim's fields can be read as a list of scene references.
 */
#pragma once
// Reactor module 11: the standard catalyst support grid. The trainees place the four main beams
// on the support ring, two outer and two inner CSG panels on the beams (the rest are placed for
// them), wipe the panels, watch the rope gaskets go in and wipe the finished grid clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/render/material.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// The clips are plain named members of an asset, so a step picks a line of speech by its field.
// Steps reach the bank through the sim's m11(), not through soundDataM11 directly.
class Module11_Sound : public Asset {
  MW_TYPE(Module11_Sound, Asset)
 public:
  MW_CLIP(introduction_sfx)
  MW_CLIP(blinking_sfx)
  MW_CLIP(chime_sfx)
  MW_CLIP(autoplace_vo)
  MW_CLIP(object_placed_sfx)
  MW_CLIP(Standard_CSG_VO1)
  MW_CLIP(Standard_CSG_VO2)
  MW_CLIP(Standard_CSG_VO3)
  MW_CLIP(Standard_CSG_VO4)
  MW_CLIP(Standard_CSG_VO5)
  MW_CLIP(Standard_CSG_VO6)
  MW_CLIP(Standard_CSG_VO7)
  MW_CLIP(Standard_CSG_VO8)
  MW_CLIP(Standard_CSG_VO9)
  MW_CLIP(Standard_CSG_VO10)
  MW_CLIP(Standard_CSG_VO11)
  MW_CLIP(Standard_CSG_VO12)
  MW_CLIP(Standard_CSG_VO13)
  MW_CLIP(Standard_CSG_VO14)
  MW_CLIP(Standard_CSG_VO15)
  MW_CLIP(Standard_CSG_VO16)
  MW_CLIP(Standard_CSG_VO17)
  MW_CLIP(Standard_CSG_VO18)
  MW_CLIP(Standard_CSG_VO19)
  MW_CLIP(Standard_CSG_VO20)
  MW_CLIP(Standard_CSG_VO21)
  MW_CLIP(Standard_CSG_VO22)
  MW_CLIP(Standard_CSG_VO23)
  MW_CLIP(Standard_CSG_VO24)
  MW_CLIP(Standard_CSG_VO25)
  MW_CLIP(Standard_CSG_VO26)
  MW_CLIP(Teleport_VO)
};

// Each group of references serves one phase of the work, in the order in which the phases run.
// animation_time is static and not const, so a change to it holds for every instance of the sim.
class VandryReactor_Module_11 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_11, ReactorModuleSim)
 public:
  // How long the main beams take to grow in, in seconds.
  static inline float animation_time = 2.5f;

  // The lobby and the start.
  MW_REFS(Node, TraineeSpawnPointsForLobby)
  MW_REF(Node, BB_TrainerPos1)
  MW_REF(Node, on_top_standard_quench_assembly_trainee)
  MW_REF(Node, MenuPositionTop)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(PersistentMenuHandler, PersistentMenu)
  // The introduction.
  MW_REFS(Node, TraineeSpawnPointsForReactor)
  MW_REF(Node, on_top_standard_quench_assembly_trainer)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Material, dirtMaterial)
  // The main beams.
  MW_REF(InteractableEventSync, mainBeanInteractable01)
  MW_REF(InteractableEventSync, mainBeanInteractable02)
  MW_REF(InteractableEventSync, mainBeanInteractable03)
  MW_REF(InteractableEventSync, mainBeanInteractable04)
  MW_REF(SnapZoneSync, mainBeamSnapZone01)
  MW_REF(SnapZoneSync, mainBeamSnapZone02)
  MW_REF(SnapZoneSync, mainBeamSnapZone03)
  MW_REF(SnapZoneSync, mainBeamSnapZone04)
  MW_REFS(ObjectHighlighter, beam_snapzone_highlighters)
  // The outer panels.
  MW_REFS(InteractableEventSync, csg_panels_intractables)
  MW_REFS(SnapZoneSync, csg_panels_snapzones)
  MW_REFS(ObjectHighlighter, csg_panels_snapzone_highlighters)
  MW_REFS(Node, outer_csg_panels_autoplaced)
  // The inner panels.
  MW_REFS(InteractableEventSync, inner_csg_panels)
  MW_REFS(SnapZoneSync, inner_csg_panel_snapzones)
  MW_REFS(ObjectHighlighter, inner_csg_panel_snapzone_highlighters)
  MW_REFS(Node, autoplaced_inner_csg_panels)
  // The panels' wipe and the gaskets.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)
  MW_REFS(ObjectHighlighter, dirt_highlighters)
  MW_REFS(Node, outer_gaskets)
  MW_REFS(Node, gasket_between_beams)
  MW_REFS(Node, gasket_between_panels)
  // The final clean-up.
  MW_REF(InteractableEventSync, cloth_s5)
  MW_REF(Node, s5_cleaning_parent)
  MW_REF(Node, progressCircle2)
  MW_REFS(ObjectHighlighter, dirt_highlighters2)

  MW_REF(Module11_Sound, soundDataM11)
  MW_CLIP(grabbed_sfx)

  const Module11_Sound& m11() const { return BankOrEmpty(soundDataM11); }
  // The grab sound of a part or a cloth.
  void PlayGrabSFX(Ref<Interactor>);
};

// The steps of module 11, and what they share: the module's own effects and the grab sound.
class Module11Step : public ReactorStep<VandryReactor_Module_11> {
 protected:
  void Fx(const Ref<AudioClip>& clip);
  // The two calls are a pair: a part that was given the grab sound has to be passed to
  // StopGrabSound, or to DropListeners, before the sound stops answering its grabs.
  void ListenForGrabSound(InteractableEventSync* part);
  void StopGrabSound(InteractableEventSync* part);
  // Every listener of a part's or a zone's event: the module's steps and its sim are all that
  // listen to them.
  template <class E>
  void DropListeners(E& event) {
    // Two owners can listen on one event: this step with its handlers and the sim with
    // PlayGrabSFX. Dropping just the step's listeners would leave the grab sound answering for a
    // part that is done.
    event.RemoveAll(this);
    event.RemoveAll(sim.tryGet());
  }
};

class Start_Module_11 : public Module11Step {
  MW_TYPE(Start_Module_11, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M11_S0_Introduction : public Module11Step {
  MW_TYPE(M11_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(spawn_trainee, instructions_checklist, outro)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // OnInternalStepEnter returns void and cannot wait, so timed work belongs in this coroutine,
  // which receives the number of the internal step to play.
  Routine Run(int step);
};

class M11_S1_Installing_Main_Beams : public Module11Step {
  MW_TYPE(M11_S1_Installing_Main_Beams, StepScriptBase)
  MW_INTERNAL_STEPS(placing_beams, outro)
 public:
  void OnEnter() override;
  // The event hands over the snapped node but not the zone that took it, so each zone needs a
  // handler of its own to supply the index. BeamSnapped is started here and not awaited. The
  // handlers count from 00, the flags below from 01.
  void OnMainBeam00Snapped(Ref<Node> snapped) { BeamSnapped(0, snapped.tryGet()); }
  void OnMainBeam01Snapped(Ref<Node> snapped) { BeamSnapped(1, snapped.tryGet()); }
  void OnMainBeam02Snapped(Ref<Node> snapped) { BeamSnapped(2, snapped.tryGet()); }
  void OnMainBeam03Snapped(Ref<Node> snapped) { BeamSnapped(3, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  // Both lists are returned by value but hold raw pointers: the list belongs to the caller, the
  // parts do not.
  std::vector<InteractableEventSync*> Beams() const;
  std::vector<SnapZoneSync*> Slots() const;
  void SpawnMainBeams();
  void SpawnBeamSlots();
  void HighlightMainBeams();
  void StartHighlightingSnapzones();
  Routine BeamSnapped(int beam, Node* snapped);
  bool mainBeamSnapped01 = false, mainBeamSnapped02 = false, mainBeamSnapped03 = false, mainBeamSnapped04 = false;
  // Gives a pointer into this step, so that code holding just an index can both read and set a
  // flag. Do not keep the pointer longer than the step.
  bool* Flag(int beam);
};

class M11_S2_Installing_Outer_CSG_Panels : public Module11Step {
  MW_TYPE(M11_S2_Installing_Outer_CSG_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(installing_outer_CSG_panels, autoinstall)
 public:
  void OnEnter() override;
  // As with the beams, the handler's own number is the panel's index: the second handler passes 1.
  void OnCSGPanel01Snapped(Ref<Node> snapped) { PanelSnapped(0, snapped.tryGet()); }
  void OnCSGPanel02Snapped(Ref<Node> snapped) { PanelSnapped(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnOuterCSGPanels();
  void SetCSGPanelsInteractable();
  void SpawnOuterCSGPanelSnapzones();
  void HighlightSnapzones();
  void HighlightCSGPanels();
  Routine PanelSnapped(size_t panel, Node* snapped);
  Routine AutoplaceOuterCSGPanels();
  bool panelSnapped01 = false, panelSnapped02 = false;
};

class M11_S3_Installing_Inner_CSG_Panels : public Module11Step {
  MW_TYPE(M11_S3_Installing_Inner_CSG_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(installing_inner_CSG_panel, autoplace)
 public:
  void OnEnter() override;
  void OnPanel0Snapped(Ref<Node> snapped) { PanelSnapped(0, snapped.tryGet()); }
  void OnPanel1Snapped(Ref<Node> snapped) { PanelSnapped(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnInnerCSGPanels();
  void SpawnInnerCSGPanelSnapzones();
  void HighlightInnerCSGPanels();
  Routine PanelSnapped(size_t panel, Node* snapped);
  Routine AutoPlacePanels();
  bool panel_0_snapped = false, panel_1_snapped = false;
  // The two entries match the indices 0 and 1 that OnPanel0Snapped and OnPanel1Snapped pass; a
  // third panel would need a third entry.
  bool reported_[2] = {false, false};  // a snap is being tidied up after: a second report waits on it
};

class M11_S4_Installing_Gaskets : public Module11Step {
  MW_TYPE(M11_S4_Installing_Gaskets, StepScriptBase)
  MW_INTERNAL_STEPS(cleaning_panels_grab_cloth, cleaning_panels_clean_dirt, installing_gaskets, outro)
 public:
  void OnEnter() override;
  // Which hand took the cloth makes no difference, so the interactor is dropped and the routine is
  // started without it.
  void OnClothGrabbed(Ref<Interactor>) { ClothGrabbed(); }
  void OnCLeaningDone();
  // Raised half a unit above its place, the object grows to the scale it has over 3.5 s and
  // then settles into its place over 3.5 s.
  static void SpawnAnimation(Node* object);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnCleaningCloth();
  Routine ClothGrabbed();
  Routine HighlightDirt();
  // The list comes by reference, and a coroutine stores the reference, not the elements. The
  // wrappers below pass lists owned by the sim, which outlast the call; a temporary vector would
  // be gone once the routine had waited.
  Routine SpawnGasket(const std::vector<Ref<Node>>& list, size_t index);
  void Spawn_OuterGaskets(size_t index) { SpawnGasket(sim->outer_gaskets, index); }
  void Spawn_GasketsBetweenBeams(size_t index) { SpawnGasket(sim->gasket_between_beams, index); }
  void Spawn_GasketsBetweenPanels(size_t index) { SpawnGasket(sim->gasket_between_panels, index); }
  // Starts at one, so a scale taken from here before it has been set is full size, not zero.
  Vec3 clothScale_{1};
};

// Follows the pattern of the panels' wipe, cloth first and then dirt, but the sim keeps a separate
// cloth, dirt parent and progress circle for it, so the two wipes do not share their objects.
class M11_S5_Final_Cleanup : public Module11Step {
  MW_TYPE(M11_S5_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(final_cleanup_grab_cloth, final_cleanup_clean, outro)
 public:
  void OnEnter() override;
  void OnClothGrabbed(Ref<Interactor>);
  void onCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnDirt();
  Routine HighlightDirt();
};

}  // namespace mw
