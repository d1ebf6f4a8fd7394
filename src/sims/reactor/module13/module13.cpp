/*
 * Runs the top filter tray lesson as a chain of scripted steps: beams, tray panels, split keys,
 * cleaning and filter elements, between a start and a completion screen. From the introduction on,
 * OnEnter starts a step's internal steps and OnInternalStepEnter hands the index to a coroutine,
 * Run, which speaks, shows parts and waits. Where the scene places a part by itself, Run calls
 * Complete. Where the trainee places it, Run hooks the grab and snap events and ends, and the snap
 * handler completes later. Snap handlers unhook themselves before they wait, and left and right
 * parts meet through a pair of flags.
 */
#include "sims/reactor/module13/module13.h"

#include "engine/animation/tween.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {

// The highlight of a part that is placed by hand: the first one on its first child or below it.
ObjectHighlighter* ChildHighlighter(Node* part) {
  // The search covers the first child and what hangs below it; a highlighter on the part itself or
  // under a later child is not found. A part without children gives null, which the callers pass
  // on to Pulse and Stop as it is.
  if (!part || part->children().empty()) return nullptr;
  return part->children().front()->GetComponentInChildren<ObjectHighlighter>(true);
}
ObjectHighlighter* ChildHighlighter(InteractableEventSync* part) { return ChildHighlighter(ObjectOf(part)); }

// The first collider on the object or below it, which the element keeps off while it turns.
Collider* FirstCollider(Node* n) { return n ? n->GetComponentInChildren<Collider>(true) : nullptr; }

}  // namespace

// The filter element step hooks this handler, with the sim as listener, on the cloth, the element
// and its split key. The other steps hook the step's own handler of the same name. A removal has
// to name the listener that was added, so the two must not be mixed.
void VandryReactor_Module_13::PlayGrabSFX(Ref<Interactor>) { Effect(*this, grabbed_sfx); }

// ---- what the steps share ----

void Module13Step::PlayGrabSFX(Ref<Interactor>) { Effect(*sim, sim->grabbed_sfx); }
// The step is added under its base type because the handler is a member of Module13Step.
// UnlistenGrab names the same pair to take it off again. A null part is skipped.
void Module13Step::ListenGrab(InteractableEventSync* part) {
  if (part) part->Grabbed.Add<Module13Step>(this, &Module13Step::PlayGrabSFX);
}
void Module13Step::UnlistenGrab(InteractableEventSync* part) {
  if (part) part->Grabbed.Remove<Module13Step>(this, &Module13Step::PlayGrabSFX);
}

// First half of a hand-placed task; ArmTask follows after a wait and the reminder. The shown list
// may be wider than the parts: the tray step brings in its whole panel list but names just the two
// panels to be placed. Grab goes off before the parts start to appear, so they cannot be taken too
// early.
void Module13Step::OfferTask(const std::vector<Node*>& shown, const std::vector<Placed>& parts) {
  VandryReactor_Module_13& s = *sim;
  for (Node* n : shown) SetShown(n, true);
  for (const Placed& p : parts) SetGrab(p.part, false);
  Effect(s, s.shared().Introduction_SE);
  for (Node* n : shown) SpawnAnimation(n);
}

// Second half of the task. The zones and ghosts are shown before the ghosts pulse, and grab comes
// last, so a part can be taken only once its target is there. The callers hook the Snapped
// handlers straight after this call; a wait put between the two could let a quick placement go
// uncounted.
void Module13Step::ArmTask(const std::vector<Placed>& parts) {
  VandryReactor_Module_13& s = *sim;
  Effect(s, s.shared().Blinking_SE);
  for (const Placed& p : parts) Pulse(ChildHighlighter(p.part));
  for (const Placed& p : parts) SetShown(ObjectOf(p.zone), true);
  for (const Placed& p : parts) SetShown(ObjectOf(p.zoneHighlighter), true);
  for (const Placed& p : parts) Pulse(p.zoneHighlighter);
  for (const Placed& p : parts) SetGrab(p.part, true);
}

// Called by the snap handlers once their listeners are off. It ends the glow of the part, hides
// the ghost and deals with the colliders of both part and zone. With grabOff false the grab is
// left as it was.
void Module13Step::TidyPlaced(const Placed& p, bool grabOff) {
  Stop(ChildHighlighter(p.part));
  StopAndHide(p.zoneHighlighter);
  if (grabOff) SetGrab(p.part, false);
  CheckColliderOFF(ObjectOf(p.part));
  CheckColliderOFF(ObjectOf(p.zone));
}

// The part appears, glows at 2.0 s and starts down at 3.5 s; the placement sound comes settleMs
// later. The move takes 2.5 s, so with settleMs 1500 the routine returns at 5.0 s while the part
// is still moving until 6.0 s. The value y is the end height, not a distance. Both pointers are
// kept across the waits, so the objects must stay alive until the routine ends.
Routine Module13Step::LowerIntoPlace(Node* part, ObjectHighlighter* target, float y, int settleMs) {
  VandryReactor_Module_13& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  SetShown(part, true);
  Effect(s, fx.Introduction_SE);
  SpawnAnimation(part);
  co_await Wait(2000);
  Effect(s, fx.Blinking_SE);
  Pulse(HighlighterOn(part));
  co_await Wait(1500);
  Stop(HighlighterOn(part));
  ShowAndPulse(target);
  MoveAxis(part, 1, y, 2.5);
  co_await Wait(settleMs);
  Effect(s, fx.PlaceMent_SE);
  StopAndHide(target);
}

// ---- the start ----

void Start_Module_13::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void Start_Module_13::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_13& s = *sim;
  // The fields are filled by position, so their order must match StartSetup. The lobby spawn list
  // is passed by address, not copied.
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(),
                   s.MenuPositionOne.tryGet(),
                   s.SoloTraineePos1.tryGet(),
                   s.TrainerPos1.tryGet(),
                   &s.lobby_spawn_pos,
                   s.StartButtonForTrainer.tryGet(),
                   s.PersistentMenu.tryGet(),
                   5000};
  // Only a trainee hears the teleport announced before being taken to the lobby.
  reactor::StartStep(*this, s, setup, s.teleport_vo);
}

void Start_Module_13::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void Start_Module_13::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M13_S0_Introduction::ChecklistText() { return reactor::InstallationChecklistText(200); }

void M13_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  // The menu is placed and set back before the internal steps are started, so this is done before
  // the first of them can run.
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
}

// Run is started, not awaited: control comes back at its first wait and the rest plays out later.
// The index goes in by value, because the coroutine outlives this call and could not rely on the
// reference it came in.
void M13_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M13_S0_Introduction::Run(int step) {
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  PersistentMenuHandler* menu = s.PersistentMenu.tryGet();
  if (step == IntroDuction) {
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
    Voice(s, s.teleport_vo);
    // Turns seconds into milliseconds and adds a fifth: a 5 s clip gives 5 * 1200 = 6000 ms, so
    // the teleport comes 1 s after the announcement has ended. Voice starts the clip without
    // waiting for it, so the wait has to be written out here.
    co_await Wait(LengthSeconds(s.teleport_vo) * 1200.0);
    MultiplayerTeleporter(s, s.TraineePos2.tryGet(), s.reactor_spawn_pos0);
    co_await Wait(2000);
    co_await Say(s, m13.Top_Filter_VO1);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO2);
    // The checklist is awaited, so the menu goes back, the chime sounds and the step completes
    // only after the reading has ended.
    co_await ReadChecklist(*this, menu, ChecklistText());
    if (menu) menu->BackToSteps();
    Effect(s, s.shared().BB_Chime);
    Complete();
  } else if (step == OnStepComplete) {
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m13.Top_Filter_VO3);
    Complete();
  }
}

// ---- the secondary beams ----

Module13Step::Placed M13_S1_InstallingMainAndSecondaryBeam::Beam(bool left) const {
  // Built afresh from the sim's references on each call, so Run and the snap handler get the same
  // three objects without storing them. Run lists left as index 0 and right as index 1. Part and
  // zone may be null and are tested before their events are used.
  const VandryReactor_Module_13& s = *sim;
  if (left)
    return {s.SecondaryBeamLeft.tryGet(), s.SecondaryBeamLeftSnapzone.tryGet(),
            s.SecondaryBeamLeftHighlighter.tryGet()};
  return {s.SecondaryBeamRight.tryGet(), s.SecondaryBeamRightSnapzone.tryGet(),
          s.SecondaryBeamRightHighlighter.tryGet()};
}

void M13_S1_InstallingMainAndSecondaryBeam::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // A flag left true by an earlier pass would let a single beam complete the pair. Clearing them
  // after the internal steps have started is still in time, since the handlers that lead to
  // setting them are hooked after a spoken line and a 2 s wait.
  SecondaryBeamLeftSnapped = SecondaryBeamRightSnapped = false;
}

void M13_S1_InstallingMainAndSecondaryBeam::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The reminder that Run started is stopped on completion and not on a snap, so it stays on for the
// second beam after the first is in.
void M13_S1_InstallingMainAndSecondaryBeam::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == SecondaryBeamInstallation)
    StopReminder(*sim);
  else if (a.CompletedStepIndex == AutoplacedSecondaryBeams)
    Effect(*sim, sim->shared().BB_Chime);
}

Routine M13_S1_InstallingMainAndSecondaryBeam::Run(int step) {
  using Self = M13_S1_InstallingMainAndSecondaryBeam;
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == SecondaryBeamInstallation) {
    co_await Say(s, m13.Top_Filter_VO4);
    const std::vector<Placed> beams = {Beam(true), Beam(false)};
    OfferTask({ObjectOf(beams[0].part), ObjectOf(beams[1].part)}, beams);
    co_await Wait(2000);
    co_await RemindNow(s, m13.Top_Filter_VO5);
    ArmTask(beams);
    for (const Placed& b : beams)
      if (b.part) ListenGrab(b.part);
    // A separate handler for each side tells BeamSnapped which flag to set and which handler to
    // take off again.
    if (beams[0].zone) beams[0].zone->Snapped.Add(this, &Self::OnLeftBeamSnapped);
    if (beams[1].zone) beams[1].zone->Snapped.Add(this, &Self::OnRightBeamSnapped);
  } else if (step == AutoplacedSecondaryBeams) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO6);
    const std::vector<Node*> beams = ChildrenOf(s.AutoplacedSecondaryBeams.tryGet());
    const std::vector<Node*> targets = ChildrenOf(s.AutoplacedSecondaryBeamHighlighter.tryGet());
    for (Node* b : beams) SetShown(b, true);
    Effect(s, fx.Introduction_SE);
    for (Node* b : beams) SpawnAnimation(b);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    for (Node* b : beams) Pulse(HighlighterOn(b));
    co_await Wait(1500);
    for (Node* b : beams) Stop(HighlighterOn(b));
    // The targets hang under this one parent, so it is shown before they pulse and hidden once,
    // after their glow has stopped.
    Show(s.AutoplacedSecondaryBeamHighlighter);
    for (Node* t : targets) Pulse(HighlighterOn(t));
    // The beams hang on their parent, which comes down to the floor's level: each carries its height.
    MoveAxis(s.AutoplacedSecondaryBeams.tryGet(), 1, 0.0f, 2.5);
    // The parent's move takes 2.5 s. The sound comes at 1.2 s, and the internal step completes
    // with 1.3 s of the move still to run, under the next voice line.
    co_await Wait(1200);
    Effect(s, fx.PlaceMent_SE);
    for (Node* t : targets) Stop(HighlighterOn(t));
    Hide(s.AutoplacedSecondaryBeamHighlighter);
    Complete();
  } else if (step == AutoplacedClosingPlate) {
    co_await Say(s, m13.Top_Filter_VO7);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO8);
    // The three end heights in this step lie close together: 23.828, 23.83 and 23.8335. Rounded to
    // two decimals they would all become 23.83, so the digits have to be kept.
    co_await LowerIntoPlace(s.AutoplacedClosingPlate.tryGet(), s.AutoplacedClosingPlateHighlighter.tryGet(), 23.83f,
                            1500);
    co_await Wait(1000);
    Complete();
  } else if (step == AutoplacedClosingPlateSecondaryBeam) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO9);
    co_await LowerIntoPlace(s.AutoplacedClosingplateSecondaryBeam.tryGet(),
                            s.AutoplacedClosingPlateSecondaryBeamHighlighter.tryGet(), 23.828f, 1500);
    // LowerIntoPlace returns 1 s before its move has ended. No wait is added here because the next
    // internal step opens with one of 1 s, which covers the rest of the descent.
    Complete();
  } else if (step == AutoplacedTapeGaket) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO10);
    co_await LowerIntoPlace(s.AutoplacedTapeGasket.tryGet(), s.AutoplacedTapeGasketHighlighter.tryGet(), 23.8335f,
                            1500);
    co_await Wait(1000);
    co_await reactor::SayAndChime(*this, s, m13.Top_Filter_VO11);
    Complete();
  }
}

// A beam stays in its zone; the pair completes a second after the later snap.
Routine M13_S1_InstallingMainAndSecondaryBeam::BeamSnapped(bool left) {
  using Self = M13_S1_InstallingMainAndSecondaryBeam;
  VandryReactor_Module_13& s = *sim;
  const Placed b = Beam(left);
  Effect(s, s.shared().PlaceMent_SE);
  if (b.part) UnlistenGrab(b.part);
  // Taken off before the wait, so another snap from this zone cannot start the routine a second
  // time.
  if (b.zone) b.zone->Snapped.Remove(this, left ? &Self::OnLeftBeamSnapped : &Self::OnRightBeamSnapped);
  TidyPlaced(b);
  // The flag is set after the wait, not before it. Say the left beam snaps at 0 s and the right at
  // 0.4 s: the left call resumes at 1.0 s, sets its flag and finds the right one clear; the right
  // call resumes at 1.4 s, finds the left one set and completes. With the flags set before the
  // wait, both calls would find the pair full and Complete would run twice.
  co_await Wait(1000);
  (left ? SecondaryBeamLeftSnapped : SecondaryBeamRightSnapped) = true;
  if (left ? SecondaryBeamRightSnapped : SecondaryBeamLeftSnapped) Complete();
}

// ---- the filter tray panels ----

Module13Step::Placed M13_S2_InstallingFilterTrayPanels::Panel(bool left) const {
  const VandryReactor_Module_13& s = *sim;
  if (left) return {s.FilterTrayLeft.tryGet(), s.FilterTrayLeftSnapzone.tryGet(), s.FilterTrayLeftHighlighter.tryGet()};
  return {s.FilterTrayRight.tryGet(), s.FilterTaryRightSnapzone.tryGet(), s.FilterTrayRightHighlighter.tryGet()};
}

void M13_S2_InstallingFilterTrayPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Cleared for the same reason as the beam flags: one panel must not complete the pair on the
  // strength of an earlier pass.
  LeftFilterSnapped = RightFilterSnapped = false;
}

void M13_S2_InstallingFilterTrayPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The two side panels are offered with RemindNow and need their reminder stopped. The centre panel
// is offered with a plain Say, so it has no entry here.
void M13_S2_InstallingFilterTrayPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == FilterTraypanelInstallation) StopReminder(*sim);
}

Routine M13_S2_InstallingFilterTrayPanels::Run(int step) {
  using Self = M13_S2_InstallingFilterTrayPanels;
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == FilterTraypanelInstallation) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO12);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO13);
    const std::vector<Placed> panels = {Panel(true), Panel(false)};
    OfferTask(Objects(s.FilterTrayPanel), panels);
    co_await Wait(2000);
    co_await RemindNow(s, m13.Top_Filter_VO14);
    ArmTask(panels);
    for (const Placed& p : panels)
      if (p.part) ListenGrab(p.part);
    if (panels[0].zone) panels[0].zone->Snapped.Add(this, &Self::OnLeftFilterSnapped);
    if (panels[1].zone) panels[1].zone->Snapped.Add(this, &Self::OnRightFilterSnapped);
  } else if (step == AutoplacedFilterTray) {
    // The tray's frame hangs over its place from the start: it is lowered, not brought in, onto
    // the seat ring round the panels' outline, before the other panels come down inside it.
    const std::vector<Node*> frame = Objects(s.AutoplacedFilterTray);
    ObjectHighlighter* target = s.AutoplacedFilterTrayHighlighter.tryGet();
    co_await Wait(1000);
    Voice(s, fx.DoRestVO);
    co_await Wait(1000);
    Effect(s, fx.Blinking_SE);
    for (Node* n : frame) Pulse(HighlighterOn(n));
    co_await Wait(1500);
    for (Node* n : frame) Stop(HighlighterOn(n));
    ShowAndPulse(target);
    for (Node* n : frame) MoveAxis(n, 1, 23.851f, 2.5);
    // The sound comes 1.7 s into the 2.5 s move. With the further second below, the internal step
    // completes at 2.7 s, when the frame has arrived and the other panels can come down inside it.
    co_await Wait(1700);
    Effect(s, fx.PlaceMent_SE);
    StopAndHide(target);
    co_await Wait(1000);
    Complete();
  } else if (step == AutoplacedFilterTrayPanels) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO15);
    co_await LowerIntoPlace(s.AutoplacedFilterTrayPanels.tryGet(), s.AutoplacedFilterTrayPanelHighlighter.tryGet(),
                            23.846f, 1700);
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    Complete();
  } else if (step == CentreFilterPanelInstallation) {
    // This is one part and not a pair, so the task is written out instead of going through
    // OfferTask and ArmTask, and its snap handler completes without flags. The glow is looked up
    // on the panel itself, not on its first child.
    InteractableEventSync* panel = s.CenterFilterTrayPanel.tryGet();
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO15_1);
    ShowParts(s, {{panel}});
    co_await Wait(2500);
    co_await Say(s, m13.Top_Filter_VO15_2);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(ObjectOf(panel)));
    Show(s.CenterFilterTrayPanelSnapzone);
    Pulse(s.CenterFilterTrayPanelHighlighter.tryGet());
    SetGrab(panel, true);
    if (panel) ListenGrab(panel);
    if (SnapZoneSync* z = s.CenterFilterTrayPanelSnapzone.tryGet())
      z->Snapped.Add(this, &Self::OnCenterFilterTrayPanelSnapped);
  } else if (step == Outro) {
    Effect(s, fx.BB_Chime);
    co_await Wait(1500);
    co_await Say(s, m13.Top_Filter_VO16);
    Complete();
  }
}

Routine M13_S2_InstallingFilterTrayPanels::SidePanelSnapped(bool left) {
  using Self = M13_S2_InstallingFilterTrayPanels;
  // Keeps the order of BeamSnapped: unhook, tidy, wait a second, set this side's flag, then look
  // at the other's. That order makes the later of the two calls the one that completes.
  VandryReactor_Module_13& s = *sim;
  const Placed p = Panel(left);
  Effect(s, s.shared().PlaceMent_SE);
  if (p.part) UnlistenGrab(p.part);
  if (p.zone) p.zone->Snapped.Remove(this, left ? &Self::OnLeftFilterSnapped : &Self::OnRightFilterSnapped);
  TidyPlaced(p);
  co_await Wait(1000);
  (left ? LeftFilterSnapped : RightFilterSnapped) = true;
  if (left ? RightFilterSnapped : LeftFilterSnapped) Complete();
}

// The centre panel keeps its grab and its ghost stays shown; only the colliders go off.
Routine M13_S2_InstallingFilterTrayPanels::CentreSnapped(Node* snapped) {
  using Self = M13_S2_InstallingFilterTrayPanels;
  VandryReactor_Module_13& s = *sim;
  InteractableEventSync* panel = s.CenterFilterTrayPanel.tryGet();
  SnapZoneSync* zone = s.CenterFilterTrayPanelSnapzone.tryGet();
  Effect(s, s.shared().PlaceMent_SE);
  if (panel) UnlistenGrab(panel);
  if (zone) zone->Snapped.Remove(this, &Self::OnCenterFilterTrayPanelSnapped);
  // The object that was snapped is used if there is one, with the panel as the fallback.
  // TidyPlaced does not fit here, because it would hide the ghost and look for the glow on the
  // first child.
  Stop(HighlighterOn(snapped ? snapped : ObjectOf(panel)));
  CheckColliderOFF(ObjectOf(panel));
  CheckColliderOFF(ObjectOf(zone));
  Stop(s.CenterFilterTrayPanelHighlighter.tryGet());
  co_await Wait(1000);
  Complete();
}

// ---- securing the tray ----

Module13Step::Placed M13_S3_SecuringFilterTrayPanels::Key(bool left) const {
  const VandryReactor_Module_13& s = *sim;
  if (left)
    return {s.SKLeftFilterTray.tryGet(), s.SKLeftFilterTraySnapzone.tryGet(), s.SKLeftFilterTrayHighlighter.tryGet()};
  return {s.SKRightFilterTray.tryGet(), s.SKRightFilterTraySnapzone.tryGet(), s.SKRightFilterTrayHighlighter.tryGet()};
}

void M13_S3_SecuringFilterTrayPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  SKLeftSnapped = SKRightSnapped = false;
}

void M13_S3_SecuringFilterTrayPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M13_S3_SecuringFilterTrayPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == SplitKeyInstallation) StopReminder(*sim);
}

// Brings in parts that nobody places by hand: they appear, glow after 1 s for 2 s, and the
// placement sound ends it, 3 s in all. The driven set is shown and glows along with the objects.
// The list is read before the first wait and the pointers are kept in a local vector, so the
// coroutine does not touch the reference afterwards.
Routine M13_S3_SecuringFilterTrayPanels::DriveHome(const std::vector<Ref<Node>>& objects, BlendShapeSet* driven) {
  VandryReactor_Module_13& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  const std::vector<Node*> shown = Objects(objects);
  for (Node* n : shown) SetShown(n, true);
  SetShown(ObjectOf(driven), true);
  Effect(s, fx.Introduction_SE);
  for (Node* n : shown) SpawnAnimation(n);
  // Needs both the sim's BlendShapes and a set to drive; if either is absent, the listed objects
  // still go through the whole sequence. The call is not awaited and runs alongside the waits
  // below.
  if (BlendShapes* b = s.bs.tryGet(); b && driven) b->CallCoroutine(Ref<BlendShapeSet>(driven), 0);
  co_await Wait(1000);
  Effect(s, fx.Blinking_SE);
  for (Node* n : shown) Pulse(HighlighterOn(n));
  Pulse(HighlighterOn(ObjectOf(driven)));
  co_await Wait(2000);
  Effect(s, fx.PlaceMent_SE);
  for (Node* n : shown) Stop(HighlighterOn(n));
  Stop(HighlighterOn(ObjectOf(driven)));
}

Routine M13_S3_SecuringFilterTrayPanels::Run(int step) {
  using Self = M13_S3_SecuringFilterTrayPanels;
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == AutoplacedWedgeStay) {
    Node* gasket = s.AutoplacdWPGasket.tryGet();
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO17);
    co_await Say(s, m13.Top_Filter_VO17_1);
    SetShown(gasket, true);
    Effect(s, fx.Introduction_SE);
    SpawnAnimation(gasket);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(gasket));
    co_await Wait(1500);
    // Written out instead of calling LowerIntoPlace because there is no target ghost, and the
    // gasket keeps its own glow on the way down until the placement sound at 1.7 s.
    MoveAxis(gasket, 1, 23.8465f, 2.5);
    co_await Wait(1700);
    Effect(s, fx.PlaceMent_SE);
    Stop(HighlighterOn(gasket));
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO17_2);
    co_await Wait(1000);
    co_await DriveHome(s.AutoplacedWedgePlate, s.WedgePlate.tryGet());
    co_await Wait(1000);
    Complete();
  } else if (step == SplitKeyInstallation) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO18);
    const std::vector<Placed> keys = {Key(true), Key(false)};
    OfferTask({ObjectOf(keys[0].part), ObjectOf(keys[1].part)}, keys);
    co_await Wait(2000);
    co_await RemindNow(s, m13.Top_Filter_VO19);
    ArmTask(keys);
    for (const Placed& k : keys)
      if (k.part) ListenGrab(k.part);
    if (keys[0].zone) keys[0].zone->Snapped.Add(this, &Self::OnLeftSKSnapped);
    if (keys[1].zone) keys[1].zone->Snapped.Add(this, &Self::OnRightSKSnapped);
  } else if (step == AutoPlacedSK) {
    co_await Wait(1000);
    Voice(s, fx.DoRestVO);
    co_await Wait(1000);
    co_await DriveHome(s.AutoplacedSkiltKeysFilterTray, s.SKFilterTray.tryGet());
    co_await Wait(1500);
    co_await Say(s, m13.Top_Filter_VO20);
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    Complete();
  }
}

Routine M13_S3_SecuringFilterTrayPanels::KeySnapped(bool left) {
  using Self = M13_S3_SecuringFilterTrayPanels;
  VandryReactor_Module_13& s = *sim;
  const Placed k = Key(left);
  Effect(s, s.shared().PlaceMent_SE);
  if (k.part) UnlistenGrab(k.part);
  // The handler removed must be the one Run added for this side. Removing the other side's would
  // leave this one hooked, and a further snap would run the routine again.
  if (k.zone) k.zone->Snapped.Remove(this, left ? &Self::OnLeftSKSnapped : &Self::OnRightSKSnapped);
  TidyPlaced(k);
  co_await Wait(1000);
  (left ? SKLeftSnapped : SKRightSnapped) = true;
  if (left ? SKRightSnapped : SKLeftSnapped) Complete();
}

// ---- the cleaning and the filter elements ----

Module13Step::Placed M13_S4_InstallingFilterElements::Element() const {
  const VandryReactor_Module_13& s = *sim;
  return {s.FilterElement.tryGet(), s.FilterElementSnapzone.tryGet(), s.FilterElementHighlighter.tryGet()};
}
Module13Step::Placed M13_S4_InstallingFilterElements::ElementKey() const {
  const VandryReactor_Module_13& s = *sim;
  return {s.SKFilterElement.tryGet(), s.SKFilterElementSnapzone.tryGet(), s.SKFilterElementHighlighter.tryGet()};
}

// The parts placed by hand come one to an internal step here, so a single snap completes it and
// there are no flags to clear.
void M13_S4_InstallingFilterElements::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M13_S4_InstallingFilterElements::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The objects appear, glow after 1 s for 2 s, sound, and rest for 1 s: 4 s in all. This is the
// course of DriveHome without a blend-shape set and with the closing second built in, so the
// callers need no wait of their own.
Routine M13_S4_InstallingFilterElements::AutoPlace(const std::vector<Ref<Node>>& objects) {
  VandryReactor_Module_13& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  const std::vector<Node*> shown = Objects(objects);
  for (Node* n : shown) SetShown(n, true);
  Effect(s, fx.Introduction_SE);
  for (Node* n : shown) SpawnAnimation(n);
  co_await Wait(1000);
  Effect(s, fx.Blinking_SE);
  for (Node* n : shown) Pulse(HighlighterOn(n));
  co_await Wait(2000);
  Effect(s, fx.PlaceMent_SE);
  for (Node* n : shown) Stop(HighlighterOn(n));
  co_await Wait(1000);
}

Routine M13_S4_InstallingFilterElements::Run(int step) {
  using Self = M13_S4_InstallingFilterElements;
  using Sim = VandryReactor_Module_13;
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == GrabCloth) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO21);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO22);
    SetShown(ObjectOf(cloth), true);
    Effect(s, fx.Introduction_SE);
    SpawnAnimation(ObjectOf(cloth));
    // The cloth is already in view while the reminder is spoken; its grab stays off until the glow
    // starts.
    SetGrab(cloth, false);
    co_await RemindNow(s, m13.Top_Filter_VO23);
    co_await Wait(1000);
    Effect(s, fx.Blinking_SE);
    Pulse(ChildHighlighter(cloth));
    Pulse(HighlighterOn(ObjectOf(cloth)));
    SetGrab(cloth, true);
    // The wiping area and its circle come with the cloth; what they wipe is this tray's dirt from
    // the first stroke, not the list an earlier wipe left.
    FillDirtMaterials(s.DirtPanelM13);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    if (cloth) {
      // Two listeners with different lifetimes. The sim's sound stays on through the cleaning, so
      // taking up the cloth again is heard; the step's handler goes at the first grab, so taking
      // it up again does not complete anything.
      cloth->Grabbed.Add(&s, &Sim::PlayGrabSFX);
      cloth->Grabbed.Add(this, &Self::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    for (const Ref<ObjectHighlighter>& h : s.DirtPanelM13) {
      Pulse(h.tryGet());
      Effect(s, fx.Blinking_SE);
    }
    co_await Wait(2000);
    FillDirtMaterials(s.DirtPanelM13);
    // The wiping area has been open since the cloth was offered, so the wipe may end during the 2
    // s above. Hooking and the check therefore follow each other without a wait. OnCleaningDone
    // takes itself off the event, which keeps the two ways into it from completing twice.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &Self::OnCleaningDone);
    // A wipe finished before the step listened is not lost.
    if (WipedAlready(s.dirtHandler.tryGet())) OnCleaningDone();
  } else if (step == FilterElementGasketInstallation) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO24);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO25);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO26);
    // Here settleMs is 1700. With the second that follows, the internal step completes 2.7 s after
    // the 2.5 s move began, with the gasket at rest.
    co_await LowerIntoPlace(s.AutoplacedFilterGasket.tryGet(), s.FilterGaketHighlighter.tryGet(), 23.853f, 1700);
    co_await Wait(1000);
    Complete();
  } else if (step == FilterElementInstallation) {
    const Placed e = Element();
    Node* element = ObjectOf(e.part);
    co_await Wait(1000);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO27);
    SetShown(element, true);
    SetGrab(e.part, false);
    // It cannot be taken while it turns upright.
    if (Collider* c = FirstCollider(element)) c->SetEnabled(false);
    Effect(s, fx.Introduction_SE);
    SpawnAnimation(element);
    co_await Wait(2000);
    co_await Say(s, m13.Top_Filter_VO28);
    // The turn takes 2 s. The waits below add up to 2.8 s before the reminder, so collider and
    // grab come back on an element that has stopped turning.
    if (element) TweensOf(*element).Turn(*element, Vec3(0, 0, -90), 2.0).BindTo(*element);
    co_await Wait(1800);
    Effect(s, fx.Blinking_SE);
    Pulse(ChildHighlighter(e.part));
    co_await Wait(1000);
    co_await RemindNow(s, m13.Top_Filter_VO29);
    SetShown(ObjectOf(e.zone), true);
    ShowAndPulse(e.zoneHighlighter);
    if (Collider* c = FirstCollider(element)) c->SetEnabled(true);
    SetGrab(e.part, true);
    if (e.part) e.part->Grabbed.Add(&s, &Sim::PlayGrabSFX);
    if (e.zone) e.zone->Snapped.Add(this, &Self::OnFilterElementSnapped);
  } else if (step == SkFilterElementInstallation) {
    // The same course as for the filter element, without the turn and therefore without switching
    // the collider.
    const Placed k = ElementKey();
    co_await Wait(1000);
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO30);
    SetShown(ObjectOf(k.part), true);
    SetGrab(k.part, false);
    Effect(s, fx.Introduction_SE);
    SpawnAnimation(ObjectOf(k.part));
    co_await Wait(2000);
    co_await RemindNow(s, m13.Top_Filter_VO31);
    Effect(s, fx.Blinking_SE);
    Pulse(ChildHighlighter(k.part));
    SetShown(ObjectOf(k.zone), true);
    ShowAndPulse(k.zoneHighlighter);
    SetGrab(k.part, true);
    log().Info("?" + std::string(32, '/') + "grabbable" + std::string(36, '?') + "/");
    if (k.part) k.part->Grabbed.Add(&s, &Sim::PlayGrabSFX);
    if (k.zone) k.zone->Snapped.Add(this, &Self::OnSKFilterElementSnapped);
  } else if (step == AutoplacedFilterElement) {
    co_await Wait(1000);
    co_await Say(s, m13.Top_Filter_VO32);
    co_await Wait(1000);
    co_await AutoPlace(s.AutoplacedFilterElements);
    Complete();
  } else if (step == AutoplacedSKFilterElements) {
    co_await Wait(1000);
    Voice(s, fx.DoRestVO);
    co_await Wait(1000);
    co_await AutoPlace(s.AutoplacedSKFilterElemenets);
    co_await reactor::SayAndChime(*this, s, m13.Top_Filter_VO33);
    Complete();
  }
}

// The handler comes off first. The cloth stays grabbable during the cleaning, and a second grab
// would otherwise complete the next internal step before the dirt is wiped.
void M13_S4_InstallingFilterElements::OnClothGrabbed(Ref<Interactor>) {
  VandryReactor_Module_13& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (cloth) cloth->Grabbed.Remove(this, &M13_S4_InstallingFilterElements::OnClothGrabbed);
  StopReminder(s);
  Stop(ChildHighlighter(cloth));
  Stop(HighlighterOn(ObjectOf(cloth)));
  Complete();
}

// Reached from the wipe event or straight from Run when the wipe was already over. It undoes what
// the cloth stage set up: the sim's grab sound, the wipe listener, the wiping area and the circle.
// The cloth itself is dealt with on completion.
void M13_S4_InstallingFilterElements::OnCleaningDone() {
  VandryReactor_Module_13& s = *sim;
  if (InteractableEventSync* cloth = s.cleaningCloth.tryGet())
    cloth->Grabbed.Remove(&s, &VandryReactor_Module_13::PlayGrabSFX);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M13_S4_InstallingFilterElements::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  Complete();
}

void M13_S4_InstallingFilterElements::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  VandryReactor_Module_13& s = *sim;
  if (a.CompletedStepIndex == CleanDirt) {
    InteractableEventSync* cloth = s.cleaningCloth.tryGet();
    // The cloth may still be in the trainee's hand when the last dirt goes, so it is released
    // before its grab is turned off and it is hidden.
    ReleaseFromHand(cloth);
    SetGrab(cloth, false);
    Hide(s.cleaningCloth);
    Effect(s, s.shared().BB_Chime);
  } else if (a.CompletedStepIndex == FilterElementInstallation || a.CompletedStepIndex == SkFilterElementInstallation) {
    StopReminder(s);
  }
}

// Serves both the element and its split key. A zone carries one of the two snap handlers, so one
// of the two removals finds nothing to take off. The grab listener is the sim, as it was when Run
// added it, so UnlistenGrab would not match it.
void M13_S4_InstallingFilterElements::Unlisten(const Placed& p) {
  using Self = M13_S4_InstallingFilterElements;
  if (p.part) p.part->Grabbed.Remove(sim.tryGet(), &VandryReactor_Module_13::PlayGrabSFX);
  if (p.zone) {
    p.zone->Snapped.Remove(this, &Self::OnFilterElementSnapped);
    p.zone->Snapped.Remove(this, &Self::OnSKFilterElementSnapped);
  }
}

// The bundle is taken by value, so that the coroutine has its own copy and does not depend on a
// temporary of the caller. With a single part to wait for, it completes after the second's pause
// without looking at flags.
Routine M13_S4_InstallingFilterElements::PartSnapped(Placed p) {
  VandryReactor_Module_13& s = *sim;
  Effect(s, s.shared().PlaceMent_SE);
  Unlisten(p);
  TidyPlaced(p);
  co_await Wait(1000);
  Complete();
}

// ---- the close ----

void M13_S5_FinalCleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M13_S5_FinalCleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The module rests here, with the completion screen open, until the trainer chooses.
Routine M13_S5_FinalCleanup::Run(int step) {
  if (step != FinalCleanup) co_return;
  VandryReactor_Module_13& s = *sim;
  const Module13_Sound& m13 = s.m13();
  co_await Wait(1000);
  co_await Say(s, m13.Top_Filter_VO34);
  co_await Wait(1000);
  co_await Say(s, m13.Top_Filter_VO35);
  // Opened before the last voice line, so the trainer can already choose while it is spoken.
  // Complete is not called in this routine, which is what keeps the module here.
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
  co_await Say(s, m13.Top_Filter_VO36);
}

}  // namespace mw

MW_REGISTER(mw::Module13_Sound)
MW_REGISTER(mw::VandryReactor_Module_13)
MW_REGISTER(mw::Start_Module_13)
MW_REGISTER(mw::M13_S0_Introduction)
MW_REGISTER(mw::M13_S1_InstallingMainAndSecondaryBeam)
MW_REGISTER(mw::M13_S2_InstallingFilterTrayPanels)
MW_REGISTER(mw::M13_S3_SecuringFilterTrayPanels)
MW_REGISTER(mw::M13_S4_InstallingFilterElements)
MW_REGISTER(mw::M13_S5_FinalCleanup)
