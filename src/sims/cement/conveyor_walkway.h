#pragma once
// The conveyor walkway: an inspection walk along a conveyor's walkway. After the PPE check the
// trainee stops at a worker asleep by the belt, spilled clinker, the belt guarding, the railing
// and a loose deck plate, a sagging pull cord, and the foot bridge, the belt end and the tail-end
// guard; the first five stops each ask a question, and a scored evaluation closes the walk.
#include "engine/animation/clip_player.h"
#include "engine/toolkit/teleporter.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/evaluation_step.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/ppe_step.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

class SD_ConveyorBeltWalkway : public TessaroSoundData {
  MW_TYPE(SD_ConveyorBeltWalkway, TessaroSoundData)
 public:
  Ref<AudioClip> S1_RemoveGlasses, S1_Intro_1, S1_Intro_2, S1_Task, S1_WrongAns, S1_RightAns, S1_Outro;
  MW_FIELD(S1_RemoveGlasses)
  MW_FIELD(S1_Intro_1)
  MW_FIELD(S1_Intro_2)
  MW_FIELD(S1_Task)
  MW_FIELD(S1_WrongAns)
  MW_FIELD(S1_RightAns)
  MW_FIELD(S1_Outro)
  Ref<AudioClip> S2_Intro, S2_Task, S2_WrongAns, S2_RightAns, S2_Outro;
  MW_FIELD(S2_Intro)
  MW_FIELD(S2_Task)
  MW_FIELD(S2_WrongAns)
  MW_FIELD(S2_RightAns)
  MW_FIELD(S2_Outro)
  Ref<AudioClip> S3_Intro, S3_Task_1, S3_WrongAction, S3_RightAction, S3_Outro;
  MW_FIELD(S3_Intro)
  MW_FIELD(S3_Task_1)
  MW_FIELD(S3_WrongAction)
  MW_FIELD(S3_RightAction)
  MW_FIELD(S3_Outro)
  Ref<AudioClip> S4_Intro, S4_Task, S4_WrongAns, S4_RightAns, S4_Outro;
  MW_FIELD(S4_Intro)
  MW_FIELD(S4_Task)
  MW_FIELD(S4_WrongAns)
  MW_FIELD(S4_RightAns)
  MW_FIELD(S4_Outro)
  Ref<AudioClip> S5_Intro, S5_Task, S5_WrongAns, S5_RightAns, S5_Outro;
  MW_FIELD(S5_Intro)
  MW_FIELD(S5_Task)
  MW_FIELD(S5_WrongAns)
  MW_FIELD(S5_RightAns)
  MW_FIELD(S5_Outro)
  Ref<AudioClip> S6_Intro, S6_Task, S6_Outro_1, S6_Outro_2;
  MW_FIELD(S6_Intro)
  MW_FIELD(S6_Task)
  MW_FIELD(S6_Outro_1)
  MW_FIELD(S6_Outro_2)
};

class Sim_ConveyorBeltWalkway;

// The walkway's reminder: its stops also cut the voice off.
class ObjectHighlightHelperWalkway : public ReminderPulse<Sim_ConveyorBeltWalkway> {
  MW_TYPE(ObjectHighlightHelperWalkway, ReminderPulseHelper)
};

class Sim_ConveyorBeltWalkway : public SimScript {
  MW_TYPE(Sim_ConveyorBeltWalkway, SimScript)
 public:
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<SD_ConveyorBeltWalkway> sounds;
  MW_FIELD(sounds)
  Ref<ObjectHighlightHelperWalkway> HighlightHelper;
  MW_FIELD(HighlightHelper)
  Ref<Material> PPERoomMaterial;
  MW_FIELD(PPERoomMaterial)
  Ref<PPEKitManager> KitManager;
  MW_FIELD(KitManager)
  Ref<Node> PPEStepWarpPoint, SpawnLocation, ClinkerLocation, BeltGuardingLocation, LooseCordLocation,
      FootBridgeLocation, BeltEndLocation, PratibandhLocation;
  MW_FIELD(PPEStepWarpPoint)
  MW_FIELD(SpawnLocation)
  MW_FIELD(ClinkerLocation)
  MW_FIELD(BeltGuardingLocation)
  MW_FIELD(LooseCordLocation)
  MW_FIELD(FootBridgeLocation)
  MW_FIELD(BeltEndLocation)
  MW_FIELD(PratibandhLocation)
  Ref<QuestionHandler> quesitonHandler;
  MW_FIELD(quesitonHandler)
  Ref<Node> SleepingWorker, ClimberWorker, WalkingWorker, Clinkers, Railing, DeckPlate, LooseCord, StraightCord,
      Prohibition, TailEndGuard, TailEndGuardWarning;
  MW_FIELD(SleepingWorker)
  MW_FIELD(ClimberWorker)
  MW_FIELD(WalkingWorker)
  MW_FIELD(Clinkers)
  MW_FIELD(Railing)
  MW_FIELD(DeckPlate)
  MW_FIELD(LooseCord)
  MW_FIELD(StraightCord)
  MW_FIELD(Prohibition)
  MW_FIELD(TailEndGuard)
  MW_FIELD(TailEndGuardWarning)
  Ref<EvaluationHandler> evaluationHandler;
  MW_FIELD(evaluationHandler)

 protected:
  // Takes no shared object view: nothing of this sim is mirrored.
  void OnCreate() override {}
  void OnStart() override {}
};

class Walkway_PPEStep : public PPECheckStep<Sim_ConveyorBeltWalkway> {
  MW_TYPE(Walkway_PPEStep, StepScriptBase)
  MW_ACTION(OnPPEObjectUngrabbed)

 protected:
  Node* WarpPoint() const override { return sim ? sim->PPEStepWarpPoint.tryGet() : nullptr; }
  ReminderPulseHelper* Reminder() const override { return sim ? sim->HighlightHelper.tryGet() : nullptr; }
  Opening opening() const override { return {500, 0, false}; }
};

// The frame of the walk's work steps: Intro, Step, Outro, and their own moves and waits. Every
// clip they wait for plays on the voice source, the chime too.
class WalkwayStep : public CementStep<Sim_ConveyorBeltWalkway> {
 public:
  MW_INTERNAL_STEPS(Intro, Step, Outro)

 protected:
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, double extraSeconds) const {
    return CementStep::PlayAudioAndWait(clip, extraSeconds, false);
  }
  static WaitMs Wait(double delay) { return mw::Wait(delay); }
  // Child i of an object, if it has one.
  Node* ChildOf(const Ref<Node>& object, int i) const;
  void SetActive(Node* n, bool on) const {
    if (n) n->SetActive(on);
  }
  ObjectHighlighter* HighlighterOf(const Ref<Node>& object) const;
  // Fades the object's materials' "_Opacity" to `to` over `seconds`, with the keyword on.
  void Fade(const Ref<Node>& object, float to, double seconds) const;
  // An answer's reply: the chime or the buzzer, then the answer's line and a second; the right
  // answer's completes the internal step.
  Routine RightReply(Ref<AudioClip> line);
  Routine WrongReply(Ref<AudioClip> line);
  // A stop's end: its outro line and a second, the chime waited out, the internal step complete.
  Routine Close(Ref<AudioClip> outro);

  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  virtual Routine Run(int step) = 0;
};

// A stop that asks the walk's next question before the eyes and waits for the right answer:
// each answer starts its own routine.
class WalkwayQuestionStep : public WalkwayStep {
 protected:
  void Ask();
  void StopListening();
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();
  virtual Routine RightAnswer() = 0;
  virtual Routine WrongAnswer() = 0;
};

class S1_ConveyorBeltWalkway : public WalkwayQuestionStep {
  MW_TYPE(S1_ConveyorBeltWalkway, StepScriptBase)
 protected:
  Routine Run(int step) override;
  Routine RightAnswer() override;
  Routine WrongAnswer() override;
};

class S2 : public WalkwayQuestionStep {
  MW_TYPE(S2, StepScriptBase)
 protected:
  Routine Run(int step) override;
  Routine RightAnswer() override;
  Routine WrongAnswer() override;
};

class S3 : public WalkwayQuestionStep {
  MW_TYPE(S3, StepScriptBase)
 protected:
  Routine Run(int step) override;
  Routine RightAnswer() override;
  Routine WrongAnswer() override;
};

class S5 : public WalkwayQuestionStep {
  MW_TYPE(S5, StepScriptBase)
 protected:
  Routine Run(int step) override;
  Routine RightAnswer() override;
  Routine WrongAnswer() override;
};

// The railing fades so that the loose deck plate behind it shows; the trainee answers about it,
// or touches the plate, which is the wrong thing to do and ends the task too.
class S4 : public WalkwayStep {
  MW_TYPE(S4, StepScriptBase)
 public:
  // Bound in the scene to the deck plate's touch.
  void Touched();
  MW_ACTION(Touched)

 protected:
  Routine Run(int step) override;

 private:
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();
  Routine TouchedPlate();
  void StopListening();
};

class S6 : public WalkwayStep {
  MW_TYPE(S6, StepScriptBase)
 protected:
  Routine Run(int step) override;
  // Plays the climbing worker's clip and gives its length, in whole seconds.
  WaitMs PlayAnimationAndWait(const std::string& animationName) const;
};

class M3_ModuleEvaluation : public EvaluationStep<Sim_ConveyorBeltWalkway> {
  MW_TYPE(M3_ModuleEvaluation, StepScriptBase)

 protected:
  Node* EvaluationSpot() const override { return sim ? sim->SpawnLocation.tryGet() : nullptr; }
  int LeadInMs() const override { return 3000; }
};

}  // namespace mw
