/*
 * Takes trainees through reactor module 11: main beams, outer and inner panels, gaskets and a last
 * wipe, between a start screen and a completion screen. Each step's OnEnter resets what it keeps
 * and then starts the internal steps; after the start step, the entered index goes to a Run
 * coroutine that speaks, shows parts and arms listeners. Where trainees must act, Run ends without
 * completing, and the snap, grab or wipe handler calls Complete instead. Scene objects are shared
 * through sim, so parts must be shown, made grabbable and released in the order written here.
 */
#include "sims/reactor/module11/module11.h"

#include "engine/animation/tween.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "interaction/surface_cleaner.h"

namespace mw {

using namespace reactor;

namespace {
// Gives null both for an index past the end and for an empty reference, so a scene with fewer
// entries than expected doesn't read out of bounds. With one panel in the list, index 1 fails 1 <
// 1 and yields nullptr.
template <class C>
C* Entry(const std::vector<Ref<C>>& list, size_t i) {
  return i < list.size() ? list[i].tryGet() : nullptr;
}
// The first highlighter on the object or below it (a zone's is on its ghost).
ObjectHighlighter* FirstHighlighterIn(Node* n) { return n ? n->GetComponentInChildren<ObjectHighlighter>() : nullptr; }
// The part's mirrored interactable, from what arrived in a zone.
InteractableEventSync* SyncOf(Node* n) { return n ? n->GetComponent<InteractableEventSync>() : nullptr; }
// The collider on the object itself.
void OwnColliderOff(Node* n) {
  // A null node makes the conditional yield a null collider, so the body is skipped and callers
  // needn't test first.
  if (Collider* c = n ? n->GetComponent<Collider>() : nullptr) c->SetEnabled(false);
}
}  // namespace

// The handler belongs to the sim rather than to a step, so every step registers and removes the
// same target and method.
void VandryReactor_Module_11::PlayGrabSFX(Ref<Interactor>) { Effect(*this, grabbed_sfx); }

// ---- what every module-11 step shares ----

void Module11Step::Fx(const Ref<AudioClip>& clip) { Effect(*sim, clip); }

// The sim is the listener's target here, not the step. StopGrabSound has to name the same pair,
// since removing with `this` would not match what was added.
void Module11Step::ListenForGrabSound(InteractableEventSync* part) {
  if (part) part->Grabbed.Add(sim.tryGet(), &VandryReactor_Module_11::PlayGrabSFX);
}
void Module11Step::StopGrabSound(InteractableEventSync* part) {
  if (part) part->Grabbed.Remove(sim.tryGet(), &VandryReactor_Module_11::PlayGrabSFX);
}

// ---- the start ----

void Start_Module_11::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void Start_Module_11::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // The start has a single internal step to set up; any other index is ignored.
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module_11& s = *sim;
  // No wait anywhere: the start button listens before the step's entry returns.
  reactor::StartStep(*this, s,
                     {s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTop.tryGet(),
                      s.on_top_standard_quench_assembly_trainee.tryGet(), s.BB_TrainerPos1.tryGet(),
                      &s.TraineeSpawnPointsForLobby, s.StartButtonForTrainer.tryGet(), s.PersistentMenu.tryGet(), 0});
}

void Start_Module_11::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

// Clean-up hangs on the step's completion rather than on the button press, so it also runs if the
// step is completed by another route.
void Start_Module_11::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

// ---- the introduction ----

void M11_S0_Introduction::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module_11& s = *sim;
  SetDirtFade(s.dirtMaterial);
  PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionOne.tryGet());
  if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->BackToSteps();
}

void M11_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // The returned Routine isn't awaited: this entry returns while Run carries on through its waits.
  // The same holds for the other steps that hand over to Run.
  Run(a.EnteredStepIndex);
}

// One call handles one internal step. Each branch ends in Complete, whose completion leads to the
// next entry and a fresh call with a new index.
Routine M11_S0_Introduction::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  PersistentMenuHandler* menu = s.PersistentMenu.tryGet();
  if (step == spawn_trainee) {
    Show(s.PersistentMenu);
    if (menu) menu->BackToSteps();
    // Said solo as well: everyone is taken up into the reactor.
    co_await Say(s, m11.Teleport_VO);
    // The teleport follows the whole spoken notice, and 2000 ms pass before the next line so that
    // it isn't spoken during the move.
    MultiplayerTeleporter(s, s.on_top_standard_quench_assembly_trainer.tryGet(), s.TraineeSpawnPointsForReactor);
    co_await Wait(2000);
    co_await Say(*sim, m11.Standard_CSG_VO1, 1000);
    Complete();
  } else if (step == instructions_checklist) {
    co_await Say(*sim, m11.Standard_CSG_VO2, 1000);
    // The checklist stays up for 6000 ms. BB_Chime marks its end, and Complete then adds chime_sfx
    // through OnInternalStepComplete, so two different sounds belong to this moment.
    if (menu) menu->OpenSafetyChecklist();
    co_await Wait(6000);
    Effect(s, s.shared().BB_Chime);
    if (menu) menu->BackToSteps();
    Complete();
  } else if (step == outro) {
    co_await Say(s, m11.Standard_CSG_VO3);
    Complete();
  }
}

void M11_S0_Introduction::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Arrival in the reactor ends without a chime; only the checklist and the outro have one.
  if (a.CompletedStepIndex == instructions_checklist || a.CompletedStepIndex == outro) Fx(sim->m11().chime_sfx);
}

// ---- the main beams ----

std::vector<InteractableEventSync*> M11_S1_Installing_Main_Beams::Beams() const {
  // The position in this list is the beam's index everywhere in the step: Slots, Flag and the
  // handler table use the same order. Entries can be null when a scene reference is empty, but the
  // length stays four.
  const VandryReactor_Module_11& s = *sim;
  return {s.mainBeanInteractable01.tryGet(), s.mainBeanInteractable02.tryGet(), s.mainBeanInteractable03.tryGet(),
          s.mainBeanInteractable04.tryGet()};
}
std::vector<SnapZoneSync*> M11_S1_Installing_Main_Beams::Slots() const {
  const VandryReactor_Module_11& s = *sim;
  return {s.mainBeamSnapZone01.tryGet(), s.mainBeamSnapZone02.tryGet(), s.mainBeamSnapZone03.tryGet(),
          s.mainBeamSnapZone04.tryGet()};
}
// Returns a pointer to the member itself, so writing through it changes the step's state even
// though the array is local. Beam must be 0 to 3; Flag(2), for instance, is mainBeamSnapped03.
bool* M11_S1_Installing_Main_Beams::Flag(int beam) {
  bool* flags[] = {&mainBeamSnapped01, &mainBeamSnapped02, &mainBeamSnapped03, &mainBeamSnapped04};
  return flags[beam];
}

void M11_S1_Installing_Main_Beams::OnEnter() {
  StepScriptBase::OnEnter();
  // Cleared before the internal steps start. If three flags were left true from an earlier run,
  // the first beam placed would complete the round alone.
  mainBeamSnapped01 = mainBeamSnapped02 = mainBeamSnapped03 = mainBeamSnapped04 = false;
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  InitializeInternalSteps();
}

void M11_S1_Installing_Main_Beams::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M11_S1_Installing_Main_Beams::SpawnMainBeams() {
  Fx(sim->m11().introduction_sfx);
  for (InteractableEventSync* beam : Beams()) {
    SetShown(ObjectOf(beam), true);
    // Grab stays off while the beams grow and the instruction is spoken; HighlightMainBeams turns
    // it on once the slots are listening.
    SetGrab(beam, false);
    ScaleIn(ObjectOf(beam), VandryReactor_Module_11::animation_time);
  }
}

void M11_S1_Installing_Main_Beams::SpawnBeamSlots() {
  using Self = M11_S1_Installing_Main_Beams;
  const std::vector<SnapZoneSync*> slots = Slots();
  for (SnapZoneSync* z : slots) SetShown(ObjectOf(z), true);
  // Handler names count from 00 and slot names from 01, so entry 0 ties mainBeamSnapZone01 to
  // OnMainBeam00Snapped. Reordering either list would mark the wrong beam as placed.
  void (Self::* handlers[])(Ref<Node>) = {&Self::OnMainBeam00Snapped, &Self::OnMainBeam01Snapped,
                                          &Self::OnMainBeam02Snapped, &Self::OnMainBeam03Snapped};
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) slots[i]->Snapped.Add(this, handlers[i]);
}

void M11_S1_Installing_Main_Beams::HighlightMainBeams() {
  for (InteractableEventSync* beam : Beams()) {
    Pulse(HighlighterOn(ObjectOf(beam)));
    // The sound listener goes on before grab is enabled, so the very first grab is heard.
    ListenForGrabSound(beam);
    SetGrab(beam, true);
  }
}

void M11_S1_Installing_Main_Beams::StartHighlightingSnapzones() {
  for (const Ref<ObjectHighlighter>& h : sim->beam_snapzone_highlighters) Pulse(h.tryGet());
}

// The placing branch has no Complete: it leaves the slots armed, and the last BeamSnapped moves
// the step on.
Routine M11_S1_Installing_Main_Beams::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  if (step == placing_beams) {
    co_await Say(*sim, m11.Standard_CSG_VO4, 1000);
    SpawnMainBeams();
    // VO5 has no Say or Voice call of its own; it is handed to the reminder with an interval of
    // its length plus 10 s, so a 6 s clip gives 16. The wait below covers one length of the clip
    // before anything can be grabbed.
    StartReminder(s, m11.Standard_CSG_VO5, 0, static_cast<float>(LengthSeconds(m11.Standard_CSG_VO5) + 10.0));
    co_await Wait(LengthMs(m11.Standard_CSG_VO5));
    SpawnBeamSlots();
    HighlightMainBeams();
    StartHighlightingSnapzones();
    Fx(m11.blinking_sfx);
  } else if (step == outro) {
    co_await Say(*sim, m11.Standard_CSG_VO6, 1000);
    Complete();
  }
}

// The last of the four to finish its second completes the round, whatever the order.
Routine M11_S1_Installing_Main_Beams::BeamSnapped(int beam, Node* snapped) {
  VandryReactor_Module_11& s = *sim;
  // The index names the slot whose handler fired. What arrived is passed separately in `snapped`,
  // and that object, not the index, decides which part loses its glow, grab and collider.
  InteractableEventSync* own = Beams()[static_cast<size_t>(beam)];
  SnapZoneSync* slot = Slots()[static_cast<size_t>(beam)];
  // If the zone reports no object, the beam with the slot's own number stands in for it.
  if (!snapped) snapped = ObjectOf(own);
  Fx(s.m11().object_placed_sfx);
  StopReminder(s);
  Stop(HighlighterOn(snapped));
  SetGrab(SyncOf(snapped), false);
  FirstColliderOff(snapped);
  FirstColliderOff(ObjectOf(slot));
  Stop(FirstHighlighterIn(ObjectOf(slot)));
  // Dropped before the wait, so this slot can't start a second count for the same placement during
  // the following second.
  if (slot) DropListeners(slot->Snapped);
  StopGrabSound(own);
  co_await Wait(1000);
  *Flag(beam) = true;
  // Flags are set only after the wait, so just one coroutine finds all four true and Complete is
  // called once. With snaps at 0, 0.2, 5 and 5.3 s, the checks at 1, 1.2 and 6 s return and the
  // one at 6.3 s completes.
  for (int i = 0; i < 4; ++i)
    if (!*Flag(i)) co_return;
  Complete();
}

void M11_S1_Installing_Main_Beams::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == placing_beams) {
    // BeamSnapped drops its own slot's listeners. This pass reaches slots that are still listening
    // if the step ends without all four beams.
    for (SnapZoneSync* z : Slots())
      if (z) DropListeners(z->Snapped);
  } else if (a.CompletedStepIndex == outro) {
    Fx(sim->m11().chime_sfx);
  }
}

// ---- the outer panels ----

void M11_S2_Installing_Outer_CSG_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  // Both flags must be false before the zones can listen, since PanelSnapped completes as soon as
  // it sees the pair true.
  panelSnapped01 = panelSnapped02 = false;
  InitializeInternalSteps();
}

void M11_S2_Installing_Outer_CSG_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M11_S2_Installing_Outer_CSG_Panels::SpawnOuterCSGPanels() {
  const VandryReactor_Module_11& s = *sim;
  // Only the first two entries are used. Both panels are shown and locked before the sound and the
  // animation begin, so neither can be taken while it is still appearing.
  for (size_t i = 0; i < 2; ++i) {
    SetShown(ObjectOf(Entry(s.csg_panels_intractables, i)), true);
    SetGrab(Entry(s.csg_panels_intractables, i), false);
  }
  Fx(s.m11().introduction_sfx);
  for (size_t i = 0; i < 2; ++i) SpawnAnimation(ObjectOf(Entry(s.csg_panels_intractables, i)));
}

void M11_S2_Installing_Outer_CSG_Panels::SetCSGPanelsInteractable() {
  for (size_t i = 0; i < 2; ++i) {
    InteractableEventSync* panel = Entry(sim->csg_panels_intractables, i);
    SetGrab(panel, true);
    ListenForGrabSound(panel);
  }
}

void M11_S2_Installing_Outer_CSG_Panels::SpawnOuterCSGPanelSnapzones() {
  using Self = M11_S2_Installing_Outer_CSG_Panels;
  for (size_t i = 0; i < 2; ++i) SetShown(ObjectOf(Entry(sim->csg_panels_snapzones, i)), true);
  // Each handler stands for a fixed index: entry 0 reports panel 0 and entry 1 reports panel 1.
  // The zones are shown first and pulse last, through HighlightSnapzones.
  if (SnapZoneSync* z = Entry(sim->csg_panels_snapzones, 0)) z->Snapped.Add(this, &Self::OnCSGPanel01Snapped);
  if (SnapZoneSync* z = Entry(sim->csg_panels_snapzones, 1)) z->Snapped.Add(this, &Self::OnCSGPanel02Snapped);
  HighlightSnapzones();
}

void M11_S2_Installing_Outer_CSG_Panels::HighlightSnapzones() {
  for (size_t i = 0; i < 2; ++i) Pulse(Entry(sim->csg_panels_snapzone_highlighters, i));
}

void M11_S2_Installing_Outer_CSG_Panels::HighlightCSGPanels() {
  for (size_t i = 0; i < 2; ++i) Pulse(HighlighterOn(ObjectOf(Entry(sim->csg_panels_intractables, i))));
  Fx(sim->m11().blinking_sfx);
}

Routine M11_S2_Installing_Outer_CSG_Panels::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  if (step == installing_outer_CSG_panels) {
    co_await Say(s, m11.Standard_CSG_VO7);
    // Voice doesn't hold the routine, so the panels appear while VO8 is spoken. The wait of the
    // clip's length then keeps them locked and the zones hidden until the sentence is over.
    Voice(s, m11.Standard_CSG_VO8);
    SpawnOuterCSGPanels();
    co_await Wait(LengthMs(m11.Standard_CSG_VO8));
    SetCSGPanelsInteractable();
    SpawnOuterCSGPanelSnapzones();
    HighlightCSGPanels();
  } else if (step == autoinstall) {
    co_await Say(s, m11.Standard_CSG_VO9);
    // This runs alongside the next line and calls Complete itself after 2000 ms, which is why the
    // branch has no Complete of its own.
    AutoplaceOuterCSGPanels();
    // Said over the placement; it may still be heard when the next step begins.
    Voice(s, m11.Standard_CSG_VO10);
  }
}

// All tidying happens at the snap; only the flag waits a second. Panels placed at 0 and 0.4 s are
// counted at 1 and 1.4 s, and the second count completes the step.
Routine M11_S2_Installing_Outer_CSG_Panels::PanelSnapped(size_t panel, Node* snapped) {
  VandryReactor_Module_11& s = *sim;
  InteractableEventSync* own = Entry(s.csg_panels_intractables, panel);
  SnapZoneSync* place = Entry(s.csg_panels_snapzones, panel);
  if (!snapped) snapped = ObjectOf(own);
  Fx(s.m11().object_placed_sfx);
  Stop(HighlighterOn(snapped));
  SetGrab(SyncOf(snapped), false);
  OwnColliderOff(snapped);
  FirstColliderOff(ObjectOf(place));
  Stop(FirstHighlighterIn(ObjectOf(place)));
  if (place) DropListeners(place->Snapped);
  StopGrabSound(own);
  co_await Wait(1000);
  (panel == 0 ? panelSnapped01 : panelSnapped02) = true;
  if (panelSnapped01 && panelSnapped02) Complete();
}

Routine M11_S2_Installing_Outer_CSG_Panels::AutoplaceOuterCSGPanels() {
  VandryReactor_Module_11& s = *sim;
  // The pointers are looked up once and kept across the wait, so the same two panels that start
  // pulsing are the ones that stop.
  Node* panels[] = {Entry(s.outer_csg_panels_autoplaced, 0), Entry(s.outer_csg_panels_autoplaced, 1)};
  for (Node* p : panels) SetShown(p, true);
  Fx(s.m11().introduction_sfx);
  for (Node* p : panels) SpawnAnimation(p);
  for (Node* p : panels) Pulse(HighlighterOn(p));
  co_await Wait(2000);
  for (Node* p : panels) Stop(HighlighterOn(p));
  Complete();
}

void M11_S2_Installing_Outer_CSG_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The condition governs only the loop; the chime below plays after either internal step. The
  // loop takes the whole list, not just the two zones that were armed.
  if (a.CompletedStepIndex == installing_outer_CSG_panels)
    for (const Ref<SnapZoneSync>& z : sim->csg_panels_snapzones)
      if (SnapZoneSync* zone = z.tryGet()) DropListeners(zone->Snapped);
  Fx(sim->m11().chime_sfx);
}

// ---- the inner panels ----

void M11_S3_Installing_Inner_CSG_Panels::OnEnter() {
  StepScriptBase::OnEnter();
  panel_0_snapped = panel_1_snapped = false;
  // reported_ is set at the snap and the panel flags a second later, so both pairs need clearing.
  // A reported_ entry left true would make PanelSnapped return at once, and that panel would never
  // be counted.
  reported_[0] = reported_[1] = false;
  InitializeInternalSteps();
}

void M11_S3_Installing_Inner_CSG_Panels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M11_S3_Installing_Inner_CSG_Panels::SpawnInnerCSGPanels() {
  const VandryReactor_Module_11& s = *sim;
  for (size_t i = 0; i < 2; ++i) {
    SetShown(ObjectOf(Entry(s.inner_csg_panels, i)), true);
    SetGrab(Entry(s.inner_csg_panels, i), false);
  }
  for (size_t i = 0; i < 2; ++i) SpawnAnimation(ObjectOf(Entry(s.inner_csg_panels, i)));
  Fx(s.m11().introduction_sfx);
}

void M11_S3_Installing_Inner_CSG_Panels::SpawnInnerCSGPanelSnapzones() {
  using Self = M11_S3_Installing_Inner_CSG_Panels;
  const VandryReactor_Module_11& s = *sim;
  for (size_t i = 0; i < 2; ++i) SetShown(ObjectOf(Entry(s.inner_csg_panel_snapzones, i)), true);
  for (size_t i = 0; i < 2; ++i) Pulse(Entry(s.inner_csg_panel_snapzone_highlighters, i));
  Fx(s.m11().blinking_sfx);
  // The zones start listening before HighlightInnerCSGPanels enables grab, so no panel can reach a
  // zone that has no handler.
  if (SnapZoneSync* z = Entry(s.inner_csg_panel_snapzones, 0)) z->Snapped.Add(this, &Self::OnPanel0Snapped);
  if (SnapZoneSync* z = Entry(s.inner_csg_panel_snapzones, 1)) z->Snapped.Add(this, &Self::OnPanel1Snapped);
}

void M11_S3_Installing_Inner_CSG_Panels::HighlightInnerCSGPanels() {
  for (size_t i = 0; i < 2; ++i) {
    InteractableEventSync* panel = Entry(sim->inner_csg_panels, i);
    Pulse(HighlighterOn(ObjectOf(panel)));
    ListenForGrabSound(panel);
    SetGrab(panel, true);
  }
}

Routine M11_S3_Installing_Inner_CSG_Panels::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  if (step == installing_inner_CSG_panel) {
    co_await Wait(500);
    co_await Say(s, m11.Standard_CSG_VO11);
    SpawnInnerCSGPanels();
    // Say holds the routine here, so the panels are visible but locked, and their places hidden,
    // until VO12 has ended.
    co_await Say(s, m11.Standard_CSG_VO12);
    SpawnInnerCSGPanelSnapzones();
    HighlightInnerCSGPanels();
  } else if (step == autoplace) {
    co_await Say(s, m11.Standard_CSG_VO13);
    // Runs in parallel with this branch and completes the step 1000 + 3000 = 4000 ms after it
    // starts. VO14 begins at 1000 ms, which leaves it 3 s before the completion; changing one set
    // of waits shifts this overlap.
    AutoPlacePanels();
    co_await Wait(1000);
    Voice(s, m11.Standard_CSG_VO14);
  }
}

// The handler waits first and tidies up afterwards; the panel keeps its grab until both places
// are filled. A place is reported once: a panel taken out and put back within the second after
// its snap is left to the first report's tidy-up.
Routine M11_S3_Installing_Inner_CSG_Panels::PanelSnapped(size_t panel, Node* snapped) {
  using Self = M11_S3_Installing_Inner_CSG_Panels;
  VandryReactor_Module_11& s = *sim;
  if (reported_[panel]) co_return;
  // Set before the first wait, because the zone's handler stays registered for the whole second
  // and a repeated snap must be turned away meanwhile.
  reported_[panel] = true;
  InteractableEventSync* own = Entry(s.inner_csg_panels, panel);
  SnapZoneSync* place = Entry(s.inner_csg_panel_snapzones, panel);
  if (!snapped) snapped = ObjectOf(own);
  Fx(s.m11().object_placed_sfx);
  co_await Wait(1000);
  (panel == 0 ? panel_0_snapped : panel_1_snapped) = true;
  Stop(HighlighterOn(snapped));
  OwnColliderOff(snapped);
  FirstColliderOff(ObjectOf(place));
  StopAndHide(FirstHighlighterIn(ObjectOf(place)));
  if (place) place->Snapped.Remove(this, panel == 0 ? &Self::OnPanel0Snapped : &Self::OnPanel1Snapped);
  StopGrabSound(own);
  // This panel's own flag was set just above, so testing the other one is enough. The first panel
  // to finish finds false and leaves the completion to the second.
  if ((panel == 0 ? panel_1_snapped : panel_0_snapped)) Complete();
}

Routine M11_S3_Installing_Inner_CSG_Panels::AutoPlacePanels() {
  VandryReactor_Module_11& s = *sim;
  Fx(s.m11().introduction_sfx);
  // Unlike the outer panels, this takes as many as the scene lists. The loop calls SetActive on
  // each pointer without a test, so it relies on Objects to return no null entries.
  const std::vector<Node*> panels = Objects(s.autoplaced_inner_csg_panels);
  for (Node* p : panels) {
    p->SetActive(true);
    Pulse(HighlighterOn(p));
    SpawnAnimation(p);
  }
  co_await Wait(1000);
  for (Node* p : panels) Stop(HighlighterOn(p));
  co_await Wait(3000);
  Complete();
}

void M11_S3_Installing_Inner_CSG_Panels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The chime after the loop is outside the condition, so it follows the automatic placement too.
  if (a.CompletedStepIndex == installing_inner_CSG_panel)
    for (size_t i = 0; i < 2; ++i) SetGrab(Entry(sim->inner_csg_panels, i), false);
  Fx(sim->m11().chime_sfx);
}

// ---- the panels' wipe and the gaskets ----

void M11_S4_Installing_Gaskets::SpawnAnimation(Node* object) {
  // The resting position and scale are read before the object is changed, and become the targets
  // of the two tweens. An object at height 1 starts at 1.5 with scale 0, grows for 3.5 s, then
  // sinks to 1 over another 3.5 s, 7 s in all. The call returns at once. Calling it again while it
  // runs would record the half-way values as the resting ones.
  if (!object) return;
  const Vec3 p = object->localPosition();
  const Vec3 s = object->localScale();
  object->SetLocalPosition(p + Vec3(0, 0.5f, 0));
  object->SetLocalScale(Vec3(0));
  Tweens& tw = TweensOf(*object);
  tw.Scale(*object, s, 3.5).BindTo(*object).OnDone([object, p, &tw] {
    tw.Move(*object, p, 3.5, Coords::Local).BindTo(*object);
  });
}

void M11_S4_Installing_Gaskets::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M11_S4_Installing_Gaskets::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M11_S4_Installing_Gaskets::SpawnCleaningCloth() {
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  Node* n = ObjectOf(cloth);
  SetShown(n, true);
  Fx(sim->m11().introduction_sfx);
  // Has to be read before SpawnAnimation sets the scale to 0; ClothGrabbed restores this value,
  // and a later reading would leave the cloth at no size.
  if (n) clothScale_ = n->localScale();
  SpawnAnimation(n);
  SetGrab(cloth, false);
}

Routine M11_S4_Installing_Gaskets::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == cleaning_panels_grab_cloth) {
    co_await Say(*sim, m11.Standard_CSG_VO15, 1000);
    co_await Say(s, m11.Standard_CSG_VO16);
    SpawnCleaningCloth();
    Voice(s, m11.Standard_CSG_VO17);
    // Grab comes on half a second into the cloth's 3.5 s of growth, so a trainee can take it while
    // it is still small. ClothGrabbed deals with that case.
    co_await Wait(500);
    Show(s.dirtHandler);
    Show(s.progressCircle);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    SetGrab(cloth, true);
    if (cloth) {
      ListenForGrabSound(cloth);
      cloth->Grabbed.Add(this, &M11_S4_Installing_Gaskets::OnClothGrabbed);
    }
  } else if (step == cleaning_panels_clean_dirt) {
    // The pulse runs on its own, so wiping counts from the start of this internal step and not
    // after the highlight's 3 s.
    HighlightDirt();
    ListenForWipe(*this, s.dirtHandler.tryGet(), &M11_S4_Installing_Gaskets::OnCLeaningDone);
  } else if (step == installing_gaskets) {
    // Two rounds of three kinds: index 0 of each, introduced by voice, then index 1 of each with
    // no words. The 6000 ms after each call outlast SpawnGasket's 3000 + 2000 ms, so one gasket's
    // placement sound is heard before the next appears.
    co_await Say(*sim, m11.Standard_CSG_VO18, 1000);
    co_await Say(s, m11.Standard_CSG_VO19);
    Spawn_OuterGaskets(0);
    co_await Wait(6000);
    co_await Say(s, m11.Standard_CSG_VO20);
    Spawn_GasketsBetweenBeams(0);
    co_await Wait(6000);
    co_await Say(s, m11.Standard_CSG_VO21);
    Spawn_GasketsBetweenPanels(0);
    co_await Wait(6000);
    Spawn_OuterGaskets(1);
    co_await Wait(6000);
    Spawn_GasketsBetweenBeams(1);
    co_await Wait(6000);
    Spawn_GasketsBetweenPanels(1);
    co_await Wait(6000);
    // A gasket moves for 3.5 + 3.5 = 7 s, longer than the 6 s above. These two extra seconds make
    // 8, so the last one has settled before the step completes.
    co_await Wait(2000);
    Complete();
  } else if (step == outro) {
    co_await Say(s, m11.Standard_CSG_VO22);
    Complete();
  }
}

// The first grab, here or on another device. The cloth may still be growing and settling: that
// motion ends where the hand has it, at its full size.
Routine M11_S4_Installing_Gaskets::ClothGrabbed() {
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  if (cloth) {
    // Dropped at the first grab, so taking the cloth again can't call Complete a second time and
    // skip the wiping.
    DropListeners(cloth->Grabbed);
    Node& n = cloth->node();
    TweensOf(n).StopAll(n);
    // Stopping the growth alone would leave the cloth at whatever size it had reached when taken.
    n.SetLocalScale(clothScale_);
  }
  co_await Wait(500);
  Complete();
}

Routine M11_S4_Installing_Gaskets::HighlightDirt() {
  for (const Ref<ObjectHighlighter>& h : sim->dirt_highlighters) Pulse(h.tryGet());
  // The dirt pulses for 3 s before FillDirtMaterials gets the same list. Callers don't wait for
  // this.
  co_await Wait(3000);
  FillDirtMaterials(sim->dirt_highlighters);
}

void M11_S4_Installing_Gaskets::OnCLeaningDone() {
  VandryReactor_Module_11& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (cloth) DropListeners(cloth->Grabbed);
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &M11_S4_Installing_Gaskets::OnCLeaningDone);
  // The cloth leaves the hand before it is hidden, so the trainee isn't left holding an invisible
  // object.
  ReleaseFromHand(cloth);
  Hide(s.dirtHandler);
  SetShown(ObjectOf(cloth), false);
  Hide(s.progressCircle);
  for (const Ref<ObjectHighlighter>& h : s.dirt_highlighters) StopAndHide(h.tryGet());
  Complete();
}

Routine M11_S4_Installing_Gaskets::SpawnGasket(const std::vector<Ref<Node>>& list, size_t index) {
  VandryReactor_Module_11& s = *sim;
  // Looked up before the first wait, so the list reference isn't used once the routine has been
  // suspended; only the gasket pointer is. The glow ends at 3 s and the placement sound comes at 5
  // s.
  Node* gasket = Entry(list, index);
  Fx(s.m11().introduction_sfx);
  SetShown(gasket, true);
  Pulse(HighlighterOn(gasket));
  SpawnAnimation(gasket);
  co_await Wait(3000);
  Stop(HighlighterOn(gasket));
  co_await Wait(2000);
  Fx(s.m11().object_placed_sfx);
}

void M11_S4_Installing_Gaskets::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == cleaning_panels_clean_dirt) {
    // OnCLeaningDone has already done this after a normal wipe. Here it also covers a completion
    // that came some other way, so a late wipe can't complete a following step.
    StopListeningForWipe(*this, sim->dirtHandler.tryGet(), &M11_S4_Installing_Gaskets::OnCLeaningDone);
    Fx(sim->m11().chime_sfx);
  } else if (a.CompletedStepIndex == installing_gaskets) {
    Fx(sim->m11().chime_sfx);
  }
}

// ---- the final clean-up ----

void M11_S5_Final_Cleanup::OnEnter() {
  StepScriptBase::OnEnter();
  // Runs before the internal steps start, so the dirt objects are switched on before the first
  // line is spoken; HighlightDirt only makes them pulse later.
  SpawnDirt();
  InitializeInternalSteps();
}

void M11_S5_Final_Cleanup::SpawnDirt() {
  for (const Ref<ObjectHighlighter>& h : sim->dirt_highlighters2) Show(h);
}

void M11_S5_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M11_S5_Final_Cleanup::Run(int step) {
  VandryReactor_Module_11& s = *sim;
  const Module11_Sound& m11 = s.m11();
  InteractableEventSync* cloth = s.cloth_s5.tryGet();
  if (step == final_cleanup_grab_cloth) {
    co_await Say(s, m11.Standard_CSG_VO23);
    Show(s.s5_cleaning_parent);
    SetShown(ObjectOf(cloth), true);
    // The cloth is locked while it grows and VO24 is spoken. Grab is enabled together with the
    // progress circle, the blinking sound and the dirt's pulse.
    SetGrab(cloth, false);
    Fx(m11.introduction_sfx);
    ScaleIn(ObjectOf(cloth), 2.5);
    co_await Say(s, m11.Standard_CSG_VO24);
    Show(s.progressCircle2);
    SetGrab(cloth, true);
    Fx(m11.blinking_sfx);
    // The pulse starts while the cloth is still waiting to be taken, whereas the gasket step
    // starts it after the grab.
    HighlightDirt();
    if (cloth) {
      ListenForGrabSound(cloth);
      cloth->Grabbed.Add(this, &M11_S5_Final_Cleanup::OnClothGrabbed);
    }
    Pulse(HighlighterOn(ObjectOf(cloth)));
  } else if (step == final_cleanup_clean) {
    ListenForWipe(*this, s.s5_cleaning_parent.tryGet(), &M11_S5_Final_Cleanup::onCleaningDone);
  } else if (step == outro) {
    co_await Say(s, m11.Standard_CSG_VO25);
    // The completion screen opens between the two closing lines, so VO26 is spoken with it already
    // open.
    if (PersistentMenuHandler* m = s.PersistentMenu.tryGet()) m->OpenCompletionScreen();
    co_await Say(s, m11.Standard_CSG_VO26);
    Complete();
  }
}

Routine M11_S5_Final_Cleanup::HighlightDirt() {
  for (const Ref<ObjectHighlighter>& h : sim->dirt_highlighters2) Pulse(h.tryGet());
  co_await Wait(3000);
  FillDirtMaterials(sim->dirt_highlighters2);
}

// Removes just this handler, so PlayGrabSFX stays registered and later pick-ups still sound. Left
// in place, a second grab during the wipe would call Complete and end the cleaning early.
void M11_S5_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  if (InteractableEventSync* cloth = sim->cloth_s5.tryGet())
    cloth->Grabbed.Remove(this, &M11_S5_Final_Cleanup::OnClothGrabbed);
  Complete();
}

// Stops the listeners and the glow, then completes. Taking the cloth away and hiding the cleaning
// area are left to OnInternalStepComplete, which runs however the step ends.
void M11_S5_Final_Cleanup::onCleaningDone() {
  VandryReactor_Module_11& s = *sim;
  StopListeningForWipe(*this, s.s5_cleaning_parent.tryGet(), &M11_S5_Final_Cleanup::onCleaningDone);
  if (InteractableEventSync* cloth = s.cloth_s5.tryGet()) DropListeners(cloth->Grabbed);
  for (const Ref<ObjectHighlighter>& h : s.dirt_highlighters2) StopAndHide(h.tryGet());
  Complete();
}

void M11_S5_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != final_cleanup_clean) return;
  VandryReactor_Module_11& s = *sim;
  StopListeningForWipe(*this, s.s5_cleaning_parent.tryGet(), &M11_S5_Final_Cleanup::onCleaningDone);
  InteractableEventSync* cloth = s.cloth_s5.tryGet();
  // The hand lets go first, then grab is switched off so the cloth can't be picked up again, and
  // last the area is hidden.
  ReleaseFromHand(cloth);
  SetGrab(cloth, false);
  Hide(s.s5_cleaning_parent);
  Fx(s.m11().chime_sfx);
}

}  // namespace mw

// Registers the sound bank, the sim and the seven step classes; a new step class in this module
// needs its own line here.
MW_REGISTER(mw::Module11_Sound)
MW_REGISTER(mw::VandryReactor_Module_11)
MW_REGISTER(mw::Start_Module_11)
MW_REGISTER(mw::M11_S0_Introduction)
MW_REGISTER(mw::M11_S1_Installing_Main_Beams)
MW_REGISTER(mw::M11_S2_Installing_Outer_CSG_Panels)
MW_REGISTER(mw::M11_S3_Installing_Inner_CSG_Panels)
MW_REGISTER(mw::M11_S4_Installing_Gaskets)
MW_REGISTER(mw::M11_S5_Final_Cleanup)
