/*
 * Runs the packing plant's work steps and the props they use. Each work step is cut into internal
 * steps: its Run(step) coroutine teleports the trainee, shows the intro panel and speaks, then
 * either calls CompleteInternalStep itself or leaves that to a handler for an answer, touch, grab,
 * snap or button. Those handlers check Claim or In first, so that an event from another moment
 * does not move the step on. Scene references and the loader's progress are shared through `sim`.
 * The last internal step of the work ethics raises the event that starts the graded questionnaire.
 */
#include "sims/cement/packing_plant.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/animation/record_reader.h"
#include "engine/animation/tween.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"

namespace mw {

void FieldCodec<IntroPanelData>::Read(const YAML::Node& v, ReadContext& c, IntroPanelData& out) {
  records::ReadMap(v, c, "an intro panel text",
                   {{"_stepName", records::Into(c, out._stepName)},
                    {"_introText", records::Into(c, out._introText)},
                    {"_headingText", records::Into(c, out._headingText)}});
}

namespace {

// This and StopPulse take null, so callers can hand on whatever GetComponent or tryGet gave them,
// and a prop without a highlighter does not hold up its step.
void StartPulse(ObjectHighlighter* h) {
  if (h) h->StartPulse(-1, 1);
}
void StopPulse(ObjectHighlighter* h) {
  if (h) h->StopPulse();
}
// Null both for an empty reference and for a node that has no highlighter; InteractableOf below
// works the same way.
ObjectHighlighter* GlowOf(const Ref<Node>& n) {
  Node* p = n.tryGet();
  return p ? p->GetComponent<ObjectHighlighter>() : nullptr;
}
BaseInteractable* InteractableOf(const Ref<Node>& n) {
  Node* p = n.tryGet();
  return p ? p->GetComponent<BaseInteractable>() : nullptr;
}
// The BaseInteractable carries the grab and touch events the steps listen to; the Interactable
// behind it carries whether it can be grabbed and whether it is touched now.
Interactable* GrabOf(BaseInteractable* b) { return b ? b->interactableObj.tryGet() : nullptr; }

}  // namespace

// ---- the intro panel and the hazard list ----

void IntroCanvasManager::ShowIntroPanel(const std::string& stepHeading, const std::string& subHeading,
                                        const std::string& intro, Node* marker) {
  // Brings the panel up even if it was hidden, then fills its three texts. Without a marker the
  // panel stays where it last stood.
  node().SetActive(true);
  SetIntroString(intro);
  SetStepHeading(stepHeading);
  SetHeadingText(subHeading);
  SetPosition(marker);
}

void IntroCanvasManager::SetIntroString(const std::string& text) {
  if (UiText* t = introText.tryGet()) t->SetText(text);
  QuestionPanel::UpdateHindiPanel(introText.tryGet());
}
void IntroCanvasManager::SetStepHeading(const std::string& text) {
  if (UiText* t = stepNameText.tryGet()) t->SetText(text);
  QuestionPanel::UpdateHindiPanel(stepNameText.tryGet());
}
void IntroCanvasManager::SetHeadingText(const std::string& text) {
  if (UiText* t = headingText.tryGet()) t->SetText(text);
  QuestionPanel::UpdateHindiPanel(headingText.tryGet());
}
void IntroCanvasManager::SetPosition(Node* marker) {
  if (marker) node().SetPositionAndRotation(marker->position(), marker->rotation());
}

void HazardListHandler::ShowHazardList(Ref<Node> marker) {
  node().SetActive(true);
  if (Node* m = marker.tryGet()) node().SetPositionAndRotation(m->position(), m->rotation());
}

// ---- the props ----

void CleaningDoorHandler::Swing(float degrees) {
  // Turns the door about the vertical line through the hinge: its offset from the hinge and its
  // own rotation get the same turn. With the hinge at the origin and the door at (1, 0, 0), 90
  // degrees takes it to (0, 0, -1). Without a pivot the offset is zero and the door spins on the
  // spot. The turn is added to the present pose, so opening twice gives 180 degrees.
  Node* pivot = _pivotObj.tryGet();
  const Vec3 hinge = pivot ? pivot->position() : node().position();
  const Quat turn = glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
  node().SetPositionAndRotation(hinge + turn * (node().position() - hinge), turn * node().rotation());
}

void CleaningDoorHandler::OpenDoor() {
  Swing(90);
  // Raised by opening and not by closing, so the fan glows once for each time the door is opened.
  OnDoorRotate().Raise();
}

// Undoes exactly one OpenDoor. It does not check that the door is open, so each opening needs one
// closing to bring the door back to its first pose.
void CleaningDoorHandler::CloseDoor() { Swing(-90); }

void FanHighlighter::OnEnable() { CleaningDoorHandler::OnDoorRotate().Add(this, &FanHighlighter::StartFanPulse); }
void FanHighlighter::OnDisable() { CleaningDoorHandler::OnDoorRotate().Remove(this, &FanHighlighter::StartFanPulse); }

// Waits 1 s after the door has turned, then glows for 2 s. The highlighter is looked up again
// after each wait, since it may have gone in the meantime.
Routine FanHighlighter::Pulse() {
  co_await WaitSeconds(1);
  StartPulse(highlighter.tryGet());
  co_await WaitSeconds(2);
  StopPulse(highlighter.tryGet());
}

void PullCordReplacer::Swap() {
  if (Node* n = _straightPullCord.tryGet()) n->SetActive(true);
  if (Node* n = _loosePullCord.tryGet()) n->SetActive(false);
}

void AttachedWithRod::OnTriggerEnter(Collider& other) {
  world().log().Info("Collision");
  // Nobody waits for the rod yet: the bag stays jammed until the step listens.
  if (!other.node().CompareTag("Rod") || OnBagTouched().ListenerCount() == 0) return;
  Node* bag = JammedBag.tryGet();
  Node* good = GoodPosition.tryGet();
  if (!bag || !good) return;
  Tweens& tw = world().Get<Tweens>();
  tw.Move(*bag, good->localPosition(), 0.75).BindTo(*bag);
  tw.Turn(*bag, glm::degrees(glm::eulerAngles(good->localRotation())), 0.75).BindTo(*bag);
  // The box goes off before the event is raised. The clearing step takes its listener off when it
  // accepts the touch, so a later touch by the rod finds nobody listening and returns above.
  if (auto* box = bag->GetComponent<CollisionBox>()) box->SetEnabled(false);
  OnBagTouched().Raise();
}

void SafetyBarrierHandler::OnStart() {
  if (Node* n = crossMark.tryGet()) n->SetActive(false);
}

void SafetyBarrierHandler::OnTriggerEnter(Collider& other) {
  // The lifting rod is let through by its node name, so renaming that node in the scene would make
  // the rod set off the buzzer and the cross.
  if (other.node().name() == "S_LiftingRod") return;
  if (Node* n = crossMark.tryGet()) n->SetActive(true);
  if (AudioManager* a = audioManager.tryGet()) a->PlaySFXAudio(a->sfxBuzzer);
}

void SafetyBarrierHandler::OnTriggerLeave(Collider&) {
  if (Node* n = crossMark.tryGet()) n->SetActive(false);
}

// Switches the collision box along with the node, as TurnOffSafetyBarrier does.
// PackerStep::SetBarrierActive switches the node alone, so it does not bring back a box that was
// turned off here.
void SafetyBarrierHandler::TurnOnSafetyBarrier() {
  if (auto* box = node().GetComponent<CollisionBox>()) box->SetEnabled(true);
  node().SetActive(true);
}

void SafetyBarrierHandler::TurnOffSafetyBarrier() {
  if (auto* box = node().GetComponent<CollisionBox>()) box->SetEnabled(false);
  node().SetActive(false);
}

// ---- the sim ----

void Tessaro_Sim::OnCreate() {
  // The grading switch and the grade belong to the world, not to one component, so the sim clears
  // them as it is created. With grading left on, a wrong option on the practice board would move
  // on to the next question instead of leaving it up.
  OptionHandler::_isGraded() = false;
  GradeCalculator::ResetGrade();
}

void Tessaro_Sim::TeleportPlayer(Node* target, bool) {
  // Looked up on first use and kept. If no teleporter was found, the next teleport looks again, so
  // a rig that arrives after the sim is still picked up.
  if (!teleporter) teleporter = Ref<RigTeleporter>(LocalTeleporter(world()));
  cement::TeleportPlayer(teleporter.tryGet(), target);
}

WaitMs Tessaro_Sim::PlayAudioAndWait(const Ref<AudioClip>& clip, double extraSeconds, bool isSFX) {
  return cement::PlayAudioAndWait(audioManager.tryGet(), clip, extraSeconds, isSFX);
}

// ---- the work steps' frame ----

void PackerStep::OnEnter() {
  // Leaves out CementStep's entry: listens before its internal steps start.
  StepScript<Tessaro_Sim>::OnEnter();  // NOLINT(bugprone-parent-virtual-call)
  log().Info("Step Enter");
  Listen();
  InitializeInternalSteps();
}

void PackerStep::EnterAsking(StepNumber question) {
  // Leaves out the plain entry: sets the question before it listens.
  StepScript<Tessaro_Sim>::OnEnter();  // NOLINT(bugprone-parent-virtual-call)
  log().Info("Step Enter");
  if (QuestionnaireManager* m = sim->questionnaireManager.tryGet()) m->SetQuestionNumber(question);
  Listen();
  InitializeInternalSteps();
}

// The answer events are shared by the whole world, so a step that left its handlers on would go on
// hearing the questions of later steps.
void PackerStep::OnExit() {
  StepScript<Tessaro_Sim>::OnExit();
  StopListening();
  log().Info("Step Exit");
}

// Whole seconds, cut off and not rounded: a clip of 4.9 s gives 4. A missing clip gives 0, so a
// step without its sound goes on instead of stopping.
int PackerStep::Seconds(const Ref<AudioClip>& clip) {
  const AudioClip* c = clip.tryGet();
  return c ? static_cast<int>(std::trunc(c->length())) : 0;
}

void PackerStep::Play(const Ref<AudioClip>& clip) const {
  if (AudioManager* a = audio()) a->PlayAudio(clip);
}

// Starts the clip at once and gives back the wait for it. A clip of 4.9 s with `extra` 2 waits 6
// s; with `extra` 0 it waits 4 s, so what follows may begin while the last part of a second still
// sounds.
WaitMs PackerStep::Say(const Ref<AudioClip>& clip, int extra) const {
  Play(clip);
  return Wait(Seconds(clip) + extra);
}

void PackerStep::Jump(Node* target, bool turning) const { cement::Jump(teleporter(), target, turning); }

void PackerStep::ShowIntro(const IntroPanelData& d, const Ref<Node>& warpPoint) const {
  if (IntroCanvasManager* p = sim->introCanvasManager.tryGet()) p->Show(d, warpPoint);
}

void PackerStep::SetIntroActive(bool on) const {
  if (IntroCanvasManager* p = sim->introCanvasManager.tryGet()) p->node().SetActive(on);
}

// The opening shared by both suction-fan steps. It completes the internal step itself, so a Run
// that awaits it must not complete it again. Unlike Say, it waits for the clip's full length,
// fractions included.
Routine PackerStep::SuctionFanIntro(int pauseSeconds) {
  Tessaro_Sim& s = *sim;
  const Ref<AudioClip>& intro = sounds().SF_Intro;
  TurningTeleport(s.SuctionFanWarpPoint.tryGet());
  SetIntroActive(true);
  ShowIntro(s.SFintroData, s.SFintroWarpPoint);
  co_await WaitForSeconds(pauseSeconds);
  Play(intro);
  co_await WaitForSeconds(intro ? intro->length() : 0);
  CompleteInternalStep();
}

// The door starts to open together with its sound, and each pause is added to the full length of
// the clip before it. The door is left open: the Outro of the step that uses this has to close it,
// or the next opening would swing it on from 90 to 180 degrees.
Routine PackerStep::SuctionFanInspect(int afterDoorSeconds, int afterQuestionSeconds) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  auto length = [](const Ref<AudioClip>& c) { return c ? c->length() : 0.0; };
  Play(sd.SF_OpenDoorAuto);
  if (CleaningDoorHandler* d = s.DoorHandler.tryGet()) d->OpenDoor();
  co_await WaitForSeconds(length(sd.SF_OpenDoorAuto));
  co_await WaitForSeconds(afterDoorSeconds);
  Play(sd.SF_Question);
  co_await WaitForSeconds(length(sd.SF_Question));
  co_await WaitForSeconds(afterQuestionSeconds);
  CompleteInternalStep();
}

// ---- asking ----

void PackerQuestionStep::Listen() {
  QuestionHandler::OnCorrectAnswered().Add(this, &PackerQuestionStep::QuestionHandler_OnCorrectOptionSelected);
  QuestionHandler::OnWrongAnswered().Add(this, &PackerQuestionStep::QuestionHandler_OnWrongOptionSelected);
}

void PackerQuestionStep::StopListening() {
  QuestionHandler::OnCorrectAnswered().Remove(this, &PackerQuestionStep::QuestionHandler_OnCorrectOptionSelected);
  QuestionHandler::OnWrongAnswered().Remove(this, &PackerQuestionStep::QuestionHandler_OnWrongOptionSelected);
}

void PackerQuestionStep::Ask() const {
  if (mw::QuestionHandler* q = sim->QuestionHandler.tryGet()) q->ShowQuestion(1, 40, -1);
}

// Only the internal step that asks takes an answer, once.
void PackerQuestionStep::QuestionHandler_OnCorrectOptionSelected() {
  if (Claim(AskingStep())) RightAnswer();
}

void PackerQuestionStep::QuestionHandler_OnWrongOptionSelected() {
  // A wrong answer does not claim the internal step, so the trainee may try as often as needed and
  // the right answer still counts.
  if (In(AskingStep())) Play(sounds().WrongOptionSound);
}

// ---- the packer junction box ----

void PackerJunctionBoxStep::OnExit() {
  // Leaves out PackerStep's exit: stops the reminder before it stops listening.
  StepScript<Tessaro_Sim>::OnExit();  // NOLINT(bugprone-parent-virtual-call)
  if (AudioManager* a = audio()) a->StopRepeatingReminder();
  StopListening();
  log().Info("Step Exit");
}

// Moves on without waiting for the sound to end, where the suction-fan step waits it out. The
// co_return makes this a coroutine, as its Routine result needs, though nothing is awaited.
Routine PackerJunctionBoxStep::RightAnswer() {
  Play(sounds().CorrectOptionSound);
  CompleteInternalStep();
  log().Info("Correct");
  co_return;
}

Routine PackerJunctionBoxStep::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case HazardIntro:
      s.TeleportPlayer(s.PJB_HazardListPlayerWarpPoint.tryGet(), true);
      co_await s.PlayAudioAndWait(sd.WelcomeToTheTessaro_Hindi1, 2);
      co_await s.PlayAudioAndWait(sd.WelcomeToTheTessaro_Hindi2, 2);
      co_await s.PlayAudioAndWait(sd.ThisModuleIsPresentlyA_Hindi, 2);
      // The list stays up through all three clips and is taken away just before the next internal
      // step, so the trainee can read it while it is spoken about.
      if (HazardListHandler* h = s.hazardListHandler.tryGet()) h->HideHazardList();
      CompleteInternalStep();
      break;
    case Intro:
      log().Info("Step packer entered");
      CompleteInternalStep();
      break;
    case TeleportOperator:
      log().Info("Step 2 entered");
      s.TeleportPlayer(s.OperatorLocationNearPackerJunction.tryGet(), true);
      SetIntroActive(true);
      ShowIntro(s.PBJintroData, s.PJBintroWarpPoint);
      co_await s.PlayAudioAndWait(sd.YouAreNow);
      co_await s.PlayAudioAndWait(sd.BeforeWeLoading);
      CompleteInternalStep();
      break;
    case MCQ:
      log().Info("Step 3 entered");
      // The question is up before the voice starts, so it can be answered while the clip still
      // plays. Nothing here completes the internal step; RightAnswer does.
      Ask();
      co_await s.PlayAudioAndWait(sd.PleaseLetUs);
      break;
    case Outro:
      co_await s.PlayAudioAndWait(sd.VeryGoodThereAre);
      if (Material* m = s.PackerJunctionBoxMaterial.tryGet()) m->SetFloat("_ColourSwitch", 1);
      co_await Tessaro_Sim::WaitForSeconds(1);
      co_await s.PlayAudioAndWait(sd.PJBOutro);
      SetIntroActive(false);
      CompleteInternalStep();
      break;
  }
}

// ---- the suction fan, asked on the yes/no panel ----

void ConveyerBeltSuctionFan::OnEnter() {
  // Leaves out PackerStep's entry: listens, then sets the question, before its internal steps.
  StepScript<Tessaro_Sim>::OnEnter();  // NOLINT(bugprone-parent-virtual-call)
  log().Info("Step Enter");
  Listen();
  if (QuestionnaireManager* m = sim->questionnaireManager.tryGet())
    m->SetQuestionNumber(StepNumber::ConveyorBeltSuctionFan);
  InitializeInternalSteps();
}

// Holds the next internal step back until the sound has ended, since the Outro shuts the door as
// soon as it starts.
Routine ConveyerBeltSuctionFan::RightAnswer() {
  const Ref<AudioClip>& right = sounds().CorrectOptionSound;
  Play(right);
  co_await WaitForSeconds(right ? right->length() : 0);
  CompleteInternalStep();
}

Routine ConveyerBeltSuctionFan::Run(int step) {
  Tessaro_Sim& s = *sim;
  switch (step) {
    case Intro:
      co_await SuctionFanIntro(2);
      break;
    case Inspect:
      co_await SuctionFanInspect(1, 2);
      break;
    case Evaluate:
      Ask();
      break;
    case Outro:
      log().Error("entered outro");
      if (CleaningDoorHandler* d = s.DoorHandler.tryGet()) d->CloseDoor();
      co_await WaitForSeconds(1);
      SetIntroActive(false);
      CompleteInternalStep();
      break;
  }
}

// ---- the suction fan, asked on the board ----

void NozzleDustCleaningSuction::OnEnter() { EnterAsking(StepNumber::NozzleDustCleaningSystem); }

// This step is asked on the board, so it hears OptionHandler's events and not the QuestionHandler
// ones that PackerQuestionStep listens to.
void NozzleDustCleaningSuction::Listen() {
  OptionHandler::OnCorrectOptionSelected().Add(this, &NozzleDustCleaningSuction::OptionHandler_OnCorrectOptionSelected);
  OptionHandler::OnWrongOptionSelected().Add(this, &NozzleDustCleaningSuction::OptionHandler_OnWrongOptionSelected);
}

void NozzleDustCleaningSuction::StopListening() {
  OptionHandler::OnCorrectOptionSelected().Remove(this,
                                                  &NozzleDustCleaningSuction::OptionHandler_OnCorrectOptionSelected);
  OptionHandler::OnWrongOptionSelected().Remove(this, &NozzleDustCleaningSuction::OptionHandler_OnWrongOptionSelected);
}

void NozzleDustCleaningSuction::OptionHandler_OnCorrectOptionSelected() {
  if (Claim(Evaluate)) RightOption();
}

void NozzleDustCleaningSuction::OptionHandler_OnWrongOptionSelected() {
  if (In(Evaluate)) Play(sounds().WrongOptionSound);
}

// The board is hidden at once, and the step moves on when the sound has ended. OptionHandler still
// calls NextQuestion after raising the event, which takes the number from 2 to 3 on the hidden
// board, so whoever shows the board next has to set its question.
Routine NozzleDustCleaningSuction::RightOption() {
  const Ref<AudioClip>& right = sounds().CorrectOptionSound;
  Play(right);
  if (QuestionnairePositioner* p = sim->questionnairePositioner.tryGet()) p->DespawnQuestionnaire();
  co_await WaitForSeconds(right ? right->length() : 0);
  CompleteInternalStep();
}

Routine NozzleDustCleaningSuction::Run(int step) {
  Tessaro_Sim& s = *sim;
  switch (step) {
    case Intro:
      co_await SuctionFanIntro(0);
      break;
    case Inspect:
      co_await SuctionFanInspect(0, 0);
      break;
    case Evaluate:
      // Showing the board starts it afresh, so its question is set again once it shows.
      if (QuestionnairePositioner* p = s.questionnairePositioner.tryGet())
        p->SpawnQuestionnaire(s.SuctionFanQuestionnaireWarpPoint.tryGet());
      if (QuestionnaireManager* m = s.questionnaireManager.tryGet())
        m->SetQuestionNumber(StepNumber::NozzleDustCleaningSystem);
      break;
    case Outro:
      log().Error("entered outro");
      // Closes the door that SuctionFanInspect opened, then leaves it a second before the step
      // ends.
      if (CleaningDoorHandler* d = s.DoorHandler.tryGet()) d->CloseDoor();
      co_await WaitForSeconds(1);
      CompleteInternalStep();
      break;
  }
}

// ---- the conveyor's pull cord ----

void ConveyorPullCord::OnEnter() { EnterAsking(StepNumber::ConveyorPullCord); }

void ConveyorPullCord::TeleportPlayer(Node* target) const {
  log().Error("ConveyorPullTeleporter");
  TurningTeleport(target);
}

// Started from Intro without being awaited, so the cord goes on glowing for its 3 s while the next
// internal step already speaks the question. The highlighter is looked up again after the wait
// because it may be gone by then.
Routine ConveyorPullCord::HighlightPullCord() {
  ObjectHighlighter* h = sim->PullCordhighlighter.tryGet();
  StartPulse(h);
  co_await mw::Wait(3000);
  StopPulse(sim->PullCordhighlighter.tryGet());
}

Routine ConveyorPullCord::NextStepCaller() {
  co_await mw::Wait(2000);
  CompleteInternalStep();
}

Routine ConveyorPullCord::RightAnswer() {
  Play(sounds().CorrectOptionSound);
  CompleteInternalStep();
  co_return;
}

Routine ConveyorPullCord::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      log().Error("ConveyorPullIntro");
      SetActive(s.ProxyBaseTripDevice, true);
      ShowIntro(s.CBintroData, s.CBintroWarpPoint);
      TeleportPlayer(s.PullCordWarpPoint.tryGet());
      co_await mw::Wait(2000);
      co_await Say(sd.CPC_Intro);
      HighlightPullCord();
      CompleteInternalStep();
      break;
    case Question:
      // Here the question is spoken first and put up afterwards, so it cannot be answered while
      // the clip is being waited for.
      co_await Say(sd.CPC_Question);
      Ask();
      break;
    case Answer:
      // The loose cord is swapped for the straight one after the explanation, and the 2 s that
      // follow leave the trainee time to see the change before the Outro speaks.
      co_await Say(sd.CPC_Answer, 2);
      if (mw::PullCordReplacer* r = s.PullCordReplacer.tryGet()) r->Swap();
      co_await mw::Wait(2000);
      CompleteInternalStep();
      break;
    case Outro:
      co_await Say(sd.CPC_Outro, 2);
      // Off before the guard step begins, which shows the device again.
      SetActive(s.ProxyBaseTripDevice, false);
      CompleteInternalStep();
      break;
  }
}

// ---- the proximity packer guard ----

void ProxyBasedPackerGuard::TouchFirstGuard() {
  if (BaseInteractable* b = InteractableOf(sim->PackerGuardInteractable))
    b->OnTouched.Remove(this, &ProxyBasedPackerGuard::TouchFirstGuard);
  if (Claim(TouchFirst)) Touched(sim->PackerHighlighter);
}

void ProxyBasedPackerGuard::TouchLastGuard() {
  if (BaseInteractable* b = InteractableOf(sim->ConveyerGuardInteractable))
    b->OnTouched.Remove(this, &ProxyBasedPackerGuard::TouchLastGuard);
  if (Claim(TouchLast)) Touched(sim->ConveyerHighlighter);
}

void ProxyBasedPackerGuard::ListenForTouch(const Ref<Node>& guard, void (ProxyBasedPackerGuard::*touched)()) {
  BaseInteractable* b = InteractableOf(guard);
  // Without an interactable on the guard nothing listens, and the internal step has no touch to
  // end it; both guard nodes need one in the scene.
  if (!b) return;
  // Added before the check for a hand already there, because the handler takes the listener off
  // again. Called the other way round, the handler would find nothing to remove and the listener
  // would stay on.
  b->OnTouched.Add(this, touched);
  // A hand already on the glowing guard when the step starts listening (put there while the voice
  // still spoke) has touched it: it counts now rather than only once it is taken off and put back.
  if (Interactable* it = GrabOf(b); it && it->isTouched()) (this->*touched)();
}

// Puts the glow out as the answer to the touch, then lets the chime sound for its whole seconds
// before the next internal step may speak.
Routine ProxyBasedPackerGuard::Touched(Ref<ObjectHighlighter> highlighter) {
  StopPulse(highlighter.tryGet());
  co_await Say(sounds().sfxChime);
  CompleteInternalStep();
}

Routine ProxyBasedPackerGuard::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      log().Info("Entered Intro");
      SetActive(s.ProxyBaseTripDevice, true);
      ShowIntro(s.PPGintroData, s.PPGintroWarpPoint);
      PlainTeleport(s.GuardLocation.tryGet());
      co_await Say(sd.PBP_Intro);
      CompleteInternalStep();
      break;
    case Highlight:
      log().Info("Entered Highlight");
      co_await Say(sd.PBP_Highlight1);
      StartPulse(s.PackerHighlighter.tryGet());
      CompleteInternalStep();
      break;
    case TouchFirst:
      log().Info("Entered TouchFirst");
      ListenForTouch(s.PackerGuardInteractable, &ProxyBasedPackerGuard::TouchFirstGuard);
      break;
    case TouchLast:
      log().Info("Entered TouchLast");
      PlainTeleport(s.ConveyerBeltLocation.tryGet());
      co_await Say(sd.PBP_Touch1);
      // The glow starts between the two clips, but a touch counts after the second one. A hand
      // laid on the glowing guard in between is picked up by ListenForTouch.
      StartPulse(s.ConveyerHighlighter.tryGet());
      co_await Say(sd.PBP_Touch2);
      ListenForTouch(s.ConveyerGuardInteractable, &ProxyBasedPackerGuard::TouchLastGuard);
      break;
    case Outro:
      log().Info("Entered Outro");
      co_await Say(sd.PBP_Finish);
      Play(sd.sfxChime);
      SetActive(s.ProxyBaseTripDevice, false);
      CompleteInternalStep();
      break;
  }
}

// ---- hanging the cement bags ----

namespace {
// How many bags, hooks and snap zones the loader takes. The `counter > 4` test in
// RotateLoaderMachine stands for the same count, so the two have to change together.
constexpr int kBags = 5;
}

// Null for an index outside the list, as with Zone and Hook. The counter reaches 5 after the last
// bag, so callers check the result instead of the counter.
BaseInteractable* CementBagsLoadingOperationStep::Bag(int i) const {
  return i >= 0 && i < static_cast<int>(sim->CementBags.size()) ? sim->CementBags[static_cast<size_t>(i)].tryGet()
                                                                : nullptr;
}
SnapZone* CementBagsLoadingOperationStep::Zone(int i) const {
  return i >= 0 && i < static_cast<int>(sim->snapZones.size()) ? sim->snapZones[static_cast<size_t>(i)].tryGet()
                                                               : nullptr;
}
Node* CementBagsLoadingOperationStep::Hook(int i) const {
  return i >= 0 && i < static_cast<int>(sim->HookHighlighter.size())
             ? sim->HookHighlighter[static_cast<size_t>(i)].tryGet()
             : nullptr;
}
bool CementBagsLoadingOperationStep::Complete() const {
  return sim->CementBags.size() >= kBags && sim->snapZones.size() >= kBags && sim->HookHighlighter.size() >= kBags;
}

void CementBagsLoadingOperationStep::OnEnter() {
  // Leaves out PackerStep's entry: the internal steps start 2 s later.
  StepScript<Tessaro_Sim>::OnEnter();  // NOLINT(bugprone-parent-virtual-call)
  Enter();
}

Routine CementBagsLoadingOperationStep::Enter() {
  co_await mw::Wait(2000);
  log().Info("Step Entered here");
  // Too short a list is reported and the step runs on all the same; Bag, Zone and Hook give null
  // for what is not there.
  if (!Complete()) log().Error("the loader needs five bags, hooks and hook markers");
  InitializeInternalSteps();
  Tessaro_Sim& s = *sim;
  // Puts the props to rest: bags that can be neither touched nor taken, no snap zones, no hook
  // markers. Each is then brought back for its own turn, which keeps the trainee to one bag and
  // one hook at a time. This has to be done before PickUpCementBag turns on the first bag's
  // colliders; the clip awaited in TeleportOperator leaves time for it.
  for (int i = 0; i < static_cast<int>(s.CementBags.size()); ++i) {
    SetActiveBagcolliders(i, false);
    if (Interactable* grab = GrabOf(Bag(i))) grab->SetGrabbable(false);
  }
  for (const Ref<SnapZone>& z : s.snapZones)
    if (SnapZone* zone = z.tryGet()) zone->node().SetActive(false);
  for (const Ref<Node>& h : s.HookHighlighter) SetActive(h, false);
  s.FillFirstBagAction.Add(this, &CementBagsLoadingOperationStep::FillFirstBag);
  s.FillBagsAction.Add(this, &CementBagsLoadingOperationStep::RotateLoaderMachine);
}

void CementBagsLoadingOperationStep::SetActiveBagcolliders(int bag, bool on) {
  if (BaseInteractable* b = Bag(bag))
    for (Collider* c : b->node().GetComponentsInChildren<Collider>(true)) c->SetEnabled(on);
}

// Starts the voice and shows the same words on the instruction panel. The wait it gives back is
// the clip in whole seconds, as with Say, and there is none if the clip is missing.
WaitMs CementBagsLoadingOperationStep::Instruct(const Ref<AudioClip>& clip, const std::string& text) const {
  Play(clip);
  if (UIPanel* p = sim->VO_Panel.tryGet()) {
    p->UpdateInstruction(text);
    QuestionPanel::UpdateHindiPanel(p->instructionContentText.tryGet());
  }
  return Wait(Seconds(clip));
}

// Lets the bag be taken, makes it glow and listens for the grab. It does not touch the colliders,
// so SetActiveBagcolliders has to be called for the bag as well, or the hand would find nothing to
// take hold of. The handler given here removes itself when it is called.
void CementBagsLoadingOperationStep::ArmBag(int bag, void (CementBagsLoadingOperationStep::*onGrab)()) {
  BaseInteractable* b = Bag(bag);
  if (!b) return;
  if (Interactable* grab = GrabOf(b)) grab->SetGrabbable(true);
  StartPulse(b->node().GetComponent<ObjectHighlighter>());
  b->OnGrabbed.Add(this, onGrab);
}

// One counter picks the bag, its hook marker and its snap zone, so the three lists must be in the
// same order. The glow moves from the bag to the hook where it belongs.
void CementBagsLoadingOperationStep::PickedUpBag() {
  Node* hook = Hook(sim->counter);
  if (hook) hook->SetActive(true);
  StartPulse(hook ? hook->GetComponent<ObjectHighlighter>() : nullptr);
  if (BaseInteractable* b = Bag(sim->counter)) {
    StopPulse(b->node().GetComponent<ObjectHighlighter>());
    // Removed before it is added, so that there is one listener for the release however often this
    // runs for the same bag.
    b->OnUngrabbed.Remove(this, &CementBagsLoadingOperationStep::LetGoOfBag);
    b->OnUngrabbed.Add(this, &CementBagsLoadingOperationStep::LetGoOfBag);
  }
}

// A bag let go anywhere but on its hook glows again, so that it can be found. `hung_` has one bit
// per bag: with bags 0 and 1 hung it is 3, and for bag 2 the test is 3 & 4 = 0, so that bag still
// counts as loose. The range is checked first because the shift needs a valid bit number.
void CementBagsLoadingOperationStep::LetGoOfBag() {
  const int at = sim->counter;
  BaseInteractable* bag = at >= 0 && at < kBags ? Bag(at) : nullptr;
  if (!bag || (hung_ & (1u << at))) return;
  // PickUpCementBag is among these because the first bag may be dropped before the step has moved
  // on from its grab.
  if (!In(PickUpCementBag) && !In(FillFirstCementBag) && !In(FillRemainingCementBags)) return;
  StartPulse(bag->node().GetComponent<ObjectHighlighter>());
  bag->OnGrabbed.Remove(this, &CementBagsLoadingOperationStep::TakenAgain);
  bag->OnGrabbed.Add(this, &CementBagsLoadingOperationStep::TakenAgain);
}

// Answers one grab and then takes itself off; LetGoOfBag puts it back on each time the bag is
// dropped.
void CementBagsLoadingOperationStep::TakenAgain() {
  BaseInteractable* b = Bag(sim->counter);
  if (!b) return;
  b->OnGrabbed.Remove(this, &CementBagsLoadingOperationStep::TakenAgain);
  StopPulse(b->node().GetComponent<ObjectHighlighter>());
}

void CementBagsLoadingOperationStep::PickedUpFirstBag() {
  // Taken off at the first grab, so picking the bag up again after a drop goes to TakenAgain and
  // does not try to end the internal step a second time.
  if (BaseInteractable* b = Bag(sim->counter))
    b->OnGrabbed.Remove(this, &CementBagsLoadingOperationStep::PickedUpFirstBag);
  if (!Claim(PickUpCementBag)) return;
  PickedUpBag();
  CompleteInternalStep();
}

void CementBagsLoadingOperationStep::PickedUpOtherBags() {
  if (BaseInteractable* b = Bag(sim->counter))
    b->OnGrabbed.Remove(this, &CementBagsLoadingOperationStep::PickedUpOtherBags);
  // The clamp keeps the shift within 32 bits, beyond which it is undefined in C++. Counter 3 gives
  // bit 8. The bit makes sure that a bag's first grab is counted once.
  const uint32_t bit = 1u << std::clamp(sim->counter, 0, 31);
  if (!In(FillRemainingCementBags) || (picked_ & bit)) return;
  picked_ |= bit;
  PickedUpBag();
}

// Turns a bag that has reached its hook into a filled one: it can no longer be taken, its glow
// goes out and it gets the filled bag's shape. The 45 degrees are added to the present angle, so a
// second call for the same bag would turn it to 90; the `hung_` checks in the callers prevent
// that.
void CementBagsLoadingOperationStep::SetCementBagAfterSnapping(Ref<Node> snapped) {
  Node* bag = snapped.tryGet();
  if (!bag) return;
  if (BaseInteractable* b = bag->GetComponentInParent<BaseInteractable>()) {
    if (Interactable* grab = GrabOf(b)) grab->SetGrabbable(false);
    StopPulse(b->node().GetComponent<ObjectHighlighter>());  // lit as it was let go onto the hook
  }
  log().Info(bag->name());
  if (Shape* look = bag->GetComponentInChildren<Shape>()) {
    if (Shape* filled = sim->CementBagMesh2.tryGet()) look->SetParams(filled->params());
    Node& n = look->node();
    const Vec3 e = n.localEulerAngles();
    n.SetLocalEulerAngles(Vec3(e.x, e.y, e.z + 45));
  }
}

// The first bag has a handler of its own because its internal step ends when the loader turns, not
// when the bag is hung. The bit in `hung_` drops a second report of the same snap. The counter
// stays as it is; the next internal step sets it to 1.
void CementBagsLoadingOperationStep::FillFirstBag(Ref<Node> snapped) {
  if (!In(FillFirstCementBag) || (hung_ & 1u)) return;
  hung_ |= 1u;
  SetCementBagAfterSnapping(snapped);
  Node* hook = Hook(sim->counter);
  if (hook) hook->SetActive(false);
  StopPulse(hook ? hook->GetComponent<ObjectHighlighter>() : nullptr);
  TurnLoaderLater(sim->rotationAngle, true);
}

// Each hook counts once, and only the hook of the bag in hand.
void CementBagsLoadingOperationStep::RotateLoaderMachine(Ref<Node> snapped) {
  Tessaro_Sim& s = *sim;
  BaseInteractable* current = Bag(s.counter);
  Node* bag = snapped.tryGet();
  // The counter is compared with kBags before it is used in the shift, so that the order of these
  // tests matters. The snapped node must be the current bag itself, not a part of it.
  if (!In(FillRemainingCementBags) || !bag || !current || bag != &current->node() || s.counter >= kBags ||
      (hung_ & (1u << s.counter)))
    return;
  hung_ |= 1u << s.counter;
  Node* hook = Hook(s.counter);
  if (hook) hook->SetActive(false);
  StopPulse(hook ? hook->GetComponent<ObjectHighlighter>() : nullptr);
  // From here on the counter names the next bag. Hanging bag 1 makes it 2, adds 45 degrees and
  // arms bag 2; hanging bag 4 makes it 5, and the internal step is complete. Over bags 1 to 4 the
  // angle grows by 4 * 45 = 180 degrees.
  ++s.counter;
  s.rotationAngle += 45;
  if (s.counter > 4) {
    CompleteInternalStep();
  } else {
    SetActiveBagcolliders(s.counter, true);
    if (SnapZone* z = Zone(s.counter)) z->node().SetActive(true);
    ArmBag(s.counter, &CementBagsLoadingOperationStep::PickedUpOtherBags);
    log().Info(fmt::format("called {}", s.counter));
    if (SnapZone* z = Zone(s.counter)) z->Snapped.Add(this, &CementBagsLoadingOperationStep::FillBagsSnapped);
  }
  // Works on the snapped node that was passed in, since Bag(counter) by now means the next bag.
  // After the last bag the step has already been told to move on, while the loader's final turn
  // still follows.
  SetCementBagAfterSnapping(snapped);
  TurnLoaderLater(s.rotationAngle, false);
}

// Waits 2 s, then turns the loader to `yaw`, which is the whole angle summed up so far and not the
// next 45 degrees. `hung_` is read after the wait, so a bag hung in the meantime is taken along
// too. With `complete`, as for the first bag, the internal step ends as the turn begins, not when
// it is over.
Routine CementBagsLoadingOperationStep::TurnLoaderLater(float yaw, bool complete) {
  co_await mw::Wait(2000);
  if (Node* loader = sim->LoaderMachine.tryGet()) {
    // The bags hung so far go round on their hooks: a hook holds its bag once it is on.
    for (int i = 0; i < kBags; ++i)
      if (BaseInteractable* bag = (hung_ & (1u << i)) ? Bag(i) : nullptr; bag && bag->node().parent() != loader)
        bag->node().SetParent(loader, true);
    world().Get<Tweens>().Turn(*loader, Vec3(0, yaw, 0), 1).BindTo(*loader);
  }
  if (complete) CompleteInternalStep();
}

Routine CementBagsLoadingOperationStep::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      SetBarrierActive(false);
      CompleteInternalStep();
      break;
    case TeleportOperator:
      PlainTeleport(s.OperatorLocationNearLoader.tryGet());
      SetIntroActive(true);
      ShowIntro(s.CBPintroData, s.CBLintroWarpPoint);
      co_await Instruct(sd.NowInFrontOfYou, sd.T_NowInFrontOfYou);
      CompleteInternalStep();
      break;
    case PickUpCementBag:
      // The colliders come on before the voice, but the bag cannot be grabbed until ArmBag runs
      // after it, so the trainee hears the instruction out first.
      SetActiveBagcolliders(s.counter, true);
      co_await Instruct(sd.FirstPleasePickUp, sd.T_FirstPleasePickUp);
      ArmBag(s.counter, &CementBagsLoadingOperationStep::PickedUpFirstBag);
      break;
    case FillFirstCementBag:
      co_await Instruct(sd.VeryGoodNow, sd.T_VeryGoodNow);
      // The bag has been in the hand since the internal step before, but its snap zone appears
      // only after the clip, so it cannot be hung while the voice still explains how.
      if (SnapZone* z = Zone(s.counter)) z->node().SetActive(true);
      if (SnapZone* z = Zone(0)) z->Snapped.Add(this, &CementBagsLoadingOperationStep::FillFirstBagSnapped);
      break;
    case FillRemainingCementBags:
      co_await Instruct(sd.ExcellentNowRepeat, sd.T_ExcellentNowRepeat);
      // Bag 0 was hung in the internal step before, so the repeat starts with bag 1. From there
      // RotateLoaderMachine arms the next bag each time one is hung.
      s.counter = 1;
      SetActiveBagcolliders(1, true);
      ArmBag(1, &CementBagsLoadingOperationStep::PickedUpOtherBags);
      if (SnapZone* z = Zone(1)) {
        z->node().SetActive(true);
        z->Snapped.Add(this, &CementBagsLoadingOperationStep::FillBagsSnapped);
      }
      log().Info(fmt::format("counter {}", s.counter));
      break;
    case Outro:
      co_await Instruct(sd.GreatTheNextStep, sd.T_GreatTheNextStep);
      PlaySFX(sd.sfxChime);
      co_await mw::Wait(1000);
      SetIntroActive(false);
      CompleteInternalStep();
      break;
  }
}

void PackerStep::SetBarrierActive(bool on) const {
  if (SafetyBarrierHandler* b = sim->safetyBarrierHandler.tryGet()) b->node().SetActive(on);
}

// ---- the jammed conveyor and its pull switch ----

void JammingVCSOperation::Init(SimScript* s, int id) {
  PackerQuestionStep::Init(s, id);
  // Tested after the base Init. Without a sim of this type there are no props to hide. The lock,
  // its ghost and the locked switch are hidden now, long before this step has its turn, so they
  // are not seen in the earlier ones.
  if (!sim) return;
  SetActive(sim->Lock_Interactable, false);
  SetActive(sim->LockSnapped, false);
  SetActive(sim->LockGhostSnap, false);
}

void JammingVCSOperation::OnEnter() {
  // Leaves out PackerStep's entry: the internal steps start before it listens.
  StepScript<Tessaro_Sim>::OnEnter();  // NOLINT(bugprone-parent-virtual-call)
  log().Info("Step Enter");
  InitializeInternalSteps();
  Listen();
}

void JammingVCSOperation::OnExit() {
  StopListening();
  // Leaves out PackerStep's exit: stops listening before the base exit.
  StepScript<Tessaro_Sim>::OnExit();  // NOLINT(bugprone-parent-virtual-call)
  log().Info("Step Exit");
}

BaseInteractable* JammingVCSOperation::LeverControl() const { return InteractableOf(sim->VCS_Lever); }
ObjectHighlighter* JammingVCSOperation::LeverGlow() const { return GlowOf(sim->VCS_Lever); }

Routine JammingVCSOperation::RightAnswer() {
  const Ref<AudioClip>& right = sounds().CorrectOptionSound;
  co_await Say(right);
  CompleteInternalStep();
}

// The lever's touches: the first ends VCSStep, the second Lever; each counts once.
void JammingVCSOperation::ProgressNext() {
  const int step = leverTouches_ == 0 ? VCSStep : Lever;
  if (leverTouches_ > 1 || !Claim(step)) return;
  ++leverTouches_;
  PlaySFX(sounds().sfxChime);
  CompleteInternalStep();
}

// The overload for the padlock, which comes with the snapped node. Claim lets the first report end
// the internal step; a further report of the same lock changes nothing.
void JammingVCSOperation::ProgressNext(Ref<Node>) {
  if (!Claim(Padlock)) return;
  PlaySFX(sounds().sfxChime);
  CompleteInternalStep();
}

Routine JammingVCSOperation::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      log().Info("Intro");
      co_await Say(sd.VCS_Intro);
      PlainTeleport(s.ConveyerBeltLocation.tryGet());
      SetIntroActive(true);
      ShowIntro(s.VCSintroData, s.VCSintroWarpPoint);
      CompleteInternalStep();
      break;
    case JammedStepAndMCQ:
      log().Info("JammedStepAndMCQ");
      // The jammed bags glow for 3 s before the question comes up and go on glowing until it is
      // answered; VCSStep puts them out. The panel is up before the voice, so the answer may come
      // while the clip plays.
      for (const Ref<ObjectHighlighter>& h : s.JammedBags) StartPulse(h.tryGet());
      co_await mw::Wait(3000);
      Ask();
      co_await Say(sd.VCS_Question);
      break;
    case VCSStep:
      log().Info("VCSStep");
      for (const Ref<ObjectHighlighter>& h : s.JammedBags) StopPulse(h.tryGet());
      co_await Say(sd.VCS_Answer, 2);
      PlainTeleport(s.VCSLocation.tryGet());
      // The lever glows and listens only after this clip, so a touch made while the voice explains
      // it does not count.
      co_await Say(sd.VCS_LeverInstruction, 2);
      StartPulse(LeverGlow());
      if (BaseInteractable* b = LeverControl())
        b->OnTouched.Add(this, static_cast<void (JammingVCSOperation::*)()>(&JammingVCSOperation::ProgressNext));
      break;
    // Nothing to set up: the listener added in VCSStep is still on, and the lever's second touch
    // ends this internal step. The Padlock step then takes the listener off.
    case Lever:
      break;
    case Padlock: {
      log().Info("Padlock");
      // The cast picks the overload without an argument. It must name the same one as the Add in
      // VCSStep, or the listener would stay on the lever.
      if (BaseInteractable* b = LeverControl())
        b->OnTouched.Remove(this, static_cast<void (JammingVCSOperation::*)()>(&JammingVCSOperation::ProgressNext));
      // The switch's off pose: a half turn about its own X axis.
      if (Node* lever = s.VCS_Lever.tryGet()) lever->SetLocalRotation(Quat(0, -1, 0, 0));
      StopPulse(LeverGlow());
      co_await Say(sd.VCS_PickupLock, 2);
      // The lock and the ghost that shows its place appear together once the voice has ended, with
      // both ways of reporting the snap listened to straight after.
      SetActive(s.Lock_Interactable, true);
      SetActive(s.LockGhostSnap, true);
      s.LockSnappedAction.Add(
          this, static_cast<void (JammingVCSOperation::*)(Ref<Node>)>(&JammingVCSOperation::ProgressNext));
      Node* ghost = s.LockGhostSnap.tryGet();
      if (SnapZone* z = ghost ? ghost->GetComponent<SnapZone>() : nullptr)
        z->Snapped.Add(this, &JammingVCSOperation::LockSnappedInZone);
      break;
    }
    case Outro:
      log().Info("Outro");
      // The lock the trainee carried is destroyed and the fixed one on the switch is shown in its
      // place, so it cannot be pulled off again.
      if (Node* lock = s.Lock_Interactable.tryGet()) world().Destroy(lock);
      SetActive(s.LockSnapped, true);
      SetActive(s.LockGhostSnap, false);
      co_await Say(sd.sfxChime);
      SetIntroActive(false);
      co_await mw::Wait(3000);
      CompleteInternalStep();
      break;
  }
}

// ---- clearing the jammed bag ----

BaseInteractable* ClearingJammedCementBags::Rod() const { return InteractableOf(sim->LiftinRod); }

void ClearingJammedCementBags::ProgressNext() {
  PlaySFX(sounds().sfxChime);
  CompleteInternalStep();
}

void ClearingJammedCementBags::RodGrabbed() {
  if (Claim(Intro)) ProgressNext();
}

void ClearingJammedCementBags::OnCementBagTouched() {
  // The claim comes before the listener is removed, so a touch outside Pickup leaves it on. Once
  // the bag is free, the rod is taken out of the world.
  if (!Claim(Pickup)) return;
  AttachedWithRod::OnBagTouched().Remove(this, &ClearingJammedCementBags::OnCementBagTouched);
  if (Node* rod = sim->LiftinRod.tryGet()) world().Destroy(rod);
  SetIntroActive(false);
  ProgressNext();
}

Routine ClearingJammedCementBags::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      // The barrier is down for the whole of this step, because the trainee has to reach past it
      // with the rod; the Outro puts it up again.
      SetBarrierActive(false);
      PlainTeleport(s.ConveyerBeltLocation.tryGet());
      SetIntroActive(true);
      ShowIntro(s.JMintroData, s.JMintroWarpPoint);
      co_await Say(sd.JCB_Intro, 2);
      co_await Say(sd.JCB_PickupLiftingRod, 2);
      // Set up after both clips. Grabbing the rod ends this internal step, and Pickup then puts
      // out its glow and takes the listener off.
      if (BaseInteractable* rod = Rod()) {
        rod->OnGrabbed.Add(this, &ClearingJammedCementBags::RodGrabbed);
        StartPulse(rod->node().GetComponent<ObjectHighlighter>());
      }
      break;
    case Pickup:
      if (BaseInteractable* rod = Rod()) {
        StopPulse(rod->node().GetComponent<ObjectHighlighter>());
        rod->OnGrabbed.Remove(this, &ClearingJammedCementBags::RodGrabbed);
      }
      // This is what lets the bag come free, as AttachedWithRod ignores the rod while nobody
      // listens. It is done before the voice, so the trainee may pull the bag while the clip still
      // plays.
      AttachedWithRod::OnBagTouched().Add(this, &ClearingJammedCementBags::OnCementBagTouched);
      co_await Say(sd.JCB_PullTheBag);
      break;
    case Outro:
      co_await mw::Wait(3000);
      CompleteInternalStep();
      SetBarrierActive(true);
      break;
  }
}

// ---- wrong work ethics ----

void WrongWorkEthics::OnExit() {
  // Leaves out PackerStep's exit: it listens to nothing.
  StepScript<Tessaro_Sim>::OnExit();  // NOLINT(bugprone-parent-virtual-call)
  // Both buttons are let go of, whichever internal step the trainer or the sim left this step in.
  Arm(sim->Evaluation, false);
  Arm(sim->Next, false);
  log().Info("Step Exit");
}

void WrongWorkEthics::Arm(const Ref<VRButton>& button, bool on) {
  VRButton* b = button.tryGet();
  if (!b) return;
  if (on) {
    b->ButtonPressed.Add(this, &WrongWorkEthics::Next);
    b->ButtonReleased.Add(this, &WrongWorkEthics::Released);
    held_ = b->IsPresssed();  // a finger still on the button from before is no press
  } else {
    b->ButtonPressed.Remove(this, &WrongWorkEthics::Next);
    b->ButtonReleased.Remove(this, &WrongWorkEthics::Released);
  }
}

// Looks at both buttons because they share one held flag.
bool WrongWorkEthics::Touching() const {
  const VRButton* next = sim->Next.tryGet();
  const VRButton* evaluation = sim->Evaluation.tryGet();
  return (next && next->IsPresssed()) || (evaluation && evaluation->IsPresssed());
}

// A touch holds the buttons until it lets go; a press by the hand's ray is over at once.
void WrongWorkEthics::Next() {
  const bool slide = In(Intro) || In(Step1) || In(Step2);
  if (held_ || (!slide && !In(TriggerEvaluation))) return;
  if (!armed_) return;
  // After a poke the button still reports a press, so the flag stays set and one touch cannot run
  // through several slides. After a press by ray it reports none, and the next press counts
  // straight away.
  held_ = Touching();
  CompleteInternalStep();
}

// A picture missing from the list leaves the one before on show, while the text changes all the
// same. The index must not be negative; the slides use 0, 1 and 2.
void WrongWorkEthics::Slide(int index, const std::string& text) const {
  Tessaro_Sim& s = *sim;
  if (UiImage* image = s.WWE_ImageRef.tryGet())
    if (index < static_cast<int>(s.WWE_images.size()))
      image->SetTexture(s.WWE_images[static_cast<size_t>(index)].tryGet());
  if (UiText* t = s.WWE_PanelText.tryGet()) t->SetText(text);
  QuestionPanel::UpdateHindiPanel(s.WWE_PanelText.tryGet());
}

Routine WrongWorkEthics::Run(int step) {
  Tessaro_Sim& s = *sim;
  const SoundData& sd = sounds();
  switch (step) {
    case Intro:
      ShowIntro(s.WWEintroData, s.WWEintroWarpPoint);
      log().Info("Entered Intro");
      PlainTeleport(s.WWE_Location.tryGet());
      log().Info("Teleported");
      co_await mw::Wait(1000);
      SetActive(s.WWE_Panel, true);
      Play(sd.WWE_Intro);
      Slide(0, sd.T_Intro);
      // The button is armed 2 s after the whole seconds of the clip: one of 10.7 s gives 12 s.
      // Until then a press has no listener.
      co_await Wait(Seconds(sd.WWE_Intro) + 2);
      Arm(s.Next, true);
      armed_ = true;
      break;
    // This slide and the next only change picture and text. They wait for the same button that
    // Intro armed, whose presses lead from Intro through Step1 and Step2 to TriggerEvaluation.
    case Step1:
      Slide(1, sd.T_Step1);
      break;
    case Step2:
      Slide(2, sd.T_Step2);
      break;
    case TriggerEvaluation:
      Play(sd.sfxChime);
      log().Info("Chimedd");
      Arm(s.Next, false);
      // Next() accepts presses in this internal step too, so the flag keeps them out until the
      // evaluation button has appeared and been armed 2 s later.
      armed_ = false;
      SetActive(s.WWE_Panel, false);
      co_await mw::Wait(2000);
      SetActive(s.EvaluationButton, true);
      Arm(s.Evaluation, true);
      armed_ = true;
      break;
    case Outro:
      // Done before the event below is raised: turning the board on may run the manager's
      // OnEnable, which puts the question number at 0 and stores the count, and the listener to
      // the event sets its number after that.
      if (QuestionnaireManager* m = s.questionnaireManager.tryGet()) m->node().SetActive(true);
      Play(sd.sfxChime);
      log().Info("Chimedd");
      SetActive(s.EvaluationButton, false);
      // FinalEvaluationStarter answers by turning grading on and showing the board at its first
      // question.
      OnWorkEthicsEnd().Raise(true);
      Arm(s.Evaluation, false);
      armed_ = false;
      CompleteInternalStep();
      break;
  }
}

}  // namespace mw

MW_REGISTER(mw::SoundData)
MW_REGISTER(mw::IntroCanvasManager)
MW_REGISTER(mw::HazardListHandler)
MW_REGISTER(mw::CleaningDoorHandler)
MW_REGISTER(mw::FanHighlighter)
MW_REGISTER(mw::PullCordReplacer)
MW_REGISTER(mw::AttachedWithRod)
MW_REGISTER(mw::SafetyBarrierHandler)
MW_REGISTER(mw::ObjectHighlightHelperPackerModule)
MW_REGISTER(mw::Tessaro_Sim)
MW_REGISTER(mw::PPE)
MW_REGISTER(mw::PackerJunctionBoxStep)
MW_REGISTER(mw::ConveyerBeltSuctionFan)
MW_REGISTER(mw::NozzleDustCleaningSuction)
MW_REGISTER(mw::ConveyorPullCord)
MW_REGISTER(mw::ProxyBasedPackerGuard)
MW_REGISTER(mw::CementBagsLoadingOperationStep)
MW_REGISTER(mw::JammingVCSOperation)
MW_REGISTER(mw::ClearingJammedCementBags)
MW_REGISTER(mw::WrongWorkEthics)
