#pragma once
// Truck loading at the packing plant's truck bay: after the PPE check the trainee checks that the
// truck's wheels are chocked and its engine off, takes the truck's key to the key store and
// checks the driver is clear, lays the tongue plate from the loading machine to the truck bed,
// checks the machine's guards, its two buttons and its pull cord, watches the machine's position
// and clears a bag jam, and at the end hands the key back and takes the chocks away; a scored
// evaluation closes. Nothing of it is mirrored or stored.
//
// Every work step has the same frame: an Intro (teleport, a second's pause, a line), the work,
// in which a question or an action ends the internal step, and an Outro that closes the step.
#include <cstdint>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/teleporter.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/evaluation_step.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/ppe_step.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

class SD_Truck_Loading : public TessaroSoundData {
  MW_TYPE(SD_Truck_Loading, TessaroSoundData)
 public:
  Ref<AudioClip> S1_1_Intro, S1_1_Task, S1_1_TaskReminder, S1_1_CorrectAnswer, S1_1_WrongAnswer, S1_1_Outro;
  MW_FIELD(S1_1_Intro)
  MW_FIELD(S1_1_Task)
  MW_FIELD(S1_1_TaskReminder)
  MW_FIELD(S1_1_CorrectAnswer)
  MW_FIELD(S1_1_WrongAnswer)
  MW_FIELD(S1_1_Outro)
  Ref<AudioClip> S2_1_Task, S2_1_TaskReminder, S2_1_CorrectAnswer, S2_1_WrongAnswer, S2_1_Outro;
  MW_FIELD(S2_1_Task)
  MW_FIELD(S2_1_TaskReminder)
  MW_FIELD(S2_1_CorrectAnswer)
  MW_FIELD(S2_1_WrongAnswer)
  MW_FIELD(S2_1_Outro)
  Ref<AudioClip> S3_1_Task, S3_1_TaskReminder, S3_2_Task, S3_2_TaskReminder, S3_2_TaskFinish, S3_3_Task,
      S3_3_TaskReminder, S3_3_CorrectAnswer, S3_3_WrongAnswer, S3_3_Outro;
  MW_FIELD(S3_1_Task)
  MW_FIELD(S3_1_TaskReminder)
  MW_FIELD(S3_2_Task)
  MW_FIELD(S3_2_TaskReminder)
  MW_FIELD(S3_2_TaskFinish)
  MW_FIELD(S3_3_Task)
  MW_FIELD(S3_3_TaskReminder)
  MW_FIELD(S3_3_CorrectAnswer)
  MW_FIELD(S3_3_WrongAnswer)
  MW_FIELD(S3_3_Outro)
  Ref<AudioClip> S4_1_Intro, S4_1_Explanation, S4_1_Task, S4_1_TaskReminder, S4_1_CorrectAnswer, S4_1_WrongAnswer,
      S4_1_Outro;
  MW_FIELD(S4_1_Intro)
  MW_FIELD(S4_1_Explanation)
  MW_FIELD(S4_1_Task)
  MW_FIELD(S4_1_TaskReminder)
  MW_FIELD(S4_1_CorrectAnswer)
  MW_FIELD(S4_1_WrongAnswer)
  MW_FIELD(S4_1_Outro)
  Ref<AudioClip> S5_1_Intro, S5_1_Task, S5_1_TaskReminder, S5_1_CorrectAnswer, S5_1_WrongAnswer, S5_1_Outro;
  MW_FIELD(S5_1_Intro)
  MW_FIELD(S5_1_Task)
  MW_FIELD(S5_1_TaskReminder)
  MW_FIELD(S5_1_CorrectAnswer)
  MW_FIELD(S5_1_WrongAnswer)
  MW_FIELD(S5_1_Outro)
  Ref<AudioClip> S6_1_Intro, S6_1_Task, S6_1_TaskReminder, S6_1_CorrectAnswer, S6_1_WrongAnswer, S6_2_Task,
      S6_2_TaskReminder, S6_2_CorrectAnswer, S6_2_WrongAnswer, S6_2_Outro;
  MW_FIELD(S6_1_Intro)
  MW_FIELD(S6_1_Task)
  MW_FIELD(S6_1_TaskReminder)
  MW_FIELD(S6_1_CorrectAnswer)
  MW_FIELD(S6_1_WrongAnswer)
  MW_FIELD(S6_2_Task)
  MW_FIELD(S6_2_TaskReminder)
  MW_FIELD(S6_2_CorrectAnswer)
  MW_FIELD(S6_2_WrongAnswer)
  MW_FIELD(S6_2_Outro)
  Ref<AudioClip> S7_1_Intro, S7_1_Task, S7_1_TaskReminder, S7_1_CorrectAnswer, S7_1_WrongAnswer, S7_1_Outro;
  MW_FIELD(S7_1_Intro)
  MW_FIELD(S7_1_Task)
  MW_FIELD(S7_1_TaskReminder)
  MW_FIELD(S7_1_CorrectAnswer)
  MW_FIELD(S7_1_WrongAnswer)
  MW_FIELD(S7_1_Outro)
  Ref<AudioClip> S8_1_Intro, S8_1_Outro, S9_1_Intro, S9_1_Outro;
  MW_FIELD(S8_1_Intro)
  MW_FIELD(S8_1_Outro)
  MW_FIELD(S9_1_Intro)
  MW_FIELD(S9_1_Outro)
  Ref<AudioClip> S10_1_Task, S10_1_TaskReminder, S10_2_Task, S10_2_TaskReminder, S10_3_Task, S10_3_TaskReminder,
      S10_3_Outro;
  MW_FIELD(S10_1_Task)
  MW_FIELD(S10_1_TaskReminder)
  MW_FIELD(S10_2_Task)
  MW_FIELD(S10_2_TaskReminder)
  MW_FIELD(S10_3_Task)
  MW_FIELD(S10_3_TaskReminder)
  MW_FIELD(S10_3_Outro)
};

class Sim_Truck_Loading;

// The truck bay's reminder: a stop also cuts the voice off.
class ObjectHighlightHelper_M5 : public ReminderPulse<Sim_Truck_Loading> {
  MW_TYPE(ObjectHighlightHelper_M5, ReminderPulseHelper)
};

class Sim_Truck_Loading : public SimScript {
  MW_TYPE(Sim_Truck_Loading, SimScript)
 public:
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<SD_Truck_Loading> sounds;
  MW_FIELD(sounds)
  Ref<QuestionHandler> questionHandler;
  MW_FIELD(questionHandler)
  Ref<EvaluationHandler> evaluationHandler;
  MW_FIELD(evaluationHandler)
  // The trainee's left hand; the spawned rig's when the scene names none.
  Ref<Node> leftHand;
  MW_FIELD(leftHand)
  Ref<Node> key;
  MW_FIELD(key)
  Ref<CollisionBox> keyCollider;
  MW_FIELD(keyCollider)
  Ref<Node> ghostKey;
  MW_FIELD(ghostKey)
  Ref<CollisionSphere> keyTrigger;
  MW_FIELD(keyTrigger)
  Ref<Node> keyStep, keySnap;
  MW_FIELD(keyStep)
  MW_FIELD(keySnap)
  Ref<Node> key_1;
  MW_FIELD(key_1)
  Ref<CollisionBox> keyCollider_1;
  MW_FIELD(keyCollider_1)
  Ref<Node> ghostKey_1;
  MW_FIELD(ghostKey_1)
  Ref<CollisionSphere> keyTrigger_1;
  MW_FIELD(keyTrigger_1)
  Ref<Node> keyStep_1, keySnap_1;
  MW_FIELD(keyStep_1)
  MW_FIELD(keySnap_1)
  // Where the first key hung before it was taken; it goes back there for the last step.
  Ref<Node> keyParent;
  MW_FIELD(keyParent)
  Ref<Node> observing_TL, jam_resolution, removing_WC, final_evaluation, gap_test, tonguePlate;
  MW_FIELD(observing_TL)
  MW_FIELD(jam_resolution)
  MW_FIELD(removing_WC)
  MW_FIELD(final_evaluation)
  MW_FIELD(gap_test)
  MW_FIELD(tonguePlate)
  Ref<Collider> tonguePlateCol;
  MW_FIELD(tonguePlateCol)
  Ref<Node> tonguePlateParent, pointingarrow_TP, wheelChocks, pointingarrow_WC, worker_NPC, pointingarrow_NPC;
  MW_FIELD(tonguePlateParent)
  MW_FIELD(pointingarrow_TP)
  MW_FIELD(wheelChocks)
  MW_FIELD(pointingarrow_WC)
  MW_FIELD(worker_NPC)
  MW_FIELD(pointingarrow_NPC)
  Ref<ObjectHighlightHelper_M5> HighlightHelper;
  MW_FIELD(HighlightHelper)
  Ref<PPEKitManager> KitManager;
  MW_FIELD(KitManager)
  Ref<Node> WarpPoint0, WarpPoint1, WarpPoint2, WarpPoint3_A, WarpPoint3_B, WarpPoint3_C, WarpPoint4_A, WarpPoint4_B,
      WarpPoint5, WarpPoint6_A, WarpPoint6_B, WarpPoint7, WarpPoint8, WarpPoint9, WarpPoint10_A, WarpPoint10_B,
      WarpPoint10_C, WarpPoint11;
  MW_FIELD(WarpPoint0)
  MW_FIELD(WarpPoint1)
  MW_FIELD(WarpPoint2)
  MW_FIELD(WarpPoint3_A)
  MW_FIELD(WarpPoint3_B)
  MW_FIELD(WarpPoint3_C)
  MW_FIELD(WarpPoint4_A)
  MW_FIELD(WarpPoint4_B)
  MW_FIELD(WarpPoint5)
  MW_FIELD(WarpPoint6_A)
  MW_FIELD(WarpPoint6_B)
  MW_FIELD(WarpPoint7)
  MW_FIELD(WarpPoint8)
  MW_FIELD(WarpPoint9)
  MW_FIELD(WarpPoint10_A)
  MW_FIELD(WarpPoint10_B)
  MW_FIELD(WarpPoint10_C)
  MW_FIELD(WarpPoint11)

  // The cement-plant helpers; the destination's heading always applies.
  void TeleportPlayer(Node* target, bool shouldRotate);
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, int extraSeconds, bool isSFX);
  static WaitMs WaitForSeconds(double seconds) { return WaitSeconds(seconds); }
  Node* LeftHandNode();

 protected:
  // Takes no shared object view: nothing of this sim is mirrored.
  void OnCreate() override {}
  void OnStart() override {}
};

// Counts objects let go of; the third raises OnAllLocksGrabbed. Each object is hidden as it is
// let go of. No truck step listens; a scene may bind an object's release to it.
class LocksHelper_M5 : public Component {
  MW_TYPE(LocksHelper_M5, Component)
 public:
  static inline WorldLocal<Event<>> OnAllLocksGrabbed;
  static inline WorldLocal<int32_t> count;
  void OnObjectUnGrabbed(Ref<Node> obj);
  MW_ACTION(OnObjectUnGrabbed)
};

class TL_PPE_step : public PPECheckStep<Sim_Truck_Loading> {
  MW_TYPE(TL_PPE_step, StepScriptBase)
  MW_ACTION(OnPPEObjectUngrabbed)

 protected:
  Node* WarpPoint() const override { return sim ? sim->WarpPoint0.tryGet() : nullptr; }
  ReminderPulseHelper* Reminder() const override { return sim ? sim->HighlightHelper.tryGet() : nullptr; }
  Opening opening() const override { return {500, 0, true}; }
};

// The frame every truck step shares: the chime, lines and teleports through the sim's helpers,
// the reminder, and the question with its right and wrong answers.
class TruckStep : public CementStep<Sim_Truck_Loading> {
 protected:
  const SD_Truck_Loading& sd() const { return sounds(); }
  // A line on the voice source, waited out.
  WaitMs Play(const Ref<AudioClip>& clip) const { return sim->PlayAudioAndWait(clip, 0, false); }
  WaitMs Chime() const { return sim->PlayAudioAndWait(sd().sfxChime, 0, true); }
  // The chime, waited for by nobody.
  void ChimeNow() const { sim->PlayAudioAndWait(sd().sfxChime, 0, true); }
  static WaitMs Wait1s() { return Sim_Truck_Loading::WaitForSeconds(1); }
  void Teleport(const Ref<Node>& to) const { sim->TeleportPlayer(to.tryGet(), false); }
  void Show(const Ref<Node>& n, bool on) const {
    if (Node* p = n.tryGet()) p->SetActive(on);
  }
  void Remind(const Ref<AudioClip>& clip, float delay) const;
  void StopReminding() const;
  // Logs the step's line, teleports and pauses a second: how every Intro begins.
  WaitMs Arrive(const char* line, const Ref<Node>& warpPoint);
  // Turns the scene's truck bay to a heading.
  void TurnTruckBay(float yaw) const;

  // The question: shown before the trainee, turned 40° to their left, and listened to until the
  // next internal step begins.
  void Ask();
  void SubscriptionToQuestionHandler(bool subscribe);
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();
  // The internal steps that wait for a right answer, and the clips of the answers.
  virtual bool AsksIn(int internalStep) const = 0;
  virtual const Ref<AudioClip>& CorrectAnswerClip() const = 0;
  virtual const Ref<AudioClip>& WrongAnswerClip() const = 0;

  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  virtual Routine Run(int step) = 0;

  bool hasFinishedTask = false;

 private:
  Routine RightAnswer();
};

// The steps whose work is one question: the wheel chocks, the engine, the machine guards and the
// pull cord, differing in their clips, warp point, reminder delay and the wheel-chock arrow.
class TruckQuestionStep : public TruckStep {
 public:
  MW_INTERNAL_STEPS(Intro, Check, Outro)

 protected:
  struct Lines {
    const char* log;
    const Ref<Node>* warpPoint;
    const Ref<AudioClip>*intro, *task, *reminder, *correct, *wrong, *outro;
    float reminderDelay;
    bool arrow;
  };
  virtual Lines lines() const = 0;
  bool AsksIn(int internalStep) const override { return internalStep == Check; }
  const Ref<AudioClip>& CorrectAnswerClip() const override { return *lines().correct; }
  const Ref<AudioClip>& WrongAnswerClip() const override { return *lines().wrong; }
  Routine Run(int step) override;
};

class S1_TL : public TruckQuestionStep {
  MW_TYPE(S1_TL, StepScriptBase)
 public:
  static constexpr int CheckWheelChocks = Check;

 protected:
  Lines lines() const override;
};

class S2_TL : public TruckQuestionStep {
  MW_TYPE(S2_TL, StepScriptBase)
 public:
  static constexpr int CheckEngine = Check;

 protected:
  Lines lines() const override;
};

class S5_TL : public TruckQuestionStep {
  MW_TYPE(S5_TL, StepScriptBase)
 public:
  static constexpr int CheckMachineGuards = Check;

 protected:
  Lines lines() const override;
};

class S7_TL : public TruckQuestionStep {
  MW_TYPE(S7_TL, StepScriptBase)
 public:
  static constexpr int CheckPullCord = Check;

 protected:
  Lines lines() const override;
};

// The machine's two buttons, one question each, the second from the machine's other side.
class S6_TL : public TruckStep {
  MW_TYPE(S6_TL, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, CheckFirstButton, CheckSecondButton, Outro)

 protected:
  bool AsksIn(int s) const override { return s == CheckFirstButton || s == CheckSecondButton; }
  // Both questions answer with the first question's clips.
  const Ref<AudioClip>& CorrectAnswerClip() const override { return sd().S6_1_CorrectAnswer; }
  const Ref<AudioClip>& WrongAnswerClip() const override { return sd().S6_1_WrongAnswer; }
  Routine Run(int step) override;
};

// The key handlers as each key step's own actions, for the scene to bind.
#define MW_TRUCK_KEY_ACTIONS                                                                     \
  void OnObjectGrabbed() { TruckKeyStep::OnObjectGrabbed(); }                                    \
  MW_ACTION(OnObjectGrabbed)                                                                     \
  void OnObjectSnapped(Ref<Node> obj) { TruckKeyStep::OnObjectSnapped(std::move(obj)); }         \
  MW_ACTION(OnObjectSnapped)                                                                     \
  void OnObjectUngrabbed() { TruckKeyStep::OnObjectUngrabbed(); }                                \
  MW_ACTION(OnObjectUngrabbed)                                                                   \
  void DisableTrigger(Ref<Collider> col) { TruckKeyStep::DisableTrigger(std::move(col)); }       \
  MW_ACTION(DisableTrigger)                                                                      \
  void EnableNextTrigger(Ref<Collider> col) { TruckKeyStep::EnableNextTrigger(std::move(col)); } \
  MW_ACTION(EnableNextTrigger)                                                                   \
  void FinishStep() { TruckKeyStep::FinishStep(); }                                              \
  MW_ACTION(FinishStep)

// The truck's key: taken (it then sits in the left hand), brought to its place in the key store,
// then the driver check (the first key) or the wheel chocks (the second). Both steps share the
// key handlers, each over its own key.
class TruckKeyStep : public TruckStep {
 public:
  MW_INTERNAL_STEPS(Intro, CollectKeys, StoreKeys, CheckDriver, Outro)

  void OnEnter() override;
  // Bound in the scene to the key's grab.
  void OnObjectGrabbed();
  // Bound in the scene to the key store's trigger, with the ghost key there.
  void OnObjectSnapped(Ref<Node> obj);
  // Bound in the scene to the key's release.
  void OnObjectUngrabbed();
  void DisableTrigger(Ref<Collider> col);
  void EnableNextTrigger(Ref<Collider> col);
  void FinishStep();

 protected:
  struct KeySet {
    const Ref<Node>* key;
    const Ref<CollisionBox>* collider;
    const Ref<Node>* ghost;
    const Ref<CollisionSphere>* trigger;
    const char* ghostName;
  };
  virtual KeySet keys() const = 0;
  // What differs on the way to the store: the arrival's log line, the warp points by the key and
  // at the store, each leg's line and reminder, and the reminders' delay.
  struct KeyWay {
    const char* log;
    const Ref<Node>*atKey, *atStore;
    const Ref<AudioClip>*take, *takeReminder, *bring, *bringReminder;
    float reminderDelay;
  };
  virtual KeyWay way() const = 0;
  // The internal steps up to the key in its store: the arrival, the key to take, the store.
  Routine FetchKey(int step);
  // The key and its ghost go, and the store's triggers go off.
  void PutKeyAway() const;
  virtual void Prepare() {}
  void SetObjectPosition();
  void SetTriggers(bool on) const;
  bool AsksIn(int) const override { return false; }
  const Ref<AudioClip>& CorrectAnswerClip() const override;
  const Ref<AudioClip>& WrongAnswerClip() const override;

  std::vector<Ref<Node>> objects, ghostObjects;
  int32_t count = 0;
  int32_t ghostCount = 0;

 private:
  Routine Grabbed();
  Routine Snapped(Ref<Node> obj);
  Routine NextGhost(Ref<Collider> col);
};

class S3_TL : public TruckKeyStep {
  MW_TYPE(S3_TL, StepScriptBase)
 public:
  MW_TRUCK_KEY_ACTIONS

 protected:
  KeySet keys() const override;
  KeyWay way() const override;
  bool AsksIn(int s) const override { return s == CheckDriver; }
  Routine Run(int step) override;
};

class S10_TL : public TruckKeyStep {
  MW_TYPE(S10_TL, StepScriptBase)
 public:
  MW_TRUCK_KEY_ACTIONS
  static constexpr int ReturnKeys = StoreKeys;
  static constexpr int RemoveWheelChocks = CheckDriver;
  // Bound in the scene to the wheel chocks' removal.
  void removing_WC();
  MW_ACTION(removing_WC)

 protected:
  KeySet keys() const override;
  KeyWay way() const override;
  // Puts the first step's key back where it hung, and its ghost to rest.
  void Prepare() override { ResetObjectPosition(); }
  void ResetObjectPosition();
  Routine Run(int step) override;
};

// The tongue plate: picked up, carried to the truck's tailboard, and asked about there.
class S4_TL : public TruckStep {
  MW_TYPE(S4_TL, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, UseTonguePlate, Outro)
 public:
  // Bound in the scene to the tongue plate's grab.
  void Picking_TP();
  MW_ACTION(Picking_TP)
  // Bound in the scene to the gap test's touch and to the plate's resting on the truck bed.
  void Gap_test();
  MW_ACTION(Gap_test)
  void Gap_resist();
  MW_ACTION(Gap_resist)

 protected:
  bool AsksIn(int s) const override { return s == UseTonguePlate; }
  const Ref<AudioClip>& CorrectAnswerClip() const override { return sd().S4_1_CorrectAnswer; }
  const Ref<AudioClip>& WrongAnswerClip() const override { return sd().S4_1_WrongAnswer; }
  Routine Run(int step) override;

 private:
  Routine Picked();
};

// Steps 8 and 9: an object shown to act on; the scene reports the action.
class TruckObserveStep : public TruckStep {
 public:
  MW_INTERNAL_STEPS(Intro, Observe, Outro)

 protected:
  struct Lines {
    const char* log;
    const Ref<Node>* warpPoint;
    const Ref<AudioClip>*intro, *outro;
    const Ref<Node>* object;
  };
  virtual Lines lines() const = 0;
  virtual void Closing() {}
  bool AsksIn(int) const override { return false; }
  const Ref<AudioClip>& CorrectAnswerClip() const override { return sd().sfxChime; }
  const Ref<AudioClip>& WrongAnswerClip() const override { return sd().sfxBuzzer; }
  Routine Run(int step) override;
  void Acted();
};

class S8_TL : public TruckObserveStep {
  MW_TYPE(S8_TL, StepScriptBase)
 public:
  static constexpr int ObserveMachinePosition = Observe;
  // Bound in the scene to the machine's position marker.
  void observing_TL() { Acted(); }
  MW_ACTION(observing_TL)

 protected:
  Lines lines() const override;
};

class S9_TL : public TruckObserveStep {
  MW_TYPE(S9_TL, StepScriptBase)
 public:
  static constexpr int ResolveBagJam = Observe;
  // Bound in the scene to the jammed bag's clearing.
  void jam_resolution() { Acted(); }
  MW_ACTION(jam_resolution)

 protected:
  Lines lines() const override;
  // The truck bay turns back round for the last step.
  void Closing() override { TurnTruckBay(180); }
};

class M5_Final_Evaluation : public EvaluationStep<Sim_Truck_Loading> {
  MW_TYPE(M5_Final_Evaluation, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Evaluate, Outro)
 public:
  void Update() override {}
  // Hides the revision board, chimes and closes the step.
  void final_revision();
  MW_ACTION(final_revision)

 protected:
  Node* EvaluationSpot() const override { return nullptr; }  // the Intro has brought the trainee
  int EvaluationIndex() const override { return Evaluate; }
  bool SpeaksTask() const override { return false; }
  void OnInternalStepEnter(InternalStepsHandler& h, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
