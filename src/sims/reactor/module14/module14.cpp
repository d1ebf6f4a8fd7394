/*
 * Runs a training module as a row of steps, from the start button to the completion screen.
 * Entering a step starts its internal steps, and after the start step OnInternalStepEnter hands
 * the index to a Run coroutine that speaks, shows the parts and waits. Where the trainee has to
 * act, Run hooks up listeners and ends without Complete(); the grab, wipe or snap handler then
 * unhooks itself and completes the internal step. The step classes declare no data fields: scene
 * parts, sounds and materials are reached through the shared sim.
 */
#include "sims/reactor/module14/module14.h"

#include <iterator>

#include "engine/animation/tween.h"

namespace mw {

using namespace reactor;

// ---- what every module-14 step shares ----

void Module14Step::GrabSound() {
  // Uses tryGet() where the other methods go straight through sim, so a grab heard without a sim
  // makes no sound instead of reaching through an empty reference.
  if (VandryReactor_Module14* s = sim.tryGet()) Effect(*s, s->grabbed_sfx);
}

// The call only starts the tween and returns, so callers follow it with Wait(1500), which covers
// the 1.5 s of growth. A null node returns before the pop, so a missing part is silent as well as
// unseen.
void Module14Step::Appear(Node* n, Vec3 to) {
  if (!n) return;
  VandryReactor_Module14& s = *sim;
  n->SetActive(true);
  Effect(s, s.shared().PopSFX);
  TweensOf(*n).Scale(*n, to, 1.5).BindTo(*n);
}

// ---- the start ----

void M14_Start::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M14_Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module14& s = *sim;
  // No wait: in solo play the introduction has begun before the rig is given back its locomotion.
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(),
                   s.MenuPositionLobbySpawnTansform.tryGet(),
                   s.TraineePositionOne.tryGet(),
                   s.TrainerLobbySpawnTansform.tryGet(),
                   &s.lobby_spawn_pos,
                   s.StartButtonForTrainer.tryGet(),
                   s.PersistentMenu.tryGet(),
                   0};
  setup.lockWhilePlaced = true;
  reactor::StartStep(*this, s, setup);
}

void M14_Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void M14_Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

void M14_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPosition.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  SetDirtFade(sim->dirtMaterial);
  InitializeInternalSteps();
}

void M14_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The caller drops the returned Routine, so nothing waits for it from outside: the method gives up
// control at its co_awaits, and the step lasts until the Complete() at the end is reached.
Routine M14_S0_Introduction::Run(int step) {
  if (step != Introduction) co_return;
  VandryReactor_Module14& s = *sim;
  const Module14_Sound& m14 = s.m14();
  Show(s.PersistentMenu);
  co_await SayTeleport(s, s.teleport_vo);
  MultiplayerTeleporter(s, s.TraineePositionOne.tryGet(), s.start_spawn_pos);
  co_await Wait(2000);
  co_await Say(s, m14.Top_Inlet_Device_VO1);
  co_await Wait(1000);
  co_await Say(s, m14.Top_Inlet_Device_VO2);
  co_await Wait(500);
  Effect(s, s.shared().BB_Chime);
  Complete();
}

// ---- preparing the nozzle: the wipe and the measuring ----

void M14_S1_Prepare_Nozzle::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial);
}

void M14_S1_Prepare_Nozzle::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The three branches end in different ways. GrabCloth stops after hooking up the grab and is
// completed by OnClothGrabbed, CleanDirt is completed by OnCleaningDone, and Measure plays through
// and calls Complete() itself. A Complete() at the end of either of the first two would end it
// before the trainee has acted.
Routine M14_S1_Prepare_Nozzle::Run(int step) {
  VandryReactor_Module14& s = *sim;
  const Module14_Sound& m14 = s.m14();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == GrabCloth) {
    co_await Say(s, m14.Top_Inlet_Device_VO3);
    Appear(ObjectOf(s.cleaningCloth));
    co_await Wait(1500);
    // Grabbing stays off while the reminder is started, because the listeners are added only
    // further down: a cloth taken here would raise Grabbed before this step listens, and the step
    // would wait for a second grab.
    SetGrab(cloth, false);
    co_await RemindNow(s, m14.Top_Inlet_Device_VO4);
    SetGrab(cloth, true);
    // The wiping area and its circle come with the cloth, wiping the nozzle's dirt from the first
    // stroke.
    FillDirtMaterials(s.DirtHighligters1);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    Pulse(s.ClothHighlighter1.tryGet());
    Effect(s, fx.Blinking_SE);
    if (cloth) {
      cloth->Grabbed.Add(this, &M14_S1_Prepare_Nozzle::PlayGrabSFX);
      cloth->Grabbed.Add(this, &M14_S1_Prepare_Nozzle::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    for (const Ref<ObjectHighlighter>& h : s.DirtHighligters1) Pulse(h.tryGet());
    co_await Wait(1000);
    FillDirtMaterials(s.DirtHighligters1);
    // Listening comes before the test. OnCleaningDone takes the listener off again, so a wipe
    // found by WipedAlready does not complete the step a second time through the event.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M14_S1_Prepare_Nozzle::OnCleaningDone);
    // A wipe finished before the step listened is not lost.
    if (WipedAlready(s.dirtHandler.tryGet())) OnCleaningDone();
  } else if (step == Measure) {
    co_await Wait(1000);
    co_await Say(s, m14.Top_Inlet_Device_VO5);
    co_await Wait(1000);
    co_await Say(s, m14.Top_Inlet_Device_VO6);
    Show(s.PointerArrow);
    co_await Wait(1500);
    Appear(s.measureTape.tryGet());
    // The first wait covers the tape's 1.5 s growth and the second keeps it readable at full size
    // for 2 s, so it is in view for 3.5 s.
    co_await Wait(1500);
    co_await Wait(2000);
    Hide(s.measureTape);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    co_await Say(s, m14.Top_Inlet_Device_VO7);
    // This tape grows to an uneven scale of its own instead of the default 1 on each axis. The
    // arrow shown before the first tape stays up until this one is hidden.
    Appear(s.MeasureTape2.tryGet(), Vec3(2.5f, 2.5f, 2.3f));
    co_await Wait(1500);
    co_await Wait(2000);
    Hide(s.MeasureTape2);
    Hide(s.PointerArrow);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m14.Top_Inlet_Device_VO8);
    Complete();
  }
}

// Both listeners go at the first grab. If OnClothGrabbed stayed on, picking the cloth up again
// during CleanDirt would call Complete() and skip the wiping.
void M14_S1_Prepare_Nozzle::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet()) {
    cloth->Grabbed.Remove(this, &M14_S1_Prepare_Nozzle::OnClothGrabbed);
    cloth->Grabbed.Remove(this, &M14_S1_Prepare_Nozzle::PlayGrabSFX);
  }
  StopReminder(*sim);
  Complete();
}

// Reached from the wipe event, or directly from Run when the wiping was over early. The cloth is
// let go before Complete(), since completing CleanDirt leads to OnInternalStepComplete, which
// hides the cloth.
void M14_S1_Prepare_Nozzle::OnCleaningDone() {
  VandryReactor_Module14& s = *sim;
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M14_S1_Prepare_Nozzle::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  ReleaseFromHand(s.cleaningCloth.tryGet());
  for (const Ref<ObjectHighlighter>& h : s.DirtHighligters1) Stop(h.tryGet());
  Complete();
}

void M14_S1_Prepare_Nozzle::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != CleanDirt) return;
  VandryReactor_Module14& s = *sim;
  Stop(s.ClothHighlighter1.tryGet());
  Hide(s.cleaningCloth);
  Effect(s, s.shared().BB_Chime);
}

// ---- the inlet device ----

void M14_S2_Install_Inlet_Device::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial2);
}

void M14_S2_Install_Inlet_Device::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M14_S2_Install_Inlet_Device::Run(int step) {
  VandryReactor_Module14& s = *sim;
  const Module14_Sound& m14 = s.m14();
  InteractableEventSync* device = s.InletDeviceInteractable.tryGet();
  if (step == InletDevice) {
    co_await Wait(1500);
    co_await Say(s, m14.Top_Inlet_Device_VO9);
    Show(s.InletDeviceInteractable);
    // Grabbing is off through 1500 ms of growth, a further 1000 ms and the start of the reminder,
    // and comes back only once the snap zone is shown, so the device has a place to go when it is
    // picked up.
    SetGrab(device, false);
    Appear(ObjectOf(s.InletDeviceInteractable));
    co_await Wait(1500);
    co_await Wait(1000);
    co_await RemindNow(s, m14.Top_Inlet_Device_VO10);
    Pulse(s.InletDeviceObjHighlighter.tryGet());
    Effect(s, s.shared().Blinking_SE);
    SnapZoneSync* zone = s.InletDeviceSanpzone.tryGet();
    Show(s.InletDeviceSanpzone);
    ShowAndPulse(s.InletDeviceHighlighter.tryGet());
    SetGrab(device, true);
    if (device) device->Grabbed.Add(this, &M14_S2_Install_Inlet_Device::PlayGrabSFX);
    if (zone) zone->Snapped.Add(this, &M14_S2_Install_Inlet_Device::OnDeviceSnapped);
  } else if (step == EndStep) {
    co_await Wait(1000);
    co_await Say(s, m14.Top_Inlet_Device_VO11);
    co_await Wait(1000);
    Complete();
  }
}

// The grab sound is kept until this point, so grabs before the device is seated are heard, unlike
// the nozzle cloth, whose sound ends with the first grab. Grabbing is turned off so that the
// seated device is not pulled out again.
void M14_S2_Install_Inlet_Device::OnDeviceSnapped(Ref<Node>) {
  VandryReactor_Module14& s = *sim;
  InteractableEventSync* device = s.InletDeviceInteractable.tryGet();
  if (SnapZoneSync* zone = s.InletDeviceSanpzone.tryGet())
    zone->Snapped.Remove(this, &M14_S2_Install_Inlet_Device::OnDeviceSnapped);
  if (device) device->Grabbed.Remove(this, &M14_S2_Install_Inlet_Device::PlayGrabSFX);
  StopAndHide(s.InletDeviceHighlighter.tryGet());
  SetGrab(device, false);
  Stop(s.InletDeviceObjHighlighter.tryGet());
  StopReminder(s);
  Effect(s, s.shared().SnappedSFX);
  FirstColliderOff(ObjectOf(s.InletDeviceInteractable));
  Complete();
}

// ---- the rope gasket on the flange face ----

void M14_S3_Gasket_Flange_Face::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M14_S3_Gasket_Flange_Face::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M14_S3_Gasket_Flange_Face::Run(int step) {
  if (step != RopeGasket) co_return;
  VandryReactor_Module14& s = *sim;
  const Module14_Sound& m14 = s.m14();
  co_await Say(s, m14.Top_Inlet_Device_VO12);
  // The members are references to the sim's own fields, not copies. The array is kept across the
  // waits, so the sim has to outlive the routine.
  struct Piece {
    const Ref<ObjectHighlighter>& piece;
    const Ref<ObjectHighlighter>& marker;
  };
  const Piece pieces[] = {{s.GasketObjHighligter1, s.GasketHighligter1},
                          {s.GasketObjHighligter2, s.GasketHighligter2},
                          {s.GasketObjHighligter3, s.GasketHighligter3}};
  // The first two pieces take 1500 + 1500 + 1000 + 500 = 4500 ms each and the last 5500 ms, so the
  // loop runs for 14.5 s.
  for (size_t k = 0; k < std::size(pieces); ++k) {
    Node* piece = ObjectOf(pieces[k].piece);
    Appear(piece);
    co_await Wait(1500);
    Pulse(pieces[k].piece.tryGet());
    Effect(s, s.shared().Blinking_SE);
    co_await Wait(1500);
    Stop(pieces[k].piece.tryGet());
    ShowAndPulse(pieces[k].marker.tryGet());
    // The lowering takes 1.5 s. The marker goes out after 1000 ms, and 500 ms more let a piece
    // arrive just as the next one appears; after the last piece the wait of 1500 ms leaves a
    // second of rest.
    MoveAxis(piece, 1, kGasketHeight, 1.5);
    co_await Wait(1000);
    Hide(pieces[k].marker);
    co_await Wait(k + 1 < std::size(pieces) ? 500 : 1500);
  }
  Show(s.GasketDirt);
  co_await Wait(1000);
  co_await Say(s, m14.Top_Inlet_Device_VO13);
  co_await Wait(1000);
  co_await Wait(1000);
  Complete();
}

// ---- the final clean-up ----

void M14_S4_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M14_S4_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M14_S4_Final_Cleanup::Run(int step) {
  VandryReactor_Module14& s = *sim;
  const Module14_Sound& m14 = s.m14();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth2.tryGet();
  if (step == ClothGrab) {
    co_await Say(s, m14.Top_Inlet_Device_VO14);
    Show(s.cleaningCloth2);
    SetGrab(cloth, false);
    Appear(ObjectOf(s.cleaningCloth2));
    co_await Wait(1500);
    co_await RemindNow(s, m14.Top_Inlet_Device_VO15);
    SetGrab(cloth, true);
    // As on the nozzle: the area comes with the cloth and wipes the gasket's dust, not the
    // nozzle's (clean and still in sight).
    FillDirtMaterials(s.DirtHighligters2);
    Show(s.progressCircle2);
    Show(s.dirtHandler2);
    Pulse(s.ClothHighlighter2.tryGet());
    Effect(s, fx.Blinking_SE);
    if (cloth) {
      cloth->Grabbed.Add(this, &M14_S4_Final_Cleanup::PlayGrabSFX);
      cloth->Grabbed.Add(this, &M14_S4_Final_Cleanup::OnClothGrabbed);
    }
  } else if (step == Cleaning) {
    for (const Ref<Node>& plane : s.GasketDirtPlanes) Show(plane);
    for (const Ref<ObjectHighlighter>& h : s.DirtHighligters2) Pulse(h.tryGet());
    co_await Wait(1000);
    FillDirtMaterials(s.DirtHighligters2);
    ListenForWipe(*this, s.dirtHandler2.tryGet(), &M14_S4_Final_Cleanup::OnCleaningDone);
    if (WipedAlready(s.dirtHandler2.tryGet())) OnCleaningDone();
  } else if (step == PersistentMenu) {
    // The bare name PersistentMenu is this class's internal step, while s.PersistentMenu is the
    // sim's reference to the menu.
    co_await Wait(1000);
    co_await Say(s, m14.Top_Inlet_Device_VO16);
    co_await Wait(1000);
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
    Voice(s, m14.Top_Inlet_Device_VO17);
    // The module rests here: the completion screen decides what comes next.
  }
}

void M14_S4_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  // The grab sound stays: every later grab of this cloth is heard.
  if (InteractableEventSync* cloth = sim->cleaningCloth2.tryGet())
    cloth->Grabbed.Remove(this, &M14_S4_Final_Cleanup::OnClothGrabbed);
  StopReminder(*sim);
  Complete();
}

// Complete() comes last because it leads to OnInternalStepComplete, which hides the cloth; by then
// the cloth is out of the hand.
void M14_S4_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module14& s = *sim;
  StopListeningForWipe(*this, s.dirtHandler2.tryGet(), &M14_S4_Final_Cleanup::OnCleaningDone);
  Hide(s.dirtHandler2);
  Hide(s.progressCircle2);
  ReleaseFromHand(s.cleaningCloth2.tryGet());
  Complete();
}

void M14_S4_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != Cleaning) return;
  VandryReactor_Module14& s = *sim;
  Stop(s.ClothHighlighter2.tryGet());
  Hide(s.cleaningCloth2);
  Effect(s, s.shared().BB_Chime);
}

}  // namespace mw

// These lines stand outside the namespace, so the types are named with mw::. Module14Step has
// none, as it is only a base and carries no MW_TYPE.
MW_REGISTER(mw::Module14_Sound)
MW_REGISTER(mw::VandryReactor_Module14)
MW_REGISTER(mw::M14_Start)
MW_REGISTER(mw::M14_S0_Introduction)
MW_REGISTER(mw::M14_S1_Prepare_Nozzle)
MW_REGISTER(mw::M14_S2_Install_Inlet_Device)
MW_REGISTER(mw::M14_S3_Gasket_Flange_Face)
MW_REGISTER(mw::M14_S4_Final_Cleanup)
