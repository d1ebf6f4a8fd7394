/*
 * Plays reactor module 3 as a series of step scripts, each divided into internal steps. After the
 * start, a script's OnEnter prepares its state and calls InitializeInternalSteps(), and
 * OnInternalStepEnter then starts a Run() coroutine for the entered index. Demonstrations call
 * Complete() at the end of their own coroutine, while hands-on rounds return after adding
 * listeners and leave the ending to the snap or grab handlers. Parts and listener pairs sit in
 * small tables that are rebuilt on each call and matched by index, so their order is a contract
 * between methods. Scene objects are reached through sim with tryGet() at the time of use, and the
 * scripts themselves keep little more than placed flags.
 */
#include "sims/reactor/module03/module3.h"

namespace mw {

using namespace reactor;

// ---- the start ----

void Start_Module_3::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

// Any index other than InternalStepOne is ignored. The lobby spawn list is passed as a pointer
// into the simulation object, not as a copy, so the simulation has to stay alive for as long as
// the start step uses it. The references are resolved at this moment, and an unset one arrives as
// a null pointer.
void Start_Module_3::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_3& s = *sim;
  reactor::StartStep(
      *this, s,
      {s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet(), s.SoloTraineePos1.tryGet(), s.TrainerPos1.tryGet(),
       &s.TraineeSpawnPointsForLobby, s.StartButtonForTrainer.tryGet(), s.PersistentMenu.tryGet(), 5000});
}

void Start_Module_3::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

// The counterpart of the entry handler: the same button and menu are looked up again here, since
// nothing from the entry is stored in the step.
void Start_Module_3::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

std::string M3_S0_Introduction::ChecklistText() { return reactor::InstallationChecklistText(); }

// The menu is moved and returned to its step list before the internal steps are set up. Run()
// places it again on entering SafetyChecklist; both calls name the same target, so they have to be
// changed together.
void M3_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
}

void M3_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == SafetyChecklist) Run();
}

// As a coroutine it gives control back at each co_await, so the order of the lines is also the
// order in time. The teleport follows its spoken announcement, and the checklist is opened before
// its text is set. A null menu skips the checklist alone; the voice lines, the chime and
// Complete() still run.
Routine M3_S0_Introduction::Run() {
  VandryReactor_Module_3& s = *sim;
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
  co_await Say(s, s.m3().Teleport_VO);
  MultiplayerTeleporter(s, s.TrainerPos2.tryGet(), s.TraineeSpawnPointsForReactor);
  co_await Wait(2000);
  co_await Say(s, s.m3().Bathtub_Tolm_Tray_VO1);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) {
    m->OpenSafetyChecklist();
    m->SetSafetyChecklistText(ChecklistText());
  }
  co_await Wait(3000);
  Effect(s, s.shared().BB_Chime);
  Complete();
}

// ---- the tray panels ----

void Module3PanelStep::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // The derived step decides: the outer panels answer true and the inner ones false, so of these
  // two steps just the first touches the menu.
  if (round().backToSteps)
    if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  leftSnapped = rightSnapped = false;
}

// The base compares with 0 and not with a name, because each derived class declares its own step
// name through MW_INTERNAL_STEPS and the base cannot see either of them. A derived class that put
// another step in front would have the round start at the wrong point.
void Module3PanelStep::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == 0) Run();
}

Routine Module3PanelStep::Run() {
  using Self = Module3PanelStep;
  // The copy lives in the coroutine frame, so its parts and clips remain valid while
  // PlacementRound waits. Parts and listener pairs are matched by position, the right panel first
  // in both lists; reordering just one of them would answer a right panel's snap with the left
  // handler.
  const Round r = round();
  co_await PlacementRound<Self>(
      *this, *sim, {r.announce, r.instruction}, {r.right, r.left},
      {{&Self::OnRightGrabbed, &Self::OnRightPanelSnapped}, {&Self::OnLeftGrabbed, &Self::OnLeftPanelSnapped}});
}

void Module3PanelStep::OnLeftPanelSnapped(Ref<Node> snapped) { PanelSnapped(true, snapped.tryGet()); }
void Module3PanelStep::OnRightPanelSnapped(Ref<Node> snapped) { PanelSnapped(false, snapped.tryGet()); }

// Both snap handlers end here and differ only in the bool, which selects the part, its listener
// pair, its own flag and the address of the other panel's flag. Say the right panel lands first:
// SnapHandler gets rightSnapped as the flag to work on and &leftSnapped, still false, to look at.
// Both arms of the flag's conditional are lvalues, so the member itself is passed on and not a
// copy of its value.
void Module3PanelStep::PanelSnapped(bool left, Node* snapped) {
  using Self = Module3PanelStep;
  const Round r = round();
  const RoundListeners<Self> l = left ? RoundListeners<Self>{&Self::OnLeftGrabbed, &Self::OnLeftPanelSnapped}
                                      : RoundListeners<Self>{&Self::OnRightGrabbed, &Self::OnRightPanelSnapped};
  SnapHandler<Self>(*this, *sim, left ? r.left : r.right, l, snapped, left ? leftSnapped : rightSnapped,
                    {left ? &rightSnapped : &leftSnapped}, {.kinematic = r.kinematic});
}

// Works on the pair as a whole once the round is complete, so it rebuilds the round instead of
// relying on the node that snapped last.
void Module3PanelStep::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == 0) {
    const Round r = round();
    UnsnapAll({r.right, r.left});
  }
}

// Filled by position: left part, right part, announcement, instruction, backToSteps, kinematic.
// Within a part come the grabbable, its snap zone, the part's highlighter and the zone's
// highlighter. The last two share a type, as do the two clips and the two bools, so a swapped pair
// still compiles and shows up only at run time.
Module3PanelStep::Round M3_S1_Installing_Outer_Panels::round() const {
  const VandryReactor_Module_3& s = *sim;
  return {{s.outerVeskPanelLeft.tryGet(), s.outerVeskPanelLeftSnapZone.tryGet(),
           s.outerVeskPanelLeftHighlighter.tryGet(), s.outerPanelLeftHighlighter.tryGet()},
          {s.outerVeskPanelRight.tryGet(), s.outerVeskPanelRightSnapZone.tryGet(),
           s.outerVeskPanelRightHighlighter.tryGet(), s.outerPanelRightHighlighter.tryGet()},
          s.m3().Bathtub_Tolm_Tray_VO2,
          s.m3().Bathtub_Tolm_Tray_VO3,
          true,
          true};
}

// Same layout as the outer round with both switches off, so the menu stays as it is and the
// snapped bodies are not made kinematic.
Module3PanelStep::Round M3_S2_Installing_Inner_Panels::round() const {
  const VandryReactor_Module_3& s = *sim;
  return {{s.innerVeskPanelLeft.tryGet(), s.innerVeskPanelLeftSnapZone.tryGet(),
           s.innerVeskPanelLeftHighlighter.tryGet(), s.innerPanelLeftHighlighter.tryGet()},
          {s.innerVeskPanelRight.tryGet(), s.innerVeskPanelRightSnapZone.tryGet(),
           s.innerVeskPanelRightHighlighter.tryGet(), s.innerPanelRightHighlighter.tryGet()},
          s.m3().Bathtub_Tolm_Tray_VO4,
          s.m3().Bathtub_Tolm_Tray_VO5,
          false,
          false};
}

// ---- measuring the manway insert ----

void M3_S3_Measuring_Manway_Insert::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M3_S3_Measuring_Manway_Insert::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex == ShowMeasuringTape) Run();
}

// A demonstration without listeners: nothing the trainees do ends it, and Complete() comes after
// the closing line has been awaited. What it shows stays up for the second Wait(2000) and is
// hidden before the chime, so the closing line is spoken over a cleared scene.
Routine M3_S3_Measuring_Manway_Insert::Run() {
  VandryReactor_Module_3& s = *sim;
  co_await Wait(2000);
  co_await Say(s, s.m3().Bathtub_Tolm_Tray_VO6);
  Show(s.measureTape);
  Show(s.manwayInsertDiameterHighlighter);
  Pulse(s.manwayInsertDiameterHighlighter.tryGet());
  // Each arrow is tested by itself, so a missing one does not stop the other. The slide runs in
  // the arrow's local frame and is bound to the arrow. It takes 1.0 second and is therefore over
  // before the Wait(2000) below ends.
  for (Node* arrow : {s.arrow_left.tryGet(), s.arrow_right.tryGet()}) {
    if (!arrow) continue;
    arrow->SetActive(true);
    arrow->world().Get<Tweens>().MoveAxis(*arrow, Axis::Y, 0.076f, 1.0, Coords::Local).BindTo(*arrow);
  }
  Pulse(HighlighterOn(s.arrow_left.tryGet()));
  Pulse(HighlighterOn(s.arrow_right.tryGet()));
  co_await Wait(2000);
  Stop(s.manwayInsertDiameterHighlighter.tryGet());
  Hide(s.manwayInsertDiameterHighlighter);
  Hide(s.measureTape);
  Hide(s.arrow_left);
  Hide(s.arrow_right);
  Effect(s, s.shared().BB_Chime);
  co_await Say(s, s.m3().Bathtub_Tolm_Tray_VO7);
  Complete();
}

// ---- the clamps ----

std::vector<RoundPart> M3_S4_Securing_Panels::Clamps() const {
  // The index is a contract: 0 is inner left, 1 inner right, 2 outer left. Listeners() and the
  // three snap handlers count the same way, so a change of order has to be made in all of them.
  const VandryReactor_Module_3& s = *sim;
  return {{s.innerLeftClamp.tryGet(), s.innerLeftClampSnapZone.tryGet(), s.innerLeftClampIntHighlighter.tryGet(),
           s.innerLeftClampHighlighter.tryGet()},
          {s.innerRightClamp.tryGet(), s.innerRightClampSnapZone.tryGet(), s.innerRightClampIntHighlighter.tryGet(),
           s.innerRightClampHighlighter.tryGet()},
          {s.outerLeftClamp.tryGet(), s.outerLeftClampSnapZone.tryGet(), s.outerLeftClampIntHighlighter.tryGet(),
           s.outerLeftClampHighlighter.tryGet()}};
}
// Building the pairs anew on each call works because pointers to the same member function compare
// equal. A snap handler can thus name exactly the listeners with which its clamp entered the
// round.
std::vector<RoundListeners<M3_S4_Securing_Panels>> M3_S4_Securing_Panels::Listeners() const {
  using Self = M3_S4_Securing_Panels;
  return {{&Self::OnInnerLeftGrabbed, &Self::OnInnerLeftSnapped},
          {&Self::OnInnerRightGrabbed, &Self::OnInnerRightSnapped},
          {&Self::OnOuterLeftGrabbed, &Self::OnOuterLeftSnapped}};
}

void M3_S4_Securing_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  innerRightSnapped = innerLeftSnapped = outerLeftSnapped = false;
}

void M3_S4_Securing_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// The step index is taken by value since the coroutine can still be running after the
// EnterStepArgs reference of its caller has gone. PlaceClamps has no Complete() here, because its
// end is left to the snap handlers; AutoPlace waits for the placement and completes by itself.
Routine M3_S4_Securing_Panels::Run(int step) {
  VandryReactor_Module_3& s = *sim;
  if (step == PlaceClamps) {
    co_await PlacementRound<M3_S4_Securing_Panels>(
        *this, s, {s.m3().Bathtub_Tolm_Tray_VO8, s.m3().Bathtub_Tolm_Tray_VO9}, Clamps(), Listeners());
  } else if (step == AutoPlace) {
    co_await AutoPlacement(*this, s, {s.m3().Bathtub_Tolm_Tray_VO10, &s.autoPlacedClamps, 1, 10.2227f});
    Complete();
  }
}

// The index 0 has to be the same in both tables. This clamp's own flag is passed apart from the
// two in the braces, which belong to the other clamps. The last clamp to land therefore finds both
// of those set, in whatever order the three arrive.
void M3_S4_Securing_Panels::OnInnerLeftSnapped(Ref<Node> snapped) {
  SnapHandler(*this, *sim, Clamps()[0], Listeners()[0], snapped.tryGet(), innerLeftSnapped,
              {&innerRightSnapped, &outerLeftSnapped});
}
void M3_S4_Securing_Panels::OnInnerRightSnapped(Ref<Node> snapped) {
  SnapHandler(*this, *sim, Clamps()[1], Listeners()[1], snapped.tryGet(), innerRightSnapped,
              {&innerLeftSnapped, &outerLeftSnapped});
}
void M3_S4_Securing_Panels::OnOuterLeftSnapped(Ref<Node> snapped) {
  SnapHandler(*this, *sim, Clamps()[2], Listeners()[2], snapped.tryGet(), outerLeftSnapped,
              {&innerLeftSnapped, &innerRightSnapped});
}

void M3_S4_Securing_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == PlaceClamps) UnsnapAll(Clamps());
}

// ---- the split keys ----

std::vector<RoundPart> M3_S5_Tightening_Panels::BetweenPanels() const {
  // Indexes 0, 1 and 2 are left, centre and right, as in BetweenPanelsListeners() and the
  // handlers. The centre key's own highlighter is spelt centreKey, unlike its other fields.
  const VandryReactor_Module_3& s = *sim;
  return {
      {s.leftKey.tryGet(), s.leftKeySnapZone.tryGet(), s.leftKeyIntHighlighter.tryGet(), s.leftKeyHighlighter.tryGet()},
      {s.centerKey.tryGet(), s.centerKeySnapZone.tryGet(), s.centreKeyIntHighlighter.tryGet(),
       s.centerKeyHighlighter.tryGet()},
      {s.rightKey.tryGet(), s.rightKeySnapZone.tryGet(), s.rightKeyIntHighlighter.tryGet(),
       s.rightKeyHighlighter.tryGet()}};
}
std::vector<RoundPart> M3_S5_Tightening_Panels::NearClamps() const {
  // Two names here do not follow the pattern of the rest: innerRightIntHighlighter goes with the
  // inner right key, and innerCenterIntHighlighter with the outer left key. Indexes 0, 1 and 2 are
  // inner left, inner right and outer left.
  const VandryReactor_Module_3& s = *sim;
  return {{s.innerLeftKey.tryGet(), s.innerLeftKeySnapZone.tryGet(), s.innerLeftKeyIntHighlighter.tryGet(),
           s.innerLeftKeyHighlighter.tryGet()},
          {s.innerRightKey.tryGet(), s.innerRightKeySnapZone.tryGet(), s.innerRightIntHighlighter.tryGet(),
           s.innerRightKeyHighlighter.tryGet()},
          {s.outerLeftKey.tryGet(), s.outerLeftKeySnapZone.tryGet(), s.innerCenterIntHighlighter.tryGet(),
           s.outerLeftKeyHighlighter.tryGet()}};
}
M3_S5_Tightening_Panels::Listeners M3_S5_Tightening_Panels::BetweenPanelsListeners() {
  using Self = M3_S5_Tightening_Panels;
  return {{&Self::OnLeftGrabbed, &Self::OnLeftSnapped},
          {&Self::OnCenterGrabbed, &Self::OnCenterSnapped},
          {&Self::OnRightGrabbed, &Self::OnRightSnapped}};
}
M3_S5_Tightening_Panels::Listeners M3_S5_Tightening_Panels::NearClampsListeners() {
  using Self = M3_S5_Tightening_Panels;
  return {{&Self::OnInnerLeftGrabbed, &Self::OnInnerLeftSnapped},
          {&Self::OnInnerRightGrabbed, &Self::OnInnerRightSnapped},
          {&Self::OnOuterLeftGrabbed, &Self::OnOuterLeftSnapped}};
}

void M3_S5_Tightening_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Two hands-on rounds need two sets of flags. With a single shared set the second round would
  // begin with all three flags still true from the first, and its first key would already look
  // like the last.
  leftSnapped = centerSnapped = rightSnapped = false;
  innerLeftSnapped = innerRightSnapped = outerLeftSnapped = false;
}

void M3_S5_Tightening_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

// Hands-on and automatic steps alternate here. Each case has its own braces because it declares
// locals, and a jump to a later label may not pass over their initialisation. The two sound
// references stay in the coroutine frame over the waits, so the banks behind them must outlive the
// routine.
Routine M3_S5_Tightening_Panels::Run(int step) {
  VandryReactor_Module_3& s = *sim;
  const Module3_Sound& m3 = s.m3();
  const VandryReactor_Sounds& fx = s.shared();
  switch (step) {
    case PlaceBetweenPanels: {
      co_await Wait(2000);
      co_await Say(s, m3.Bathtub_Tolm_Tray_VO11);
      co_await Wait(500);
      Effect(s, fx.Introduction_SE);
      // The nodes are used without a null test, in this and the following loops, so the code
      // depends on Objects() returning usable pointers only.
      for (Node* w : Objects(s.wedge_stays)) {
        w->SetActive(true);
        ScaleIn(w);
      }
      co_await Wait(2500);
      Effect(s, fx.Blinking_SE);
      for (Node* w : Objects(s.wedge_stays)) Pulse(HighlighterOn(w));
      co_await Wait(2500);
      for (Node* w : Objects(s.wedge_stays)) Stop(HighlighterOn(w));
      co_await Wait(1000);
      co_await Say(s, m3.Bathtub_Tolm_Tray_VO12);
      const std::vector<RoundPart> keys = BetweenPanels();
      ShowParts(s, keys);
      co_await Wait(3000);
      co_await Say(s, m3.Bathtub_Tolm_Tray_VO13);
      // The listeners are added last, after the instruction has been spoken, so a snap before this
      // point is not counted. Keys and listeners are indexed with the same i and need equal length
      // and order. The case then ends without Complete(), since the round goes on in the snap
      // handlers.
      ArmParts(s, keys, m3.Bathtub_Tolm_Tray_VO13);
      const Listeners l = BetweenPanelsListeners();
      for (size_t i = 0; i < keys.size(); ++i) Listen(*this, keys[i], l[i]);
      break;
    }
    case AutoPanels: {
      co_await Wait(1000);
      co_await Say(s, m3.autoplace_vo);
      co_await Wait(500);
      Voice(s, fx.Introduction_SE);
      const std::vector<Node*> keys = Objects(s.autoPlacedKeysBetweenPanels);
      for (Node* k : keys) {
        k->SetActive(true);
        ScaleIn(k);
      }
      co_await Wait(2500);
      Effect(s, fx.Blinking_SE);
      for (Node* k : keys) Pulse(HighlighterOn(k));
      co_await Wait(1000);
      // Each target is worked out from the key's own position, so keys in different places all
      // travel the same distance: one at x 1.00 goes to 0.85. The move takes 1.5 seconds and ends
      // within the Wait(2000), before the highlights stop.
      for (Node* k : keys) MoveAxis(k, 0, k->position().x - 0.15f, 1.5);
      co_await Wait(2000);
      for (Node* k : keys) Stop(HighlighterOn(k));
      Effect(s, fx.BB_Chime);
      co_await Wait(1500);
      Complete();
      break;
    }
    case PlaceNearClamps: {
      co_await Wait(1000);
      co_await Say(s, m3.Bathtub_Tolm_Tray_VO14);
      const std::vector<RoundPart> keys = NearClamps();
      ShowParts(s, keys);
      co_await Wait(3000);
      co_await Say(s, m3.Bathtub_Tolm_Tray_VO15);
      ArmParts(s, keys, m3.Bathtub_Tolm_Tray_VO15);
      const Listeners l = NearClampsListeners();
      for (size_t i = 0; i < keys.size(); ++i) Listen(*this, keys[i], l[i]);
      break;
    }
    case AutoClamps: {
      co_await Wait(1000);
      co_await Say(s, m3.autoplace_vo);
      Voice(s, fx.Introduction_SE);
      const std::vector<Node*> near = Objects(s.autoPlacedKeysNearClamps);
      const std::vector<Node*> opposite = Objects(s.autoPlacedKeysNearClampsOpposite);
      // Looping over pointers to the two vectors gives both lists the same treatment without
      // copying either.
      for (const auto* list : {&near, &opposite})
        for (Node* k : *list) {
          k->SetActive(true);
          ScaleIn(k);
        }
      co_await Wait(2500);
      Effect(s, fx.Blinking_SE);
      for (const auto* list : {&near, &opposite})
        for (Node* k : *list) Pulse(HighlighterOn(k));
      // The two lists slide in opposite directions along z. A key of the first list at z 0.50 goes
      // to 0.35, and one of the second list at z -0.50 goes to -0.35.
      for (Node* k : near) MoveAxis(k, 2, k->position().z - 0.15f, 1.5);
      for (Node* k : opposite) MoveAxis(k, 2, k->position().z + 0.15f, 1.5);
      co_await Wait(2000);
      for (const auto* list : {&near, &opposite})
        for (Node* k : *list) Stop(HighlighterOn(k));
      Complete();
      break;
    }
    default:
      break;
  }
}

// The other flags come in as references so that &other1 and &other2 are the addresses of the
// member flags. Taken by value they would be addresses of copies local to this call.
void M3_S5_Tightening_Panels::Snapped(const RoundPart& key, RoundListeners<M3_S5_Tightening_Panels> l, Node* snapped,
                                      bool& flag, const bool& other1, const bool& other2) {
  SnapHandler(*this, *sim, key, l, snapped, flag, {&other1, &other2});
}

void M3_S5_Tightening_Panels::OnLeftSnapped(Ref<Node> o) {
  Snapped(BetweenPanels()[0], BetweenPanelsListeners()[0], o.tryGet(), leftSnapped, centerSnapped, rightSnapped);
}
void M3_S5_Tightening_Panels::OnCenterSnapped(Ref<Node> o) {
  Snapped(BetweenPanels()[1], BetweenPanelsListeners()[1], o.tryGet(), centerSnapped, leftSnapped, rightSnapped);
}
void M3_S5_Tightening_Panels::OnRightSnapped(Ref<Node> o) {
  Snapped(BetweenPanels()[2], BetweenPanelsListeners()[2], o.tryGet(), rightSnapped, leftSnapped, centerSnapped);
}
void M3_S5_Tightening_Panels::OnInnerLeftSnapped(Ref<Node> o) {
  Snapped(NearClamps()[0], NearClampsListeners()[0], o.tryGet(), innerLeftSnapped, innerRightSnapped, outerLeftSnapped);
}
void M3_S5_Tightening_Panels::OnInnerRightSnapped(Ref<Node> o) {
  Snapped(NearClamps()[1], NearClampsListeners()[1], o.tryGet(), innerRightSnapped, innerLeftSnapped, outerLeftSnapped);
}
void M3_S5_Tightening_Panels::OnOuterLeftSnapped(Ref<Node> o) {
  Snapped(NearClamps()[2], NearClampsListeners()[2], o.tryGet(), outerLeftSnapped, innerLeftSnapped, innerRightSnapped);
}

void M3_S5_Tightening_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

// Only the two hands-on rounds have snap zones to release; for the automatic steps the routine
// ends at once. The caller does not await it, so the pauses around the chime do not hold the
// completion handler up.
Routine M3_S5_Tightening_Panels::Tidy(int step) {
  if (step != PlaceBetweenPanels && step != PlaceNearClamps) co_return;
  UnsnapAll(step == PlaceBetweenPanels ? BetweenPanels() : NearClamps());
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
  co_await Wait(1000);
}

// ---- the final clean-up ----

CleanupSetup M3_S6_Final_Cleanup::Setup() const {
  // Collects the pointers afresh for each callback, so the step stores nothing itself. The dirt
  // list is passed by address and stays owned by the simulation. The three voice lines are told
  // apart by position alone.
  const VandryReactor_Module_3& s = *sim;
  return {s.cleaningCloth.tryGet(),      &s.DirtHiglighterM3,           s.dirtHandler.tryGet(),
          s.progressCircle.tryGet(),     s.m3().Bathtub_Tolm_Tray_VO16, s.m3().Bathtub_Tolm_Tray_VO17,
          s.m3().Bathtub_Tolm_Tray_VO18, s.PersistentMenu.tryGet()};
}

void M3_S6_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M3_S6_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M3_S6_Final_Cleanup::Run(int step) {
  const CleanupSetup c = Setup();
  if (step == GrabCloth) {
    co_await CleanupShowCloth(*this, *sim, c);
    // Two listeners on one event with different lifetimes: Grabbed stays until CleanDirt is
    // complete and reacts to each pick-up, whereas OnClothGrabbed removes itself at the first.
    if (c.cloth) {
      c.cloth->Grabbed.Add(this, &M3_S6_Final_Cleanup::Grabbed);
      c.cloth->Grabbed.Add(this, &M3_S6_Final_Cleanup::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    co_await CleanupShowDirt(*this, *sim, c);
    ListenForWipe(*this, c.dirtHandler, &M3_S6_Final_Cleanup::OnCleaningDone);
  }
}

// The listener goes before Complete() is called. If it stayed, picking the cloth up again during
// CleanDirt would complete that step with the dirt still there.
void M3_S6_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  const CleanupSetup c = Setup();
  if (c.cloth) {
    c.cloth->Grabbed.Remove(this, &M3_S6_Final_Cleanup::OnClothGrabbed);
    Stop(HighlighterOn(&c.cloth->node()));
  }
  StopReminder(*sim);
  Complete();
}

// The wipe listener is dropped first, so a further report from the dirt handler cannot complete
// the step a second time.
void M3_S6_Final_Cleanup::OnCleaningDone() {
  const CleanupSetup c = Setup();
  StopListeningForWipe(*this, c.dirtHandler, &M3_S6_Final_Cleanup::OnCleaningDone);
  CleanupDirtDone(c);
  Complete();
}

// The early return matters after GrabCloth: the cloth is still needed then, and its Grabbed
// listener has to survive into the wiping.
void M3_S6_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != CleanDirt) return;
  const CleanupSetup c = Setup();
  if (c.cloth) c.cloth->Grabbed.Remove(this, &M3_S6_Final_Cleanup::Grabbed);
  CleanupClose(*this, *sim, c);
}

}  // namespace mw

// Module3PanelStep is absent from this list because it is abstract and carries no MW_TYPE; its two
// concrete steps are registered in its place.
MW_REGISTER(mw::Module3_Sound)
MW_REGISTER(mw::VandryReactor_Module_3)
MW_REGISTER(mw::Start_Module_3)
MW_REGISTER(mw::M3_S0_Introduction)
MW_REGISTER(mw::M3_S1_Installing_Outer_Panels)
MW_REGISTER(mw::M3_S2_Installing_Inner_Panels)
MW_REGISTER(mw::M3_S3_Measuring_Manway_Insert)
MW_REGISTER(mw::M3_S4_Securing_Panels)
MW_REGISTER(mw::M3_S5_Tightening_Panels)
MW_REGISTER(mw::M3_S6_Final_Cleanup)
