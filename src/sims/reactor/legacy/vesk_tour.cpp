/*
 * Runs the whole Vesk tray lesson as fifteen internal steps, each played by one case of a single
 * coroutine. A case speaks, moves blend shapes and makes a part glow, then leaves a listener
 * behind; the step ends in that listener and not in the case itself. In the stages the trainee
 * confirms, a selection with the right tag starts the closing run of shape 0, and the end of that
 * run completes the step. The pointer's, the blend shapes' and the cloth's events are shared by
 * the steps, so each handler takes itself off before the step moves on.
 */
#include "sims/reactor/legacy/vesk_tour.h"

#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"

namespace mw {

using namespace reactor;

namespace {
// Indexed by the entered step itself, so the names must keep the order and number of the internal
// steps in the header.
const char* const kStepNames[] = {"Step0", "Step1", "Step2",  "Step3",  "Step4",  "Step5",  "Step6", "Step7",
                                  "Step8", "Step9", "Step10", "Step11", "Step12", "Step13", "Step14"};

// The box colliders of an object and of its active descendants, in hierarchy order.
void BoxCollidersOf(Node* n, std::vector<CollisionBox*>& out) {
  // Depth first, an object's own boxes before its children's. An inactive child is left out with
  // all that is below it, but the active state of the starting object is not looked at.
  if (!n) return;
  for (CollisionBox* c : n->GetComponents<CollisionBox>()) out.push_back(c);
  for (Node* child : n->children())
    if (child->activeSelf()) BoxCollidersOf(child, out);
}
}  // namespace

void Vesk_Tray::OnEnter() {
  StepScriptBase::OnEnter();
  InitializeInternalSteps();
  const VandryReactor_Sounds& v = sim->shared();
  // Both belong to the board of Step1: the count picks the next clip, so it has to start from 0 on
  // each entry.
  count = 0;
  sounds = {v.Vesk_1c, v.Vesk_1d, v.Vesk_1e};
}

void Vesk_Tray::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  // Keeps the index within the name table and the cases of Run.
  if (a.EnteredStepIndex < Step0 || a.EnteredStepIndex > Step14) return;
  log().Info(kStepNames[a.EnteredStepIndex]);
  // Started and not awaited: this returns at the routine's first wait, and the rest of the step
  // plays out later.
  Run(a.EnteredStepIndex);
}

// ---- the shared operations ----

void Vesk_Tray::Animate(const Ref<BlendShapeSet>& mesh, int index) { sim->bs->CallCoroutine(mesh, index); }

// Turns the ray on together with the listener. Turning it off again is left to the handler, or to
// the step that follows.
void Vesk_Tray::Arm(Selection handler) {
  Ray(true);
  sim->straightPointer->Selected.Add(this, handler);
}

// The event doesn't say which mesh has ended, so a handler takes the next end of any run. It is
// therefore added after the closing run has been started, not before the earlier runs of the same
// step.
void Vesk_Tray::OnAnimEnd(Ending handler) { sim->bs->blendAnim.Add(this, handler); }

// A miss or another tag returns false and leaves the handler listening, so the trainee can try
// again. On a match the handler goes off before the caller acts, so a second selection can't start
// the same stage twice.
bool Vesk_Tray::Accept(const PointerHitData& hit, const char* tag, Selection self) {
  Node* n = HitBodyObject(hit);
  if (!n || !n->CompareTag(tag)) return false;
  sim->straightPointer->Selected.Remove(this, self);
  return true;
}

// The listener goes off before the step completes; left on, it would take the end of the next
// step's first run and complete that step too early.
void Vesk_Tray::Done(Ending self) {
  Chime();
  sim->bs->blendAnim.Remove(this, self);
  Complete();
}

// As Done, for the steps that started a reminder. The reminder is stopped here, at the end of the
// closing run, and not at the selection.
void Vesk_Tray::DoneReminded(Ending self) {
  Chime();
  StopReminder(*sim);
  sim->bs->blendAnim.Remove(this, self);
  Complete();
}

void Vesk_Tray::MainBeamColliders(bool on) {
  std::vector<CollisionBox*> boxes;
  BoxCollidersOf(sim->Main_Beams.tryGet(), boxes);
  // Only the first two boxes in hierarchy order are switched, and fewer are accepted. With one box
  // on the root and two on its first child, the root's and the child's first change and the third
  // stays as it was.
  for (size_t i = 0; i < boxes.size() && i < 2; ++i) boxes[i]->SetEnabled(on);
}

// ---- the internal steps ----

Routine Vesk_Tray::Run(int step) {
  VandryReactor_Sim& s = *sim;
  const VandryReactor_Sounds& v = s.shared();
  switch (step) {
    case Step0:
      co_await Wait(2000);
      CrewTeleporter(s, s.firstPosition.tryGet());
      co_await Wait(2000);
      Arm(&Vesk_Tray::Vesk_Tray_scene_Start);
      break;
    case Step1:
      co_await Say(s, v.Vesk_1a);
      co_await Wait(1000);
      Show(s.Instriction_Vesk_Tray_UI);
      co_await Wait(2000);
      Ray(true);
      Voice(s, v.Vesk_1b);
      // The steps of the board come through this event and not through the pointer's selection;
      // CheckTextComplete takes the listener off.
      UI_Handler::UI_Next().Add(this, &Vesk_Tray::ShowNextText);
      break;
    case Step2:
      // The board leaves the ray on when it closes, so it is turned off here before the beams are
      // introduced.
      Ray(false);
      co_await Say(s, v.Vesk_2a);
      co_await Wait(2000);
      Animate(s.SM_Vesk_MainBeams, 1);
      co_await Wait(2000);
      Pulse(s.Vesk_MainBeam.tryGet());
      co_await Wait(2000);
      // The boxes come on before the handler is armed, so that the ray has something to hit.
      // MainBeamAnimComplete turns them off again.
      MainBeamColliders(true);
      Remind(v.Vesk_2b, 0);
      Arm(&Vesk_Tray::CheckMainBeam);
      break;
    case Step3:
      co_await Wait(2000);
      co_await Say(s, v.Vesk_3a);
      Animate(s.SM_Vesk_ClosingGates, 1);
      co_await Wait(2000);
      Pulse(s.Vesk_ClosingPlates.tryGet());
      co_await Wait(2000);
      s.CheckColliderON(s.ClosingPlates);
      Remind(v.Vesk_3b, 0);
      Arm(&Vesk_Tray::CheckClosingPlates);
      break;
    case Step4:
      co_await Say(s, v.Vesk_4a);
      Animate(s.SM_Vesk_GlueTapeGasket, 1);
      Pulse(s.Vesk_GlueCutGasket.tryGet());
      co_await Wait(2000);
      Stop(s.Vesk_GlueCutGasket.tryGet());
      Chime();
      Animate(s.SM_Vesk_GlueTapeGasket, 0);
      // No selection in this step: the tape gasket runs shape 1, then shape 0, and the end of the
      // second run completes it.
      OnAnimEnd(&Vesk_Tray::CheckAnimDoneForGlueGasket);
      break;
    case Step5:
      // The panels are said with the clip numbered 6, the pre-cut gaskets after them with 5.
      co_await Wait(2000);
      co_await Say(s, v.Vesk_6a);
      Animate(s.SM_Vesk_VeskPanels, 2);
      co_await Wait(2000);
      Animate(s.SM_Vesk_VeskPanels, 1);
      co_await Wait(2000);
      s.CheckColliderON(s.Vesk_Panels_Parts);
      Pulse(s.Vesk_PanelsParts.tryGet());
      Remind(v.Vesk_6b, 0);
      // The handler is armed only after this wait, so a selection made during it has no effect.
      co_await Wait(3000);
      Arm(&Vesk_Tray::CheckVeskPanels);
      break;
    case Step6:
      co_await Say(s, v.Vesk_5a);
      // Three runs in turn, shapes 2, 1 and 0, without the trainee. The end of the last leads to
      // PrecutGasketRun, which brings in the second mesh before the step completes.
      Animate(s.SM_Vesk_PreCutGasketParts, 2);
      Pulse(s.Vesk_PrecutGasket.tryGet());
      co_await Wait(2000);
      Stop(s.Vesk_PrecutGasket.tryGet());
      Animate(s.SM_Vesk_PreCutGasketParts, 1);
      co_await Wait(2000);
      Animate(s.SM_Vesk_PreCutGasketParts, 0);
      OnAnimEnd(&Vesk_Tray::CheckAnimDoneForPrecutGasket);
      break;
    case Step7:
      co_await Say(s, v.Vesk_7a);
      Animate(s.SM_RopeCutGasket, 1);
      Pulse(s.Vesk_RopeGasket.tryGet());
      co_await Wait(2000);
      Stop(s.Vesk_RopeGasket.tryGet());
      Animate(s.SM_RopeCutGasket, 0);
      OnAnimEnd(&Vesk_Tray::CheckAnimDoneForRopeGasket);
      break;
    case Step8:
      co_await Say(s, v.Vesk_8a);
      Animate(s.SM_Thermocouple, 1);
      Pulse(s.Vesk_Thermocouple.tryGet());
      co_await Wait(3000);
      Arm(&Vesk_Tray::CheckThermoCouple);
      break;
    case Step9:
      co_await Say(s, v.Vesk_9a);
      Animate(s.SM_Manway, 1);
      Pulse(s.Vesk_ManWay.tryGet());
      co_await Wait(2000);
      Stop(s.Vesk_ManWay.tryGet());
      Animate(s.SM_Manway, 0);
      OnAnimEnd(&Vesk_Tray::CheckAnimDoneForManway);
      break;
    case Step10:
      co_await Say(s, v.Vesk_10a);
      // The wedge stays go straight to their shape 0 with no listener for the end. Only the split
      // sets wait for a selection, though both glow.
      Animate(s.SM_WedgeStayForPAnel, 0);
      Animate(s.SM_SpitSetsForPanel, 1);
      Pulse(s.Vesk_WedgeStay.tryGet());
      Pulse(s.Vesk_SpitSetsForPanel.tryGet());
      s.CheckColliderON(s.SplitSets_VeskPanel);
      Remind(v.Vesk_10b, 0);
      co_await Wait(3000);
      Arm(&Vesk_Tray::CheckSplitSetFor_Vesk_Panel);
      break;
    case Step11:
      co_await Say(s, v.Vesk_11a);
      // Shape 2 runs here; shapes 1 and 0 are left for BeamSplitSetsRun, after the selection.
      Animate(s.SM_SplitForMainBeam, 2);
      Pulse(s.Vesk_SplitSetForMainBeam.tryGet());
      s.CheckColliderON(s.Splitset_MainBeam);
      Remind(v.Vesk_11b, 0);
      co_await Wait(3000);
      Arm(&Vesk_Tray::CheckSplitSetFor_MainBeam);
      break;
    case Step12:
      co_await Wait(2000);
      // One scaffolding goes before the crew is moved and the other comes after. Step13 does the
      // reverse and returns the crew to the position used since the start.
      Hide(s.Vesk_Scaffolding);
      CrewTeleporter(s, s.FourthPosition.tryGet());
      Show(s.Vesk_Scaffolding2);
      co_await Wait(2000);
      co_await Say(s, v.Vesk_12a);
      Animate(s.SM_SplitforSupportingRing, 1);
      Pulse(s.Vesk_SplitsetForSupportingRing.tryGet());
      s.CheckColliderON(s.Splitset_supportingRing);
      Remind(v.Vesk_12b, 0);
      co_await Wait(3000);
      Arm(&Vesk_Tray::CheckSplitSetFor_SupportingRing);
      break;
    case Step13: {
      co_await Wait(2000);
      Hide(s.Vesk_Scaffolding2);
      CrewTeleporter(s, s.SecondPosition.tryGet());
      Show(s.Vesk_Scaffolding);
      co_await Wait(2000);
      co_await Say(s, v.Vesk_13a);
      co_await Wait(1000);
      Remind(v.Vesk_13b, 1);
      Node* c = s.ClothObj.tryGet();
      c->SetActive(true);
      c->SetPosition({0, 10.3f, -0.3f});
      c->SetEulerAngles({0, 0, 0});
      co_await Wait(2000);
      Pulse(s.Cloth.tryGet());
      // The listener is added before the check below, and the handler removes it in both cases, so
      // the step completes once whether the cloth is grabbed now or was held already.
      s.cloth->Grabbed.Add(this, &Vesk_Tray::CleaningClothGrabbed);
      // A trainee who took the cloth as it came, before it glowed, holds it already: that grab
      // counts, or the step would wait for one that never comes.
      if (Interactable* c = s.cloth->interactable.tryGet(); c && c->isGrabbed())
        CleaningClothGrabbed(Ref<Interactor>(c->grabbingInteractor()));
      break;
    }
    case Step14: {
      co_await Wait(2000);
      co_await Say(s, v.Vesk_14a);
      Node* bar = s.SliderGO.tryGet();
      bar->SetPosition({-0.443f, 10.419f, -0.693f});
      bar->SetEulerAngles({0, 40.363f, 0});
      Show(s.ClothInteractionUIFill);
      s.DirtSlider->SetValue(0);
      // The boxes have been off since the beams were placed in Step2; the wipe has them on again.
      MainBeamColliders(true);
      // The beams' own material instance is the one the wipe fades.
      Material* own = s.SM_Vesk_MainBeams->node().GetComponent<Renderer>()->material();
      s.Vesk_matMainBeam = Ref<Material>(own);
      // The wipe gets the same material that the sim keeps, so both refer to one instance. The
      // mesh's own node must carry the renderer.
      s.VeskPanelDirt->matMainBeam_dirt = s.Vesk_matMainBeam;
      Pulse(s.Vesk_MainBeam.tryGet());
      co_await Wait(3000);
      Stop(s.Vesk_MainBeam.tryGet());
      s.VeskPanelDirt->CleaningBeam.Add(this, &Vesk_Tray::CleaningForMainBeam);
      break;
    }
    default:
      break;
  }
}

// ---- the start and the board ----

void Vesk_Tray::Vesk_Tray_scene_Start(PointerHitData hit) {
  // The only selection that completes its step at once, with no blend-shape run to wait for.
  if (!Accept(hit, "Vesk_Start", &Vesk_Tray::Vesk_Tray_scene_Start)) return;
  VandryReactor_Sim& s = *sim;
  Hide(s.AxisMovemovement);
  Ray(false);
  CrewTeleporter(s, s.SecondPosition.tryGet());
  Hide(s.Vesk_tray_StartUI);
  Complete();
}

void Vesk_Tray::ShowNextText(int c) {
  Chime();
  // The first three calls play the three clips in order; from the fourth on, count is 3 or more
  // and only the chime sounds. The test also keeps the index inside the array.
  if (count < 3) Voice(*sim, sounds[static_cast<size_t>(count)]);
  ++count;
  CheckTextComplete(c);
}

void Vesk_Tray::CheckTextComplete(int c) {
  // The end depends on the number the board sends, not on count: any value but 4 leaves the board
  // open and listening.
  if (c != 4) return;
  UI_Handler::UI_Next().Remove(this, &Vesk_Tray::ShowNextText);
  Hide(sim->Instriction_Vesk_Tray_UI);
  log().Info("All Text Complete");
  Complete();
}

// ---- the main beams, the closing plates and the panels ----

void Vesk_Tray::CheckMainBeam(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  // Only the beams go on.
  const bool beams = Accept(hit, "MainBeam", &Vesk_Tray::CheckMainBeam);
  // Asked for wrong hits too, unlike in the other handlers, so the glow may stop while the handler
  // stays armed for the beams.
  if (PutsGlowOut(s, beams)) Stop(s.Vesk_MainBeam.tryGet());
  if (!beams) return;
  Ray(false);
  Chime();
  Animate(s.SM_Vesk_MainBeams, 0);
  OnAnimEnd(&Vesk_Tray::MainBeamAnimComplete);
}

void Vesk_Tray::MainBeamAnimComplete() {
  Chime();
  MainBeamColliders(false);
  StopReminder(*sim);
  sim->bs->blendAnim.Remove(this, &Vesk_Tray::MainBeamAnimComplete);
  Complete();
}

void Vesk_Tray::CheckClosingPlates(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!Accept(hit, "ClosingPlates", &Vesk_Tray::CheckClosingPlates)) return;
  Stop(s.Vesk_ClosingPlates.tryGet());
  Ray(false);
  Chime();
  Animate(s.SM_Vesk_ClosingGates, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForClosingPlates);
}

void Vesk_Tray::CheckAnimDoneForClosingPlates() {
  VandryReactor_Sim& s = *sim;
  Chime();
  // The plates keep their colliders until the run has ended, while the split sets lose theirs as
  // soon as they are selected.
  s.CheckColliderOFF(s.ClosingPlates);
  s.bs->blendAnim.Remove(this, &Vesk_Tray::CheckAnimDoneForClosingPlates);
  StopReminder(s);
  Complete();
}

void Vesk_Tray::CheckVeskPanels(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!Accept(hit, "VeskPanels", &Vesk_Tray::CheckVeskPanels)) return;
  Stop(s.Vesk_PanelsParts.tryGet());
  Ray(false);
  Chime();
  Animate(s.SM_Vesk_VeskPanels, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForPanelParts);
}

Routine Vesk_Tray::PanelPartsRun() {
  VandryReactor_Sim& s = *sim;
  Chime();
  s.CheckColliderOFF(s.Vesk_Panels_Parts);
  StopReminder(s);
  // Off before the runs of the whole panels below, whose first end would otherwise start this
  // routine again.
  s.bs->blendAnim.Remove(this, &Vesk_Tray::CheckAnimDoneForPanelParts);
  co_await Wait(2000);
  Animate(s.SM_Vesk_PanelsAll, 1);
  Chime();
  co_await Wait(2000);
  Animate(s.SM_Vesk_PanelsAll, 0);
  // Added after the run of shape 0 has started, so that its end, and not that of shape 1,
  // completes the step.
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForAllPanels);
}

Routine Vesk_Tray::PrecutGasketRun() {
  VandryReactor_Sim& s = *sim;
  // Off before the first wait: another device's end of the same run comes as well, and would
  // start the second gasket's runs twice.
  s.bs->blendAnim.Remove(this, &Vesk_Tray::CheckAnimDoneForPrecutGasket);
  co_await Wait(2000);
  Animate(s.SM_Pre_Cut_Gasket_All, 1);
  Pulse(s.Vesk_PreCutGAsketAll.tryGet());
  co_await Wait(2000);
  Stop(s.Vesk_PreCutGAsketAll.tryGet());
  Animate(s.SM_Pre_Cut_Gasket_All, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForAllPreGasket);
}

// ---- the thermocouple and the split sets ----

Routine Vesk_Tray::ThermocoupleRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  // The wrong tag ends the routine here with nothing changed. Past this line the handler is off,
  // so no further selection can start a second run during the wait.
  if (!Accept(hit, "Thermocouple", &Vesk_Tray::CheckThermoCouple)) co_return;
  Stop(s.Vesk_Thermocouple.tryGet());
  Ray(false);
  Chime();
  co_await Wait(2000);
  Animate(s.SM_Thermocouple, 0);
  StopReminder(s);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForThermocouple);
}

Routine Vesk_Tray::PanelSplitSetsRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!Accept(hit, "SplitSetPanel", &Vesk_Tray::CheckSplitSetFor_Vesk_Panel)) co_return;
  Stop(s.Vesk_SpitSetsForPanel.tryGet());
  Stop(s.Vesk_WedgeStay.tryGet());
  Ray(false);
  // Off at the selection, before the wait; the reminder goes on until DoneReminded.
  s.CheckColliderOFF(s.SplitSets_VeskPanel);
  Chime();
  co_await Wait(2000);
  Animate(s.SM_SpitSetsForPanel, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForSpitSetPanel);
}

Routine Vesk_Tray::BeamSplitSetsRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!Accept(hit, "SplitSetMainBeam", &Vesk_Tray::CheckSplitSetFor_MainBeam)) co_return;
  Stop(s.Vesk_SplitSetForMainBeam.tryGet());
  Ray(false);
  s.CheckColliderOFF(s.Splitset_MainBeam);
  Chime();
  co_await Wait(2000);
  // Both runs end in the same frame: the first end completes, the second finds no listener.
  Animate(s.SM_SplitForMainBeam, 1);
  Animate(s.SM_SplitForMainBeam, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForSplitMainBeam);
}

Routine Vesk_Tray::RingSplitSetsRun(PointerHitData hit) {
  VandryReactor_Sim& s = *sim;
  if (!Accept(hit, "SplitSetSR", &Vesk_Tray::CheckSplitSetFor_SupportingRing)) co_return;
  Stop(s.Vesk_SplitsetForSupportingRing.tryGet());
  Ray(false);
  s.CheckColliderOFF(s.Splitset_supportingRing);
  Chime();
  co_await Wait(2000);
  Animate(s.SM_SplitforSupportingRing, 0);
  OnAnimEnd(&Vesk_Tray::CheckAnimDoneForSupportingRing);
}

// ---- the cloth and the wipe of the main beams ----

void Vesk_Tray::CleaningClothGrabbed(Ref<Interactor>) {
  VandryReactor_Sim& s = *sim;
  Chime();
  s.cloth->Grabbed.Remove(this, &Vesk_Tray::CleaningClothGrabbed);
  Stop(s.Cloth.tryGet());
  StopReminder(s);
  Complete();
}

Routine Vesk_Tray::CleaningRun() {
  VandryReactor_Sim& s = *sim;
  // Off before the first wait: the cloth brought in again ends the wipe again at once.
  s.VeskPanelDirt->CleaningBeam.Remove(this, &Vesk_Tray::CleaningForMainBeam);
  log().Info("Cleaning Done");
  Chime();
  co_await Wait(1000);
  // Awaited, so the cloth is put away before the closing words are spoken, and the last step
  // completes only after them.
  co_await PutAwayCloth(*this, s);
  co_await Wait(2000);
  co_await Say(s, s.shared().Vesk_14b);
  Complete();
}

}  // namespace mw

MW_REGISTER(mw::Vesk_Tray)
