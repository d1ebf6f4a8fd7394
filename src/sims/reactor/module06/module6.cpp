/*
 * Plays the module as a chain of timed coroutines, one step class per stage. After M6_Start,
 * entering an internal step hands its index to that class's Run, which speaks, tweens and pulses
 * with waits in between. Demonstrations end with Complete() in Run itself; where the trainees must
 * act, Run only arms listeners, and the grab, snap or wipe handler calls Complete() later.
 * OnInternalStepComplete, where a step overrides it, then clears up reminders, cloths and chimes.
 * The steps share one VandryReactor_Module_6, reached through sim, for their nodes, clips and
 * highlighters.
 */
#include "sims/reactor/module06/module6.h"

#include "engine/animation/tween.h"
#include "engine/toolkit/interactable.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

// Looks the controller up on first need and keeps it. While none is found, the lookup runs again
// at the next call, so a rig that arrives late is still picked up. The result may be null and
// callers must test it, as the introduction does.
FadeController* VandryReactor_Module_6::Fade() {
  if (!fadecontroller) {
    if (!playerRig) TakeRig();
    if (PlayerRig* r = playerRig.tryGet()) fadecontroller = r->fadeController;
  }
  return fadecontroller.tryGet();
}

namespace {

// An index past the end gives null instead of reading outside the list: index 1 of a one-entry
// list is null. The steps can therefore use fixed indices on lists filled in by the scene.
template <class C>
Node* At(const std::vector<Ref<C>>& list, size_t i) {
  return i < list.size() ? ObjectOf(list[i]) : nullptr;
}
// A list of highlighters yields its own element, while a list of anything else yields the
// highlighter found on that element's node. The choice is made at compile time, from the list's
// type.
template <class C>
ObjectHighlighter* HighlighterAt(const std::vector<Ref<C>>& list, size_t i) {
  if constexpr (std::is_same_v<C, ObjectHighlighter>)
    return i < list.size() ? list[i].tryGet() : nullptr;
  else
    return HighlighterOn(At(list, i));
}
// Ends the pulse without hiding anything. The source highlighters get this; the target ones go
// through HideAll, because a mark should vanish once its piece has arrived.
void StopAll(const std::vector<Ref<ObjectHighlighter>>& list) {
  for (const Ref<ObjectHighlighter>& h : list) Stop(h.tryGet());
}
void HideAll(const std::vector<Ref<ObjectHighlighter>>& list) {
  for (const Ref<ObjectHighlighter>& h : list) Hide(h);
}
// Shown, set to zero scale and tweened to one over 2.5 s.
void Appear(Node* n) {
  SetShown(n, true);
  ScaleIn(n);
}
// A world height over 2.5 s: how the passage's pieces are let down.
void Lower(Node* n, float y) { MoveAxis(n, 1, y, 2.5); }

}  // namespace

// ---- the start ----

void M6_Start::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M6_Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_6& s = *sim;
  // Filled by position, so these values must keep the order of StartSetup's fields.
  // lockWhilePlaced is set by name afterwards.
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(), s.MenuPositionLobbySpawnTansform.tryGet(),
                   s.TraineePositionOne.tryGet(),  s.TrainerLobbySpawnTansform.tryGet(),
                   &s.TraineePositionsLobby,       s.StartButtonForTrainer.tryGet(),
                   s.PersistentMenu.tryGet(),      0};
  setup.lockWhilePlaced = true;
  reactor::StartStep(*this, s, setup);
}

void M6_Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void M6_Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

void M6_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial);
}

// Run is not awaited and carries on after this returns. It is given the index by value because the
// args may be gone by the time it resumes from its first wait.
void M6_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) { Run(a.EnteredStepIndex); }

Routine M6_S0_Introduction::Run(int step) {
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  PersistentMenuHandler* menu = s.PersistentMenu.tryGet();
  if (step == SafetyChecklist) {
    co_await Wait(500);
    // Outside a session the sound and its half second are skipped, and the move follows directly
    // on the first 500 ms.
    if (reactor::InSession()) {
      co_await Say(s, s.shared().Teleport_SE);
      co_await Wait(500);
    }
    FadeController* fade = s.Fade();
    // A missing controller costs only the fades; the trainees and the menu are moved all the same.
    if (fade) fade->FadeOut();
    MultiplayerTeleporter(s, s.TraineePositionOne.tryGet(), s.TraineePositionsReactor);
    if (fade) fade->FadeIn();
    PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPosition.tryGet());
    if (menu) {
      menu->node().SetActive(true);
      menu->BackToSteps();
    }
    co_await Wait(2000);
    co_await Say(s, m6.Bathtub_CSG_VO1);
    co_await Wait(1000);
    co_await Say(s, m6.Bathtub_CSG_VO2);
    // Opened once the second line has been spoken, and left up for 6 s before the menu returns to
    // its steps page. A missing menu changes nothing in the timing.
    if (menu) menu->OpenSafetyChecklist();
    co_await Wait(6000);
    if (menu) menu->BackToSteps();
    Effect(s, s.shared().BB_Chime);
    Complete();
  } else if (step == EndStep) {
    co_await reactor::SayAndChime(*this, s, m6.Bathtub_CSG_VO3);
    Complete();
  }
}

// ---- the panel steps ----

RoundListeners<M6PanelStep> M6PanelStep::Listeners(bool left) const {
  // Listen and Unlisten both take their handlers from here, so what OfferPanels attaches is
  // exactly what PanelSnapped detaches.
  if (left) return {&M6PanelStep::OnLeftPanelGrabbed, &M6PanelStep::OnLeftPanelSnapped};
  return {&M6PanelStep::OnRightPanelGrabbed, &M6PanelStep::OnRightPanelSnapped};
}

// Returns as soon as the listeners are on; the internal step ends later, in PanelSnapped. The
// clips are held by reference across the waits, which works because Run passes members of the
// sound bank and awaits this routine to its end.
Routine M6PanelStep::OfferPanels(const Ref<AudioClip>& announce, const Ref<AudioClip>& reminder) {
  VandryReactor_Module_6& s = *sim;
  const RoundPart left = Left(), right = Right();
  co_await Wait(2000);
  co_await Say(s, announce);
  Effect(s, s.Spawn);
  // The panels are in view but locked until the instruction has been spoken, so that none can be
  // placed before the listeners are on.
  for (const RoundPart& p : {left, right}) {
    Appear(ObjectOf(p.part));
    SetGrab(p.part, false);
  }
  co_await Wait(1500);
  co_await RemindNow(s, reminder);
  Effect(s, s.Blink);
  // There is no wait from here to the two Listen calls, so grabbing, zones, pulses and listeners
  // all come on together and no snap can fall in between.
  for (const RoundPart& p : {left, right}) {
    SetGrab(p.part, true);
    SetShown(p.zone ? &p.zone->node() : nullptr, true);
    SetShown(p.zoneHighlighter ? &p.zoneHighlighter->node() : nullptr, true);
  }
  for (const RoundPart& p : {left, right}) Pulse(p.partHighlighter);
  for (const RoundPart& p : {left, right}) Pulse(p.zoneHighlighter);
  Listen(*this, left, Listeners(true));
  Listen(*this, right, Listeners(false));
}

// The panel stays in its zone: its colliders and the zone's go off at once, its grab after
// half a second, and the pair completes a second later, whichever panel came last.
Routine M6PanelStep::PanelSnapped(RoundPart p, Node* snapped, bool left) {
  VandryReactor_Module_6& s = *sim;
  if (logsSnap()) log().Info("object snapped");
  // The listeners come off before the first wait, so a second snap of the same panel cannot start
  // this routine again and count twice. The raw snapped pointer is likewise used only before that
  // wait; later lines rely on p, which is the routine's own copy.
  Unlisten(*this, p, Listeners(left));
  s.CheckColliderOFF(snapped);
  s.CheckColliderOFF(p.zone ? &p.zone->node() : nullptr);
  Stop(p.partHighlighter);
  SetShown(p.zoneHighlighter ? &p.zoneHighlighter->node() : nullptr, false);
  Effect(s, s.Placement);
  co_await Wait(500);
  SetGrab(p.part, false);
  co_await Wait(1000);
  (left ? leftSnapped : rightSnapped) = true;
  // Each routine sets its own flag and then looks at the other's, so only the later one calls
  // Complete(). With the left panel snapped at 0 s and the right at 1 s, the left flag is set at
  // 1.5 s and finds nothing; the right is set at 2.5 s, finds the left and completes.
  if (left ? rightSnapped : leftSnapped) Complete();
}

// The numbers are positions in the subclasses' step lists: 0 is CSGPanelPlacement, 1 is
// AutoPlacement. They are bare because each subclass declares its own list, so both lists must
// keep that order. The reminder started by OfferPanels is stopped here, once both panels are in.
Routine M6PanelStep::Tidy(int completed) {
  VandryReactor_Module_6& s = *sim;
  if (completed == 0) {
    StopReminder(s);
    co_await Wait(1000);
    Effect(s, s.shared().BB_Chime);
  } else if (completed == 1) {
    Effect(s, s.shared().BB_Chime);
  }
}

// Filled by position: the part, its zone, the part's highlighter, the zone's highlighter. The
// ObjHighlighter field belongs to the panel and the plain Highlighter field to the zone. If they
// were swapped, PanelSnapped would hide the panel's highlighter node and only stop the pulse in
// the zone.
RoundPart M6_S1_Install_Outer_CSG_Panels::Left() const {
  const VandryReactor_Module_6& s = *sim;
  return {s.outerCSGPanelLeft.tryGet(), s.outerCSGPanelLeftSnapzone.tryGet(),
          s.outerCSGPanelLeftObjHighlighter.tryGet(), s.outerCSGPanelLeftHighlighter.tryGet()};
}
RoundPart M6_S1_Install_Outer_CSG_Panels::Right() const {
  const VandryReactor_Module_6& s = *sim;
  return {s.outerCSGPanelRight.tryGet(), s.outerCSGPanelRightSnapZone.tryGet(),
          s.outerCSGPanelRightObjHighlighter.tryGet(), s.outerCSGPanelRightHighlighter.tryGet()};
}

void M6_S1_Install_Outer_CSG_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial);
  // Needed for a replay, where flags left true would let the first panel complete the pair.
  // Clearing them after InitializeInternalSteps is early enough: OfferPanels opens with a 2 s wait
  // and attaches its listeners last.
  leftSnapped = rightSnapped = false;
}

void M6_S1_Install_Outer_CSG_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M6_S1_Install_Outer_CSG_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M6_S1_Install_Outer_CSG_Panels::Run(int step) {
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  if (step == CSGPanelPlacement) {
    co_await OfferPanels(m6.Bathtub_CSG_VO4, m6.Bathtub_CSG_VO5);
  } else if (step == AutoPlacement) {
    co_await Wait(1500);
    co_await Wait(1000);
    co_await Say(s, m6.Bathtub_CSG_VO6);
    Show(s.autoPlacedOuterCSGPanels);
    Effect(s, s.Spawn);
    // The pieces grow one by one as separate nodes, but they travel together, through the single
    // tween on their parent below.
    for (Node* n : Objects(s.AutoPlacedOuterCSGPanelObjects)) ScaleIn(n);
    co_await Wait(1500);
    Effect(s, s.Blink);
    ShowAndPulse(s.AutoCSGOuterSourceHighlight);
    co_await Wait(1500);
    StopAll(s.AutoCSGOuterSourceHighlight);
    // The move lasts 3 s. The target marks go and the placement sound plays after 2 s, and the 3 s
    // of waiting after that let the panels come to rest before the passage is pointed out.
    MoveAxis(s.autoPlacedOuterCSGPanels.tryGet(), 1, 0.0f, 3.0);
    ShowAndPulse(s.AutoCSGOuterTargetHighlight);
    co_await Wait(2000);
    HideAll(s.AutoCSGOuterTargetHighlight);
    Effect(s, s.Placement);
    co_await Wait(2000);
    co_await Wait(1000);
    Effect(s, s.Blink);
    // Pulses exactly as long as the line lasts, because Say is awaited before the Stop.
    Pulse(s.M6ThermocouplePassageHighlighter.tryGet());
    co_await Say(s, m6.Bathtub_CSG_VO7);
    Stop(s.M6ThermocouplePassageHighlighter.tryGet());
    co_await Wait(1000);
    co_await Say(s, m6.Bathtub_CSG_VO8);
    Complete();
  }
}

RoundPart M6_S2_Install_Inner_CSG_Panels::Left() const {
  const VandryReactor_Module_6& s = *sim;
  return {s.innerCSGPanelLeft.tryGet(), s.innerCSGPanelLeftSnapzone.tryGet(),
          s.innerCSGPanelLeftObjHighlighter.tryGet(), s.innerCSGPanelLeftHighlighter.tryGet()};
}
RoundPart M6_S2_Install_Inner_CSG_Panels::Right() const {
  const VandryReactor_Module_6& s = *sim;
  return {s.innerCSGPanelRight.tryGet(), s.innerCSGPanelRightSnapZone.tryGet(),
          s.innerCSGPanelRightObjHighlighter.tryGet(), s.innerCSGPanelRightHighlighter.tryGet()};
}

void M6_S2_Install_Inner_CSG_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  // Cleared for the same reason as in the outer step: each entry must wait for two fresh snaps.
  leftSnapped = rightSnapped = false;
}

void M6_S2_Install_Inner_CSG_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M6_S2_Install_Inner_CSG_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M6_S2_Install_Inner_CSG_Panels::Run(int step) {
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  if (step == CSGPanelPlacement) {
    co_await OfferPanels(m6.Bathtub_CSG_VO9, m6.Bathtub_CSG_VO10);
  } else if (step == AutoPlacement) {
    co_await Say(s, m6.Bathtub_CSG_VO11);
    Effect(s, s.Spawn);
    Show(s.autoPlacedInnerCSGPanels);
    for (Node* n : Objects(s.autoplacedInnerCSGPanelObjects)) ScaleIn(n);
    co_await Wait(2000);
    Effect(s, s.Blink);
    ShowAndPulse(s.AutoCSGInnerSourceHighlight);
    co_await Wait(1500);
    StopAll(s.AutoCSGInnerSourceHighlight);
    MoveAxis(s.autoPlacedInnerCSGPanels.tryGet(), 1, 0.0f, 3.0);
    ShowAndPulse(s.AutoCSGInnerTargetHighlight);
    co_await Wait(2000);
    Effect(s, s.Placement);
    HideAll(s.AutoCSGInnerTargetHighlight);
    co_await Wait(2000);
    // Three marks that are in view only while one line is spoken: shown, pulsed, then stopped and
    // hidden again. An unset reference stays in the list as null, hence the test before its node
    // is taken.
    const std::vector<ObjectHighlighter*> clearances = {s.M6ReactorWallClearanceHighlighter.tryGet(),
                                                        s.M6CSGClearanceHighlighter.tryGet(),
                                                        s.M6ManwayClearanceHighlighter.tryGet()};
    for (ObjectHighlighter* h : clearances) SetShown(h ? &h->node() : nullptr, true);
    for (ObjectHighlighter* h : clearances) Pulse(h);
    co_await Say(s, m6.Bathtub_CSG_VO12);
    for (ObjectHighlighter* h : clearances) Stop(h);
    for (ObjectHighlighter* h : clearances) SetShown(h ? &h->node() : nullptr, false);
    co_await Wait(1000);
    Voice(s, m6.Bathtub_CSG_VO13);
    // Voice is not awaited, so the clip's length is waited out here with a second to spare. A clip
    // of 7 s would give 7000 + 1000 = 8000 ms before Complete().
    co_await Wait(LengthMs(m6.Bathtub_CSG_VO13) + 1000);
    Complete();
  }
}

// ---- the gaskets ----

void M6_S3_Install_Gaskets::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M6_S3_Install_Gaskets::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

namespace {
// The eight rope gaskets in the order they are laid: two on each seat.
struct GasketLay {
  // Pointers to members let the table be built once, without a module or sound bank at hand. Run
  // applies them to its own s and m6.
  Ref<Node> VandryReactor_Module_6::* gasket;
  Ref<AudioClip> Module6_Sound::* line;  // said before it, or none
  // The scale to grow to. Appear always ends at one, which would distort the gaskets whose resting
  // scale differs.
  Vec3 scale;
  size_t source;  // its highlighter in AutoGasketsSourceHighlight
  // World height at which the gasket comes to rest. The second gasket on a seat lies higher than
  // the first: 11.5 and then 11.6 at the reactor wall.
  float y;
  size_t seat;  // its seat's highlighter in AutoGasketsTargetHighlight
};
using M6 = VandryReactor_Module_6;
// The first four rows lay one gasket on each seat and the last four lay the second. The source
// list is ordered by seat instead, so a row's source is twice its seat, plus one for the second
// gasket: RopeGasketsMiddle2 has seat 1, so 1 * 2 + 1 = 3. Run tests row numbers directly, so
// moving a row also means revising those tests.
const GasketLay kGaskets[] = {
    {&M6::RopeGasketsReactorWall1, &Module6_Sound::Bathtub_CSG_VO18, {1, 2, 1}, 0, 11.5f, 0},
    {&M6::RopeGasketsMiddle1, &Module6_Sound::Bathtub_CSG_VO19, {2.5f, 1, 2.5f}, 2, 11.593f, 1},
    {&M6::RopeGasketsManway1, &Module6_Sound::Bathtub_CSG_VO20, {1, 1, 1}, 4, 11.585f, 2},
    {&M6::RopeGasketsCSG1, &Module6_Sound::Bathtub_CSG_VO21, {1, 0.5f, 1}, 6, 11.564f, 3},
    {&M6::RopeGasketsReactorWall2, nullptr, {1, 2, 1}, 1, 11.6f, 0},
    {&M6::RopeGasketsMiddle2, nullptr, {2.5f, 1, 2.5f}, 3, 11.627f, 1},
    {&M6::RopeGasketsManway2, nullptr, {1, 1, 1}, 5, 11.629f, 2},
    {&M6::RopeGasketsCSG2, nullptr, {1, 0.5f, 1}, 7, 11.612f, 3},
};
}  // namespace

Routine M6_S3_Install_Gaskets::Run(int step) {
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  const VandryReactor_Sounds& fx = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == ClothGrab) {
    co_await Wait(2000);
    co_await Say(s, m6.Bathtub_CSG_VO14);
    co_await Wait(1000);
    co_await RemindNow(s, m6.Bathtub_CSG_VO15);
    Effect(s, fx.Introduction_SE);
    Appear(ObjectOf(cloth));
    SetGrab(cloth, false);
    // It takes the voice from the reminder, which then repeats it.
    co_await Say(s, m6.Bathtub_CSG_VO16);
    Effect(s, s.Blink);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    // The cloth can be taken only now, after its line. No wait separates this from adding the
    // listener, so the first grab is sure to be heard.
    SetGrab(cloth, true);
    if (cloth) cloth->Grabbed.Add(this, &M6_S3_Install_Gaskets::OnClothGrabbed);
  } else if (step == Cleaning) {
    for (const Ref<ObjectHighlighter>& h : s.M6DirtHighligters) Pulse(h.tryGet());
    co_await Wait(1000);
    FillDirtMaterials(s.M6DirtHighligters);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    // Nothing here completes the internal step; OnCleaningDone does, when the wipe is reported
    // finished.
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M6_S3_Install_Gaskets::OnCleaningDone);
  } else if (step == Autoplacement) {
    co_await Wait(1000);
    co_await Say(s, m6.Bathtub_CSG_VO17);
    co_await Wait(1000);
    // One turn per gasket: 2 s after it starts to grow it begins a 3 s descent, then half a second
    // follows the placement sound. A silent turn therefore takes 5.5 s, or 7 s for rows 5 and 7
    // with their extra pause.
    for (size_t i = 0; i < std::size(kGaskets); ++i) {
      const GasketLay& g = kGaskets[i];
      if (g.line) co_await Say(s, m6.*g.line);
      Node* gasket = (s.*g.gasket).tryGet();
      SetShown(gasket, true);
      Effect(s, fx.Introduction_SE);
      ScaleIn(gasket, 2.5, g.scale);
      co_await Wait(2000);
      Effect(s, fx.Blinking_SE);
      ObjectHighlighter* source = HighlighterAt(s.AutoGasketsSourceHighlight, g.source);
      Pulse(source);
      MoveAxis(gasket, 1, g.y, 3.0);
      Node* seat = At(s.AutoGasketsTargetHighlight, g.seat);
      // The first gasket of each seat lights the mark, which stays lit through the following turns
      // until the second gasket on that seat puts it out.
      if (i < 4) SetShown(seat, true);
      // Rows 4 to 7 each put their seat's mark out at a slightly different moment. Counted from
      // the start of the turn, that is 5 s for row 4, 5.5 s for rows 5 and 7, and 4.5 s for row 6.
      // The split wait for row 6 still adds up to the 3 s of the descent.
      if (i == 6) {
        co_await Wait(2500);
        SetShown(seat, false);
        co_await Wait(500);
      } else {
        co_await Wait(3000);
      }
      if (i == 4) SetShown(seat, false);
      Stop(source);
      Effect(s, fx.PlaceMent_SE);
      co_await Wait(500);
      if (i == 5 || i == 7) {
        SetShown(seat, false);
        co_await Wait(1500);
      }
    }
    co_await Say(s, m6.Bathtub_CSG_VO22);
    Complete();
  }
}

void M6_S3_Install_Gaskets::OnClothGrabbed(Ref<Interactor>) {
  StopReminder(*sim);
  Pop();
  // Without this, letting go of the cloth and taking it again while wiping would call Complete() a
  // second time and end the cleaning early.
  if (InteractableEventSync* cloth = sim->cleaningCloth.tryGet())
    cloth->Grabbed.Remove(this, &M6_S3_Install_Gaskets::OnClothGrabbed);
  Complete();
}

void M6_S3_Install_Gaskets::OnCleaningDone() {
  VandryReactor_Module_6& s = *sim;
  // Detached first, so that a repeated report cannot complete the step after this one.
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M6_S3_Install_Gaskets::OnCleaningDone);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  // The cloth is taken out of the hand before it goes, as at the final clean-up.
  ReleaseFromHand(s.cleaningCloth.tryGet());
  SetGrab(s.cleaningCloth.tryGet(), false);
  Complete();
}

void M6_S3_Install_Gaskets::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  VandryReactor_Module_6& s = *sim;
  // The cloth has pulsed since it was offered and is only quieted and hidden now. By this point
  // OnCleaningDone has already released it from the hand.
  if (a.CompletedStepIndex == Cleaning) {
    Stop(HighlighterOn(ObjectOf(s.cleaningCloth.tryGet())));
    Hide(s.cleaningCloth);
    Effect(s, s.shared().BB_Chime);
  } else if (a.CompletedStepIndex == Autoplacement) {
    Effect(s, s.shared().BB_Chime);
  }
}

// ---- the thermocouple passage ----

RoundPart M6_S4_Install_Thermocouple_Passage_Assembly::Key1() const {
  // The split keys have no highlighter field of their own, unlike the panels, so it is looked up
  // on the key's node. The fourth entry is the zone's.
  const VandryReactor_Module_6& s = *sim;
  return {s.SplitKey1Interactable.tryGet(), s.SplitKey1Snapzone.tryGet(),
          HighlighterOn(ObjectOf(s.SplitKey1Interactable.tryGet())), s.SplitKey1Highlighter.tryGet()};
}
RoundPart M6_S4_Install_Thermocouple_Passage_Assembly::Key2() const {
  const VandryReactor_Module_6& s = *sim;
  return {s.SplitKey2Interactable.tryGet(), s.SplitKey2Snapzone.tryGet(),
          HighlighterOn(ObjectOf(s.SplitKey2Interactable.tryGet())), s.SplitKey2Highlighter.tryGet()};
}

void M6_S4_Install_Thermocouple_Passage_Assembly::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  SetDirtFade(sim->dirtMaterial2);
  // Stale flags would let the first key complete the pair on a replay. The listeners that lead to
  // them go on only at the end of ThermocoupleFix, long after this line.
  splitKey1Snapped = splitKey2Snapped = false;
}

void M6_S4_Install_Thermocouple_Passage_Assembly::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}
void M6_S4_Install_Thermocouple_Passage_Assembly::OnInternalStepComplete(InternalStepsHandler&,
                                                                         const CompleteStepArgs& a) {
  Tidy(a.CompletedStepIndex);
}

Routine M6_S4_Install_Thermocouple_Passage_Assembly::Run(int step) {
  using Self = M6_S4_Install_Thermocouple_Passage_Assembly;
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  const VandryReactor_Sounds& fx = s.shared();
  if (step == ThermocoupleFix) {
    co_await Wait(2000);
    co_await Say(s, m6.Bathtub_CSG_VO23);
    co_await Wait(1000);
    co_await Say(s, m6.Bathtub_CSG_VO24);

    // The C-gaskets and the square gaskets, one after the other.
    struct Row {
      Node* gasket;
      int afterScaleIn;
      float y;
      int afterStop;
    };
    // The waits differ by row. The first takes 2000 + 2500 = 4500 ms and the second 2500 + 2500 +
    // 500 = 5500 ms. The 2500 ms in each is the length of Lower, so a pulse stops just as its
    // gasket lands.
    const Row rows[] = {{At(s.CGaskets, 0), 2000, 11.6541f, 0},
                        {At(s.CGaskets, 1), 2500, 11.6564f, 500},
                        {At(s.SquareGaskets, 0), 2000, 11.9329f, 0},
                        {At(s.SquareGaskets, 1), 2000, 11.9376f, 500}};
    for (const Row& r : rows) {
      Effect(s, fx.Introduction_SE);
      Appear(r.gasket);
      co_await Wait(r.afterScaleIn);
      Effect(s, fx.Blinking_SE);
      Pulse(HighlighterOn(r.gasket));
      Lower(r.gasket, r.y);
      co_await Wait(2500);
      Stop(HighlighterOn(r.gasket));
      if (r.afterStop > 0) co_await Wait(r.afterStop);
    }
    co_await Say(s, m6.Bathtub_CSG_VO24_1);

    Node* block = s.ThermocouplePassageBlock.tryGet();
    Effect(s, fx.Introduction_SE);
    Appear(block);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    Pulse(HighlighterOn(block));
    Lower(block, 12.0035f);
    co_await Wait(2000);
    // The sound comes 2 s into the 2.5 s descent, and the pulse stops a second later, with the
    // block at rest.
    Effect(s, fx.PlaceMent_SE);
    co_await Wait(1000);
    Stop(HighlighterOn(block));

    Node* cPanels[] = {s.ThermocoupleCPanle1.tryGet(), s.ThermocoupleCPanle2.tryGet()};
    Effect(s, fx.Introduction_SE);
    // Both panels go through every stage together, unlike the gaskets above, which take turns.
    for (Node* c : cPanels) Appear(c);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    for (Node* c : cPanels) {
      Pulse(HighlighterOn(c));
      Lower(c, 11.6535f);
    }
    co_await Wait(2000);
    for (Node* c : cPanels) Stop(HighlighterOn(c));
    Effect(s, fx.PlaceMent_SE);
    co_await Wait(1000);
    co_await Wait(2500);

    co_await Say(s, m6.Bathtub_CSG_VO25);
    const std::vector<Node*> bolts = Objects(s.ThermocoupleBolts);
    Effect(s, fx.Introduction_SE);
    for (Node* b : bolts) Appear(b);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    for (Node* b : bolts) Pulse(HighlighterOn(b));
    co_await Wait(1000);
    for (Node* b : bolts) Lower(b, 12.0197f);
    // This wait and the one after the loop make 3 s, longer than the 2.5 s descent, so the bolts
    // are seated before the nuts appear.
    co_await Wait(2000);
    for (Node* b : bolts) {
      Effect(s, fx.PlaceMent_SE);
      Stop(HighlighterOn(b));
    }
    co_await Wait(1000);

    // The nuts turn as they run down their bolts.
    const std::vector<Node*> nuts = Objects(s.ThermocoupleNuts);
    Effect(s, fx.Introduction_SE);
    for (Node* n : nuts) Appear(n);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    for (Node* n : nuts) Pulse(HighlighterOn(n));
    co_await Wait(1000);
    for (Node* n : nuts) {
      Lower(n, 12.0891f);
      // The turn lasts as long as Lower, so a nut stops turning at the moment it stops descending.
      TweensOf(*n).Turn(*n, Vec3(0, 180, 0), 2.5).BindTo(*n);
    }
    co_await Wait(2000);
    for (Node* n : nuts) {
      Effect(s, fx.PlaceMent_SE);
      Stop(HighlighterOn(n));
    }
    co_await Wait(1500);

    // The two keys the trainees fit.
    const RoundPart keys[] = {Key1(), Key2()};
    Effect(s, fx.Introduction_SE);
    for (const RoundPart& k : keys) SetShown(ObjectOf(k.part), true);
    for (const RoundPart& k : keys) ScaleIn(ObjectOf(k.part));
    co_await Wait(1500);
    for (const RoundPart& k : keys) SetGrab(k.part, false);
    // The keys stay locked while the instruction is spoken, as the panels do in OfferPanels.
    co_await RemindNow(s, m6.Bathtub_CSG_VO26);
    for (const RoundPart& k : keys) SetGrab(k.part, true);
    Effect(s, fx.Blinking_SE);
    for (const RoundPart& k : keys) Pulse(k.partHighlighter);
    for (const RoundPart& k : keys) {
      SetShown(k.zone ? &k.zone->node() : nullptr, true);
      SetShown(k.zoneHighlighter ? &k.zoneHighlighter->node() : nullptr, true);
    }
    for (const RoundPart& k : keys) Pulse(k.zoneHighlighter);
    // Armed last. Run ends here without completing anything; KeySnapped does that once both keys
    // are in.
    Listen<Self>(*this, keys[0], {&Self::OnGrabbed1, &Self::OnSplitKeySnapped1});
    Listen<Self>(*this, keys[1], {&Self::OnGrabbed2, &Self::OnSplitKeySnapped2});
  } else if (step == Autoplaced_Spitkeys) {
    co_await Wait(1000);
    Voice(s, s.autoplce_vo);
    co_await Wait(LengthMs(s.autoplce_vo) + 1000);
    Node* set[] = {At(s.ThermocoupleSplitKeySet, 0), At(s.ThermocoupleSplitKeySet, 1)};
    Effect(s, fx.Introduction_SE);
    for (Node* k : set) Appear(k);
    co_await Wait(2000);
    Effect(s, fx.Blinking_SE);
    for (Node* k : set) Pulse(HighlighterOn(k));
    co_await Wait(2000);
    const Vec3 places[] = {{-1.3311f, 11.6734f, 0.1346f}, {-1.331f, 11.6755f, -0.1486f}};
    // The places go with the list's order: entry 0 to z 0.1346, entry 1 to z -0.1486. The tween
    // calls need a real node, so a missing entry is left out.
    for (int i = 0; i < 2; ++i)
      if (set[i]) TweensOf(*set[i]).Move(*set[i], places[i], 2.5).BindTo(*set[i]);
    co_await Wait(2000);
    for (Node* k : set) Stop(HighlighterOn(k));
    Effect(s, fx.PlaceMent_SE);
    co_await Wait(1000);
    Complete();
  } else if (step == End) {
    co_await Wait(1000);
    Effect(s, fx.BB_Chime);
    co_await reactor::SayAndChime(*this, s, m6.Bathtub_CSG_VO27);
    Complete();
  }
}

// The key stays in its zone; the pair completes a second after the later snap.
Routine M6_S4_Install_Thermocouple_Passage_Assembly::KeySnapped(RoundPart key, Node* snapped, bool first) {
  using Self = M6_S4_Install_Thermocouple_Passage_Assembly;
  VandryReactor_Module_6& s = *sim;
  if (first)
    Unlisten<Self>(*this, key, {&Self::OnGrabbed1, &Self::OnSplitKeySnapped1});
  else
    Unlisten<Self>(*this, key, {&Self::OnGrabbed2, &Self::OnSplitKeySnapped2});
  // The snap may arrive without a node; the key's own node then stands in, so its colliders, pulse
  // and grab are still switched off.
  Node* part = snapped ? snapped : ObjectOf(key.part);
  s.CheckColliderOFF(part);
  s.CheckColliderOFF(key.zone ? &key.zone->node() : nullptr);
  Stop(HighlighterOn(part));
  Effect(s, s.shared().PlaceMent_SE);
  SetShown(key.zoneHighlighter ? &key.zoneHighlighter->node() : nullptr, false);
  SetGrabOn(part, false);
  co_await Wait(1000);
  (first ? splitKey1Snapped : splitKey2Snapped) = true;
  // Only the later routine finds the other flag set, so Complete() is called once. With snaps at 0
  // s and 0.4 s, the flags are set at 1 s and 1.4 s, and the second completes.
  if (first ? splitKey2Snapped : splitKey1Snapped) Complete();
}

Routine M6_S4_Install_Thermocouple_Passage_Assembly::Tidy(int completed) {
  // Only ThermocoupleFix starts a reminder, so only its end has one to stop. The End step plays
  // its chimes from Run.
  if (completed != ThermocoupleFix) co_return;
  VandryReactor_Module_6& s = *sim;
  StopReminder(s);
  co_await Wait(1000);
  Effect(s, s.shared().BB_Chime);
  co_await Wait(1000);
}

// ---- the final clean-up ----

void M6_S5_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M6_S5_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M6_S5_Final_Cleanup::Run(int step) {
  VandryReactor_Module_6& s = *sim;
  const Module6_Sound& m6 = s.m6();
  InteractableEventSync* cloth = s.cleaningCloth2.tryGet();
  if (step == ClothGrab) {
    co_await Say(s, m6.Bathtub_CSG_VO28);
    Effect(s, s.Spawn);
    Appear(ObjectOf(cloth));
    SetGrab(cloth, false);
    // The reminder speaks the instruction itself here, with the cloth in view but locked until it
    // has been said.
    co_await RemindNow(s, m6.Bathtub_CSG_VO29);
    SetGrab(cloth, true);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    if (cloth) cloth->Grabbed.Add(this, &M6_S5_Final_Cleanup::OnClothGrabbed);
  } else if (step == Cleaning) {
    for (const Ref<ObjectHighlighter>& h : s.M6DirtHighligters2) Pulse(h.tryGet());
    co_await Wait(1000);
    FillDirtMaterials(s.M6DirtHighligters2);
    Show(s.dirtHandler2);
    Show(s.progressCircle2);
    ListenForWipe(*this, s.dirtHandler2.tryGet(), &M6_S5_Final_Cleanup::OnCleaningDone);
  } else if (step == PersistentMenu) {
    // The module rests here, with the completion screen open, until the trainer chooses.
    co_await Wait(2000);
    co_await Say(s, m6.Bathtub_CSG_VO30);
    // This is the module's menu reference. The bare PersistentMenu tested above is a different
    // thing, the third internal step of this class.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
    Voice(s, m6.Bathtub_CSG_VO31);
  }
}

void M6_S5_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  StopReminder(*sim);
  // Removed on the first grab, since picking the cloth up again during the wipe must not complete
  // that step too.
  if (InteractableEventSync* cloth = sim->cleaningCloth2.tryGet())
    cloth->Grabbed.Remove(this, &M6_S5_Final_Cleanup::OnClothGrabbed);
  Pop();
  Complete();
}

void M6_S5_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module_6& s = *sim;
  StopListeningForWipe(*this, s.dirtHandler2.tryGet(), &M6_S5_Final_Cleanup::OnCleaningDone);
  StopAll(s.M6DirtHighligters2);
  Hide(s.dirtHandler2);
  Hide(s.progressCircle2);
  // Released before grabbing is switched off, and both before Complete(), whose handler hides the
  // cloth.
  ReleaseFromHand(s.cleaningCloth2.tryGet());
  SetGrab(s.cleaningCloth2.tryGet(), false);
  Complete();
}

void M6_S5_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The other internal steps leave nothing to clear here: the grab handler stops its own reminder,
  // and the last one never completes.
  if (a.CompletedStepIndex != Cleaning) return;
  VandryReactor_Module_6& s = *sim;
  Stop(HighlighterOn(ObjectOf(s.cleaningCloth2.tryGet())));
  Hide(s.cleaningCloth2);
  Effect(s, s.shared().BB_Chime);
}

}  // namespace mw

// The sound asset, the module and the seven concrete steps. M6PanelStep is absent because it is
// abstract and has no type entry of its own.
MW_REGISTER(mw::Module6_Sound)
MW_REGISTER(mw::VandryReactor_Module_6)
MW_REGISTER(mw::M6_Start)
MW_REGISTER(mw::M6_S0_Introduction)
MW_REGISTER(mw::M6_S1_Install_Outer_CSG_Panels)
MW_REGISTER(mw::M6_S2_Install_Inner_CSG_Panels)
MW_REGISTER(mw::M6_S3_Install_Gaskets)
MW_REGISTER(mw::M6_S4_Install_Thermocouple_Passage_Assembly)
MW_REGISTER(mw::M6_S5_Final_Cleanup)
