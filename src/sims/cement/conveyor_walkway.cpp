/*
 * Leads the trainee along the stops of a conveyor walkway by teleport, voice lines and timed
 * changes to scene objects. Each stop's Run switches on Intro, Step and Outro, and a phase moves
 * on when CompleteInternalStep is called. In S1, S2, S3, S5 and S4, Step returns with a question
 * open, and the answer handlers carry on from there; S6 asks nothing and runs on clip lengths
 * alone. The answer events are shared by all question stops, so a stop adds its handlers when it
 * asks and removes them in its Outro. Scene objects such as the railing and the clinkers are
 * reused between stops.
 */
#include "sims/cement/conveyor_walkway.h"

#include "engine/animation/tween.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace mw {

// ---- the walk's frame ----

Node* WalkwayStep::ChildOf(const Ref<Node>& object, int i) const {
  Node* n = object.tryGet();
  // Null when the object is unset or has too few children: with two children, index 2 fails the 2
  // < 2 test. Only the upper bound is tested, so the index must not be negative.
  return n && i < n->childCount() ? n->child(i) : nullptr;
}

// Null both for an unset object and for one without a highlighter, so callers test the result
// before pulsing.
ObjectHighlighter* WalkwayStep::HighlighterOf(const Ref<Node>& object) const {
  Node* n = object.tryGet();
  return n ? n->GetComponent<ObjectHighlighter>() : nullptr;
}

// Every part of the object fades together: each renderer's own material.
void WalkwayStep::Fade(const Ref<Node>& object, float to, double seconds) const {
  Node* n = object.tryGet();
  if (!n) return;
  for (Renderer* r : n->GetComponentsInChildren<Renderer>(true))
    if (Material* m = r->material()) {
      // One name serves as shader keyword and as float property. The keyword is enabled before the
      // tween starts, and it stays on after a fade back to 1.
      m->EnableKeyword("_Opacity");
      // The tween is not waited for, so a two-second fade runs underneath whatever clip the caller
      // plays next.
      world().Get<Tweens>().MaterialFloat(*m, "_Opacity", to, seconds).BindTo(*this);
    }
}

// The chime is not awaited, so it sounds together with the start of the line. The step completes
// only after the line, which keeps the Outro from cutting into it.
Routine WalkwayStep::RightReply(Ref<AudioClip> line) {
  PlaySFX(sounds().sfxChime);
  co_await PlayAudioAndWait(line, 1);
  CompleteInternalStep();
}

// Does not complete the step or remove the handlers, so the trainee can still give the right
// answer afterwards.
Routine WalkwayStep::WrongReply(Ref<AudioClip> line) {
  PlaySFX(sounds().sfxBuzzer);
  co_await PlayAudioAndWait(line, 1);
}

// Here line and chime are both awaited, so they follow one another, and the step completes once
// the chime has ended.
Routine WalkwayStep::Close(Ref<AudioClip> outro) {
  co_await PlayAudioAndWait(outro, 1);
  co_await PlayAudioAndWait(sounds().sfxChime, 0);
  CompleteInternalStep();
}

// Handlers go on before the question is shown, so no answer can arrive unheard. Each call needs a
// StopListening later, or this step stays on the shared events while other stops ask their
// questions.
void WalkwayQuestionStep::Ask() {
  QuestionHandler::OnCorrectAnswered().Add(this, &WalkwayQuestionStep::QuestionHandler_OnCorrectAnswered);
  QuestionHandler::OnWrongAnswered().Add(this, &WalkwayQuestionStep::QuestionHandler_OnWrongAnswered);
  if (QuestionHandler* q = sim->quesitonHandler.tryGet()) q->ShowQuestion(1, 40, -1);
}

void WalkwayQuestionStep::StopListening() {
  QuestionHandler::OnCorrectAnswered().Remove(this, &WalkwayQuestionStep::QuestionHandler_OnCorrectAnswered);
  QuestionHandler::OnWrongAnswered().Remove(this, &WalkwayQuestionStep::QuestionHandler_OnWrongAnswered);
}

void WalkwayQuestionStep::QuestionHandler_OnCorrectAnswered() {
  // The right answer ends the step and therefore goes through Claim; the wrong one below only
  // checks In, since it leaves the step open.
  if (Claim(Step)) RightAnswer();
}

void WalkwayQuestionStep::QuestionHandler_OnWrongAnswered() {
  if (In(Step)) WrongAnswer();
}

// ---- S1: the sleeping worker ----

Routine S1_ConveyorBeltWalkway::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      co_await Wait(500);
      TeleportPlayer(s.SpawnLocation.tryGet());
      co_await Wait(500);
      co_await PlayAudioAndWait(sd.S1_Intro_1, 1);
      SetActive(ChildOf(s.SleepingWorker, 2), true);
      co_await PlayAudioAndWait(sd.S1_Intro_2, 1);
      CompleteInternalStep();
      break;
    case Step:
      co_await PlayAudioAndWait(sd.S1_Task, 1);
      Ask();
      break;
    case Outro:
      // Reached only after the reply line has been waited out, so the worker remains visible while
      // he wakes.
      SetActive(s.SleepingWorker.tryGet(), false);
      StopListening();
      co_await Close(sd.S1_Outro);
      break;
  }
}

Routine S1_ConveyorBeltWalkway::RightAnswer() {
  Sim_ConveyorBeltWalkway& s = *sim;
  log().Info("Correct");
  SetActive(ChildOf(s.SleepingWorker, 2), false);
  SetActive(s.Prohibition.tryGet(), false);
  // The wake-up clip is started without waiting and plays under the chime and the reply line.
  if (Node* w = s.SleepingWorker.tryGet())
    if (auto* anim = w->GetComponent<ClipPlayer>()) anim->Play("SleepAndWake");
  co_await RightReply(sounds().S1_RightAns);
}

Routine S1_ConveyorBeltWalkway::WrongAnswer() {
  log().Info("Wrong");
  co_await WrongReply(sounds().S1_WrongAns);
}

// ---- S2: the spilled clinker ----

Routine S2::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      TeleportPlayer(s.ClinkerLocation.tryGet());
      co_await Wait(500);
      co_await PlayAudioAndWait(sd.S2_Intro, 1);
      CompleteInternalStep();
      break;
    case Step:
      SetActive(ChildOf(s.Clinkers, 0), true);
      co_await PlayAudioAndWait(sd.S2_Task, 1);
      Ask();
      break;
    case Outro:
      SetActive(ChildOf(s.Clinkers, 0), false);
      // Only the root's own renderer is switched off. Deactivating the whole node would also hide
      // child 1, which S6 shows from this same object.
      if (Node* c = s.Clinkers.tryGet())
        if (auto* r = c->GetComponent<Renderer>()) r->SetEnabled(false);
      SetActive(ChildOf(s.Clinkers, 2), false);
      StopListening();
      co_await Close(sd.S2_Outro);
      break;
  }
}

Routine S2::RightAnswer() { co_await RightReply(sounds().S2_RightAns); }

Routine S2::WrongAnswer() { co_await WrongReply(sounds().S2_WrongAns); }

// ---- S3: the belt guarding ----

Routine S3::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      co_await Wait(1000);
      TeleportPlayer(s.BeltGuardingLocation.tryGet());
      co_await PlayAudioAndWait(sd.S3_Intro, 1);
      CompleteInternalStep();
      break;
    case Step:
      // The pulse starts before the task line and goes on through wrong answers; RightAnswer stops
      // it.
      if (ObjectHighlighter* h = HighlighterOf(s.Railing)) h->StartPulse(-1, 1);
      co_await PlayAudioAndWait(sd.S3_Task_1, 1);
      Ask();
      break;
    case Outro:
      StopListening();
      co_await Close(sd.S3_Outro);
      break;
  }
}

Routine S3::RightAnswer() {
  log().Info("Correct");
  if (ObjectHighlighter* h = HighlighterOf(sim->Railing)) h->StopPulse();
  co_await RightReply(sounds().S3_RightAction);
}

Routine S3::WrongAnswer() {
  log().Info("Wrong");
  co_await WrongReply(sounds().S3_WrongAction);
}

// ---- S5: the loose pull cord ----

Routine S5::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      TeleportPlayer(s.LooseCordLocation.tryGet());
      co_await Wait(500);
      co_await PlayAudioAndWait(sd.S5_Intro, 1);
      CompleteInternalStep();
      break;
    case Step:
      if (ObjectHighlighter* h = HighlighterOf(s.LooseCord)) h->StartPulse(-1, 1);
      co_await PlayAudioAndWait(sd.S5_Task, 1);
      Ask();
      break;
    case Outro:
      StopListening();
      SetActive(s.LooseCord.tryGet(), false);
      SetActive(s.StraightCord.tryGet(), true);
      co_await Close(sd.S5_Outro);
      break;
  }
}

// Spelled out instead of using RightReply because the cord keeps pulsing until the line has ended,
// whereas S3 stops its pulse before the line.
Routine S5::RightAnswer() {
  log().Info("Correct");
  PlaySFX(sounds().sfxChime);
  co_await PlayAudioAndWait(sounds().S5_RightAns, 1);
  if (ObjectHighlighter* h = HighlighterOf(sim->LooseCord)) h->StopPulse();
  CompleteInternalStep();
}

Routine S5::WrongAnswer() {
  log().Info("Wrong");
  co_await WrongReply(sounds().S5_WrongAns);
}

// ---- S4: the railing and the deck plate ----

Routine S4::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      TeleportPlayer(s.BeltGuardingLocation.tryGet());
      co_await Wait(500);
      CompleteInternalStep();
      break;
    case Step:
      co_await Wait(1000);
      if (ObjectHighlighter* h = HighlighterOf(s.DeckPlate)) h->StartPulse(-1, 1);
      // The railing drops to 0.15 opacity over two seconds while the task line plays. The Outro
      // restores it to 1, whether the step ended by an answer or by a touch.
      Fade(s.Railing, 0.15f, 2);
      co_await PlayAudioAndWait(sd.S4_Task, 1);
      QuestionHandler::OnCorrectAnswered().Add(this, &S4::QuestionHandler_OnCorrectAnswered);
      QuestionHandler::OnWrongAnswered().Add(this, &S4::QuestionHandler_OnWrongAnswered);
      if (QuestionHandler* q = s.quesitonHandler.tryGet()) q->ShowQuestion(1, 40, -1);
      break;
    case Outro:
      StopListening();
      Fade(s.Railing, 1, 2);
      co_await PlayAudioAndWait(sd.S4_Outro, 1);
      // The plate is moved between the line and the chime, which is why this Outro does not go
      // through Close.
      if (Node* plate = s.DeckPlate.tryGet()) plate->SetPosition(Vec3(0));
      co_await PlayAudioAndWait(sd.sfxChime, 0);
      CompleteInternalStep();
      break;
  }
}

void S4::StopListening() {
  QuestionHandler::OnCorrectAnswered().Remove(this, &S4::QuestionHandler_OnCorrectAnswered);
  QuestionHandler::OnWrongAnswered().Remove(this, &S4::QuestionHandler_OnWrongAnswered);
}

// No reply line here: the step completes at once, so the chime can run on into the start of the
// Outro.
void S4::QuestionHandler_OnCorrectAnswered() {
  if (!Claim(Step)) return;
  log().Info("Correct");
  PlaySFX(sounds().sfxChime);
  if (ObjectHighlighter* h = HighlighterOf(sim->DeckPlate)) h->StopPulse();
  CompleteInternalStep();
}

void S4::QuestionHandler_OnWrongAnswered() {
  if (!In(Step)) return;
  log().Info("Wrong");
  PlaySFX(sounds().sfxBuzzer);
}

// The touch counts only while the question is up; it takes the question down with it, so the
// next stop asks its own.
void S4::Touched() {
  QuestionHandler* q = sim ? sim->quesitonHandler.tryGet() : nullptr;
  // Claim comes last, so a touch made while the question is hidden does not use up the step.
  if (!q || !q->node().activeSelf() || !Claim(Step)) return;
  q->PassQuestion();
  TouchedPlate();
}

// Unlike a wrong answer, a touch ends the step. The buzzer is waited out first, then the plate's
// collision box and its pulse are switched off, and the Outro follows as after a right answer.
Routine S4::TouchedPlate() {
  co_await PlayAudioAndWait(sounds().sfxBuzzer, 0);
  if (Node* plate = sim->DeckPlate.tryGet())
    if (auto* box = plate->GetComponent<CollisionBox>()) box->SetEnabled(false);
  if (ObjectHighlighter* h = HighlighterOf(sim->DeckPlate)) h->StopPulse();
  CompleteInternalStep();
}

// ---- S6: the foot bridge, the belt end and the tail-end guard ----

WaitMs S6::PlayAnimationAndWait(const std::string& animationName) const {
  Node* climber = sim->ClimberWorker.tryGet();
  return cement::PlayAnimationAndWait(climber ? climber->GetComponent<ClipPlayer>() : nullptr, animationName, 0);
}

Routine S6::Run(int step) {
  Sim_ConveyorBeltWalkway& s = *sim;
  const SD_ConveyorBeltWalkway& sd = sounds();
  switch (step) {
    case Intro:
      co_await Wait(2000);
      TeleportPlayer(s.FootBridgeLocation.tryGet());
      co_await Wait(500);
      co_await PlayAudioAndWait(sd.S6_Intro, 1);
      SetActive(ChildOf(s.Clinkers, 1), true);
      CompleteInternalStep();
      break;
    case Step:
      co_await PlayAudioAndWait(sd.S6_Task, 1);
      // The climber is switched on before his clip is started and stays visible through the chime;
      // the Outro hides him.
      SetActive(s.ClimberWorker.tryGet(), true);
      co_await PlayAnimationAndWait("UpAndDown_02 (1)");
      co_await PlayAudioAndWait(sd.sfxChime, 0);
      CompleteInternalStep();
      break;
    // Covers two more places in one phase: the belt end with the walking worker, then the tail-end
    // guard. The walker is active only for the length of his clip.
    case Outro: {
      SetActive(s.ClimberWorker.tryGet(), false);
      SetActive(ChildOf(s.Clinkers, 1), false);
      TeleportPlayer(s.BeltEndLocation.tryGet());
      co_await PlayAudioAndWait(sd.S6_Outro_1, 1);
      SetActive(s.WalkingWorker.tryGet(), true);
      Node* walker = s.WalkingWorker.tryGet();
      co_await cement::PlayAnimationAndWait(walker ? walker->GetComponent<ClipPlayer>() : nullptr, "Walk_Around", 0);
      SetActive(s.WalkingWorker.tryGet(), false);
      TeleportPlayer(s.PratibandhLocation.tryGet());
      co_await PlayAudioAndWait(sd.sfxChime, 0);
      // The guard fades to 0.1 while the warning shows and the line plays. The fade back to 1
      // starts once the line is over and runs alongside the closing chime.
      Fade(s.TailEndGuard, 0.1f, 2);
      SetActive(s.TailEndGuardWarning.tryGet(), true);
      co_await PlayAudioAndWait(sd.S6_Outro_2, 1);
      SetActive(s.TailEndGuardWarning.tryGet(), false);
      Fade(s.TailEndGuard, 1, 2);
      co_await PlayAudioAndWait(sd.sfxChime, 0);
      CompleteInternalStep();
      break;
    }
  }
}

}  // namespace mw

MW_REGISTER(mw::SD_ConveyorBeltWalkway)
MW_REGISTER(mw::ObjectHighlightHelperWalkway)
MW_REGISTER(mw::Sim_ConveyorBeltWalkway)
MW_REGISTER(mw::Walkway_PPEStep)
MW_REGISTER(mw::S1_ConveyorBeltWalkway)
MW_REGISTER(mw::S2)
MW_REGISTER(mw::S3)
MW_REGISTER(mw::S5)
MW_REGISTER(mw::S4)
MW_REGISTER(mw::S6)
MW_REGISTER(mw::M3_ModuleEvaluation)
