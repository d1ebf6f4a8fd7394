/*
 * Runs the Tolm tray exercise as coroutine steps: start, introduction, outer panels, middle and
 * manway panels, split keys and clean-up. OnInternalStepEnter mostly hands the index to Run, which
 * speaks the lines, shows a pair of parts with ShowRound, releases them with ArmRound and then
 * attaches the listeners. A snap detaches that part's listeners and starts PanelSnapped or
 * KeySnapped, and the later of the two calls Complete. The steps reach the scene through sim, and
 * their part and listener tables are matched by row, so both must keep the same order.
 */
#include "sims/reactor/module08/module8.h"

namespace mw {

using namespace reactor;

// ---- what every module-8 step shares ----

void Module8Step::ShowRound(const Parts& parts, bool colliders) {
  // Makes the parts visible but not yet usable: grabbing stays off until ArmRound, so nobody can
  // take a part while it grows or while the instruction is spoken. With colliders false, the
  // parts' colliders are left as they are.
  VandryReactor_Module8& s = *sim;
  for (const RoundPart& p : parts) {
    SetShown(ObjectOf(p.part), true);
    SetGrab(p.part, false);
    if (colliders) s.CheckColliderOFF(ObjectOf(p.part));
  }
  // Played once for the whole round, between showing the parts and growing them, so a pair does
  // not sound twice.
  Effect(s, s.shared().PopSFX);
  for (const RoundPart& p : parts) Grow(ObjectOf(p.part));
}

// Second half of ShowRound, to be called with the same parts and the same colliders value, or
// colliders switched off there would stay off. Zones and highlights come up first and grabbing
// last, so a part in the hand already has a visible target.
void Module8Step::ArmRound(const Parts& parts, const Ref<AudioClip>& reminder, bool colliders) {
  VandryReactor_Module8& s = *sim;
  // The interval serves as both timing arguments: the callers have just spoken this line, so it
  // should not be repeated at once.
  StartReminder(s, reminder, ReminderEvery(reminder), ReminderEvery(reminder));
  for (const RoundPart& p : parts) SetShown(ObjectOf(p.zone), true);
  for (const RoundPart& p : parts)
    if (p.zoneHighlighter) p.zoneHighlighter->node().SetActive(true);
  for (const RoundPart& p : parts) Pulse(p.zoneHighlighter);
  for (const RoundPart& p : parts) Pulse(p.partHighlighter);
  for (const RoundPart& p : parts) {
    SetGrab(p.part, true);
    if (colliders) s.CheckColliderON(ObjectOf(p.part));
  }
}

// Finishes one panel of a pair. The part is copied, while both flags are references to step
// members, so the step must outlive the wait. The own flag is set before the other is tested, so
// one of the pair completes the step. With landings at 0 and 400 ms, the first resumes at 1000,
// finds the other flag false and ends; the second resumes at 1400, finds it true and calls
// Complete.
Routine Module8Step::PanelSnapped(RoundPart p, bool& flag, const bool& other) {
  VandryReactor_Module8& s = *sim;
  Stop(p.zoneHighlighter);
  if (p.zoneHighlighter) p.zoneHighlighter->node().SetActive(false);
  // Both the panel's collider and the zone's go off at once, before the wait, so neither takes
  // part in anything during that second.
  s.CheckColliderOFF(ObjectOf(p.part));
  s.CheckColliderOFF(ObjectOf(p.zone));
  Stop(p.partHighlighter);
  StopReminder(s);
  Voice(s, s.shared().PlaceMent_SE);
  co_await Wait(1000);
  flag = true;
  if (other) Complete();
}

// Same pairing rule as PanelSnapped, but the highlighter and the collider are looked up on the
// node that landed, not on the part in the table.
Routine Module8Step::KeySnapped(RoundPart p, Node* key, bool& flag, const bool& other) {
  VandryReactor_Module8& s = *sim;
  Stop(p.zoneHighlighter);
  if (p.zoneHighlighter) p.zoneHighlighter->node().SetActive(false);
  Stop(HighlighterOn(key));
  FirstColliderOff(key);
  s.CheckColliderOFF(ObjectOf(p.zone));
  StopReminder(s);
  Voice(s, s.shared().PlaceMent_SE);
  co_await Wait(1000);
  flag = true;
  if (other) Complete();
}

// Shared ending for the panel steps: a pause after the last placement, the closing line with its
// chime, then completion.
Routine Module8Step::CloseStep(const Ref<AudioClip>& line) {
  VandryReactor_Module8& s = *sim;
  co_await Wait(1500);
  co_await reactor::SayAndChime(*this, s, line);
  Complete();
}

// ---- the start ----

void Start_Module_8::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void Start_Module_8::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Only the one internal step sets up the start screen; any other index is ignored.
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module8& s = *sim;
  // No wait anywhere: the start button listens before the step's entry returns.
  reactor::StartStep(*this, s,
                     {s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet(), s.BB_TrainerPos1.tryGet(),
                      s.TrainerLobbySpawnTansform.tryGet(), &s.LobbySpawnPosForTrainee,
                      s.StartButtonForTrainer.tryGet(), s.PersistentMenu.tryGet(), 0});
}

// Passes the button along so that the helper can work on it together with this step.
void Start_Module_8::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void Start_Module_8::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M8_S0_Introduction::ChecklistText() { return reactor::InstallationChecklistText(200); }

// The menu is moved and switched back to its step list before the internal steps are initialized,
// so it is in place for the first of them.
void M8_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial);
}

void M8_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

Routine M8_S0_Introduction::Run(int step) {
  VandryReactor_Module8& s = *sim;
  if (step == SafetyChecklist) {
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
    // Only the spoken teleport notice depends on a session; the teleport call below is made either
    // way.
    if (reactor::InSession()) co_await Say(s, s.m8().Teleport_VO);
    MultiplayerTeleporter(s, s.BB_TrainerPos1.tryGet(), s.InsideReactorPosforTrainee);
    co_await Wait(1500);
    co_await Say(s, s.m8().Standard_Tolm_Tray_VO1);
    co_await Wait(1000);
    co_await Say(s, s.shared().SaftyUIVO);
    // Awaited, so the chime and the completion wait until the checklist routine has ended.
    co_await ReadChecklist(*this, s.PersistentMenu.tryGet(), ChecklistText());
    Effect(s, s.shared().BB_Chime);
    Complete();
  } else if (step == EndStep) {
    co_await reactor::SayAndChime(*this, s, s.m8().Standard_Tolm_Tray_VO3);
    Complete();
  }
}

// ---- the outer panels ----

Module8Step::Parts M8_S1_Install_Outer_Tolm_Tray::Panels() const {
  // Built afresh on each call from the scene references. Row 0 is panel 1 and row 1 is panel 2,
  // matching Listeners(); swapping rows in one table alone would attach a panel to the other's
  // callbacks.
  const VandryReactor_Module8& s = *sim;
  return {{s.M8OuterTolmPanel1Interactable.tryGet(), s.M8OuterTolmPanel1Sanpzone.tryGet(),
           s.M8OuterTolmPanel1ObjHighlighter.tryGet(), s.M8OuterTolmPanel1Highlighter.tryGet()},
          {s.M8OuterTolmPanel2Interactable.tryGet(), s.M8OuterTolmPanel2Snapzone.tryGet(),
           s.M8OuterTolmPanel2ObjHighlighter.tryGet(), s.M8OuterTolmPanel2Highlighter.tryGet()}};
}
std::vector<M8_S1_Install_Outer_Tolm_Tray::L> M8_S1_Install_Outer_Tolm_Tray::Listeners() {
  using Self = M8_S1_Install_Outer_Tolm_Tray;
  // Each row pairs a grab callback with a snap callback. Listen and Unlisten both take their row
  // from here, so what is detached is what was attached.
  return {{&Self::OnM8OuterTolmPanel1Grabbed, &Self::OnPanel1Snapped},
          {&Self::OnM8OuterTolmPanel2Grabbed, &Self::OnPanel2Snapped}};
}

void M8_S1_Install_Outer_Tolm_Tray::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // Cleared on each entry; a flag left true from an earlier run would let a single panel complete
  // the step.
  OuterTolmPanel1Snapped = OuterTolmPanel2Snapped = false;
}

void M8_S1_Install_Outer_Tolm_Tray::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M8_S1_Install_Outer_Tolm_Tray::Run(int step) {
  VandryReactor_Module8& s = *sim;
  const Module8_Sound& m8 = s.m8();
  if (step == InstallOuterTolmPanels) {
    co_await Say(s, m8.Standard_Tolm_Tray_VO4);
    const Parts panels = Panels();
    ShowRound(panels);
    co_await Wait(2500);
    co_await Say(s, m8.Standard_Tolm_Tray_VO5);
    Effect(s, s.shared().Blinking_SE);
    // Lets the blink sound play out before the panels can be grabbed.
    co_await Wait(LengthMs(s.shared().Blinking_SE));
    ArmRound(panels, m8.Standard_Tolm_Tray_VO5);
    const std::vector<L> l = Listeners();
    // There is no co_await between ArmRound and this loop, so the callbacks are attached in the
    // same stretch of code that makes the panels grabbable and no early snap is missed.
    for (size_t i = 0; i < panels.size(); ++i) Listen(*this, panels[i], l[i]);
  } else if (step == StepEnd) {
    co_await CloseStep(m8.Standard_Tolm_Tray_VO6);
  }
}

void M8_S1_Install_Outer_Tolm_Tray::OnPanel1Snapped(Ref<Node>) {
  // Detached before the one-second routine starts, so a second snap event from this panel cannot
  // start it again.
  Unlisten(*this, Panels()[0], Listeners()[0]);
  // Own flag first, the other panel's second; panel 2 passes them the other way round. The routine
  // is not awaited, so the handler returns at its first wait.
  PanelSnapped(Panels()[0], OuterTolmPanel1Snapped, OuterTolmPanel2Snapped);
}
void M8_S1_Install_Outer_Tolm_Tray::OnPanel2Snapped(Ref<Node>) {
  Unlisten(*this, Panels()[1], Listeners()[1]);
  PanelSnapped(Panels()[1], OuterTolmPanel2Snapped, OuterTolmPanel1Snapped);
}

// ---- the middle and manway panels ----

Module8Step::Parts M8_S2_Install_inner_Tolm_Panels::Middle() const {
  const VandryReactor_Module8& s = *sim;
  // Panels of the first round; the rows follow MiddleListeners().
  return {{s.M8MiddleTolmPanel1Interactable.tryGet(), s.M8MiddleTolmPanel1Sanpzone.tryGet(),
           s.M8MiddleTolmPanel1ObjHighlighter.tryGet(), s.M8MiddleTolmPanel1Highlighter.tryGet()},
          {s.M8MiddleTolmPanel2Interactable.tryGet(), s.M8MiddleTolmPanel2Sanpzone.tryGet(),
           s.M8MiddleTolmPanel2ObjHighlighter.tryGet(), s.M8MiddleTolmPanel2Highlighter.tryGet()}};
}
Module8Step::Parts M8_S2_Install_inner_Tolm_Panels::Manway() const {
  const VandryReactor_Module8& s = *sim;
  // Panels of the second round; the rows follow ManwayListeners().
  return {{s.M8ManwayTolmPanel1Interactable.tryGet(), s.M8ManwayTolmPanel1Sanpzone.tryGet(),
           s.M8ManwayTolmPanel1ObjHighlighter.tryGet(), s.M8ManwayTolmPanel1Highlighter.tryGet()},
          {s.M8ManwayTolmPanel2Interactable.tryGet(), s.M8ManwayTolmPanel2Sanpzone.tryGet(),
           s.M8ManwayTolmPanel2ObjHighlighter.tryGet(), s.M8ManwayTolmPanel2Highlighter.tryGet()}};
}
std::vector<M8_S2_Install_inner_Tolm_Panels::L> M8_S2_Install_inner_Tolm_Panels::MiddleListeners() {
  using Self = M8_S2_Install_inner_Tolm_Panels;
  return {{&Self::OnMiddleLeftPanelGrabbed, &Self::OnPanel1Snapped},
          {&Self::OnMiddleRightPanelGrabbed, &Self::OnPanel2Snapped}};
}
std::vector<M8_S2_Install_inner_Tolm_Panels::L> M8_S2_Install_inner_Tolm_Panels::ManwayListeners() {
  using Self = M8_S2_Install_inner_Tolm_Panels;
  return {{&Self::OnManwayPanelLeftGrabbed, &Self::OnManway1Snapped},
          {&Self::OnManwayPanelRightGrabbed, &Self::OnManway2Snapped}};
}

void M8_S2_Install_inner_Tolm_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Puts everyone at the spot for the middle panels. The manway round moves them again from inside
  // Run.
  InstantTeleport(*sim, sim->instantTeleporter.tryGet(), sim->forParallelTolmpanels.tryGet());
  // Two separate pairs. The middle flags are still true when the manway round begins, so sharing
  // them would complete that round on its first panel.
  TolmPanel1Snapped = TolmPanel2Snapped = TolmManway1Snapped = TolmManway2Snapped = false;
}

void M8_S2_Install_inner_Tolm_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// One routine serves both rounds, with the middle flag choosing the panels, the line, the
// callbacks and the collider handling.
Routine M8_S2_Install_inner_Tolm_Panels::Run(int step) {
  VandryReactor_Module8& s = *sim;
  const Module8_Sound& m8 = s.m8();
  if (step == EndStep) {
    co_await CloseStep(m8.Standard_Tolm_Tray_VO10);
    co_return;
  }
  // Any index that is neither a panel round nor the end is dropped here, so from this point a step
  // that is not MiddlePanel must be ManwayPanel.
  if (step != MiddlePanel && step != ManwayPanel) co_return;
  const bool middle = step == MiddlePanel;
  if (!middle) {
    // The manway round gives the last placement time to settle, then moves the players and the
    // menu before anything new appears. The middle round needs no move, since OnEnter has made it.
    co_await Wait(1500);
    InstantTeleport(s, s.instantTeleporter.tryGet(), s.forAcrossTolmpanels.tryGet());
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionThree.tryGet());
    co_await Wait(1000);
  } else {
    co_await Say(s, m8.Standard_Tolm_Tray_VO7);
  }
  // The manway panels keep the colliders the scene gives them until they are placed.
  const Parts panels = middle ? Middle() : Manway();
  ShowRound(panels, middle);
  co_await Wait(2500);
  // Chosen once so that the spoken instruction and the reminder ArmRound starts are the same clip.
  const Ref<AudioClip>& instruction = middle ? m8.Standard_Tolm_Tray_VO8 : m8.Standard_Tolm_Tray_VO9;
  co_await Say(s, instruction);
  Effect(s, s.shared().Blinking_SE);
  co_await Wait(LengthMs(s.shared().Blinking_SE));
  ArmRound(panels, instruction, middle);
  const std::vector<L> l = middle ? MiddleListeners() : ManwayListeners();
  for (size_t i = 0; i < panels.size(); ++i) Listen(*this, panels[i], l[i]);
}

void M8_S2_Install_inner_Tolm_Panels::OnPanel1Snapped(Ref<Node>) {
  Unlisten(*this, Middle()[0], MiddleListeners()[0]);
  PanelSnapped(Middle()[0], TolmPanel1Snapped, TolmPanel2Snapped);
}
void M8_S2_Install_inner_Tolm_Panels::OnPanel2Snapped(Ref<Node>) {
  Unlisten(*this, Middle()[1], MiddleListeners()[1]);
  PanelSnapped(Middle()[1], TolmPanel2Snapped, TolmPanel1Snapped);
}
// The manway callbacks use their own table and flags throughout; mixing in a middle row would
// detach the wrong listeners and leave these attached.
void M8_S2_Install_inner_Tolm_Panels::OnManway1Snapped(Ref<Node>) {
  Unlisten(*this, Manway()[0], ManwayListeners()[0]);
  PanelSnapped(Manway()[0], TolmManway1Snapped, TolmManway2Snapped);
}
void M8_S2_Install_inner_Tolm_Panels::OnManway2Snapped(Ref<Node>) {
  Unlisten(*this, Manway()[1], ManwayListeners()[1]);
  PanelSnapped(Manway()[1], TolmManway2Snapped, TolmManway1Snapped);
}

// ---- the split keys ----

Module8Step::Parts M8_S3_Tightening_Tolm_Panels::Keys() const {
  const VandryReactor_Module8& s = *sim;
  // Split key 1 is row 0 and split key 2 is row 1, as in Listeners() below.
  return {{s.M8SplitKey1Interactable.tryGet(), s.M8SplitKey1Sanpzone.tryGet(), s.M8SplitKey1ObjHighlighter.tryGet(),
           s.M8SplitKey1Highlighter.tryGet()},
          {s.M8SplitKey2Interactable.tryGet(), s.M8SplitKey2Sanpzone.tryGet(), s.M8SplitKey2ObjHighlighter.tryGet(),
           s.M8SplitKey2Highlighter.tryGet()}};
}
std::vector<M8_S3_Tightening_Tolm_Panels::L> M8_S3_Tightening_Tolm_Panels::Listeners() {
  using Self = M8_S3_Tightening_Tolm_Panels;
  return {{&Self::OnSK1Grabbed, &Self::OnSplitkey1Snapped}, {&Self::OnSK2Grabbed, &Self::OnSplitkey2Snapped}};
}

void M8_S3_Tightening_Tolm_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Switches off the listed colliders for the whole step, skipping entries that do not resolve.
  // Nothing in this step turns them on again.
  for (const Ref<Collider>& c : sim->M8DisableColliders)
    if (Collider* collider = c.tryGet()) collider->SetEnabled(false);
  InstantTeleport(*sim, sim->instantTeleporter.tryGet(), sim->forAcrossTolmSplitkeys.tryGet());
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionFour.tryGet());
  splitKey1 = splitKey2 = false;
}

void M8_S3_Tightening_Tolm_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M8_S3_Tightening_Tolm_Panels::Run(int step) {
  VandryReactor_Module8& s = *sim;
  const Module8_Sound& m8 = s.m8();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == SplitKeyPlace) {
    co_await Wait(1500);
    co_await Say(s, m8.Standard_Tolm_Tray_VO11);
    co_await Wait(1000);
    co_await Say(s, m8.Standard_Tolm_Tray_VO12);
    const Parts keys = Keys();
    ShowRound(keys);
    co_await Wait(2500);
    co_await Say(s, m8.Standard_Tolm_Tray_VO13);
    Effect(s, fx.Blinking_SE);
    // Unlike the panel rounds, the keys can be grabbed as soon as the blink sound starts, without
    // waiting for its length.
    ArmRound(keys, m8.Standard_Tolm_Tray_VO13);
    const std::vector<L> l = Listeners();
    for (size_t i = 0; i < keys.size(); ++i) Listen(*this, keys[i], l[i]);
  } else if (step == AutoPlace) {
    // Collects the nodes that carry the highlighters, leaving out references that do not resolve,
    // so the loops below can use the pointers without testing them.
    std::vector<Node*> keys;
    for (const Ref<ObjectHighlighter>& h : s.AutoPlaceSplitkeyObjHighlighters)
      if (ObjectHighlighter* o = h.tryGet()) keys.push_back(&o->node());
    co_await Wait(1500);
    co_await Say(s, fx.DoRestVO);
    // All keys are shown first, then one pop is played, then all grow, so they appear as a group.
    for (Node* k : keys) k->SetActive(true);
    Effect(s, fx.PopSFX);
    for (Node* k : keys) Grow(k);
    co_await Wait(2500);
    for (Node* k : keys) Pulse(HighlighterOn(k));
    Effect(s, fx.Blinking_SE);
    co_await Wait(1500);
    for (Node* k : keys) Stop(HighlighterOn(k));
    // Along the vessel's axes: the left and right keys onto the seam at X = 0, the forward and
    // backward keys onto the seam at Z = 0.
    MoveAxis(s.AutoPlaceSplitkeyLeft.tryGet(), 0, 0.0f, 2.0);
    MoveAxis(s.AutoPlaceSplitkeyRight.tryGet(), 0, 0.0f, 2.0);
    MoveAxis(s.AutoPlaceSplitkeyForward.tryGet(), 2, 0.0f, 2.0);
    MoveAxis(s.AutoPlaceSplitkeyBackward.tryGet(), 2, 0.0f, 2.0);
    // The four moves above were started without co_await and so run side by side; this one wait
    // covers them all and holds the chime back until the keys have arrived.
    co_await Wait(2500);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    co_await Say(s, m8.Standard_Tolm_Tray_VO14);
    co_await Wait(1000);
    Complete();
  }
}

void M8_S3_Tightening_Tolm_Panels::OnSplitkey1Snapped(Ref<Node> snapped) {
  Unlisten(*this, Keys()[0], Listeners()[0]);
  // Passes on the node from the event, because KeySnapped takes the highlighter and collider from
  // the key that landed. It may be null if the reference does not resolve.
  KeySnapped(Keys()[0], snapped.tryGet(), splitKey1, splitKey2);
}
void M8_S3_Tightening_Tolm_Panels::OnSplitkey2Snapped(Ref<Node> snapped) {
  Unlisten(*this, Keys()[1], Listeners()[1]);
  KeySnapped(Keys()[1], snapped.tryGet(), splitKey2, splitKey1);
}

// ---- the final clean-up ----

void M8_S4_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M8_S4_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M8_S4_Final_Cleanup::Run(int step) {
  VandryReactor_Module8& s = *sim;
  const Module8_Sound& m8 = s.m8();
  const VandryReactor_Sounds& fx = s.shared();
  // Resolved once for the whole routine and possibly null, hence the test before the listeners are
  // added.
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == ClothGrab) {
    co_await Say(s, m8.Standard_Tolm_Tray_VO15);
    Effect(s, fx.PopSFX);
    SetShown(ObjectOf(cloth), true);
    ScaleIn(ObjectOf(cloth));
    co_await Wait(2000);
    SetGrab(cloth, false);
    s.CheckColliderOFF(ObjectOf(cloth));
    // Starts with 0 where ArmRound passes the interval, because the line has not been spoken yet:
    // the reminder itself gives the instruction, and the next wait lasts as long as the clip.
    StartReminder(s, m8.Standard_Tolm_Tray_VO16, 0, ReminderEvery(m8.Standard_Tolm_Tray_VO16));
    co_await Wait(LengthMs(m8.Standard_Tolm_Tray_VO16));
    Pulse(s.cleaningClothHighlighter.tryGet());
    // The wiping area drives the dirt in the cleaner's list: it holds this tray's dirt before
    // the area shows.
    FillDirtMaterials(s.DirtHighligters);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    Effect(s, fx.Blinking_SE);
    SetGrab(cloth, true);
    s.CheckColliderON(ObjectOf(cloth));
    if (cloth) {
      // Two listeners with different lifetimes: OnClothGrabbed removes itself at the first grab,
      // while GrabbedClothSfx stays through the wiping, when the cloth may be picked up again, and
      // goes in OnCleaningDone.
      cloth->Grabbed.Add(this, &M8_S4_Final_Cleanup::GrabbedClothSfx);
      cloth->Grabbed.Add(this, &M8_S4_Final_Cleanup::OnClothGrabbed);
    }
  } else if (step == Cleaning) {
    for (const Ref<ObjectHighlighter>& h : s.DirtHighligters) Pulse(h.tryGet());
    co_await Wait(1000);
    FillDirtMaterials(s.DirtHighligters);
    // Attached only after the pause and the refilled material list, so completion cannot be
    // reported before the dirt is set up.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M8_S4_Final_Cleanup::OnCleaningDone);
  } else if (step == PersistentMenu) {
    co_await Wait(2000);
    co_await Say(s, m8.Standard_Tolm_Tray_VO17);
    // s.PersistentMenu is the menu object; the bare PersistentMenu tested above is the internal
    // step's index.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
    co_await Say(s, m8.Standard_Tolm_Tray_VO18);
    // The module rests here: the completion screen decides what comes next.
  }
}

// Counts only the first grab: it detaches itself before Complete, so taking the cloth again while
// wiping does not advance the module a second time.
void M8_S4_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M8_S4_Final_Cleanup::OnClothGrabbed);
  StopReminder(*sim);
  Complete();
}

// Undoes what the two earlier internal steps set up. Both listeners go first, so neither can fire
// while the wiping area and the dirt highlights are put away.
void M8_S4_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module8& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (cloth) cloth->Grabbed.Remove(this, &M8_S4_Final_Cleanup::GrabbedClothSfx);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M8_S4_Final_Cleanup::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  for (const Ref<ObjectHighlighter>& h : s.DirtHighligters) Stop(h.tryGet());
  // The cloth leaves the hand before grabbing is turned off and before Complete, whose handler
  // hides it; otherwise a hidden object could still be held.
  ReleaseFromHand(cloth);
  SetGrab(cloth, false);
  Complete();
}

void M8_S4_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The cloth disappears and the chime sounds only after the wiping; completing ClothGrab must
  // leave the cloth in the trainee's hand.
  if (a.CompletedStepIndex != Cleaning) return;
  Hide(sim->cleaningCloth);
  Effect(*sim, sim->shared().BB_Chime);
}

}  // namespace mw

// Outside the namespace, hence the qualified names. The sound bank, the module and the six step
// classes each have an entry; the shared helper class Module8Step has none.
MW_REGISTER(mw::Module8_Sound)
MW_REGISTER(mw::VandryReactor_Module8)
MW_REGISTER(mw::Start_Module_8)
MW_REGISTER(mw::M8_S0_Introduction)
MW_REGISTER(mw::M8_S1_Install_Outer_Tolm_Tray)
MW_REGISTER(mw::M8_S2_Install_inner_Tolm_Panels)
MW_REGISTER(mw::M8_S3_Tightening_Tolm_Panels)
MW_REGISTER(mw::M8_S4_Final_Cleanup)
