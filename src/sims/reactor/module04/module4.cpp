/*
 * Plays reactor module 4, from the pre-assembly of the manway insert to the final wiping, as step
 * scripts made of internal steps. OnInternalStepEnter starts a Run() coroutine that shows parts,
 * speaks lines and starts tweens; tweens are not awaited, so the waits after them set the timing.
 * Automatic steps complete at the end of Run(), while hands-on ones add listeners and complete
 * from a snap, touch, grab or wipe handler. Such a handler removes its own listener before
 * completing, so that one action cannot count twice. Later steps build on what earlier ones leave
 * in the scene, such as the bolts and nuts that are attached to the combined insert before it is
 * moved.
 */
#include "sims/reactor/module04/module4.h"

#include "engine/animation/tween.h"
#include "engine/render/material.h"
#include "engine/scene/log.h"
#include "engine/scene/world.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {
// The three tween helpers ignore a null node, so callers can pass the result of tryGet() directly.
// They bind each tween to the node it moves and return at once; a caller that needs the final pose
// has to wait for at least the given seconds.
void Turn(Node* n, const Vec3& euler, double seconds) {
  if (n) TweensOf(*n).Turn(*n, euler, seconds, Coords::World).BindTo(*n);
}
void MoveTo(Node* n, const Vec3& to, double seconds) {
  if (n) TweensOf(*n).Move(*n, to, seconds, Coords::World).BindTo(*n);
}
// Changes a single axis and leaves the other two as they are, so a caller that wants a part to
// grow from flat sets the full start scale first.
void ScaleAxisTo(Node* n, Axis a, float to, double seconds) {
  if (n) TweensOf(*n).ScaleAxis(*n, a, to, seconds).BindTo(*n);
}
// Gives null both for a null node and for one without children, which lets callers cover the two
// cases with one test.
Node* FirstChild(Node* n) { return n && n->childCount() > 0 ? n->child(0) : nullptr; }
template <class C>
Node* Of(const Ref<C>& c) {
  return ObjectOf(c);
}
// The overload for raw component pointers, as they are held in a RoundPart; the template above
// takes the Ref fields of the simulation. Null stays null, so the result can go straight into
// helpers that test for it.
Node* Of(Component* c) { return c ? &c->node() : nullptr; }
// The part highlighter of a part: the first one on its object or below.
ObjectHighlighter* PartHighlighter(Node* n) { return n ? n->GetComponentInChildren<ObjectHighlighter>(true) : nullptr; }
// Keeps Init() ahead of Pulse() and leaves out missing highlighters, so lists with gaps can be
// passed through it.
void InitAndPulse(ObjectHighlighter* h) {
  if (!h) return;
  h->Init();
  Pulse(h);
}
}  // namespace

// ---- the start ----

void Start_Module_4::OnEnter() { InitializeInternalSteps(); }

void Start_Module_4::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_4& s = *sim;
  reactor::StartStep(*this, s,
                     {s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTop.tryGet(), s.OnTopOfBathTubTrainee.tryGet(),
                      s.BB_TrainerPos1.tryGet(), &s.TraineeSpawnPointsForLobby, s.StartButtonForTrainer.tryGet(),
                      s.PersistentMenu.tryGet(), 5000});
}

void Start_Module_4::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void Start_Module_4::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M4_S0_Introduction::ChecklistText() { return reactor::InstallationChecklistText(150); }

// Prepares the scene for the whole module, not just for this step: the dirt fade is set and the
// first surface collider is shown. That collider stays until M4_S5_Securing_Manway replaces it
// with the second.
void M4_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module_4& s = *sim;
  SetDirtFade(s.dirtMaterial);
  Show(s.SurfaceColliderOne);
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet());
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->BackToSteps();
}

void M4_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == Introduction) Run();
}

// The teleport waits until its announcement has been spoken. The environment manager and the menu
// are each tested, so the introduction also runs to its Complete() without them, only without the
// collider change or the checklist.
Routine M4_S0_Introduction::Run() {
  VandryReactor_Module_4& s = *sim;
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet());
  if (ModuleEnvironmentManager* env = ModuleEnvironmentManager::Instance()) env->SetSurfaceCollider(3, 0);
  co_await Say(s, m4().Teleport_VO);
  MultiplayerTeleporter(s, s.OnTopOfBathTubTrainer.tryGet(), s.OnTopOfBathTubTraineePoints);
  co_await Wait(1000);
  co_await Say(s, m4().Bathtub_Manway_Insert_VO1);
  Fx(fx().BB_Chime);
  co_await Wait(1000);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) {
    m->OpenSafetyChecklist();
    m->SetSafetyChecklistText(ChecklistText());
  }
  co_await Wait(2000);
  Complete();
}

// ---- the pre-assembly of the insert ----

RoundPart M4_S1_Preassembly_ManwayInsert::Left() const {
  // Part, snap zone, part highlighter, zone highlighter. The third is searched for on the part's
  // own node or below it, while the fourth is a field of the simulation because it marks the
  // target place and not the part.
  const VandryReactor_Module_4& s = *sim;
  return {s.ManWayInsertLeft.tryGet(), s.ManWayInsertLeftSnapzone.tryGet(), PartHighlighter(Of(s.ManWayInsertLeft)),
          s.ManWayInsertLeftHighlighter.tryGet()};
}
RoundPart M4_S1_Preassembly_ManwayInsert::Right() const {
  const VandryReactor_Module_4& s = *sim;
  return {s.ManWayInsertRight.tryGet(), s.ManWayInsertRightSnapzone.tryGet(), PartHighlighter(Of(s.ManWayInsertRight)),
          s.ManWayInsertRightHighlighter.tryGet()};
}

void M4_S1_Preassembly_ManwayInsert::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  // Cleared on entry, since the first half to land must find the other flag false for the round to
  // wait for the second.
  ManwayInsertLeftSnapped = ManwayInsertRightSnapped = false;
}

void M4_S1_Preassembly_ManwayInsert::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Serves both internal steps. The pre-assembly ends by adding listeners and has no Complete()
// here, as Snapped() calls it; the bolts and nuts are a pure demonstration and complete at the end
// of their branch.
Routine M4_S1_Preassembly_ManwayInsert::Run(int step) {
  using Self = M4_S1_Preassembly_ManwayInsert;
  VandryReactor_Module_4& s = *sim;
  if (step == ManWayInsertPreAssembly) {
    const RoundPart halves[] = {Left(), Right()};
    co_await Say(s, m4().Bathtub_Manway_Insert_VO2);
    for (const RoundPart& h : halves) SetShown(Of(h.part), true);
    Fx(fx().Introduction_SE);
    for (const RoundPart& h : halves) ScaleIn(Of(h.part));
    // The halves are visible from here on but cannot be used yet: grabbing and their colliders
    // stay off until the gasket has been shown in place, and both are switched on again below.
    // Without this a half could be carried off in the middle of the demonstration.
    for (const RoundPart& h : halves) {
      SetGrab(h.part, false);
      s.CheckColliderOFF(Of(h.part));
    }
    co_await Wait(2000);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO3);
    Node* gasket = s.AutoPlacedPreCutGasketMod4.tryGet();
    SetShown(gasket, true);
    Fx(fx().Introduction_SE);
    // The gasket starts with no height and full size on x and z, then grows along y to 1. Scaling
    // only begins once the node has been shown.
    if (gasket) {
      gasket->SetLocalScale(Vec3(1, 0, 1));
      ScaleAxisTo(gasket, Axis::Y, 1, 2.5);
    }
    co_await Wait(2000);
    Fx(fx().Blinking_SE);
    Pulse(HighlighterOn(gasket));
    co_await Wait(1500);
    Stop(HighlighterOn(gasket));
    Show(s.PrecutGasketStaticHighlighter);
    Pulse(s.PrecutGasketStaticHighlighter.tryGet());
    co_await Wait(1500);
    // Axis 2 is z. The move takes 2.5 seconds and the routine waits 1500 and then 1000
    // milliseconds, so the placement sound comes shortly before the gasket stops and the chime as
    // it arrives. Changing the duration means changing these waits as well.
    MoveAxis(gasket, 2, -0.236f, 2.5);
    co_await Wait(1500);
    Fx(fx().PlaceMent_SE);
    StopAndHide(s.PrecutGasketStaticHighlighter.tryGet());
    co_await Wait(1000);
    Fx(fx().BB_Chime);
    co_await RemindNow(*sim, m4().Bathtub_Manway_Insert_VO4);
    Fx(fx().Blinking_SE);
    for (const RoundPart& h : halves) Pulse(h.partHighlighter);
    // Undoes the lock from the start of the step for both halves. The colliders of the three
    // movable locking bars are switched off right after, as the bars are not used until a later
    // step.
    for (const RoundPart& h : halves) {
      SetGrab(h.part, true);
      s.CheckColliderON(Of(h.part));
    }
    for (const auto* bar : {&s.LockingBarMovable1, &s.LockingBarMovable2, &s.LockingBarMovable3})
      s.CheckColliderOFF(*bar);
    for (const RoundPart& h : halves) {
      SetShown(Of(h.zone), true);
      SetShown(Of(h.zoneHighlighter), true);
    }
    for (const RoundPart& h : halves)
      if (h.zoneHighlighter) h.zoneHighlighter->Init();
    for (const RoundPart& h : halves) Pulse(h.zoneHighlighter);
    // Attached to the first child of the left half, the gasket travels with it when the half is
    // picked up. This has to follow the slide above, which moves the gasket on its own. Without a
    // child or a gasket the line does nothing.
    if (Node* mount = FirstChild(Of(s.ManWayInsertLeft)); mount && gasket) gasket->SetParent(mount, true);
    // Listeners come last, when the zones are visible and the halves can be grabbed, so a snap is
    // not counted before the scene is ready for it.
    Listen<Self>(*this, Left(), {&Self::OnLeftGrabbed, &Self::OnManwayInsertLeftSnapped});
    Listen<Self>(*this, Right(), {&Self::OnRightGrabbed, &Self::OnManwayInsertRightSnapped});
  } else if (step == AutoPlacedBoltsAndNuts) {
    co_await Wait(1000);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO5);
    const std::vector<Node*> bolts = ChildrenOf(s.AutoPlacedBolts.tryGet());
    const std::vector<Node*> nuts = ChildrenOf(s.AutoPlacedNuts.tryGet());
    for (const auto* list : {&bolts, &nuts})
      for (Node* n : *list) n->SetActive(true);
    // All parts are brought to zero size before the first tween starts, so the bolts and nuts grow
    // together from nothing to full size. The 2.5 seconds of growth are over within the waits of
    // 2000 and 1500 that precede the slide.
    for (const auto* list : {&bolts, &nuts})
      for (Node* n : *list) n->SetLocalScale(Vec3(0));
    Fx(fx().Introduction_SE);
    for (const auto* list : {&bolts, &nuts})
      for (Node* n : *list) TweensOf(*n).Scale(*n, Vec3(1), 2.5).BindTo(*n);
    co_await Wait(2000);
    Fx(fx().Blinking_SE);
    for (const auto* list : {&bolts, &nuts})
      for (Node* n : *list) Pulse(HighlighterOn(n));
    co_await Wait(1500);
    for (const auto* list : {&bolts, &nuts})
      for (Node* n : *list) Stop(HighlighterOn(n));
    Show(s.AutoplacedBoltsHighlighter);
    Show(s.AutoplacedNutsHighlighter);
    Pulse(s.AutoplacedNutsHighlighter.tryGet());
    Pulse(s.AutoplacedBoltsHighlighter.tryGet());
    // The slide moves the two parent nodes, which carry their children along, while the half turn
    // is given to each nut by itself. Slide and turn last 2.5 seconds, matched by the waits of
    // 1500 and 1000 before the chime.
    MoveAxis(s.AutoPlacedBolts.tryGet(), 2, 0, 2.5);
    MoveAxis(s.AutoPlacedNuts.tryGet(), 2, 0, 2.5);
    for (Node* n : nuts) Turn(n, Vec3(0, 0, 180), 2.5);
    co_await Wait(1500);
    Fx(fx().PlaceMent_SE);
    Stop(s.AutoplacedBoltsHighlighter.tryGet());
    Stop(s.AutoplacedNutsHighlighter.tryGet());
    Hide(s.AutoplacedNutsHighlighter);
    Hide(s.AutoplacedBoltsHighlighter);
    co_await Wait(1000);
    Fx(fx().BB_Chime);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO6);
    Complete();
  }
}

// Common end for either half. The grab and snap listeners are removed with the same member
// pointers that Listen() was given. Both flags are references to members: if the left half lands
// first, its flag becomes true while the right one is still false and nothing completes; when the
// right half follows, other is true and the step ends. The zone is released here at once, for each
// half by itself.
void M4_S1_Preassembly_ManwayInsert::Snapped(const RoundPart& half, RoundListeners<M4_S1_Preassembly_ManwayInsert> l,
                                             bool& flag, const bool& other) {
  VandryReactor_Module_4& s = *sim;
  if (half.part) half.part->Grabbed.Remove(this, l.grabbed);
  s.CheckColliderOFF(Of(half.part));
  s.CheckColliderOFF(Of(half.zone));
  Unsnap(half.zone);
  Fx(fx().PlaceMent_SE);
  if (half.zone) half.zone->Snapped.Remove(this, l.snapped);
  Stop(half.partHighlighter);
  Stop(half.zoneHighlighter);
  SetShown(half.zoneHighlighter ? &half.zoneHighlighter->node() : nullptr, false);
  SetGrab(half.part, false);
  StopReminder(s);
  flag = true;
  if (other) Complete();
}

void M4_S1_Preassembly_ManwayInsert::OnManwayInsertLeftSnapped(Ref<Node>) {
  using Self = M4_S1_Preassembly_ManwayInsert;
  Snapped(Left(), {&Self::OnLeftGrabbed, &Self::OnManwayInsertLeftSnapped}, ManwayInsertLeftSnapped,
          ManwayInsertRightSnapped);
}
void M4_S1_Preassembly_ManwayInsert::OnManwayInsertRightSnapped(Ref<Node>) {
  using Self = M4_S1_Preassembly_ManwayInsert;
  Snapped(Right(), {&Self::OnRightGrabbed, &Self::OnManwayInsertRightSnapped}, ManwayInsertRightSnapped,
          ManwayInsertLeftSnapped);
}

void M4_S1_Preassembly_ManwayInsert::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

// Follows the hands-on step only; after the bolts and nuts it ends immediately. The completion
// handler starts it without awaiting, so its pauses do not delay the handler.
Routine M4_S1_Preassembly_ManwayInsert::Tidy(int step) {
  if (step != ManWayInsertPreAssembly) co_return;
  co_await Wait(1000);
  Fx(fx().BB_Chime);
  co_await Wait(1000);
}

// ---- closing plates and ring gasket ----

void M4_S2_Install_ClosingPlate_And_RingGasket::OnEnter() { InitializeInternalSteps(); }

void M4_S2_Install_ClosingPlate_And_RingGasket::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Both branches are demonstrations with the same sequence: show and grow the part, pulse it, pulse
// its target place, slide it there, chime. Neither adds a listener. The arrow is shown at the
// start of the first and hidden at the end of the second, so it stays visible over both.
Routine M4_S2_Install_ClosingPlate_And_RingGasket::Run(int step) {
  VandryReactor_Module_4& s = *sim;
  if (step == AutoPlacedClosingPLates) {
    Show(s.Arrow);
    co_await Wait(1000);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO7);
    Node* plates = s.AutoPlacedClosingPlatesMod4.tryGet();
    SetShown(plates, true);
    Fx(fx().Introduction_SE);
    // The plates begin flat along z and slightly narrowed on x. Only z is tweened, to 1, so x
    // keeps its 0.96 afterwards.
    if (plates) {
      plates->SetLocalScale(Vec3(0.96f, 1, 0));
      ScaleAxisTo(plates, Axis::Z, 1, 2.5);
    }
    co_await Wait(2000);
    Fx(fx().Blinking_SE);
    Pulse(HighlighterOn(plates));
    co_await Wait(1500);
    Stop(HighlighterOn(plates));
    Show(s.ClosingPlateStaticHighlighter);
    Pulse(s.ClosingPlateStaticHighlighter.tryGet());
    co_await Wait(1500);
    // Axis 1 is y. The duration of 2.5 seconds equals the two waits that follow, 1500 and 1000, so
    // Complete() is not reached before the plates have arrived.
    MoveAxis(plates, 1, 9.7617f, 2.5);
    co_await Wait(1500);
    Fx(fx().PlaceMent_SE);
    StopAndHide(s.ClosingPlateStaticHighlighter.tryGet());
    co_await Wait(1000);
    Fx(fx().BB_Chime);
    Complete();
  } else if (step == AutoPlacedRingGasket) {
    co_await Say(s, m4().Bathtub_Manway_Insert_VO8);
    Node* gasket = s.AutoPlacedRingGasketMod4.tryGet();
    SetShown(gasket, true);
    Fx(fx().Introduction_SE);
    ScaleIn(gasket, 2.5);
    co_await Wait(2000);
    Fx(fx().Blinking_SE);
    Pulse(HighlighterOn(gasket));
    co_await Wait(1500);
    Stop(HighlighterOn(gasket));
    Show(s.TapeGasketStaticHighlighter);
    Pulse(s.TapeGasketStaticHighlighter.tryGet());
    // The slide starts together with the pulse of the target, without the pause that the plates
    // get. The target is 9.7666 against 9.7617 for the plates, which is 0.0049 more along the same
    // axis.
    MoveAxis(gasket, 1, 9.7666f, 2.5);
    co_await Wait(1500);
    Fx(fx().PlaceMent_SE);
    StopAndHide(s.TapeGasketStaticHighlighter.tryGet());
    co_await Wait(1000);
    Fx(fx().BB_Chime);
    co_await Wait(2000);
    Hide(s.Arrow);
    Complete();
  }
}

// ---- the locking bars shown ----

void M4_S3_Prepare_ManwayInsert::OnEnter() { InitializeInternalSteps(); }

void M4_S3_Prepare_ManwayInsert::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == LockingBarPulseHighlight) Run();
}

// Shows the bars without any input: six highlighters pulse for one Wait(2500) while the arrows are
// visible, and everything is cleared before the second line is spoken.
Routine M4_S3_Prepare_ManwayInsert::Run() {
  VandryReactor_Module_4& s = *sim;
  const std::vector<ObjectHighlighter*> bars = {s.LockingBar1.tryGet(), s.LockingBar2.tryGet(), s.LockingBar3.tryGet(),
                                                s.LockingBar4.tryGet(), s.LockingBar5.tryGet(), s.LockingBar6.tryGet()};
  co_await Say(s, m4().Bathtub_Manway_Insert_VO9);
  // The arrow was used by the previous step in another place, so it gets a position and a rotation
  // here in addition to being shown.
  if (Node* arrow = s.Arrow.tryGet()) {
    arrow->SetActive(true);
    arrow->SetPosition(Vec3(0, 12, 0));
    arrow->SetEulerAngles(Vec3(90, 0, 90));
  }
  Show(s.CurvedArrowS3);
  Show(s.LittleArrowS3);
  co_await Wait(1000);
  Fx(fx().Blinking_SE);
  // A loop of its own initialises all the bars before the first pulse starts, so the pulses begin
  // one right after another. Missing bars are skipped here.
  for (ObjectHighlighter* b : bars)
    if (b) b->Init();
  for (ObjectHighlighter* b : bars) Pulse(b);
  co_await Wait(2500);
  for (ObjectHighlighter* b : bars) Stop(b);
  Hide(s.LittleArrowS3);
  Hide(s.CurvedArrowS3);
  Hide(s.Arrow);
  Fx(fx().BB_Chime);
  co_await Say(s, m4().Bathtub_Manway_Insert_VO10);
  co_await Wait(1000);
  Fx(fx().BB_Chime);
  Complete();
}

// ---- lowering the insert ----

void M4_S4_Lower_ManwayInsert::OnEnter() { InitializeInternalSteps(); }

void M4_S4_Lower_ManwayInsert::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The first branch swaps the two assembled halves for one combined insert and leaves its placing
// to the trainees; the second brings the insert to its final position by tween. The branches
// depend on this order, since the combined insert is shown only in the first.
Routine M4_S4_Lower_ManwayInsert::Run(int step) {
  using Self = M4_S4_Lower_ManwayInsert;
  VandryReactor_Module_4& s = *sim;
  Node* insert = Of(s.ManWayInsertCombined);
  if (step == LoweringManwayInsertCombined) {
    co_await RemindNow(*sim, m4().Bathtub_Manway_Insert_VO11);
    // Bolts and nuts move over to the combined insert before the halves are hidden, so they are
    // carried along when it is grabbed or tweened. A combined insert without a child skips both;
    // each of the two is also tested by itself.
    if (Node* mount = FirstChild(insert)) {
      if (Node* bolts = s.AutoPlacedBolts.tryGet()) bolts->SetParent(mount, true);
      if (Node* nuts = s.AutoPlacedNuts.tryGet()) nuts->SetParent(mount, true);
    }
    Hide(s.ManWayInsertLeft);
    Hide(s.ManWayInsertRight);
    SetShown(insert, true);
    if (Collider* c = s.ManywayCombinedCollider.tryGet()) c->SetEnabled(true);
    InitAndPulse(HighlighterOn(insert));
    Fx(fx().Blinking_SE);
    Show(s.ManwayInsertCombinedSnapzone);
    Show(s.ManWayInsertCombinedHighlighter);
    InitAndPulse(s.ManWayInsertCombinedHighlighter.tryGet());
    if (InteractableEventSync* p = s.ManWayInsertCombined.tryGet()) p->Grabbed.Add(this, &Self::OnGrabbed);
    if (SnapZoneSync* z = s.ManwayInsertCombinedSnapzone.tryGet())
      z->Snapped.Add(this, &Self::OnManwayInsertcombinedSnaped);
  } else if (step == AutoPlacedManWay) {
    // The move takes 2.0 seconds, the same as the Wait(2000) below, so the closing line starts
    // once the insert has arrived.
    MoveTo(insert, Vec3(-0.021f, 9.99f, 0.03f), 2.0);
    co_await Wait(2000);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO12_Extra);
    Fx(fx().BB_Chime);
    Complete();
  }
}

// Takes the combined insert out of the trainees' reach: listeners, colliders and grabbing go off
// and the zone lets it go. The next internal step tweens the same node, so it should no longer be
// tied to a hand or a zone by then. The snap listener is removed here and not after the pause in
// Placed(), so a second snap during that pause has no effect.
void M4_S4_Lower_ManwayInsert::OnManwayInsertcombinedSnaped(Ref<Node>) {
  using Self = M4_S4_Lower_ManwayInsert;
  VandryReactor_Module_4& s = *sim;
  if (InteractableEventSync* p = s.ManWayInsertCombined.tryGet()) p->Grabbed.Remove(this, &Self::OnGrabbed);
  if (Collider* c = s.ManywayCombinedCollider.tryGet()) c->SetEnabled(false);
  s.CheckColliderOFF(s.ManWayInsertCombined);
  s.CheckColliderOFF(s.ManwayInsertCombinedSnapzone);
  Fx(fx().PlaceMent_SE);
  if (SnapZoneSync* z = s.ManwayInsertCombinedSnapzone.tryGet())
    z->Snapped.Remove(this, &Self::OnManwayInsertcombinedSnaped);
  Stop(HighlighterOn(Of(s.ManWayInsertCombined)));
  StopReminder(s);
  StopAndHide(s.ManWayInsertCombinedHighlighter.tryGet());
  SetGrab(s.ManWayInsertCombined.tryGet(), false);
  Unsnap(s.ManwayInsertCombinedSnapzone.tryGet());
  Placed();
}

// A separate coroutine because the snap handler returns void and cannot wait itself. Complete() is
// held back until the pause and the chime are done.
Routine M4_S4_Lower_ManwayInsert::Placed() {
  co_await Wait(1000);
  Fx(fx().BB_Chime);
  Complete();
}

// ---- securing the manway ----

void M4_S5_Securing_Manway::OnEnter() {
  InitializeInternalSteps();
  // One flag for each bar that is turned by hand. The three automatic bars need none, as their
  // branch completes by itself.
  LockingBar1Lerped = LockingBar2Lerped = LockingBar3Lerped = false;
  VandryReactor_Module_4& s = *sim;
  // Position and size both come from the second menu anchor. The same is done again when
  // UIPanelForLockingBar is entered, so the two blocks have to be kept alike.
  if (Node* menu = s.SafetyGuidelineMenu.tryGet(); menu && s.MenuPositionTwo) {
    PlaceAt(menu, s.MenuPositionTwo.tryGet());
    menu->SetLocalScale(s.MenuPositionTwo.tryGet()->localScale());
  }
}

void M4_S5_Securing_Manway::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M4_S5_Securing_Manway::Run(int step) {
  using Self = M4_S5_Securing_Manway;
  VandryReactor_Module_4& s = *sim;
  const std::vector<InteractableEventSync*> bars = {s.LockingBarMovableNetworkedInteractable1.tryGet(),
                                                    s.LockingBarMovableNetworkedInteractable2.tryGet(),
                                                    s.LockingBarMovableNetworkedInteractable3.tryGet()};
  if (step == UIPanelForLockingBar) {
    if (Node* menu = s.SafetyGuidelineMenu.tryGet(); menu && s.MenuPositionTwo) {
      PlaceAt(menu, s.MenuPositionTwo.tryGet());
      menu->SetLocalScale(s.MenuPositionTwo.tryGet()->localScale());
    }
    if (ModuleEnvironmentManager* env = ModuleEnvironmentManager::Instance()) env->SetSurfaceCollider(3, 1);
    // The second surface collider is on before the teleport and the first goes off after it, so
    // both are present while people are being moved. The call above it passes 1 where the
    // introduction passes 0.
    Show(s.SurfaceColliderTwo);
    co_await Say(s, m4().Teleport_VO);
    MultiplayerTeleporter(s, s.ToSeeUIVideoTrainer.tryGet(), s.ToSeeUIVideoTraineePoints);
    Hide(s.SurfaceColliderOne);
    co_await Wait(1000);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO12);
    co_await Say(s, m4().Bathtub_Manway_Insert_VO13);
    Show(s.VideoPlayer);
    // There is no Complete() in this branch. It comes from CloseVideo(), which the video's loop
    // point sets off.
    if (mw::VideoPlayer* v = s.UIVideoLB.tryGet()) v->loopPoint.Add(this, &Self::UIVideoComplete);
  } else if (step == LockingBarInteraction) {
    co_await RemindNow(*sim, m4().Bathtub_Manway_Insert_VO14);
    s.CheckColliderOFF(s.ManWayInsertCombined);
    // The plain bars are hidden and the networked ones with the same numbers take their place,
    // since those are the ones whose Touched event is listened to.
    Hide(s.GO_LockingBarMovable1);
    Hide(s.GO_LockingBarMovable2);
    Hide(s.GO_LockingBarMovable3);
    for (InteractableEventSync* b : bars)
      if (b) b->node().SetActive(true);
    Fx(fx().Blinking_SE);
    for (InteractableEventSync* b : bars)
      if (b) Pulse(HighlighterOn(&b->node()));
    for (const Ref<Node>& arrow : s.CurvedArrows) Show(arrow);
    for (InteractableEventSync* b : bars)
      if (b) s.CheckColliderON(&b->node());
    // The list keeps its three slots even when a reference is unset, so the index always names the
    // same bar and each slot is tested before use. Each bar has a handler of its own because
    // target angle and flag differ.
    if (bars[0]) bars[0]->Touched.Add(this, &Self::OnLockingBarTouchedOne);
    if (bars[1]) bars[1]->Touched.Add(this, &Self::OnLockingBarTouchedTwo);
    if (bars[2]) bars[2]->Touched.Add(this, &Self::OnLockingBarTouchedThree);
  } else if (step == AutoPlacedLockingBar) {
    const std::vector<ObjectHighlighter*> autoBars = {s.LockingBar1.tryGet(), s.LockingBar2.tryGet(),
                                                      s.LockingBar3.tryGet()};
    // Together with the bars turned by hand, to 120, 60 and 0, these angles of 180, -60 and -120
    // about y give six directions that are sixty degrees apart.
    const Vec3 angles[] = {{0, 180, 0}, {0, -60, 0}, {0, -120, 0}};
    co_await Wait(1000);
    co_await Say(s, fx().DoRestVO);
    co_await Wait(1000);
    for (ObjectHighlighter* b : autoBars) Pulse(b);
    co_await Wait(1000);
    // Each angle belongs to the bar at the same index. The turn takes 2.0 seconds; the waits of
    // 1000 and 2000 after it leave time to spare before Complete().
    for (size_t i = 0; i < autoBars.size(); ++i)
      if (autoBars[i]) Turn(&autoBars[i]->node(), angles[i], 2.0);
    co_await Wait(1000);
    for (ObjectHighlighter* b : autoBars) Stop(b);
    co_await Wait(2000);
    Fx(fx().BB_Chime);
    Complete();
  }
}

// The video's first loop point closes it; the listener goes at once, so that the video looping
// again while the panel closes cannot complete the next internal step as well.
void M4_S5_Securing_Manway::UIVideoComplete() {
  if (mw::VideoPlayer* v = sim->UIVideoLB.tryGet()) v->loopPoint.Remove(this, &M4_S5_Securing_Manway::UIVideoComplete);
  CloseVideo();
}

// Waits before hiding the video and again before the chime, which the void callback could not do
// itself. It is the only place where the video step completes.
Routine M4_S5_Securing_Manway::CloseVideo() {
  co_await Wait(1000);
  Hide(sim->VideoPlayer);
  co_await Wait(1000);
  Fx(fx().BB_Chime);
  Complete();
}

// Common end for a touched bar. The listener is removed first, so touching the bar again during
// its one-second turn has no effect. The bar is let go from the hand before grabbing is switched
// off. Touched in the order one, three, two, the first call finds both other flags false, the
// second finds one of them true, and the third finds both true and completes the step.
void M4_S5_Securing_Manway::Turned(InteractableEventSync* bar, void (M4_S5_Securing_Manway::*self)(Ref<Interactor>),
                                   Vec3 angles, bool& flag, const bool& other1, const bool& other2) {
  if (!bar) return;
  bar->Touched.Remove(this, self);
  Turn(&bar->node(), angles, 1.0);
  Fx(fx().PlaceMent_SE);
  Stop(HighlighterOn(&bar->node()));
  StopReminder(*sim);
  ReleaseFromHand(bar);
  SetGrab(bar, false);
  flag = true;
  if (other1 && other2) Complete();
}

// The method passes its own address so that Turned() can remove exactly this listener. After it
// come the target angle, this bar's flag and the flags of the other two; the handlers below do the
// same with their own values.
void M4_S5_Securing_Manway::OnLockingBarTouchedOne(Ref<Interactor>) {
  Turned(sim->LockingBarMovableNetworkedInteractable1.tryGet(), &M4_S5_Securing_Manway::OnLockingBarTouchedOne,
         Vec3(0, 120, 0), LockingBar1Lerped, LockingBar2Lerped, LockingBar3Lerped);
}
void M4_S5_Securing_Manway::OnLockingBarTouchedTwo(Ref<Interactor>) {
  Turned(sim->LockingBarMovableNetworkedInteractable2.tryGet(), &M4_S5_Securing_Manway::OnLockingBarTouchedTwo,
         Vec3(0, 60, 0), LockingBar2Lerped, LockingBar1Lerped, LockingBar3Lerped);
}
void M4_S5_Securing_Manway::OnLockingBarTouchedThree(Ref<Interactor>) {
  Turned(sim->LockingBarMovableNetworkedInteractable3.tryGet(), &M4_S5_Securing_Manway::OnLockingBarTouchedThree,
         Vec3(0, 0, 0), LockingBar3Lerped, LockingBar1Lerped, LockingBar2Lerped);
}

// Runs just for the hands-on step: the arrows there belong to the turning, and the plain bars'
// colliders are switched off before the automatic bars follow.
void M4_S5_Securing_Manway::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != LockingBarInteraction) return;
  VandryReactor_Module_4& s = *sim;
  for (const Ref<Node>& arrow : s.CurvedArrows) Hide(arrow);
  s.CheckColliderOFF(s.LockingBarMovable1);
  s.CheckColliderOFF(s.LockingBarMovable2);
  s.CheckColliderOFF(s.LockingBarMovable3);
}

// ---- the split keys of the locking bars ----

RoundPart M4_S6_Tightening_LockingBars::Left() const {
  // Same layout as for the insert halves, with the part's highlighter found on or below the key.
  // The table is rebuilt for setup, snap and tidy-up, so all three refer to the same references.
  const VandryReactor_Module_4& s = *sim;
  return {s.SKForLockingBarLeft.tryGet(), s.SKForLockingBarLeftSnapzone.tryGet(),
          PartHighlighter(Of(s.SKForLockingBarLeft)), s.SKForLockingBarLeftHighlighter.tryGet()};
}
RoundPart M4_S6_Tightening_LockingBars::Right() const {
  const VandryReactor_Module_4& s = *sim;
  return {s.SKForLockingBarRight.tryGet(), s.SKForLockingBarRightSnapzone.tryGet(),
          PartHighlighter(Of(s.SKForLockingBarRight)), s.SKForLockingBarRightHighlighter.tryGet()};
}

void M4_S6_Tightening_LockingBars::OnEnter() {
  InitializeInternalSteps();
  SKForLockingBarLeftSnapped = SKForLockingBarRightSnapped = false;
}

void M4_S6_Tightening_LockingBars::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The hands-on branch shows the keys first, waits out their growth, and only after the spoken
// reminder shows the zones and adds the listeners. It has no Complete(), which comes from
// Snapped(). The automatic branch places the remaining keys and completes by itself.
Routine M4_S6_Tightening_LockingBars::Run(int step) {
  using Self = M4_S6_Tightening_LockingBars;
  VandryReactor_Module_4& s = *sim;
  if (step == LockingBarTighting) {
    const RoundPart keys[] = {Left(), Right()};
    co_await Say(s, m4().Bathtub_Manway_Insert_VO15);
    for (const RoundPart& k : keys) SetShown(Of(k.part), true);
    Fx(fx().Introduction_SE);
    for (const RoundPart& k : keys) ScaleIn(Of(k.part));
    co_await Wait(2500);
    s.node().world().log().Info("Intractable Work");
    co_await RemindNow(*sim, m4().Bathtub_Manway_Insert_VO16);
    Fx(fx().Blinking_SE);
    for (const RoundPart& k : keys) Pulse(k.partHighlighter);
    for (const RoundPart& k : keys) SetShown(Of(k.zone), true);
    s.node().world().log().Info("Snapzone Worked");
    for (const RoundPart& k : keys) SetShown(Of(k.zoneHighlighter), true);
    for (const RoundPart& k : keys) Pulse(k.zoneHighlighter);
    Listen<Self>(*this, Left(), {&Self::OnLeftGrabbed, &Self::OnLockingBarLeftSnapped});
    Listen<Self>(*this, Right(), {&Self::OnRightGrabbed, &Self::OnLockingBarRightSnapped});
  } else if (step == AutoPlacedSKForLockingBar) {
    co_await Wait(1000);
    co_await Say(s, fx().DoRestVO);
    co_await Wait(1000);
    Node* parent = s.AutoPlacedSKForLockingBar.tryGet();
    SetShown(parent, true);
    Fx(fx().Introduction_SE);
    const std::vector<Node*> keys = ChildrenOf(parent);
    // The parent is shown first and its children are then shrunk to zero, so they grow together
    // from nothing. Growth takes 2.5 seconds and is over within the 2000 and 1500 of the next two
    // waits, before the target highlight appears.
    for (Node* k : keys) k->SetLocalScale(Vec3(0));
    for (Node* k : keys) TweensOf(*k).Scale(*k, Vec3(1), 2.5).BindTo(*k);
    co_await Wait(2000);
    for (Node* k : keys) Pulse(HighlighterOn(k));
    co_await Wait(1500);
    for (Node* k : keys) Stop(HighlighterOn(k));
    Show(s.AutoplacedSKLockingbarHighlighter);
    Pulse(s.AutoplacedSKLockingbarHighlighter.tryGet());
    co_await Wait(1500);
    StopAndHide(s.AutoplacedSKLockingbarHighlighter.tryGet());
    co_await Wait(1000);
    // Each key has a world position of its own, so the four are moved one by one and not through
    // their parent. The waits of 2000 and 1000 cover the 2.5 seconds of the move, with the
    // placement sound falling shortly before its end.
    MoveTo(s.AutoplacedSK1.tryGet(), Vec3(-0.0478f, 10.3329f, 0.2789f), 2.5);
    MoveTo(s.AutoplacedSK2.tryGet(), Vec3(-0.2506f, 10.3308f, 0.1267f), 2.5);
    MoveTo(s.AutoplacedSK3.tryGet(), Vec3(0.218f, 10.3308f, -0.1216f), 2.5);
    MoveTo(s.AutoplacedSK4.tryGet(), Vec3(0.2658f, 10.3308f, 0.1033f), 2.5);
    co_await Wait(2000);
    Fx(fx().PlaceMent_SE);
    co_await Wait(1000);
    Fx(fx().BB_Chime);
    Complete();
  }
}

// Handles one key landing. Unlike the insert halves, the zone is not released here, and the
// reminder is left alone too; both follow in Tidy(), after the second key. The grab and snap
// listeners are removed here, so each key counts once.
void M4_S6_Tightening_LockingBars::Snapped(const RoundPart& key, RoundListeners<M4_S6_Tightening_LockingBars> l,
                                           Node* snapped, bool& flag, const bool& other) {
  VandryReactor_Module_4& s = *sim;
  if (key.part) key.part->Grabbed.Remove(this, l.grabbed);
  // The node reported by the zone is preferred, with the key from the table as the fallback when
  // it is null. Collider, highlighter and grabbing below all act on this one choice.
  Node* part = snapped ? snapped : Of(key.part);
  s.CheckColliderOFF(part);
  s.CheckColliderOFF(Of(key.zone));
  Fx(fx().PlaceMent_SE);
  if (key.zone) key.zone->Snapped.Remove(this, l.snapped);
  Stop(PartHighlighter(part));
  StopAndHide(key.zoneHighlighter);
  SetGrabOn(part, false);
  const bool otherSet = other;
  flag = true;
  if (otherSet) Complete();
}

void M4_S6_Tightening_LockingBars::OnLockingBarLeftSnapped(Ref<Node> snapped) {
  using Self = M4_S6_Tightening_LockingBars;
  Snapped(Left(), {&Self::OnLeftGrabbed, &Self::OnLockingBarLeftSnapped}, snapped.tryGet(), SKForLockingBarLeftSnapped,
          SKForLockingBarRightSnapped);
}
void M4_S6_Tightening_LockingBars::OnLockingBarRightSnapped(Ref<Node> snapped) {
  using Self = M4_S6_Tightening_LockingBars;
  Snapped(Right(), {&Self::OnRightGrabbed, &Self::OnLockingBarRightSnapped}, snapped.tryGet(),
          SKForLockingBarRightSnapped, SKForLockingBarLeftSnapped);
}

void M4_S6_Tightening_LockingBars::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

// Releases both zones together and stops the reminder once the two keys are in; the automatic step
// leaves at the first line. The pause and the chime run on without holding up the completion
// handler.
Routine M4_S6_Tightening_LockingBars::Tidy(int step) {
  if (step != LockingBarTighting) co_return;
  UnsnapAll({Left(), Right()});
  StopReminder(*sim);
  co_await Wait(1000);
  Fx(fx().BB_Chime);
}

// ---- the final clean-up ----

void M4_S7_FinalCleanup::OnEnter() { InitializeInternalSteps(); }

void M4_S7_FinalCleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

Routine M4_S7_FinalCleanup::Run(int step) {
  using Self = M4_S7_FinalCleanup;
  VandryReactor_Module_4& s = *sim;
  // Both pointers are fetched before the first wait and used after several, so the cloth has to
  // stay in the scene for as long as this routine runs.
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  Node* clothNode = Of(s.cleaningCloth);
  if (step == GrabCloth) {
    co_await Say(s, m4().Bathtub_Manway_Insert_VO17);
    SetShown(clothNode, true);
    Fx(fx().Introduction_SE);
    ScaleIn(clothNode);
    co_await Wait(2000);
    // The cloth is already visible but cannot be taken until the instruction has been given;
    // grabbing is switched on again just before the listeners are added.
    SetGrab(cloth, false);
    co_await RemindNow(*sim, m4().Bathtub_Manway_Insert_VO18);
    Fx(fx().Blinking_SE);
    Pulse(HighlighterOn(clothNode));
    SetGrab(cloth, true);
    if (cloth) {
      // Two listeners with different lifetimes: GrabSFX stays until Close(), so it also answers
      // pick-ups during the wiping, while OnClothGrabbed is removed at the first grab.
      cloth->Grabbed.Add(this, &Self::GrabSFX);
      cloth->Grabbed.Add(this, &Self::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    // The highlighters are initialised and pulsing before the dirt materials are filled from the
    // same list. The wipe listener is added last, when the dirt and the progress circle are
    // visible.
    for (const Ref<ObjectHighlighter>& h : s.DirtPanelM4) InitAndPulse(h.tryGet());
    FillDirtMaterials(s.DirtPanelM4);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    ListenForWipe(*this, s.dirtHandler.tryGet(), &Self::OnCleaningDone);
  }
}

// Removed before Complete(), because a cloth picked up a second time during CleanDirt would
// otherwise complete that step without any wiping.
void M4_S7_FinalCleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M4_S7_FinalCleanup::OnClothGrabbed);
  StopReminder(*sim);
  Complete();
}

// The wipe listener goes first, so later reports cannot complete the step again. The cloth is then
// let go from the hand before grabbing is switched off; it stays visible until Close() hides it.
void M4_S7_FinalCleanup::OnCleaningDone() {
  VandryReactor_Module_4& s = *sim;
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M4_S7_FinalCleanup::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  Stop(HighlighterOn(Of(s.cleaningCloth)));
  ReleaseFromHand(s.cleaningCloth.tryGet());
  SetGrab(s.cleaningCloth.tryGet(), false);
  Complete();
}

void M4_S7_FinalCleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == CleanDirt) Close();
}

// Runs after the last internal step is complete, so it has no Complete() of its own. The
// completion screen is opened only after both closing lines have been awaited. A missing cloth or
// menu skips just its own part.
Routine M4_S7_FinalCleanup::Close() {
  VandryReactor_Module_4& s = *sim;
  if (InteractableEventSync* cloth = s.cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M4_S7_FinalCleanup::GrabSFX);
  Hide(s.cleaningCloth);
  Fx(fx().BB_Chime);
  co_await Say(s, m4().Bathtub_Manway_Insert_VO19);
  co_await Say(s, m4().Bathtub_Manway_Insert_VO20);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
}

}  // namespace mw

// Each concrete type of the module has a line here, the sound bank and the simulation object as
// well as the steps; a new step needs one too.
MW_REGISTER(mw::Module4_Sound)
MW_REGISTER(mw::VandryReactor_Module_4)
MW_REGISTER(mw::Start_Module_4)
MW_REGISTER(mw::M4_S0_Introduction)
MW_REGISTER(mw::M4_S1_Preassembly_ManwayInsert)
MW_REGISTER(mw::M4_S2_Install_ClosingPlate_And_RingGasket)
MW_REGISTER(mw::M4_S3_Prepare_ManwayInsert)
MW_REGISTER(mw::M4_S4_Lower_ManwayInsert)
MW_REGISTER(mw::M4_S5_Securing_Manway)
MW_REGISTER(mw::M4_S6_Tightening_LockingBars)
MW_REGISTER(mw::M4_S7_FinalCleanup)
