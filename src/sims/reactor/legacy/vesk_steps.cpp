/*
 * Plays a guided installation as seven step classes, VT_Step0 to VT_Step6, working on objects and
 * sounds held by sim. OnEnter prepares a step and starts its internal steps; Run plays the one it
 * is given as a coroutine of voice lines, effects and waits. An internal step either calls
 * Complete at the end of Run or leaves listeners on grabs, snaps or blends, and a handler
 * completes it later. Steps build on one another: VT_Step2 brings in the panels transparent and
 * not grabbable, and VT_Step3 frees them and gives them their final look.
 */
#include "sims/reactor/legacy/vesk_steps.h"

#include <fmt/format.h>

#include "engine/animation/tween.h"
#include "engine/render/renderer.h"
#include "interaction/player_rig.h"

namespace mw {

using namespace reactor;

namespace {
// A list that is too short and a reference that resolves to nothing both come back as null, so
// callers need a single test.
InteractableEventSync* At(const std::vector<Ref<InteractableEventSync>>& v, size_t i) {
  return i < v.size() ? v[i].tryGet() : nullptr;
}
SnapZoneSync* At(const std::vector<Ref<SnapZoneSync>>& v, size_t i) { return i < v.size() ? v[i].tryGet() : nullptr; }
ObjectHighlighter* At(const std::vector<Ref<ObjectHighlighter>>& v, size_t i) {
  return i < v.size() ? v[i].tryGet() : nullptr;
}
// Shown and grown to full size from the scale it has.
void ShowAndGrow(Node* n) {
  SetShown(n, true);
  Grow(n, 2.5);
}
}  // namespace

// ---- what every step shares ----

void VeskStep::Blend(BlendShapeSet* mesh, int shape) {
  // Without the blender or the mesh nothing starts. The blender's blendAnim event is shared by the
  // meshes blended here, so a listener left on it would also hear later blends.
  if (BlendShapes* b = sim->bs.tryGet(); b && mesh) b->CallCoroutine(Ref<BlendShapeSet>(mesh), shape);
}

void VeskStep::MultiplayerTeleporter(Node* trainerPos, const std::vector<Ref<Node>>& traineePos) {
  // Trainees get a spot from the list through TraineeSpot; everyone who is not a session trainee
  // goes to trainerPos.
  TeleporterToPosition(*sim, IsSessionTrainee() ? TraineeSpot(traineePos) : trainerPos);
}

void VeskStep::SetLook(Node* object, const Ref<Material>& m) {
  // Changes a single renderer, the one found on the object or below it. With no object, no
  // renderer or no material, the look stays as it was.
  if (Renderer* r = object ? object->GetComponentInChildren<Renderer>(true) : nullptr; r && m.tryGet())
    r->SetMaterial(m.tryGet());
}

void VeskStep::InitAndPulse(ObjectHighlighter* h) {
  Reinit(h);
  Pulse(h);
}

std::string VeskSafetyChecklist() { return reactor::InstallationChecklistText(); }

// ---- the introduction ----

void VT_Step0::OnEnter() {
  StepScriptBase::OnEnter();
  PlaceAt(sim->SafetyGuidelineMenu.tryGet(), sim->MenuPositionTwo.tryGet());
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  // Whatever is still held is let go, as VT_Step1 to VT_Step5 also do on entry, so the step begins
  // with empty hands.
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

Routine VT_Step0::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  PersistentMenuHandler* menu = s.PersistentMenu.tryGet();
  switch (step) {
    case InternalStepOne:
      PlaceAt(s.SafetyGuidelineMenu.tryGet(), s.MenuPositionTwo.tryGet());
      co_await Say(s, v.Teleport_VO);
      MultiplayerTeleporter(s.BB_TrainerPos1.tryGet(), s.SpawnPointsForReactor1);
      co_await Wait(1000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO1);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO2);
      Complete();
      break;
    case InternalStepTwo:
      // The checklist is optional: without a menu this internal step still waits and completes, so
      // the tour moves on.
      if (menu) {
        menu->OpenSafetyChecklist();
        menu->SetSafetyChecklistText(VeskSafetyChecklist());
      }
      co_await Wait(2000);
      Complete();
      break;
    case InternalStepThree:
      co_await Say(s, v.Bathtub_Vesk_Tray_VO3);
      Effect(s, v.BB_Chime);
      Complete();
      break;
    default:
      break;
  }
}

// ---- the main beams, the closing plates and the tape gasket ----

void VT_Step1::LogSnapCount() {
  log().Info(fmt::format("SnapCount:-{}", snapCount));
  snapCount = 0;
}

void VT_Step1::OnEnter() {
  StepScriptBase::OnEnter();
  LogSnapCount();
  if (PersistentMenuHandler* m = sim->PersistentMenu.tryGet()) m->BackToSteps();
  sim->UngrabFromBothHands();
  // Both flags must be cleared on entry. If the second were still true from an earlier run,
  // placing the first beam alone would complete the internal step.
  MainBeamSnapped1 = false;
  MainBeamSnapped2 = false;
  InitializeInternalSteps();
}

Routine VT_Step1::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  log().Info(fmt::format("{}", step));
  const auto& beams = s.Interactable_MainBeams;
  const auto& zones = s.SnapZone_MainBeams;
  switch (step) {
    case InternalStepOne:
      co_await Say(*sim, v.Bathtub_Vesk_Tray_VO4, 1000);
      Effect(s, v.Introduction_SE);
      for (const Ref<InteractableEventSync>& b : beams) ShowAndGrow(ObjectOf(b.tryGet()));
      // The beams cannot be taken while they grow and the next line is spoken. A beam placed in
      // that time would not count, since the snap listeners are added further down.
      SetGrab(At(beams, 0), false);
      SetGrab(At(beams, 1), false);
      co_await Wait(3000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO5);
      for (const Ref<SnapZoneSync>& z : zones) SetShown(ObjectOf(z.tryGet()), true);
      Effect(s, v.Blinking_SE);
      InitAndPulse(s.OH_MainBeam1.tryGet());
      InitAndPulse(s.OH_MainBeam2.tryGet());
      // From here to the last Add there is no wait, so the beams become grabbable and the
      // listeners are in place in one go.
      SetGrab(At(beams, 0), true);
      SetGrab(At(beams, 1), true);
      LogSnapCount();
      if (InteractableEventSync* b = At(beams, 0)) b->Grabbed.Add(this, &VT_Step1::OnMainBeam1Grabbed);
      if (InteractableEventSync* b = At(beams, 1)) b->Grabbed.Add(this, &VT_Step1::OnMainBeam2Grabbed);
      if (SnapZoneSync* z = At(zones, 0)) z->Snapped.Add(this, &VT_Step1::OnMainBeam1Snapped);
      // Run ends here without Complete. BeamSnapped completes the internal step when both beams
      // are in.
      if (SnapZoneSync* z = At(zones, 1)) z->Snapped.Add(this, &VT_Step1::OnMainBeam2Snapped);
      break;
    case InternalStepTwo:
      co_await Wait(500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO6);
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_Vesk_ClosingGates.tryGet(), 1);
      InitAndPulse(s.OH_ClosingPlates.tryGet());
      co_await Wait(2000);
      Stop(s.OH_ClosingPlates.tryGet());
      Blend(s.SM_Vesk_ClosingGates.tryGet(), 0);
      // Listening begins with the blend back to 0, after the wait of 2000. An end reported for the
      // earlier blend to 1 during that wait therefore completes nothing.
      if (BlendShapes* b = s.bs.tryGet()) b->blendAnim.Add(this, &VT_Step1::CheckAnimDoneForClosingPlates);
      break;
    case InternalStepThree:
      co_await Say(s, v.Bathtub_Vesk_Tray_VO7);
      Blend(s.SM_Vesk_TapeGasket.tryGet(), 1);
      InitAndPulse(s.OH_TapeGasket.tryGet());
      co_await Wait(2000);
      Stop(s.OH_TapeGasket.tryGet());
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_Vesk_TapeGasket.tryGet(), 0);
      // Same order as for the closing plates: the listener joins after the second blend has been
      // started. TapeGasketDone takes it off and completes the internal step after one more voice
      // line.
      if (BlendShapes* b = s.bs.tryGet()) b->blendAnim.Add(this, &VT_Step1::AnimDoneTapeGasket);
      break;
    default:
      break;
  }
}

// Finishes one beam, 0 or 1, in whichever order they come. If beam 1 is first, MainBeamSnapped2
// becomes true while the other flag is still false, and the step stays open; beam 0 then finds the
// other flag true and completes it.
void VT_Step1::BeamSnapped(size_t i, Node* snapped) {
  VandryReactor_Sim& s = *sim;
  SnapZoneSync* zone = At(s.SnapZone_MainBeams, i);
  InteractableEventSync* beam = At(s.Interactable_MainBeams, i);
  // Remove has to name the same method that Add was given for this beam, hence the choice by
  // index. With both listeners off, the beam cannot be counted again.
  if (zone) zone->Snapped.Remove(this, i == 0 ? &VT_Step1::OnMainBeam1Snapped : &VT_Step1::OnMainBeam2Snapped);
  if (beam) beam->Grabbed.Remove(this, i == 0 ? &VT_Step1::OnMainBeam1Grabbed : &VT_Step1::OnMainBeam2Grabbed);
  s.CheckColliderOFF(snapped);
  s.CheckColliderOFF(ObjectOf(zone));
  Stop(i == 0 ? s.OH_MainBeam1.tryGet() : s.OH_MainBeam2.tryGet());
  SetGrab(beam, false);
  Effect(s, s.shared().PlaceMent_SE);
  bool& mine = i == 0 ? MainBeamSnapped1 : MainBeamSnapped2;
  const bool other = i == 0 ? MainBeamSnapped2 : MainBeamSnapped1;
  mine = true;
  if (other) {
    DisableObjects();
    Complete();
  }
}

void VT_Step1::DisableObjects() {
  // At returns null for a missing entry, so the fixed count of two does not read past a shorter
  // list.
  for (size_t i = 0; i < 2; ++i) {
    FirstColliderOff(ObjectOf(At(sim->Interactable_MainBeams, i)));
    FirstColliderOff(ObjectOf(At(sim->SnapZone_MainBeams, i)));
  }
}

void VT_Step1::CheckAnimDoneForClosingPlates() {
  Effect(*sim, sim->shared().BB_Chime);
  // Taken off before Complete, because the next internal step puts its own listener on the same
  // event and this one would answer to it as well.
  if (BlendShapes* b = sim->bs.tryGet()) b->blendAnim.Remove(this, &VT_Step1::CheckAnimDoneForClosingPlates);
  Complete();
}

Routine VT_Step1::TapeGasketDone() {
  // Off before the voice line: another blend ending while it is spoken would otherwise start this
  // routine again and complete twice.
  if (BlendShapes* b = sim->bs.tryGet()) b->blendAnim.Remove(this, &VT_Step1::AnimDoneTapeGasket);
  co_await Say(*sim, sim->shared().Bathtub_Vesk_Tray_VO8);
  Complete();
}

// ---- the gasketing of the Vesk panels ----

void VT_Step2::OnEnter() {
  StepScriptBase::OnEnter();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

Routine VT_Step2::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case InternalStepOne: {
      co_await Say(*sim, v.Bathtub_Vesk_Tray_VO9, 1000);
      for (const Ref<InteractableEventSync>& p : s.Interactable_VeskPanels) {
        Node* n = ObjectOf(p.tryGet());
        ShowAndGrow(n);
        // Stays off through the whole of VT_Step2; VT_Step3 allows grabbing in its
        // InternalStepTwo.
        SetGrab(p.tryGet(), false);
        // A temporary look. PanelSnapped in VT_Step3 replaces it with Mat_VeskTray when the
        // trainee places the panel, and InternalStepThree there does so for the GO_VeskPanels
        // objects and the panel mesh.
        SetLook(n, s.Mat_VeskTray_Trasparent);
      }
      for (Node* n : Objects(s.GO_VeskPanels)) {
        ShowAndGrow(n);
        SetLook(n, s.Mat_VeskTray_Trasparent);
      }
      Node* mesh = ObjectOf(s.SM_Vesk_VeskPanels);
      SetShown(mesh, true);
      SetLook(mesh, s.Mat_VeskTray_Trasparent);
      Grow(mesh, 2.5);
      Effect(s, v.Sfx_Intro);
      Reinit(s.OH_VeskPanel1.tryGet());
      Reinit(s.OH_VeskPanel2.tryGet());
      Reinit(s.OH_VeskPanel3.tryGet());
      Reinit(s.OH_VeskPanel4.tryGet());
      co_await Say(s, v.Bathtub_Vesk_Tray_VO10);
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_Vesk_PreCutGasketParts.tryGet(), 2);
      InitAndPulse(s.OH_PrecutGasketOuter.tryGet());
      InitAndPulse(s.OH_PrecutGasketOther.tryGet());
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_Pre_Cut_Gasket_All.tryGet(), 1);
      co_await Wait(2000);
      Stop(s.OH_PrecutGasketOuter.tryGet());
      Stop(s.OH_PrecutGasketOther.tryGet());
      // Completes by itself, since nothing in this step waits for the trainee's hands.
      Complete();
      break;
    }
    case InternalStepTwo:
      co_await Wait(500);
      Effect(s, v.BB_Chime);
      co_await Say(*sim, v.Bathtub_Vesk_Tray_VO11, 500);
      Effect(s, v.BB_Chime);
      // The gaskets ride on the panel mesh from here on, where they are now.
      if (Node* mesh = ObjectOf(s.SM_Vesk_VeskPanels)) {
        // VT_Step3 later moves this mesh along an axis, and as its children the gaskets go with
        // it. They would stay behind without the new parent.
        if (Node* g = ObjectOf(s.SM_Vesk_PreCutGasketParts.tryGet())) g->SetParent(mesh, true);
        if (Node* g = ObjectOf(s.SM_Pre_Cut_Gasket_All.tryGet())) g->SetParent(mesh, true);
      }
      Complete();
      break;
    default:
      break;
  }
}

// ---- the installation of the Vesk panels ----

void VT_Step3::OnEnter() {
  StepScriptBase::OnEnter();
  // PanelSnapped counts up to 2 from here. A leftover 2 would make the first panel the third, and
  // the internal step would complete with one panel placed.
  snapCount = 0;
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

Routine VT_Step3::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  const auto& panels = s.Interactable_VeskPanels;
  const auto& zones = s.SnapZone_VeskPanels;
  switch (step) {
    case InternalStepOne:
      co_await Say(s, v.Bathtub_Vesk_Tray_VO12);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO13);
      Effect(s, v.Blinking_SE);
      Pulse(s.OH_VeskPanel1.tryGet());
      Pulse(s.OH_VeskPanel2.tryGet());
      co_await Wait(500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO14);
      // The first two panels are still pulsing when this completes. PanelSnapped stops them as
      // they are placed.
      Complete();
      break;
    case InternalStepTwo:
      // Every panel in the list becomes grabbable, but grabs and snaps are listened to for entries
      // 0 and 1, the two the trainee has to place.
      for (const Ref<InteractableEventSync>& p : panels) SetGrab(p.tryGet(), true);
      if (InteractableEventSync* p = At(panels, 0)) p->Grabbed.Add(this, &VT_Step3::OnVeskPanel1Grabbed);
      if (InteractableEventSync* p = At(panels, 1)) p->Grabbed.Add(this, &VT_Step3::OnVeskPanel2Grabbed);
      for (const Ref<SnapZoneSync>& z : zones) SetShown(ObjectOf(z.tryGet()), true);
      if (SnapZoneSync* z = At(zones, 0)) z->Snapped.Add(this, &VT_Step3::OnVeskPanel1Snapped);
      if (SnapZoneSync* z = At(zones, 1)) z->Snapped.Add(this, &VT_Step3::OnVeskPanel2Snapped);
      break;
    case InternalStepThree: {
      Effect(s, v.BB_Chime);
      co_await Say(*sim, v.LetMeTheRest, 500);
      Pulse(s.OH_VeskPanel3.tryGet());
      Pulse(s.OH_VeskPanel4.tryGet());
      for (Node* n : Objects(s.GO_VeskPanels)) {
        SetShown(n, true);
        // The move lasts 2.5 and the Wait(2500) below matches it, so the highlights stop and the
        // final material goes on as the panels arrive. Change the two together.
        MoveAxis(n, 1, kPanelsRestY, 2.5);
      }
      Effect(s, v.Sfx_Intro);
      co_await Wait(2500);
      Stop(s.OH_VeskPanel3.tryGet());
      Stop(s.OH_VeskPanel4.tryGet());
      for (Node* n : Objects(s.GO_VeskPanels)) SetLook(n, s.Mat_VeskTray);
      Voice(s, v.BB_Chime);
      InitAndPulse(s.OH_VeskPanels.tryGet());
      co_await Wait(2000);
      // Follows the single panels, again with a wait of the same length before the final look. The
      // gaskets hung under this mesh in VT_Step2 move along.
      MoveAxis(ObjectOf(s.SM_Vesk_VeskPanels), 1, kPanelMeshRestY, 2.5);
      co_await Wait(2500);
      Stop(s.OH_VeskPanels.tryGet());
      SetLook(ObjectOf(s.SM_Vesk_VeskPanels), s.Mat_VeskTray);
      ShowAndGrow(s.ThermoCouple.tryGet());
      Complete();
      break;
    }
    case InternalStepFour:
      co_await Say(s, v.Bathtub_Vesk_Tray_VO15);
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_RopeCutGasket.tryGet(), 1);
      InitAndPulse(s.OH_RopeCutGasket.tryGet());
      co_await Wait(2000);
      Stop(s.OH_RopeCutGasket.tryGet());
      Effect(s, v.Sfx_Intro);
      Blend(s.SM_RopeCutGasket.tryGet(), 0);
      // Added after the blend back to 0 has begun, so the blend to 1 before it does not count as
      // the end of this internal step.
      if (BlendShapes* b = s.bs.tryGet()) b->blendAnim.Add(this, &VT_Step3::CheckAnimDoneForRopeGasket);
      break;
    default:
      break;
  }
}

void VT_Step3::PanelSnapped(size_t i) {
  VandryReactor_Sim& s = *sim;
  SnapZoneSync* zone = At(s.SnapZone_VeskPanels, i);
  InteractableEventSync* panel = At(s.Interactable_VeskPanels, i);
  // Both listeners go before the count is raised, so taking a panel out and putting it back cannot
  // count as two.
  if (zone) zone->Snapped.Remove(this, i == 0 ? &VT_Step3::OnVeskPanel1Snapped : &VT_Step3::OnVeskPanel2Snapped);
  if (panel) panel->Grabbed.Remove(this, i == 0 ? &VT_Step3::OnVeskPanel1Grabbed : &VT_Step3::OnVeskPanel2Grabbed);
  Stop(i == 0 ? s.OH_VeskPanel1.tryGet() : s.OH_VeskPanel2.tryGet());
  Effect(s, s.shared().Sfx_Place);
  SetGrab(panel, false);
  SetLook(ObjectOf(panel), s.Mat_VeskTray);
  ++snapCount;
  log().Info(fmt::format("VeskPanel{}", snapCount));
  // The order of the panels does not matter. The first one placed makes the count 1 and returns
  // here; the second makes it 2 and completes.
  if (snapCount < 2) return;
  Stop(s.OH_VeskPanel1.tryGet());
  Stop(s.OH_VeskPanel2.tryGet());
  Stop(s.OH_VeskPanel3.tryGet());
  Stop(s.OH_VeskPanel4.tryGet());
  Complete();
  DisableObjects();
}

void VT_Step3::DisableObjects() {
  for (const Ref<InteractableEventSync>& p : sim->Interactable_VeskPanels) FirstColliderOff(ObjectOf(p.tryGet()));
  for (const Ref<SnapZoneSync>& z : sim->SnapZone_VeskPanels) FirstColliderOff(ObjectOf(z.tryGet()));
}

void VT_Step3::CheckAnimDoneForRopeGasket() {
  Effect(*sim, sim->shared().BB_Chime);
  if (BlendShapes* b = sim->bs.tryGet()) b->blendAnim.Remove(this, &VT_Step3::CheckAnimDoneForRopeGasket);
  Complete();
}

// ---- the securing with wedge stays and split keys ----

void VT_Step4::OnEnter() {
  StepScriptBase::OnEnter();
  // The four groups count separately, each up to 2. A counter left at 2 would reach 3 on the next
  // first snap, which passes the test in Placed and completes too early.
  snapCount_Wedge = 0;
  snapCount_SplitKeys_BetweenVeskPanels = 0;
  snapCount_SplitKeys_AboveVeskPanels = 0;
  snapCount_SplitKeys_AtSupportRing = 0;
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

// Gathers what the four groups of parts have in common, so that offering, placing and disabling
// are written once. The lists and the counter are pointers into sim and this step, so raising the
// count through a Group raises the member. Highlighters are resolved on each call; Run therefore
// asks for a Group after its last wait and does not carry one across a pause.
VT_Step4::Group VT_Step4::GroupOf(GroupId g) {
  VandryReactor_Sim& s = *sim;
  switch (g) {
    case kWedges:
      return {&s.Interactable_WedgeStay,
              &s.SnapZone_WedgeStay,
              {s.OH_WedgeStaay1.tryGet(), s.OH_WedgeStaay2.tryGet()},
              &snapCount_Wedge,
              {&VT_Step4::OnWegde1Grabbed, &VT_Step4::OnWegde2Grabbed},
              {&VT_Step4::OnWegde1Snapped, &VT_Step4::OnWegde2Snapped}};
    case kBetween:
      return {&s.Interactable_SplitKeys_BetweenVeskPanels,
              &s.SnapZone_SplitKeys_BetweenVeskPanels,
              {At(s.OH_SplitKeys_BetweenVeskPanels, 0), At(s.OH_SplitKeys_BetweenVeskPanels, 1)},
              &snapCount_SplitKeys_BetweenVeskPanels,
              {&VT_Step4::OnSplitKey1_B_Vesk_Grabbed, &VT_Step4::OnSplitKey2_B_Vesk_Grabbed},
              {&VT_Step4::OnSplitKey1_B_Vesk_Snapped, &VT_Step4::OnSplitKey2_B_Vesk_Snapped}};
    case kAlong:
      return {&s.Interactable_SplitKeys_AlongVeskPanels,
              &s.SnapZone_SplitKeys_AlongVeskPanels,
              {At(s.OH_SplitKeys_AlongVeskPanels, 0), At(s.OH_SplitKeys_AlongVeskPanels, 1)},
              &snapCount_SplitKeys_AboveVeskPanels,
              {&VT_Step4::OnSplitKey1_Al_Vesk_Grabbed, &VT_Step4::OnSplitKey2_Al_Vesk_Grabbed},
              {&VT_Step4::OnSplitKey1_Al_Vesk_Snapped, &VT_Step4::OnSplitKey2_Al_Vesk_Snapped}};
    // Shares its branch with default, so every value gets a filled Group and callers need not test
    // for an empty one.
    case kRing:
    default:
      return {&s.Interactable_SplitKeys_AtSupportRing,
              &s.SnapZone_SplitKeys_AtSupportRing,
              {At(s.OH_SplitKeys_AtSupportRing, 0), At(s.OH_SplitKeys_AtSupportRing, 1)},
              &snapCount_SplitKeys_AtSupportRing,
              {&VT_Step4::OnSplitKey1_SR_Vesk_Grabbed, &VT_Step4::OnSplitKey2_SR_Vesk_Grabbed},
              {&VT_Step4::OnSplitKey1_SR_Vesk_Snapped, &VT_Step4::OnSplitKey2_SR_Vesk_Snapped}};
  }
}

void VT_Step4::ShowGroup(GroupId g) {
  for (const Ref<InteractableEventSync>& p : *GroupOf(g).parts) ShowAndGrow(ObjectOf(p.tryGet()));
}

// ShowGroup goes through the whole parts list, while this method, OfferGroup and OpenZones handle
// entries 0 and 1, the two for which a Group has handlers.
void VT_Step4::GrabOff(GroupId g) {
  const Group gr = GroupOf(g);
  for (size_t i = 0; i < 2; ++i) SetGrab(At(*gr.parts, i), false);
}

// Lets the two parts be taken and listens for it. Run calls this and OpenZones back to back
// without a wait, so a part cannot be taken and placed before its zone listens.
void VT_Step4::OfferGroup(GroupId g) {
  const Group gr = GroupOf(g);
  for (size_t i = 0; i < 2; ++i) {
    InteractableEventSync* p = At(*gr.parts, i);
    SetGrab(p, true);
    if (p) p->Grabbed.Add(this, gr.grabbed[i]);
  }
}

void VT_Step4::OpenZones(GroupId g) {
  const Group gr = GroupOf(g);
  for (size_t i = 0; i < 2; ++i) {
    SnapZoneSync* z = At(*gr.zones, i);
    SetShown(ObjectOf(z), true);
    // The listener stays until Placed removes it, using the same entry of the Group.
    if (z) z->Snapped.Add(this, gr.snapped[i]);
  }
}

// Brings in the rest of a set without the trainee: the children grow, the parent moves with all of
// them to zero, and then each child blends to 0. The three waits add up to 7500, and callers
// co_await the routine, so the next voice line comes after it. The flag effectFirst only decides
// whether the sound starts before or after the growing is set off.
Routine VT_Step4::PlaceRest(Node* parent, ObjectHighlighter* all, bool effectFirst) {
  VandryReactor_Sim& s = *sim;
  SetShown(parent, true);
  InitAndPulse(all);
  if (effectFirst) Effect(s, s.shared().Sfx_Intro);
  for (Node* c : ChildrenOf(parent)) ShowAndGrow(c);
  if (!effectFirst) Effect(s, s.shared().Sfx_Intro);
  co_await Wait(2500);
  Stop(all);
  // Moving the parent carries the whole set at once. The wait after it matches the 2.5 of the
  // move, so the children blend when they have arrived.
  if (parent) TweensOf(*parent).Move(*parent, Vec3(0), 2.5).BindTo(*parent);
  co_await Wait(2500);
  // A child without a BlendShapeSet is passed over, because Blend does nothing for a null mesh.
  for (Node* c : ChildrenOf(parent)) Blend(c->GetComponent<BlendShapeSet>(), 0);
  co_await Wait(2500);
}

Routine VT_Step4::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case InternalStepOne:
      co_await Say(s, v.Bathtub_Vesk_Tray_VO17);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO18);
      ShowGroup(kWedges);
      // Locked until OfferGroup below, so the wedges cannot be taken during the growing and the
      // voice line.
      GrabOff(kWedges);
      Effect(s, v.Sfx_Intro);
      co_await Wait(3000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO19);
      Reinit(s.OH_WedgeStaay1.tryGet());
      Reinit(s.OH_WedgeStaay2.tryGet());
      Pulse(s.OH_WedgeStaay1.tryGet());
      Pulse(s.OH_WedgeStaay2.tryGet());
      OfferGroup(kWedges);
      OpenZones(kWedges);
      // Left open for the trainee: Placed completes it at the second wedge. The split key groups
      // further down end the same way.
      break;
    case InternalStepTwo: {
      co_await Say(s, v.LetMeTheRest);
      Effect(s, v.Sfx_Intro);
      // Much like PlaceRest, but the children are grown without being switched on, and there is no
      // blend at the end.
      Node* rest = s.GO_WedgeStayAll.tryGet();
      SetShown(rest, true);
      InitAndPulse(s.OH_WedgeStaayAll.tryGet());
      for (Node* c : ChildrenOf(rest)) Grow(c, 2.5);
      co_await Wait(2500);
      Stop(s.OH_WedgeStaayAll.tryGet());
      if (rest) TweensOf(*rest).Move(*rest, Vec3(0), 2.5).BindTo(*rest);
      co_await Wait(2500);
      Complete();
      break;
    }
    case InternalStepThree: {
      co_await Say(s, v.Bathtub_Vesk_Tray_VO20);
      Effect(s, v.Sfx_Intro);
      ShowGroup(kBetween);
      GrabOff(kBetween);
      co_await Wait(3000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO21);
      // Fetched after the last wait of this case, so the highlighters are the ones that exist now.
      const Group g = GroupOf(kBetween);
      Reinit(g.highlights[0]);
      Reinit(g.highlights[1]);
      Effect(s, v.Blinking_SE);
      Pulse(g.highlights[0]);
      Pulse(g.highlights[1]);
      OfferGroup(kBetween);
      OpenZones(kBetween);
      break;
    }
    case InternalStepFour: {
      co_await Say(s, v.LetMeTheRest);
      // Finishes the keys between the panels first. Being awaited, it keeps the kAlong keys from
      // appearing until that set has settled.
      co_await PlaceRest(s.GO_SplitKeysBetweenPanels.tryGet(), s.OH_SplitKeys_BetweenVeskPanelsAll.tryGet(), true);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO22);
      ShowGroup(kAlong);
      Effect(s, v.Sfx_Intro);
      GrabOff(kAlong);
      co_await Wait(2500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO23);
      const Group g = GroupOf(kAlong);
      InitAndPulse(g.highlights[0]);
      InitAndPulse(g.highlights[1]);
      OfferGroup(kAlong);
      OpenZones(kAlong);
      break;
    }
    case InternalStepFive: {
      co_await Say(s, v.LetMeTheRest);
      co_await PlaceRest(s.GO_SplitKeysAlongPanels.tryGet(), s.OH_SplitKeys_AlongVeskPanelsAll.tryGet(), false);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO24);
      if (Node* scaffold = s.GO_Scaffold.tryGet()) scaffold->SetLocalPosition(Vec3(0, -1, 0));
      // The second surface is shown before the first is hidden, so at no moment are both gone, and
      // the exchange is done before the teleport. VT_Step5 swaps them back, likewise showing one
      // before hiding the other.
      Show(s.SurfaceColliderTwo);
      Hide(s.SurfaceColliderOne);
      co_await Say(s, v.Teleport_VO);
      MultiplayerTeleporter(s.BB_TrainerPos2.tryGet(), s.SpawnPointsForReactor2);
      ShowGroup(kRing);
      Effect(s, v.Sfx_Intro);
      GrabOff(kRing);
      co_await Wait(2500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO25);
      const Group g = GroupOf(kRing);
      InitAndPulse(g.highlights[0]);
      InitAndPulse(g.highlights[1]);
      OfferGroup(kRing);
      OpenZones(kRing);
      break;
    }
    case InternalStepSix: {
      Effect(s, v.BB_Chime);
      co_await Say(s, v.LetMeTheRest);
      Node* set = s.GO_SplitKeysSupportRing.tryGet();
      // If the set or its mesh is missing, both blends do nothing, and the internal step still
      // runs through its waits and completes.
      BlendShapeSet* mesh = set ? set->GetComponent<BlendShapeSet>() : nullptr;
      Blend(mesh, 1);
      co_await Wait(2500);
      Blend(mesh, 0);
      co_await Wait(2500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO26);
      Effect(s, v.BB_Chime);
      Complete();
      break;
    }
    default:
      break;
  }
}

// Finishes one part of a group: `i` is 0 or 1, matching the two entries that GroupOf fills in. The
// part's listeners go first, then its grabbing, and the second part placed completes the internal
// step. One method serves all four groups, with a few extras for the wedges.
void VT_Step4::Placed(GroupId g, size_t i, Node* snapped) {
  VandryReactor_Sim& s = *sim;
  const Group gr = GroupOf(g);
  SnapZoneSync* zone = At(*gr.zones, i);
  InteractableEventSync* part = At(*gr.parts, i);
  Effect(s, s.shared().Sfx_Place);
  Stop(gr.highlights[i]);
  if (zone) zone->Snapped.Remove(this, gr.snapped[i]);
  if (part) part->Grabbed.Remove(this, gr.grabbed[i]);
  if (g == kWedges) {
    s.CheckColliderOFF(snapped);
    s.CheckColliderOFF(ObjectOf(zone));
  }
  SetGrab(part, false);
  // Raises this step's own counter through the pointer in the Group. The first part gives 1 and
  // returns below; the second gives 2 and goes on.
  const int count = ++*gr.count;
  if (g == kWedges) log().Info(fmt::format("{}", count));
  if (count < 2) return;
  if (g == kWedges) {
    if (i == 0) log().Info("Snapped wedge1");
    // The order differs by group: whatever Complete sets off at once finds the wedges' colliders
    // not yet handled here, but those of the split keys already off.
    Complete();
    DisableColliders(g);
  } else {
    DisableColliders(g);
    Complete();
  }
}

void VT_Step4::DisableColliders(GroupId g) {
  const Group gr = GroupOf(g);
  // Covers the full lists, not just the two entries the trainee placed.
  for (const Ref<InteractableEventSync>& p : *gr.parts) FirstColliderOff(ObjectOf(p.tryGet()));
  for (const Ref<SnapZoneSync>& z : *gr.zones) FirstColliderOff(ObjectOf(z.tryGet()));
}

// ---- the thermocouple passage ----

void VT_Step5::OnEnter() {
  StepScriptBase::OnEnter();
  sim->UngrabFromBothHands();
  InitializeInternalSteps();
}

Routine VT_Step5::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case trnasportPlayer:
      // Shown before the teleport, while the second surface is hidden only after it, so there is a
      // surface at both ends of the jump.
      Show(s.SurfaceColliderOne);
      co_await Say(s, v.Teleport_VO);
      MultiplayerTeleporter(s.BB_TrainerPos1.tryGet(), s.SpawnPointsForReactor1);
      Hide(s.SurfaceColliderTwo);
      co_await Wait(1000);
      // The rig is taken on demand if sim has none yet. If there is still none, the movement
      // settings are skipped and the step completes all the same.
      if (!s.playerRig) s.TakeRig();
      if (PlayerRig* rig = s.playerRig.tryGet()) {
        rig->SetPseudoBody(true);
        rig->SetAxisMovement(true);
      }
      Complete();
      break;
    case GrabAndPlaceTPassage: {
      co_await Say(s, v.Bathtub_Vesk_Tray_VO27);
      Effect(s, v.Introduction_SE);
      Node* assembly = s.Vesk_ThermoCoupleAssembly.tryGet();
      const std::vector<Node*> parts = ChildrenOf(assembly);
      // The first child is grown ahead of the rest of the sequence; an assembly without children
      // skips this.
      if (!parts.empty()) ShowAndGrow(parts[0]);
      InitAndPulse(s.Vesk_Thermocouple.tryGet());
      co_await Wait(2500);
      SetShown(assembly, true);
      Effect(s, v.PlaceMent_SE);
      co_await Wait(1500);
      Stop(s.Vesk_Thermocouple.tryGet());
      co_await Say(s, v.Bathtub_Vesk_Tray_VO28);
      Node* nuts = s.TCPNuts_Vesk.tryGet();
      Node* bolts = s.TCPBolts_Vesk.tryGet();
      SetShown(nuts, true);
      SetShown(bolts, true);
      Effect(s, v.Introduction_SE);
      Grow(nuts, 2.5);
      Grow(bolts, 2.5);
      // Lets the nuts and bolts finish growing before they slide. Both the growth and the slide
      // last 2.5, and each is followed by a wait of that length.
      co_await Wait(2500);
      for (Node* n : {nuts, bolts})
        if (n) TweensOf(*n).MoveAxis(*n, Axis::Y, 0, 2.5, Coords::Local).BindTo(*n);
      co_await Wait(2500);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO30);
      Effect(s, v.BB_Chime);
      Complete();
      break;
    }
    default:
      break;
  }
}

// ---- the final clean-up ----

reactor::CleanupSetup VT_Step6::Cleanup() {
  VandryReactor_Sim& s = *sim;
  return {.cloth = s.cleaningCloth.tryGet(),
          .dirt = &s.DirtHiglighterM2,
          .dirtHandler = s.dirtHandler.tryGet(),
          .progressCircle = s.progressCircle.tryGet(),
          .shown = s.shared().Bathtub_Vesk_Tray_VO31,
          .instruction = s.shared().Bathtub_Vesk_Tray_VO32,
          .closing = s.shared().Bathtub_Vesk_Tray_VO33,
          .persistentMenu = s.PersistentMenu.tryGet()};
}

void VT_Step6::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
}

Routine VT_Step6::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  InteractableEventSync* cloth = s.cleaningCloth.tryGet();
  switch (step) {
    case GrabCloth: {
      co_await Wait(1000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO31);
      Effect(s, v.Introduction_SE);
      Node* n = ObjectOf(cloth);
      SetShown(n, true);
      // Not to be taken until the instruction has been spoken; a grab before that would find no
      // listener and the internal step would stay open.
      SetGrab(cloth, false);
      SpawnAnimation(n);
      co_await Wait(3000);
      co_await Say(s, v.Bathtub_Vesk_Tray_VO32);
      SetGrab(cloth, true);
      Effect(s, v.Blinking_SE);
      Pulse(HighlighterOn(n));
      // The pause between reminders is worked out from the same voice line that is repeated, and
      // serves as both timing values.
      const float every = ReminderEvery(v.Bathtub_Vesk_Tray_VO32);
      StartReminder(s, v.Bathtub_Vesk_Tray_VO32, every, every);
      if (cloth) {
        // Two listeners with different lives: OnClothGrabbed answers the first grab and removes
        // itself, while Grabbed stays for later grabs until OnCleaningDone.
        cloth->Grabbed.Add(this, &VT_Step6::Grabbed);
        cloth->Grabbed.Add(this, &VT_Step6::OnClothGrabbed);
      }
      break;
    }
    case CleanDirt:
      co_await CleanupShowDirt(*this, s, Cleanup());
      // Wiping is listened for only after the dirt has been brought in, which the line above
      // awaits. OnCleaningDone then completes the internal step.
      ListenForWipe(*this, s.dirtHandler.tryGet(), &VT_Step6::OnCleaningDone);
      break;
    default:
      break;
  }
}

void VT_Step6::OnClothGrabbed(Ref<Interactor>) {
  InteractableEventSync* cloth = sim->cleaningCloth.tryGet();
  // Works once. Left in place, it would run again when the cloth is put down and picked up during
  // the wiping, and complete CleanDirt before the dirt is gone.
  if (cloth) cloth->Grabbed.Remove(this, &VT_Step6::OnClothGrabbed);
  Stop(HighlighterOn(ObjectOf(cloth)));
  StopReminder(*sim);
  Complete();
}

void VT_Step6::OnCleaningDone() {
  VandryReactor_Sim& s = *sim;
  // The wipe listener comes off before anything else, so the end of the cleaning is handled once.
  // The reminder and the remaining grab listener are cleared before Complete, so neither outlives
  // the wiping.
  StopListeningForWipe(*this, s.dirtHandler.tryGet(), &VT_Step6::OnCleaningDone);
  for (const Ref<ObjectHighlighter>& h : s.DirtHiglighterM2) Stop(h.tryGet());
  if (InteractableEventSync* cloth = s.cleaningCloth.tryGet()) cloth->Grabbed.Remove(this, &VT_Step6::Grabbed);
  Hide(s.dirtHandler);
  Hide(s.progressCircle);
  StopReminder(s);
  Complete();
}

// The close runs on after the step has ended: the closing line, then the completion screen.
void VT_Step6::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  // Finishing GrabCloth does nothing here; the close belongs to CleanDirt alone. It is started
  // without being awaited, so this handler returns without waiting for the closing line.
  if (a.CompletedStepIndex == CleanDirt) CleanupClose(*this, *sim, Cleanup());
}

}  // namespace mw

MW_REGISTER(mw::VT_Step0)
MW_REGISTER(mw::VT_Step1)
MW_REGISTER(mw::VT_Step2)
MW_REGISTER(mw::VT_Step3)
MW_REGISTER(mw::VT_Step4)
MW_REGISTER(mw::VT_Step5)
MW_REGISTER(mw::VT_Step6)
