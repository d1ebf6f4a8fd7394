/*
 * Leads the trainee through ten stages, each begun by OnInternalStepEnter, which starts the Run
 * coroutine for that index. Run speaks, shows and highlights the parts, then attaches one listener
 * to a button, the ray pointer or a grabbed part. The matching handler takes its listener off,
 * quiets the glow and the reminder, and calls Complete, at once or at the end of a further chain.
 * All handlers work on the one shared sim object, so whatever a stage shows, hides or disables is
 * still so in later stages.
 */
#include "sims/reactor/legacy/bottom_basket.h"

#include <fmt/format.h>

#include "engine/physics/collider.h"

namespace mw {

using namespace reactor;

namespace {
// Indexed directly by the step index, so order and length must match the step list declared in the
// class: a new step needs a name here and a wider range check in OnInternalStepEnter.
const char* const kStepNames[] = {"Step0", "Step1", "Step2", "Step3", "Step4",
                                  "Step5", "Step6", "Step7", "Step8", "Step9"};

// Accepts a null node and a node without a box, doing nothing for either, so callers can hand over
// a tryGet() result directly.
void SetBoxCollider(Node* n, bool on) {
  if (!n) return;
  if (auto* box = n->GetComponent<CollisionBox>()) box->SetEnabled(on);
}
}  // namespace

void Bottom_Basket::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void Bottom_Basket::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Keeps the index inside kStepNames: -1 or 10 returns here, before the table is read.
  if (a.EnteredStepIndex < Step0 || a.EnteredStepIndex > Step9) return;
  log().Info(kStepNames[a.EnteredStepIndex]);
  if (a.EnteredStepIndex == Step0) log().Info(kStepNames[0]);
  Run(a.EnteredStepIndex);
}

void Bottom_Basket::BlendIn(const Ref<BlendShapeSet>& r) { sim->bs->CallCoroutine(r, 0); }

// The tag is the one of the object whose collider the ray hit.
bool Bottom_Basket::HitTagged(const PointerHitData& hit, const char* tag) const {
  // The target stands in when the hit carries no collider. With neither there is no node, and the
  // answer is false for every tag.
  Node* n = hit.collider.tryGet() ? &hit.collider->node() : hit.target.tryGet();
  return n && n->CompareTag(tag);
}

// Every wait hands control back to the engine, so other handlers can run between two lines of a
// stage. The listener is attached late in each case; a selection or grab made while the
// instruction is still being given does not advance the stage.
Routine Bottom_Basket::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case Step0:
      co_await Wait(2000);
      CrewTeleporter(s, s.Trainee_SpawnPosition.tryGet());
      co_await Wait(2000);
      Ray(true);
      s.startButton->onClick.Add(this, &Bottom_Basket::SceneStart);
      break;
    case Step1:
      co_await Wait(1000);
      co_await Say(s, v.BB_1);
      Remind(v.BB_1b, 0);
      co_await Wait(3000);
      Ray(true);
      s.BB_startbutton->onClick.Add(this, &Bottom_Basket::OnStart);
      break;
    case Step2:
      co_await Wait(1000);
      co_await Say(s, v.BB_2);
      Pulse(s.Reactor_BB.tryGet());
      Remind(v.BB_2b, 0);
      co_await Wait(3000);
      Ray(true);
      s.straightPointer->Selected.Add(this, &Bottom_Basket::CheckReactor);
      break;
    case Step3:
      co_await Wait(1000);
      co_await Say(s, v.BB_3);
      BlendIn(s.BB_Cloth);
      // The wipe's progress shows on the reactor on every device, also on one whose trainee did
      // not take the cloth (its take may reach a late device before it listens).
      if (s.Reactor && s.cleaninganim) s.cleaninganim->reactormaterial = Ref<Material>(s.Reactor->material());
      co_await Wait(1000);
      Pulse(s.Cloth.tryGet());
      Remind(v.BB_3b, 0);
      co_await Wait(2000);
      s.cloth->Grabbed.Add(this, &Bottom_Basket::ClothGrabbed);
      co_await Wait(1000);
      Show(s.ClothInteractionUIFill);
      break;
    case Step4:
      co_await Say(s, v.BB_4);
      co_await Wait(2000);
      // The whole assembly's box stays off through the work on the halves, the cross and the
      // bolts. Step6 switches it on again, when the basket itself is to be selected.
      SetBoxCollider(s.BB_Assembly.tryGet(), false);
      Show(s.BB_AssemblyRight);
      Show(s.BB_AssemblyLeft);
      BlendIn(s.BB_RightAssembly);
      BlendIn(s.BB_LeftAssembly);
      co_await Wait(1000);
      Pulse(s.Half_BB_Right.tryGet());
      Pulse(s.Half_BB_Left.tryGet());
      Remind(v.BB_4d, 1);
      co_await Wait(3000);
      Ray(true);
      s.straightPointer->Selected.Add(this, &Bottom_Basket::CheckHalf_BB);
      break;
    case Step5:
      co_await Say(s, v.BB_5);
      // The highlighters are set up again before Pulse uses them further down.
      Reinit(s.Bolts);
      Reinit(s.Nuts);
      Show(s.BB_BoltsObj);
      BlendIn(s.BB_Bolts_Scaling);
      Show(s.BB_Bolts_NutsGO);
      BlendIn(s.BB_Bolts_Nuts);
      Pulse(s.Bolts.tryGet());
      Pulse(s.Nuts.tryGet());
      Remind(v.BB_5b, 1);
      co_await Wait(3000);
      Ray(true);
      s.straightPointer->Selected.Add(this, &Bottom_Basket::CheckBolt);
      break;
    case Step6:
      co_await Say(s, v.BB_6);
      // Undoes what Step4 did to this box, before CheckBBAssembly starts to listen for a hit on
      // the basket.
      SetBoxCollider(s.BB_Assembly.tryGet(), true);
      co_await Wait(2000);
      Reinit(s.BB);
      Pulse(s.BB.tryGet());
      Remind(v.BB_6b, 1);
      co_await Wait(3000);
      Ray(true);
      s.straightPointer->Selected.Add(this, &Bottom_Basket::CheckBBAssembly);
      break;
    case Step7:
      co_await Say(s, v.BB_7);
      BlendIn(s.BB_FeelerGauge);
      Pulse(s.FeelerGauge.tryGet());
      Remind(v.BB_7b, 1);
      // The gauge is taken by hand, so this stage leaves the ray off and listens to the grab
      // instead of the pointer.
      s.Gauge->Grabbed.Add(this, &Bottom_Basket::FeelerGaugeGrabbed);
      break;
    case Step8: {
      co_await Say(s, v.BB_8);
      Node* c = s.ClothObj.tryGet();
      // The first wipe ended with the cloth being put away, so it is activated again and set at a
      // fixed place before it glows.
      c->SetActive(true);
      c->SetPosition({0, 3.416f, 0});
      c->SetRotation(Quat(1, 0, 0, 0));
      co_await Wait(2000);
      Pulse(s.Cloth.tryGet());
      // The same cloth as in Step3 but another handler: this one leads to the basket's wipe, the
      // earlier one to the reactor's.
      s.cloth->Grabbed.Add(this, &Bottom_Basket::CleaningClothGrabbed);
      Show(s.ClothInteractionUIFill);
      s.DirtSlider->SetValue(0);
      Remind(v.BB_8b, 1);
      break;
    }
    default:  // Step9: the walkthrough rests here
      break;
  }
}

// ---- the panels ----

void Bottom_Basket::SceneStart() {
  // Step0 starts no reminder, so there is none to stop here, unlike in OnStart.
  VandryReactor_Sim& s = *sim;
  Pulse(s.Reactor_BB.tryGet());
  Hide(s.PsuedoBodyGO);
  Ray(false);
  Hide(s.SceneUI_Start);
  CrewTeleporter(s, s.firstPosition.tryGet());
  s.startButton->onClick.Remove(this, &Bottom_Basket::SceneStart);
  Complete();
}

void Bottom_Basket::OnStart() {
  VandryReactor_Sim& s = *sim;
  Chime();
  Ray(false);
  Hide(s.BB_start_UI);
  s.BB_startbutton->onClick.Remove(this, &Bottom_Basket::OnStart);
  StopReminder(s);
  Complete();
}

// ---- the selections ----

Routine Bottom_Basket::CheckReactorRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  const bool reactor = HitTagged(hit, "Reactor");
  // Handled before the early return, so a miss can put the glow out as well when PutsGlowOut says
  // so. The listener stays on after a miss and the trainee can select again.
  if (PutsGlowOut(s, reactor)) Stop(s.Reactor_BB.tryGet());
  if (!reactor) co_return;
  // Removed before the first wait: a second selection during the following two seconds would
  // otherwise teleport the crew and complete the stage again.
  s.straightPointer->Selected.Remove(this, &Bottom_Basket::CheckReactor);
  Ray(false);
  co_await Wait(1000);
  CrewTeleporter(s, s.ThirdPosition.tryGet());
  Hide(s.AxisMovemovement);
  co_await Wait(1000);
  Chime();
  StopReminder(s);
  Complete();
}

// First half of Step4. It does not complete the stage but brings in the locating cross and hands
// over to CheckCrossObj, which does.
Routine Bottom_Basket::CheckHalfRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  const bool half = HitTagged(hit, "HalfBB");
  if (PutsGlowOut(s, half)) {
    Stop(s.Half_BB_Right.tryGet());
    Stop(s.Half_BB_Left.tryGet());
  }
  if (!half) co_return;
  // Once accepted it goes: a second or mirrored selection must not start the cross twice.
  s.straightPointer->Selected.Remove(this, &Bottom_Basket::CheckHalf_BB);
  Chime();
  Ray(false);
  if (ClipPlayer* a = s.BB_Left.tryGet()) a->PlayDefault();
  if (ClipPlayer* a = s.BB_Right.tryGet()) a->PlayDefault();
  SetBoxCollider(s.BB_AssemblyLeft.tryGet(), false);
  SetBoxCollider(s.BB_AssemblyRight.tryGet(), false);
  StopReminder(s);
  co_await Wait(1000);
  Show(s.Locating_Cross);
  Reinit(s.OH_LocatingCross);
  BlendIn(s.BB_LocatingCross);
  Pulse(s.Locating_Cross->GetComponent<ObjectHighlighter>());
  Remind(s.shared().BB_4b, 1);
  // The pointer now serves the cross instead of the halves. The ray itself comes back three
  // seconds later, after the cross has had time to appear.
  s.straightPointer->Selected.Add(this, &Bottom_Basket::CheckCrossObj);
  co_await Wait(3000);
  Ray(true);
}

// Second half of Step4, reached only after CheckHalfRun has attached it; its Complete ends the
// stage.
void Bottom_Basket::CheckCrossObj(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  const bool cross = HitTagged(hit, "Cross");
  if (PutsGlowOut(s, cross)) Stop(s.OH_LocatingCross.tryGet());
  if (!cross) return;
  s.straightPointer->Selected.Remove(this, &Bottom_Basket::CheckCrossObj);
  Chime();
  SetBoxCollider(s.Locating_Cross.tryGet(), false);
  Ray(false);
  StopReminder(s);
  log().Info("Cross Detected ");
  Complete();
}

// A miss returns before anything changes, so bolts and nuts go on glowing until a bolt is hit.
void Bottom_Basket::CheckBolt(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!HitTagged(hit, "Bolt")) return;
  Chime();
  Stop(s.Bolts.tryGet());
  Stop(s.Nuts.tryGet());
  Ray(false);
  // A hit may have matched through its target alone, so the collider is tested again before its
  // tag is read.
  log().Info(hit.collider.tryGet() ? hit.collider->node().tag() : std::string());
  s.bs->CallCoroutine(s.BB_Bolts_Movement, 1);
  s.bs->CallReverseCoroutine(s.BB_Bolts_Nuts, 1);
  s.bs->CallReverseCoroutine(s.BB_Bolts_Nuts, 2);
  SetBoxCollider(s.BB_BoltsObj.tryGet(), false);
  SetBoxCollider(s.BB_Bolts_NutsGO.tryGet(), false);
  s.straightPointer->Selected.Remove(this, &Bottom_Basket::CheckBolt);
  StopReminder(s);
  Complete();
}

void Bottom_Basket::CheckBBAssembly(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  const bool basket = HitTagged(hit, "BB");
  if (PutsGlowOut(s, basket)) Stop(s.BB.tryGet());
  if (!basket) return;
  s.straightPointer->Selected.Remove(this, &Bottom_Basket::CheckBBAssembly);
  Chime();
  Ray(false);
  // Starts the basket's movement and leaves the stage open. LerpPos moves the basket a little in
  // each update and raises PosLerp on arrival, and only then does checklerping complete the stage.
  s.lerPing->checklerp = true;
  s.lerPing->PosLerp.Add(this, &Bottom_Basket::checklerping);
  StopReminder(s);
  log().Info("checking");
}

void Bottom_Basket::checklerping() {
  VandryReactor_Sim& s = *sim;
  // LerpPos raises PosLerp in every update while this flag is set and the basket is at its target.
  // Clearing the flag and removing the listener keeps the stage from completing more than once.
  s.lerPing->checklerp = false;
  s.lerPing->PosLerp.Remove(this, &Bottom_Basket::checklerping);
  Chime();
  log().Info("ischeckedtrue");
  Complete();
}

// ---- the cloth, the wipes and the gauge ----

Routine Bottom_Basket::ClothGrabbedRun() {
  VandryReactor_Sim& s = *sim;
  Chime();
  s.cloth->Grabbed.Remove(this, &Bottom_Basket::ClothGrabbed);
  Stop(s.Cloth.tryGet());
  // The gauge's zone stays hidden from here until GaugeGrabbedRun shows it in Step7.
  Hide(s.SnapZoneforFeller);
  Material* own = s.Reactor->material();
  s.ReactorMat = Ref<Material>(own);
  s.cleaninganim->reactormaterial = Ref<Material>(own);
  StopReminder(s);
  s.cleaninganim->cleaning.Add(this, &Bottom_Basket::CleaningCompletion);
  co_return;
}

// Common end of both wipes. The callers await it, so the stage completes only after the cloth is
// away and the reminder has stopped.
Routine Bottom_Basket::PutClothAway() {
  VandryReactor_Sim& s = *sim;
  co_await Wait(1000);
  co_await PutAwayCloth(*this, s);
  StopReminder(s);
}

Routine Bottom_Basket::CleaningCompletionRun() {
  VandryReactor_Sim& s = *sim;
  // Off before the first wait: this device's own end and another device's both come.
  s.cleaninganim->cleaning.Remove(this, &Bottom_Basket::CleaningCompletion);
  log().Info("Cleaned");
  Chime();
  co_await PutClothAway();
  Complete();
}

void Bottom_Basket::CleaningClothGrabbed(Ref<Interactor>) {
  VandryReactor_Sim& s = *sim;
  Chime();
  s.cloth->Grabbed.Remove(this, &Bottom_Basket::CleaningClothGrabbed);
  Stop(s.Cloth.tryGet());
  log().Info(fmt::format("Cleaning before Subcriber{}", world().time()));
  // The basket's wipe is listened to only from the moment the cloth is taken, as ClothGrabbedRun
  // does for the reactor's.
  s.BBDirt->cleaningBB.Add(this, &Bottom_Basket::CleaningForBottomBasket);
  StopReminder(s);
}

Routine Bottom_Basket::BasketCleanedRun() {
  VandryReactor_Sim& s = *sim;
  // Taken off before PutClothAway waits, so that a further raise in that time cannot complete the
  // stage twice.
  s.BBDirt->cleaningBB.Remove(this, &Bottom_Basket::CleaningForBottomBasket);
  Chime();
  log().Info(fmt::format("Cleaning Subcriber{}", world().time()));
  co_await PutClothAway();
  log().Info("CleaningCloth Grabbed");
  Complete();
}

Routine Bottom_Basket::GaugeGrabbedRun() {
  VandryReactor_Sim& s = *sim;
  Chime();
  s.Gauge->Grabbed.Remove(this, &Bottom_Basket::FeelerGaugeGrabbed);
  Stop(s.FeelerGauge.tryGet());
  log().Info("Gauge Grabbed");
  co_await Wait(1000);
  StopReminder(s);
  co_await Wait(2000);
  Show(s.SnapZoneforFeller);
  if (ClipPlayer* a = s.FeelerGaugeAnim.tryGet()) a->PlayDefault();
  co_await Wait(2000);
  Show(s.HighlightMeshContainerforGauge);
  if (ObjectHighlighter* h = s.SnapZoneHightlighter.tryGet()) {
    h->Init();
    Pulse(h);
  }
  // Attached five seconds after the grab, when the zone and its highlight are already showing.
  s.Feeler->Snapped.Add(this, &Bottom_Basket::GaugeSnapped);
  // Must be set before the watcher starts, since its loop tests the flag first and would end at
  // once.
  gaugeAwaited_ = true;
  WatchGaugeLaidIn();
}

// In a session the crew shares one gauge, but each device's zone takes it only from its own
// hands: one laid in its place by another participant is taken here too once it lies still there,
// or every other device would wait for a gauge that is already in.
Routine Bottom_Basket::WatchGaugeLaidIn() {
  VandryReactor_Sim& s = *sim;
  // A start far from any real place, so the first look never counts as still. At least two looks
  // half a second apart are needed, and the gauge is taken after one second at the earliest.
  Vec3 last(1e9f);
  while (gaugeAwaited_) {
    co_await Wait(500);
    Node* gauge = s.FeerlerGaugeGameObj.tryGet();
    SnapZone* zone = s.Feeler.tryGet();
    Interactable* part = zone ? zone->part.tryGet() : nullptr;
    // The flag is tested again because the gauge may have been snapped during the wait. Outside a
    // session the loop just idles until the flag is cleared.
    if (!gaugeAwaited_ || !gauge || !zone || !part || !reactor::InSession()) continue;
    const Vec3 at = gauge->position();
    // A shift of 0.001 between two looks passes as still, one of 0.005 does not.
    const bool still = glm::distance(at, last) < 0.002f;
    last = at;
    // The zone's own node serves as the spot when no snap point is set.
    const Node& spot = zone->snapPoint.valid() ? *zone->snapPoint.raw() : zone->node();
    if (still && !part->isGrabbed() && glm::distance(at, spot.position()) <= zone->snapDistance) zone->Snap();
  }
}

Routine Bottom_Basket::GaugeSnappedRun() {
  VandryReactor_Sim& s = *sim;
  // Cleared before the wait below, which ends the watcher and keeps it from snapping the gauge
  // again in that second.
  gaugeAwaited_ = false;
  Chime();
  Hide(s.HighlightMeshContainerforGauge);
  Stop(s.SnapZoneHightlighter.tryGet());
  s.Feeler->Snapped.Remove(this, &Bottom_Basket::GaugeSnapped);
  co_await Wait(1000);
  Hide(s.FeerlerGaugeGameObj);
  Complete();
}

}  // namespace mw

MW_REGISTER(mw::Bottom_Basket)
