/*
 * Walks a trainee through fitting a manway insert in eight stages. Run plays the stage it is
 * given: it speaks and shows parts, then either calls Complete or subscribes a handler to an event
 * and ends, leaving that handler to carry the stage on and perhaps subscribe the next. Step1, for
 * instance, passes through three growths and two snaps before NutsGrownRun completes it. The
 * growths share one scaler and its LerpComplete event, so a handler must take itself off before
 * another growth can finish. Parts, sounds and events are reached through sim.
 */
#include "sims/reactor/legacy/manway_tour.h"

namespace mw {

using namespace reactor;

namespace {
// Under a new parent, keeping where it is in the world.
void Reparent(Node* n, Node* parent) {
  if (n && parent) n->SetParent(parent, true);
}
// Where a node is in the world.
struct Laid {
  Vec3 position{0};
  // With w first, 1, 0, 0, 0 means no turn. LaidAt returns this identity placement for a null
  // node.
  Quat rotation{1, 0, 0, 0};
};
Laid LaidAt(const Node* n) { return n ? Laid{n->position(), n->rotation()} : Laid{}; }
// Under `parent`, placed as it lies relative to where the parent was (`laid`): where the parent
// has not moved since, it keeps where it is in the world.
void HangUnder(Node* n, Node* parent, const Laid& laid) {
  if (!n || !parent) return;
  // Undoing the old rotation turns world offsets into offsets in the old parent's frame. With
  // `laid` unturned at (2,0,0) and the node at (3,0,0), the local place is (1,0,0); if the parent
  // is at (5,0,0) by now, the node lands at (6,0,0).
  const Quat back = glm::inverse(laid.rotation);
  const Vec3 at = back * (n->position() - laid.position);
  const Quat turned = back * n->rotation();
  // The parent is set before the local values, which count relative to the parent of the moment.
  // World placement need not be kept, as both values are written right after.
  n->SetParent(parent, false);
  n->SetLocalPosition(at);
  n->SetLocalRotation(turned);
}
Node* FirstChild(Node* n) { return n && n->childCount() > 0 ? n->child(0) : nullptr; }
void Play(const Ref<ClipPlayer>& a) {
  if (ClipPlayer* p = a.tryGet()) p->PlayDefault();
}
}  // namespace

void Module4::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

// An index outside Step0 to Step7 starts nothing. The routine from Run is not awaited, so its
// pauses do not hold up this handler.
void Module4::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex < Step0 || a.EnteredStepIndex > Step7) return;
  Run(a.EnteredStepIndex);
}

// The address of the list is handed to the scaler, so callers pass lists that live in sim. A local
// list would go away with the coroutine frame that made it.
void Module4::Grow(std::vector<Ref<Node>>& list) { sim->Scaling1->Run(Vec3(1), &list, true, Mode::MoveTowards, 0.8f); }
void Module4::Grow(Node* n) { sim->Scaling1->Run(Vec3(1), n, true, Mode::MoveTowards, 0.8f); }

Routine Module4::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case Step0:  // arrival
      co_await Wait(2000);
      CrewTeleporter(s, s.FifthPosition.tryGet());
      Hide(s.AxisMovemovement);
      co_await Say(s, v.BMI_1);
      Chime();
      Complete();
      break;
    case Step1:  // the halves are put together
      co_await Wait(2000);
      co_await Say(s, v.BMI_2);
      Show(s.ManwayInsert1);
      Show(s.ManwayInsert2);
      s.manwayHalvesGrown = {s.ManwayInsert1, s.ManwayInsert2};
      Grow(s.manwayHalvesGrown);
      // Undone one half at a time: GasketGrownRun switches the first half on again, and
      // ManwayInsert1Snapped the second.
      CheckColliderOFF(s.ManwayInsert1.tryGet());
      CheckColliderOFF(s.ManwayInsert2.tryGet());
      // Step1 stays open here. The chain goes from HalvesGrownRun through the gasket, the two
      // snaps and the nuts, and NutsGrownRun calls Complete.
      s.Scaling1->LerpComplete.Add(this, &Module4::OnLerpComplete);
      break;
    case Step2:  // closing plates and ring gasket
      CrewTeleporter(s, s.SeventhPOs.tryGet());
      co_await Wait(1000);
      Show(s.ArrowHead);
      co_await Wait(1000);
      Hide(s.ArrowHead);
      Chime();
      co_await Wait(2000);
      co_await Say(s, v.BMI_7);
      Show(s.ClosingPlatesGoMod4);
      Grow(s.ClosingPlatesGoMod4.tryGet());
      // PlatesGrownRun takes over when the plates are grown, then brings in the ring gasket;
      // RingGrownRun completes Step2.
      s.Scaling1->LerpComplete.Add(this, &Module4::OnlerpcompleteforClosingPlate);
      break;
    case Step3: {  // a look at the locking bars
      co_await Wait(2000);
      co_await Say(s, v.BMI_9);
      // Pointers to the references in sim, not to the highlighters themselves, so each one is
      // resolved afresh after the wait instead of being held across it.
      const Ref<ObjectHighlighter>* bars[] = {&s.OHLockingBar1, &s.OHLockingBar2, &s.OHLockingBar3,
                                              &s.OHLockingBar4, &s.OHLockingBar5, &s.OHLockingBar6};
      for (const Ref<ObjectHighlighter>* b : bars) Pulse(b->tryGet());
      co_await Wait(2000);
      for (const Ref<ObjectHighlighter>* b : bars) Stop(b->tryGet());
      co_await Say(s, v.BMI_10);
      Chime();
      Complete();
      break;
    }
    case Step4: {  // the whole insert into the manway
      Show(s.ManwayINsertGO);
      CheckColliderOFF(s.ManwayInsert1.tryGet());
      CheckColliderOFF(s.ManwayInsert2.tryGet());
      // Where the insert is shown, over the joined halves: they are hung under it as they lie
      // there, though it may have been taken up in the meantime.
      const Laid laid = LaidAt(FirstChild(s.ManwayINsertGO.tryGet()));
      co_await Wait(2000);
      co_await Say(s, v.BMI_11);
      // Looked up after the pauses: `laid` tells where the mount was, `mount` is where it is now.
      // HangUnder uses both, so the halves, nuts, bolts and gasket follow a mount that was moved
      // meanwhile.
      Node* mount = FirstChild(s.ManwayINsertGO.tryGet());
      for (Node* n : {s.ManwayInsert1.tryGet(), s.ManwayInsert2.tryGet(), s.NUtsMod4GO.tryGet(), s.BoltsGo.tryGet(),
                      s.PreCutGasketMod4.tryGet()})
        HangUnder(n, mount, laid);
      Show(s.SnapZoneOfManwayInsertWhole);
      Pulse(s.OHCompleteManwayInsert.tryGet());
      Show(s.HMCSZManywayComplete);
      // InsertInRun completes the stage once the insert is in its zone.
      s.SZManwayInsertComplete->Snapped.Add(this, &Module4::ManwayInsertCompleteSnapped);
      break;
    }
    case Step5:  // the film, then the locking bar
      Chime();
      co_await Wait(2000);
      Hide(s.SnapZoneOfManwayInsertWhole);
      Show(s.ManwayINsertGO);
      co_await Wait(2000);
      CrewTeleporter(s, s.SixthPosition.tryGet());
      co_await Wait(2000);
      co_await Say(s, v.BMI_12);
      co_await Wait(2000);
      co_await Say(s, v.BMI_13);
      co_await Wait(2000);
      // The film plays as its panel is shown.
      Show(s.UIVideoPanelMOD4);
      // Two more handlers follow before the stage is over: FilmSeenRun puts the film away and
      // listens to the locking bar, and BarTurnedRun completes.
      s.UIVideoLB->loopPoint.Add(this, &Module4::UIVideoComplete);
      break;
    case Step6:  // the split keys
      // Takes back the CheckColliderON that FilmSeenRun gave the bar joint for the turning.
      CheckColliderOFF(s.LockingBarJoint.tryGet());
      Chime();
      co_await Wait(2000);
      co_await Say(s, v.BMI_15);
      s.splitKeysGrown = {s.SplitKey1II, s.Splitkey2II};
      Grow(s.splitKeysGrown);
      s.Scaling1->LerpComplete.Add(this, &Module4::OnLerpCompleteSplitKeys);
      break;
    case Step7: {  // the cloth: the walkthrough rests here
      co_await Say(s, v.BMI_17);
      Node* c = s.ClothObj.tryGet();
      c->SetActive(true);
      c->SetPosition({-0.509f, 10.428f, -0.718f});
      c->SetRotation(Quat(1, 0, 0, 0));
      break;
    }
    default:
      break;
  }
}

// ---- the halves, the gasket, the bolts and the nuts ----

Routine Module4::HalvesGrownRun() {
  VandryReactor_Sim& s = *sim;
  // Has to happen before the gasket grows below. The same event reports the end of that growth
  // too, and would start this routine a second time.
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnLerpComplete);
  co_await Say(s, s.shared().BMI_3);
  Show(s.PreCutGasketMod4);
  Grow(s.PreCutGasketMod4.tryGet());
  s.Scaling1->LerpComplete.Add(this, &Module4::Onlerpcompleteforgasket);
}

Routine Module4::GasketGrownRun() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::Onlerpcompleteforgasket);
  log().Info("LerpComplete");
  Play(s.PreCutGasketMod4Anim);
  co_await Wait(1000);
  co_await Say(s, s.shared().BMI_4);
  // As a child of the first half's own child, the gasket travels with that half when the trainee
  // carries it to its zone.
  Reparent(s.PreCutGasketMod4.tryGet(), FirstChild(s.ManwayInsert1.tryGet()));
  Show(s.SZManwayInsert1Mod4);
  Show(s.SZManwayInsert2Mod4);
  Show(s.HMCManWayInsert1);
  Show(s.HMCManWayInsert2);
  Pulse(s.OHMaywayInsert1.tryGet());
  CheckColliderOFF(s.ManwayInsert2.tryGet());
  CheckColliderON(s.ManwayInsert1.tryGet());
  // Both zones are visible, but only the first has a listener and only the first half has been
  // switched on, so the halves go in one after the other.
  s.SZManwayInsert1->Snapped.Add(this, &Module4::ManwayInsert1Snapped);
}

void Module4::ManwayInsert1Snapped(Ref<Node>) {
  VandryReactor_Sim& s = *sim;
  CheckColliderON(s.ManwayInsert2.tryGet());
  Stop(s.OHMaywayInsert1.tryGet());
  Chime();
  Hide(s.HMCManWayInsert1);
  s.SZManwayInsert1->Snapped.Remove(this, &Module4::ManwayInsert1Snapped);
  Pulse(s.OHManwayInsert2.tryGet());
  // The second zone gets its listener only now, after the first has given up its own;
  // SecondHalfInRun continues from there.
  s.SZManwayInsert2->Snapped.Add(this, &Module4::ManWayInsert2Snapped);
}

Routine Module4::SecondHalfInRun() {
  VandryReactor_Sim& s = *sim;
  CheckColliderOFF(s.ManwayInsert1.tryGet());
  CheckColliderOFF(s.ManwayInsert2.tryGet());
  Stop(s.OHManwayInsert2.tryGet());
  Chime();
  Hide(s.HMCManWayInsert2);
  // Removed before the spoken line, so that a repeated snap during it cannot grow the nuts twice.
  s.SZManwayInsert2->Snapped.Remove(this, &Module4::ManWayInsert2Snapped);
  co_await Say(s, s.shared().BMI_5);
  Show(s.BoltsGo);
  Show(s.NUtsMod4GO);
  Grow(s.NutsMod4);
  s.Scaling1->LerpComplete.Add(this, &Module4::OnLerpCompleteNuts);
}

Routine Module4::NutsGrownRun() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnLerpCompleteNuts);
  Hide(s.SZManwayInsert1Mod4);
  Hide(s.SZManwayInsert2Mod4);
  Show(s.ManwayInsert1);
  Show(s.ManwayInsert2);
  Play(s.NutsAnimMods4);
  Play(s.BoltsAnimMod4);
  co_await Say(s, s.shared().BMI_6);
  // End of the chain that Run began in Step1.
  Complete();
}

// ---- the closing plates and the ring gasket ----

Routine Module4::PlatesGrownRun() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnlerpcompleteforClosingPlate);
  Chime();
  Pulse(s.OHClosingPlatesMod4.tryGet());
  CheckColliderON(s.ClosingPlatesGoMod4.tryGet());
  co_await Wait(1000);
  Stop(s.OHClosingPlatesMod4.tryGet());
  Play(s.ClosingPlateMod4Anim);
  co_await Wait(1000);
  Chime();
  co_await Wait(1000);
  co_await Say(s, s.shared().BMI_8);
  Show(s.RingGAsketGOMod4);
  Grow(s.RingGAsketGOMod4.tryGet());
  // The same scaler serves the ring, which is why the plates' handler was taken off at the top of
  // this routine.
  s.Scaling1->LerpComplete.Add(this, &Module4::OnlerpcompleteforRingPlate);
}

Routine Module4::RingGrownRun() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnlerpcompleteforRingPlate);
  Chime();
  CheckColliderON(s.RingGAsketGOMod4.tryGet());
  Pulse(s.OHRingGasketMOd4.tryGet());
  co_await Wait(3000);
  Stop(s.OHRingGasketMOd4.tryGet());
  co_await Wait(2000);
  Play(s.RingGasketMod4Anim);
  co_await Wait(3000);
  Chime();
  Complete();
}

// ---- the whole insert, the film and the locking bar ----

Routine Module4::InsertInRun() {
  VandryReactor_Sim& s = *sim;
  // Off before the first wait: a second snap (taken out and dropped in again) must not complete
  // the stage twice.
  s.SZManwayInsertComplete->Snapped.Remove(this, &Module4::ManwayInsertCompleteSnapped);
  CheckColliderOFF(s.ManWayInsertWhole_Cube.tryGet());
  Stop(s.OHCompleteManwayInsert.tryGet());
  Chime();
  co_await Say(s, s.shared().BMI_12_Extra);
  Chime();
  Play(s.ManywayLerpDownAnim);
  // The lowering animation is started but not awaited, so the stage completes while it may still
  // be playing.
  Complete();
}

Routine Module4::FilmSeenRun() {
  VandryReactor_Sim& s = *sim;
  // Off before the first wait: a looping film passes its end again while it is still shown.
  s.UIVideoLB->loopPoint.Remove(this, &Module4::UIVideoComplete);
  co_await Wait(2000);
  Hide(s.UIVideoPanelMOD4);
  co_await Wait(2000);
  co_await Say(s, s.shared().BMI_14);
  Pulse(s.OHLockingBar3.tryGet());
  // The insert, the plates and the gasket are switched off before the bar joint is switched on,
  // leaving the joint as the part to work with.
  CheckColliderOFF(s.ManWayInsertWhole_Cube.tryGet());
  CheckColliderOFF(s.ClosingPlatesGoMod4.tryGet());
  CheckColliderOFF(s.PreCutGasketMod4.tryGet());
  CheckColliderON(s.LockingBarJoint.tryGet());
  s.LockingBarMovable1->StepValueChanged.Add(this, &Module4::LockingBarFixed);
}

Routine Module4::BarTurnedRun(float stepValue) {
  // Any value but 4 returns before anything is touched, and the handler stays subscribed: a report
  // of 3 changes nothing, the next one of 4 goes on.
  if (stepValue != 4) co_return;
  VandryReactor_Sim& s = *sim;
  Chime();
  Stop(s.OHLockingBar3.tryGet());
  // Taken off before the wait of 3000, or turning the bar away and back to 4 in that time would
  // complete the stage twice.
  s.LockingBarMovable1->StepValueChanged.Remove(this, &Module4::LockingBarFixed);
  log().Info("IT TURNED");
  co_await Wait(3000);
  for (const Ref<ClipPlayer>* a : {&s.LB1Anim, &s.LB2Anim, &s.LB3Anim, &s.LB4Anim, &s.LB5Anim}) Play(*a);
  Complete();
  // The bar is released after Complete, and only if something still holds it.
  if (Interactable* bar = s.LockingBarIF.tryGet(); bar && bar->grabbingInteractor()) bar->Ungrab(0);
}

// ---- the split keys ----

Routine Module4::KeysGrownRun() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnLerpCompleteSplitKeys);
  Chime();
  co_await Say(s, s.shared().BMI_16);
  Show(s.SZSP1);
  Show(s.SZSP2);
  Pulse(s.OHSP1.tryGet());
  Show(s.HMCSP1);
  // The keys go in one by one: SK1Snapped opens the way for the second key by subscribing
  // SK2Snapped.
  s.SZSplitkey1->Snapped.Add(this, &Module4::SK1Snapped);
}

void Module4::SK1Snapped(Ref<Node>) {
  VandryReactor_Sim& s = *sim;
  Chime();
  Stop(s.OHSP1.tryGet());
  Hide(s.HMCSP1);
  Show(s.HMCSP2);
  s.SZSplitkey1->Snapped.Remove(this, &Module4::SK1Snapped);
  Pulse(s.OHSP2.tryGet());
  s.SZSplitkey2->Snapped.Add(this, &Module4::SK2Snapped);
}

void Module4::SK2Snapped(Ref<Node>) {
  VandryReactor_Sim& s = *sim;
  Chime();
  Stop(s.OHSP2.tryGet());
  Hide(s.HMCSP2);
  s.SZSplitkey2->Snapped.Remove(this, &Module4::SK2Snapped);
  s.splitKeyPartsGrown = {s.GOSP1, s.GOSP2, s.GOSP3, s.GOSP4};
  Grow(s.splitKeyPartsGrown);
  // One growth remains after both keys are in, and its end completes Step6.
  s.Scaling1->LerpComplete.Add(this, &Module4::OnLerpCompleteSplitKeysGO);
}

void Module4::OnLerpCompleteSplitKeysGO() {
  VandryReactor_Sim& s = *sim;
  s.Scaling1->LerpComplete.Remove(this, &Module4::OnLerpCompleteSplitKeysGO);
  Chime();
  Complete();
}

}  // namespace mw

MW_REGISTER(mw::Module4)
