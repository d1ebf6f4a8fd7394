/*
 * Runs a guided assembly lesson as a chain of step scripts: a start screen, a spoken introduction,
 * support legs, a quench ring, U-bolts and a wipe-down. From the introduction on,
 * OnInternalStepEnter passes the entered index to a Run coroutine, which plays voice lines,
 * reveals parts and attaches listeners. Event handlers then record what was placed or wiped and
 * call Complete() to end the internal step. Module10Step holds what the placing steps share. Scene
 * objects, sounds and the reminder are reached through sim, so each step starts from what the one
 * before left shown, hidden or locked.
 */
#include "sims/reactor/module10/module10.h"

#include "engine/animation/tween.h"
#include "engine/toolkit/interactable.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {
// Shown, from zero scale to full over 1.5 s: how the ring's fittings come.
void Spawn(Node* n) {
  // The node is shown before its tween starts. AutoPlace waits 2000 ms after spawning a group,
  // half a second more than the 1.5 s growth, so nothing glows while still growing.
  SetShown(n, true);
  ScaleIn(n, 1.5);
}
}  // namespace

// ---- what every module-10 step shares ----

void Module10Step::Appear(const Parts& parts) {
  // Grow is not awaited, so this returns while the parts are still scaling. The leg and segment
  // steps wait 2000 ms after calling it, which covers the 1.5 s growth. The sound plays once for
  // the whole set, not once per part.
  VandryReactor_Module_10& s = *sim;
  for (const RoundPart& p : parts) SetShown(ObjectOf(p.part), true);
  Voice(s, s.shared().Introduction_SE);
  for (const RoundPart& p : parts) Grow(ObjectOf(p.part), 1.5);
}

// Zones and their ghosts are shown before any highlighter is pulsed. Each row carries a single
// ghost here; the joined ring has three, so its branch of Run opens its zone itself.
void Module10Step::OpenZones(const Parts& parts) {
  for (const RoundPart& p : parts) SetShown(ObjectOf(p.zone), true);
  for (const RoundPart& p : parts) SetShown(ObjectOf(p.zoneHighlighter), true);
  for (const RoundPart& p : parts) Pulse(p.zoneHighlighter);
  for (const RoundPart& p : parts) Pulse(p.partHighlighter);
}

// Settles a part after its snap: the reminder and both glows stop, and the part is locked in
// place. The snapped node may differ from the listed interactable, so grabbing and colliders are
// turned off on both; a null snapped falls back to the listed part. With keepGhost the zone's
// highlighter stops pulsing but is not hidden. Callers remove their listeners before calling this.
void Module10Step::Placed(const RoundPart& p, Node* snapped, bool keepGhost) {
  VandryReactor_Module_10& s = *sim;
  Node* part = snapped ? snapped : ObjectOf(p.part);
  StopReminder(s);
  keepGhost ? Stop(p.zoneHighlighter) : StopAndHide(p.zoneHighlighter);
  // Without a part highlighter in the row, the one found under the snapped node is stopped
  // instead. The leg and U-bolt steps pass null and take this path, while the ring segments pass
  // their own.
  Stop(p.partHighlighter ? p.partHighlighter : (part ? part->GetComponentInChildren<ObjectHighlighter>() : nullptr));
  SetGrabOn(part, false);
  SetGrab(p.part, false);
  s.CheckColliderOFF(part);
  if (ObjectOf(p.part) != part) s.CheckColliderOFF(ObjectOf(p.part));
  s.CheckColliderOFF(ObjectOf(p.zone));
  Effect(s, s.shared().PlaceMent_SE);
}

// The interval is worked out from the clip and given for both timing arguments. The reminder runs
// until something calls StopReminder, so every path that ends a prompted step has to reach that
// call.
void Module10Step::Remind(const Ref<AudioClip>& clip) {
  const float every = ReminderEvery(clip);
  StartReminder(*sim, clip, every, every);
}

// ---- the start ----

void Start_Module_10::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

// Only InternalStepOne has anything to set up; any other index is ignored.
void Start_Module_10::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_10& s = *sim;
  reactor::StartStep(
      *this, s,
      {s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet(), s.BB_TrainerPos2.tryGet(), s.BB_TrainerPos1.tryGet(),
       &s.LobbySpawnPosForTrainee, s.StartButtonForTrainer.tryGet(), s.PersistentMenu.tryGet(), 5000});
}

void Start_Module_10::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

// Third stop for the trainer's start button: StartStep receives it on entry, StartPressed when it
// is pressed, and StartCompleted here once the internal step is done.
void Start_Module_10::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M10_S0_Introduction::ChecklistText() { return reactor::InstallationChecklistText(200); }

// The menu position and the dirt fade are set before InitializeInternalSteps, so the scene is
// prepared before any internal step is entered.
void M10_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  SetDirtFade(sim->dirtMaterial);
  InitializeInternalSteps();
}

void M10_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Strictly sequential: each co_await holds back the next line. The chime and Complete() come only
// after ReadChecklist has finished, and the closing line waits for EndStep, which has no user
// action and completes itself.
Routine M10_S0_Introduction::Run(int step) {
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  if (step == SafetyChecklist) {
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
    // The teleport announcement is spoken only in a session. The teleporter call below runs either
    // way, followed by two seconds before the first instruction.
    if (reactor::InSession()) co_await Say(s, m10.Teleport_VO);
    MultiplayerTeleporter(s, s.BB_TrainerPos2.tryGet(), s.ReactorSpawnPosForTrainee);
    co_await Wait(2000);
    co_await Say(s, m10.Standard_Quench_Ring_VO1);
    co_await Wait(1000);
    co_await Say(s, m10.Standard_Quench_Ring_VO2);
    co_await ReadChecklist(*this, s.PersistentMenu.tryGet(), ChecklistText());
    Effect(s, s.shared().BB_Chime);
    Complete();
  } else if (step == EndStep) {
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m10.Standard_Quench_Ring_VO3);
    Complete();
  }
}

// ---- the support legs ----

Module10Step::Parts M10_S1_Support_Legs::Legs() const {
  // Each row is part, zone, part highlighter, zone highlighter; index 0 is left and 1 is right.
  // Listeners() keeps the same order and LegSnapped uses one index for both tables, so they must
  // be reordered together.
  const VandryReactor_Module_10& s = *sim;
  return {{s.M10SupportLegInteractableLeft.tryGet(), s.M10SupportLegSnapzoneLeft.tryGet(),
           s.M10SupportLegObjHighlighterLeft.tryGet(), s.M10SupportLegHighlighterLeft.tryGet()},
          {s.M10SupportLegInteractableRight.tryGet(), s.M10SupportLegSnapzoneRight.tryGet(),
           s.M10SupportLegObjHighlighterRight.tryGet(), s.M10SupportLegHighlighterRight.tryGet()}};
}
std::vector<M10_S1_Support_Legs::L> M10_S1_Support_Legs::Listeners() {
  using Self = M10_S1_Support_Legs;
  return {{&Self::OnSupportLegInteractableLeftGrabbed, &Self::OnStandSnappedLeft},
          {&Self::OnSupportLegInteractableRightGrabbed, &Self::OnStandSnappedRight}};
}

void M10_S1_Support_Legs::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // Clearing the flags this late loses no placement: Run waits a second and speaks two lines
  // before it attaches the snap listeners that set them.
  StandSnappedLeft = StandSnappedRight = false;
}

void M10_S1_Support_Legs::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The legs appear early but cannot be grabbed until the placing instruction has been spoken. The
// SupportLegs branch ends without Complete(); LegSnapped completes it when both legs are in.
// EndStep only talks and completes itself.
Routine M10_S1_Support_Legs::Run(int step) {
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  if (step == SupportLegs) {
    co_await Wait(1000);
    co_await Say(s, m10.Standard_Quench_Ring_VO4);
    const Parts legs = Legs();
    Appear(legs);
    co_await Wait(2000);
    for (const RoundPart& p : legs) SetGrab(p.part, false);
    co_await Say(s, m10.Standard_Quench_Ring_VO5);
    // The legs listen from the moment they can be taken, so that a leg placed while the
    // blinking sound plays is counted.
    const std::vector<L> l = Listeners();
    for (size_t i = 0; i < legs.size(); ++i) Listen(*this, legs[i], l[i]);
    for (const RoundPart& p : legs) SetGrab(p.part, true);
    OpenZones(legs);
    // Snap handlers can run while this sound is awaited. If both legs went in meanwhile, a
    // reminder started afterwards would have no snap left to stop it, so the flags are checked
    // first.
    co_await Say(s, s.shared().Blinking_SE);
    // A leg already placed has stopped the prompting for good.
    if (!StandSnappedLeft && !StandSnappedRight) Remind(m10.Standard_Quench_Ring_VO5);
  } else if (step == EndStep) {
    co_await Wait(2000);
    co_await Say(s, m10.Standard_Quench_Ring_VO6);
    co_await Wait(500);
    Effect(s, s.shared().BB_Chime);
    Complete();
  }
}

// Listeners come off first, so one leg cannot be counted twice. The legs may go in either order:
// if the right one is first, its flag is set and the left flag, still false, keeps the step open;
// when the left one follows, the right flag is true, so the split keys are shown and the step
// completes.
void M10_S1_Support_Legs::LegSnapped(size_t side, Node* snapped) {
  const RoundPart p = Legs()[side];
  Unlisten(*this, p, Listeners()[side]);
  Placed({p.part, p.zone, nullptr, p.zoneHighlighter}, snapped);
  (side == 0 ? StandSnappedLeft : StandSnappedRight) = true;
  if (side == 0 ? StandSnappedRight : StandSnappedLeft) {
    Show(sim->M10SplitKeys);
    Complete();
  }
}

// ---- the quench ring ----

Module10Step::Parts M10_S2_Install_Quench_Ring::Segments() const {
  // Index 0 is left, 1 is middle and 2 is right. Listeners(), the flag array in SegmentSnapped and
  // its special case for index 2 all rely on this order.
  const VandryReactor_Module_10& s = *sim;
  return {{s.M10QuenchRingInteractableLeft.tryGet(), s.M10QuenchRingSnapzoneLeft.tryGet(),
           s.M10QuenchRingParentObjHighlighterLeft.tryGet(), s.M10QuenchRingHighlighterLeft.tryGet()},
          {s.M10QuenchRingInteractableMiddle.tryGet(), s.M10QuenchRingSnapzoneMiddle.tryGet(),
           s.M10QuenchRingParentObjHighlighterMiddle.tryGet(), s.M10QuenchRingHighlighterMiddle.tryGet()},
          {s.M10QuenchRingInteractableRight.tryGet(), s.M10QuenchRingSnapzoneRight.tryGet(),
           s.M10QuenchRingParentObjHighlighterRight.tryGet(), s.M10QuenchRingHighlighterRight.tryGet()}};
}
RoundPart M10_S2_Install_Quench_Ring::Combined() const {
  // The joined ring as one row. Its part highlighter is looked up on the ring object, and the zone
  // highlighter is null because its three ghosts are handled separately in Run and
  // OnCombineSnapped.
  const VandryReactor_Module_10& s = *sim;
  InteractableEventSync* ring = s.M10QuenchRingParentInteractable.tryGet();
  return {ring, s.M10QuenchRingParentSnapzone.tryGet(), HighlighterOn(ObjectOf(ring)), nullptr};
}
std::vector<M10_S2_Install_Quench_Ring::L> M10_S2_Install_Quench_Ring::Listeners() {
  using Self = M10_S2_Install_Quench_Ring;
  return {{&Self::OnQuenchRingInteractableLeftGrabbed, &Self::OnLeftSnapped},
          {&Self::OnQuenchRingInteractableMiddleGrabbed, &Self::OnMiddleSnapped},
          {&Self::OnQuenchRingInteractableRightGrabbed, &Self::OnRightSnapped}};
}

void M10_S2_Install_Quench_Ring::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  LeftSnapped = MiddleSnapped = RightSnapped = false;
}

void M10_S2_Install_Quench_Ring::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M10_S2_Install_Quench_Ring::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Only the end of the segment step swaps the colliders; completing the joined ring or the
  // automatic placement leaves them alone.
  if (a.CompletedStepIndex != InstallLeftRightQuenchRing) return;
  log().Info("Step exit");
  // The joined ring takes over from the segments: theirs off, its own on.
  for (const RoundPart& p : Segments()) SetBoxColliders(ObjectOf(p.part), false);
  SetBoxColliders(sim->parentQuenchRingObject.tryGet(), true, false);
}

// The first two internal steps wait for the user: SegmentSnapped completes the segments and
// OnCombineSnapped the joined ring. The third needs no input, and AutoPlace completes it.
Routine M10_S2_Install_Quench_Ring::Run(int step) {
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == InstallLeftRightQuenchRing) {
    co_await Wait(1000);
    co_await Say(s, m10.Standard_Quench_Ring_VO7);
    const Parts segments = Segments();
    Appear(segments);
    co_await Wait(2000);
    for (const RoundPart& p : segments) SetGrab(p.part, false);
    co_await Say(s, m10.Standard_Quench_Ring_VO8);
    co_await Wait(500);
    co_await Say(s, m10.Standard_Quench_Ring_VO9);
    Voice(s, fx.Blinking_SE);
    for (const RoundPart& p : segments) SetGrab(p.part, true);
    OpenZones(segments);
    // It repeats the instruction, not the last line said.
    Remind(m10.Standard_Quench_Ring_VO8);
    // The segments are already grabbable here, but no co_await lies between that and this loop, so
    // the routine is never suspended with a grabbable segment that has no listener.
    const std::vector<L> l = Listeners();
    for (size_t i = 0; i < segments.size(); ++i) Listen(*this, segments[i], l[i]);
  } else if (step == InstallCombinedRing) {
    // The separate segments and their zones disappear and the single ring object is shown in their
    // place. From here on, only the joined ring is handled.
    for (const RoundPart& p : Segments()) SetShown(ObjectOf(p.zone), false);
    for (const RoundPart& p : Segments()) SetShown(ObjectOf(p.part), false);
    const RoundPart ring = Combined();
    SetShown(ObjectOf(ring.part), true);
    co_await Say(s, m10.Standard_Quench_Ring_VO10);
    for (const Ref<CollisionBox>& c : s.ParentRingColliders)
      if (CollisionBox* box = c.tryGet()) box->SetEnabled(true);
    SetGrab(ring.part, true);
    Voice(s, fx.Blinking_SE);
    const std::vector<ObjectHighlighter*> ghosts = {s.M10QuenchRingParentHighlighterLeft.tryGet(),
                                                    s.M10QuenchRingParentHighlighterMiddle.tryGet(),
                                                    s.M10QuenchRingParentHighlighterRight.tryGet()};
    SetShown(ObjectOf(ring.zone), true);
    for (ObjectHighlighter* h : ghosts) SetShown(ObjectOf(h), true);
    for (ObjectHighlighter* h : ghosts) Pulse(h);
    if (ring.partHighlighter) {
      ring.partHighlighter->Init();
      Pulse(ring.partHighlighter);
    }
    Remind(m10.Standard_Quench_Ring_VO10);
    // Attached in the same unbroken run that makes the ring grabbable and starts the reminder.
    // OnCombineSnapped removes both listeners.
    if (ring.part) ring.part->Grabbed.Add(this, &M10_S2_Install_Quench_Ring::OnQuenchRingParentInteractableGrabbed);
    if (ring.zone) ring.zone->Snapped.Add(this, &M10_S2_Install_Quench_Ring::OnCombineSnapped);
  } else if (step == AutoPlacements) {
    co_await AutoPlace();
  }
}

// Called with the segment's index in Segments(). Segments may go in any order: each snap sets its
// own flag, and the step completes on whichever snap finds all three set. Listeners are removed
// first, so a segment counts once.
void M10_S2_Install_Quench_Ring::SegmentSnapped(size_t which, Node* snapped) {
  const RoundPart p = Segments()[which];
  Unlisten(*this, p, Listeners()[which]);
  // The right segment is let go of at once; the others are left to their zones.
  if (which == 2) {
    StopReminder(*sim);
    ReleaseFromHand(p.part);
  }
  Placed(p, snapped);
  bool* flags[] = {&LeftSnapped, &MiddleSnapped, &RightSnapped};
  *flags[which] = true;
  if (LeftSnapped && MiddleSnapped && RightSnapped) Complete();
}

// Follows much the same course as Placed, but hides three ghosts instead of one and also turns off
// the box colliders that OnInternalStepComplete switched on. Both listeners are gone before
// Complete(), so the ring cannot complete the step twice.
void M10_S2_Install_Quench_Ring::OnCombineSnapped(Ref<Node> snapped) {
  VandryReactor_Module_10& s = *sim;
  const RoundPart ring = Combined();
  if (ring.part) ring.part->Grabbed.Remove(this, &M10_S2_Install_Quench_Ring::OnQuenchRingParentInteractableGrabbed);
  SetGrab(ring.part, false);
  SetBoxColliders(s.parentQuenchRingObject.tryGet(), false, false);
  StopReminder(s);
  Voice(s, s.shared().PlaceMent_SE);
  if (ring.zone) ring.zone->Snapped.Remove(this, &M10_S2_Install_Quench_Ring::OnCombineSnapped);
  for (ObjectHighlighter* h :
       {s.M10QuenchRingParentHighlighterLeft.tryGet(), s.M10QuenchRingParentHighlighterMiddle.tryGet(),
        s.M10QuenchRingParentHighlighterRight.tryGet()}) {
    StopAndHide(h);
  }
  Stop(ring.partHighlighter);
  SetGrabOn(snapped.tryGet(), false);
  s.CheckColliderOFF(ObjectOf(ring.part));
  s.CheckColliderOFF(ObjectOf(ring.zone));
  Complete();
}

// The flanges come to the ring's joints, the gaskets go down between them, then the bolts and
// the nuts: each group appears, glows, and moves into place.
Routine M10_S2_Install_Quench_Ring::AutoPlace() {
  // Runs entirely on a timer with no listeners. Tweens and glows are started without being
  // awaited, so the Wait calls keep sound and motion together; changing a tween's length means
  // changing the wait that follows it.
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  const VandryReactor_Sounds& fx = s.shared();
  const auto glow = [](const std::vector<Node*>& objects, bool on) {
    for (Node* n : objects) on ? Pulse(HighlighterOn(n)) : Stop(HighlighterOn(n));
  };
  // Spawn and glow act on the single parts, while this moves the group nodes, so bolts or nuts
  // travel together. Each tween is bound to the node it moves.
  const auto home = [](const std::vector<Node*>& groups) {
    for (Node* g : groups) TweensOf(*g).Move(*g, Vec3(0), 2.0).BindTo(*g);
  };
  co_await Wait(1000);
  co_await Say(s, m10.Standard_Quench_Ring_VO11);
  const std::vector<Node*> flanges = Objects(s.M10Flanges);
  Voice(s, fx.Introduction_SE);
  for (Node* n : flanges) Spawn(n);
  co_await Wait(2000);
  glow(flanges, true);
  Voice(s, fx.Blinking_SE);
  co_await Wait(1500);
  glow(flanges, false);
  // The only motion in the flange round is this one, which brings the gasket object's axis 1 to 0
  // over 2.0 s. The 2000 ms wait after it matches, so the placement sound falls as it arrives.
  MoveAxis(s.M10QuenchGaskets.tryGet(), 1, 0.0f, 2.0);
  co_await Wait(2000);
  Voice(s, fx.PlaceMent_SE);
  co_await Wait(500);
  co_await Say(s, m10.Standard_Quench_Ring_VO12);
  co_await Wait(500);
  // The bolts, then the nuts; the nuts' placement sound is left a second before the chime.
  const std::vector<std::pair<std::vector<Node*>, std::vector<Node*>>> rounds = {
      {Objects(s.M10Bolts), Objects(s.M10GroupBolts)}, {Objects(s.M10Nuts), Objects(s.M10GroupNuts)}};
  // Each round takes 2000 + 1500 + 2000 + 500 = 6000 ms: appearing, glowing, moving, then a pause
  // after the placement sound. Bolts and nuts together therefore take about 12 s, and the nuts
  // start only when the bolts have settled.
  for (const auto& [parts, groups] : rounds) {
    Voice(s, fx.Introduction_SE);
    for (Node* n : parts) Spawn(n);
    co_await Wait(2000);
    glow(parts, true);
    Voice(s, fx.Blinking_SE);
    co_await Wait(1500);
    glow(parts, false);
    home(groups);
    co_await Wait(2000);
    Voice(s, fx.PlaceMent_SE);
    co_await Wait(500);
  }
  co_await Wait(500);
  Effect(s, fx.BB_Chime);
  Complete();
}

// ---- securing the ring ----

Module10Step::Parts M10_S3_Secure_Quench_Ring::Bolts() const {
  // Index 0 is left and 1 is right, matching Listeners() and the side passed to BoltSnapped.
  const VandryReactor_Module_10& s = *sim;
  return {{s.M10UboltInteractableLeft.tryGet(), s.M10UboltSnapzoneLeft.tryGet(), s.M10UboltObjHighlighterLeft.tryGet(),
           s.M10UboltHighlighterLeft.tryGet()},
          {s.M10UboltInteractableRight.tryGet(), s.M10UboltSnapzoneRight.tryGet(),
           s.M10UboltObjHighlighterRight.tryGet(), s.M10UboltHighlighterRight.tryGet()}};
}
std::vector<M10_S3_Secure_Quench_Ring::L> M10_S3_Secure_Quench_Ring::Listeners() {
  using Self = M10_S3_Secure_Quench_Ring;
  return {{&Self::OnUboltInteractableLeftGrabbed, &Self::OnBoltLeftSnapped},
          {&Self::OnUboltInteractableRightGrabbed, &Self::OnBoltRightSnapped}};
}

void M10_S3_Secure_Quench_Ring::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  UboltSnappedLeft = UboltSnappedRight = false;
}

void M10_S3_Secure_Quench_Ring::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M10_S3_Secure_Quench_Ring::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The left U-bolt's zone lets go of it; the U-bolt stays where it was placed.
  if (a.CompletedStepIndex == SecureQuenchRing) Unsnap(sim->M10UboltSnapzoneLeft.tryGet());
}

// Same course as the support legs, with the support colliders disabled before anything is said.
// The blinking sound is not awaited here, so no snap can come between it and the reminder, and no
// flag check is needed. BoltSnapped completes the first internal step; EndStep completes itself.
Routine M10_S3_Secure_Quench_Ring::Run(int step) {
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  if (step == SecureQuenchRing) {
    for (const Ref<Collider>& c : s.SupportColliders)
      if (Collider* collider = c.tryGet()) collider->SetEnabled(false);
    co_await Say(s, m10.Standard_Quench_Ring_VO14);
    co_await Wait(1000);
    co_await Say(s, m10.Standard_Quench_Ring_VO15);
    const Parts bolts = Bolts();
    for (const RoundPart& p : bolts) SetShown(ObjectOf(p.part), true);
    Voice(s, s.shared().Introduction_SE);
    for (const RoundPart& p : bolts) SpawnAnimation(ObjectOf(p.part));
    co_await Wait(3000);
    for (const RoundPart& p : bolts) SetGrab(p.part, false);
    co_await Say(s, m10.Standard_Quench_Ring_VO16);
    for (const RoundPart& p : bolts) SetGrab(p.part, true);
    OpenZones(bolts);
    Voice(s, s.shared().Blinking_SE);
    Remind(m10.Standard_Quench_Ring_VO16);
    const std::vector<L> l = Listeners();
    for (size_t i = 0; i < bolts.size(); ++i) Listen(*this, bolts[i], l[i]);
  } else if (step == EndStep) {
    co_await Wait(1500);
    co_await Say(s, m10.Standard_Quench_Ring_VO17);
    co_await Wait(500);
    Effect(s, s.shared().BB_Chime);
    co_await Wait(1000);
    Complete();
  }
}

// Works like LegSnapped, but passes keepGhost as true, so the zone's highlighter stays visible
// without pulsing. The second U-bolt to snap, whichever side it is, completes the step.
void M10_S3_Secure_Quench_Ring::BoltSnapped(size_t side, Node* snapped) {
  const RoundPart p = Bolts()[side];
  Unlisten(*this, p, Listeners()[side]);
  Placed({p.part, p.zone, nullptr, p.zoneHighlighter}, snapped, true);
  (side == 0 ? UboltSnappedLeft : UboltSnappedRight) = true;
  if (side == 0 ? UboltSnappedRight : UboltSnappedLeft) Complete();
}

// ---- the final clean-up ----

void M10_S4_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M10_S4_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Three internal steps: taking the cloth, wiping, and the completion screen. The first two are
// completed by OnClothGrabbed and OnCleaningDone.
Routine M10_S4_Final_Cleanup::Run(int step) {
  VandryReactor_Module_10& s = *sim;
  const Module10_Sound& m10 = s.m10();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == ClothGrab) {
    co_await Say(s, m10.Standard_Quench_Ring_VO18);
    SetShown(ObjectOf(cloth), true);
    // The cloth is visible during its spawn animation and the instruction, but cannot be grabbed
    // until that line has been spoken.
    SetGrab(cloth, false);
    Voice(s, fx.Introduction_SE);
    SpawnAnimation(ObjectOf(cloth));
    co_await Wait(3000);
    co_await Say(s, m10.Standard_Quench_Ring_VO19);
    SetGrab(cloth, true);
    // The wiping area drives the dirt in the cleaner's list: it holds this tray's dirt before
    // the area shows.
    FillDirtMaterials(s.DirtHiglighter);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    Voice(s, fx.Blinking_SE);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    Remind(m10.Standard_Quench_Ring_VO19);
    // Two handlers share one event but live for different spans: OnClothGrabbed removes itself at
    // the first grab, while GrabbedClothSfx stays through the wiping and is removed in
    // OnCleaningDone.
    if (cloth) {
      cloth->Grabbed.Add(this, &M10_S4_Final_Cleanup::GrabbedClothSfx);
      cloth->Grabbed.Add(this, &M10_S4_Final_Cleanup::OnClothGrabbed);
    }
  } else if (step == Cleaning) {
    // The dirt glows only from this point, after the cloth has been taken. The cleaner's list is
    // filled again before the wipe listener is attached.
    for (const Ref<ObjectHighlighter>& h : s.DirtHiglighter) Pulse(h.tryGet());
    FillDirtMaterials(s.DirtHiglighter);
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M10_S4_Final_Cleanup::OnCleaningDone);
  } else if (step == PersistentMenu) {
    co_await Wait(2000);
    co_await Say(s, m10.Standard_Quench_Ring_VO20);
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
    // The module rests here: the completion screen decides what comes next.
  }
}

// Removes itself before completing, so letting go of the cloth and grabbing it again during the
// wiping does not complete another internal step.
void M10_S4_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M10_S4_Final_Cleanup::OnClothGrabbed);
  StopReminder(*sim);
  Complete();
}

// Takes down what the first two internal steps set up: both remaining listeners, the dirt
// highlighters, the wiping area and the progress circle. The cloth is released from the hand
// before Complete(); hiding it is left to OnInternalStepComplete.
void M10_S4_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module_10& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (cloth) cloth->Grabbed.Remove(this, &M10_S4_Final_Cleanup::GrabbedClothSfx);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M10_S4_Final_Cleanup::OnCleaningDone);
  for (const Ref<ObjectHighlighter>& h : s.DirtHiglighter) Hide(h);
  ReleaseFromHand(cloth);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  Complete();
}

// Acts only after the wiping. The cloth is released and made ungrabbable before it is hidden, so
// it does not vanish while still held.
void M10_S4_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != Cleaning) return;
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  ReleaseFromHand(cloth);
  SetGrab(cloth, false);
  Hide(sim->cleaningCloth);
  Effect(*sim, sim->shared().BB_Chime);
}

}  // namespace mw

// Registers the sound and simulation types and the six step scripts. Module10Step, the shared
// base, has no entry of its own.
MW_REGISTER(mw::Module10_Sound)
MW_REGISTER(mw::VandryReactor_Module_10)
MW_REGISTER(mw::Start_Module_10)
MW_REGISTER(mw::M10_S0_Introduction)
MW_REGISTER(mw::M10_S1_Support_Legs)
MW_REGISTER(mw::M10_S2_Install_Quench_Ring)
MW_REGISTER(mw::M10_S3_Secure_Quench_Ring)
MW_REGISTER(mw::M10_S4_Final_Cleanup)
