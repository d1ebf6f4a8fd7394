/*
 * Declares the types of the module: a bank of voice clips, the sim that holds the references into
 * the scene, and a class for each step. The steps derive from Module14Step and work on the same
 * sim, so a part shown by one step can be used by a later one. OnEnter starts a step,
 * OnInternalStepEnter begins its internal steps, and the public handlers take the events that end
 * the ones the trainee has to finish.
 */
#pragma once
// Reactor module 14: the top inlet device. The trainees wipe and measure the inlet nozzle at the
// top of the vessel, lower the inlet device into it, watch the rope gasket laid on the nozzle's
// flange face in three pieces and wipe the gasket clean. The module rests on its completion
// screen.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/render/material.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// The clips are numbered in the order they are heard: 1 and 2 in the introduction, 3 to 8 at the
// nozzle, 9 to 11 with the inlet device, 12 and 13 with the gasket, 14 to 17 in the clean-up.
// Clips 4, 10 and 15 are played as reminders and have to be stopped when the trainee acts.
class Module14_Sound : public Asset {
  MW_TYPE(Module14_Sound, Asset)
 public:
  MW_CLIP(Top_Inlet_Device_VO1)
  MW_CLIP(Top_Inlet_Device_VO2)
  MW_CLIP(Top_Inlet_Device_VO3)
  MW_CLIP(Top_Inlet_Device_VO4)
  MW_CLIP(Top_Inlet_Device_VO5)
  MW_CLIP(Top_Inlet_Device_VO6)
  MW_CLIP(Top_Inlet_Device_VO7)
  MW_CLIP(Top_Inlet_Device_VO8)
  MW_CLIP(Top_Inlet_Device_VO9)
  MW_CLIP(Top_Inlet_Device_VO10)
  MW_CLIP(Top_Inlet_Device_VO11)
  MW_CLIP(Top_Inlet_Device_VO12)
  MW_CLIP(Top_Inlet_Device_VO13)
  MW_CLIP(Top_Inlet_Device_VO14)
  MW_CLIP(Top_Inlet_Device_VO15)
  MW_CLIP(Top_Inlet_Device_VO16)
  MW_CLIP(Top_Inlet_Device_VO17)
};

// The two wipes have a set of parts each: cleaningCloth, dirtHandler, progressCircle and the
// highlighters ending in 1 serve the nozzle, those ending in 2 the gasket. Of the paired
// highlighters, the ones with Obj in the name pulse on the part itself and the others mark the
// place it goes to.
class VandryReactor_Module14 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module14, ReactorModuleSim)
 public:
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, DirtPreview)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(AudioClip, teleport_vo)
  MW_REF(AudioClip, grabbed_sfx)
  MW_REFS(Node, lobby_spawn_pos)
  MW_REFS(Node, start_spawn_pos)
  MW_REF(RigTeleporter, instantTeleporter)
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REF(Node, axisMovement)
  MW_REF(Node, UIPanelM3)
  MW_REF(Node, measureTape)
  MW_REF(Node, TopOfReactor)
  MW_REF(Node, MenuPositionLobbySpawnTansform)
  MW_REF(Node, TraineeLobbySpawnTansform)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REF(Node, MenuPosition)
  MW_REF(Node, TrainerPositionOne)
  MW_REF(Node, TraineePositionOne)
  MW_REF(Node, MeasureTape2)
  MW_REF(Node, progressCircle)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle2)
  MW_REF(Node, dirtHandler2)
  MW_REF(Node, PointerArrow)
  MW_REF(Node, GasketDirt)
  MW_REFS(Node, GasketDirtPlanes)
  MW_REF(InteractableEventSync, cleaningCloth2)
  MW_REF(InteractableEventSync, InletDeviceInteractable)
  MW_REF(SnapZoneSync, InletDeviceSanpzone)
  MW_REF(ObjectHighlighter, InletDeviceHighlighter)
  MW_REF(ObjectHighlighter, InletDeviceObjHighlighter)
  MW_REF(ObjectHighlighter, ClothHighlighter1)
  MW_REF(ObjectHighlighter, ClothHighlighter2)
  MW_REFS(ObjectHighlighter, DirtHighligters1)
  MW_REFS(ObjectHighlighter, DirtHighligters2)
  MW_REF(ObjectHighlighter, GasketHighligter1)
  MW_REF(ObjectHighlighter, GasketHighligter2)
  MW_REF(ObjectHighlighter, GasketHighligter3)
  MW_REF(ObjectHighlighter, GasketObjHighligter1)
  MW_REF(ObjectHighlighter, GasketObjHighligter2)
  MW_REF(ObjectHighlighter, GasketObjHighligter3)
  MW_REF(Module14_Sound, soundDataM14)
  MW_REF(Material, dirtMaterial)
  MW_REF(Material, dirtMaterial2)

  const Module14_Sound& m14() const { return BankOrEmpty(soundDataM14); }
};

// The steps of module 14.
class Module14Step : public ReactorStep<VandryReactor_Module14> {
 protected:
  // The module's own grab sound (the steps' PlayGrabSFX).
  void GrabSound();
  // A hidden, tiny part appears where it waits: shown, the pop, and grown from the scale it has to
  // `to` over 1.5 s.
  void Appear(Node* n, Vec3 to = Vec3(1));
};

// Has no Run coroutine: its one internal step is set up in a single call, and the button press
// arrives through OnStartPressed.
class M14_Start : public Module14Step {
  MW_TYPE(M14_Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M14_S0_Introduction : public Module14Step {
  MW_TYPE(M14_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(Introduction)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  // Called with the internal step's index; an index other than Introduction ends the routine at
  // once.
  Routine Run(int step);
};

class M14_S1_Prepare_Nozzle : public Module14Step {
  MW_TYPE(M14_S1_Prepare_Nozzle, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt, Measure)
 public:
  void OnEnter() override;
  // Takes the interactor only to fit the Grabbed event and ignores it. It is a named method so
  // that the same pair of object and method can be given to Add and later to Remove.
  void PlayGrabSFX(Ref<Interactor>) { GrabSound(); }
  void OnClothGrabbed(Ref<Interactor>);
  // Called by the wipe event and also by Run itself, so it must not rely on being inside an event.
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M14_S2_Install_Inlet_Device : public Module14Step {
  MW_TYPE(M14_S2_Install_Inlet_Device, StepScriptBase)
  MW_INTERNAL_STEPS(InletDevice, EndStep)
 public:
  void OnEnter() override;
  void PlayGrabSFX(Ref<Interactor>) { GrabSound(); }
  // Completes InletDevice, so EndStep is not reached until the device is in its zone.
  void OnDeviceSnapped(Ref<Node>);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

// The trainee only watches here, so the class has no event handlers and Run completes the step by
// itself.
class M14_S3_Gasket_Flange_Face : public Module14Step {
  MW_TYPE(M14_S3_Gasket_Flange_Face, StepScriptBase)
  MW_INTERNAL_STEPS(RopeGasket)
 public:
  void OnEnter() override;
  // The world height of the nozzle's flange face where the rope gasket is laid.
  static constexpr float kGasketHeight = 26.625f;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

// Repeats the grab and wipe of the nozzle step on the second set of parts, then ends on an
// internal step that is not completed.
class M14_S4_Final_Cleanup : public Module14Step {
  MW_TYPE(M14_S4_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(ClothGrab, Cleaning, PersistentMenu)
 public:
  void OnEnter() override;
  void PlayGrabSFX(Ref<Interactor>) { GrabSound(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
