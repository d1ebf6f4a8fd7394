/*
 * Runs a voice-guided training module in which a quench ring, insert body and swirl are assembled
 * in a reactor and the place is wiped clean. A step's OnEnter starts its internal steps, and
 * OnInternalStepEnter hands the index to a Run coroutine that narrates, shows and animates parts.
 * Run then either calls Complete itself, for scenes that play on their own, or adds a listener and
 * ends, leaving a snap, touch, grab or wipe handler to call Complete. Handlers remove their
 * listener and tidy up before completing, and OnInternalStepComplete does the clearing that
 * belongs to a finished internal step. The steps share the scene objects held by sim, so a later
 * step builds on what earlier ones left shown, hidden or switched off.
 */
#include "sims/reactor/module05/module5.h"

#include "engine/animation/tween.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {

// The three tween helpers skip a null node, so a caller can pass tryGet() straight in. Durations
// are in seconds, while the waits beside them count in thousandths: a 1.5 tween is matched by
// Wait(1500). The helper returns at once, so a caller that needs the motion finished must wait for
// it.
void TurnLocal(Node* n, Vec3 euler, double seconds) {
  if (n) TweensOf(*n).Turn(*n, euler, seconds, Coords::Local).BindTo(*n);
}
void MoveLocal(Node* n, Vec3 to, double seconds) {
  if (n) TweensOf(*n).Move(*n, to, seconds, Coords::Local).BindTo(*n);
}
// Differs from MoveLocal in leaving the coordinate argument at its default, so the target is not
// relative to the parent.
void MoveWorld(Node* n, Vec3 to, double seconds) {
  if (n) TweensOf(*n).Move(*n, to, seconds).BindTo(*n);
}
// Resolves each Ref at the moment of the call, so the list itself holds no raw pointers between a
// PulseAll and the StopAll that ends it.
template <class C>
void PulseAll(const std::vector<Ref<C>>& list) {
  for (const Ref<C>& h : list) Pulse(h.tryGet());
}
template <class C>
void StopAll(const std::vector<Ref<C>>& list) {
  for (const Ref<C>& h : list) Stop(h.tryGet());
}
// Grows the object that carries the highlighter, not the highlighter component, so the list of
// highlighters doubles as the list of parts to bring in.
void GrowEach(const std::vector<Ref<ObjectHighlighter>>& list) {
  for (const Ref<ObjectHighlighter>& h : list) Grow(ObjectOf(h));
}
void ShowEach(const std::vector<Ref<ObjectHighlighter>>& list) {
  for (const Ref<ObjectHighlighter>& h : list) Show(h);
}
// Acts on one given collider component and tolerates null. SetCollider below is the other route:
// it takes a node and lets the sim decide what to switch.
void Switch(Collider* c, bool on) {
  if (c) c->SetEnabled(on);
}

}  // namespace

// ---- what the steps share ----

void Module5Step::PlayGrabSFX(Ref<Interactor>) { Effect(*sim, sim->grabbed_sfx); }
// Goes through the sim's own on and off calls instead of touching the node, so collider changes
// made by the steps follow one path.
void Module5Step::SetCollider(Node* object, bool on) {
  if (on)
    sim->CheckColliderON(object);
  else
    sim->CheckColliderOFF(object);
}
void Module5Step::Play(const Ref<AudioClip>& clip) { Voice(*sim, clip); }
// Must be balanced by RemoveGrabSound on the same step object, since the listener is identified by
// this and the method. For round parts TidyPart does the removal; the joined ring, insert body,
// swirl and cloth do it in their own handlers.
void Module5Step::AddGrabSound(InteractableEventSync* part) {
  if (part) part->Grabbed.Add(this, &Module5Step::PlayGrabSFX);
}
void Module5Step::RemoveGrabSound(InteractableEventSync* part) {
  if (part) part->Grabbed.Remove(this, &Module5Step::PlayGrabSFX);
}

namespace {
// What a module-5 snap handler does with its part once its own listener is gone: the reminder
// stops, the grab sound goes, the colliders go off, the placement sound plays on the voice
// channel, the ghost stops and goes, and the part can no longer be taken. `release` lets the
// hand that holds the part go of it first.
void TidyPart(Module5Step& step, VandryReactor_Module5& sim, const RoundPart& p, Node* snapped, bool release,
              void (Module5Step::*removeGrab)(InteractableEventSync*)) {
  // Runs for each part that lands, so the spoken reminder ends with the first part placed, not
  // with the last one.
  StopReminder(sim);
  (step.*removeGrab)(p.part);
  // Comes before the colliders and the grab are switched off, so the hand lets go while the part
  // is still in its normal state.
  if (release) ReleaseFromHand(p.part);
  // The zone may report no node; the part's own object then stands in, so the calls below still
  // have a target.
  Node* part = snapped ? snapped : ObjectOf(p.part);
  step.SetCollider(part, false);
  if (p.zone) step.SetCollider(&p.zone->node(), false);
  Voice(sim, sim.shared().PlaceMent_SE);
  Stop(p.zoneHighlighter);
  if (p.zoneHighlighter) p.zoneHighlighter->node().SetActive(false);
  Stop(p.partHighlighter);
  // The grab is turned off on the part and again on the node that snapped, because the two can be
  // different objects. The highlighters below are stopped on both for the same reason.
  SetGrab(p.part, false);
  SetGrabOn(part, false);
  FirstColliderOff(part);
  Stop(HighlighterOn(part));
  Stop(HighlighterOn(ObjectOf(p.part)));
}
}  // namespace

// ---- the start ----

void M5_Start::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M5_Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Only the first internal step needs the lobby set up; entering any other index leaves the scene
  // as it is.
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module5& s = *sim;
  // Filled by position, so the order of these values must follow the order of the fields in
  // StartSetup. The spawn points go in by address, not as a copy.
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(), s.MenuPositionLobbySpawnTansform.tryGet(),
                   s.TraineePositionOne.tryGet(),  s.TrainerLobbySpawnTansform.tryGet(),
                   &s.TraineeSpawnPointsForLobby,  s.StartButtonForTrainer.tryGet(),
                   s.PersistentMenu.tryGet(),      0};
  setup.lockWhilePlaced = true;
  setup.logRole = true;
  reactor::StartStep(*this, s, setup);
}

void M5_Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void M5_Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M5_S0_Introduction::ChecklistText() {
  // The reactor:: prefix is needed: inside this member function the plain name would find the
  // member itself, which hides the namespace function of the same name and takes no list.
  return reactor::ChecklistText({"Orientation is marked on the wall.", "Support legs of Quench Ring is clean",
                                 "Support ring of Quench Insert is clean",
                                 "Ladder and cables are not tangled and cannot interfere when hoisting"});
}

void M5_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPosition.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  SetDirtFade(sim->dirtMaterial);
  // Comes last, so the menu is in place and the dirt fade is set before the first internal step is
  // started.
  InitializeInternalSteps();
}

// The returned Routine is not kept, so the rest of the step learns that the script has ended
// through Complete() alone.
void M5_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

// Plays both scenes without waiting for any input from the trainee. An index other than the two
// named ones does nothing and does not complete.
Routine M5_S0_Introduction::Run(int step) {
  VandryReactor_Module5& s = *sim;
  if (step == SafetyChecklist) {
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPosition.tryGet());
    co_await Say(s, s.m5().Teleport_VO);
    // The voice line is awaited first, so people are told about the move before it happens. The
    // trainer goes to one fixed position and the trainees are given a list of spawn points.
    MultiplayerTeleporter(s, s.TrainerPositionOne.tryGet(), s.TraineeSpawnPointsForReactor1);
    co_await Wait(2000);
    co_await Say(s, s.m5().Bathtub_Quench_VO1);
    co_await Wait(1000);
    co_await Say(s, s.shared().SaftyUIVO);
    // Without a menu the checklist is skipped, but the timing and the completion below still run,
    // so the module does not stall here.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) {
      m->OpenSafetyChecklist();
      m->SetSafetyChecklistText(ChecklistText());
    }
    // The checklist stays up for a fixed time: 3000 before the chime plus 1000 after it gives
    // 4000, about four seconds. Completing then sends the menu back to the steps in
    // OnInternalStepComplete.
    co_await Wait(3000);
    Effect(s, s.shared().BB_Chime);
    co_await Wait(1000);
    Complete();
  } else if (step == FinishingUp) {
    co_await Say(s, s.m5().Bathtub_Quench_VO3);
    co_await Wait(1000);
    Complete();
  }
}

void M5_S0_Introduction::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == SafetyChecklist)
    if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
}

// ---- setting the quench ring ----

std::vector<RoundPart> M5_S1_Setting_Quench_Ring::Segments() const {
  // Builds the table afresh on every call, resolving the references at that moment, so Run,
  // Segment and OnInternalStepComplete can each ask for it without sharing stored pointers.
  const VandryReactor_Module5& s = *sim;
  auto entry = [&](size_t i) {
    // Guards against a highlighter list that is shorter than the ring: with three entries,
    // entry(3) gives null and the fourth segment simply has no part highlighter.
    return i < s.M5quenchRingObjHighlighters.size() ? s.M5quenchRingObjHighlighters[i].tryGet() : nullptr;
  };
  // The order here is a contract. Index i must mean the same segment in this table, in both
  // handler tables and in the flag table of Segment.
  return {{s.quenchRing1.tryGet(), s.quenchRing1SnapZone.tryGet(), entry(0), s.quenchRing1Highlighter.tryGet()},
          {s.quenchRing2.tryGet(), s.quenchRing2SnapZone.tryGet(), entry(1), s.quenchRing2Highlighter.tryGet()},
          {s.quenchRing3.tryGet(), s.quenchRing3SnapZone.tryGet(), entry(2), s.quenchRing3Highlighter.tryGet()},
          {s.quenchRing4.tryGet(), s.quenchRing4SnapZone.tryGet(), entry(3), s.quenchRing4Highlighter.tryGet()}};
}

void M5_S1_Setting_Quench_Ring::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // Cleared on entry so that the step can be run again. The snap listeners that set these flags
  // are added much later, after the waits and voice lines in Run, so no snap can be counted before
  // this line.
  ring1Snapped = ring2Snapped = ring3Snapped = ring4Snapped = false;
}

void M5_S1_Setting_Quench_Ring::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// ConnectRing prepares the four segments and then ends, leaving completion to the snap handlers.
// GasketsAndBolts needs no hands: it plays the flanges, bolts and nuts into place and completes
// itself.
Routine M5_S1_Setting_Quench_Ring::Run(int step) {
  using Self = M5_S1_Setting_Quench_Ring;
  VandryReactor_Module5& s = *sim;
  const Module5_Sound& m5 = s.m5();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == ConnectRing) {
    // Taken once, before the first wait, and kept in the coroutine across every wait below. The
    // parts and zones must therefore stay alive until the listeners have been added.
    const std::vector<RoundPart> segments = Segments();
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO4);
    for (const RoundPart& p : segments) SetShown(ObjectOf(p.part), true);
    // The segments are visible from here on but cannot be taken until the instruction has been
    // spoken. SetGrab(true) further down lifts the block.
    for (const RoundPart& p : segments) SetGrab(p.part, false);
    Play(fx.Introduction_SE);
    for (const RoundPart& p : segments) Grow(ObjectOf(p.part));
    co_await Wait(2000);
    co_await Say(s, m5.Bathtub_Quench_VO5);
    for (const RoundPart& p : segments) Show(Ref<SnapZoneSync>(p.zone));
    for (const RoundPart& p : segments) Show(Ref<ObjectHighlighter>(p.zoneHighlighter));
    for (const RoundPart& p : segments) Pulse(p.zoneHighlighter);
    // Awaited through Say, where other scenes start this sound with Play and carry on. The
    // segments become takeable only once it returns.
    co_await Say(s, fx.Blinking_SE);
    PulseAll(s.M5quenchRingObjHighlighters);
    for (const RoundPart& p : segments) AddGrabSound(p.part);
    for (const RoundPart& p : segments) SetGrab(p.part, true);
    // The reminder repeats the same instruction clip. Both of its timings come from ReminderEvery
    // on that clip, so changing the clip here means changing it in all three places.
    StartReminder(s, m5.Bathtub_Quench_VO5, ReminderEvery(m5.Bathtub_Quench_VO5), ReminderEvery(m5.Bathtub_Quench_VO5));
    // Listed in the order of Segments(), so handlers[2] belongs to the third ring segment. Segment
    // removes its listener through a table in the same order.
    void (Self::* handlers[])(Ref<Node>) = {&Self::OnQuenchRing1Snapped, &Self::OnQuenchRing2Snapped,
                                            &Self::OnQuenchRing3Snapped, &Self::OnQuenchRing4Snapped};
    // Listeners go on last, when the segments can be taken. A null zone is skipped, yet the step
    // completes only when four segments have reported, so each zone has to be present for the
    // trainee to get on.
    for (size_t i = 0; i < segments.size(); ++i)
      if (segments[i].zone) segments[i].zone->Snapped.Add(this, handlers[i]);
  } else if (step == GasketsAndBolts) {
    co_await Wait(2000);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO6);
    Show(s.flanges);
    Play(fx.Introduction_SE);
    GrowEach(s.M5FlangesObjHighlighters);
    co_await Wait(1500);
    Play(fx.Blinking_SE);
    PulseAll(s.M5FlangesObjHighlighters);
    co_await Wait(1500);
    // The pulse moves from the flanges to the places they belong, so the eye is led to the
    // destination before anything moves.
    StopAll(s.M5FlangesObjHighlighters);
    ShowEach(s.M5FlangeDestinationHighlighters);
    PulseAll(s.M5FlangeDestinationHighlighters);
    // Only the local Y is driven to zero over two seconds; X and Z stay as placed. The Wait(2000)
    // after it covers the whole motion, so the destination highlights vanish when the flanges have
    // arrived.
    if (Node* f = s.flanges.tryGet()) TweensOf(*f).MoveAxis(*f, Axis::Y, 0.0f, 2.0, Coords::Local).BindTo(*f);
    co_await Wait(2000);
    for (const Ref<ObjectHighlighter>& h : s.M5FlangeDestinationHighlighters) Hide(h);
    co_await Wait(500);
    co_await Say(s, m5.Bathtub_Quench_VO7);
    const std::vector<Node*> bolts = {s.quenchRingBolts1.tryGet(), s.quenchRingBolts2.tryGet(),
                                      s.quenchRingBolts3.tryGet(), s.quenchRingBolts4.tryGet()};
    for (Node* b : bolts) SetShown(b, true);
    Play(fx.Introduction_SE);
    GrowEach(s.M5QuenchBoltObjHighlighters);
    co_await Wait(1500);
    Play(fx.Blinking_SE);
    PulseAll(s.M5QuenchBoltObjHighlighters);
    co_await Wait(1500);
    StopAll(s.M5QuenchBoltObjHighlighters);
    // Bolts are seated by moving them to their parent's origin, so the parents must stand at the
    // final positions. The 1.0 second motion is covered by Wait(1000) before the nuts appear.
    for (Node* b : bolts) MoveLocal(b, Vec3(0), 1.0);
    co_await Wait(1000);
    const std::vector<Node*> nuts = {s.quenchRingNuts1.tryGet(), s.quenchRingNuts2.tryGet(), s.quenchRingNuts3.tryGet(),
                                     s.quenchRingNuts4.tryGet(), s.quenchRingNuts5.tryGet(), s.quenchRingNuts6.tryGet(),
                                     s.quenchRingNuts7.tryGet(), s.quenchRingNuts8.tryGet()};
    for (Node* n : nuts) SetShown(n, true);
    Play(fx.Introduction_SE);
    GrowEach(s.M5QuenchNutsObjHighlighters);
    co_await Wait(1500);
    Play(fx.Blinking_SE);
    PulseAll(s.M5QuenchNutsObjHighlighters);
    co_await Wait(1500);
    StopAll(s.M5QuenchNutsObjHighlighters);
    // Same seating as the bolts, to the parent's origin. The wait of 1500 leaves half a second
    // after the 1.0 second motion before the voice starts.
    for (Node* n : nuts) MoveLocal(n, Vec3(0), 1.0);
    co_await Wait(1500);
    co_await Say(s, m5.Bathtub_Quench_VO8);
    co_await Wait(1000);
    Complete();
  }
}

// Common end for the four snap handlers. The index i must be 0 to 3, as it picks the entry in
// Segments(), the listener to remove and the flag to set: i = 2 means the third segment,
// OnQuenchRing3Snapped and ring3Snapped.
void M5_S1_Setting_Quench_Ring::Segment(int i, Node* snapped) {
  using Self = M5_S1_Setting_Quench_Ring;
  static void (Self::* const handlers[])(Ref<Node>) = {&Self::OnQuenchRing1Snapped, &Self::OnQuenchRing2Snapped,
                                                       &Self::OnQuenchRing3Snapped, &Self::OnQuenchRing4Snapped};
  const RoundPart p = Segments()[static_cast<size_t>(i)];
  // Removed before the tidying, so the zone cannot report this segment a second time while its
  // state is being changed.
  if (p.zone) p.zone->Snapped.Remove(this, handlers[i]);
  TidyPart(*this, *sim, p, snapped, false, &Module5Step::RemoveGrabSound);
  // Goes further than TidyPart, which turns off the checked and first colliders; here the box
  // colliders of the segment go as well.
  SetBoxColliders(ObjectOf(p.part), false);
  bool* flags[] = {&ring1Snapped, &ring2Snapped, &ring3Snapped, &ring4Snapped};
  *flags[i] = true;
  // The flags make the order of placement free. Three calls find at least one flag unset and
  // return; the fourth completes the step.
  if (ring1Snapped && ring2Snapped && ring3Snapped && ring4Snapped) Complete();
}

void M5_S1_Setting_Quench_Ring::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The four zones are freed together once the ring is whole, instead of one at a time in Segment.
  if (a.CompletedStepIndex == ConnectRing) UnsnapAll(Segments());
}

// ---- installing the quench ring ----

std::vector<RoundPart> M5_S2_Installing_Quench_Ring::UBolts() const {
  // Exactly two entries, which Run relies on when it uses bolts[0] and bolts[1] without checking
  // the size.
  const VandryReactor_Module5& s = *sim;
  return {
      {s.ubolt1.tryGet(), s.ubolt1SnapZone.tryGet(), s.M5ubolt1ObjHighlighter.tryGet(), s.ubolt1Highlighter.tryGet()},
      {s.ubolt2.tryGet(), s.ubolt2SnapZone.tryGet(), s.M5ubolt2ObjHighlighter.tryGet(), s.ubolt2Highlighter.tryGet()}};
}

void M5_S2_Installing_Quench_Ring::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  ubolt1Snapped = ubolt2Snapped = false;
  VandryReactor_Module5& s = *sim;
  // The single segments stop taking part in collisions and the collider object of the joined ring
  // takes over, so from here on the ring behaves as one piece. The loop walks over addresses so
  // that no reference is copied.
  for (const auto* r : {&s.quenchRing1, &s.quenchRing2, &s.quenchRing3, &s.quenchRing4})
    SetBoxColliders(ObjectOf(*r), false);
  SetBoxColliders(s.parentRingColliderObject.tryGet(), true, false);
}

void M5_S2_Installing_Quench_Ring::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// PlaceRing and PlaceUBolts end with listeners attached and are completed by OnParentRingSnapped
// and UBolt. FinishingUp is narration and completes itself.
Routine M5_S2_Installing_Quench_Ring::Run(int step) {
  using Self = M5_S2_Installing_Quench_Ring;
  VandryReactor_Module5& s = *sim;
  const Module5_Sound& m5 = s.m5();
  const VandryReactor_Sounds& fx = s.shared();
  const std::vector<ObjectHighlighter*> ringGhosts = {
      s.parentRing1Highlighter.tryGet(), s.parentRing2Highlighter.tryGet(), s.parentRing3Highlighter.tryGet(),
      s.parentRing4Highlighter.tryGet()};
  if (step == PlaceRing) {
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO9);
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO10);
    // Swaps the assembled pieces for one joined ring. There is no wait between hiding the old
    // zones and segments, showing the joined ring and attaching its listener, so the routine
    // cannot pause with the swap half done.
    for (const auto* z :
         {&s.quenchRing1SnapZone, &s.quenchRing2SnapZone, &s.quenchRing3SnapZone, &s.quenchRing4SnapZone})
      Hide(*z);
    Show(s.parentRing);
    if (ObjectHighlighter* h = HighlighterOn(ObjectOf(s.parentRing))) {
      h->Init();
      Pulse(h);
    }
    for (const auto* r : {&s.quenchRing1, &s.quenchRing2, &s.quenchRing3, &s.quenchRing4}) Hide(*r);
    Hide(s.flanges);
    Hide(s.Bolts_Parent);
    Hide(s.Nuts_Parent);
    SetGrab(s.parentRing.tryGet(), true);
    Show(s.parentRingSnapZone);
    for (ObjectHighlighter* h : ringGhosts) SetShown(h ? &h->node() : nullptr, true);
    Play(fx.Blinking_SE);
    for (ObjectHighlighter* h : ringGhosts) Pulse(h);
    PulseAll(s.M5quenchRingObjHighlighters);
    AddGrabSound(s.parentRing.tryGet());
    StartReminder(s, m5.Bathtub_Quench_VO10, ReminderEvery(m5.Bathtub_Quench_VO10),
                  ReminderEvery(m5.Bathtub_Quench_VO10));
    if (SnapZoneSync* z = s.parentRingSnapZone.tryGet()) z->Snapped.Add(this, &Self::OnParentRingSnapped);
  } else if (step == PlaceUBolts) {
    const std::vector<RoundPart> bolts = UBolts();
    co_await Wait(1500);
    co_await Say(s, m5.Bathtub_Quench_VO11);
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO12);
    // The bolts follow the pattern used for the ring: shown and grown with the grab off, and
    // opened for grabbing after the second instruction.
    for (const RoundPart& p : bolts) SetShown(ObjectOf(p.part), true);
    Play(fx.Introduction_SE);
    for (const RoundPart& p : bolts) SetGrab(p.part, false);
    for (const RoundPart& p : bolts) Grow(ObjectOf(p.part));
    co_await Wait(1500);
    co_await Say(s, m5.Bathtub_Quench_VO13);
    Play(fx.Blinking_SE);
    for (const RoundPart& p : bolts) AddGrabSound(p.part);
    for (const RoundPart& p : bolts) SetGrab(p.part, true);
    for (const RoundPart& p : bolts) Show(Ref<SnapZoneSync>(p.zone));
    for (const RoundPart& p : bolts) Show(Ref<ObjectHighlighter>(p.zoneHighlighter));
    for (const RoundPart& p : bolts) Pulse(p.zoneHighlighter);
    for (const RoundPart& p : bolts) Pulse(p.partHighlighter);
    StartReminder(s, m5.Bathtub_Quench_VO13, ReminderEvery(m5.Bathtub_Quench_VO13),
                  ReminderEvery(m5.Bathtub_Quench_VO13));
    // The index order matches UBolts(): entry 0 reports to OnUbolt1Snapped and entry 1 to
    // OnUbolt2Snapped. UBolt depends on the same pairing when it removes them.
    if (bolts[0].zone) bolts[0].zone->Snapped.Add(this, &Self::OnUbolt1Snapped);
    if (bolts[1].zone) bolts[1].zone->Snapped.Add(this, &Self::OnUbolt2Snapped);
  } else if (step == FinishingUp) {
    co_await Wait(1500);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    co_await Say(s, m5.Bathtub_Quench_VO14);
    co_await Wait(1000);
    Complete();
  }
}

// The joined ring is a single object, so this handler does its own tidying without TidyPart and
// completes on one snap with no flags to check.
void M5_S2_Installing_Quench_Ring::OnParentRingSnapped(Ref<Node> snapped) {
  VandryReactor_Module5& s = *sim;
  InteractableEventSync* ring = s.parentRing.tryGet();
  RemoveGrabSound(ring);
  if (SnapZoneSync* z = s.parentRingSnapZone.tryGet())
    z->Snapped.Remove(this, &M5_S2_Installing_Quench_Ring::OnParentRingSnapped);
  Stop(HighlighterOn(ObjectOf(ring)));
  // The hand must let go here, since the ring it holds is hidden a few lines further down.
  ReleaseFromHand(ring);
  SetCollider(snapped.tryGet(), false);
  SetCollider(ObjectOf(s.parentRingSnapZone), false);
  StopReminder(s);
  Play(s.shared().PlaceMent_SE);
  // The ring that was carried is replaced by the combined ring already in its final place, so the
  // exact pose of the snapped one no longer matters.
  Hide(s.parentRingSnapZone);
  Show(s.M5CombinedParentRing);
  Hide(s.parentRing);
  // Last on purpose: completing hands over to the next internal step, which should find the
  // listeners, colliders and visibility already settled.
  Complete();
}

// Takes i = 0 or 1, where any value but 0 is treated as the second bolt by the listener and flag
// choices. Unlike the ring segments, the bolt is released from the hand during the tidying.
void M5_S2_Installing_Quench_Ring::UBolt(int i, Node* snapped) {
  using Self = M5_S2_Installing_Quench_Ring;
  const RoundPart p = UBolts()[static_cast<size_t>(i)];
  if (p.zone) p.zone->Snapped.Remove(this, i == 0 ? &Self::OnUbolt1Snapped : &Self::OnUbolt2Snapped);
  TidyPart(*this, *sim, p, snapped, true, &Module5Step::RemoveGrabSound);
  (i == 0 ? ubolt1Snapped : ubolt2Snapped) = true;
  if (ubolt1Snapped && ubolt2Snapped) Complete();
}

void M5_S2_Installing_Quench_Ring::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != PlaceUBolts) return;
  // Both zones are freed once the pair is in, and the nuts appear only then, so they are never
  // shown on a bolt that is still missing.
  UnsnapAll(UBolts());
  Show(sim->uboltNuts);
}

// ---- the quench insert body ----

std::vector<RoundPart> M5_S3_Installing_Quench_Insert_Body::Pieces() const {
  // The two halves of the insert, in the order that Piece and the listeners in PreInstall expect.
  const VandryReactor_Module5& s = *sim;
  return {{s.M5QuenchInsertInteractable1.tryGet(), s.M5QuenchInsertSnapzone1.tryGet(),
           s.M5QuenchInsertObjHighlighter1.tryGet(), s.M5QuenchInsertHighlighter1.tryGet()},
          {s.M5QuenchInsertInteractable2.tryGet(), s.M5QuenchInsertSnapzone2.tryGet(),
           s.M5QuenchInsertObjHighlighter2.tryGet(), s.M5QuenchInsertHighlighter2.tryGet()}};
}
// Holds the two keys placed by hand, numbers 1 and 3; AutoPlaceSplitKeys moves 2 and 4. Index 1 is
// therefore key 3, not key 2. The part highlighter is left null, so PlaceSplitKeys looks it up on
// the key object instead.
std::vector<RoundPart> M5_S3_Installing_Quench_Insert_Body::LowerKeys() const {
  const VandryReactor_Module5& s = *sim;
  return {{s.M5LowerSplitKeyInteractable1.tryGet(), s.M5LowerSplitKeySnapzone1.tryGet(), nullptr,
           s.M5LowerSplitKeyHighlighter1.tryGet()},
          {s.M5LowerSplitKeyInteractable3.tryGet(), s.M5LowerSplitKeySnapzone3.tryGet(), nullptr,
           s.M5LowerSplitKeyHighlighter3.tryGet()}};
}

void M5_S3_Installing_Quench_Insert_Body::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // One reset covers both pairs of flags, the insert halves and the split keys, as both are
  // counted within this step.
  InsertSnapped1 = InsertSnapped2 = M5LowerSplitKey1 = M5LowerSplitKey3 = false;
}

void M5_S3_Installing_Quench_Insert_Body::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Sets the material on both halves, skipping a missing renderer. RotateLockingBar makes the body
// transparent with it and FinishingUp restores the original, so the two calls belong together.
void M5_S3_Installing_Quench_Insert_Body::SetBodyMaterial(const Ref<Material>& m) {
  for (const auto* r : {&sim->M5quenchInsertParentRenderer1, &sim->M5quenchInsertParentRenderer2})
    if (Renderer* renderer = r->tryGet()) renderer->SetMaterial(m.tryGet());
}

// Internal steps alternate between hands-on and automatic. PreInstall, PlaceBody, RotateLockingBar
// and PlaceSplitKeys end with a listener attached; BoltTighten, AutoRotateLockingBar,
// AutoPlaceSplitKeys and FinishingUp call Complete themselves.
Routine M5_S3_Installing_Quench_Insert_Body::Run(int step) {
  using Self = M5_S3_Installing_Quench_Insert_Body;
  VandryReactor_Module5& s = *sim;
  const Module5_Sound& m5 = s.m5();
  const VandryReactor_Sounds& fx = s.shared();
  switch (step) {
    case PreInstall: {
      co_await Say(s, m5.Bathtub_Quench_VO15);
      co_await Wait(1000);
      Show(s.M5ArrowPointer);
      co_await Wait(1000);
      co_await Say(s, m5.Bathtub_Quench_VO16);
      Show(s.lowerGasket);
      Play(fx.Introduction_SE);
      Grow(s.lowerGasket.tryGet());
      co_await Wait(1500);
      Play(fx.Blinking_SE);
      Show(s.M5innerGasketObjHighlight);
      Pulse(s.M5innerGasketObjHighlight.tryGet());
      Pulse(s.M5lowerGasket.tryGet());
      co_await Wait(1500);
      Stop(s.M5lowerGasket.tryGet());
      // The motion takes 1.5 seconds and is covered by two waits, 1000 + 500. The target highlight
      // goes after the first, shortly before the gasket arrives, and the arrow after the second,
      // when it is in place.
      MoveAxis(s.lowerGasket.tryGet(), 1, 10.34f, 1.5);
      co_await Wait(1000);
      Hide(s.M5innerGasketObjHighlight);
      co_await Wait(500);
      Hide(s.M5ArrowPointer);
      co_await Say(s, m5.Bathtub_Quench_VO17);
      // Resolved here, not at the top, and kept for the rest of PreInstall. The halves appear now
      // but stay locked until the gaskets have been shown and the last instruction has been given.
      const std::vector<RoundPart> pieces = Pieces();
      for (const RoundPart& p : pieces) SetShown(ObjectOf(p.part), true);
      Play(fx.Introduction_SE);
      for (const RoundPart& p : pieces) SetGrab(p.part, false);
      for (const RoundPart& p : pieces) Grow(ObjectOf(p.part));
      co_await Wait(2000);
      co_await Say(s, m5.Bathtub_Quench_VO17_1);
      Show(s.M5QuenchInsertGaskets);
      Play(fx.Introduction_SE);
      Grow(s.M5QuenchInsertGaskets.tryGet());
      co_await Wait(1500);
      Play(fx.Blinking_SE);
      Pulse(s.M5QuenchInsertGasketHighlighter.tryGet());
      co_await Wait(1500);
      Stop(s.M5QuenchInsertGasketHighlighter.tryGet());
      // Seats the gaskets at their parent's origin. Of the two waits that follow, 1500 covers the
      // motion and 1000 is a pause before the voice.
      MoveLocal(s.M5QuenchInsertGaskets.tryGet(), Vec3(0), 1.5);
      co_await Wait(1500);
      co_await Wait(1000);
      co_await Say(s, m5.Bathtub_Quench_VO17_2);
      for (const RoundPart& p : pieces) AddGrabSound(p.part);
      for (const RoundPart& p : pieces) SetGrab(p.part, true);
      for (const RoundPart& p : pieces) Show(Ref<SnapZoneSync>(p.zone));
      for (const RoundPart& p : pieces) Show(Ref<ObjectHighlighter>(p.zoneHighlighter));
      for (const RoundPart& p : pieces) Pulse(p.zoneHighlighter);
      Play(fx.Blinking_SE);
      for (const RoundPart& p : pieces) Pulse(p.partHighlighter);
      StartReminder(s, m5.Bathtub_Quench_VO17_2, ReminderEvery(m5.Bathtub_Quench_VO17_2),
                    ReminderEvery(m5.Bathtub_Quench_VO17_2));
      // Entry 0 and entry 1 must keep the order of Pieces(), since Piece removes the listener by
      // the same index.
      if (pieces[0].zone) pieces[0].zone->Snapped.Add(this, &Self::OnInsertSnapped1);
      if (pieces[1].zone) pieces[1].zone->Snapped.Add(this, &Self::OnInsertSnapped2);
      break;
    }
    case BoltTighten: {
      co_await Wait(1500);
      Effect(s, fx.BB_Chime);
      co_await Wait(1000);
      co_await Say(s, m5.Bathtub_Quench_VO17_3);
      Show(s.M5ArrowPointerNutBolt);
      // The joined insert takes the place of the two halves. It is locked at once, because it must
      // not be carried off while washers, bolts and nuts are being added; PlaceBody unlocks it.
      Show(s.M5QuenchInsertParentInteractable);
      SetGrab(s.M5QuenchInsertParentInteractable.tryGet(), false);
      Hide(s.M5QuenchInsertInteractable1);
      Hide(s.M5QuenchInsertInteractable2);
      for (const Ref<ObjectHighlighter>& h : s.M5BodyWashers) {
        Show(h);
        Grow(ObjectOf(h));
        Pulse(h.tryGet());
      }
      co_await Wait(1500);
      StopAll(s.M5BodyWashers);
      Play(fx.Introduction_SE);
      for (const Ref<ObjectHighlighter>& h : s.M5BodyBolts) {
        Show(h);
        Grow(ObjectOf(h));
      }
      co_await Wait(1500);
      PulseAll(s.M5BodyBolts);
      Play(fx.Blinking_SE);
      co_await Wait(1500);
      StopAll(s.M5BodyBolts);
      co_await Wait(1000);
      Play(fx.PlaceMent_SE);
      // The bolts move as one group to a fixed local position. The nuts use the same numbers
      // later, so both targets need changing together if the model moves. A 1.5 second motion
      // against Wait(2000) leaves half a second of rest.
      MoveLocal(s.M5BodyBoltsObject.tryGet(), Vec3(-0.013f, -10.94f, 0.0093f), 1.5);
      co_await Wait(2000);
      Play(fx.Introduction_SE);
      for (const Ref<ObjectHighlighter>& h : s.M5BodyNuts) {
        Show(h);
        Grow(ObjectOf(h));
      }
      co_await Wait(1500);
      PulseAll(s.M5BodyNuts);
      Play(fx.Blinking_SE);
      co_await Wait(1500);
      StopAll(s.M5BodyNuts);
      co_await Wait(1000);
      Play(fx.PlaceMent_SE);
      MoveLocal(s.M5BodyNutsObject.tryGet(), Vec3(-0.013f, -10.94f, 0.0093f), 1.5);
      co_await Wait(2000);
      Hide(s.M5ArrowPointerNutBolt);
      Complete();
      break;
    }
    case PlaceBody: {
      co_await Wait(1500);
      co_await Say(s, m5.Bathtub_Quench_VO18);
      Show(s.M5LowerLockingBarOpenIndicator);
      co_await Wait(1000);
      Play(fx.Blinking_SE);
      // The second highlighter is looked up on the drive object itself and pulses with the others,
      // but it is left out of the show and hide loops, as the drive has to remain for the trainee
      // to touch later.
      const std::vector<ObjectHighlighter*> bars = {
          s.M5QuenchInsertLockbarHighligter1.tryGet(), HighlighterOn(ObjectOf(s.M5InnerlockingBarDrive)),
          s.M5QuenchInsertLockbarHighligter3.tryGet(), s.M5QuenchInsertLockbarHighligter4.tryGet()};
      for (const auto* h : {&s.M5QuenchInsertLockbarHighligter1, &s.M5QuenchInsertLockbarHighligter3,
                            &s.M5QuenchInsertLockbarHighligter4})
        Show(*h);
      for (ObjectHighlighter* h : bars) Pulse(h);
      co_await Wait(1500);
      // Pulses are stopped before the highlighters are hidden, so none is left pulsing when it is
      // shown again.
      for (ObjectHighlighter* h : bars) Stop(h);
      for (const auto* h : {&s.M5QuenchInsertLockbarHighligter1, &s.M5QuenchInsertLockbarHighligter3,
                            &s.M5QuenchInsertLockbarHighligter4})
        Hide(*h);
      Hide(s.M5LowerLockingBarOpenIndicator);
      co_await Wait(1000);
      co_await Say(s, m5.Bathtub_Quench_VO19);
      // From here the joined body can be carried. This ends the lock set in BoltTighten.
      InteractableEventSync* body = s.M5QuenchInsertParentInteractable.tryGet();
      AddGrabSound(body);
      SetGrab(body, true);
      Play(fx.Blinking_SE);
      Pulse(s.M5QuenchInsertParentObjHighlighter1.tryGet());
      Pulse(s.M5QuenchInsertParentObjHighlighter2.tryGet());
      Show(s.M5QuenchInsertParentSnapzone);
      Show(s.M5QuenchInsertParentHighlighter1);
      Show(s.M5QuenchInsertParentHighlighter2);
      Pulse(s.M5QuenchInsertParentHighlighter1.tryGet());
      Pulse(s.M5QuenchInsertParentHighlighter2.tryGet());
      StartReminder(s, m5.Bathtub_Quench_VO19, ReminderEvery(m5.Bathtub_Quench_VO19),
                    ReminderEvery(m5.Bathtub_Quench_VO19));
      if (SnapZoneSync* z = s.M5QuenchInsertParentSnapzone.tryGet()) z->Snapped.Add(this, &Self::OnBodySnapped);
      break;
    }
    case RotateLockingBar: {
      co_await Wait(1500);
      // The two reactor colliders trade roles before people are moved to the lower position.
      // FinishingUp trades them back before it moves everyone up again.
      Switch(s.ReactorMiddlle.tryGet(), false);
      Switch(s.ReactorMiddlleSlightlyBelow.tryGet(), true);
      co_await Say(s, m5.Teleport_VO);
      // The trainer takes the first point in the list, which is also handed over as the list for
      // the trainees. An empty list gives a null target instead of an out-of-range access.
      Node* below = s.slightlyBelowCenterOfBathtub.empty() ? nullptr : s.slightlyBelowCenterOfBathtub[0].tryGet();
      MultiplayerTeleporter(s, below, s.slightlyBelowCenterOfBathtub);
      // Follows the teleport, so the body turns transparent when people are already at the lower
      // position, from where they need to see the locking bars.
      SetBodyMaterial(s.quenchInsertTransparent);
      co_await Say(s, m5.Bathtub_Quench_VO20);
      Show(s.UIPanelVideo);
      co_await Wait(5000);
      co_await Say(s, m5.Bathtub_Quench_VO21);
      Show(s.M5LowerLockingBarDirection);
      Pulse(HighlighterOn(ObjectOf(s.M5InnerlockingBarDrive)));
      Play(fx.Blinking_SE);
      // The body and the split keys give up their colliders and the drive gains its own, so a
      // reaching hand meets the drive and not the parts around it. AutoRotateLockingBar gives the
      // split keys their colliders back.
      SetBoxColliders(ObjectOf(s.quenchInsertBody), false);
      for (const Ref<Collider>& c : s.M5LowerSplitKeyColliders) Switch(c.tryGet(), false);
      SetBoxColliders(ObjectOf(s.M5InnerlockingBarDrive), true);
      // A touch is enough here; the bar is not grabbed or snapped. The listener removes itself in
      // OnInnerLockingBarTouched.
      if (InteractableEventSync* bar = s.M5InnerlockingBarDrive.tryGet())
        bar->Touched.Add(this, &Self::OnInnerLockingBarTouched);
      break;
    }
    case AutoRotateLockingBar: {
      co_await Wait(1000);
      Stop(s.lowerBar2Highlighter.tryGet());
      co_await Wait(1500);
      Play(fx.Blinking_SE);
      // The trainee has turned one bar by touch, and the script now turns the other three. The
      // reference to each highlighter is needed twice, to show the object and to pulse the
      // component.
      for (const auto* h : {&s.lowerBar1Highlighter, &s.lowerBar3Highlighter, &s.lowerBar4Highlighter}) {
        Show(*h);
        Pulse(h->tryGet());
      }
      co_await Wait(500);
      TurnLocal(s.M5LowerBar1.tryGet(), Vec3(0, 360, 0), 1.5);
      TurnLocal(s.M5LowerBar3.tryGet(), Vec3(0, 180, 0), 1.5);
      TurnLocal(s.M5LowerBar4.tryGet(), Vec3(0, 270, 0), 1.5);
      // Matches the 1.5 second turns, so the video panel and the highlights go away once the bars
      // have come to rest.
      co_await Wait(1500);
      Hide(s.UIPanelVideo);
      SetBoxColliders(ObjectOf(s.M5InnerlockingBarDrive), false);
      for (const auto* h : {&s.lowerBar1Highlighter, &s.lowerBar3Highlighter, &s.lowerBar4Highlighter}) {
        Stop(h->tryGet());
        Hide(*h);
      }
      for (const Ref<Collider>& c : s.M5LowerSplitKeyColliders) Switch(c.tryGet(), true);
      Effect(s, fx.BB_Chime);
      co_await Wait(2000);
      Complete();
      break;
    }
    case PlaceSplitKeys: {
      const std::vector<RoundPart> keys = LowerKeys();
      co_await Wait(1500);
      co_await Say(s, m5.Bathtub_Quench_VO22);
      Play(fx.Introduction_SE);
      for (const RoundPart& p : keys) SetShown(ObjectOf(p.part), true);
      for (const RoundPart& p : keys) SetGrab(p.part, false);
      for (const RoundPart& p : keys) Grow(ObjectOf(p.part));
      co_await Wait(2000);
      co_await Say(s, m5.Bathtub_Quench_VO23);
      Play(fx.Blinking_SE);
      for (const RoundPart& p : keys) AddGrabSound(p.part);
      for (const RoundPart& p : keys) SetGrab(p.part, true);
      // Looked up on the key object because LowerKeys() carries no part highlighter.
      for (const RoundPart& p : keys) Pulse(HighlighterOn(ObjectOf(p.part)));
      for (const RoundPart& p : keys) Show(Ref<SnapZoneSync>(p.zone));
      for (const RoundPart& p : keys) Pulse(p.zoneHighlighter);
      StartReminder(s, m5.Bathtub_Quench_VO23, ReminderEvery(m5.Bathtub_Quench_VO23),
                    ReminderEvery(m5.Bathtub_Quench_VO23));
      // keys[1] is key 3, hence the handler with that number.
      if (keys[0].zone) keys[0].zone->Snapped.Add(this, &Self::OnInnerSplitSnapped1);
      if (keys[1].zone) keys[1].zone->Snapped.Add(this, &Self::OnInnerSplitSnapped3);
      break;
    }
    case AutoPlaceSplitKeys: {
      co_await Wait(1000);
      Show(s.AutolowerSplitKey2);
      Show(s.AutolowerSplitKey4);
      Play(fx.Introduction_SE);
      Grow(s.AutolowerSplitKey2.tryGet());
      Grow(s.AutolowerSplitKey4.tryGet());
      co_await Wait(2000);
      Play(fx.Blinking_SE);
      Show(s.lowerSplitKey2Highlighter);
      Show(s.lowerSplitKey4Highlighter);
      Pulse(s.lowerSplitKey2Highlighter.tryGet());
      Pulse(s.lowerSplitKey4Highlighter.tryGet());
      co_await Wait(1500);
      // Each key has its own fixed local target. The 1.5 second motion ends half a second before
      // the highlighters are stopped and the step completes.
      MoveLocal(s.AutolowerSplitKey2.tryGet(), Vec3(0.0417f, 11.0186f, -0.2991f), 1.5);
      MoveLocal(s.AutolowerSplitKey4.tryGet(), Vec3(-0.0084f, 11.0189f, 0.3419f), 1.5);
      co_await Wait(2000);
      Stop(s.lowerSplitKey2Highlighter.tryGet());
      Stop(s.lowerSplitKey4Highlighter.tryGet());
      Complete();
      break;
    }
    case FinishingUp: {
      co_await Wait(1500);
      co_await Say(s, m5.Bathtub_Quench_VO24);
      // Undoes what RotateLockingBar set up, in the same order: colliders first, then the spoken
      // notice and the teleport, then the body material.
      Switch(s.ReactorMiddlle.tryGet(), true);
      Switch(s.ReactorMiddlleSlightlyBelow.tryGet(), false);
      co_await Say(s, m5.Teleport_VO);
      MultiplayerTeleporter(s, s.TrainerPositionOne.tryGet(), s.TraineeSpawnPointsForReactor1);
      SetBodyMaterial(s.quenchInsertOriginal);
      co_await Wait(1000);
      Complete();
      break;
    }
    default:
      break;
  }
}

// Releases the hand from the half it holds, then counts it. Whichever half comes second completes
// PreInstall.
void M5_S3_Installing_Quench_Insert_Body::Piece(int i, Node* snapped) {
  using Self = M5_S3_Installing_Quench_Insert_Body;
  const RoundPart p = Pieces()[static_cast<size_t>(i)];
  if (p.zone) p.zone->Snapped.Remove(this, i == 0 ? &Self::OnInsertSnapped1 : &Self::OnInsertSnapped2);
  TidyPart(*this, *sim, p, snapped, true, &Module5Step::RemoveGrabSound);
  (i == 0 ? InsertSnapped1 : InsertSnapped2) = true;
  if (InsertSnapped1 && InsertSnapped2) Complete();
}

// Handles the joined body as one object, so it repeats by hand the work that TidyPart does for
// round parts and adds the second pair of highlighters.
void M5_S3_Installing_Quench_Insert_Body::OnBodySnapped(Ref<Node> snapped) {
  VandryReactor_Module5& s = *sim;
  InteractableEventSync* body = s.M5QuenchInsertParentInteractable.tryGet();
  RemoveGrabSound(body);
  if (SnapZoneSync* z = s.M5QuenchInsertParentSnapzone.tryGet())
    z->Snapped.Remove(this, &M5_S3_Installing_Quench_Insert_Body::OnBodySnapped);
  SetCollider(snapped.tryGet(), false);
  SetCollider(ObjectOf(s.M5QuenchInsertParentSnapzone), false);
  StopReminder(s);
  Play(s.shared().PlaceMent_SE);
  for (const auto* h : {&s.M5QuenchInsertParentObjHighlighter1, &s.M5QuenchInsertParentObjHighlighter2,
                        &s.M5QuenchInsertParentHighlighter1, &s.M5QuenchInsertParentHighlighter2})
    Stop(h->tryGet());
  // The zone lets go here, inside the handler, and is hidden afterwards in OnInternalStepComplete.
  // The grab is turned off right after, so the freed body cannot be taken.
  Unsnap(s.M5QuenchInsertParentSnapzone.tryGet());
  SetGrab(body, false);
  FirstColliderOff(ObjectOf(body));
  Stop(HighlighterOn(ObjectOf(body)));
  SetBoxColliders(ObjectOf(body), false);
  Hide(s.M5QuenchInsertParentHighlighter1);
  Hide(s.M5QuenchInsertParentHighlighter2);
  Complete();
}

// The listener goes first, so a hand that brushes the bar again does not turn it or complete the
// step twice. The collider and the grab are switched off afterwards, which keeps the bar out of
// reach for good within this step.
void M5_S3_Installing_Quench_Insert_Body::OnInnerLockingBarTouched(Ref<Interactor>) {
  VandryReactor_Module5& s = *sim;
  InteractableEventSync* bar = s.M5InnerlockingBarDrive.tryGet();
  if (bar) bar->Touched.Remove(this, &M5_S3_Installing_Quench_Insert_Body::OnInnerLockingBarTouched);
  TurnLocal(ObjectOf(bar), Vec3(0, 180, 0), 0.5);
  Stop(s.lowerBar1Highlighter.tryGet());
  Hide(s.lowerBar1Highlighter);
  Stop(HighlighterOn(ObjectOf(bar)));
  SetBoxColliders(ObjectOf(bar), false);
  ReleaseFromHand(bar);
  SetGrab(bar, false);
  Play(s.shared().PlaceMent_SE);
  Hide(s.M5LowerLockingBarDirection);
  Complete();
}

// Index 0 is key 1 and index 1 is key 3. The hand is not released here, unlike in Piece.
void M5_S3_Installing_Quench_Insert_Body::LowerKey(int i, Node* snapped) {
  using Self = M5_S3_Installing_Quench_Insert_Body;
  const RoundPart p = LowerKeys()[static_cast<size_t>(i)];
  if (p.zone) p.zone->Snapped.Remove(this, i == 0 ? &Self::OnInnerSplitSnapped1 : &Self::OnInnerSplitSnapped3);
  TidyPart(*this, *sim, p, snapped, false, &Module5Step::RemoveGrabSound);
  (i == 0 ? M5LowerSplitKey1 : M5LowerSplitKey3) = true;
  if (M5LowerSplitKey1 && M5LowerSplitKey3) Complete();
}

void M5_S3_Installing_Quench_Insert_Body::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  VandryReactor_Module5& s = *sim;
  switch (a.CompletedStepIndex) {
    case PreInstall:
      UnsnapAll(Pieces());
      break;
    case PlaceBody:
      Hide(s.M5QuenchInsertParentSnapzone);
      break;
    case PlaceSplitKeys:
      // Clears the highlighters of the two automatic keys when the hand-placed ones are done;
      // AutoPlaceSplitKeys shows and pulses them anew when the keys come in.
      Stop(s.lowerSplitKey2Highlighter.tryGet());
      Stop(s.lowerSplitKey4Highlighter.tryGet());
      Hide(s.lowerSplitKey2Highlighter);
      Hide(s.lowerSplitKey4Highlighter);
      break;
    default:
      break;
  }
}

// ---- the swirl ----

std::vector<RoundPart> M5_S4_Installing_Quench_Insert_Swirl::SwirlParts() const {
  const VandryReactor_Module5& s = *sim;
  return {
      {s.swirl1.tryGet(), s.swirl1SnapZone.tryGet(), s.M5swirl1ObjHighlighter.tryGet(), s.swirl1Highlighter.tryGet()},
      {s.swirl2.tryGet(), s.swirl2SnapZone.tryGet(), s.M5swirl2ObjHighlighter.tryGet(), s.swirl2Highlighter.tryGet()}};
}
// The part highlighter is null for these keys, and Run therefore takes the one found on the key
// object.
std::vector<RoundPart> M5_S4_Installing_Quench_Insert_Swirl::UpperKeys() const {
  const VandryReactor_Module5& s = *sim;
  return {{s.upperKey1.tryGet(), s.upperKey1SnapZone.tryGet(), nullptr, s.upperKey1Highlighter.tryGet()},
          {s.upperKey2.tryGet(), s.upperKey2SnapZone.tryGet(), nullptr, s.upperKey2Highlighter.tryGet()}};
}

void M5_S4_Installing_Quench_Insert_Swirl::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  swirl1Snapped = swirl2Snapped = key1Snapped = key2Snapped = false;
  // The upper gasket appears as part of the starting scene and gets no animation of its own here.
  Show(sim->upperGasket);
}

void M5_S4_Installing_Quench_Insert_Swirl::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M5_S4_Installing_Quench_Insert_Swirl::Run(int step) {
  using Self = M5_S4_Installing_Quench_Insert_Swirl;
  VandryReactor_Module5& s = *sim;
  const Module5_Sound& m5 = s.m5();
  const VandryReactor_Sounds& fx = s.shared();
  switch (step) {
    // Two internal steps share one script, as both place a pair of parts. The flag swirl picks the
    // parts, clips, waits and handlers: swirl parts start after 1000 and keys after 2000, for
    // example.
    case PlaceSwirlParts:
    case PlaceSplitKeys: {
      const bool swirl = step == PlaceSwirlParts;
      const std::vector<RoundPart> parts = swirl ? SwirlParts() : UpperKeys();
      co_await Wait(swirl ? 1000 : 2000);
      if (swirl) {
        co_await Say(s, m5.Bathtub_Quench_VO25);
        co_await Wait(1000);
        co_await Say(s, m5.Bathtub_Quench_VO26);
      } else {
        co_await Say(s, m5.Bathtub_Quench_VO31);
      }
      for (const RoundPart& p : parts) SetShown(ObjectOf(p.part), true);
      for (const RoundPart& p : parts) SetGrab(p.part, false);
      Play(fx.Introduction_SE);
      for (const RoundPart& p : parts) Grow(ObjectOf(p.part));
      co_await Wait(swirl ? 2000 : 1500);
      // Binds to the chosen clip reference in the sound set without copying it, and is used for
      // the voice line, the reminder and both of its timings, so the three cannot drift apart.
      const Ref<AudioClip>& instruction = swirl ? m5.Bathtub_Quench_VO27 : m5.Bathtub_Quench_VO32;
      co_await Say(s, instruction);
      for (const RoundPart& p : parts) AddGrabSound(p.part);
      for (const RoundPart& p : parts) SetGrab(p.part, true);
      for (const RoundPart& p : parts) Show(Ref<SnapZoneSync>(p.zone));
      for (const RoundPart& p : parts) Show(Ref<ObjectHighlighter>(p.zoneHighlighter));
      for (const RoundPart& p : parts) Pulse(p.zoneHighlighter);
      Play(fx.Blinking_SE);
      // Swirl parts bring their highlighter in the table; keys have null there and are looked up
      // by object.
      for (const RoundPart& p : parts) Pulse(swirl ? p.partHighlighter : HighlighterOn(ObjectOf(p.part)));
      StartReminder(s, instruction, ReminderEvery(instruction), ReminderEvery(instruction));
      // The same swirl flag must choose both the table above and the handler here, because
      // SwirlPart and UpperKey look up index i in different tables.
      if (parts[0].zone) parts[0].zone->Snapped.Add(this, swirl ? &Self::OnSwirl1Snapped : &Self::OnKey1Snapped);
      if (parts[1].zone) parts[1].zone->Snapped.Add(this, swirl ? &Self::OnSwirl2Snapped : &Self::OnKey2Snapped);
      break;
    }
    case PlaceSwirlInManway: {
      // The joined swirl replaces the two separate halves and is locked until the second
      // instruction has been heard.
      Show(s.parentSwirl);
      SetGrab(s.parentSwirl.tryGet(), false);
      Hide(s.swirl1);
      Hide(s.swirl2);
      co_await Say(s, m5.Bathtub_Quench_VO28);
      Show(s.M5UpperLockingBarOpenIndicator);
      // Holds pointers to the references, so the loops can pass the reference to Show and Hide and
      // the resolved component to Pulse and Stop.
      const std::vector<const Ref<ObjectHighlighter>*> bars = {&s.upperBar1Highlighter, &s.upperBar2Highlighter,
                                                               &s.upperBar3Highlighter, &s.upperBar4Highlighter};
      for (const auto* h : bars) {
        Show(*h);
        Pulse(h->tryGet());
      }
      Play(fx.Blinking_SE);
      co_await Wait(2000);
      for (const auto* h : bars) {
        Stop(h->tryGet());
        Hide(*h);
      }
      Hide(s.M5UpperLockingBarOpenIndicator);
      co_await Say(s, m5.Bathtub_Quench_VO29);
      AddGrabSound(s.parentSwirl.tryGet());
      SetGrab(s.parentSwirl.tryGet(), true);
      Show(s.parentSwirlSnapZone);
      Show(s.parentSwirl1Highlighter);
      Show(s.parentSwirl2Highlighter);
      for (const auto* h : {&s.parentSwirl1Highlighter, &s.parentSwirl2Highlighter, &s.M5swirl1ParentObjHighlighter,
                            &s.M5swirl2ParentObjHighlighter})
        Pulse(h->tryGet());
      Play(fx.Blinking_SE);
      if (SnapZoneSync* z = s.parentSwirlSnapZone.tryGet()) z->Snapped.Add(this, &Self::OnParentSwirlSnapped);
      break;
    }
    case RotateLockingBars: {
      co_await Wait(1000);
      co_await Say(s, m5.Bathtub_Quench_VO30);
      Show(s.M5UpperLockingBarDirection);
      Pulse(HighlighterOn(ObjectOf(s.lockingBarDrive)));
      Play(fx.Blinking_SE);
      // The placed swirl gives up its box colliders and the drive gets them, so that the touch
      // lands on the drive.
      SetBoxColliders(ObjectOf(s.parentSwirl), false);
      SetBoxColliders(ObjectOf(s.lockingBarDrive), true);
      if (InteractableEventSync* bar = s.lockingBarDrive.tryGet())
        bar->Touched.Add(this, &Self::OnOuterLockingBarTouched);
      break;
    }
    case AutoPlaceSplitKeys: {
      const std::vector<Node*> keys = {s.upperAutoMoveKey1.tryGet(), s.upperAutoMoveKey2.tryGet(),
                                       s.upperAutoMoveKey3.tryGet(), s.upperAutoMoveKey4.tryGet(),
                                       s.upperAutoMoveKey5.tryGet()};
      // Paired with keys by position, so both lists must have the same length and order. The
      // numbers are targets for MoveWorld, unlike the local ones used for the lower keys.
      static const Vec3 kTargets[] = {{0.040100027f, 10.9583f, 0.338f},
                                      {-0.319f, 10.9583f, 0.029f},
                                      {-0.159f, 10.9687f, 0.16f},
                                      {-0.008599997f, 10.9687f, 0.007300019f},
                                      {0.1434f, 10.9687f, -0.1464f}};
      Play(fx.Introduction_SE);
      for (Node* k : keys) {
        SetShown(k, true);
        Grow(k);
      }
      co_await Wait(1500);
      Play(fx.Blinking_SE);
      for (Node* k : keys) Pulse(HighlighterOn(k));
      co_await Wait(1500);
      // Every key starts moving in the same pass, so they travel together. The 1.5 second motion
      // fits in the Wait(2000) that follows, and the chime sounds with the keys at rest.
      for (size_t i = 0; i < keys.size(); ++i) {
        Stop(HighlighterOn(keys[i]));
        MoveWorld(keys[i], kTargets[i], 1.5);
      }
      co_await Wait(2000);
      Effect(s, fx.BB_Chime);
      Complete();
      break;
    }
    case FinishingUp: {
      co_await Wait(2000);
      co_await Say(s, m5.Bathtub_Quench_VO33);
      co_await Wait(500);
      Effect(s, fx.BB_Chime);
      co_await Wait(1000);
      Complete();
      break;
    }
    default:
      break;
  }
}

// Counts the two swirl halves by flag, so they may be placed in either order. Index i must follow
// SwirlParts().
void M5_S4_Installing_Quench_Insert_Swirl::SwirlPart(int i, Node* snapped) {
  using Self = M5_S4_Installing_Quench_Insert_Swirl;
  const RoundPart p = SwirlParts()[static_cast<size_t>(i)];
  if (p.zone) p.zone->Snapped.Remove(this, i == 0 ? &Self::OnSwirl1Snapped : &Self::OnSwirl2Snapped);
  TidyPart(*this, *sim, p, snapped, false, &Module5Step::RemoveGrabSound);
  (i == 0 ? swirl1Snapped : swirl2Snapped) = true;
  if (swirl1Snapped && swirl2Snapped) Complete();
}

// Same scheme as SwirlPart, but with the UpperKeys() table and its own pair of flags, which keeps
// the two counts apart within one step.
void M5_S4_Installing_Quench_Insert_Swirl::UpperKey(int i, Node* snapped) {
  using Self = M5_S4_Installing_Quench_Insert_Swirl;
  const RoundPart p = UpperKeys()[static_cast<size_t>(i)];
  if (p.zone) p.zone->Snapped.Remove(this, i == 0 ? &Self::OnKey1Snapped : &Self::OnKey2Snapped);
  TidyPart(*this, *sim, p, snapped, false, &Module5Step::RemoveGrabSound);
  (i == 0 ? key1Snapped : key2Snapped) = true;
  if (key1Snapped && key2Snapped) Complete();
}

// Tidies the joined swirl without TidyPart and completes on a single snap. The zone is not freed
// here; OnInternalStepComplete does that.
void M5_S4_Installing_Quench_Insert_Swirl::OnParentSwirlSnapped(Ref<Node> snapped) {
  VandryReactor_Module5& s = *sim;
  InteractableEventSync* swirl = s.parentSwirl.tryGet();
  RemoveGrabSound(swirl);
  if (SnapZoneSync* z = s.parentSwirlSnapZone.tryGet())
    z->Snapped.Remove(this, &M5_S4_Installing_Quench_Insert_Swirl::OnParentSwirlSnapped);
  StopReminder(s);
  SetCollider(snapped.tryGet(), false);
  SetCollider(ObjectOf(s.parentSwirlSnapZone), false);
  SetGrab(swirl, false);
  Play(s.shared().PlaceMent_SE);
  for (const auto* h : {&s.parentSwirl1Highlighter, &s.parentSwirl2Highlighter, &s.M5swirl1ParentObjHighlighter,
                        &s.M5swirl2ParentObjHighlighter})
    Stop(h->tryGet());
  Hide(s.parentSwirl1Highlighter);
  Hide(s.parentSwirl2Highlighter);
  FirstColliderOff(snapped.tryGet());
  Stop(HighlighterOn(snapped.tryGet()));
  SetBoxColliders(ObjectOf(swirl), false);
  Complete();
}

// Removes its listener before anything else, so one touch gives one turn and one completion. It
// then takes away the colliders and the grab, leaving the bar fixed.
void M5_S4_Installing_Quench_Insert_Swirl::OnOuterLockingBarTouched(Ref<Interactor>) {
  VandryReactor_Module5& s = *sim;
  InteractableEventSync* bar = s.lockingBarDrive.tryGet();
  if (bar) bar->Touched.Remove(this, &M5_S4_Installing_Quench_Insert_Swirl::OnOuterLockingBarTouched);
  TurnLocal(ObjectOf(bar), Vec3(0, 90, 0), 0.5);
  Stop(HighlighterOn(ObjectOf(bar)));
  SetBoxColliders(ObjectOf(bar), false);
  ReleaseFromHand(bar);
  SetGrab(bar, false);
  Play(s.shared().PlaceMent_SE);
  Hide(s.M5UpperLockingBarDirection);
  Complete();
}

void M5_S4_Installing_Quench_Insert_Swirl::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  VandryReactor_Module5& s = *sim;
  switch (a.CompletedStepIndex) {
    case PlaceSwirlParts:
      UnsnapAll(SwirlParts());
      break;
    case PlaceSwirlInManway:
      Unsnap(s.parentSwirlSnapZone.tryGet());
      break;
    case RotateLockingBars:
      // The other three bars follow once the trainee has turned the drive. Nothing here waits for
      // them; PlaceSplitKeys opens with Wait(2000), which is longer than their 1.0 second turn.
      TurnLocal(s.upperAutoMoveBar1.tryGet(), Vec3(0, 180, 0), 1.0);
      TurnLocal(s.upperAutoMoveBar2.tryGet(), Vec3(0, -90, 0), 1.0);
      TurnLocal(s.upperAutoMoveBar3.tryGet(), Vec3(0, 0, 0), 1.0);
      break;
    case PlaceSplitKeys:
      UnsnapAll(UpperKeys());
      break;
    default:
      break;
  }
}

// ---- the final clean-up ----

void M5_S5_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M5_S5_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// GrabCloth ends on the first grab and CleanDirt on the wipe callback, while FinishingUp is
// narration that completes itself.
Routine M5_S5_Final_Cleanup::Run(int step) {
  VandryReactor_Module5& s = *sim;
  const Module5_Sound& m5 = s.m5();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.NetworkedcleaningCloth.tryGet();
  if (step == GrabCloth) {
    co_await Say(s, m5.Bathtub_Quench_VO34);
    SetShown(ObjectOf(cloth), true);
    SetGrab(cloth, false);
    Play(fx.Introduction_SE);
    Grow(ObjectOf(cloth));
    co_await Wait(2000);
    co_await Say(s, m5.Bathtub_Quench_VO35);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    Play(fx.Blinking_SE);
    StartReminder(s, m5.Bathtub_Quench_VO35, ReminderEvery(m5.Bathtub_Quench_VO35),
                  ReminderEvery(m5.Bathtub_Quench_VO35));
    // Two listeners sit on the same event: one plays the sound on each grab, the other advances
    // the step. They are removed at different times, the first in OnCleaningDone and the second in
    // OnClothGrabbed.
    AddGrabSound(cloth);
    SetGrab(cloth, true);
    if (cloth) cloth->Grabbed.Add(this, &M5_S5_Final_Cleanup::OnClothGrabbed);
  } else if (step == CleanDirt) {
    // The reminder to take the cloth is stopped on entering this step, not in the grab handler.
    StopReminder(s);
    PulseAll(s.M5DirtHighligters);
    co_await Wait(1000);
    FillDirtMaterials(s.M5DirtHighligters);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    // Registered after the dirt and the progress circle have been shown; the routine then ends,
    // and the wipe callback carries the step on.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M5_S5_Final_Cleanup::OnCleaningDone);
  } else if (step == FinishingUp) {
    co_await Say(s, m5.Bathtub_Quench_VO36);
    co_await Wait(500);
    co_await Say(s, m5.Bathtub_Quench_VO37);
    Complete();
  }
}

// Drops only its own listener, so picking up the cloth again still plays the grab sound but does
// not complete another step.
void M5_S5_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->NetworkedcleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M5_S5_Final_Cleanup::OnClothGrabbed);
  Complete();
}

void M5_S5_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module5& s = *sim;
  // Uses the same target and method as ListenForWipe and runs before the dirt handler is hidden.
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M5_S5_Final_Cleanup::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  StopAll(s.M5DirtHighligters);
  RemoveGrabSound(s.NetworkedcleaningCloth.tryGet());
  ReleaseFromHand(s.NetworkedcleaningCloth.tryGet());
  Complete();
}

void M5_S5_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  VandryReactor_Module5& s = *sim;
  if (a.CompletedStepIndex == CleanDirt) {
    // The cloth is let go before it is hidden, so no hand is left holding an object that has
    // vanished.
    ReleaseFromHand(s.NetworkedcleaningCloth.tryGet());
    Hide(s.NetworkedcleaningCloth);
    Effect(s, s.shared().BB_Chime);
  } else if (a.CompletedStepIndex == FinishingUp) {
    // Opened after the last voice lines have been awaited, so the completion screen does not cover
    // the closing words.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
  }
}

}  // namespace mw

// Placed outside namespace mw, so the names are written in full. The list covers the sound set,
// the module itself and its seven steps.
MW_REGISTER(mw::Module5_Sound)
MW_REGISTER(mw::VandryReactor_Module5)
MW_REGISTER(mw::M5_Start)
MW_REGISTER(mw::M5_S0_Introduction)
MW_REGISTER(mw::M5_S1_Setting_Quench_Ring)
MW_REGISTER(mw::M5_S2_Installing_Quench_Ring)
MW_REGISTER(mw::M5_S3_Installing_Quench_Insert_Body)
MW_REGISTER(mw::M5_S4_Installing_Quench_Insert_Swirl)
MW_REGISTER(mw::M5_S5_Final_Cleanup)
