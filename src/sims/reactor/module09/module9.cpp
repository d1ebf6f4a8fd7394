/*
 * Runs the quench tray training from the start menu to the completion screen: trainees place
 * beams, a quench line, a T-piece, panels, keys and a manway by hand, and the parts between are
 * brought in for them. After the start step, entering an internal step launches a coroutine, Run,
 * which speaks the lines and shows the parts. An automatic step ends by calling Complete itself; a
 * hands-on step ends by hooking grab and snap listeners and leaves completion to them. A snap
 * handler unhooks its part first, then switches it off, waits a second and completes, for pairs
 * only once both halves are in. Every step reaches the scene through the shared sim, and the
 * snapped flags or counter kept in the step tie the two halves of a pair together.
 */
#include "sims/reactor/module09/module9.h"

#include "engine/animation/tween.h"
#include "engine/physics/physics.h"
#include "engine/toolkit/interactable.h"
#include "interaction/base_interactable.h"

namespace mw {

using namespace reactor;

namespace {

// Shown, from zero scale to one over 2.5 s, glowing by its own highlighter.
void ShowGrowGlow(Node* n) {
  // Returns at once, with the growth and the glow still running. The glow has no end of its own:
  // each caller waits, then calls Stop on HighlighterOn of the same node, so a new caller has to
  // do the same.
  if (!n) return;
  n->SetActive(true);
  ScaleIn(n);
  Pulse(HighlighterOn(n));
}

// Starts the slide and returns without waiting, so the caller must wait at least as long as the
// move takes if the next thing depends on it. The target is read once, in world space, which lets
// the node and its place hang under different parents. With either one null nothing moves.
void MoveTo(Node* n, Node* place, double seconds) {
  if (n && place) TweensOf(*n).Move(*n, place->position(), seconds, Coords::World).BindTo(*n);
}

// An index past the end gives null just as an empty reference does, and MoveTo ignores null, so a
// short list in the scene only means that fewer nodes move.
Node* At(const std::vector<Ref<Node>>& list, size_t i) { return i < list.size() ? list[i].tryGet() : nullptr; }

}  // namespace

// ---- what every module-9 step shares ----

Module9Step::Part Module9Step::Of(InteractableEventSync* part, SnapZoneSync* zone, ObjectHighlighter* ghost, Lit lit) {
  // Gathers what OpenPass and Settle need to know about one part. The part's own highlighter is
  // looked up from here, either on the part's object or on its first child, depending on where the
  // model carries it.
  Node* n = ObjectOf(part);
  // With OnFirstChild the search starts at the first child, so the order of children in the scene
  // matters. A part without children gives a null node instead of falling back to the part itself.
  if (lit == Lit::OnFirstChild) n = n && !n->children().empty() ? n->children().front() : nullptr;
  return {part, zone, FirstHighlighter(n), {ghost}};
}

// Opens a hands-on round but hooks no listeners; the caller does that once this has finished. The
// parts and the clip are taken by value because the routine outlives the statement that started it
// and reads them again after its waits.
Routine Module9Step::OpenPass(Parts parts, Ref<AudioClip> reminder) {
  VandryReactor_Module_9& s = *sim;
  for (const Part& p : parts) {
    SetShown(ObjectOf(p.part), true);
    // Grab stays off from the moment a part appears until the last line of the pass, so nobody can
    // take it while it grows or while the instruction is given.
    SetGrab(p.part, false);
  }
  Effect(s, s.shared().Introduction_SE);
  for (const Part& p : parts) ScaleIn(ObjectOf(p.part));
  // The growth started above takes 2.5 s, so the reminder begins while the parts still have half a
  // second to grow.
  co_await Wait(2000);
  co_await RemindNow(s, reminder);
  Effect(s, s.shared().Blinking_SE);
  for (const Part& p : parts) Pulse(p.own);
  // Zones and ghosts come up only after the instruction, and before grab is given back, so a part
  // that can be taken already has a visible place to go.
  for (const Part& p : parts) SetShown(ObjectOf(p.zone), true);
  for (const Part& p : parts)
    for (ObjectHighlighter* g : p.ghosts) ShowAndPulse(g);
  for (const Part& p : parts) SetGrab(p.part, true);
}

// Puts one snapped part to rest and returns a second later. It neither sets flags nor completes
// the step, which is left to PairSettled, PanelSnapped and SettleAndComplete. Everything that
// touches the snapped node happens before the wait, so the node is not needed afterwards.
Routine Module9Step::Settle(Part p, Node* snapped, bool grabOnSnapped) {
  VandryReactor_Module_9& s = *sim;
  s.CheckColliderOFF(snapped);
  s.CheckColliderOFF(ObjectOf(p.zone));
  Effect(s, s.shared().PlaceMent_SE);
  // A part listed with its own highlighter stops that one. With none listed, the glow is looked
  // for on the object that actually snapped; the manway step clears the field on purpose to get
  // this.
  if (p.own)
    Stop(p.own);
  else
    Stop(FirstHighlighter(snapped));
  for (ObjectHighlighter* g : p.ghosts) StopAndHide(g);
  // Decides whose grab goes off: that of the interactable found on the snapped object, or that of
  // the part as the sim lists it. The key rounds pass true, the beams and panels false.
  if (grabOnSnapped)
    SetGrabOn(FirstInteractable(snapped), false);
  else
    SetGrab(p.part, false);
  StopReminder(s);
  co_await Wait(1000);
}

// Completes a two-part round exactly once. The flag is set after Settle's wait and the partner's
// is read right then, through references to the step's members. With the left part in at 0 s and
// the right at 0.4 s, the left finds its partner unset at 1.0 s and stops, and the right completes
// at 1.4 s. Were the flag set before the wait, both would find the other set and Complete would
// run twice.
Routine Module9Step::PairSettled(Part p, Node* snapped, bool grabOnSnapped, bool& flag, const bool& other) {
  co_await Settle(std::move(p), snapped, grabOnSnapped);
  flag = true;
  if (other) Complete();
}

// ---- the start ----

void M9_Start::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M9_Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // The setup below belongs to the first internal step alone; any other index is ignored, so a
  // step added later would need its own branch here.
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_9& s = *sim;
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(),    s.MenuPositionLobbySpawnTansform.tryGet(),
                   s.OnTopOfTolmTrayTrainer.tryGet(), s.TrainerLobbySpawnTansform.tryGet(),
                   &s.LobbySpawnPosForTrainee,        s.StartButtonForTrainer.tryGet(),
                   s.PersistentMenu.tryGet(),         0};
  setup.lockWhilePlaced = true;
  reactor::StartStep(*this, s, setup);
}

void M9_Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void M9_Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

void M9_S0_Introduction::OnEnter() { Enter(); }

// A routine of its own, because OnEnter cannot wait for the teleport line. The internal steps are
// started last: the crew has been moved and the menu put in its new place before the first
// introduction line can play. Outside a session the line is skipped, but the move still takes
// place.
Routine M9_S0_Introduction::Enter() {
  StepScriptBase::OnEnter();
  VandryReactor_Module_9& s = *sim;
  if (reactor::InSession()) co_await Say(s, s.m9().Teleport_VO);
  MultiplayerTeleporter(s, s.OnTopOfTolmTrayTrainer.tryGet(), s.InsideReactorLocForTrainee);
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet());
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
}

// Run is started and not awaited, so this handler returns at Run's first wait. The step therefore
// ends when Complete is called and not when the handler returns; the same holds for the other
// steps that forward to Run.
void M9_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

Routine M9_S0_Introduction::Run(int step) {
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  if (step == IntroDuction) {
    co_await Say(s, m9.Standard_Quench_Tray_VO1);
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO2);
    // The checklist panel shows the text the scene gives it.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenSafetyChecklist();
    // The checklist stays up for a fixed six seconds before the chime; no button press is awaited.
    co_await Wait(6000);
    Effect(s, s.shared().BB_Chime);
    Complete();
  } else if (step == Outro) {
    co_await reactor::SayAndChime(*this, s, m9.Standard_Quench_Tray_VO3);
    Complete();
  }
}

// ---- the main and secondary beams ----

Module9Step::Parts M9_S1_Installation_Main_and_SecondaryBeams::Beams(bool main) const {
  // Left is at index 0 and right at 1, and both Run and the snap handlers rely on that order. The
  // list is built anew on each call from the sim's references, so nothing has to be kept between
  // opening the round and the snap.
  const VandryReactor_Module_9& s = *sim;
  if (main)
    return {Of(s.MainBeamLeftMod9.tryGet(), s.MainBeamLeftMod9snapzone.tryGet(),
               s.MainBeamLeftSnapzoneHighlighter.tryGet(), Lit::OnFirstChild),
            Of(s.MainBeamRightMod9.tryGet(), s.MainBeamRightMod9Snapzone.tryGet(),
               s.MainBeamRightSnapzoneHighlighter.tryGet(), Lit::OnFirstChild)};
  return {Of(s.SecondaryBeamLeft.tryGet(), s.SecondaryBeamLeftSnapzone.tryGet(),
             s.SecondaryBeamLeftHighlighter.tryGet(), Lit::OnFirstChild),
          Of(s.SecondaryBeamRight.tryGet(), s.SecondaryBeamRightSnapzone.tryGet(),
             s.SecondaryBeamRightHighlighter.tryGet(), Lit::OnFirstChild)};
}

void M9_S1_Installation_Main_and_SecondaryBeams::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  // The reset comes after the internal steps are started. This order holds because a beam round
  // begins with a one-second wait and a flag is written only after a snap has settled, so no true
  // value can be wiped here.
  MainBeamLeftSnapped = MainBeamRightSnapped = false;
  SecondaryMainBeamLeftSnapped = SecondaryMainBeamRightSnapped = false;
}

void M9_S1_Installation_Main_and_SecondaryBeams::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M9_S1_Installation_Main_and_SecondaryBeams::OnInternalStepComplete(InternalStepsHandler&,
                                                                        const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

// Plays the chime that follows a finished internal step. It runs beside the sequence and does not
// hold it up. The hands-on beam rounds chime a second later, two of the automatic steps at once;
// the tape gasket step is left out because it chimes inside Run.
Routine M9_S1_Installation_Main_and_SecondaryBeams::Tidy(int completed) {
  VandryReactor_Module_9& s = *sim;
  if (completed == MainBeamInstallation || completed == SecondaryMainBeamInstallation) {
    co_await Wait(1000);
    Effect(s, s.shared().BB_Chime);
  } else if (completed == AutoPlacedSecondaryBeams || completed == AutoPlacedClosingPlatesMainBeam) {
    Effect(s, s.shared().BB_Chime);
  }
}

Routine M9_S1_Installation_Main_and_SecondaryBeams::Run(int step) {
  using Self = M9_S1_Installation_Main_and_SecondaryBeams;
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == MainBeamInstallation || step == SecondaryMainBeamInstallation) {
    // The main and the secondary beams share one course and differ in their lines, parts and
    // handlers. A handler pair must stay matched to its index: the left handlers go with entry 0,
    // the right ones with entry 1.
    const bool main = step == MainBeamInstallation;
    co_await Wait(1000);
    co_await Say(s, main ? m9.Standard_Quench_Tray_VO4 : m9.Standard_Quench_Tray_VO6);
    const Parts beams = Beams(main);
    co_await OpenPass(beams, main ? m9.Standard_Quench_Tray_VO5 : m9.Standard_Quench_Tray_VO7);
    if (main) {
      Listen(*this, {beams[0].part, beams[0].zone}, {&Self::OnMainBeamLeftGrabbed, &Self::OnMainBeamLeftSnapped});
      Listen(*this, {beams[1].part, beams[1].zone}, {&Self::OnMainBeamRightGrabbed, &Self::OnMainBeamRightSnapped});
    } else {
      Listen(*this, {beams[0].part, beams[0].zone},
             {&Self::OnSecondaryBeamLeftGrabbed, &Self::OnSecondaryBeamLeftSnapped});
      Listen(*this, {beams[1].part, beams[1].zone},
             {&Self::OnSecondaryBeamRightGrabbed, &Self::OnSecondaryBeamRightSnapped});
    }
  } else if (step == AutoPlacedSecondaryBeams) {
    // The beams grow and glow one by one but travel together, since it is their parent that moves.
    // Ghosts likewise glow child by child, while their parent is what gets shown and hidden.
    Node* parent = s.AutoPlacedSecondaryBeams.tryGet();
    const std::vector<Node*> beams = ChildrenOf(parent);
    Node* ghostParent = s.AutoplacedSecondaryBeamHighlighter.tryGet();
    const std::vector<Node*> ghosts = ChildrenOf(ghostParent);
    co_await Say(s, m9.Standard_Quench_Tray_VO8);
    for (Node* b : beams) b->SetActive(true);
    Effect(s, fx.Introduction_SE);
    for (Node* b : beams) ScaleIn(b);
    co_await Wait(2000);
    for (Node* b : beams) Pulse(HighlighterOn(b));
    co_await Wait(1500);
    for (Node* b : beams) Stop(HighlighterOn(b));
    SetShown(ghostParent, true);
    for (Node* g : ghosts) Pulse(HighlighterOn(g));
    // The move takes 2.5 s but the ghosts go and the step completes after 1 s, so the beams are
    // still settling for another 1.5 s while the next step begins.
    MoveAxis(parent, 1, 0.0f, 2.5);
    co_await Wait(1000);
    for (Node* g : ghosts) Stop(HighlighterOn(g));
    SetShown(ghostParent, false);
    Complete();
  } else if (step == AutoPlacedClosingPlatesMainBeam || step == AutoPlacedClosingPlatesSecondaryBeam) {
    // Both plate steps run the same way; the main beam has two lines to say, the secondary beam
    // one, and its place glows 0.2 s longer.
    const bool main = step == AutoPlacedClosingPlatesMainBeam;
    if (main) {
      co_await Say(s, m9.Standard_Quench_Tray_VO9);
      co_await Wait(1000);
      co_await Say(s, m9.Standard_Quench_Tray_VO10);
    } else {
      co_await Say(s, m9.Standard_Quench_Tray_VO11);
    }
    // The plates appear where they belong; only their places glow after them.
    Node* plate = main ? s.AutoPlacedClosingPlatesMainBeam.tryGet() : s.AutoPlacedClosingPlateSecondaryBeam.tryGet();
    ObjectHighlighter* place =
        main ? s.ClosingPlateMainBeamHighlighter.tryGet() : s.ClosingPlateSecondaryBeamHighlighter.tryGet();
    SetShown(plate, true);
    Effect(s, fx.Introduction_SE);
    ScaleIn(plate);
    Pulse(HighlighterOn(plate));
    co_await Wait(1500);
    Stop(HighlighterOn(plate));
    ShowAndPulse(place);
    co_await Wait(main ? 1500 : 1700);
    StopAndHide(place);
    Complete();
  } else if (step == AutoPlacedTapeGasket) {
    // Two gaskets follow one another in this step, each with its own glow, ghost and resting
    // height. They are handled in sequence so that each is explained by its line before it
    // appears.
    Node* gasket = s.AutoPlacedTapeGasket.tryGet();
    Node* manwayGasket = s.AutoPlacedTapeGasketManwayPanel.tryGet();
    co_await Say(s, m9.Standard_Quench_Tray_VO12);
    SetShown(gasket, true);
    Effect(s, fx.Introduction_SE);
    ScaleIn(gasket);
    co_await Wait(2000);
    Pulse(HighlighterOn(gasket));
    co_await Wait(1500);
    Stop(HighlighterOn(gasket));
    ShowAndPulse(s.TapeGasketHighlighter.tryGet());
    MoveAxis(gasket, 1, 17.223f, 2.5);
    // The ghost goes after 1.7 s and the next second brings the total to 2.7 s, just past the 2.5
    // s move, so the gasket is at rest before the next line starts.
    co_await Wait(1700);
    StopAndHide(s.TapeGasketHighlighter.tryGet());
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO13);
    co_await Say(s, m9.Standard_Quench_Tray_VO31);
    SetShown(manwayGasket, true);
    Effect(s, fx.Introduction_SE);
    // The manway gasket is given its own uneven size, because the default growth ends at a scale
    // of one on all axes and would change its proportions.
    ScaleIn(manwayGasket, 2.5, Vec3(1.065f, 1.0f, 0.9f));
    co_await Wait(2000);
    Pulse(HighlighterOn(manwayGasket));
    co_await Wait(1500);
    Stop(HighlighterOn(manwayGasket));
    ShowAndPulse(s.AutoplacedTapeGasketManwayPanelHighlighter.tryGet());
    MoveAxis(manwayGasket, 1, 17.217f, 2.5);
    // Here 1.5 s and the following 1 s add up to exactly the 2.5 s of the move, so the chime falls
    // as the gasket arrives.
    co_await Wait(1500);
    StopAndHide(s.AutoplacedTapeGasketManwayPanelHighlighter.tryGet());
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Wait(1000);
    Complete();
  }
}

void M9_S1_Installation_Main_and_SecondaryBeams::OnMainBeamLeftSnapped(Ref<Node> snapped) {
  using Self = M9_S1_Installation_Main_and_SecondaryBeams;
  // Beams(true) gives the main pair; the secondary handlers below pass false. Asking for the wrong
  // pair would unhook listeners that were never hooked and leave the real ones in place.
  const Part p = Beams(true)[0];
  // The listeners go before anything else, so a second snap event for this beam cannot start a
  // second PairSettled. The part, zone and two handlers must be the very ones Run hooked.
  Unlisten(*this, {p.part, p.zone}, {&Self::OnMainBeamLeftGrabbed, &Self::OnMainBeamLeftSnapped});
  PairSettled(p, snapped.tryGet(), false, MainBeamLeftSnapped, MainBeamRightSnapped);
}
void M9_S1_Installation_Main_and_SecondaryBeams::OnMainBeamRightSnapped(Ref<Node> snapped) {
  using Self = M9_S1_Installation_Main_and_SecondaryBeams;
  const Part p = Beams(true)[1];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnMainBeamRightGrabbed, &Self::OnMainBeamRightSnapped});
  // The own flag comes first and the partner's second, the reverse of the left handler. Passing
  // them in the same order in both would leave the right beam's flag unset and break the pairing.
  PairSettled(p, snapped.tryGet(), false, MainBeamRightSnapped, MainBeamLeftSnapped);
}
void M9_S1_Installation_Main_and_SecondaryBeams::OnSecondaryBeamLeftSnapped(Ref<Node> snapped) {
  using Self = M9_S1_Installation_Main_and_SecondaryBeams;
  const Part p = Beams(false)[0];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnSecondaryBeamLeftGrabbed, &Self::OnSecondaryBeamLeftSnapped});
  PairSettled(p, snapped.tryGet(), false, SecondaryMainBeamLeftSnapped, SecondaryMainBeamRightSnapped);
}
void M9_S1_Installation_Main_and_SecondaryBeams::OnSecondaryBeamRightSnapped(Ref<Node> snapped) {
  using Self = M9_S1_Installation_Main_and_SecondaryBeams;
  const Part p = Beams(false)[1];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnSecondaryBeamRightGrabbed, &Self::OnSecondaryBeamRightSnapped});
  PairSettled(p, snapped.tryGet(), false, SecondaryMainBeamRightSnapped, SecondaryMainBeamLeftSnapped);
}

// ---- the quench line and the T-piece ----

void M9_S2_Installation_ThermalSleeve_and_TPiece::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M9_S2_Installation_ThermalSleeve_and_TPiece::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M9_S2_Installation_ThermalSleeve_and_TPiece::OnInternalStepComplete(InternalStepsHandler&,
                                                                         const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M9_S2_Installation_ThermalSleeve_and_TPiece::Tidy(int completed) {
  // Only the T-piece needs its chime from here, since its snap routine completes without one. The
  // quench line chimes in its snap routine, and the bolts are covered by the chime of the nuts
  // step.
  if (completed != TPieceInstallation) co_return;
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
}

// Assembles one flange joint: the bolts grow out along X, glow and stop, then the nuts appear and
// the first two slide in. The axis of that slide is an index into the position, 0 for the quench
// line joint and 1 for the T-piece. The effect is a reference, but it is used before the first
// wait.
Routine M9_S2_Installation_ThermalSleeve_and_TPiece::Joint(Node* bolts, Node* nuts, int axis, int boltsGlowMs,
                                                           const Ref<AudioClip>& boltsEffect) {
  VandryReactor_Module_9& s = *sim;
  const VandryReactor_Sounds& fx = s.shared();
  Effect(s, boltsEffect);
  if (bolts) {
    bolts->SetActive(true);
    // Only X starts at zero, so the bolts seem to push through the flange at their full thickness
    // instead of swelling from a point.
    bolts->SetLocalScale(Vec3(0, 1, 1));
    TweensOf(*bolts).ScaleAxis(*bolts, Axis::X, 1.0f, 2.5).BindTo(*bolts);
  }
  co_await Wait(2000);
  Pulse(HighlighterOn(bolts));
  co_await Wait(boltsGlowMs);
  Stop(HighlighterOn(bolts));
  SetShown(nuts, true);
  const std::vector<Node*> all = ChildrenOf(nuts);
  // The first two nuts come in from either side of the joint.
  std::vector<std::pair<Node*, Vec3>> sliding;
  for (size_t i = 0; i < all.size() && i < 2; ++i) {
    Node* n = all[i];
    // The place set in the scene is the end of the slide, so it has to be read before the nut is
    // shifted.
    const Vec3 end = n->localPosition();
    Vec3 start = end;
    // The two nuts start 0.1 to opposite sides. On axis 0, nuts whose ends are at 0.30 start at
    // 0.40 and 0.20 and both move back to 0.30. Further nuts get no shift and simply grow where
    // they are.
    start[axis] += i == 0 ? 0.1f : -0.1f;
    n->SetLocalPosition(start);
    sliding.emplace_back(n, end);
  }
  Effect(s, fx.Introduction_SE);
  for (Node* n : all) ScaleIn(n);
  co_await Wait(1500);
  for (Node* n : all) Pulse(HighlighterOn(n));
  Effect(s, fx.Blinking_SE);
  for (auto& [n, end] : sliding) TweensOf(*n).Move(*n, end, 2.5, Coords::Local).BindTo(*n);
  // The slide takes 2.5 s and this wait 2 s, so the routine ends with the nuts still half a second
  // from their places. A caller that completes at once passes that remainder on to the next step.
  co_await Wait(2000);
  for (Node* n : all) Stop(HighlighterOn(n));
}

Routine M9_S2_Installation_ThermalSleeve_and_TPiece::Run(int step) {
  using Self = M9_S2_Installation_ThermalSleeve_and_TPiece;
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  switch (step) {
    case Installing_Quenchline: {
      InteractableEventSync* line = s.quenchline.tryGet();
      co_await Wait(1000);
      // The arrow stays up across several internal steps; it is taken down again at the end of the
      // second gasket step, after the T-piece joint is done.
      Show(s.Arrow);
      co_await reactor::SayAndChime(*this, s, m9.Standard_Quench_Tray_VO14);
      SetShown(ObjectOf(line), true);
      SetGrab(line, false);
      ScaleIn(ObjectOf(line));
      Effect(s, fx.Introduction_SE);
      // This round does not go through OpenPass. The reminder is only started here and not waited
      // for, so the zone shows and grab comes on a second later, whether or not the line is still
      // being spoken.
      StartReminder(s, m9.Standard_Quench_Tray_VO15, 0, 10);
      co_await Wait(1000);
      Show(s.quenchline_snapzone);
      Pulse(FirstHighlighter(ObjectOf(line)));
      // The zone's ghost stays where the scene keeps it: it glows only while it pulses.
      Pulse(s.quenchline_snapzone_higlighter.tryGet());
      Effect(s, fx.Blinking_SE);
      SetGrab(line, true);
      Listen(*this, {line, s.quenchline_snapzone.tryGet()}, {&Self::OnQuenchLineGrabbed, &Self::OnQuenchlineSnapped});
      break;
    }
    case Gasket_Between_Flanges: {
      Node* gasket = s.autoplace_gasket_between_flange.tryGet();
      co_await Wait(1000);
      // The line is started but not awaited, so the gasket appears two seconds into it. The three
      // seconds that follow cover the 2.5 s growth before the glow stops.
      Voice(s, m9.Standard_Quench_Tray_VO15_1);
      co_await Wait(2000);
      ShowGrowGlow(gasket);
      Effect(s, fx.Introduction_SE);
      co_await Wait(3000);
      Stop(HighlighterOn(gasket));
      Complete();
      break;
    }
    case AutoPlacedBolts:
      co_await Say(s, m9.Standard_Quench_Tray_VO16);
      co_await Joint(s.autoplaced_bolts_parent.tryGet(), s.autoplaced_nuts_parent.tryGet(), 0, 2000,
                     fx.Introduction_SE);
      Complete();
      break;
    // The nuts themselves came in with the bolts, inside Joint; this step only adds the pause and
    // the chime that close the joint.
    case AutoPlacedNuts:
      co_await Wait(1000);
      Effect(s, fx.BB_Chime);
      Complete();
      break;
    case TPieceInstallation: {
      InteractableEventSync* tpiece = s.TPiece.tryGet();
      co_await Wait(1000);
      co_await Say(s, m9.Standard_Quench_Tray_VO17);
      co_await Wait(1000);
      ShowParts(s, {{tpiece}});
      co_await Wait(2000);
      co_await RemindNow(s, m9.Standard_Quench_Tray_VO18);
      Effect(s, fx.Blinking_SE);
      Pulse(FirstHighlighter(ObjectOf(tpiece)));
      Show(s.TpieceSnapzone);
      ShowAndPulse(s.TpieceHighlighter.tryGet());
      SetGrab(tpiece, true);
      // A single part needs no flag: its snap alone completes the step. The listeners are hooked
      // in the same stretch that gives grab back, with no wait between.
      Listen(*this, {tpiece, s.TpieceSnapzone.tryGet()}, {&Self::OnTpieceGrabbed, &Self::OnTpieceSnapped});
      break;
    }
    case Gaskets_Between_Flanges2: {
      Node* gasket = s.gasket_between_tpiece.tryGet();
      co_await Say(s, m9.Standard_Quench_Tray_VO19);
      SetShown(gasket, true);
      Effect(s, fx.Introduction_SE);
      ShowGrowGlow(gasket);
      co_await Wait(3000);
      Stop(HighlighterOn(gasket));
      co_await Wait(1000);
      co_await Say(s, m9.Standard_Quench_Tray_VO20);
      // The gasket must be in before its bolts, so Joint is awaited only after the gasket's glow
      // and line are over. This joint lies along axis 1, and its bolts glow for one second instead
      // of two.
      co_await Joint(s.autoplaced_bolts_parent2.tryGet(), s.autoplaced_nuts_parent2.tryGet(), 1, 1000, fx.Sfx_Intro);
      Hide(s.Arrow);
      Complete();
      break;
    }
    case AutoPlacedSK:
      co_await Wait(1000);
      co_await Say(s, m9.Standard_Quench_Tray_VO21);
      co_await Wait(1000);
      Effect(s, fx.BB_Chime);
      Complete();
      break;
    default:
      break;
  }
}

void M9_S2_Installation_ThermalSleeve_and_TPiece::OnQuenchlineSnapped(Ref<Node> snapped) {
  QuenchlineSnapped(snapped.tryGet());
}

// The quench line settles in its own way instead of through Settle: glow and grab go off only
// after the one-second pause. The snapped node is used again after that wait, so it has to stay
// alive until then.
Routine M9_S2_Installation_ThermalSleeve_and_TPiece::QuenchlineSnapped(Node* snapped) {
  VandryReactor_Module_9& s = *sim;
  InteractableEventSync* line = s.quenchline.tryGet();
  SnapZoneSync* zone = s.quenchline_snapzone.tryGet();
  if (line) line->Grabbed.Remove(this, &M9_S2_Installation_ThermalSleeve_and_TPiece::OnQuenchLineGrabbed);
  s.CheckColliderOFF(snapped);
  s.CheckColliderOFF(ObjectOf(zone));
  // The zone starts nothing more: every listener the step has on its snap goes.
  if (zone) zone->Snapped.RemoveAll(this);
  StopReminder(s);
  Effect(s, s.shared().PlaceMent_SE);
  co_await Wait(1000);
  Stop(FirstHighlighter(snapped));
  Stop(FirstHighlighter(ObjectOf(zone)));
  SetGrab(line, false);
  // The chime is played here and followed by two seconds of rest, which is why Tidy passes over
  // this step.
  Effect(s, s.shared().BB_Chime);
  co_await Wait(2000);
  Complete();
}

void M9_S2_Installation_ThermalSleeve_and_TPiece::OnTpieceSnapped(Ref<Node> snapped) {
  TpieceSnapped(snapped.tryGet());
}

// Unlike the quench line, glow, ghost and grab all go off straight away, and the second of waiting
// only delays completion. The chime then comes from Tidy, another second later.
Routine M9_S2_Installation_ThermalSleeve_and_TPiece::TpieceSnapped(Node* snapped) {
  VandryReactor_Module_9& s = *sim;
  InteractableEventSync* tpiece = s.TPiece.tryGet();
  SnapZoneSync* zone = s.TpieceSnapzone.tryGet();
  if (tpiece) tpiece->Grabbed.Remove(this, &M9_S2_Installation_ThermalSleeve_and_TPiece::OnTpieceGrabbed);
  s.CheckColliderOFF(ObjectOf(zone));
  s.CheckColliderOFF(snapped);
  Stop(FirstHighlighter(snapped));
  Effect(s, s.shared().PlaceMent_SE);
  if (zone) zone->Snapped.Remove(this, &M9_S2_Installation_ThermalSleeve_and_TPiece::OnTpieceSnapped);
  StopAndHide(s.TpieceHighlighter.tryGet());
  SetGrab(tpiece, false);
  StopReminder(s);
  co_await Wait(1000);
  Complete();
}

// ---- the quench tray panels ----

Module9Step::Parts M9_S3_Installation_QuenchTrayPanels::Panels() const {
  const VandryReactor_Module_9& s = *sim;
  return {Of(s.OuterQuenchLeft.tryGet(), s.OuterQuenchLeftSnapzone.tryGet(), s.OuterQuench1Highlighter.tryGet(),
             Lit::OnPart),
          Of(s.OuterQuenchRight.tryGet(), s.OuterQuenchRightSnapzone.tryGet(), s.OuterQuench2Highlighter.tryGet(),
             Lit::OnPart)};
}

void M9_S3_Installation_QuenchTrayPanels::OnEnter() {
  StepScriptBase::OnEnter();
  // The count is cleared before the internal steps start. Entering the step again with an old
  // count of 2 would let the first panel complete it alone.
  quenchpanel_snapped_count = 0;
  InitializeInternalSteps();
}

void M9_S3_Installation_QuenchTrayPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M9_S3_Installation_QuenchTrayPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M9_S3_Installation_QuenchTrayPanels::Tidy(int completed) {
  if (completed != QuenchTrayInstallation) co_return;
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
}

Routine M9_S3_Installation_QuenchTrayPanels::Run(int step) {
  using Self = M9_S3_Installation_QuenchTrayPanels;
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == QuenchTrayInstallation) {
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO22);
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO23);
    const Parts panels = Panels();
    co_await OpenPass(panels, m9.Standard_Quench_Tray_VO24);
    Listen(*this, {panels[0].part, panels[0].zone}, {&Self::OnOuterQuenchLeftGrabbed, &Self::OnLeftQuenchSnapped});
    Listen(*this, {panels[1].part, panels[1].zone}, {&Self::OnOuterQuenchRightGrabbed, &Self::OnRightQuenchSnapped});
  } else if (step == AutoPlacedQuenchTray) {
    // These panels place themselves: 2 s to appear, 1.2 s of glow together with their ghosts, then
    // the move to their height. The ghosts go 1.5 s into the move, and one more second fills its
    // 2.5 s before the chime.
    const std::vector<Node*> panels = Objects(s.AutoPlacedQuenchPanel);
    const std::vector<Node*> places = Objects(s.AutoplacedQuenchPanelHighlighter);
    co_await Wait(1000);
    co_await Wait(1000);
    Voice(s, fx.DoRestVO);
    for (Node* p : panels) p->SetActive(true);
    Effect(s, fx.Introduction_SE);
    for (Node* p : panels) ScaleIn(p);
    co_await Wait(2000);
    for (Node* p : panels) Pulse(HighlighterOn(p));
    for (Node* p : places) p->SetActive(true);
    for (Node* p : places) Pulse(HighlighterOn(p));
    co_await Wait(1200);
    for (Node* p : panels) Stop(HighlighterOn(p));
    for (Node* p : panels) MoveAxis(p, 1, 17.247f, 2.5);
    co_await Wait(1500);
    for (Node* p : places) {
      Stop(HighlighterOn(p));
      p->SetActive(false);
    }
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    Complete();
  } else if (step == AutoPlacedQuenchPanel) {
    Node* panel = s.AutoPlacedQuenchPanelMod9.tryGet();
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO25);
    SetShown(panel, true);
    Effect(s, fx.Introduction_SE);
    ShowGrowGlow(panel);
    // Growth takes 2.5 s and this wait 1.5 s, so the panel starts to move while it still has a
    // second to grow. Scale and position are separate tweens and run side by side.
    co_await Wait(1500);
    Stop(HighlighterOn(panel));
    ShowAndPulse(s.AutoplacedQuenchPanelMod9Highlighter.tryGet());
    MoveAxis(panel, 1, 17.247f, 2.5);
    co_await Wait(1500);
    StopAndHide(s.AutoplacedQuenchPanelMod9Highlighter.tryGet());
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO26);
    Effect(s, fx.BB_Chime);
    Complete();
  }
}

Routine M9_S3_Installation_QuenchTrayPanels::PanelSnapped(Part p, Node* snapped) {
  co_await Settle(std::move(p), snapped, false);
  // Counts panels instead of keeping two flags. Each panel counts once, because its handler
  // unhooks itself before starting this: the first brings the count to 1 and nothing happens, the
  // second to 2, which completes the step whichever side came last.
  if (++quenchpanel_snapped_count > 1) Complete();
}

void M9_S3_Installation_QuenchTrayPanels::OnLeftQuenchSnapped(Ref<Node> snapped) {
  using Self = M9_S3_Installation_QuenchTrayPanels;
  const Part p = Panels()[0];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnOuterQuenchLeftGrabbed, &Self::OnLeftQuenchSnapped});
  PanelSnapped(p, snapped.tryGet());
}
void M9_S3_Installation_QuenchTrayPanels::OnRightQuenchSnapped(Ref<Node> snapped) {
  using Self = M9_S3_Installation_QuenchTrayPanels;
  const Part p = Panels()[1];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnOuterQuenchRightGrabbed, &Self::OnRightQuenchSnapped});
  PanelSnapped(p, snapped.tryGet());
}

// ---- securing the quench panels ----

Module9Step::Parts M9_S4_Securing_QuenchPanels::PanelKeys() const {
  // Keys carry their highlighter on the first child, unlike the quench panels, where it is on the
  // part itself. Left is again entry 0 and right entry 1.
  const VandryReactor_Module_9& s = *sim;
  return {Of(s.SKLeftForQuenchPanel.tryGet(), s.SKLeftQuenchPanelSnapzone.tryGet(),
             s.SKLeftQuenchPanelHighlighter.tryGet(), Lit::OnFirstChild),
          Of(s.SKRightForQuenchPanel.tryGet(), s.SKRightQuenchPanelSnapzone.tryGet(),
             s.SKRightQuenchPanelHighlighter.tryGet(), Lit::OnFirstChild)};
}

void M9_S4_Securing_QuenchPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  SKLeftSnappedQuenchPanel = SKRightSnappedQuenchPanel = false;
  SKLeftSnappedTpiece = SKRightSnappedTpiece = false;
}

void M9_S4_Securing_QuenchPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M9_S4_Securing_QuenchPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M9_S4_Securing_QuenchPanels::Tidy(int completed) {
  if (completed != SKInstallationforQuenchPanel) co_return;
  co_await Wait(1000);
  Effect(*sim, sim->shared().BB_Chime);
}

// Brings in one pair of plates and ends with them in place. The list is held by reference across
// the waits, so it must be one that lives on, as the sim's own lists do.
Routine M9_S4_Securing_QuenchPanels::CPlates(const std::vector<Ref<Node>>& plates, Node* pos0, Node* pos1) {
  VandryReactor_Module_9& s = *sim;
  const std::vector<Node*> all = Objects(plates);
  Effect(s, s.shared().Introduction_SE);
  for (Node* p : all) ShowGrowGlow(p);
  co_await Wait(3000);
  // The moves index the scene's list directly, so entry 0 goes to the first position and entry 1
  // to the second. Any further plate grows and glows but stays where it appeared.
  MoveTo(At(plates, 0), pos0, 2.5);
  MoveTo(At(plates, 1), pos1, 2.5);
  // Half a second longer than the move, so the plates are at rest when the glow stops and the next
  // pair or line can follow.
  co_await Wait(3000);
  for (Node* p : all) Stop(HighlighterOn(p));
}

Routine M9_S4_Securing_QuenchPanels::Run(int step) {
  using Self = M9_S4_Securing_QuenchPanels;
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == SKInstallationforQuenchPanel) {
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO27);
    const Parts keys = PanelKeys();
    co_await OpenPass(keys, m9.Standard_Quench_Tray_VO28);
    Listen(*this, {keys[0].part, keys[0].zone}, {&Self::OnSKLeftForQuenchPanelGrabbed, &Self::OnSKLeftSnapped});
    Listen(*this, {keys[1].part, keys[1].zone}, {&Self::OnSKRightForQuenchPanelGrabbed, &Self::OnSKRightSnapped});
  } else if (step == T_Piece_Assembly) {
    Voice(s, m9.Standard_Quench_Tray_VO29);
    // Waits out the line plus one second of silence: a line of 4 s holds the step for 5000 ms.
    co_await Wait(LengthMs(m9.Standard_Quench_Tray_VO29) + 1000);
    Voice(s, m9.Standard_Quench_Tray_VO29_1);
    co_await Wait(LengthMs(m9.Standard_Quench_Tray_VO29_1) + 1000);
    // Awaited one after the other, so the upper plates do not appear until the lower ones have
    // arrived.
    co_await CPlates(s.lower_c_plates, s.lower_c_plate_0_pos.tryGet(), s.lower_c_plate_1_pos.tryGet());
    co_await CPlates(s.upper_c_plates, s.upper_c_plate_0_pos.tryGet(), s.upper_c_plate_1_pos.tryGet());
    // This line goes out on the effects channel, as the tray's other sounds do.
    Effect(s, m9.Standard_Quench_Tray_VO29_2);
    co_await Wait(LengthMs(m9.Standard_Quench_Tray_VO29_2));
    InteractableEventSync* one = s.SKTpieceOne.tryGet();
    InteractableEventSync* two = s.SKTpieceTwo.tryGet();
    Effect(s, fx.Introduction_SE);
    for (InteractableEventSync* k : {one, two}) {
      SetShown(ObjectOf(k), true);
      // Same rule as in OpenPass: the keys are visible but cannot be taken until the growth wait
      // is over and the reminder has started.
      SetGrab(k, false);
      ScaleIn(ObjectOf(k));
    }
    co_await Wait(2000);
    StartReminder(s, m9.Standard_Quench_Tray_VO29_3, 0, 20);
    Effect(s, fx.Blinking_SE);
    SetGrab(one, true);
    SetGrab(two, true);
    Pulse(FirstHighlighter(ObjectOf(one)));
    Pulse(FirstHighlighter(ObjectOf(two)));
    Show(s.TpieceSKSnapzoneOne);
    Show(s.TpieceSKSnapzoneTwo);
    // These two keys pop only where a hand takes them: the interactable's own grab.
    if (Interactable* i = one ? one->interactable.tryGet() : nullptr) i->Grabbed.Add(this, &Self::OnSKTpieceOneGrabbed);
    if (Interactable* i = two ? two->interactable.tryGet() : nullptr) i->Grabbed.Add(this, &Self::OnSKTpieceTwoGrabbed);
    if (SnapZoneSync* z = s.TpieceSKSnapzoneOne.tryGet()) z->Snapped.Add(this, &Self::OnSKOneSnapped);
    if (SnapZoneSync* z = s.TpieceSKSnapzoneTwo.tryGet()) z->Snapped.Add(this, &Self::OnSKTwoSnapped);
    Pulse(FirstHighlighter(ObjectOf(s.TpieceSKSnapzoneOne.tryGet())));
    Pulse(FirstHighlighter(ObjectOf(s.TpieceSKSnapzoneTwo.tryGet())));
  } else if (step == AutoPlacedSKQuenchPanel) {
    const std::vector<Node*> cplateKeys = Objects(s.cplate_splitkeys);
    const std::vector<Node*> panelKeys = Objects(s.AutoPlacedSKQuechPanel);
    // The blend-shape mesh appears together with the panel keys but is not scaled in; its change
    // of form is run by the blend-shape object instead. The keys of the plates come first, on
    // their own, three seconds and a pause earlier.
    BlendShapeSet* mesh = s.SKQuenchPanel.tryGet();
    Node* meshObject = mesh ? &mesh->node() : nullptr;
    co_await Wait(1000);
    Voice(s, fx.DoRestVO);
    co_await Wait(2000);
    Effect(s, fx.Introduction_SE);
    for (Node* k : cplateKeys) ShowGrowGlow(k);
    co_await Wait(3000);
    for (Node* k : cplateKeys) Stop(HighlighterOn(k));
    co_await Wait(1500);
    for (Node* k : panelKeys) k->SetActive(true);
    SetShown(meshObject, true);
    Effect(s, fx.Introduction_SE);
    for (Node* k : panelKeys) ScaleIn(k);
    if (BlendShapes* b = s.bs.tryGet()) b->CallCoroutine(s.SKQuenchPanel, 0);
    co_await Wait(2000);
    for (Node* k : panelKeys) Pulse(HighlighterOn(k));
    Pulse(HighlighterOn(meshObject));
    co_await Wait(1700);
    for (Node* k : panelKeys) Stop(HighlighterOn(k));
    Stop(HighlighterOn(meshObject));
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await Say(s, m9.Standard_Quench_Tray_VO29_4);
    Effect(s, fx.BB_Chime);
    Complete();
  }
}

void M9_S4_Securing_QuenchPanels::OnSKLeftSnapped(Ref<Node> snapped) {
  using Self = M9_S4_Securing_QuenchPanels;
  const Part p = PanelKeys()[0];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnSKLeftForQuenchPanelGrabbed, &Self::OnSKLeftSnapped});
  // True takes the grab off the key that lies in the zone, found from the snapped object, and not
  // off the part the sim lists for this side.
  PairSettled(p, snapped.tryGet(), true, SKLeftSnappedQuenchPanel, SKRightSnappedQuenchPanel);
}
void M9_S4_Securing_QuenchPanels::OnSKRightSnapped(Ref<Node> snapped) {
  using Self = M9_S4_Securing_QuenchPanels;
  const Part p = PanelKeys()[1];
  Unlisten(*this, {p.part, p.zone}, {&Self::OnSKRightForQuenchPanelGrabbed, &Self::OnSKRightSnapped});
  PairSettled(p, snapped.tryGet(), true, SKRightSnappedQuenchPanel, SKLeftSnappedQuenchPanel);
}

void M9_S4_Securing_QuenchPanels::OnSKOneSnapped(Ref<Node> snapped) {
  using Self = M9_S4_Securing_QuenchPanels;
  InteractableEventSync* key = sim->SKTpieceOne.tryGet();
  // Run hooked the grab on the interactable itself for these two keys, so it has to be removed
  // there; Unlisten, as used for the panel keys, is given the synced part instead.
  if (Interactable* i = key ? key->interactable.tryGet() : nullptr)
    i->Grabbed.Remove(this, &Self::OnSKTpieceOneGrabbed);
  SnapZoneSync* zone = sim->TpieceSKSnapzoneOne.tryGet();
  if (zone) zone->Snapped.Remove(this, &Self::OnSKOneSnapped);
  TpieceKeySnapped(zone, snapped.tryGet(), SKLeftSnappedTpiece, SKRightSnappedTpiece);
}
void M9_S4_Securing_QuenchPanels::OnSKTwoSnapped(Ref<Node> snapped) {
  using Self = M9_S4_Securing_QuenchPanels;
  InteractableEventSync* key = sim->SKTpieceTwo.tryGet();
  if (Interactable* i = key ? key->interactable.tryGet() : nullptr)
    i->Grabbed.Remove(this, &Self::OnSKTpieceTwoGrabbed);
  SnapZoneSync* zone = sim->TpieceSKSnapzoneTwo.tryGet();
  if (zone) zone->Snapped.Remove(this, &Self::OnSKTwoSnapped);
  TpieceKeySnapped(zone, snapped.tryGet(), SKRightSnappedTpiece, SKLeftSnappedTpiece);
}

Routine M9_S4_Securing_QuenchPanels::TpieceKeySnapped(SnapZoneSync* zone, Node* snapped, bool& flag,
                                                      const bool& other) {
  VandryReactor_Module_9& s = *sim;
  s.CheckColliderOFF(snapped);
  s.CheckColliderOFF(ObjectOf(zone));
  // The zone stays open and the key keeps its grab: with its colliders off nothing can take it.
  Stop(FirstHighlighter(snapped));
  Stop(FirstHighlighter(ObjectOf(zone)));
  Effect(s, s.shared().PlaceMent_SE);
  StopReminder(s);
  co_await Wait(1000);
  // Works like PairSettled, with the chime added for the second key. Tidy does not chime for this
  // step, so the sound would otherwise be absent. The flag is written after the wait, so two keys
  // snapped within a second of each other still complete once.
  flag = true;
  if (!other) co_return;
  Effect(s, s.shared().BB_Chime);
  Complete();
}

// ---- the quench manway ----

std::vector<M9_S5_Installing_QuenchManway::Member> M9_S5_Installing_QuenchManway::PassOf(int step) const {
  using Self = M9_S5_Installing_QuenchManway;
  // One table for the hands-on rounds of this step: Run opens and hooks a round from it, and
  // Snapped unhooks from it, so the two cannot drift apart. The position of a member matters,
  // because each snap handler names its own by index. A step without a round gives an empty list.
  const VandryReactor_Module_9& s = *sim;
  switch (step) {
    case QuenchManwayPreAssembly:
      return {{Of(s.QuenchManwayLeft.tryGet(), s.QuenchManwayLeftSnapzone.tryGet(),
                  s.QuenchManwayLeftHighlighter.tryGet(), Lit::OnPart),
               &Self::OnQuenchManwayLeftGrabbed, &Self::OnQuenchManwayLeftSnapped},
              {Of(s.QuenchManwayRight.tryGet(), s.QuenchManwayRightSnapzone.tryGet(),
                  s.QuenchManwayRightHighlighter.tryGet(), Lit::OnPart),
               &Self::OnQuenchManwayRightGrabbed, &Self::OnQuenchManwayRightSnapped}};
    case SKInstallationBtwTheBody:
      return {{Of(s.SKForQuenchManwayLeftBody.tryGet(), s.SKLeftQuenchManwayBodySnapzone.tryGet(),
                  s.SKLeftQuenchBodyHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKForQuenchManwayLeftBodyGrabbed, &Self::OnSKLeftSnapped},
              {Of(s.SKForQuenchManwayRightBody.tryGet(), s.SKRightQuenchManwayBodySnapzone.tryGet(),
                  s.SKRightQuenchBodyHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKForQuenchManwayRightBodyGrabbed, &Self::OnSKRightSnapped}};
    case SKInstallationBtwQuenchPanelAndBodyPanel:
      return {{Of(s.SKLeftForQuenchBodyPanel.tryGet(), s.SKLeftQuenchBodyPanelSnapzone.tryGet(),
                  s.SKLeftQuenchBodyPanelHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKLeftForQuenchBodyPanelGrabbed, &Self::OnSKLeftSnappedBodyPanel},
              {Of(s.SKRightQuenchBodyPanel.tryGet(), s.SKRightQuenchBodyPAnelSnapzone.tryGet(),
                  s.SKrightQuenchBodyPanelHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKRightQuenchBodyPanelGrabbed, &Self::OnSKRightSnappedBodyPanel}};
    case SwirlInstallation:
      return {{Of(s.Swirl.tryGet(), s.SwirlSnapzone.tryGet(), s.SwirlHighlighter.tryGet(), Lit::OnPart),
               &Self::OnSwirlGrabbed, &Self::OnSwirlSnapped}};
    case LockingBarInstalattion:
      return {{Of(s.LockingBar.tryGet(), s.LockingBarSnapzone.tryGet(), s.LockingBarHoghlighter.tryGet(), Lit::OnPart),
               &Self::OnLockingBarGrabbed, &Self::OnLockingBarSnapped}};
    case SKForLockingBar:
      return {{Of(s.SKLeftLockingBar.tryGet(), s.SKLeftLockingBarSnapzone.tryGet(),
                  s.SKLeftLockingBArHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKLeftLockingBarGrabbed, &Self::OnSKLeftLockingbarSnapped},
              {Of(s.SKRightLockingBar.tryGet(), s.SKRightLockingBarSnapzone.tryGet(),
                  s.SKRightLockingBarHighlighter.tryGet(), Lit::OnFirstChild),
               &Self::OnSKRightLockingBarGrabbed, &Self::OnSKRightLockingBarSnapped}};
    case LowerQuenchmanwayCombined:
      return {CombinedManway()};
    default:
      return {};
  }
}

M9_S5_Installing_QuenchManway::Member M9_S5_Installing_QuenchManway::CombinedManway() const {
  using Self = M9_S5_Installing_QuenchManway;
  const VandryReactor_Module_9& s = *sim;
  // The combined manway glows with two highlighters, and a part has room for one, so its own is
  // left null. Run pulses both and Snapped stops both. The ghost is also in two pieces, which the
  // list of ghosts holds.
  Part p{s.QuenchManwayCombinedInteractable.tryGet(),
         s.QuenchManwayCombinedSnapzone.tryGet(),
         nullptr,
         {s.QuechManwayCombinedHighlighter1.tryGet(), s.QuechManwayCombinedHighlighter2.tryGet()}};
  return {p, &Self::OnQuenchManwayCombinedGrabbed, &Self::OnQuenchManwaySnapped};
}

void M9_S5_Installing_QuenchManway::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  QuenchManwayLeftSnapped = QuenchManwayRightSnapped = false;
  SKLeftSnappedQuenchBody = SKRightSnappedQuenchBody = false;
  SKLeftSnappedBodyPanel = SKRightSnappedBodyPanel = false;
  SKLeftLockingBarSnapped = SKRightLockingBarSnapped = false;
}

void M9_S5_Installing_QuenchManway::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M9_S5_Installing_QuenchManway::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M9_S5_Installing_QuenchManway::Tidy(int completed) {
  VandryReactor_Module_9& s = *sim;
  switch (completed) {
    case QuenchManwayPreAssembly:
      // The halves, put together, become the one manway that is lowered.
      Hide(s.QuenchManwayLeft);
      Hide(s.QuenchManwayRight);
      Show(s.QuenchManwayCombinedInteractable);
      break;
    case LockingBarInstalattion:
      s.CheckColliderOFF(s.LockingBarSnapzone);
      break;
    case SKInstallationBtwTheBody:
    case SKInstallationBtwQuenchPanelAndBodyPanel:
    case SwirlInstallation:
    case SKForLockingBar:
    case LowerQuenchmanwayCombined:
      break;
    // The automatic steps end here without a chime; the last keys of the locking bar play theirs
    // in AutoKeys.
    default:
      co_return;
  }
  co_await Wait(1000);
  Effect(s, s.shared().BB_Chime);
}

// Shows all keys under one parent at once and lets them glow as they grow. The last set also
// closes the whole manway step: its final line is framed by two chimes, whereas an earlier set
// just pauses and completes.
Routine M9_S5_Installing_QuenchManway::AutoKeys(Node* parent, bool last) {
  VandryReactor_Module_9& s = *sim;
  const std::vector<Node*> keys = ChildrenOf(parent);
  co_await Wait(1000);
  Voice(s, s.shared().DoRestVO);
  co_await Wait(1000);
  for (Node* k : keys) k->SetActive(true);
  Effect(s, s.shared().Introduction_SE);
  for (Node* k : keys) ScaleIn(k);
  for (Node* k : keys) Pulse(HighlighterOn(k));
  co_await Wait(2000);
  for (Node* k : keys) Stop(HighlighterOn(k));
  if (!last) {
    co_await Wait(1000);
    Complete();
    co_return;
  }
  Effect(s, s.shared().BB_Chime);
  co_await Wait(1000);
  co_await Say(s, s.m9().Standard_Quench_Tray_VO45);
  co_await Wait(1000);
  Effect(s, s.shared().BB_Chime);
  Complete();
}

Routine M9_S5_Installing_QuenchManway::Run(int step) {
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  switch (step) {
    case AutoplaceTapeGasketManwayPanel:
      co_await Wait(1000);
      co_await Say(s, m9.Standard_Quench_Tray_VO30);
      co_await Wait(1000);
      Complete();
      break;
    case LowerQuenchmanwayCombined: {
      Collider* collider = s.QuenchManwayCombinedCollider.tryGet();
      const Member m = CombinedManway();
      co_await Wait(1000);
      // The collider stays off until the instruction is over and comes back on before the
      // listeners are hooked, so the box cannot be pushed into the zone before the round is
      // listening.
      if (collider) collider->SetEnabled(false);
      // Without its collider the box rests on nothing: let go now it would fall through the
      // tray, land a deck or more below or on the ground, and the round would wait for it for
      // good. While the line plays, a box no hand holds waits where it came up, on the bench.
      Interactable* box = m.part.part ? m.part.part->interactable.tryGet() : nullptr;
      // Does nothing while a hand holds the box. Otherwise the box is sent back to its first place
      // if it has the component for that, or else its body is made kinematic so that gravity
      // cannot take it.
      const auto onTheBench = [box] {
        if (!box || box->isGrabbed()) return;
        if (auto* item = box->GetComponent<BaseInteractable>()) {
          item->SetToOriginalPosition();
        } else if (Body* b = box->body()) {
          b->SetKinematic(true);
        }
      };
      // A lambda cannot be named again when it is time to remove it, so the address of this static
      // serves as its key. Being static, the address stays the same across the waits of the
      // routine.
      static const char kLetGo = 0;
      // Called once directly, because a box that nobody holds at this moment will send no release
      // event.
      onTheBench();
      if (box) box->Ungrabbed.Add(this, [onTheBench](Ref<Interactor>) { onTheBench(); }, &kLetGo);
      co_await RemindNow(s, m9.Standard_Quench_Tray_VO34);
      // Removed as soon as the line is over. Left in place, it would carry the box back to the
      // bench whenever a trainee let go of it, even above the zone.
      if (box) box->Ungrabbed.Remove(this, &kLetGo);
      Effect(s, fx.Blinking_SE);
      Pulse(s.QuenchManwayObjCombinedHighlighter1.tryGet());
      Pulse(s.QuenchManwayObjCombinedHighlighter2.tryGet());
      Show(s.QuenchManwayCombinedSnapzone);
      for (ObjectHighlighter* g : m.part.ghosts) ShowAndPulse(g);
      if (collider) collider->SetEnabled(true);
      Listen(*this, {m.part.part, m.part.zone}, {m.grabbed, m.snapped});
      break;
    }
    case WedgeStayInstallationBtwTheBody: {
      // The stays are known only by their highlighters, so each is shown and scaled through the
      // node its highlighter sits on. Either may be empty and is then passed over.
      ObjectHighlighter* stays[] = {s.WedgeStay1Highlighter.tryGet(), s.WedgeStay2Highlighter.tryGet()};
      co_await Wait(1000);
      co_await Wait(1000);
      Voice(s, fx.DoRestVO);
      for (ObjectHighlighter* h : stays)
        if (h) h->node().SetActive(true);
      Effect(s, fx.Introduction_SE);
      for (ObjectHighlighter* h : stays) {
        if (!h) continue;
        ScaleIn(&h->node());
        Pulse(h);
      }
      co_await Wait(2000);
      for (ObjectHighlighter* h : stays) Stop(h);
      Complete();
      break;
    }
    case AutoplacedSKBtwBPAndQP:
      co_await AutoKeys(s.AutoplacedSKForBodyPanel.tryGet(), false);
      break;
    case AutopLacedSKLockingBar:
      co_await AutoKeys(s.AutoplacedSKLockingBar.tryGet(), true);
      break;
    case QuenchManwayPreAssembly:
    case SKInstallationBtwTheBody:
    case SKInstallationBtwQuenchPanelAndBodyPanel:
    case SwirlInstallation:
    case LockingBarInstalattion:
    case SKForLockingBar: {
      struct Lines {
        Ref<AudioClip> announce, reminder;
      };
      // Pairs each hands-on step with its announcement and its reminder. The last branch serves
      // the keys of the locking bar, so a new case added above without a line here would speak
      // their lines.
      const Lines lines =
          step == QuenchManwayPreAssembly    ? Lines{m9.Standard_Quench_Tray_VO32new, m9.Standard_Quench_Tray_VO33}
          : step == SKInstallationBtwTheBody ? Lines{m9.Standard_Quench_Tray_VO35, m9.Standard_Quench_Tray_VO36}
          : step == SKInstallationBtwQuenchPanelAndBodyPanel
              ? Lines{m9.Standard_Quench_Tray_VO37, m9.Standard_Quench_Tray_VO38}
          : step == SwirlInstallation      ? Lines{m9.Standard_Quench_Tray_VO39, m9.Standard_Quench_Tray_VO40}
          : step == LockingBarInstalattion ? Lines{m9.Standard_Quench_Tray_VO41, m9.Standard_Quench_Tray_VO42}
                                           : Lines{m9.Standard_Quench_Tray_VO43, m9.Standard_Quench_Tray_VO44};
      const std::vector<Member> members = PassOf(step);
      co_await Wait(1000);
      if (step == SKForLockingBar) co_await Wait(1000);
      co_await Say(s, lines.announce);
      if (step == SwirlInstallation) co_await Wait(1000);
      Parts parts;
      for (const Member& m : members) parts.push_back(m.part);
      co_await OpenPass(parts, lines.reminder);
      // Hooked only after the whole pass is open. The handlers come from the same members that
      // Snapped will look up, which is what lets it unhook them again.
      for (const Member& m : members) Listen(*this, {m.part.part, m.part.zone}, {m.grabbed, m.snapped});
      break;
    }
    default:
      break;
  }
}

// Common path for all snaps of this step. The flags are pointers because a round with a single
// part has none: it passes null for both and completes without waiting for a partner.
void M9_S5_Installing_QuenchManway::Snapped(int step, size_t member, Node* snapped, bool* flag, const bool* other) {
  const std::vector<Member> members = PassOf(step);
  if (member >= members.size()) return;
  const Member& m = members[member];
  Unlisten(*this, {m.part.part, m.part.zone}, {m.grabbed, m.snapped});
  // The keys are found as they snapped: their glow and their grab are on the snapped object.
  const bool onSnapped =
      step == SKInstallationBtwTheBody || step == SKInstallationBtwQuenchPanelAndBodyPanel || step == SKForLockingBar;
  // Works on a copy, since the highlighter to stop differs by round. The manway halves keep their
  // own, the combined manway stops one here and leaves the second to Settle, and the rest clear
  // the field so that Settle looks on the snapped object.
  Part p = m.part;
  if (step == LowerQuenchmanwayCombined) {
    Stop(sim->QuenchManwayObjCombinedHighlighter1.tryGet());
    p.own = sim->QuenchManwayObjCombinedHighlighter2.tryGet();
  } else if (step != QuenchManwayPreAssembly) {
    p.own = nullptr;  // the first highlighter of the snapped object
  }
  // The part is handed over by value because the list it came from is gone once this method
  // returns, which is at the routine's first wait.
  SettleAndComplete(p, snapped, onSnapped, flag, other);
}

Routine M9_S5_Installing_QuenchManway::SettleAndComplete(Part p, Node* snapped, bool onSnapped, bool* flag,
                                                         const bool* other) {
  co_await Settle(std::move(p), snapped, onSnapped);
  // The flag goes up after the second's wait, then the partner is checked. The swirl, with null
  // for both, completes at once; a left key whose partner is still false only leaves its flag for
  // the right one to find.
  if (flag) *flag = true;
  if (!other || *other) Complete();
}

void M9_S5_Installing_QuenchManway::OnQuenchManwayLeftSnapped(Ref<Node> n) {
  // The index must agree with PassOf, and the own flag comes before the partner's. The right-hand
  // handlers use index 1 and the same two flags the other way round.
  Snapped(QuenchManwayPreAssembly, 0, n.tryGet(), &QuenchManwayLeftSnapped, &QuenchManwayRightSnapped);
}
void M9_S5_Installing_QuenchManway::OnQuenchManwayRightSnapped(Ref<Node> n) {
  Snapped(QuenchManwayPreAssembly, 1, n.tryGet(), &QuenchManwayRightSnapped, &QuenchManwayLeftSnapped);
}
void M9_S5_Installing_QuenchManway::OnQuenchManwaySnapped(Ref<Node> n) {
  Snapped(LowerQuenchmanwayCombined, 0, n.tryGet(), nullptr, nullptr);
}
void M9_S5_Installing_QuenchManway::OnSKLeftSnapped(Ref<Node> n) {
  Snapped(SKInstallationBtwTheBody, 0, n.tryGet(), &SKLeftSnappedQuenchBody, &SKRightSnappedQuenchBody);
}
void M9_S5_Installing_QuenchManway::OnSKRightSnapped(Ref<Node> n) {
  Snapped(SKInstallationBtwTheBody, 1, n.tryGet(), &SKRightSnappedQuenchBody, &SKLeftSnappedQuenchBody);
}
void M9_S5_Installing_QuenchManway::OnSKLeftSnappedBodyPanel(Ref<Node> n) {
  Snapped(SKInstallationBtwQuenchPanelAndBodyPanel, 0, n.tryGet(), &SKLeftSnappedBodyPanel, &SKRightSnappedBodyPanel);
}
void M9_S5_Installing_QuenchManway::OnSKRightSnappedBodyPanel(Ref<Node> n) {
  Snapped(SKInstallationBtwQuenchPanelAndBodyPanel, 1, n.tryGet(), &SKRightSnappedBodyPanel, &SKLeftSnappedBodyPanel);
}
void M9_S5_Installing_QuenchManway::OnSwirlSnapped(Ref<Node> n) {
  Snapped(SwirlInstallation, 0, n.tryGet(), nullptr, nullptr);
}
void M9_S5_Installing_QuenchManway::OnLockingBarSnapped(Ref<Node> n) {
  Snapped(LockingBarInstalattion, 0, n.tryGet(), nullptr, nullptr);
}
void M9_S5_Installing_QuenchManway::OnSKLeftLockingbarSnapped(Ref<Node> n) {
  Snapped(SKForLockingBar, 0, n.tryGet(), &SKLeftLockingBarSnapped, &SKRightLockingBarSnapped);
}
void M9_S5_Installing_QuenchManway::OnSKRightLockingBarSnapped(Ref<Node> n) {
  Snapped(SKForLockingBar, 1, n.tryGet(), &SKRightLockingBarSnapped, &SKLeftLockingBarSnapped);
}

// ---- the final clean-up ----

void M9_S6_FinalCleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M9_S6_FinalCleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

void M9_S6_FinalCleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == CleanDirt) Close();
}

Routine M9_S6_FinalCleanup::Run(int step) {
  VandryReactor_Module_9& s = *sim;
  const Module9_Sound& m9 = s.m9();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == GrabCloth) {
    co_await Wait(1000);
    co_await Say(s, m9.Standard_Quench_Tray_VO46);
    ShowParts(s, {{cloth}});
    co_await Wait(2000);
    co_await RemindNow(s, m9.Standard_Quench_Tray_VO47);
    Effect(s, fx.Blinking_SE);
    Pulse(FirstHighlighter(ObjectOf(cloth)));
    SetGrab(cloth, true);
    if (cloth) {
      // Two listeners with different lives: the pop stays until the cleaning is done, so taking up
      // a dropped cloth sounds again, while the other one removes itself at the first grab.
      cloth->Grabbed.Add(this, &M9_S6_FinalCleanup::GrabbedClothSfx);
      cloth->Grabbed.Add(this, &M9_S6_FinalCleanup::OnClothGrabbed);
    }
  } else if (step == CleanDirt) {
    for (const Ref<ObjectHighlighter>& h : s.DirtPanelMod9) Pulse(h.tryGet());
    FillDirtMaterials(s.DirtPanelMod9);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    // Hooked last, once the dirt is filled in and the wipe area and progress circle are visible.
    // Completion now depends on the wipe alone.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M9_S6_FinalCleanup::OnCleaningDone);
  }
}

void M9_S6_FinalCleanup::OnClothGrabbed(Ref<Interactor>) {
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  // Must go before Complete: the cloth can be dropped and taken again while wiping, and a second
  // call would complete the cleaning step without any cleaning.
  if (cloth) cloth->Grabbed.Remove(this, &M9_S6_FinalCleanup::OnClothGrabbed);
  StopReminder(*sim);
  Stop(FirstHighlighter(ObjectOf(cloth)));
  Complete();
}

void M9_S6_FinalCleanup::OnCleaningDone() {
  VandryReactor_Module_9& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (cloth) cloth->Grabbed.Remove(this, &M9_S6_FinalCleanup::GrabbedClothSfx);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M9_S6_FinalCleanup::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  // The cloth leaves the hand before the step completes, because completion starts Close, whose
  // first act is to hide it.
  ReleaseFromHand(cloth);
  Complete();
}

// Ends the module: the completion screen opens between the last two lines, so the final one plays
// over it. Nothing is completed from here, and the module stays on that screen.
Routine M9_S6_FinalCleanup::Close() {
  VandryReactor_Module_9& s = *sim;
  Hide(s.cleaningCloth);
  Effect(s, s.shared().BB_Chime);
  co_await Wait(1000);
  co_await Say(s, s.m9().Standard_Quench_Tray_VO48);
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
  co_await Say(s, s.m9().Standard_Quench_Tray_VO49);
}

}  // namespace mw

MW_REGISTER(mw::Module9_Sound)
MW_REGISTER(mw::VandryReactor_Module_9)
MW_REGISTER(mw::M9_Start)
MW_REGISTER(mw::M9_S0_Introduction)
MW_REGISTER(mw::M9_S1_Installation_Main_and_SecondaryBeams)
MW_REGISTER(mw::M9_S2_Installation_ThermalSleeve_and_TPiece)
MW_REGISTER(mw::M9_S3_Installation_QuenchTrayPanels)
MW_REGISTER(mw::M9_S4_Securing_QuenchPanels)
MW_REGISTER(mw::M9_S5_Installing_QuenchManway)
MW_REGISTER(mw::M9_S6_FinalCleanup)
