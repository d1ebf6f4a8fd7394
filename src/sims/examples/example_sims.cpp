/*
 * Drives three small sample simulations: a PC assembly in which a CPU and then a RAM module are
 * grabbed and snapped into their slots, a demo whose steps end on a timer or after an object's
 * walk, and a bare two-step starting point. Where a step has internal steps, its OnEnter sets them
 * up and OnInternalStepEnter starts a coroutine for the one entered. That coroutine either
 * completes the internal step itself after a pause, or subscribes a handler that completes it when
 * the trainee acts. The assembly steps share their objects through the sim, so what one step shows
 * or locks is what the next one finds.
 */
#include "sims/examples/example_sims.h"

#include "core/audio_manager.h"
#include "core/object_highlighter.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/base_interactable.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "session/platform.h"

namespace mw {

namespace {

// Takes null so that callers can pass a tryGet() result straight in; an object the scene leaves
// unset is skipped.
void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}
template <class C>
Node* ObjectOf(const Ref<C>& c) {
  C* p = c.tryGet();
  return p ? &p->node() : nullptr;
}
void Grabbable(Interactable* i, bool on) {
  if (i) i->SetGrabbable(on);
}
// This overload looks for the Interactable on the component's own node, while the one for
// BaseInteractable reads the reference that component holds. Both give null when a link is absent,
// which Grabbable accepts.
Interactable* InteractableOf(const Ref<InteractableEventSync>& s) {
  Node* n = ObjectOf(s);
  return n ? n->GetComponent<Interactable>() : nullptr;
}
Interactable* InteractableOf(const Ref<BaseInteractable>& b) {
  BaseInteractable* p = b.tryGet();
  return p ? p->interactableObj.tryGet() : nullptr;
}
// `effects` picks the sound-effect call over the voice call. It returns at once, so the steps pace
// themselves with fixed waits, which run just the same without an audio manager.
void Say(ExampleProjectSimScript& sim, Ref<AudioClip> clip, bool effects) {
  if (AudioManager* a = sim.audioManager.tryGet()) effects ? a->PlaySFXAudio(clip) : a->PlayAudio(clip);
}
// Without sound data this falls back to one shared, default-built set, so callers can read a clip
// field without a null check.
const PCBuilderSoundData& Sounds(ExampleProjectSimScript& sim) {
  static const PCBuilderSoundData kNone;
  const PCBuilderSoundData* s = sim.sounds.tryGet();
  return s ? *s : kNone;
}

}  // namespace

// The teleporter's node is active only for the duration of the call. With either argument null it
// returns before touching the node, so a missing warp point leaves the trainee in place.
void TeleportWith(RigTeleporter* teleporter, Node* target) {
  if (!teleporter || !target) return;
  teleporter->node().SetActive(true);
  teleporter->Teleport(Ref<Node>(target));
  teleporter->node().SetActive(false);
}

// ---- the assembly sim ----

void ExampleProjectSimScript::OnCreate() {
  SimScript::OnCreate();
  // The device's own rig: in a session the spawner's is only the copy the others see.
  teleporter = Ref<RigTeleporter>(LocalTeleporter(world()));
}

void ExampleStepOne::OnEnter() {
  StepScript::OnEnter();
  InitializeInternalSteps();
  ExampleProjectSimScript& s = *sim;
  SetActive(ObjectOf(s.MotherBoard), false);
  // The board stays locked even after the next step shows it; it can be grabbed only once the RAM
  // step's Outro has finished.
  Grabbable(InteractableOf(s.MotherBoard), false);
  for (Node* n : {ObjectOf(s.CPU), ObjectOf(s.CPUSlot), ObjectOf(s.RAM), ObjectOf(s.RAMSlot),
                  s.CPUSlotHighlightMesh.tryGet(), s.RAMSlotHighlightMesh.tryGet()})
    SetActive(n, false);
}

void ExampleStepOne::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne) Welcome();
}

void ExampleStepOne::Teleporter(Node* target) { TeleportWith(sim->teleporter.tryGet(), target); }

Routine ExampleStepOne::Welcome() {
  co_await Wait(2000);
  Platform* p = Platform::Instance();
  // Without a session the player takes the trainer's place. In a session only a trainee is moved
  // here; any other role stays where it is.
  if (!p || !p->multiplayerEnabled)
    Teleporter(sim->TrainerPosition.tryGet());
  else if (p->userRole.Get() == e_UserRole::trainee)
    Teleporter(sim->TraineePosition.tryGet());
  Say(*sim, Sounds(*sim).HeyThereWelcome, false);
  co_await Wait(8000);
  CompleteInternalStep();
}

void ExampleStepOne::onSimStart(Ref<Interactor>) {
  if (InteractableEventSync* start = sim->SimStartGameobject.tryGet())
    start->Grabbed.Remove(this, &ExampleStepOne::onSimStart);
  CompleteInternalStep();
}

void ExampleStepTwo::OnEnter() {
  StepScript::OnEnter();
  InitializeInternalSteps();
}

void ExampleStepTwo::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

// The two trainee actions leave the switch without completing anything: OnCPUGrabbed and
// OnCPUSnapped do that. Only the Outro moves on by itself, 3.5 s after its line starts.
Routine ExampleStepTwo::Run(int step) {
  ExampleProjectSimScript& s = *sim;
  switch (step) {
    case GrabCPU:
      SetActive(ObjectOf(s.MotherBoard), true);
      SetActive(ObjectOf(s.CPU), true);
      Say(s, Sounds(s).FirstWeWill, false);
      if (InteractableEventSync* cpu = s.CPU.tryGet()) cpu->Grabbed.Add(this, &ExampleStepTwo::OnCPUGrabbed);
      co_await Wait(4500);
      if (ObjectHighlighter* h = s.CPUHighlighter.tryGet()) {
        h->Init();
        h->StartPulse(-1, 1);
      }
      break;
    case SnapCPU:
      Say(s, Sounds(s).PlaceItOn, true);
      // The handler is added before the slot is shown, so a snap cannot happen while nobody
      // listens.
      if (SnapZoneSync* slot = s.CPUSlot.tryGet()) slot->Snapped.Add(this, &ExampleStepTwo::OnCPUSnapped);
      SetActive(ObjectOf(s.CPUSlot), true);
      SetActive(s.CPUSlotHighlightMesh.tryGet(), true);
      co_await Wait(2500);
      break;
    case Outro:
      Grabbable(InteractableOf(s.CPU), false);
      Grabbable(InteractableOf(s.MotherBoard), false);
      Say(s, Sounds(s).GoodJobTheCPU, true);
      co_await Wait(3500);
      CompleteInternalStep();
      break;
  }
}

void ExampleStepTwo::OnCPUGrabbed(Ref<Interactor>) {
  if (ObjectHighlighter* h = sim->CPUHighlighter.tryGet()) h->StopPulse();
  // Unsubscribing makes one grab count once. If it stayed, picking the CPU up again during SnapCPU
  // would complete that internal step with the slot still empty.
  if (InteractableEventSync* cpu = sim->CPU.tryGet()) cpu->Grabbed.Remove(this, &ExampleStepTwo::OnCPUGrabbed);
  CompleteInternalStep();
}

void ExampleStepTwo::OnCPUSnapped(Ref<Node>) {
  // Removed for the same reason: a second snap must not complete the Outro early.
  if (SnapZoneSync* slot = sim->CPUSlot.tryGet()) slot->Snapped.Remove(this, &ExampleStepTwo::OnCPUSnapped);
  SetActive(sim->CPUSlotHighlightMesh.tryGet(), false);
  CompleteInternalStep();
}

void ExampleStepThree::OnEnter() {
  StepScript::OnEnter();
  InitializeInternalSteps();
}

void ExampleStepThree::Teleporter(Node* target) { TeleportWith(sim->teleporter.tryGet(), target); }

void ExampleStepThree::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

Routine ExampleStepThree::Run(int step) {
  ExampleProjectSimScript& s = *sim;
  switch (step) {
    case GrabRAM:
      Say(s, Sounds(s).NextWeWill, true);
      // The RAM is shown only after this pause, so the first line gets 3.7 s before there is
      // anything to pick up.
      co_await Wait(3700);
      SetActive(ObjectOf(s.RAM), true);
      Say(s, Sounds(s).PickupTheRam, true);
      if (InteractableEventSync* ram = s.RAM.tryGet()) ram->Grabbed.Add(this, &ExampleStepThree::OnRAMGrabbed);
      co_await Wait(2000);
      if (ObjectHighlighter* h = s.RAMHighlighter.tryGet()) {
        h->Init();
        h->StartPulse(-1, 1);
      }
      break;
    case SnapRAM:
      Say(s, Sounds(s).PlaceItOn, true);
      if (SnapZoneSync* slot = s.RAMSlot.tryGet()) slot->Snapped.Add(this, &ExampleStepThree::OnRAMSnapped);
      SetActive(ObjectOf(s.RAMSlot), true);
      SetActive(s.RAMSlotHighlightMesh.tryGet(), true);
      co_await Wait(2500);
      break;
    case Outro:
      // The last internal step is not completed: the sim rests on it.
      Grabbable(InteractableOf(s.RAM), false);
      Say(s, Sounds(s).GoodJobTheRam, true);
      co_await Wait(3500);
      // Frees the finished board 3.5 s after the closing line starts, while the CPU and RAM stay
      // locked.
      Grabbable(InteractableOf(s.MotherBoard), true);
      break;
  }
}

void ExampleStepThree::OnRAMGrabbed(Ref<Interactor>) {
  if (ObjectHighlighter* h = sim->RAMHighlighter.tryGet()) h->StopPulse();
  if (InteractableEventSync* ram = sim->RAM.tryGet()) ram->Grabbed.Remove(this, &ExampleStepThree::OnRAMGrabbed);
  CompleteInternalStep();
}

void ExampleStepThree::OnRAMSnapped(Ref<Node>) {
  if (SnapZoneSync* slot = sim->RAMSlot.tryGet()) slot->Snapped.Remove(this, &ExampleStepThree::OnRAMSnapped);
  SetActive(sim->RAMSlotHighlightMesh.tryGet(), false);
  CompleteInternalStep();
}

// ---- the demo sim ----

void Step1::OnEnter() {
  log().Info("Step1 OnEnter");
  InitializeInternalSteps();
}

void Step1::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

// Completing an internal step leads to a fresh call of Run for the next one; this coroutine does
// not loop. The first takes two seconds, the second ends at once.
Routine Step1::Run(int step) {
  if (step == InternalStepOne) {
    log().Info("InteranlStep1");
    co_await Wait(2000);
    CompleteInternalStep();
  } else if (step == InternalStepTwo) {
    log().Info("InternalStep2");
    CompleteInternalStep();
  }
}

void Step1::OnExit() {
  log().Info("Step1 OnExit");
  StepScript::OnExit();
}

// Every 0.2 s the object moves a tenth further along `axis` from the origin; at 5 it goes and
// the step ends.
static Routine WalkOut(StepScriptBase& step, Ref<Node> object, Vec3 axis) {
  // The first pass puts the object at the origin, and d reaches 5 about 50 passes later, roughly
  // ten seconds in. The test below is >= because repeated adding of 0.1f need not land exactly on
  // 5.
  for (float d = 0;; d += 0.1f) {
    co_await WaitSeconds(0.2);
    // Looked up again after each wait, since the object may have been destroyed meanwhile; the
    // walk then stops without ending the step.
    Node* n = object.tryGet();
    if (!n) co_return;
    n->SetPosition(axis * d);
    if (d >= 5) {
      n->world().Destroy(n);
      step.EndStep();
      co_return;
    }
  }
}

// Walks along x: at d = 2.5 the object stands at (2.5, 0, 0), wherever it was before.
Routine Step1::MoveAlong(Ref<Node> object) { return WalkOut(*this, object, {1, 0, 0}); }

void Step2::OnEnter() {
  StepScript::OnEnter();
  log().Info("Step2 OnEnter");
  EndLater();
}

// This step has no internal steps, so the timer ends the whole step directly.
Routine Step2::EndLater() {
  co_await Wait(2000);
  EndStep();
}

void Step2::OnExit() {
  log().Info("Step2 OnExit");
  StepScript::OnExit();
}

Routine Step2::MoveAlong(Ref<Node> object) { return WalkOut(*this, object, {0, 1, 0}); }

// ---- the new module's starting point ----

void S1_Step1::OnEnter() {
  StepScript::OnEnter();
  InitializeInternalSteps();
}
void S1_Step1::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Only the first internal step has work; a further one would need its own branch here, or
  // nothing would complete it.
  if (a.EnteredStepIndex == InternalStepOne) Run();
}
Routine S1_Step1::Run() {
  co_await Wait(2000);
  CompleteInternalStep();
}

void S2_Step2::OnEnter() {
  StepScript::OnEnter();
  InitializeInternalSteps();
}
void S2_Step2::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne) Run();
}
Routine S2_Step2::Run() {
  co_await Wait(2000);
  CompleteInternalStep();
}

}  // namespace mw

// These lines stand outside the namespace, hence the qualified names.
MW_REGISTER(mw::PCBuilderSoundData)
MW_REGISTER(mw::ExampleProjectSimScript)
MW_REGISTER(mw::ExampleStepOne)
MW_REGISTER(mw::ExampleStepTwo)
MW_REGISTER(mw::ExampleStepThree)
MW_REGISTER(mw::DemoSim)
MW_REGISTER(mw::Step1)
MW_REGISTER(mw::Step2)
MW_REGISTER(mw::Sim_NewModule)
MW_REGISTER(mw::S1_Step1)
MW_REGISTER(mw::S2_Step2)
MW_REGISTER(mw::NewSim)
MW_REGISTER(mw::NewBehaviourScript)
MW_REGISTER(mw::MyScriptableObjectClass)
MW_REGISTER(mw::SimManager)
