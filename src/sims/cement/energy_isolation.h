#pragma once
// Energy isolation of an electrical panel, with lock-out and tag-out: after the PPE check a
// co-worker hands the trainee the permit to work; the trainee collects a hasp, a lock-out lock
// and a danger tag, answers a question on the rubber mats, switches the panel off and pulls its
// fuse with a fuse puller, closes the door and locks the switch off with hasp, lock and tag, puts
// the key into the isolator box, waits out the work, takes a key back from the co-worker, removes
// the lock-out devices, puts the fuse back, closes the panel and switches the power on again.
// The power-on is the last step: this sim has no closing evaluation.
#include <string>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/animation/clip_player.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/teleporter.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/ppe_step.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

class SD_Energy_Isolation : public TessaroSoundData {
  MW_TYPE(SD_Energy_Isolation, TessaroSoundData)
 public:
  Ref<AudioClip> Step1_1, Step1_2, Step1_3;
  MW_FIELD(Step1_1)
  MW_FIELD(Step1_2)
  MW_FIELD(Step1_3)
  Ref<AudioClip> Step2_1, Step2_2;
  MW_FIELD(Step2_1)
  MW_FIELD(Step2_2)
  Ref<AudioClip> Step3_1, Step3_2, Step3_3, Step3_4;
  MW_FIELD(Step3_1)
  MW_FIELD(Step3_2)
  MW_FIELD(Step3_3)
  MW_FIELD(Step3_4)
  Ref<AudioClip> Step4_1, Step4_2, Step4_3, Step4_4, Step4_5;
  MW_FIELD(Step4_1)
  MW_FIELD(Step4_2)
  MW_FIELD(Step4_3)
  MW_FIELD(Step4_4)
  MW_FIELD(Step4_5)
  Ref<AudioClip> Step5_1, Step5_2, Step5_3, Step5_4, Step5_5;
  MW_FIELD(Step5_1)
  MW_FIELD(Step5_2)
  MW_FIELD(Step5_3)
  MW_FIELD(Step5_4)
  MW_FIELD(Step5_5)
  Ref<AudioClip> Step6_1, Step6_2, Step6_3, Step6_4, Step6_5, Step6_6, Step6_7;
  MW_FIELD(Step6_1)
  MW_FIELD(Step6_2)
  MW_FIELD(Step6_3)
  MW_FIELD(Step6_4)
  MW_FIELD(Step6_5)
  MW_FIELD(Step6_6)
  MW_FIELD(Step6_7)
  Ref<AudioClip> Step7_1, Step7_2;
  MW_FIELD(Step7_1)
  MW_FIELD(Step7_2)
  Ref<AudioClip> Step8_1, Step8_2, Step8_3, Step8_4, Step8_5, Step8_6;
  MW_FIELD(Step8_1)
  MW_FIELD(Step8_2)
  MW_FIELD(Step8_3)
  MW_FIELD(Step8_4)
  MW_FIELD(Step8_5)
  MW_FIELD(Step8_6)
  Ref<AudioClip> Step9_1, Step9_2, Step9_3;
  MW_FIELD(Step9_1)
  MW_FIELD(Step9_2)
  MW_FIELD(Step9_3)
};

class Sim_Energy_Isolation;

// This sim's reminder: a stop also silences the voice.
class M4_HighlightHelper : public ReminderPulse<Sim_Energy_Isolation, true> {
  MW_TYPE(M4_HighlightHelper, ReminderPulseHelper)
};

// On a thing the co-worker hands over: its release tells whoever waits for it, then hides it.
class M4_UnGrab : public Component {
  MW_TYPE(M4_UnGrab, Component)
 public:
  // With the released object.
  static inline WorldLocal<Event<Ref<Node>>> OnObjectDisabled;

  // Bound in the scene to the release of the Interactable on the same object.
  void OnUngrabbed();
  MW_ACTION(OnUngrabbed)
};

// Counts lock-out tools let go of, over the whole run of the application, and hides each.
class M4_LockHelper : public Component {
  MW_TYPE(M4_LockHelper, Component)
 public:
  static inline WorldLocal<int32_t> count;
  static inline WorldLocal<Event<>> OnAllLocksGrabbed;

  // Bound in the scene to a tool's release, with the tool.
  void OnObjectUnGrabbed(Ref<Node> obj);
  MW_ACTION(OnObjectUnGrabbed)
};

class Sim_Energy_Isolation : public SimScript {
  MW_TYPE(Sim_Energy_Isolation, SimScript)
 public:
  // The spawned rig's teleporter and right hand when the scene names none.
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<SD_Energy_Isolation> sounds;
  MW_FIELD(sounds)
  Ref<PPEKitManager> KitManager;
  MW_FIELD(KitManager)
  Ref<M4_HighlightHelper> PulseHelper;
  MW_FIELD(PulseHelper)
  Ref<ClipPlayer> NPCAnims;
  MW_FIELD(NPCAnims)
  Ref<ClipPlayer> S_Panel, S_SwitchOff, S_SwitchOn;
  MW_FIELD(S_Panel)
  MW_FIELD(S_SwitchOff)
  MW_FIELD(S_SwitchOn)
  Ref<QuestionHandler> questionHandler;
  MW_FIELD(questionHandler)
  Ref<Material> Button;
  MW_FIELD(Button)
  Ref<Node> PPE_WrapPoint;
  MW_FIELD(PPE_WrapPoint)
  Ref<Node> S1_WarpPoint, PTWObj, PTWObjWithNPC;
  MW_FIELD(S1_WarpPoint)
  MW_FIELD(PTWObj)
  MW_FIELD(PTWObjWithNPC)
  Ref<Node> S2_1_WarpPoint, S2_2_WarpPoint, S2_3_WarpPoint, Hasp, LotoLock, DangerTag;
  MW_FIELD(S2_1_WarpPoint)
  MW_FIELD(S2_2_WarpPoint)
  MW_FIELD(S2_3_WarpPoint)
  MW_FIELD(Hasp)
  MW_FIELD(LotoLock)
  MW_FIELD(DangerTag)
  Ref<Node> S3_WarpPoint, RubberMats;
  MW_FIELD(S3_WarpPoint)
  MW_FIELD(RubberMats)
  Ref<Node> S4_WarpPoint, SwitchOn, SwitchOff, SwitchOffInteractable, SwitchOnInteractable, Panel;
  MW_FIELD(S4_WarpPoint)
  MW_FIELD(SwitchOn)
  MW_FIELD(SwitchOff)
  MW_FIELD(SwitchOffInteractable)
  MW_FIELD(SwitchOnInteractable)
  MW_FIELD(Panel)
  Ref<Interactable> PullerInteractable;
  MW_FIELD(PullerInteractable)
  Ref<Node> PullerMesh, Fuse, Snapzone;
  MW_FIELD(PullerMesh)
  MW_FIELD(Fuse)
  MW_FIELD(Snapzone)
  Ref<Node> S5_WarpPoint, Ghosthasp, GhostLotoLock, GhostDangerTag;
  MW_FIELD(S5_WarpPoint)
  MW_FIELD(Ghosthasp)
  MW_FIELD(GhostLotoLock)
  MW_FIELD(GhostDangerTag)
  Ref<Collider> TagLockTrigger;
  MW_FIELD(TagLockTrigger)
  Ref<Node> RightHand;
  MW_FIELD(RightHand)
  Ref<Node> S6_1_WarpPoint, S6_2_WarpPoint, Ghost_Key, Original_Key;
  MW_FIELD(S6_1_WarpPoint)
  MW_FIELD(S6_2_WarpPoint)
  MW_FIELD(Ghost_Key)
  MW_FIELD(Original_Key)
  Ref<Collider> Ghost_Key_Trigger;
  MW_FIELD(Ghost_Key_Trigger)
  Ref<Node> S7_WarpPoint;
  MW_FIELD(S7_WarpPoint)
  Ref<Node> S8_1_WarpPoint, S8_2_WarpPoint, KeyInteractable, KeywithNPC, S8_Ghost_Key, Key;
  MW_FIELD(S8_1_WarpPoint)
  MW_FIELD(S8_2_WarpPoint)
  MW_FIELD(KeyInteractable)
  MW_FIELD(KeywithNPC)
  MW_FIELD(S8_Ghost_Key)
  MW_FIELD(Key)
  Ref<Collider> KeyTrigger;
  MW_FIELD(KeyTrigger)
  Ref<Node> S8_Fuse, PullerSnapzone, Puller_Interactable, FuseSnapzone;
  MW_FIELD(S8_Fuse)
  MW_FIELD(PullerSnapzone)
  MW_FIELD(Puller_Interactable)
  MW_FIELD(FuseSnapzone)

  // The cement-plant helpers; the destination's heading applies whatever `shouldRotate` says.
  void TeleportPlayer(Node* teleportPosition, bool shouldRotate);
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, int timeInSeconds, bool isSFX);
  WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay);
  static WaitMs WaitForSeconds(double delay) { return WaitSeconds(delay); }
  // The right hand tools are carried in: the scene's, else the spawned rig's.
  Node* RightHandNode();

 protected:
  // Nothing of this sim is mirrored, so it takes no shared object view. It listens for the
  // scene's unload, to put down whatever is still carried in the hand of a kept rig.
  void OnCreate() override;
  void OnStart() override {}

 private:
  void PutDownCarried();
};

// The steps' common frame: every clip goes through the sim's helpers, on the voice source.
class EnergyStep : public CementStep<Sim_Energy_Isolation> {
 protected:
  const SD_Energy_Isolation& sd() const { return sounds(); }
  WaitMs Say(const Ref<AudioClip>& clip) const { return sim->PlayAudioAndWait(clip, 0, false); }
  void Teleport(const Ref<Node>& to) const { sim->TeleportPlayer(to.tryGet(), false); }
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  virtual Routine Run(int step) = 0;
  // Makes `tool` travel in the trainee's right hand, carried rather than held: it cannot be
  // grabbed, is not put back when let go, and goes where the hand goes. With `keepPlace` it
  // stays where it is in the world until it is posed in the hand.
  void Carry(Node* tool, bool keepPlace) const;
  // Sets the indicator light's glow.
  void SetGlow(float glow) const;
};

class M4_PPE_Step : public PPECheckStep<Sim_Energy_Isolation> {
  MW_TYPE(M4_PPE_Step, StepScriptBase)
  MW_ACTION(OnPPEObjectUngrabbed)

 protected:
  Node* WarpPoint() const override { return sim ? sim->PPE_WrapPoint.tryGet() : nullptr; }
  ReminderPulseHelper* Reminder() const override { return sim ? sim->PulseHelper.tryGet() : nullptr; }
  Opening opening() const override {
    Opening o;
    o.secondExplanation = true;
    o.listenAfterClips = true;
    o.reminderDelay = 1;
    o.stopVoiceAtEnd = false;
    o.waitBeforeOutro = 3;
    return o;
  }
};

// The co-worker hands over the permit, which is held out before the eyes until it is taken and
// let go of.
class S1_CheckPTW : public EnergyStep {
  MW_TYPE(S1_CheckPTW, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, CheckPTW, Outro)
 public:
  WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay);

 protected:
  Routine Run(int step) override;

 private:
  void ObjectUngrabbed(Ref<Node> obj);
  Routine Taken();
};

// The three lock-out tools pulse until each has been taken and let go of; the trainee moves on
// along the lock-out station after the first and the second.
class S2_LoToLock : public EnergyStep {
  MW_TYPE(S2_LoToLock, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)
 public:
  void OnEnter() override;
  // Bound in the scene to each tool's release, with the tool.
  void OnObjectUngrabbed(Ref<Node> tool);
  MW_ACTION(OnObjectUngrabbed)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void SetToolsActive(bool val);
  void SetToolsPulse(bool val);

  int released() const { return count; }

 protected:
  Routine Run(int step) override;

 private:
  Routine Released(int number);
  std::vector<Ref<Node>> wrapPoints;
  std::vector<const Node*> counted_;  // the tools let go of in this run
  int32_t count = 0;
};

class S3_RubberMats : public EnergyStep {
  MW_TYPE(S3_RubberMats, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)

 protected:
  Routine Run(int step) override;

 private:
  void QuestionHandler_OnCorrectAnswered();
  void QuestionHandler_OnWrongAnswered();
  Routine Correct();
  Routine Wrong();
  void Listen(bool on);
};

// The switch off, the door open, and the fuse pulled with the fuse puller.
class S4_PowerOff : public EnergyStep {
  MW_TYPE(S4_PowerOff, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)
 public:
  void OnEnter() override;
  // Bound in the scene: the switch touched, the puller on the fuse and out again, the puller
  // taken, and the triggers.
  void OnSwitchTouch();
  MW_ACTION(OnSwitchTouch)
  void OnSnapped();
  MW_ACTION(OnSnapped)
  void OnUnSnapped();
  MW_ACTION(OnUnSnapped)
  void OnGrabbedPuller();
  MW_ACTION(OnGrabbedPuller)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void EnableNextTrigger(Ref<Collider> col);
  MW_ACTION(EnableNextTrigger)

  float glow() const { return glowIntensity; }

 protected:
  Routine Run(int step) override;

 private:
  void OnPullerGrabbed(Ref<Interactor> hand);
  Routine SwitchedOff();
  Routine OnFuse();
  Routine PulledOut();
  Routine PullerGone();
  void SetSwitchPulse(bool val);
  void PullerPulse(bool val);
  void GlowIntensity();

  float glowIntensity = 20;
  bool switchArmed_ = false;  // the switch pulses and waits for its touch
  bool pullerShown_ = false;
  bool onFuse_ = false, pulled_ = false;
};

// The door closed, and the three tools put on the switch from the right hand, one by one.
class S5_CloseDoor : public EnergyStep {
  MW_TYPE(S5_CloseDoor, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)
 public:
  void OnEnter() override;
  void OnObjectSnapped(Ref<Node> obj);
  MW_ACTION(OnObjectSnapped)
  void EnableNextTrigger(Ref<Collider> col);
  MW_ACTION(EnableNextTrigger)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void AllSnapped();
  MW_ACTION(AllSnapped)

  int placed() const { return count; }

 protected:
  Routine Run(int step) override;

 private:
  Routine SetObjectPosition();
  Routine NextTool();
  Routine NextGhost(Ref<Collider> col);
  Routine Finish();
  void IntoHand();

  std::vector<Ref<Node>> objects, ghostObjects;
  int32_t count = 0;
  int32_t ghostCount = 0;
  int32_t ghostsAsked_ = 0;  // EnableNextTrigger calls taken in this run
  bool inHand_ = false;      // a tool waits in the hand to be placed
};

// The key of the lock-out lock goes from the right hand into the isolator box.
class S6_LockIsolatorBox : public EnergyStep {
  MW_TYPE(S6_LockIsolatorBox, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)
 public:
  void OnKeySnapped(Ref<Node> obj);
  MW_ACTION(OnKeySnapped)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void EnableNextTrigger(Ref<Collider> col);
  MW_ACTION(EnableNextTrigger)

 protected:
  Routine Run(int step) override;

 private:
  void SetObjectPosition();
  Routine KeyIn(Ref<Node> ghost);
};

// A silent pause at the work while the panel stays isolated.
class S7_RemoveLock : public EnergyStep {
  MW_TYPE(S7_RemoveLock, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Outro)

 protected:
  Routine Run(int step) override;
};

// The key back from the co-worker, the lock-out devices off, the fuse back in, and power on.
class S8_PowerOn : public EnergyStep {
  MW_TYPE(S8_PowerOn, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Unlock, Fuse, Outro)
 public:
  void OnEnter() override;
  void OnKeySnapped(Ref<Node> obj);
  MW_ACTION(OnKeySnapped)
  void OnSnapped();
  MW_ACTION(OnSnapped)
  void OnFuseSnapped();
  MW_ACTION(OnFuseSnapped)
  void OnSwitchTouch();
  MW_ACTION(OnSwitchTouch)
  void DisableTrigger(Ref<Collider> col);
  MW_ACTION(DisableTrigger)
  void EnableNextTrigger(Ref<Collider> col);
  MW_ACTION(EnableNextTrigger)
  WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay);

  float glow() const { return glowIntensity; }

 protected:
  Routine Run(int step) override;

 private:
  void KeyUngrabbed(Ref<Node> obj);
  Routine KeyTaken();
  Routine Unlocked(Ref<Node> ghost);
  Routine FuseIn();
  Routine SwitchedOn();
  void SetObjectPosition();
  void SetSwitchPulse(bool val);
  void GlowIntensity();

  float glowIntensity = 0;
  bool keyInHand_ = false;
  bool fuseArmed_ = false, onPuller_ = false;
  bool switchArmed_ = false;
};

}  // namespace mw
