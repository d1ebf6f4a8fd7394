#pragma once
// The scored evaluation step that closes a cement-plant sim: it speaks the introduction and the
// task, runs the sim's evaluation panel (each question spoken, each answer chimed alike, right or
// wrong), then speaks the confirmation, shows the score and ends the module. Each sim's step (one
// line over this) names where the trainee stands for it and the pause after the teleport.
#include "sims/cement/cement_step.h"
#include "sims/cement/evaluation.h"

namespace mw {

template <class Sim>
class EvaluationStep : public CementStep<Sim> {
 public:
  MW_INTERNAL_STEPS(Evaluate)

  void EvaluationHandler_OnQuestionSet(Ref<AudioClip> clip) { this->PlayAudioAndWait(clip, 0, false); }
  void EvaluationHandler_OnCorrectAnswered() { this->PlaySFX(this->sounds().sfxChime); }
  void EvaluationHandler_OnWrongAnswered() { this->PlaySFX(this->sounds().sfxChime); }
  void QuestionHandler_OnEvaluationEnd() {
    if (this->Claim(EvaluationIndex())) Close();
  }

 protected:
  virtual Node* EvaluationSpot() const = 0;
  virtual int LeadInMs() const { return 0; }
  // For a step that frames the evaluation with internal steps of its own: the one that runs it,
  // and whether the task line follows the introduction. Its end completes that internal step.
  virtual int EvaluationIndex() const { return Evaluate; }
  virtual bool SpeaksTask() const { return true; }

  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override {
    if (a.EnteredStepIndex == EvaluationIndex()) Open();
  }

 private:
  EvaluationHandler* panel() const {
    Sim* s = this->sim.tryGet();
    return s ? s->evaluationHandler.tryGet() : nullptr;
  }
  Routine Open() {
    if (Node* spot = EvaluationSpot()) this->TeleportPlayer(spot);
    co_await Wait(LeadInMs());
    co_await this->PlayAudioAndWait(this->sounds().Q_Intro, 0, false);
    if (SpeaksTask()) co_await this->PlayAudioAndWait(this->sounds().Q_Task, 0, false);
    EvaluationHandler::OnCorrectAnswered().Add(this, &EvaluationStep::EvaluationHandler_OnCorrectAnswered);
    EvaluationHandler::OnWrongAnswered().Add(this, &EvaluationStep::EvaluationHandler_OnWrongAnswered);
    EvaluationHandler::OnEvaluationEnd().Add(this, &EvaluationStep::QuestionHandler_OnEvaluationEnd);
    EvaluationHandler::OnQuestionSet().Add(this, &EvaluationStep::EvaluationHandler_OnQuestionSet);
    if (EvaluationHandler* e = panel()) e->StartEvaluation();
  }
  Routine Close() {
    co_await this->PlayAudioAndWait(this->sounds().Q_Confirmation, 0, false);
    if (EvaluationHandler* e = panel()) {
      e->node().SetActive(true);
      e->ShowScore();
    }
    co_await this->PlayAudioAndWait(this->sounds().Q_EndModule, 0, false);
    EvaluationHandler::OnEvaluationEnd().Remove(this, &EvaluationStep::QuestionHandler_OnEvaluationEnd);
    EvaluationHandler::OnWrongAnswered().Remove(this, &EvaluationStep::EvaluationHandler_OnWrongAnswered);
    EvaluationHandler::OnCorrectAnswered().Remove(this, &EvaluationStep::EvaluationHandler_OnCorrectAnswered);
    EvaluationHandler::OnQuestionSet().Remove(this, &EvaluationStep::EvaluationHandler_OnQuestionSet);
    this->CompleteInternalStep();
  }
};

}  // namespace mw
