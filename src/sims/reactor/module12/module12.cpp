/*
 * Runs the Vesk tray work as a chain of step scripts on one sim object. Entering a step sets up
 * its internal steps, and each of these goes to Run, a coroutine that paces voice-overs, spawns
 * and waits. Parts the trainees place are shown with their grab off, offered by OfferParts, taken
 * by a snap zone and counted; the second snap calls Complete. Auto-placed parts are followed by a
 * fixed wait before Complete instead. Those waits and the tween lengths are separate numbers, so a
 * change to one means checking the other.
 */
#include "sims/reactor/module12/module12.h"

#include "engine/animation/tween.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "interaction/player_rig.h"

namespace mw {

using namespace reactor;

namespace {
// The collider on the object itself, off.
void OwnColliderOff(Node* o) {
  if (Collider* c = o ? o->GetComponent<Collider>() : nullptr) c->SetEnabled(false);
}
// Turns off the component and not the node, so the object stays visible. A null object or one
// without the component is passed over.
void InteractableOff(Node* o) {
  if (Interactable* i = o ? o->GetComponent<Interactable>() : nullptr) i->SetEnabled(false);
}
}  // namespace

// ---- the sim ----

void VandryReactor_Module12::SpawnInteractable(const std::vector<Ref<InteractableEventSync>>& parts) {
  Effect(*this, m12().introduction_sfx);
  for (const Ref<InteractableEventSync>& p : parts) {
    SetShown(ObjectOf(p.tryGet()), true);
    Animate(ObjectOf(p.tryGet()), false);
    SetGrab(p.tryGet(), false);
  }
}

// Grows the object from nothing to scale 1 in 2.5 s, whatever scale it had, so it suits objects
// whose proper local scale is 1. With autoPlace the drop into place follows when the growth ends.
// Steps 1, 3 and 4 have an Animate of their own with other times and lifts; inside them a plain
// Animate call means theirs.
void VandryReactor_Module12::Animate(Node* object, bool autoPlace) {
  if (!object) return;
  object->SetLocalScale(Vec3(0));
  TweensOf(*object)
      .Scale(*object, Vec3(1), 2.5)
      .OnDone([this, object, autoPlace] {
        if (autoPlace) AutoPlaceAnimation(object);
      })
      .BindTo(*object);
}

// The object must already stand at its final place, since that height is read here as the target.
// With y at 1.2 it is raised to 1.7 and sinks back to 1.2 in 2.5 s. Its highlight goes out on
// arrival.
void VandryReactor_Module12::AutoPlaceAnimation(Node* object) {
  if (!object) return;
  const Vec3 p = object->position();
  object->SetPosition(Vec3(p.x, p.y + 0.5f, p.z));
  TweensOf(*object)
      .MoveAxis(*object, Axis::Y, p.y, 2.5)
      .OnDone([object] { Stop(HighlighterOn(object)); })
      .BindTo(*object);
}

void VandryReactor_Module12::SetCollider(Node* object, bool on) {
  if (on)
    CheckColliderON(object);
  else
    CheckColliderOFF(object);
}

void VandryReactor_Module12::PlayGrabSFX(Ref<Interactor>) { Effect(*this, grabbed_sfx); }

// ---- what every step shares ----

WaitMs Module12Step::SayTeleport() {
  Voice(*sim, sim->teleport_vo);
  return WaitMs{static_cast<int64_t>(LengthSeconds(sim->teleport_vo) * 1200.0)};
}

// Without an environment manager this does nothing. The set has to go with the spot the players
// are sent to: 0 goes with TraineeSpawnPointsForReactor1, 2 with TraineeSpawnPointsForReactor2 and
// 1 with TraineeSpawnPointsForReactor3, so the numbers do not follow the names of the lists.
void Module12Step::Floor(int set) {
  if (ModuleEnvironmentManager* env = ModuleEnvironmentManager::Instance()) env->SetSurfaceCollider(11, set);
}

// Anyone who is not a trainee in a session goes to the trainer's node; a trainee gets a spot from
// the list.
void Module12Step::MultiplayerTeleporter(Node* trainer, const std::vector<Ref<Node>>& trainees) {
  TeleporterToPosition(*sim, IsSessionTrainee() ? TraineeSpot(trainees) : trainer);
}

// This and the two lookups below give null both for an index past the end and for an empty
// reference, so scene lists may be short, but callers must test the result before they use it.
InteractableEventSync* Module12Step::PartAt(const Parts& parts, size_t i) {
  return i < parts.size() ? parts[i].tryGet() : nullptr;
}
SnapZoneSync* Module12Step::ZoneAt(const Zones& zones, size_t i) {
  return i < zones.size() ? zones[i].tryGet() : nullptr;
}
ObjectHighlighter* Module12Step::GhostAt(const Ghosts& ghosts, size_t i) {
  return i < ghosts.size() ? ghosts[i].tryGet() : nullptr;
}

// Shows every zone in the list and pulses every ghost. It adds no listeners, so callers hook up
// Snapped before they come here.
void Module12Step::OpenZones(const Zones& zones, const Ghosts& ghosts) {
  for (const Ref<SnapZoneSync>& z : zones) SetShown(ObjectOf(z.tryGet()), true);
  for (const Ref<ObjectHighlighter>& g : ghosts) Pulse(g.tryGet());
}

// The counterpart of spawning: it turns the grab on, pulses the part and adds the sim's grab
// sound. That listener stays on the part until a snap handler takes it off.
void Module12Step::OfferParts(const Parts& parts) {
  for (const Ref<InteractableEventSync>& r : parts) {
    InteractableEventSync* p = r.tryGet();
    if (!p) continue;
    SetGrab(p, true);
    Pulse(HighlighterOn(ObjectOf(p)));
    p->Grabbed.Add(sim.tryGet(), &VandryReactor_Module12::PlayGrabSFX);
  }
}

// ---- the start ----

void M12_Start::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M12_Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Module12& s = *sim;
  // No wait, no waiting screen: the start button listens before the step's entry returns.
  StartSetup setup{s.SafetyGuidelineMenu.tryGet(),
                   s.MenuPositionOne.tryGet(),
                   s.TraineeLobbySpawnTansform.tryGet(),
                   s.TrainerTopPosition.tryGet(),
                   &s.TraineeSpawnPointsforLobby,
                   s.StartButtonForTrainer.tryGet(),
                   nullptr,
                   0};
  setup.logRole = true;
  setup.positionOnly = true;
  setup.soloLog = "else";
  setup.sessionLog = "inside";
  reactor::StartStep(*this, s, setup);
}

void M12_Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

// Only the start button goes: this module shows no menu icons when it starts.
void M12_Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Completing is reported for the internal step by number, so the button is hidden just for the
  // one that showed it.
  if (a.CompletedStepIndex == InternalStepOne) Hide(sim->StartButtonForTrainer);
}

// ---- the introduction ----

void M12_S0_Introduction::OnEnter() { Enter(); }

// InitializeInternalSteps comes before the first wait, so the Introduction branch of Run starts
// while the teleport's voice-over is still playing. From there the two routines run side by side,
// and Run waits out the same clip length by itself.
Routine M12_S0_Introduction::Enter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module12& s = *sim;
  co_await SayTeleport();
  Floor(0);
  // The reactor:: prefix is needed: the plain name would find the member of Module12Step, which
  // hides the shared function and takes no sim.
  reactor::MultiplayerTeleporter(s, s.TrainerLobbySpawnTansform.tryGet(), s.TraineeSpawnPointsForReactor1);
  // Into the tray the menu keeps the turn it was given in the lobby.
  PlacePositionAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
}

void M12_S0_Introduction::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M12_S0_Introduction::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  PersistentMenuHandler* menu = s.PersistentMenu.tryGet();
  if (step == Introduction) {
    if (menu) {
      menu->node().SetActive(true);
      menu->BackToSteps();
    }
    // The teleport's own voice-over is heard out first; the introduction follows the teleport.
    co_await Wait(LengthSeconds(s.teleport_vo) * 1200.0);
    co_await Say(*sim, m.Standard_Vesk_Tray_VO1, 1000);
    co_await Say(s, m.Standard_Vesk_Tray_VO2);
    // The checklist stays open for six seconds, then the menu is put back on the steps before the
    // step completes.
    if (menu) menu->OpenSafetyChecklist();
    co_await Wait(6000);
    if (menu) menu->BackToSteps();
    Effect(s, m.chime_sfx);
    Complete();
  } else if (step == Outro) {
    co_await Say(*sim, m.Standard_Vesk_Tray_VO3, 1000);
    Voice(s, m.chime_sfx);
    co_await Wait(500);
    Complete();
  }
}

// ---- the main beams, closing plates and tape gaskets ----

void M12_S1_Installation_Main_Beams_and_Closing_Plates::OnEnter() {
  StepScriptBase::OnEnter();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  // Starts the count afresh on each entry, since the step completes exactly when the count reaches
  // 2. It must come before the internal steps are set up.
  snapped_beam_count = 0;
  InitializeInternalSteps();
}

void M12_S1_Installation_Main_Beams_and_Closing_Plates::OnInternalStepEnter(InternalStepsHandler&,
                                                                            const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M12_S1_Installation_Main_Beams_and_Closing_Plates::OnInternalStepComplete(InternalStepsHandler&,
                                                                               const CompleteStepArgs& a) {
  // The beams and the outro finish without a chime; just the two auto-placed additions sound one.
  if (a.CompletedStepIndex == Add_Closing_Plates || a.CompletedStepIndex == Add_Tape_Gaskets)
    Effect(*sim, sim->m12().chime_sfx);
}

Routine M12_S1_Installation_Main_Beams_and_Closing_Plates::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  if (step == Installing_Mainbeams) {
    co_await Say(*sim, m.Standard_Vesk_Tray_VO4, 1000);
    SpawnMainBeams();
    StartReminder(s, m.Standard_Vesk_Tray_VO5, 0, 10);
    // Holds the beams back for the length of the reminder's clip. They were spawned with the grab
    // off and become grabbable in HighlightMainBeams, straight after this wait.
    co_await Wait(LengthMs(m.Standard_Vesk_Tray_VO5));
    HighlightMainBeams();
    SpawnMainBeamSnapzones();
    // Nothing here completes the internal step. Run ends, and the second call of BeamSnapped moves
    // the work on.
    Effect(s, m.blinking_sfx);
  } else if (step == Add_Closing_Plates || step == Add_Tape_Gaskets) {
    // The two additions share their timing and differ in the voice-over and in what is placed, so
    // one flag chooses both.
    const bool plates = step == Add_Closing_Plates;
    co_await Wait(1000);
    co_await Say(s, plates ? m.Standard_Vesk_Tray_VO6 : m.Standard_Vesk_Tray_VO7);
    if (plates)
      PlaceClosingPlates();
    else
      PlaceTapeGaskets();
  } else if (step == Outro) {
    co_await Say(s, m.Standard_Vesk_Tray_VO8);
    Complete();
  }
}

void M12_S1_Installation_Main_Beams_and_Closing_Plates::SpawnMainBeams() {
  Effect(*sim, sim->m12().introduction_sfx);
  for (const Ref<InteractableEventSync>& b : sim->main_beams) {
    SetShown(ObjectOf(b.tryGet()), true);
    SetGrab(b.tryGet(), false);
    Animate(ObjectOf(b.tryGet()), false);
  }
}

void M12_S1_Installation_Main_Beams_and_Closing_Plates::HighlightMainBeams() { OfferParts(sim->main_beams); }

void M12_S1_Installation_Main_Beams_and_Closing_Plates::SpawnMainBeamSnapzones() {
  using Self = M12_S1_Installation_Main_Beams_and_Closing_Plates;
  const Zones& zones = sim->main_beam_snapzones;
  // The handlers cover zones 0 and 1, so just those two are shown. Each zone gets its own handler,
  // which is how BeamSnapped learns the index.
  for (size_t i = 0; i < 2; ++i) SetShown(ObjectOf(ZoneAt(zones, i)), true);
  if (SnapZoneSync* z = ZoneAt(zones, 0)) z->Snapped.Add(this, &Self::OnMainBeam0Snapped);
  if (SnapZoneSync* z = ZoneAt(zones, 1)) z->Snapped.Add(this, &Self::OnMainBeam1Snapped);
  for (const Ref<ObjectHighlighter>& g : sim->main_beam_snapzone_highlighters) Pulse(g.tryGet());
}

// The snapped beam gives way to the installed one, whichever zone took it.
void M12_S1_Installation_Main_Beams_and_Closing_Plates::BeamSnapped(size_t i, Node* o) {
  VandryReactor_Module12& s = *sim;
  SnapZoneSync* zone = ZoneAt(s.main_beam_snapzones, i);
  s.SetCollider(o, false);
  s.SetCollider(ObjectOf(zone), false);
  SetGrabOn(o, false);
  Stop(HighlighterOn(o));
  InteractableOff(o);
  SetShown(o, false);
  SetShown(i == 0 ? s.Main_Beam_00.tryGet() : s.Main_Beam_01.tryGet(), true);
  StopReminder(s);
  Effect(s, s.m12().placement_sfx);
  if (zone) Unhook(zone->Snapped);
  if (InteractableEventSync* beam = PartAt(s.main_beams, i)) Unhook(beam->Grabbed);
  if (Node* z = ObjectOf(zone)) Stop(z->GetComponentInChildren<ObjectHighlighter>(true));
  if (ObjectHighlighter* ghost = GhostAt(s.main_beam_snapzone_highlighters, i)) ghost->node().SetActive(false);
  // Counting comes last, because the second snap completes the internal step; by then the reminder
  // has been stopped and this zone and its ghost are dealt with.
  UpdateSnappedBeamCounter();
}

void M12_S1_Installation_Main_Beams_and_Closing_Plates::UpdateSnappedBeamCounter() {
  // Tests for equality after the increment, so the step completes once, at the change from 1 to 2.
  // A further count would give 3 and complete nothing.
  if (++snapped_beam_count == 2) Complete();
}

// The resting place is read before the lift and captured by the callback. With autoplace and y at
// 1.0, the object jumps to 1.5 while its scale is zero, grows there for 2 s, then sinks to 1.0 in
// another 2 s. Without autoplace it grows where it stands.
void M12_S1_Installation_Main_Beams_and_Closing_Plates::Animate(Node* object, bool autoplace) {
  if (!object) return;
  object->SetLocalScale(Vec3(0));
  const Vec3 p = object->position();
  if (autoplace) object->SetPosition(Vec3(p.x, p.y + 0.5f, p.z));
  TweensOf(*object)
      .Scale(*object, Vec3(1), 2.0)
      .OnDone([object, p, autoplace] {
        if (autoplace) TweensOf(*object).MoveAxis(*object, Axis::Y, p.y, 2.0).BindTo(*object);
      })
      .BindTo(*object);
}

Routine M12_S1_Installation_Main_Beams_and_Closing_Plates::PlaceOnTray(ObjectHighlighter* what) {
  Node* o = what ? &what->node() : nullptr;
  SetShown(o, true);
  Animate(o, true);
  Effect(*sim, sim->m12().introduction_sfx);
  Pulse(what);
  // The growth and the drop take 2 s each, so the wait of 4.5 s leaves half a second at rest
  // before the highlight stops and the step completes.
  co_await Wait(4500);
  Stop(what);
  Complete();
}

// ---- the gasketing of the Vesk panels ----

void M12_S2_Gasketing_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

void M12_S2_Gasketing_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M12_S2_Gasketing_VeskPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs&) {
  // Takes no notice of the index, so both the gasket step and the outro end with a chime.
  Effect(*sim, sim->m12().chime_sfx);
}

Routine M12_S2_Gasketing_VeskPanels::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  if (step == Add_TapeGasket) {
    co_await Wait(2000);
    co_await SayTeleport();
    Floor(2);
    MultiplayerTeleporter(s.trainer_panel_pos.tryGet(), s.TraineeSpawnPointsForReactor2);
    co_await Say(s, m.Standard_Vesk_Tray_VO9);
    // Started but not awaited: the panels grow and pulse for 2 s while this routine waits one
    // second and goes on to the next voice-over.
    PlaceVeskPanels(true);
    co_await Wait(1000);
    co_await Say(s, m.Standard_Vesk_Tray_VO10);
    PlaceGasketsBetweenVeskPanels();
  } else if (step == Outro) {
    co_await Say(s, m.Standard_Vesk_Tray_VO11);
    Complete();
  }
}

// The panels show 1.35 above their place in the tray, where the gaskets can be laid between them.
Routine M12_S2_Gasketing_VeskPanels::PlaceVeskPanels(bool is_inter) {
  Node* panels = sim->vesk_panels_parent.tryGet();
  if (is_inter) {
    Effect(*sim, sim->m12().introduction_sfx);
    SetShown(panels, true);
    ScaleIn(panels, 2.0);
    // The offset is added to the present position, so it must be applied once: from a local y of 0
    // a first call gives 1.35 and a second would give 2.70. The panels stay raised until step 3
    // lowers them with the tray node.
    if (panels) panels->SetLocalPosition(panels->localPosition() + Vec3(0, 1.35f, 0));
    Pulse(HighlighterOn(panels));
    co_await Wait(2000);
  } else {
    co_await Wait(3000);
  }
  Stop(HighlighterOn(panels));
}

Routine M12_S2_Gasketing_VeskPanels::PlaceGasketsBetweenVeskPanels() {
  Node* gaskets = sim->precut_gaskets_parent.tryGet();
  Effect(*sim, sim->m12().introduction_sfx);
  SetShown(gaskets, true);
  const std::vector<Node*> each = ChildrenOf(gaskets);
  for (Node* g : each) {
    Pulse(HighlighterOn(g));
    g->SetLocalScale(Vec3(0));
    const Vec3 p = g->position();
    // The 1.35 matches the lift of the panels in PlaceVeskPanels, and the two have to change
    // together. A gasket placed at y 1.0 rests at 2.35 and starts at 2.55, above the gap it goes
    // into.
    const float rest = p.y + 1.35f;
    g->SetPosition(Vec3(p.x, rest + 0.2f, p.z));
    TweensOf(*g)
        .Scale(*g, Vec3(1), 1.5)
        .OnDone([g, rest] { TweensOf(*g).MoveAxis(*g, Axis::Y, rest, 1.5).BindTo(*g); })
        .BindTo(*g);
  }
  // Covers both tweens exactly: 1.5 s of growth and 1.5 s of descent.
  co_await Wait(3000);
  for (Node* g : ChildrenOf(gaskets)) Stop(HighlighterOn(g));
  Complete();
}

// ---- the installation of the Vesk panels ----

void M12_S3_Installation_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  snapped_veskpanel_count = 0;
  InitializeInternalSteps();
}

void M12_S3_Installation_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M12_S3_Installation_VeskPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // The lowering of the tray passes without a chime; the other internal steps end with one.
  if (a.CompletedStepIndex != Autoplace_VeskPanels) Effect(*sim, sim->m12().chime_sfx);
}

Routine M12_S3_Installation_VeskPanels::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  if (step == Installing_VeskPanels) {
    co_await SayTeleport();
    Floor(0);
    MultiplayerTeleporter(s.TraineeLobbySpawnTansform.tryGet(), s.TraineeSpawnPointsForReactor1);
    co_await Wait(2000);
    co_await Say(*sim, m.Standard_Vesk_Tray_VO12, 1000);
    co_await Say(*sim, m.Standard_Vesk_Tray_VO13, 1000);
    SpawnOuterVeskPanels();
    StartReminder(s, m.Standard_Vesk_Tray_VO14, 0, 10);
    co_await Wait(LengthMs(m.Standard_Vesk_Tray_VO14) + 1000);
    // The zones are shown and listening before HighlightVeskPanels turns the grabs on, so a panel
    // cannot reach a zone that has no handler yet.
    SpawnVeskPanelSnapzones();
    HighlightVeskPanels();
  } else if (step == Autoplace_OuterVeskPanels) {
    co_await Wait(1000);
    co_await Say(s, m.autoplace_vo);
    AutoPlacePanels();
  } else if (step == Autoplace_VeskPanels) {
    // The panels and their gaskets, hung above the tray, go down into it together.
    Node* tray = s.vesk_panel_parent.tryGet();
    // Panels and gaskets become children of the tray node before it moves, so one tween carries
    // both at the same pace. The move ends at local zero after 2.5 s, and the wait leaves half a
    // second more.
    if (Node* n = s.vesk_panels_parent.tryGet(); n && tray) n->SetParent(tray, true);
    if (Node* n = s.precut_gaskets_parent.tryGet(); n && tray) n->SetParent(tray, true);
    if (tray) TweensOf(*tray).Move(*tray, Vec3(0), 2.5).BindTo(*tray);
    co_await Wait(3000);
    Complete();
  } else if (step == Autoplce_RopeGaskets) {
    co_await Wait(1000);
    co_await Say(*sim, m.Standard_Vesk_Tray_VO15, 1000);
    // The routine is not awaited; the wait below runs beside it, and the next voice-over follows
    // once those 3 s are over.
    AutoPlaceRopeGaskets();
    co_await Wait(3000);
    co_await Say(*sim, m.Standard_Vesk_Tray_VO16, 1000);
    Complete();
  }
}

void M12_S3_Installation_VeskPanels::SpawnOuterVeskPanels() {
  Effect(*sim, sim->m12().introduction_sfx);
  for (const Ref<InteractableEventSync>& p : sim->outer_vesk_panels) {
    SetShown(ObjectOf(p.tryGet()), true);
    SetGrab(p.tryGet(), false);
    Animate(ObjectOf(p.tryGet()), false);
  }
}

// The grab sound added here is taken off again panel by panel in PanelSnapped.
void M12_S3_Installation_VeskPanels::HighlightVeskPanels() { OfferParts(sim->outer_vesk_panels); }

void M12_S3_Installation_VeskPanels::SpawnVeskPanelSnapzones() {
  using Self = M12_S3_Installation_VeskPanels;
  const Zones& zones = sim->outer_veskpanel_snapzones;
  if (SnapZoneSync* z = ZoneAt(zones, 0)) z->Snapped.Add(this, &Self::OnPanel0Snapped);
  if (SnapZoneSync* z = ZoneAt(zones, 1)) z->Snapped.Add(this, &Self::OnPanel1Snapped);
  Effect(*sim, sim->m12().blinking_sfx);
  OpenZones(zones, sim->outer_veskpanel_snapzone_highlighters);
}

// The panel stays where it snapped, its grab on but its interactable off: it cannot come out.
void M12_S3_Installation_VeskPanels::PanelSnapped(size_t i, Node* o) {
  VandryReactor_Module12& s = *sim;
  StopReminder(s);
  Effect(s, s.m12().placement_sfx);
  s.SetCollider(o, false);
  OwnColliderOff(o);
  Stop(HighlighterOn(o));
  InteractableOff(o);
  SnapZoneSync* zone = ZoneAt(s.outer_veskpanel_snapzones, i);
  if (zone) Unhook(zone->Snapped);
  // Takes off the sim's grab sound alone, by its exact handler, and leaves other listeners on the
  // event in place.
  if (InteractableEventSync* p = PartAt(s.outer_vesk_panels, i))
    p->Grabbed.Remove(sim.tryGet(), &VandryReactor_Module12::PlayGrabSFX);
  s.SetCollider(ObjectOf(zone), false);
  StopAndHide(GhostAt(s.outer_veskpanel_snapzone_highlighters, i));
  UpdateSnappedPanelCount();
}

void M12_S3_Installation_VeskPanels::UpdateSnappedPanelCount() {
  // As with the beams, equality makes the second snap the one that completes the step; OnEnter has
  // to reset the count for that to hold on a new entry.
  if (++snapped_veskpanel_count == 2) Complete();
}

void M12_S3_Installation_VeskPanels::Animate(Node* object, bool autoPlace) {
  if (!object) return;
  object->SetLocalScale(Vec3(0));
  const Vec3 p = object->position();
  if (autoPlace) object->SetPosition(Vec3(p.x, p.y + 1.0f, p.z));
  TweensOf(*object)
      .Scale(*object, Vec3(1), 2.0)
      .OnDone([object, p, autoPlace] {
        if (autoPlace) TweensOf(*object).MoveAxis(*object, Axis::Y, p.y, 2.0).BindTo(*object);
      })
      .BindTo(*object);
}

Routine M12_S3_Installation_VeskPanels::AutoPlacePanels() {
  Effect(*sim, sim->m12().introduction_sfx);
  // A copy held by the coroutine, so the loop after the wait stops the highlights of the same
  // panels that the first loop started. The wait of 4 s equals growth plus descent.
  const std::vector<Ref<Node>> panels = sim->outer_veskpanel_autoplaced;
  for (const Ref<Node>& r : panels) {
    Node* n = r.tryGet();
    SetShown(n, true);
    Animate(n, true);
    Pulse(HighlighterOn(n));
  }
  co_await Wait(4000);
  for (const Ref<Node>& r : panels) Stop(HighlighterOn(r.tryGet()));
  Complete();
}

Routine M12_S3_Installation_VeskPanels::AutoPlaceRopeGaskets() {
  Node* rope = sim->rope_gaskets_autoplaced.tryGet();
  Effect(*sim, sim->m12().introduction_sfx);
  SetShown(rope, true);
  Pulse(HighlighterOn(rope));
  Animate(rope, true);
  // The pulse ends 3 s in, while the rope gaskets are on their way down; with Animate's two tweens
  // of 2 s they come to rest at 4 s.
  co_await Wait(3000);
  Stop(HighlighterOn(rope));
}

// ---- the securing of the Vesk panels ----

M12_S4_Securing_VeskPanels::TaskData M12_S4_Securing_VeskPanels::Data(Task t) {
  using Self = M12_S4_Securing_VeskPanels;
  VandryReactor_Module12& s = *sim;
  switch (t) {
    case kWedgeStays:
      return {&s.wedge_stays,
              &s.wedge_stays_snapzones,
              &s.wedge_stays_snapzone_highlighters,
              &snapped_wedge_count,
              {&Self::OnWedgeStay0Snapped, &Self::OnWedgeStay1Snapped},
              &Self::UpdateSnappedWedgeCount};
    case kPanelKeys:
      return {&s.split_keys_between_panels,
              &s.split_key_snapzones,
              &s.split_key_snapzone_highlighters,
              &snapped_splitkey_panels,
              {&Self::OnSplitkeyBetweenPanels0Snapped, &Self::OnSplitkeyBetweenPanels1Snapped},
              &Self::UpdateSnappedSplitkeyCount};
    case kBeamKeys:
      return {&s.splitkey_mainbeams,
              &s.splitkey_mainbeam_snapzones,
              &s.splitkey_mainbeam_snapzone_highlighters,
              &mainbeam_splitkey_snapped_count,
              {&Self::OnMainBeamSplitKey0Snapped, &Self::OnMainBeamSplitKey1Snapped},
              &Self::UpdateSnappedMainBeamSplitKeyCount};
    case kRingKeys:
    default:
      return {&s.splitkey_supportring,
              &s.splitkey_supportring_snapzones,
              &s.splitkey_supportring_snapzone_highlighters,
              &supportRing_splitkey_snapped_count,
              {&Self::OnSupportRingSplitKey0Snapped, &Self::OnSupportRingSplitKey1Snapped},
              &Self::Update_SupportRingSplitkey_SnappedCount};
  }
}

void M12_S4_Securing_VeskPanels::OnEnter() {
  StepScriptBase::OnEnter();
  // All four counts start at zero on entry, as each task completes when its own count reaches 2.
  snapped_wedge_count = snapped_splitkey_panels = mainbeam_splitkey_snapped_count = supportRing_splitkey_snapped_count =
      0;
  InitializeInternalSteps();
}

void M12_S4_Securing_VeskPanels::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

void M12_S4_Securing_VeskPanels::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Chimes for even indices, so 0 and 2 sound while 1 and 3 stay silent. The order of the internal
  // steps decides this; one inserted in the middle swaps the sound for those after it.
  if (a.CompletedStepIndex % 2 == 0) Effect(*sim, sim->m12().chime_sfx);
}

Routine M12_S4_Securing_VeskPanels::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  switch (step) {
    case Securing_VeskPanels:
      co_await Wait(1000);
      co_await Say(*sim, m.Standard_Vesk_Tray_VO17, 1000);
      co_await Say(*sim, m.Standard_Vesk_Tray_VO18, 1000);
      SpawnWedgeStays();
      co_await Wait(2000);
      StartReminder(s, m.Standard_Vesk_Tray_VO19, 0, 10);
      co_await Wait(2000);
      SpawnWedgeStaySnapzones();
      HighlightWedgeStays();
      break;
    case Autoplace_Panel_Wedgestays:
      co_await Say(s, m.autoplace_vo);
      for (Node* w : ChildrenOf(s.autoplaced_panel_wedgestay_parent.tryGet())) {
        SetShown(w, true);
        Animate(w, true);
        Pulse(HighlighterOn(w));
      }
      co_await Wait(4000);
      Complete();
      break;
    case Splitkey_Between_Panels:
      co_await Say(*sim, m.Standard_Vesk_Tray_VO20, 1000);
      SpawnSplitKey();
      co_await Say(*sim, m.Standard_Vesk_Tray_VO21, 1000);
      SpawnSplitkeySnapzones();
      HighightSplitkeys();
      break;
    case Autoplace_Between_Panel_Splitkeys:
    // Two internal steps share this body and differ in which pair of parents they use. The braces
    // are required: without them the jump to a later case would pass over the initialisation of
    // the local variables.
    case Autoplace_Mainbeam_Splitkeys: {
      const bool panels = step == Autoplace_Between_Panel_Splitkeys;
      co_await Say(s, m.autoplace_vo);
      Node* plus = (panels ? s.autoplaced_panel_sk_positive_parent : s.autoplaced_mainbeam_sk_positive_parent).tryGet();
      Node* minus =
          (panels ? s.autoplaced_panel_sk_negative_parent : s.autoplaced_mainbeam_sk_negative_parent).tryGet();
      SetShown(plus, true);
      // Keys under the two parents come in from opposite sides along z, hence the separate calls.
      // Each key's highlight is stopped at the end of its own motion, in MainBeamSKZ.
      for (Node* k : ChildrenOf(plus)) {
        MainBeamSKPositiveZ(k);
        Pulse(HighlighterOn(k));
      }
      SetShown(minus, true);
      for (Node* k : ChildrenOf(minus)) {
        MainBeamSKNegativeZ(k);
        Pulse(HighlighterOn(k));
      }
      co_await Wait(4000);
      Complete();
      break;
    }
    case Splitkey_Mainbeam:
      // The speech is started and not awaited, so the keys grow while it plays. The wait after the
      // spawn then makes up the clip's length and one second more.
      Voice(s, m.Standard_Vesk_Tray_VO22);
      SpawnMainbeamSplitkeys();
      co_await Wait(LengthMs(m.Standard_Vesk_Tray_VO22) + 1000);
      StartReminder(s, m.Standard_Vesk_Tray_VO23, 0, 10);
      SpawnMainBeamSplitKeySnapzones();
      HighlightMainBeamSplitKeys();
      break;
    case Splitkey_Supportring:
      co_await SayTeleport();
      MultiplayerTeleporter(s.TraineePositionBelowTray.tryGet(), s.TraineeSpawnPointsForReactor3);
      Floor(1);
      co_await Wait(500);
      co_await Say(*sim, m.Standard_Vesk_Tray_VO24, 1000);
      // Uses the sim's spawner: the keys grow in 2.5 s with the grab off and are offered after the
      // next voice-over.
      s.SpawnInteractable(s.splitkey_supportring);
      co_await Say(*sim, m.Standard_Vesk_Tray_VO25, 1000);
      SpawnSupportringSplitKeySnapzones();
      HighlightSupportringSplitKeys();
      break;
    case Autoplace_Supportring_Splitkeys: {
      co_await Say(s, m.autoplace_vo);
      // Kept in a local list so that the highlights started in this loop can be stopped on the
      // same keys after the wait.
      const std::vector<Node*> keys = ChildrenOf(s.autoplaced_supportring_splitkey_parent.tryGet());
      for (Node* k : keys) {
        SetShown(k, true);
        SupportringSplitkeyAnimate();
        Pulse(HighlighterOn(k));
      }
      co_await Wait(4000);
      for (Node* k : keys) Stop(HighlighterOn(k));
      co_await Wait(1000);
      Complete();
      break;
    }
    default:
      break;
  }
}

// The wedge stays grow with this step's own scale-in, the split keys with the sim's; the parts
// are in the same place either way.
Routine M12_S4_Securing_VeskPanels::SpawnParts(Task t) {
  VandryReactor_Module12& s = *sim;
  const TaskData d = Data(t);
  Effect(s, s.m12().introduction_sfx);
  // Wedge stays and panel keys follow their sound by a second and are full size about 3.5 s after
  // the call; the other kinds begin at once. The grab is turned off only after this pause, so
  // OfferParts must run later than that, or its grab would be switched off again.
  if (t == kWedgeStays || t == kPanelKeys) co_await Wait(1000);
  for (const Ref<InteractableEventSync>& r : *d.parts) {
    Node* n = ObjectOf(r.tryGet());
    SetShown(n, true);
    if (t == kWedgeStays)
      Animate(n, false);
    else
      s.Animate(n, false);
    SetGrab(r.tryGet(), false);
  }
}

void M12_S4_Securing_VeskPanels::SpawnSnapzones(Task t) {
  const TaskData d = Data(t);
  // The 2 is the size of the handler pair in TaskData and also the count at which CountSnap
  // completes. The handlers go on before OpenZones shows the zones.
  for (size_t i = 0; i < 2; ++i)
    if (SnapZoneSync* z = ZoneAt(*d.zones, i)) z->Snapped.Add(this, d.handlers[i]);
  OpenZones(*d.zones, *d.ghosts);
}

void M12_S4_Securing_VeskPanels::SpawnSplitkeySnapzones() {
  Effect(*sim, sim->m12().blinking_sfx);
  SpawnSnapzones(kPanelKeys);
}

// The sound leads and the zones open a second later. The panel keys take SpawnSplitkeySnapzones
// instead, which opens them at once.
Routine M12_S4_Securing_VeskPanels::SpawnSnapzonesLater(Task t) {
  Effect(*sim, sim->m12().blinking_sfx);
  co_await Wait(1000);
  SpawnSnapzones(t);
}

Routine M12_S4_Securing_VeskPanels::HighightSplitkeys() {
  Effect(*sim, sim->m12().blinking_sfx);
  // The zones are already open at this point; the keys themselves become grabbable a second after
  // the sound.
  co_await Wait(1000);
  OfferParts(sim->split_keys_between_panels);
}

// A placed part stays where it snapped with its grab on; its zone and ghost are done.
void M12_S4_Securing_VeskPanels::Snapped(Task t, size_t i, Node* o) {
  VandryReactor_Module12& s = *sim;
  const TaskData d = Data(t);
  Effect(s, s.m12().placement_sfx);
  StopReminder(s);
  s.SetCollider(o, false);
  OwnColliderOff(o);
  Stop(HighlighterOn(o));
  SnapZoneSync* zone = ZoneAt(*d.zones, i);
  // The keys between the panels lose the listeners of the key that came, the others those of
  // the zone's own part.
  InteractableEventSync* grabbed =
      t == kPanelKeys ? (o ? o->GetComponent<InteractableEventSync>() : nullptr) : PartAt(*d.parts, i);
  // The three places that unhook Grabbed differ in order by task, but at most one of them runs for
  // a given snap.
  if (t == kPanelKeys && grabbed) Unhook(grabbed->Grabbed);
  if (zone) Unhook(zone->Snapped);
  if (t != kWedgeStays && t != kPanelKeys && grabbed) Unhook(grabbed->Grabbed);
  s.SetCollider(ObjectOf(zone), false);
  if (t == kWedgeStays && grabbed) Unhook(grabbed->Grabbed);
  StopAndHide(GhostAt(*d.ghosts, i));
  (this->*d.update)();
}

void M12_S4_Securing_VeskPanels::CountSnap(Task t) {
  // Data is asked again here, but its count points at the member, so the increment lasts from one
  // snap to the next.
  if (++*Data(t).count == 2) Complete();
}

// Despite its name, the flag marks the auto-placed wedge stays: those the trainees handle are
// spawned with false and grow where they are. With true the object starts 0.7 above its local
// place, and p, read before the lift, is handed on as the target.
void M12_S4_Securing_VeskPanels::Animate(Node* object, bool wedgestay) {
  if (!object) return;
  object->SetLocalScale(Vec3(0));
  const Vec3 p = object->localPosition();
  if (wedgestay) object->SetLocalPosition(Vec3(p.x, p.y + 0.7f, p.z));
  TweensOf(*object)
      .Scale(*object, Vec3(1), 2.5)
      .OnDone([this, object, p, wedgestay] {
        if (wedgestay) AutoplacedWedgeStay(object, p);
      })
      .BindTo(*object);
}

// In beside its place, across by 0.15, down into the slot and home.
Routine M12_S4_Securing_VeskPanels::AutoplacedWedgeStay(Node* object, Vec3 p) {
  Tweens& tw = TweensOf(*object);
  tw.MoveAxis(*object, Axis::X, p.x + 0.15f, 0.5, Coords::Local).BindTo(*object);
  co_await Wait(500);
  tw.MoveAxis(*object, Axis::Y, p.y, 2.0, Coords::Local)
      .OnDone([object, p] {
        TweensOf(*object).MoveAxis(*object, Axis::X, p.x, 0.5, Coords::Local).BindTo(*object);
        Stop(HighlighterOn(object));
      })
      .BindTo(*object);
}

// The key starts one unit above its place and off to one side by side along z. It grows in 1.5 s
// while it comes down in 2 s, then slides to p.z in 0.5 s: 2.5 s in all, within the 4 s that Run
// waits.
void M12_S4_Securing_VeskPanels::MainBeamSKZ(Node* key, float side) {
  if (!key) return;
  const Vec3 p = key->localPosition();
  key->SetLocalScale(Vec3(0));
  key->SetLocalPosition(Vec3(p.x, p.y + 1.0f, p.z + side));
  Tweens& tw = TweensOf(*key);
  tw.Scale(*key, Vec3(1), 1.5).BindTo(*key);
  tw.MoveAxis(*key, Axis::Y, p.y, 2.0, Coords::Local)
      .OnDone([key, p] {
        TweensOf(*key).MoveAxis(*key, Axis::Z, p.z, 0.5, Coords::Local).BindTo(*key);
        Stop(HighlighterOn(key));
      })
      .BindTo(*key);
}

// The keys' ring turns in by ten degrees while they grow, and back. The rotation's quaternion
// components are taken as Euler angles, so a second run from the turned ring turns it a little
// further before it comes back.
Routine M12_S4_Securing_VeskPanels::SupportringSplitkeyAnimate() {
  Node* ring = sim->autoplaced_supportring_splitkey_parent.tryGet();
  if (!ring) co_return;
  const Quat q = ring->localRotation();
  // From an unturned ring the components are all 0 apart from w, which gives a start at -10
  // degrees about y.
  ring->SetLocalRotation(EulerToQuat(Vec3(q.x, q.y - 10.0f, q.z)));
  for (Node* k : ChildrenOf(ring)) ScaleIn(k, 1.0);
  co_await Wait(500);
  // The target is a local rotation of zero, not the one read above, so the ring ends there
  // whatever it started from. Half a second of pause and one second of turning fit into the 4 s
  // wait in Run.
  TweensOf(*ring).Turn(*ring, Vec3(0), 1.0, Coords::Local, TurnMode::Shortest).BindTo(*ring);
}

// ---- the final clean-up ----

void M12_S5_Final_Cleanup::OnEnter() { Enter(); }

// Run for Grab_Cloth is started by InitializeInternalSteps and goes on beside this routine, which
// is still waiting for the teleport's voice-over.
Routine M12_S5_Final_Cleanup::Enter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  VandryReactor_Module12& s = *sim;
  co_await SayTeleport();
  Floor(0);
  // An empty spawn list is passed on as a null target, because reading element 0 of an empty
  // vector is undefined.
  InstantTeleport(s, s.instantTeleporter.tryGet(), s.spawn_points.empty() ? nullptr : s.spawn_points[0].tryGet());
  MultiplayerTeleporter(s.TrainerLobbySpawnTansform.tryGet(), s.TraineeSpawnPointsForReactor1);
}

void M12_S5_Final_Cleanup::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  Run(a.EnteredStepIndex);
}

Routine M12_S5_Final_Cleanup::Run(int step) {
  VandryReactor_Module12& s = *sim;
  const Module12_Sound& m = s.m12();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  if (step == Grab_Cloth) {
    co_await Wait(2000);
    co_await Say(s, m.Standard_Vesk_Tray_VO27);
    SetShown(ObjectOf(cloth), true);
    ScaleIn(ObjectOf(cloth));
    // The cloth is visible during the next voice-over but can be taken only after it, when the
    // grab is turned on together with the highlight.
    SetGrab(cloth, false);
    co_await Say(s, m.Standard_Vesk_Tray_VO28);
    Pulse(HighlighterOn(ObjectOf(cloth)));
    SetGrab(cloth, true);
    if (cloth) {
      // Two listeners with different lives: the sound stays for each later grab until the wiping
      // is done, while OnClothGrabbed takes itself off at the first grab.
      cloth->Grabbed.Add(sim.tryGet(), &VandryReactor_Module12::PlayGrabSFX);
      cloth->Grabbed.Add(this, &M12_S5_Final_Cleanup::OnClothGrabbed);
    }
  } else if (step == Clean_Dirt) {
    // The dirt is the cleaner's before its surface can be wiped.
    FillDirtMaterials(s.dirt_highlighters);
    Show(s.progress_circle);
    Show(s.dirt_handler);
    for (const Ref<ObjectHighlighter>& h : s.dirt_highlighters) Pulse(h.tryGet());
    ListenForWipe(*this, s.dirt_handler.tryGet(), &M12_S5_Final_Cleanup::OnCleaningDone);
  } else if (step == Outro) {
    if (PersistentMenuHandler* menu = s.PersistentMenu.tryGet()) menu->OpenCompletionScreen();
    co_await Say(*sim, m.Standard_Vesk_Tray_VO29, 1000);
    co_await Say(s, m.Standard_Vesk_Tray_VO30);
    // The module rests here: the completion screen decides what comes next.
  }
}

void M12_S5_Final_Cleanup::OnClothGrabbed(Ref<Interactor>) {
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  // Removed before Complete, so that picking the cloth up again while wiping does not complete
  // another step.
  if (cloth) cloth->Grabbed.Remove(this, &M12_S5_Final_Cleanup::OnClothGrabbed);
  Stop(HighlighterOn(ObjectOf(cloth)));
  Complete();
}

void M12_S5_Final_Cleanup::OnCleaningDone() {
  VandryReactor_Module12& s = *sim;
  if (InteractableEventSync* cloth = s.cleaningCloth.tryGet())
    cloth->Grabbed.Remove(sim.tryGet(), &VandryReactor_Module12::PlayGrabSFX);
  s.world().log().Error("!!!!!!!!OnCleaningDone");
  // The wipe listener goes before the dirt is hidden and before Complete, so this handler is not
  // left on the dirt for the next internal step.
  StopListeningForWipe(*this, s.dirt_handler.tryGet(), &M12_S5_Final_Cleanup::OnCleaningDone);
  Hide(s.dirt_handler);
  Hide(s.progress_circle);
  for (const Ref<ObjectHighlighter>& h : s.dirt_highlighters) Stop(h.tryGet());
  Complete();
}

void M12_S5_Final_Cleanup::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex != Clean_Dirt) return;
  VandryReactor_Module12& s = *sim;
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  // The cloth is released before it is hidden, so no hand is left holding an object that is no
  // longer shown. Complete in OnCleaningDone leads here, after the dirt has been put away.
  ReleaseFromHand(cloth);
  SetShown(ObjectOf(cloth), false);
  s.SetCollider(ObjectOf(cloth), false);
  Effect(s, s.m12().chime_sfx);
}

}  // namespace mw

MW_REGISTER(mw::Module12_Sound)
MW_REGISTER(mw::VandryReactor_Module12)
MW_REGISTER(mw::M12_Start)
MW_REGISTER(mw::M12_S0_Introduction)
MW_REGISTER(mw::M12_S1_Installation_Main_Beams_and_Closing_Plates)
MW_REGISTER(mw::M12_S2_Gasketing_VeskPanels)
MW_REGISTER(mw::M12_S3_Installation_VeskPanels)
MW_REGISTER(mw::M12_S4_Securing_VeskPanels)
MW_REGISTER(mw::M12_S5_Final_Cleanup)
