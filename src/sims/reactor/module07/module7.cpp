/*
 * Runs a guided, multi-user assembly lesson as a chain of coroutines. Entering a step sets up its
 * internal stages, and the index of an entered stage launches a routine that plays voice lines,
 * shows parts and paces tweens with timed waits. Demonstration stages call Complete at the end of
 * their routine, while hands-on stages attach grab, snap or wipe handlers and leave Complete to
 * those. Completion callbacks do the tidying a stage needs. The steps share one scene object, sim,
 * and build on what earlier steps left in it: scaffold height, surface colliders, grab locks and
 * part parents.
 */
#include "sims/reactor/module07/module7.h"

#include "engine/animation/tween.h"
#include "engine/render/material.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {
// World heights of the standard tray, where the parts come to rest.
constexpr float kClosingPlatesY = 16.211f;
constexpr float kTapeGasketY = 16.208f;
// A full position, not a single height: the gasket group is moved on all three axes in one tween.
const Vec3 kPreCutGasketsAt(-0.009f, 17.452f, -0.01f);
constexpr float kCornerPanelsY = 16.364f;
constexpr float kVeskPanelsY = 16.398f;
constexpr float kRopeGasketY = 16.219f;
constexpr float kWedgeStaysY = 16.29f;
// A horizontal coordinate. The stays first drop to the height above, then their parent group
// slides to this x.
constexpr float kWedgeStaysX = -0.083f;
constexpr float kKeysBetweenPanelsY = 16.29f;
constexpr float kKeysBetweenPanelsZ = 0.112f;
constexpr float kKeysAtMainBeamsY = 16.233f;
// Used with both signs: the left-hand keys go to +0.59 and the right-hand keys to -0.59.
constexpr float kKeysAtMainBeamsZ = 0.59f;
// The scaffold's heights: under the tray, and lowered to reach the support ring's keys.
const Vec3 kScaffoldUp(0, 9.72f, 0);
// 1.21 below the raised position. The support ring round sets this one, and the final clean-up
// puts the scaffold back up.
const Vec3 kScaffoldDown(0, 8.51f, 0);

}  // namespace

// ---- the module's snap handler ----

void Module7Step::TidyPart(const RoundPart& p, Node* snapped) {
  // The reminder runs on until the round's tidy-up stops it.
  TidySnap(*sim, p, snapped, {.kinematic = false, .stopReminder = false});
}

// Completes a stage that needs two parts, whichever is placed last. The part and listeners are
// taken by value because the coroutine outlives the handler that starts it; flag and sibling are
// references to step members, so the sibling is read as it stands after the wait. With waitMs
// 1000, a left part snapped at 0 ms and a right one at 400 ms give: left sets its flag at 1000 and
// finds the sibling false, right sets its own at 1400, finds the sibling true and completes.
template <class Step>
Routine Module7Step::PairSnapped(Step& step, RoundPart p, RoundListeners<Step> l, Node* snapped, int waitMs, bool& flag,
                                 const bool& sibling) {
  // The listeners come off before the wait, so a further snap during that time does not start a
  // second run for the same part.
  Unlisten(step, p, l);
  TidyPart(p, snapped);
  if (waitMs > 0) co_await Wait(waitMs);
  // No suspension lies between setting this flag and testing the other. Even if both waits end
  // together, the first to resume sees false and the second sees true, so Complete is called once.
  flag = true;
  if (sibling) Complete();
}

// The reactor:: qualifier is needed: inside the class the bare name finds this member, which hides
// the free function it forwards to.
void Module7Step::MultiplayerTeleporter(const Ref<Node>& trainer, const std::vector<Ref<Node>>& trainees) {
  reactor::MultiplayerTeleporter(*sim, trainer.tryGet(), trainees);
}

// ---- the start ----

void Start_Module_7::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void Start_Module_7::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == InternalStepOne) Run();
}

Routine Start_Module_7::Run() {
  VandryReactor_Module7& s = *sim;
  // The menu shows in the lobby a second before everyone is placed.
  SetShown(s.SafetyGuidelineMenu.tryGet(), true);
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTop.tryGet());
  co_await Wait(1000);
  // The routine does not call Complete after this; the start button is handed over here and its
  // press is passed on through OnStartPressed.
  co_await reactor::StartStep(
      *this, s,
      {nullptr, nullptr, s.SoloTraineePos1.tryGet(), s.SpawnLocTrainer.tryGet(), &s.LobbySpawnLocForTrainee,
       s.StartButtonForTrainer.tryGet(), s.PersistentMenu.tryGet(), 5000});
}

void Start_Module_7::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void Start_Module_7::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

void M7_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module7& s = *sim;
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet());
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->BackToSteps();
  SetDirtFade(s.dirtMaterial);
  // The two surface colliders carry state between steps. Two stays shown until the support ring
  // round hides it, and the final clean-up shows it again; One is shown for the gasketing step and
  // hidden when the crew returns to the boards.
  Show(s.SurfaceColliderTwo);
  Hide(s.SurfaceColliderOne);
}

void M7_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == SafetyChecklist) Run();
}

Routine M7_S0_Introduction::Run() {
  VandryReactor_Module7& s = *sim;
  co_await Wait(500);
  // Just the sound and its pause depend on being in a session. The teleport below is requested
  // either way.
  if (reactor::InSession()) {
    co_await Say(s, s.shared().Teleport_SE);
    co_await Wait(500);
  }
  MultiplayerTeleporter(s.ScaffoldingRestCSGPanelTrainer, s.InsideReactorLocForTrainee);
  co_await Wait(1000);
  co_await Say(s, s.m7().Standard_Vesk_Tray_VO1);
  co_await Say(s, s.shared().SaftyUIVO);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenSafetyChecklist();
  // The checklist stays open for six seconds before the menu goes back to the steps. The routine
  // waits as long even when there is no menu to open.
  co_await Wait(6000);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->BackToSteps();
  Effect(s, s.shared().BB_Chime);
  // The closing line is heard in full before the main beams' first line takes the voice.
  co_await Say(s, s.m7().Standard_Vesk_Tray_VO3);
  Complete();
}

// ---- the main beams, closing plates and tape gasket ----

RoundPart M7_S1_Install_MainBeam_ClosingPlates::Left() const {
  const VandryReactor_Module7& s = *sim;
  return {s.MainBeamLeft.tryGet(), s.MainBeamLeftSnapZone.tryGet(), s.MainBeamLeftOH.tryGet(),
          s.MainBeamLeftHighlighter.tryGet()};
}
RoundPart M7_S1_Install_MainBeam_ClosingPlates::Right() const {
  const VandryReactor_Module7& s = *sim;
  return {s.MainBeamRight.tryGet(), s.MainBeamRightSnapzone.tryGet(), s.MainBeamRightOH.tryGet(),
          s.MainBeamRightHighlighter.tryGet()};
}

void M7_S1_Install_MainBeam_ClosingPlates::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // Cleared on each entry: a flag left true from an earlier pass would let the first beam snapped
  // complete the stage alone.
  MainBeamLeftSnapped = MainBeamRightSnapped = false;
}

void M7_S1_Install_MainBeam_ClosingPlates::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Handles the three stages by index; an index that matches none does nothing. The beam stage
// returns without completing, since the second beam to snap does that. The other two place their
// parts themselves and complete at the end.
Routine M7_S1_Install_MainBeam_ClosingPlates::Run(int step) {
  using Self = M7_S1_Install_MainBeam_ClosingPlates;
  VandryReactor_Module7& s = *sim;
  const Module7_Sound& m7 = s.m7();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == MainBeam_Installation) {
    co_await Say(s, m7.Standard_Vesk_Tray_VO4);
    co_await Wait(1000);
    ShowParts(s, {Left(), Right()});
    co_await Wait(2000);
    co_await RemindNow(s, m7.Standard_Vesk_Tray_VO5);
    Effect(s, fx.Blinking_SE);
    // From here to the last Listen call nothing is awaited, so the beams become grabbable, the
    // zones go active and the handlers are attached in one uninterrupted run. A wait put in
    // between would let a trainee grab or place a beam before its handler is there.
    for (const RoundPart& p : {Left(), Right()}) {
      Pulse(p.partHighlighter);
      SetGrab(p.part, true);
    }
    for (const RoundPart& p : {Left(), Right()})
      if (p.zone) p.zone->node().SetActive(true);
    for (const RoundPart& p : {Left(), Right()}) ShowAndPulse(p.zoneHighlighter);
    Listen<Self>(*this, Left(), {&Self::OnMainBeamLeftGrabbed, &Self::OnMainBeamLeftSnapped});
    Listen<Self>(*this, Right(), {&Self::OnMainBeamRightGrabbed, &Self::OnMainBeamRightSnapped});
  } else if (step == ClosingPlateInstallation) {
    Node* plates = s.AutoPlacedClosingPlates.tryGet();
    co_await Wait(1000);
    co_await Say(s, m7.Standard_Vesk_Tray_VO6);
    SetShown(plates, true);
    Effect(s, fx.Introduction_SE);
    // Differs from the full scale in z alone, 0 against 1, while x holds 0.93 in both. The plates
    // therefore unroll along z without changing width.
    const Vec3 flat(0.93f, 1, 0);
    ScaleIn(plates, 2.5, Vec3(0.93f, 1, 1), &flat);
    co_await Wait(2000);
    co_await Say(s, fx.LetMeTheRest);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(plates));
    co_await Wait(1500);
    Stop(HighlighterOn(plates));
    ShowAndPulse(s.ClosingPlateMod7StaticHighlighter.tryGet());
    co_await Wait(1500);
    // Axis 1 is y; 0 and 2 are x and z. The tween is started and not awaited, so the waits below
    // must cover it: 1500 + 1000 + 1000 = 3500 ms pass before Complete, longer than the 2.5 second
    // move.
    MoveAxis(plates, 1, kClosingPlatesY, 2.5);
    co_await Wait(1500);
    Effect(s, fx.PlaceMent_SE);
    Stop(s.ClosingPlateMod7StaticHighlighter.tryGet());
    co_await Wait(1000);
    Hide(s.ClosingPlateMod7StaticHighlighter);
    co_await Wait(1000);
    Complete();
  } else if (step == TapeGaketInstallation) {
    Node* tape = s.AutoPlacedTapegasket.tryGet();
    co_await Say(s, m7.Standard_Vesk_Tray_VO7);
    SetShown(tape, true);
    Effect(s, fx.Introduction_SE);
    const Vec3 flat(1, 1, 0);
    ScaleIn(tape, 2.5, Vec3(1), &flat);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(tape));
    ShowAndPulse(s.PrecutgasketMod7Highlighter.tryGet());
    co_await Wait(1500);
    MoveAxis(tape, 1, kTapeGasketY, 2.5);
    // Matches the 2.5 given to the move, so the placement sound and the end of the blinking fall
    // as the tape comes to rest.
    co_await Wait(2500);
    Effect(s, fx.PlaceMent_SE);
    Stop(s.PrecutgasketMod7Highlighter.tryGet());
    Stop(HighlighterOn(tape));
    Hide(s.PrecutgasketMod7Highlighter);
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m7.Standard_Vesk_Tray_VO8);
    Complete();
  }
}

// Names the same two handlers that were attached in Run, so that PairSnapped can detach them. Its
// own flag goes first and the sibling's second; the right-hand handler mirrors this. The wait of 0
// lets the flag be set without delay.
void M7_S1_Install_MainBeam_ClosingPlates::OnMainBeamLeftSnapped(Ref<Node> snapped) {
  using Self = M7_S1_Install_MainBeam_ClosingPlates;
  PairSnapped<Self>(*this, Left(), {&Self::OnMainBeamLeftGrabbed, &Self::OnMainBeamLeftSnapped}, snapped.tryGet(), 0,
                    MainBeamLeftSnapped, MainBeamRightSnapped);
}
void M7_S1_Install_MainBeam_ClosingPlates::OnMainBeamRightSnapped(Ref<Node> snapped) {
  using Self = M7_S1_Install_MainBeam_ClosingPlates;
  PairSnapped<Self>(*this, Right(), {&Self::OnMainBeamRightGrabbed, &Self::OnMainBeamRightSnapped}, snapped.tryGet(), 0,
                    MainBeamRightSnapped, MainBeamLeftSnapped);
}

void M7_S1_Install_MainBeam_ClosingPlates::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The beam stage is the one in this step that starts a reminder, so it alone needs tidying. The
  // other two play their own chimes.
  if (a.CompletedStepIndex == MainBeam_Installation) Tidy(a.CompletedStepIndex);
}

// Started by the completion callback and not awaited there, so its pauses do not hold the callback
// up. The reminder is stopped first, before any wait, so that it cannot speak again over what
// follows.
Routine M7_S1_Install_MainBeam_ClosingPlates::Tidy(int) {
  StopReminder(*sim);
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
  co_await Wait(1000);
}

// ---- the gasketing of the Vesk panels ----

void M7_S2_Gasketing_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module7& s = *sim;
  Show(s.SurfaceColliderOne);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) PlaceAt(&m->node(), s.MenuPositionTwo.tryGet());
}

void M7_S2_Gasketing_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == Gasketing_VeskPanels) Run();
}

// A pure demonstration: the trainees watch from the gallery while the panels and pre-cut gaskets
// are brought in, and the stage completes at the end of this routine without any handler.
Routine M7_S2_Gasketing_VeskPanels::Run() {
  VandryReactor_Module7& s = *sim;
  const Module7_Sound& m7 = s.m7();
  const VandryReactor_Sounds& fx = s.shared();
  co_await Wait(1000);
  co_await Say(s, fx.Teleport_SE);
  co_await Wait(500);
  MultiplayerTeleporter(s.ToSeeGasketAndPanelInteractionTrainer, s.GasketInteractionLocForTranee);
  // The trestles are cleared off the boards while the crew is up on the gallery.
  SetShown(s.BeamTrestles.tryGet(), false);
  co_await Wait(500);
  co_await Say(s, m7.Standard_Vesk_Tray_VO9);
  Show(s.VeskPanels);
  // The corner panels are shown with the others but must not be picked up yet. Grabbing and
  // colliders stay off until the installing stage of the next step turns both on again; a change
  // here has to be matched there.
  SetGrab(s.LeftCornerVeskPanel.tryGet(), false);
  SetGrab(s.RightCornerVeskPanel.tryGet(), false);
  s.CheckColliderOFF(s.LeftCornerVeskPanel);
  s.CheckColliderOFF(s.RightCornerVeskPanel);
  Effect(s, fx.Introduction_SE);
  for (Node* panel : ChildrenOf(s.VeskPanels.tryGet())) ScaleIn(panel);
  co_await Wait(2000);
  co_await Wait(1000);
  co_await Say(s, m7.Standard_Vesk_Tray_VO10);
  Node* gaskets = s.AutoPlacedPreCutGasket.tryGet();
  SetShown(gaskets, true);
  Effect(s, fx.Introduction_SE);
  for (Node* g : ChildrenOf(gaskets)) ScaleIn(g);
  co_await Wait(2000);
  Effect(s, fx.Blinking_SE);
  for (Node* g : ChildrenOf(gaskets)) Pulse(HighlighterOn(g));
  ShowAndPulse(s.AutoplacedGasketHighlighter.tryGet());
  co_await Wait(1500);
  // The group is moved as a whole and its children follow. The null test guards the dereference,
  // and the 2500 ms wait lets the 2.5 second move end before the placement sound.
  if (gaskets) TweensOf(*gaskets).Move(*gaskets, kPreCutGasketsAt, 2.5).BindTo(*gaskets);
  co_await Wait(2500);
  Effect(s, fx.PlaceMent_SE);
  Stop(s.AutoplacedGasketHighlighter.tryGet());
  for (Node* g : ChildrenOf(gaskets)) Stop(HighlighterOn(g));
  Hide(s.AutoplacedGasketHighlighter);
  co_await Wait(1000);
  Effect(s, fx.BB_Chime);
  co_await Wait(1000);
  co_await reactor::SayAndChime(*this, s, m7.Standard_Vesk_Tray_VO11);
  Complete();
}

// ---- the installation of the Vesk panels ----

RoundPart M7_S3_Install_VeskPanels::Left() const {
  const VandryReactor_Module7& s = *sim;
  return {s.LeftCornerVeskPanel.tryGet(), s.LeftCornerVeskPanelSnapzone.tryGet(), s.LeftCornerVeskPanelOH.tryGet(),
          s.CornerPanel1Highlighter.tryGet()};
}
RoundPart M7_S3_Install_VeskPanels::Right() const {
  const VandryReactor_Module7& s = *sim;
  return {s.RightCornerVeskPanel.tryGet(), s.RightCornerVeskPanelSnapzone.tryGet(), s.RightCornerVeskPanelOH.tryGet(),
          s.CornerPanel3Highlighter.tryGet()};
}

void M7_S3_Install_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Reset for the same reason as the beams' flags: the stage completes as soon as one side finds
  // the other already set.
  LeftVeskPanelSnapped = RightVeskPanelSnapped = false;
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) PlaceAt(&m->node(), sim->MenuPositionOne.tryGet());
}

void M7_S3_Install_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Two stages: the corner panels placed by hand, then the remaining corners, panels and rope gasket
// placed by the routine. The first ends in the snap handlers, the second with Complete at its end.
Routine M7_S3_Install_VeskPanels::Run(int step) {
  using Self = M7_S3_Install_VeskPanels;
  VandryReactor_Module7& s = *sim;
  const Module7_Sound& m7 = s.m7();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == InstallingVeskpanel) {
    co_await Wait(1000);
    co_await Say(s, fx.Teleport_SE);
    co_await Wait(500);
    Hide(s.SurfaceColliderOne);
    MultiplayerTeleporter(s.ScaffoldingRestCSGPanelTrainer, s.InsideReactorLocForTrainee);
    co_await Say(s, m7.Standard_Vesk_Tray_VO12);
    co_await Wait(1000);
    co_await Say(s, m7.Standard_Vesk_Tray_VO13);
    Effect(s, fx.Blinking_SE);
    // Parts and destinations blink ahead of the spoken prompt, but the panels can be taken only
    // after RemindNow has been awaited and another second has passed.
    for (const RoundPart& p : {Left(), Right()}) Pulse(p.partHighlighter);
    for (const RoundPart& p : {Left(), Right()}) ShowAndPulse(p.zoneHighlighter);
    co_await RemindNow(s, m7.Standard_Vesk_Tray_VO14);
    co_await Wait(1000);
    // Lifts the lock the gasketing step put on these two panels. Both the grab and the collider
    // were switched off there, so both are switched on here before the handlers are attached.
    for (const RoundPart& p : {Left(), Right()}) {
      SetGrab(p.part, true);
      s.CheckColliderON(p.part ? &p.part->node() : nullptr);
    }
    Listen<Self>(*this, Left(), {&Self::OnLeftCornerVeskPanelGrabbed, &Self::OnLeftVeskPanelSnapped});
    Listen<Self>(*this, Right(), {&Self::OnRightCornerVeskPanelGrabbed, &Self::OnRightVeskPanelSnapped});
  } else if (step == AutoPlacedVeskPanels) {
    Node* corners = s.AutoPLacedVeskPanelsCorners.tryGet();
    Node* panels = s.AutoPlacedVeskPanels.tryGet();
    Node* rope = s.AutoplacedRopeGasket.tryGet();
    co_await Wait(1000);
    co_await Say(s, fx.DoRestVO);
    Effect(s, fx.Blinking_SE);
    Pulse(s.LeftCornerVeskPanel2OH.tryGet());
    Pulse(s.RightCornerVeskPanel2OH.tryGet());
    co_await Wait(1500);
    ShowAndPulse(s.AutoplacedCornerVeskPanelHighlighter.tryGet());
    co_await Wait(1500);
    MoveAxis(corners, 1, kCornerPanelsY, 2.5);
    // 1200 ms here and 2000 ms below the highlighter's stop add up to 3200, so the 2.5 second
    // descent of the corners is over before the main panels start to blink.
    co_await Wait(1200);
    Stop(s.LeftCornerVeskPanel2OH.tryGet());
    Stop(s.RightCornerVeskPanel2OH.tryGet());
    Effect(s, fx.PlaceMent_SE);
    StopAndHide(s.AutoplacedCornerVeskPanelHighlighter.tryGet());
    co_await Wait(2000);
    // The pre-cut gaskets go down with the panels they lie on.
    if (Node* gaskets = s.AutoPlacedPreCutGasket.tryGet(); gaskets && panels) gaskets->SetParent(panels, true);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(panels));
    co_await Wait(1200);
    Stop(HighlighterOn(panels));
    ShowAndPulse(s.AutoplacedVeskPanelsHighlighter.tryGet());
    MoveAxis(panels, 1, kVeskPanelsY, 2.7);
    co_await Wait(1200);
    Effect(s, fx.PlaceMent_SE);
    StopAndHide(s.AutoplacedVeskPanelsHighlighter.tryGet());
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Say(s, m7.Standard_Vesk_Tray_VO15);
    SetShown(rope, true);
    Effect(s, fx.Introduction_SE);
    if (rope) {
      // The height is set to zero first and then tweened back to 1, so the rope grows upwards
      // along y with x and z at full size from the start.
      rope->SetLocalScale(Vec3(1, 0, 1));
      TweensOf(*rope).ScaleAxis(*rope, Axis::Y, 1, 2.5).BindTo(*rope);
    }
    co_await Wait(2000);
    co_await Say(s, fx.LetMeTheRest);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(rope));
    ShowAndPulse(s.RopeGasketStaticMod7Highlighter.tryGet());
    co_await Wait(1500);
    MoveAxis(rope, 1, kRopeGasketY, 2.5);
    co_await Wait(2500);
    Effect(s, fx.PlaceMent_SE);
    Stop(s.RopeGasketStaticMod7Highlighter.tryGet());
    Stop(HighlighterOn(rope));
    co_await Wait(1000);
    Hide(s.RopeGasketStaticMod7Highlighter);
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m7.Standard_Vesk_Tray_VO16);
    Complete();
  }
}

void M7_S3_Install_VeskPanels::OnLeftVeskPanelSnapped(Ref<Node> snapped) {
  using Self = M7_S3_Install_VeskPanels;
  // The panel named in the round is tidied up, whatever the zone reports.
  (void)snapped;
  // Unlike the beams, the flag waits 1000 ms after the snap, so the stage completes a second after
  // the later of the two panels is placed.
  PairSnapped<Self>(*this, Left(), {&Self::OnLeftCornerVeskPanelGrabbed, &Self::OnLeftVeskPanelSnapped}, nullptr, 1000,
                    LeftVeskPanelSnapped, RightVeskPanelSnapped);
}
void M7_S3_Install_VeskPanels::OnRightVeskPanelSnapped(Ref<Node> snapped) {
  using Self = M7_S3_Install_VeskPanels;
  (void)snapped;
  PairSnapped<Self>(*this, Right(), {&Self::OnRightCornerVeskPanelGrabbed, &Self::OnRightVeskPanelSnapped}, nullptr,
                    1000, RightVeskPanelSnapped, LeftVeskPanelSnapped);
}

void M7_S3_Install_VeskPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InstallingVeskpanel) Tidy(a.CompletedStepIndex);
}

Routine M7_S3_Install_VeskPanels::Tidy(int) {
  StopReminder(*sim);
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
  co_await Wait(2000);
}

// ---- securing the Vesk panels ----

RoundPart M7_S4_Securing_VeskPanels::Part(int round, int side) const {
  const VandryReactor_Module7& s = *sim;
  switch (round * 2 + side) {
    case 0:
      return {s.WedgeStayLeft.tryGet(), s.WedgeStayLeftSnapzone.tryGet(), s.WedgeStayLeftOH.tryGet(),
              s.LeftWedgeStayHighlighter.tryGet()};
    case 1:
      return {s.WedgeStayRight.tryGet(), s.WedgeStayRightSnapzone.tryGet(), s.WedgeSatyRightOH.tryGet(),
              s.RightWedgeStayHighlighter.tryGet()};
    case 2:
      return {s.SPVeskPanelsLeft.tryGet(), s.SPVeskPanelLeftSnapZone.tryGet(), s.SKBtwVeskPanelLeftOH.tryGet(),
              s.LeftSPVeskPanelHighlighter.tryGet()};
    case 3:
      return {s.SPVeskPanelSRight.tryGet(), s.SPVeskPanelRightSnapZone.tryGet(), s.SKBtwVeskPanelRightOH.tryGet(),
              s.RightSPVeskPanelHighlighter.tryGet()};
    case 4:
      return {s.SPMainBeamLeft.tryGet(), s.SPMainBeamLeftSnapzone.tryGet(), s.SKBtwMainBeamLeftOH.tryGet(),
              s.LeftSPMainBeamHighlighter.tryGet()};
    case 5:
      return {s.SPMainBeamRight.tryGet(), s.SPMainBeamRightSnapzone.tryGet(), s.SKBtwMainBeamRightOH.tryGet(),
              s.RightSPMainBeamHighlighter.tryGet()};
    case 6:
      return {s.SPSupportRingLeft.tryGet(), s.SPSupportRingLeftSnapzone.tryGet(), s.SKBtwSupportRingLeftOH.tryGet(),
              s.LeftSPSupportrRingHighlighter.tryGet()};
    default:
      return {s.SPSupportRingRight.tryGet(), s.SPSupportRingRightSnapzone.tryGet(), s.SKBtwSupportRingRightOH.tryGet(),
              s.RightSPSupportRingHIghlighter.tryGet()};
  }
}

// The table is built once and shared, which works because it holds pointers to member functions
// and no state of an instance. There is no default entry as in Part, so the index must lie between
// 0 and 7.
M7_S4_Securing_VeskPanels::Listeners M7_S4_Securing_VeskPanels::ListenersOf(int round, int side) {
  using Self = M7_S4_Securing_VeskPanels;
  static const Listeners kAll[8] = {
      {&Self::OnWedgeStayLeftGrabbed, &Self::OnLeftWedgeSnapped},
      {&Self::OnWedgeStayRightGrabbed, &Self::OnRightWedgeSnapped},
      {&Self::OnSPVeskPanelsLeftGrabbed, &Self::OnLeftSPVeskSnapped},
      {&Self::OnSPVeskPanelSRightGrabbed, &Self::OnRightSPVeskSnapped},
      {&Self::OnSPMainBeamLeftGrabbed, &Self::OnLeftSPMainBeamSnapped},
      {&Self::OnSPMainBeamRightGrabbed, &Self::OnRightSPMainBeamSnapped},
      {&Self::OnSPSupportRingLeftGrabbed, &Self::OnLeftSPSupportRingSnapped},
      {&Self::OnSPSupportRingRightGrabbed, &Self::OnRightSupportRingSnapped},
  };
  return kAll[round * 2 + side];
}

// Returns the member itself, not a copy: PairSnapped writes through the reference and reads the
// sibling after its wait. The local array holds only addresses, so the reference stays valid once
// the array is gone.
bool& M7_S4_Securing_VeskPanels::Flag(int round, int side) {
  bool* flags[8] = {&WedgeLeftSnapped,         &WedgeRightSnapped,        &SPVeskLeftSnapped,
                    &SPVeskRightSnapped,       &SPMainLeftBeamSnapped,    &SPMainRightBeamSnapped,
                    &SPSupportringLeftSnapped, &SpSupportringRightSnapped};
  return *flags[round * 2 + side];
}

void M7_S4_Securing_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  // The stands go on the laid panels: before they are in they would hang over the open bay.
  // Each round's come with its parts, the first round's too: set out as the step began, they stood
  // empty through its two opening lines, and were taken for what to reach for.
  SetShown(sim->ToolBox.tryGet(), true);
  InitializeInternalSteps();
  // All eight flags are cleared, as each round completes on its own pair and must start with both
  // false.
  WedgeLeftSnapped = WedgeRightSnapped = SPVeskLeftSnapped = SPVeskRightSnapped = false;
  SPMainLeftBeamSnapped = SPMainRightBeamSnapped = SPSupportringLeftSnapped = SpSupportringRightSnapped = false;
}

void M7_S4_Securing_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// 1 - side picks the partner, 0 giving 1 and 1 giving 0. Snapped(1, 0, ...) thus handles the left
// key between the panels, sets SPVeskLeftSnapped and tests SPVeskRightSnapped.
void M7_S4_Securing_VeskPanels::Snapped(int round, int side, Node* snapped) {
  PairSnapped<M7_S4_Securing_VeskPanels>(*this, Part(round, side), ListenersOf(round, side), snapped, 1000,
                                         Flag(round, side), Flag(round, 1 - side));
}

// Plays one hands-on round. The switch holds what differs, the opening lines and the move down for
// the last round; the rest is common to the four. It returns with the handlers attached and does
// not complete, which is left to Snapped.
Routine M7_S4_Securing_VeskPanels::Round(int round) {
  VandryReactor_Module7& s = *sim;
  const Module7_Sound& m7 = s.m7();
  const VandryReactor_Sounds& fx = s.shared();
  switch (round) {
    case 0:
      co_await Wait(2000);
      co_await Say(s, m7.Standard_Vesk_Tray_VO17);
      co_await Wait(1000);
      co_await Say(s, m7.Standard_Vesk_Tray_VO18);
      break;
    case 1:
      co_await Wait(1000);
      co_await Say(s, m7.Standard_Vesk_Tray_VO20);
      break;
    case 2:
      co_await Wait(1000);
      co_await Say(s, m7.Standard_Vesk_Tray_VO22);
      break;
    default:
      co_await Wait(1000);
      co_await Say(s, m7.Standard_Vesk_Tray_VO24);
      // Down to the support ring: the scaffold is lowered and everyone goes with it.
      if (Node* scaffold = s.Scaffolding.tryGet()) scaffold->SetPosition(kScaffoldDown);
      co_await Wait(500);
      co_await Say(s, fx.Teleport_SE);
      co_await Wait(500);
      Hide(s.SurfaceColliderTwo);
      MultiplayerTeleporter(s.InstallaingSKForSupportingRingTrainer, s.SKInteractionLocForTrainee);
      co_await Wait(500);
      break;
  }
  const RoundPart left = Part(round, 0), right = Part(round, 1);
  SetRestsShown(round, true);
  for (const RoundPart& p : {left, right})
    if (p.part) p.part->node().SetActive(true);
  Effect(s, fx.Introduction_SE);
  for (const RoundPart& p : {left, right})
    if (p.part) ScaleIn(&p.part->node());
  co_await Wait(2000);
  // The colliders are off while the prompt is awaited and come back on just before the handlers
  // are attached, with no wait in between.
  for (const RoundPart& p : {left, right}) s.CheckColliderOFF(p.part ? &p.part->node() : nullptr);
  // Indexed by round, so the order must follow the rounds and the round must be 0 to 3.
  const Ref<AudioClip>* reminders[4] = {&m7.Standard_Vesk_Tray_VO19, &m7.Standard_Vesk_Tray_VO21,
                                        &m7.Standard_Vesk_Tray_VO23, &m7.Standard_Vesk_Tray_VO25};
  co_await RemindNow(s, *reminders[round]);
  Effect(s, fx.Blinking_SE);
  for (const RoundPart& p : {left, right}) Pulse(p.partHighlighter);
  for (const RoundPart& p : {left, right})
    if (p.zone) p.zone->node().SetActive(true);
  for (const RoundPart& p : {left, right}) ShowAndPulse(p.zoneHighlighter);
  for (const RoundPart& p : {left, right}) s.CheckColliderON(p.part ? &p.part->node() : nullptr);
  // Both sides are attached from ListenersOf, the same table Snapped passes to PairSnapped. That
  // match is what allows each pair of handlers to be detached again.
  for (int side = 0; side < 2; ++side) {
    const Listeners l = ListenersOf(round, side);
    if (InteractableEventSync* part = Part(round, side).part) part->Grabbed.Add(this, l.grabbed);
  }
  for (int side = 0; side < 2; ++side) {
    const Listeners l = ListenersOf(round, side);
    if (SnapZoneSync* zone = Part(round, side).zone) zone->Snapped.Add(this, l.snapped);
  }
}

// Even steps are hands-on rounds and odd ones place the rest of the same kind automatically: step
// 4 is round 2, and step 5 finishes that round's keys. A hands-on step returns after Round; an
// automatic one runs on to Complete.
Routine M7_S4_Securing_VeskPanels::Run(int step) {
  VandryReactor_Module7& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  // Needed for more than tidiness: -1 % 2 is -1 in C++, not 0, so a negative odd step would fall
  // through to the last branch below and play the support ring's placement.
  if (step < 0 || step > AutoPlacedSPBtwSupportRings) co_return;
  if (step % 2 == 0) {
    co_await Round(step / 2);
    co_return;
  }
  // The automatic stages: the rest of the kind grows in, blinks, and is placed.
  std::vector<Node*> items;
  ObjectHighlighter* destination = nullptr;
  if (step == AutoPlacedWedgeStay) {
    items = ChildrenOf(s.WedgeStay.tryGet());
    destination = s.AutoplacedWedgeStayHighlighter.tryGet();
  } else if (step == AutoPlacedSPBtwVeskPAnel) {
    items = Objects(s.AutoPlacedSplitkeysVeskPanel);
    destination = s.AutoplacedSKBtwVeskPanelHighlighter.tryGet();
  } else if (step == AutoPlacedSPBtwMainBeam) {
    items = Objects(s.AutoPlacedSplitkeyMainBeam);
    destination = s.AutoplacedSKBtwMainBeamHighlighter.tryGet();
  } else {
    items = Objects(s.AutoPlacedSplitkeySupportRing);
    destination = s.AutoplacedSKBtwSupportRingHighlighter.tryGet();
  }
  co_await Wait(1000);
  // For the support ring the line is started and not awaited, so the keys grow in while it plays.
  // The other stages let it finish and add a second.
  if (step == AutoPlacedSPBtwSupportRings) {
    Voice(s, fx.DoRestVO);
  } else {
    co_await Say(s, fx.DoRestVO);
    co_await Wait(1000);
  }
  for (Node* n : items) n->SetActive(true);
  Effect(s, fx.Introduction_SE);
  for (Node* n : items) ScaleIn(n);
  co_await Wait(2000);
  Effect(s, fx.Blinking_SE);
  // The support ring's keys blink as the group that holds them, wherever they hang in it.
  auto blinking = [&]() {
    std::vector<ObjectHighlighter*> out;
    if (step == AutoPlacedSPBtwSupportRings) {
      if (Node* ring = s.SplitkeySupportRing.tryGet())
        for (ObjectHighlighter* h : ring->GetComponentsInChildren<ObjectHighlighter>()) out.push_back(h);
    } else {
      for (Node* n : items) out.push_back(HighlighterOn(n));
    }
    return out;
  };
  for (ObjectHighlighter* h : blinking()) Pulse(h);
  co_await Wait(step == AutoPlacedWedgeStay ? 1000 : 1500);
  for (ObjectHighlighter* h : blinking()) Stop(h);
  ShowAndPulse(destination);
  // The main beam keys start down together with their destination's highlight. The wedge stays and
  // panel keys first let it blink for 1500 ms. The support ring's keys have no drop at all, just a
  // 1700 ms pause before their turn.
  if (step == AutoPlacedSPBtwMainBeam) {
    for (Node* n : items) MoveAxis(n, 1, kKeysAtMainBeamsY, 2.5);
  } else {
    co_await Wait(step == AutoPlacedSPBtwSupportRings ? 1700 : 1500);
  }
  if (step == AutoPlacedWedgeStay || step == AutoPlacedSPBtwVeskPAnel) {
    for (Node* n : items) MoveAxis(n, 1, step == AutoPlacedWedgeStay ? kWedgeStaysY : kKeysBetweenPanelsY, 2.5);
    co_await Wait(2000);
  } else if (step == AutoPlacedSPBtwMainBeam) {
    co_await Wait(2000);
  }
  StopAndHide(destination);
  if (step == AutoPlacedWedgeStay) {
    // The second half of the placement. After dropping one by one, the stays slide home as a
    // group; the panel keys do likewise along z, the main beam keys move in from two sides, and
    // the support ring's group turns to zero rotation.
    MoveAxis(s.WedgeStay.tryGet(), 0, kWedgeStaysX, 2.5);
  } else if (step == AutoPlacedSPBtwVeskPAnel) {
    MoveAxis(s.SpiltkeyBtwVeskPanel.tryGet(), 2, kKeysBetweenPanelsZ, 2.5);
  } else if (step == AutoPlacedSPBtwMainBeam) {
    for (Node* n : Objects(s.SplitKeyMainBeamLeftPlacement)) MoveAxis(n, 2, kKeysAtMainBeamsZ, 2.5);
    for (Node* n : Objects(s.SplitKeyMainBeamRightPlacement)) MoveAxis(n, 2, -kKeysAtMainBeamsZ, 2.5);
  } else if (Node* ring = s.SplitkeySupportRing.tryGet()) {
    TweensOf(*ring).Turn(*ring, Vec3(0), 2.5).BindTo(*ring);
  }
  // The slide or turn is not awaited. These pauses come to 2000 + 1000 + 1000 = 4000 ms, so the
  // 2.5 second tween has ended before Complete.
  co_await Wait(2000);
  Effect(s, fx.PlaceMent_SE);
  co_await Wait(1000);
  Effect(s, fx.BB_Chime);
  co_await Wait(1000);
  if (step == AutoPlacedSPBtwSupportRings) {
    co_await reactor::SayAndChime(*this, s, s.m7().Standard_Vesk_Tray_VO26);
  }
  Complete();
}

void M7_S4_Securing_VeskPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Called for odd steps too; Tidy itself drops those.
  Tidy(a.CompletedStepIndex);
}

// Shows or hides the two rests of a round: round 3 covers children 6 and 7. The children must
// therefore stand in the rounds' order. The size test skips indices that do not exist, so a
// shorter list is tolerated.
void M7_S4_Securing_VeskPanels::SetRestsShown(int round, bool shown) {
  // Two a round, in the rounds' order.
  if (Node* rests = sim->PartRests.tryGet())
    for (int i = 2 * round; i < 2 * round + 2 && i < static_cast<int>(rests->children().size()); ++i)
      rests->child(i)->SetActive(shown);
}

Routine M7_S4_Securing_VeskPanels::Tidy(int step) {
  // Lets only the hands-on steps through, as the automatic ones have neither rests nor a reminder
  // to clear. Halving the step gives the round, so step 4 hides the rests of round 2, children 4
  // and 5.
  if (step < 0 || step % 2 != 0 || step > splitKeysBtwSupportRings) co_return;
  // The round's stands are taken off the tray once both its parts are in, so that empty stands do
  // not stand about the seams just fitted.
  SetRestsShown(step / 2, false);
  StopReminder(*sim);
  // The wedge stays' chime sounds at once, while the later rounds leave a second before theirs.
  if (step != InstallWedgeStay) co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
}

// ---- the final clean-up ----

void M7_S5_FinalCleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M7_S5_FinalCleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

// Two stages, both ended by handlers: the first grab of the cloth completes GrabCloth, and the
// finished wipe completes CleanDirt.
Routine M7_S5_FinalCleanup::Run(int step) {
  VandryReactor_Module7& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  Node* clothObject = cloth ? &cloth->node() : nullptr;
  if (step == GrabCloth) {
    co_await Wait(200);
    co_await Say(s, fx.Teleport_SE);
    co_await Wait(500);
    // Restores the surface that the support ring round hid, ahead of the teleport back to the
    // boards.
    Show(s.SurfaceColliderTwo);
    MultiplayerTeleporter(s.ScaffoldingRestCSGPanelTrainer, s.InsideReactorLocForTrainee);
    // The empty rests are cleared off the tray as the crew comes back onto the boards.
    SetShown(s.PartRests.tryGet(), false);
    co_await Wait(500);
    if (Node* scaffold = s.Scaffolding.tryGet()) scaffold->SetPosition(kScaffoldUp);
    co_await Say(s, s.m7().Standard_Vesk_Tray_VO27);
    SetShown(clothObject, true);
    Effect(s, fx.Introduction_SE);
    ScaleIn(clothObject);
    co_await Wait(2000);
    // The cloth is visible but cannot be taken until the prompt has been awaited.
    SetGrab(cloth, false);
    co_await RemindNow(s, s.m7().Standard_Vesk_Tray_VO28);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(clothObject));
    SetGrab(cloth, true);
    if (cloth) {
      // Two handlers with different lifetimes: the sound handler stays through the whole cleaning,
      // so picking the cloth up again still triggers it, while OnClothGrabbed removes itself at
      // the first grab.
      cloth->Grabbed.Add(this, &M7_S5_FinalCleanup::GrabbedClothSfx);
      cloth->Grabbed.Add(this, &M7_S5_FinalCleanup::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    for (const Ref<ObjectHighlighter>& h : s.DirtPanelM7) Pulse(h.tryGet());
    co_await Wait(2000);
    FillDirtMaterials(s.DirtPanelM7);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    // Attached last, once the dirt handler is shown. OnCleaningDone has to be given the same
    // handler to detach it.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M7_S5_FinalCleanup::OnCleaningDone);
  }
}

// Detaches itself before completing, because a trainee who drops the cloth and takes it up again
// would otherwise complete the next stage as well.
void M7_S5_FinalCleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M7_S5_FinalCleanup::OnClothGrabbed);
  StopReminder(*sim);
  Complete();
}

// Detaches the sound and wipe handlers and hides the wiping tools before Complete, so a late wipe
// report cannot complete a second time.
void M7_S5_FinalCleanup::OnCleaningDone() {
  VandryReactor_Module7& s = *sim;
  if (InteractableEventSync* cloth = s.cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M7_S5_FinalCleanup::GrabbedClothSfx);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M7_S5_FinalCleanup::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  Complete();
}

void M7_S5_FinalCleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == CleanDirt) Close();
}

// Ends the module after the cleaning stage. The cloth is released from the hand before it is
// deactivated, so it does not vanish while still held. The completion screen opens between the two
// closing lines, and the last is spoken over it.
Routine M7_S5_FinalCleanup::Close() {
  VandryReactor_Module7& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  ReleaseFromHand(cloth);
  if (cloth) {
    Stop(HighlighterOn(&cloth->node()));
    cloth->node().SetActive(false);
  }
  Effect(s, s.shared().BB_Chime);
  co_await Wait(1000);
  co_await Say(s, s.m7().Standard_Vesk_Tray_VO29);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
  co_await Say(s, s.m7().Standard_Vesk_Tray_VO30);
}

}  // namespace mw

// Placed outside the namespace, so the types are given with their full names.
MW_REGISTER(mw::Module7_Sound)
MW_REGISTER(mw::VandryReactor_Module7)
MW_REGISTER(mw::Start_Module_7)
MW_REGISTER(mw::M7_S0_Introduction)
MW_REGISTER(mw::M7_S1_Install_MainBeam_ClosingPlates)
MW_REGISTER(mw::M7_S2_Gasketing_VeskPanels)
MW_REGISTER(mw::M7_S3_Install_VeskPanels)
MW_REGISTER(mw::M7_S4_Securing_VeskPanels)
MW_REGISTER(mw::M7_S5_FinalCleanup)
