#pragma once
// Conveyor maintenance with the pull switch (VCS): after the PPE check the trainee checks the
// belt for people and obstacles, receives the work permit from a worker, collects a hasp, a
// lock-out lock and a danger tag and puts them on the belt's panel isolator, answers a question
// on the pull switch, stops the belt at its control station, trips the pull switch and locks it
// with an own padlock, and is shown the belt's tail end; a scored evaluation closes.
#include <string>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/animation/clip_player.h"
#include "engine/content/scene_event.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/toolkit/teleporter.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/evaluation_step.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/ppe_step.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

class SD_ConveyorBeltMaintenanceVCS : public TessaroSoundData {
  MW_TYPE(SD_ConveyorBeltMaintenanceVCS, TessaroSoundData)
 public:
  Ref<AudioClip> S1_Intro, S1_Explanation, S1_Task, S1_TaskReminder, S1_TaskFinish, S1_Outro;
  MW_FIELD(S1_Intro)
  MW_FIELD(S1_Explanation)
  MW_FIELD(S1_Task)
  MW_FIELD(S1_TaskReminder)
  MW_FIELD(S1_TaskFinish)
  MW_FIELD(S1_Outro)
  Ref<AudioClip> S2_Intro, S2_Task, S2_TaskReminder, S2_TaskFinish, S2_Outro;
  MW_FIELD(S2_Intro)
  MW_FIELD(S2_Task)
  MW_FIELD(S2_TaskReminder)
  MW_FIELD(S2_TaskFinish)
  MW_FIELD(S2_Outro)
  Ref<AudioClip> S3_Intro, S3_Confirmation, S3_ExtraInfo, S3_Outro;
  MW_FIELD(S3_Intro)
  MW_FIELD(S3_Confirmation)
  MW_FIELD(S3_ExtraInfo)
  MW_FIELD(S3_Outro)
  Ref<AudioClip> S4_Intro, S4_Explanation, S4_PermitExplanation, S4_Outro;
  MW_FIELD(S4_Intro)
  MW_FIELD(S4_Explanation)
  MW_FIELD(S4_PermitExplanation)
  MW_FIELD(S4_Outro)
  Ref<AudioClip> S6_Intro, S6_Isolator1, S6_Isolator2, S6_Outro;
  MW_FIELD(S6_Intro)
  MW_FIELD(S6_Isolator1)
  MW_FIELD(S6_Isolator2)
  MW_FIELD(S6_Outro)
  Ref<AudioClip> S7_Intro, S7_Explanation, S7_Question, S7_QuestionReminder, S7_Answer, S7_Outro;
  MW_FIELD(S7_Intro)
  MW_FIELD(S7_Explanation)
  MW_FIELD(S7_Question)
  MW_FIELD(S7_QuestionReminder)
  MW_FIELD(S7_Answer)
  MW_FIELD(S7_Outro)
  Ref<AudioClip> S8_TurnOffVCS, S8_Intro, S8_Task, S8_TaskReminder, S8_Outro;
  MW_FIELD(S8_TurnOffVCS)
  MW_FIELD(S8_Intro)
  MW_FIELD(S8_Task)
  MW_FIELD(S8_TaskReminder)
  MW_FIELD(S8_Outro)
  Ref<AudioClip> S9_Intro, S9_Task, S9_TaskReminder, S9_TakeBackLock, S9_LockOutro, S9_TailEndExplanation, S9_Outro;
  MW_FIELD(S9_Intro)
  MW_FIELD(S9_Task)
  MW_FIELD(S9_TaskReminder)
  MW_FIELD(S9_TakeBackLock)
  MW_FIELD(S9_LockOutro)
  MW_FIELD(S9_TailEndExplanation)
  MW_FIELD(S9_Outro)
};

class Sim_ConveyorBeltMaintenanceVCS;

// This sim's reminder: a stop leaves a reminder clip that is playing to its end.
class ObjectHighlightHelper : public ReminderPulse<Sim_ConveyorBeltMaintenanceVCS, false> {
  MW_TYPE(ObjectHighlightHelper, ReminderPulseHelper)
};

class Sim_ConveyorBeltMaintenanceVCS : public SimScript {
  MW_TYPE(Sim_ConveyorBeltMaintenanceVCS, SimScript)
 public:
  // The spawned rig's teleporter and left hand when the scene names none.
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<SD_ConveyorBeltMaintenanceVCS> sounds;
  MW_FIELD(sounds)
  Ref<QuestionHandler> quesitonHandler;
  MW_FIELD(quesitonHandler)
  Ref<EvaluationHandler> evaluationHandler;
  MW_FIELD(evaluationHandler)
  Ref<ObjectHighlightHelper> PulseHelper;
  MW_FIELD(PulseHelper)
  Ref<ClipPlayer> NPCAnims;
  MW_FIELD(NPCAnims)
  Ref<Material> PPERoomMaterial;
  MW_FIELD(PPERoomMaterial)
  Ref<Node> PPEStepWarpPoint;
  MW_FIELD(PPEStepWarpPoint)
  Ref<PPEKitManager> KitManager;
  MW_FIELD(KitManager)
  Ref<Node> CheckForObstructionsWarpPoint, NPCArrow, ProhibitionSign, ObstacleArrow, Obstacle;
  MW_FIELD(CheckForObstructionsWarpPoint)
  MW_FIELD(NPCArrow)
  MW_FIELD(ProhibitionSign)
  MW_FIELD(ObstacleArrow)
  MW_FIELD(Obstacle)
  Ref<Node> GetPermitWarpPoint, GetPermitLocation, PermitObj, PermitObjWithNPC;
  MW_FIELD(GetPermitWarpPoint)
  MW_FIELD(GetPermitLocation)
  MW_FIELD(PermitObj)
  MW_FIELD(PermitObjWithNPC)
  Ref<Node> LocksWarpPoint, Hasp, LotoLock, DangerTag;
  MW_FIELD(LocksWarpPoint)
  MW_FIELD(Hasp)
  MW_FIELD(LotoLock)
  MW_FIELD(DangerTag)
  Ref<ObjectHighlighter> HaspHighlighter, LOTOLockHighlighter, TagHighlighter;
  MW_FIELD(HaspHighlighter)
  MW_FIELD(LOTOLockHighlighter)
  MW_FIELD(TagHighlighter)
  Ref<Node> LocksTable, GhostHasp, GhostLotoLock, GhostDangerTag;
  MW_FIELD(LocksTable)
  MW_FIELD(GhostHasp)
  MW_FIELD(GhostLotoLock)
  MW_FIELD(GhostDangerTag)
  Ref<Collider> TagLockTrigger;
  MW_FIELD(TagLockTrigger)
  Ref<Node> LeftHand;
  MW_FIELD(LeftHand)
  Ref<Node> ElectricPanelWarpPoint;
  MW_FIELD(ElectricPanelWarpPoint)
  std::vector<Ref<ObjectHighlighter>> lockHighlighters;
  MW_FIELD(lockHighlighters)
  Ref<Node> VCSQuestionLocation, VCSBoxWarpPoint;
  MW_FIELD(VCSQuestionLocation)
  MW_FIELD(VCSBoxWarpPoint)
  Ref<Renderer> VCSRenderer;
  MW_FIELD(VCSRenderer)
  Ref<Node> TurnOffVCSWarpPoint, OffButtonHighlighter;
  MW_FIELD(TurnOffVCSWarpPoint)
  MW_FIELD(OffButtonHighlighter)
  Ref<Material> RedButtonOnMat, GreenButtonOffMat;
  MW_FIELD(RedButtonOnMat)
  MW_FIELD(GreenButtonOffMat)
  Ref<Renderer> ButtonsRenderer;
  MW_FIELD(ButtonsRenderer)
  Ref<ObjectHighlighter> VCSSwitchHighlighter;
  MW_FIELD(VCSSwitchHighlighter)
  Ref<Texture> VCSGreenTexture;
  MW_FIELD(VCSGreenTexture)
  Ref<Node> Table;
  MW_FIELD(Table)
  Ref<Interactable> lockInteractable;
  MW_FIELD(lockInteractable)
  Ref<SnapZone> snapZone;
  MW_FIELD(snapZone)
  Ref<Node> GhostLock;
  MW_FIELD(GhostLock)
  Ref<ObjectHighlighter> LockHighlighter;
  MW_FIELD(LockHighlighter)
  Ref<Node> TailEndWarpPoint, DangerSign;
  MW_FIELD(TailEndWarpPoint)
  MW_FIELD(DangerSign)
  Ref<Material> TailendMaterial, DangerSignMaterial, SmallBoxesMaterial;
  MW_FIELD(TailendMaterial)
  MW_FIELD(DangerSignMaterial)
  MW_FIELD(SmallBoxesMaterial)
  Ref<Node> WorkEthicsWarpPoint;
  MW_FIELD(WorkEthicsWarpPoint)

  // The cement-plant helpers; the destination's heading applies whatever `shouldRotate` says.
  void TeleportPlayer(Node* teleportPosition, bool shouldRotate);
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, int timeInSeconds, bool isSFX);
  WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay);
  static WaitMs WaitForSeconds(double delay) { return WaitSeconds(delay); }
  // The left hand the tools are carried under: the scene's, else the spawned rig's.
  Node* LeftHandNode();

 protected:
  // Paints the PPE room; takes no shared object view, as nothing of this sim is mirrored.
  void OnCreate() override;
  void OnStart() override {}
};

// The steps' common frame: every clip is waited out through the sim's helper.
class MaintenanceStep : public CementStep<Sim_ConveyorBeltMaintenanceVCS> {
 protected:
  const SD_ConveyorBeltMaintenanceVCS& sd() const { return sounds(); }
  WaitMs Say(const Ref<AudioClip>& clip, int extraSeconds = 0) const {
    return sim->PlayAudioAndWait(clip, extraSeconds, false);
  }
  WaitMs Chime() const { return sim->PlayAudioAndWait(sd().sfxChime, 0, true); }
  void Teleport(const Ref<Node>& to) const { sim->TeleportPlayer(to.tryGet(), false); }
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  virtual Routine Run(int step) = 0;
  // A step's own answer handlers, on the question's answers or off them.
  template <class Self>
  static void ListenForAnswers(Self& self, bool on) {
    if (on) {
      QuestionHandler::OnCorrectAnswered().Add(&self, &Self::QuestionHandler_OnCorrectAnswered);
      QuestionHandler::OnWrongAnswered().Add(&self, &Self::QuestionHandler_OnWrongAnswered);
    } else {
      QuestionHandler::OnCorrectAnswered().Remove(&self, &Self::QuestionHandler_OnCorrectAnswered);
      QuestionHandler::OnWrongAnswered().Remove(&self, &Self::QuestionHandler_OnWrongAnswered);
    }
  }
};

class PPEStep : public PPECheckStep<Sim_ConveyorBeltMaintenanceVCS> {
  MW_TYPE(PPEStep, StepScriptBase)
  MW_ACTION(OnPPEObjectUngrabbed)

 protected:
  Node* WarpPoint() const override { return sim ? sim->PPEStepWarpPoint.tryGet() : nullptr; }
  ReminderPulseHelper* Reminder() const override { return sim ? sim->PulseHelper.tryGet() : nullptr; }
};

// The two checks by the belt: a question before the eyes, an arrow at its subject and a
// reminder pulsing it, until the right answer.
class S1_CheckPeople : public MaintenanceStep {
  MW_TYPE(S1_CheckPeople, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, CheckPeople, Outro)
 public:
  void SubscriptionToQuestionHandler(bool subscribe);
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();

 protected:
  Routine Run(int step) override;

 private:
  bool hasFinishedTask = false;
};

class S2_CheckObstacles : public MaintenanceStep {
  MW_TYPE(S2_CheckObstacles, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, CheckObstacle, Outro)
 public:
  void SubscriptionToQuestionHandler(bool subscribe);
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();

 protected:
  Routine Run(int step) override;

 private:
  bool hasFinishedTask = false;
};

// The worker hands over the permit, which is then held before the eyes; no interaction.
class S3_GetPermit : public MaintenanceStep {
  MW_TYPE(S3_GetPermit, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, GetPermit, Outro)
 public:
  // Plays the clip on `animation`; the wait is the length of the sim's worker's clip of that name.
  WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay);

 protected:
  Routine Run(int step) override;
};

// Counts the lock-out tools let go of in the current run of the collection step.
class LocksHelper : public Component {
  MW_TYPE(LocksHelper, Component)
 public:
  static inline WorldLocal<Event<>> OnAllLocksGrabbed;
  static inline WorldLocal<int32_t> count;

  // Bound in the scene to each tool's release: counts it, tells when it is the third, hides it.
  // It acts on the class's count, whichever helper the scene binds.
  void OnObjectUnGrabbed(Ref<Node> obj);
  MW_ACTION(OnObjectUnGrabbed)
};

class S4_CollectLocks : public MaintenanceStep {
  MW_TYPE(S4_CollectLocks, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)
 public:
  void OnEnter() override;
  void SetToolsActive(bool val);
  void SetToolsPulse(bool val);
  void LocksHelper_OnAllLocksGrabbed();
  // Bound in the scene to each tool's release: the chime.
  void OnObjectUngrabbed();
  MW_ACTION(OnObjectUngrabbed)

 protected:
  Routine Run(int step) override;
};

class S5_ObservePanel : public MaintenanceStep {
  MW_TYPE(S5_ObservePanel, StepScriptBase)
  MW_INTERNAL_STEPS(ObservePanel)
 public:
  void Pulse(bool val);

 protected:
  Routine Run(int step) override;
};

// The tools go onto the isolator one after the other from the left hand, each where its ghost
// shows; the scene's triggers at the isolator call the handlers.
class S6_LockPanel : public MaintenanceStep {
  MW_TYPE(S6_LockPanel, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, PutOnLocks, Outro)
 public:
  void OnEnter() override;
  void SetObjectPosition();
  void OnObjectSnapped(Ref<Node> obj);
  MW_ACTION(OnObjectSnapped)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void EnableNextTrigger(Ref<Collider> col);
  MW_ACTION(EnableNextTrigger)
  void FinishStep();
  MW_ACTION(FinishStep)

  int placed() const { return count; }

 protected:
  Routine Run(int step) override;

 private:
  Routine Placed(Ref<Node> obj);
  Routine NextGhost(Ref<Collider> col);
  void IntoHand();

  std::vector<Ref<Node>> objects, ghostObjects;
  int32_t count = 0;
  int32_t ghostCount = 0;
  int32_t ghostsAsked_ = 0;  // EnableNextTrigger calls taken in this run
  bool inHand_ = false;      // a tool waits in the left hand to be placed
};

class S7_CheckVCS : public MaintenanceStep {
  MW_TYPE(S7_CheckVCS, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, CheckVCS, Outro)
 public:
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();

 protected:
  Routine Run(int step) override;
};

class S8_PullVCSLever : public MaintenanceStep {
  MW_TYPE(S8_PullVCSLever, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, PullLever, Outro)
 public:
  void OnEnter() override { InitializeInternalSteps(); }  // the base entry is empty
  // Bound in the scene to the Off button's press.
  void TurnOffVCS();
  MW_ACTION(TurnOffVCS)
  // Bound in the scene to the lever's operation, with the lever.
  void TurnVCSSwitch(Ref<Node> lever);
  MW_ACTION(TurnVCSSwitch)

 protected:
  Routine Run(int step) override;

 private:
  Routine SwitchedOff();
  bool hasFinishedTask = false;
  bool buttonArmed_ = false, leverArmed_ = false;
};

class S9_LockVCS : public MaintenanceStep {
  MW_TYPE(S9_LockVCS, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, LockVCS, Outro)
 public:
  void OnEnter() override { InitializeInternalSteps(); }  // the base entry is empty
  // Bound in the scene to the padlock's entering its zone on the switch: snaps it in.
  void OnLockEnteredZone();
  MW_ACTION(OnLockEnteredZone)
  // Bound in the scene to the zone's snap.
  void OnLockSnapped();
  MW_ACTION(OnLockSnapped)

 protected:
  Routine Run(int step) override;

 private:
  void Fade(const Ref<Material>& m, float to);
  bool lockArmed_ = false;
};

class M2_Evaluation : public EvaluationStep<Sim_ConveyorBeltMaintenanceVCS> {
  MW_TYPE(M2_Evaluation, StepScriptBase)

 protected:
  Node* EvaluationSpot() const override { return sim ? sim->CheckForObstructionsWarpPoint.tryGet() : nullptr; }
};

// A trigger that reports one object entering it, once however many of its colliders come in
// (any collider under the object that is not a trigger), for a step that waits for that object
// to be brought there.
class ObjectTrigger : public Component {
  MW_TYPE(ObjectTrigger, Component)
 public:
  Ref<Node> object;
  MW_FIELD(object)
  SceneEvent<Ref<Node>> Entered;
  MW_FIELD(Entered)

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;
  void OnDisable() override;

 private:
  bool IsObject(Collider& c) const;
  int inside_ = 0;
};

}  // namespace mw
