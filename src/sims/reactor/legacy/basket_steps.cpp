/*
 * Runs the basket part of the reactor simulation as five step scripts: checklist and teleport,
 * reactor wipe, joining of the basket, measurement with the gauge, and basket wipe. Entering a
 * step empties both hands and sets up its internal steps; each internal step that is entered
 * starts a Run routine, which speaks, shows objects and adds listeners. From there the grab, snap
 * and wipe handlers carry on and call Complete. The scripts share the sim's objects, so one step
 * starts from what the last one left: BB_Step2 ends with the basket locked and BB_Step3 unlocks
 * it. Complete can enter what follows before it returns, so listeners and flags must be settled
 * before the call.
 */
#include "sims/reactor/legacy/basket_steps.h"

#include <fmt/format.h>

#include "engine/animation/tween.h"
#include "engine/physics/collider.h"

namespace mw {

using namespace reactor;

namespace {

// The object that holds a part's visible meshes: its child "Mesh", else the part itself.
Node* MeshContainerOf(Node* part) {
  // No part gives null back, so a lookup that found nothing can be passed straight in.
  if (!part) return nullptr;
  Node* mesh = part->Find("Mesh");
  return mesh ? mesh : part;
}

}  // namespace

// ---- BB_Step0: the checklist and the spots ----

const std::string& BB_Step0::ChecklistText() {
  // Built on the first call and kept, so the returned reference stays valid. Inside this class the
  // plain name ChecklistText means this method, which hides the namespace's function of the same
  // name; that is why the call below is qualified.
  static const std::string text = reactor::InstallationChecklistText();
  return text;
}

void BB_Step0::OnEnter() {
  StepScriptBase::OnEnter();
  log().Info("step0");
  // The menu goes back to its steps page first; Run then opens the checklist page on it.
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

void BB_Step0::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne) Run();
}

Routine BB_Step0::Run() {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  log().Info("step0-a");
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) {
    m->OpenSafetyChecklist();
    m->SetSafetyChecklistText(ChecklistText());
  }
  // The wait of this line holds the teleport back until the announcement has been heard.
  co_await Say(s, fx.Teleport_VO);
  // Everyone to a spot at the vessel's bottom: a session's trainees by their number, the
  // trainer (and anyone without a role) to the trainer's, solo play to the solo spot.
  if (!reactor::InSession())
    Teleporter(s, s.BB_TraineePos1.tryGet());
  else if (IsSessionTrainee())
    Teleporter(s, TraineeSpot(s.SpawnPointsForReactor1));
  else
    Teleporter(s, s.BB_TrainerPos1.tryGet());
  // The two spots are hidden a second after the jump, whichever of them was used. The trainees'
  // own list of spots is left as it is.
  co_await Wait(1000);
  Hide(s.BB_TraineePos1);
  Hide(s.BB_TrainerPos1);
  co_await Say(s, fx.BB_1);
  Effect(s, fx.BB_Chime);
  Complete();  // the step ends here, and BB_Step1 begins before the next line
  log().Info("step0 end");
}

// ---- BB_Step1: the reactor wipe ----

void BB_Step1::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

void BB_Step1::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Other indexes are ignored. The index goes along because one routine serves both internal
  // steps.
  if (a.EnteredStepIndex == InternalStepOne || a.EnteredStepIndex == InternalStepTwo) Run(a.EnteredStepIndex);
}

Routine BB_Step1::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  if (step == InternalStepOne) {
    co_await Wait(1000);
    co_await Say(s, fx.BB_2);
    co_await Say(s, fx.BB_3);
    // Complete enters InternalStepTwo, which starts a Run call of its own. This call then has to
    // end, or it would go on into the cloth part and add the listeners a second time.
    Complete();
    co_return;
  }
  // Names that differ little stand for different things here: cloth is the part that raises
  // Grabbed, Cloth is the highlighter that pulses, ClothObj is a node, and BB_Cloth is the shape
  // that the blend animation plays on.
  Show(s.cloth);
  Show(s.BB_Cloth);
  Show(s.ClothObj);
  Effect(s, fx.Introduction_SE);
  s.bs->CallCoroutine(s.BB_Cloth, 0);
  co_await Wait(1000);
  Pulse(s.Cloth.tryGet());
  Effect(s, fx.Blinking_SE);
  co_await Wait(1000);
  // Two listeners share the event. ClothGrabbed takes itself off at the first grab, while
  // OnGrabbedCloth stays through later grabs until the cloth has been put away.
  s.cloth->Grabbed.Add(this, &BB_Step1::ClothGrabbed);
  s.cloth->Grabbed.Add(this, &BB_Step1::OnGrabbedCloth);
  Show(s.DirtPreview);
  if (Node* d = s.DirtPreview.tryGet()) Pulse(d->GetComponent<ObjectHighlighter>());
  if (Node* bar = s.ClothInteractionUIFill.tryGet()) {
    bar->SetActive(true);
    // A fixed pose for the wipe at the reactor. BB_Step4 uses the same bar and gives it another
    // pose, so neither step may rely on where the bar was left.
    bar->SetPositionAndRotation({0.361f, 2.945f, 0.233f}, EulerToQuat({45.21f, 52.027f, 5}));
  }
}

// Opens the wipe at the first grab only: it removes itself, then shows the cleaner and listens for
// its start and its end. A cloth that is dropped and picked up again does not add those listeners
// twice.
void BB_Step1::ClothGrabbed(Ref<Interactor>) {
  VandryReactor_Sim& s = *sim;
  Effect(s, s.shared().BB_Chime);
  s.cloth->Grabbed.Remove(this, &BB_Step1::ClothGrabbed);
  Hide(s.SnapZoneforFeller);
  // Read at the moment of the grab, so the cleaner is handed the material that the reactor has
  // now.
  s.ReactorMat = Ref<Material>(s.Reactor->material());
  Show(s.cleaninganim);
  s.cleaninganim->reactormaterial = s.ReactorMat;
  s.cleaninganim->started.Add(this, &BB_Step1::OnCleaningStarted);
  s.cleaninganim->cleaning.Add(this, &BB_Step1::CleaningCompletion);
}

// The dirt preview goes when the wiping begins and not when the cloth is grabbed, so it keeps
// showing where to wipe until then.
void BB_Step1::OnCleaningStarted() {
  VandryReactor_Sim& s = *sim;
  s.cleaninganim->started.Remove(this, &BB_Step1::OnCleaningStarted);
  if (Node* d = s.DirtPreview.tryGet()) {
    Stop(d->GetComponent<ObjectHighlighter>());
    d->SetActive(false);
  }
}

Routine BB_Step1::CleaningCompletionRun() {
  VandryReactor_Sim& s = *sim;
  log().Info("Cleaned");
  // Removed before the first wait, so a further completion event during the waits below cannot
  // start this routine again.
  s.cleaninganim->cleaning.Remove(this, &BB_Step1::CleaningCompletion);
  Hide(s.cleaninganim);
  Effect(s, s.shared().BB_Chime);
  co_await Wait(1000);
  co_await PutAwayCloth(*this, s);
  s.cloth->Grabbed.Remove(this, &BB_Step1::OnGrabbedCloth);
  Voice(s, s.shared().DisappearSFX);
  Complete();
}

// ---- BB_Step2: the assembly ----

void BB_Step2::OnEnter() {
  StepScriptBase::OnEnter();
  // Must be reset before the internal steps begin. With 2 left over from an earlier run, the first
  // snap would make it 3, pass the test for at least 2 and complete with one half still missing.
  snapCount = 0;
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

void BB_Step2::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // The range test needs the four index constants to be consecutive.
  if (a.EnteredStepIndex >= InternalStepOne && a.EnteredStepIndex <= InternalStepFour) Run(a.EnteredStepIndex);
}

Routine BB_Step2::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  Node* full = ObjectOf(s.Interactable_BB_Full);
  switch (step) {
    case InternalStepOne:
      co_await Wait(1000);
      co_await Say(s, fx.BB_5);
      co_await Say(s, fx.BB_6);
      Show(s.Interactable_BB_Left);
      Show(s.Interactable_BB_Right);
      Voice(s, fx.Introduction_SE);
      co_await Wait(1000);
      Show(s.SnapZone_BB_Left);
      Show(s.SnapZone_BB_Right);
      Reinit(s.OH_BB_Left);
      Reinit(s.OH_BB_Right);
      Pulse(s.OH_BB_Right.tryGet());
      Pulse(s.OH_BB_Left.tryGet());
      Effect(s, fx.Blinking_SE);
      co_await Wait(1000);
      // Either half may be grabbed and placed first. Nothing completes here; HalfSnapped does so
      // at the second snap.
      s.Interactable_BB_Left->Grabbed.Add(this, &BB_Step2::OnLeftPartGrabbed);
      s.Interactable_BB_Right->Grabbed.Add(this, &BB_Step2::OnRightPartGrabbed);
      s.SnapZone_BB_Left->Snapped.Add(this, &BB_Step2::OnLeftSnapped);
      s.SnapZone_BB_Right->Snapped.Add(this, &BB_Step2::OnRightSnapped);
      break;
    case InternalStepTwo: {
      co_await Wait(1000);
      log().Info(std::to_string(snapCount));
      co_await Say(s, fx.BB_7);
      // The two placed halves and their zones give way to a separate object, the full basket,
      // which the later internal steps and BB_Step3 work with.
      Hide(s.Interactable_BB_Left);
      Hide(s.Interactable_BB_Right);
      Voice(s, fx.DisappearSFX);
      Hide(s.SnapZone_BB_Right);
      Hide(s.SnapZone_BB_Left);
      SetShown(full, true);
      // The basket cannot be taken while it moves and while the cross appears. InternalStepThree
      // turns grab and colliders on again.
      SetGrab(s.Interactable_BB_Full.tryGet(), false);
      SetColliders(full, false);
      // The whole basket lifts clear of where the halves met.
      TweensOf(*full).Move(*full, full->position() + Vec3(0, 0.35f, 1), 3.0).BindTo(*full);
      co_await Wait(3000);
      Node* cross = s.GO_LocatingCross.tryGet();
      SetShown(cross, true);
      ObjectHighlighter* glow = cross ? cross->GetComponent<ObjectHighlighter>() : nullptr;
      Reinit(glow);
      Pulse(glow);
      s.bs->CallCoroutine(Ref<BlendShapeSet>(cross ? cross->GetComponentInChildren<BlendShapeSet>() : nullptr), 0);
      Effect(s, fx.Introduction_SE);
      // Completions that came from other devices before now are not this animation's end.
      s.bs->blendAnim.Forget();
      // The end of the cross's animation completes this internal step, through OnSpawned; no
      // action of the user is needed.
      s.bs->blendAnim.Add(this, &BB_Step2::OnSpawned);
      break;
    }
    case InternalStepThree:
      co_await Wait(1000);
      co_await Say(s, fx.BB_8);
      Show(s.SnapZone_BB_Full);
      Reinit(s.OH_BB_Full);
      Pulse(s.OH_BB_Full.tryGet());
      Effect(s, fx.Blinking_SE);
      // Grab comes on only after the instruction has been spoken and the zone is showing, so the
      // basket has a place to go once it can be lifted.
      SetColliders(full, true);
      SetGrab(s.Interactable_BB_Full.tryGet(), true);
      s.Interactable_BB_Full->Grabbed.Add(this, &BB_Step2::OnFullBBGrabbed);
      s.SnapZone_BB_Full->Snapped.Add(this, &BB_Step2::OnFullBBSnapped);
      break;
    case InternalStepFour: {
      // Takes the placed basket out of play before the first wait. OnFullBBSnapped turns only the
      // colliders off and leaves grab to this line.
      SetColliders(full, false);
      SetGrab(s.Interactable_BB_Full.tryGet(), false);
      co_await Wait(1000);
      co_await Say(s, fx.BB_9);
      co_await Wait(1000);
      Show(s.BB_BoltsObj);
      Show(s.BB_Bolts_NutsGO);
      Voice(s, fx.Introduction_SE);
      s.bs->CallCoroutine(s.BB_Bolts_Movement, 1);
      s.bs->CallReverseCoroutine(s.BB_Bolts_Nuts, 1);
      s.bs->CallReverseCoroutine(s.BB_Bolts_Nuts, 2);
      co_await Wait(2000);
      co_await Say(s, fx.BB_10);
      // From here the cross, the bolts and the nuts go wherever the basket goes.
      if (Node* mesh = MeshContainerOf(full))
        for (Node* n : {s.GO_LocatingCross.tryGet(), s.BB_BoltsObj.tryGet(), s.BB_Bolts_NutsGO.tryGet()})
          if (n) n->SetParent(mesh, true);
      // Done once more after the reparenting, when the cross, the bolts and the nuts belong to the
      // basket's hierarchy too.
      SetColliders(full, false);
      Complete();
      break;
    }
    default:
      break;
  }
}

// The shared snap handling of both halves. The caller passes its own two handlers as `self` and
// `pop` so that they can be removed here, which lets each half count only once. Left then right,
// or right then left, the count goes from 0 to 1 and nothing follows, then to 2 and the internal
// step completes.
void BB_Step2::HalfSnapped(Node* snapped, SnapZoneSync* zone, InteractableEventSync* half, ObjectHighlighter* glow,
                           void (BB_Step2::*self)(Ref<Node>), void (BB_Step2::*pop)(Ref<Interactor>)) {
  VandryReactor_Sim& s = *sim;
  Effect(s, s.shared().PlaceMent_SE);
  if (zone) zone->Snapped.Remove(this, self);
  if (half) half->Grabbed.Remove(this, pop);
  FirstColliderOff(ObjectOf(zone));
  Stop(glow);
  SetGrabOn(snapped, false);
  SetColliders(snapped, false);
  ++snapCount;
  log().Info(std::to_string(snapCount));
  if (snapCount >= 2) Complete();
}

void BB_Step2::OnLeftSnapped(Ref<Node> snapped) {
  HalfSnapped(snapped.tryGet(), sim->SnapZone_BB_Left.tryGet(), sim->Interactable_BB_Left.tryGet(),
              sim->OH_BB_Left.tryGet(), &BB_Step2::OnLeftSnapped, &BB_Step2::OnLeftPartGrabbed);
}

void BB_Step2::OnRightSnapped(Ref<Node> snapped) {
  HalfSnapped(snapped.tryGet(), sim->SnapZone_BB_Right.tryGet(), sim->Interactable_BB_Right.tryGet(),
              sim->OH_BB_Right.tryGet(), &BB_Step2::OnRightSnapped, &BB_Step2::OnRightPartGrabbed);
}

// Takes itself off before completing, since blendAnim belongs to the sim's shared animator and
// would otherwise still call this step for later animations.
void BB_Step2::OnSpawned() {
  VandryReactor_Sim& s = *sim;
  s.bs->blendAnim.Remove(this, &BB_Step2::OnSpawned);
  if (Node* cross = s.GO_LocatingCross.tryGet()) Stop(cross->GetComponent<ObjectHighlighter>());
  Complete();
}

void BB_Step2::OnFullBBSnapped(Ref<Node> snapped) {
  VandryReactor_Sim& s = *sim;
  s.SnapZone_BB_Full->Snapped.Remove(this, &BB_Step2::OnFullBBSnapped);
  s.Interactable_BB_Full->Grabbed.Remove(this, &BB_Step2::OnFullBBGrabbed);
  FirstColliderOff(ObjectOf(s.SnapZone_BB_Full));
  SetColliders(snapped.tryGet(), false);
  Effect(s, s.shared().PlaceMent_SE);
  Stop(s.OH_BB_Full.tryGet());
  Complete();
}

// ---- BB_Step3: the measurement and the feeler gauge ----

void BB_Step3::OnEnter() {
  StepScriptBase::OnEnter();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

void BB_Step3::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne || a.EnteredStepIndex == InternalStepTwo) Run(a.EnteredStepIndex);
}

// Looks the component up at each call, because the sim holds the zone as a plain node. The result
// is null when the node is gone or has no such component.
SnapZoneSync* BB_Step3::AssemblyZone() const {
  Node* n = sim->BB_AssemblySnapZone.tryGet();
  return n ? n->GetComponent<SnapZoneSync>() : nullptr;
}

Routine BB_Step3::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  if (step == InternalStepOne) {
    co_await Wait(1000);
    co_await Say(s, fx.BB_11);
    Effect(s, fx.BB_Chime);
    co_await Say(s, fx.BB_12);
    Show(s.GO_MeasuringTape);
    Show(s.GO_Arrow);
    Effect(s, fx.Blinking_SE);
    // The tape and the arrow are only shown: they stay for five seconds and go by themselves, with
    // no listener involved.
    co_await Wait(5000);
    Hide(s.GO_Arrow);
    Hide(s.GO_MeasuringTape);
    Voice(s, fx.DisappearSFX);
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Say(s, fx.BB_13);
    Reinit(s.OH_BB_Full);
    Pulse(s.OH_BB_Full.tryGet());
    Effect(s, fx.Blinking_SE);
    // Undoes the lock that the last internal step of BB_Step2 put on the basket; without it the
    // basket could not be lifted to its final zone.
    SetColliders(ObjectOf(s.Interactable_BB_Full), true);
    SetGrab(s.Interactable_BB_Full.tryGet(), true);
    s.Interactable_BB_Full->Grabbed.Add(this, &BB_Step3::OnBBAssemblyGrab);
    s.Interactable_BB_Full->Grabbed.Add(this, &BB_Step3::OnGrabbedAssembly);
    Show(s.BB_AssemblySnapZone);
    AssemblyZone()->Snapped.Add(this, &BB_Step3::OnBBAssemblySnapped);
    co_return;
  }
  if (step != InternalStepTwo) co_return;
  co_await Wait(1000);
  Voice(s, fx.BB_14);
  // The clip's length plus half a second, in milliseconds: a clip of 4 s waits 4500.
  co_await Wait(LengthSeconds(fx.BB_14) * 1000.0 + 500.0);
  Show(s.FeerlerGaugeGameObj);
  Show(s.Gauge);
  Reinit(s.OH_BB_FeelerGuage);
  // The gauge is visible from here but cannot be taken until its instruction, BB_15, has been
  // spoken.
  SetGrab(s.Gauge.tryGet(), false);
  s.bs->CallCoroutine(s.BB_FeelerGauge, 0);
  // Say is used for a sound effect here, so the next line waits until the effect has ended.
  co_await Say(s, fx.Introduction_SE);
  co_await Say(s, fx.BB_15);
  Pulse(s.OH_BB_FeelerGuage.tryGet());
  Voice(s, fx.Blinking_SE);
  SetGrab(s.Gauge.tryGet(), true);
  s.Gauge->Grabbed.Add(this, &BB_Step3::FeelerGaugeGrabbed);
  s.Gauge->Grabbed.Add(this, &BB_Step3::GaugeGrabbedSFX);
  s.BB_Feeler->Snapped.Add(this, &BB_Step3::OnFellerSnapped);
}

// Clears the zone that BB_Step2 placed the basket in, as the basket leaves it. It stays registered
// until the final snap, and hiding the zone again at a later grab changes nothing.
void BB_Step3::OnBBAssemblyGrab(Ref<Interactor>) { Hide(sim->SnapZone_BB_Full); }

void BB_Step3::OnBBAssemblySnapped(Ref<Node>) {
  VandryReactor_Sim& s = *sim;
  s.Interactable_BB_Full->Grabbed.Remove(this, &BB_Step3::OnBBAssemblyGrab);
  s.Interactable_BB_Full->Grabbed.Remove(this, &BB_Step3::OnGrabbedAssembly);
  Effect(s, s.shared().PlaceMent_SE);
  Stop(s.OH_BB_Full.tryGet());
  // The dirt the basket picked up on its way down shows now.
  Show(s.BBDirt);
  if (CleaningBB* d = s.BBDirt.tryGet()) {
    Show(d->bbDirtLeft);
    Show(d->bbDirtRight);
  }
  SetGrab(s.Interactable_BB_Full.tryGet(), false);
  // The container is the node that BB_Step2 hung the cross, bolts and nuts on, provided they were
  // there.
  SetColliders(MeshContainerOf(ObjectOf(s.Interactable_BB_Full)), false);
  AssemblyZone()->Snapped.Remove(this, &BB_Step3::OnBBAssemblySnapped);
  FirstColliderOff(s.BB_AssemblySnapZone.tryGet());
  Complete();
}

// The first grab makes the gauge's zone appear, so there is no visible target before the gauge is
// in the hand. The sound listener stays on until the gauge has snapped.
void BB_Step3::FeelerGaugeGrabbed(Ref<Interactor>) {
  VandryReactor_Sim& s = *sim;
  s.Gauge->Grabbed.Remove(this, &BB_Step3::FeelerGaugeGrabbed);
  if (ClipPlayer* a = s.FeelerGaugeAnim.tryGet()) a->PlayDefault();
  Show(s.BB_Feeler);
  Effect(s, s.shared().BB_Chime);
}

Routine BB_Step3::FellerSnappedRun() {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  // Off before the first wait: a second snap (the gauge put back, or a mirrored one) must not
  // end the step twice.
  s.BB_Feeler->Snapped.Remove(this, &BB_Step3::OnFellerSnapped);
  s.Gauge->Grabbed.Remove(this, &BB_Step3::GaugeGrabbedSFX);
  SetGrab(s.Gauge.tryGet(), false);
  Stop(s.OH_BB_FeelerGuage.tryGet());
  SetColliders(ObjectOf(s.Gauge), false);
  co_await Say(s, fx.PlaceMent_SE);
  co_await Wait(1000);
  co_await Say(s, fx.BB_16);
  co_await Wait(500);
  Effect(s, fx.BB_Chime);
  co_await Wait(1000);
  Show(s.Gauge);
  Hide(s.BB_Feeler);
  Complete();
}

// ---- BB_Step4: the basket wipe ----

void BB_Step4::OnEnter() {
  StepScriptBase::OnEnter();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

void BB_Step4::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne) Run();
}

// Follows from the Complete at the end of BasketCleanedRun: with the basket wiped, the menu shows
// the completion screen.
void BB_Step4::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != InternalStepOne) return;
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->OpenCompletionScreen();
}

Routine BB_Step4::Run() {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  co_await Wait(1000);
  co_await Say(s, fx.BB_17);
  Show(s.cloth);
  // The cloth comes in locked and is released after BB_18, so it cannot be grabbed before the
  // listeners' part of the routine is near.
  SetGrab(s.cloth.tryGet(), false);
  Show(s.BB_Cloth);
  if (Node* c = s.ClothObj.tryGet()) {
    c->SetPositionAndRotation({0, 3.416f, 0}, EulerToQuat({0, 0, 0}));
    c->SetActive(true);
  }
  Voice(s, fx.Introduction_SE);
  s.bs->CallCoroutine(s.BB_Cloth, 0);
  co_await Wait(1500);
  co_await Say(s, fx.BB_18);
  Pulse(s.Cloth.tryGet());
  Voice(s, fx.Blinking_SE);
  SetGrab(s.cloth.tryGet(), true);
  if (Node* bar = s.ClothInteractionUIFill.tryGet()) {
    bar->SetPositionAndRotation({0.446f, 3.278f, 0.025f}, EulerToQuat({45.21f, 83.938f, 5}));
    bar->SetActive(true);
  }
  // This wipe starts at zero, whatever value the slider held before.
  if (UiSlider* slider = s.DirtSlider.tryGet()) slider->SetValue(0);
  s.cloth->Grabbed.Add(this, &BB_Step4::CleaningClothGrabbed);
  s.cloth->Grabbed.Add(this, &BB_Step4::ClothGrabbedSFX);
}

void BB_Step4::CleaningClothGrabbed(Ref<Interactor>) {
  VandryReactor_Sim& s = *sim;
  Effect(s, s.shared().BB_Chime);
  s.cloth->Grabbed.Remove(this, &BB_Step4::CleaningClothGrabbed);
  Stop(s.Cloth.tryGet());
  // The dirt's collider is switched on by the first grab, and BasketCleanedRun switches it off
  // again when the wipe is over.
  if (Collider* c = ObjectOf(s.BBDirt) ? ObjectOf(s.BBDirt)->GetComponent<Collider>() : nullptr) c->SetEnabled(true);
  s.BBDirt->cleaningBB.Add(this, &BB_Step4::CleaningForBottomBasket);
}

Routine BB_Step4::BasketCleanedRun() {
  VandryReactor_Sim& s = *sim;
  CleaningBB& dirt = *s.BBDirt;
  // The dirt is made inactive, with its collider off and both halves hidden, before the cloth is
  // put away, so the wiping has ended by the time the closing line plays.
  dirt.active = false;
  if (Collider* c = dirt.node().GetComponent<Collider>()) c->SetEnabled(false);
  Hide(dirt.bbDirtLeft);
  Hide(dirt.bbDirtRight);
  co_await PutAwayCloth(*this, s);
  Voice(s, s.shared().DisappearSFX);
  co_await Wait(1000);
  dirt.cleaningBB.Remove(this, &BB_Step4::CleaningForBottomBasket);
  co_await Say(s, s.shared().BB_19);
  s.cloth->Grabbed.Remove(this, &BB_Step4::ClothGrabbedSFX);
  Complete();
}

}  // namespace mw

MW_REGISTER(mw::BB_Step0)
MW_REGISTER(mw::BB_Step1)
MW_REGISTER(mw::BB_Step2)
MW_REGISTER(mw::BB_Step3)
MW_REGISTER(mw::BB_Step4)
