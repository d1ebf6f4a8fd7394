#pragma once
// The packing plant: after the PPE check the trainee learns the hazards at the packer junction
// box, watches the suction fan's cleaning door open, learns the conveyor's pull cord and the
// proximity packer guard, hangs five cement bags on the rotating loader, stops a jammed conveyor
// at its pull switch and padlocks it, clears the jammed bag with a lifting rod, sees three slides
// on wrong work ethics and takes the graded questionnaire.
//
// The work steps wait out each clip in whole seconds (the clip's length rounded down), teleport
// without turning the trainee from the guard station on, and show their title and introduction
// on one intro panel that follows them from station to station.
#include <string>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/render/shape.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/base_interactable.h"
#include "session/widgets/panel_widgets.h"
#include "session/widgets/vr_button.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/packer_questionnaire.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/ppe_step.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

class SoundData : public TessaroSoundData {
  MW_TYPE(SoundData, TessaroSoundData)
 public:
  Ref<AudioClip> WelcomeToTheTessaro_Hindi1, WelcomeToTheTessaro_Hindi2, YouAreNowInThePackingPlant_Hindi1,
      YouAreNowInThePackingPlant_Hindi2, ThisModuleIsPresentlyA_Hindi;
  MW_FIELD(WelcomeToTheTessaro_Hindi1)
  MW_FIELD(WelcomeToTheTessaro_Hindi2)
  MW_FIELD(YouAreNowInThePackingPlant_Hindi1)
  MW_FIELD(YouAreNowInThePackingPlant_Hindi2)
  MW_FIELD(ThisModuleIsPresentlyA_Hindi)
  Ref<AudioClip> NowInFrontOfYou, FirstPleasePickUp, VeryGoodNow, PlaceTheCementBag, ExcellentNowRepeat,
      GreatTheNextStep;
  MW_FIELD(NowInFrontOfYou)
  MW_FIELD(FirstPleasePickUp)
  MW_FIELD(VeryGoodNow)
  MW_FIELD(PlaceTheCementBag)
  MW_FIELD(ExcellentNowRepeat)
  MW_FIELD(GreatTheNextStep)
  std::string T_NowInFrontOfYou, T_FirstPleasePickUp, T_VeryGoodNow, T_PlaceTheCementBag, T_ExcellentNowRepeat,
      T_GreatTheNextStep;
  MW_FIELD(T_NowInFrontOfYou)
  MW_FIELD(T_FirstPleasePickUp)
  MW_FIELD(T_VeryGoodNow)
  MW_FIELD(T_PlaceTheCementBag)
  MW_FIELD(T_ExcellentNowRepeat)
  MW_FIELD(T_GreatTheNextStep)
  std::string T_WelcomeToTheTessaro_Hindi, T_YouAreNowInThePackingPlant_Hindi, T_ThisModuleIsPresentlyA_Hindi,
      T_ForNowLetUsAssumeThatYou_Hindi;
  MW_FIELD(T_WelcomeToTheTessaro_Hindi)
  MW_FIELD(T_YouAreNowInThePackingPlant_Hindi)
  MW_FIELD(T_ThisModuleIsPresentlyA_Hindi)
  MW_FIELD(T_ForNowLetUsAssumeThatYou_Hindi)
  Ref<AudioClip> CorrectOptionSound, WrongOptionSound;
  MW_FIELD(CorrectOptionSound)
  MW_FIELD(WrongOptionSound)
  Ref<AudioClip> SF_Intro, SF_OpenDoor, SF_OpenDoorAuto, SF_Question, SF_Answer;
  MW_FIELD(SF_Intro)
  MW_FIELD(SF_OpenDoor)
  MW_FIELD(SF_OpenDoorAuto)
  MW_FIELD(SF_Question)
  MW_FIELD(SF_Answer)
  Ref<AudioClip> CPC_Intro, CPC_Question, CPC_Answer, CPC_Outro;
  MW_FIELD(CPC_Intro)
  MW_FIELD(CPC_Question)
  MW_FIELD(CPC_Answer)
  MW_FIELD(CPC_Outro)
  Ref<AudioClip> PBP_Intro, PBP_Highlight1, PBP_Highlight2, PBP_Touch1, PBP_Touch2, PBP_Finish;
  MW_FIELD(PBP_Intro)
  MW_FIELD(PBP_Highlight1)
  MW_FIELD(PBP_Highlight2)
  MW_FIELD(PBP_Touch1)
  MW_FIELD(PBP_Touch2)
  MW_FIELD(PBP_Finish)
  Ref<AudioClip> CorrectNotAll, WhatYouSee, NowThatYou, YouAreNow, BeforeWeLoading, PleaseLetUs, ObserveCloselyAre,
      VeryGoodThereAre, ForNowAssume, PJBOutro;
  MW_FIELD(CorrectNotAll)
  MW_FIELD(WhatYouSee)
  MW_FIELD(NowThatYou)
  MW_FIELD(YouAreNow)
  MW_FIELD(BeforeWeLoading)
  MW_FIELD(PleaseLetUs)
  MW_FIELD(ObserveCloselyAre)
  MW_FIELD(VeryGoodThereAre)
  MW_FIELD(ForNowAssume)
  MW_FIELD(PJBOutro)
  Ref<AudioClip> VCS_Intro, VCS_ConveyorBeltIntro, VCS_Question, VCS_Answer, VCS_LeverInstruction,
      VCS_LeverInstructionRepeat, VCS_PickupLock, VCS_LockInstruction, VCS_LockInstructionRepeat;
  MW_FIELD(VCS_Intro)
  MW_FIELD(VCS_ConveyorBeltIntro)
  MW_FIELD(VCS_Question)
  MW_FIELD(VCS_Answer)
  MW_FIELD(VCS_LeverInstruction)
  MW_FIELD(VCS_LeverInstructionRepeat)
  MW_FIELD(VCS_PickupLock)
  MW_FIELD(VCS_LockInstruction)
  MW_FIELD(VCS_LockInstructionRepeat)
  Ref<AudioClip> JCB_Intro, JCB_PickupLiftingRod, JCB_PickupLiftingRodRepeat, JCB_PullTheBag, JCB_PullTheBagRepeat,
      JCB_Outros;
  MW_FIELD(JCB_Intro)
  MW_FIELD(JCB_PickupLiftingRod)
  MW_FIELD(JCB_PickupLiftingRodRepeat)
  MW_FIELD(JCB_PullTheBag)
  MW_FIELD(JCB_PullTheBagRepeat)
  MW_FIELD(JCB_Outros)
  Ref<AudioClip> WWE_Intro, Thankyou;
  MW_FIELD(WWE_Intro)
  MW_FIELD(Thankyou)
  std::string T_Intro, T_Step1, T_Step2, T_Outro;
  MW_FIELD(T_Intro)
  MW_FIELD(T_Step1)
  MW_FIELD(T_Step2)
  MW_FIELD(T_Outro)
};

// A step's title, sub-heading and introduction on the intro panel.
struct IntroPanelData {
  std::string _stepName, _introText, _headingText;
};

template <>
struct FieldCodec<IntroPanelData> {
  static std::string Name() { return "intro panel text {_stepName, _introText, _headingText}"; }
  static void Read(const YAML::Node& v, ReadContext& c, IntroPanelData& out);
};

class IntroCanvasManager : public Component {
  MW_TYPE(IntroCanvasManager, Component)
 public:
  std::string introString;
  MW_FIELD(introString)
  Ref<UiText> introText, headingText, stepNameText;
  MW_FIELD(introText)
  MW_FIELD(headingText)
  MW_FIELD(stepNameText)

  // Shows the panel with a step's texts where the marker stands.
  void ShowIntroPanel(const std::string& stepHeading, const std::string& subHeading, const std::string& intro,
                      Node* marker);
  void Show(const IntroPanelData& d, const Ref<Node>& marker) {
    ShowIntroPanel(d._stepName, d._headingText, d._introText, marker.tryGet());
  }
  void SetIntroString(const std::string& text);
  void SetStepHeading(const std::string& text);
  void SetHeadingText(const std::string& text);
  void SetPosition(Node* marker);
  void HideIntroPanel() { node().SetActive(false); }
  MW_ACTION(HideIntroPanel)
};

// The board of the plant's hazards the trainee is welcomed before.
class HazardListHandler : public Component {
  MW_TYPE(HazardListHandler, Component)
 public:
  void ShowHazardList(Ref<Node> marker);
  MW_ACTION(ShowHazardList)
  void HideHazardList() { node().SetActive(false); }
  MW_ACTION(HideHazardList)
};

// ---- the props ----

// The suction fan's cleaning door, which swings a quarter turn about its hinge.
class CleaningDoorHandler : public Component {
  MW_TYPE(CleaningDoorHandler, Component)
 public:
  Ref<Node> _pivotObj;
  MW_FIELD(_pivotObj)
  static inline WorldLocal<Event<>> OnDoorRotate;
  void OpenDoor();
  MW_ACTION(OpenDoor)
  void CloseDoor();
  MW_ACTION(CloseDoor)

 private:
  void Swing(float degrees);
};

// Makes the fan pulse a moment after each opening of the door.
class FanHighlighter : public Component {
  MW_TYPE(FanHighlighter, Component)
 public:
  Ref<ObjectHighlighter> highlighter;
  MW_FIELD(highlighter)
  void StartFanPulse() { Pulse(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Pulse();
};

class PullCordReplacer : public Component {
  MW_TYPE(PullCordReplacer, Component)
 public:
  Ref<Node> _straightPullCord, _loosePullCord;
  MW_FIELD(_straightPullCord)
  MW_FIELD(_loosePullCord)
  static inline WorldLocal<Event<>> OnPullChordChanged;
  void Swap();
  MW_ACTION(Swap)
};

// The jam's trigger: the lifting rod reaching it slides the jammed bag into its proper place.
// Until the step that waits for the rod listens, the trigger lets the rod pass.
class AttachedWithRod : public Component {
  MW_TYPE(AttachedWithRod, Component)
 public:
  Ref<Node> GoodPosition, JammedBag;
  MW_FIELD(GoodPosition)
  MW_FIELD(JammedBag)
  static inline WorldLocal<Event<>> OnBagTouched;

 protected:
  void OnTriggerEnter(Collider& other) override;
};

// The barrier before the loader: anything but the lifting rod reaching in shows a cross and buzzes.
class SafetyBarrierHandler : public Component {
  MW_TYPE(SafetyBarrierHandler, Component)
 public:
  Ref<AudioManager> audioManager;
  MW_FIELD(audioManager)
  Ref<Node> crossMark;
  MW_FIELD(crossMark)
  void TurnOnSafetyBarrier();
  MW_ACTION(TurnOnSafetyBarrier)
  void TurnOffSafetyBarrier();
  MW_ACTION(TurnOffSafetyBarrier)

 protected:
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;
};

// ---- the sim ----

class Tessaro_Sim;

// The packing plant's reminder: its stops also cut the voice off.
class ObjectHighlightHelperPackerModule : public ReminderPulse<Tessaro_Sim> {
  MW_TYPE(ObjectHighlightHelperPackerModule, ReminderPulseHelper)
};

class Tessaro_Sim : public SimScript {
  MW_TYPE(Tessaro_Sim, SimScript)
 public:
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<SoundData> sounds;
  MW_FIELD(sounds)
  // The look of a bag; the filled look is given by a shape whose measures a hung bag takes.
  Ref<Shape> CementBagMesh1, CementBagMesh2;
  MW_FIELD(CementBagMesh1)
  MW_FIELD(CementBagMesh2)
  std::vector<Ref<BaseInteractable>> CementBags;
  MW_FIELD(CementBags)
  Ref<QuestionHandler> QuestionHandler;
  MW_FIELD(QuestionHandler)
  Ref<ObjectHighlightHelperPackerModule> PulseHelper;
  MW_FIELD(PulseHelper)
  Ref<Node> PackerJunctionBox;
  MW_FIELD(PackerJunctionBox)
  Ref<Material> PackerJunctionBoxMaterial;
  MW_FIELD(PackerJunctionBoxMaterial)
  Ref<Node> Operator, OperatorLocationNearLoader, OperatorLocationNearPackerJunction, OperatorLocationNearTable;
  MW_FIELD(Operator)
  MW_FIELD(OperatorLocationNearLoader)
  MW_FIELD(OperatorLocationNearPackerJunction)
  MW_FIELD(OperatorLocationNearTable)
  Ref<Node> LoaderMachine;
  MW_FIELD(LoaderMachine)
  std::vector<Ref<SnapZone>> snapZones;
  MW_FIELD(snapZones)
  std::vector<Ref<Node>> HookHighlighter;
  MW_FIELD(HookHighlighter)
  int32_t counter = 0;
  MW_FIELD(counter)
  float rotationAngle = 45;
  MW_FIELD(rotationAngle)
  // The hook-snap handlers of the loading step, put here by the step.
  Event<Ref<Node>> FillBagsAction, FillFirstBagAction;
  Event<> YesSelectedAction, NoSelectedAction;
  static inline WorldLocal<Event<>> OnSackSnappedToLoaderHook;

  Ref<IntroCanvasManager> introCanvasManager;
  MW_FIELD(introCanvasManager)
  IntroPanelData PPEintroData, PBJintroData, SFintroData, CBintroData, PPGintroData, CBPintroData, VCSintroData,
      JMintroData, WWEintroData;
  MW_FIELD(PPEintroData)
  MW_FIELD(PBJintroData)
  MW_FIELD(SFintroData)
  MW_FIELD(CBintroData)
  MW_FIELD(PPGintroData)
  MW_FIELD(CBPintroData)
  MW_FIELD(VCSintroData)
  MW_FIELD(JMintroData)
  MW_FIELD(WWEintroData)
  Ref<Node> PPEStepWarpPoint, PJBintroWarpPoint, SFintroWarpPoint, CBintroWarpPoint, PPGintroWarpPoint,
      CBLintroWarpPoint, VCSintroWarpPoint, JMintroWarpPoint, WWEintroWarpPoint;
  MW_FIELD(PPEStepWarpPoint)
  MW_FIELD(PJBintroWarpPoint)
  MW_FIELD(SFintroWarpPoint)
  MW_FIELD(CBintroWarpPoint)
  MW_FIELD(PPGintroWarpPoint)
  MW_FIELD(CBLintroWarpPoint)
  MW_FIELD(VCSintroWarpPoint)
  MW_FIELD(JMintroWarpPoint)
  MW_FIELD(WWEintroWarpPoint)

  Ref<UIPanel> VO_Panel;
  MW_FIELD(VO_Panel)
  Ref<Node> PlayPanel, MCQ;
  MW_FIELD(PlayPanel)
  MW_FIELD(MCQ)
  Ref<VRButton> PlayButton, Yes, No;
  MW_FIELD(PlayButton)
  MW_FIELD(Yes)
  MW_FIELD(No)
  Ref<SafetyBarrierHandler> safetyBarrierHandler;
  MW_FIELD(safetyBarrierHandler)
  Ref<QuestionnaireManager> questionnaireManager;
  MW_FIELD(questionnaireManager)
  Ref<QuestionnairePositioner> questionnairePositioner;
  MW_FIELD(questionnairePositioner)
  Ref<PPEKitManager> KitManager;
  MW_FIELD(KitManager)
  Ref<Node> PPEWarpPoint;
  MW_FIELD(PPEWarpPoint)
  Ref<HazardListHandler> hazardListHandler;
  MW_FIELD(hazardListHandler)
  Ref<Node> PackerBoxQuestionnaireBoxPoint, PJB_HazardListWarpPoint, PJB_HazardListPlayerWarpPoint;
  MW_FIELD(PackerBoxQuestionnaireBoxPoint)
  MW_FIELD(PJB_HazardListWarpPoint)
  MW_FIELD(PJB_HazardListPlayerWarpPoint)
  Ref<CleaningDoorHandler> DoorHandler;
  MW_FIELD(DoorHandler)
  Ref<Node> SuctionFanWarpPoint, SuctionFanQuestionnaireWarpPoint;
  MW_FIELD(SuctionFanWarpPoint)
  MW_FIELD(SuctionFanQuestionnaireWarpPoint)
  Ref<Node> PullCordWarpPoint, PullCordQuestionnaireWarpPoint;
  MW_FIELD(PullCordWarpPoint)
  MW_FIELD(PullCordQuestionnaireWarpPoint)
  Ref<ObjectHighlighter> PullCordhighlighter;
  MW_FIELD(PullCordhighlighter)
  Ref<PullCordReplacer> PullCordReplacer;
  MW_FIELD(PullCordReplacer)
  Ref<Node> GuardLocation, ConveyerGuardInteractable, PackerGuardInteractable, ProxyBaseTripDevice;
  MW_FIELD(GuardLocation)
  MW_FIELD(ConveyerGuardInteractable)
  MW_FIELD(PackerGuardInteractable)
  MW_FIELD(ProxyBaseTripDevice)
  Ref<ObjectHighlighter> ConveyerHighlighter, PackerHighlighter;
  MW_FIELD(ConveyerHighlighter)
  MW_FIELD(PackerHighlighter)
  Ref<Node> ConveyerBeltLocation, VCSLocation;
  MW_FIELD(ConveyerBeltLocation)
  MW_FIELD(VCSLocation)
  std::vector<Ref<ObjectHighlighter>> JammedBags;
  MW_FIELD(JammedBags)
  Ref<Node> VCS_Lever, LockGhostSnap, Lock_Interactable, LockSnapped;
  MW_FIELD(VCS_Lever)
  MW_FIELD(LockGhostSnap)
  MW_FIELD(Lock_Interactable)
  MW_FIELD(LockSnapped)
  Event<Ref<Node>> LockSnappedAction;
  Ref<Node> ConveyerBeltQuestionPoint, JammedBag, GoodBag, LiftinRod;
  MW_FIELD(ConveyerBeltQuestionPoint)
  MW_FIELD(JammedBag)
  MW_FIELD(GoodBag)
  MW_FIELD(LiftinRod)
  Ref<Node> WWE_Panel;
  MW_FIELD(WWE_Panel)
  Ref<VRButton> Next;
  MW_FIELD(Next)
  Ref<Node> EvaluationButton;
  MW_FIELD(EvaluationButton)
  Ref<VRButton> Evaluation;
  MW_FIELD(Evaluation)
  Ref<Node> WWE_Location;
  MW_FIELD(WWE_Location)
  Ref<UiText> WWE_PanelText;
  MW_FIELD(WWE_PanelText)
  Ref<UiImage> WWE_ImageRef;
  MW_FIELD(WWE_ImageRef)
  std::vector<Ref<Texture>> WWE_images;
  MW_FIELD(WWE_images)

  // The sim's own moves and waits (the junction box step's): the teleport always turns the
  // trainee to the marker's heading.
  void TeleportPlayer(Node* target, bool shouldRotate = true);
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, double extraSeconds = 0, bool isSFX = false);
  static WaitMs WaitForSeconds(double seconds) { return WaitSeconds(seconds); }

 protected:
  // Takes no shared object view: nothing of this sim is mirrored. A run starts in practice mode
  // with a grade of 0.
  void OnCreate() override;
  void OnStart() override {}
};

class PPE : public PPECheckStep<Tessaro_Sim> {
  MW_TYPE(PPE, StepScriptBase)
  MW_ACTION(OnPPEObjectUngrabbed)

 protected:
  Node* WarpPoint() const override { return sim ? sim->PPEStepWarpPoint.tryGet() : nullptr; }
  ReminderPulseHelper* Reminder() const override { return sim ? sim->PulseHelper.tryGet() : nullptr; }
};

// What the packer work steps share: "Step Enter" and "Step Exit", what they listen to from
// entering to leaving, waits in whole seconds, the three teleports and the intro panel.
class PackerStep : public CementStep<Tessaro_Sim> {
 public:
  void OnEnter() override;
  void OnExit() override;

 protected:
  virtual void Listen() {}
  virtual void StopListening() {}
  // The entry of a step that asks the questionnaire's question `question`: the number is set
  // before the step listens and its internal steps start.
  void EnterAsking(StepNumber question);
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
  virtual Routine Run(int step) = 0;

  // A delay of whole seconds.
  static WaitMs Wait(int seconds) { return WaitMs{int64_t{seconds} * 1000}; }
  // The clip's length in whole seconds, rounded down.
  static int Seconds(const Ref<AudioClip>& clip);
  // Plays a clip on the voice source and gives its whole seconds plus `extra`.
  WaitMs Say(const Ref<AudioClip>& clip, int extra = 0) const;
  void Play(const Ref<AudioClip>& clip) const;
  // The teleporter shown for the jump; the trainee keeps their heading.
  void PlainTeleport(Node* target) const { Jump(target, false); }
  // The jump turns the trainee to the marker's heading; the rotation setting is kept.
  void TurningTeleport(Node* target) const { Jump(target, true); }
  void ShowIntro(const IntroPanelData& d, const Ref<Node>& warpPoint) const;
  void SetIntroActive(bool on) const;
  void SetBarrierActive(bool on) const;
  static void SetActive(const Ref<Node>& n, bool on) {
    if (Node* p = n.tryGet()) p->SetActive(on);
  }
  // The suction fan's two questions arrive and inspect alike: the turning jump, the intro panel
  // and, after a pause, its line; then the cleaning door opens with its line and the question
  // follows, each with its own pause after.
  Routine SuctionFanIntro(int pauseSeconds);
  Routine SuctionFanInspect(int afterDoorSeconds, int afterQuestionSeconds);

 private:
  void Jump(Node* target, bool turning) const;
};

// A step that asks the sim's next in-step question and waits for the right answer in one of its
// internal steps.
class PackerQuestionStep : public PackerStep {
 protected:
  void Listen() override;
  void StopListening() override;
  void Ask() const;
  virtual int AskingStep() const = 0;
  virtual Routine RightAnswer() = 0;

 private:
  void QuestionHandler_OnCorrectOptionSelected();
  void QuestionHandler_OnWrongOptionSelected();
};

class PackerJunctionBoxStep : public PackerQuestionStep {
  MW_TYPE(PackerJunctionBoxStep, StepScriptBase)
  MW_INTERNAL_STEPS(HazardIntro, Intro, TeleportOperator, MCQ, Outro)
 public:
  void OnExit() override;
  // Subscribed to nothing: the hazard introduction ends on its clips alone.
  void HazardCheckHandler_OnAllHazardsChecked() { CompleteInternalStep(); }

 protected:
  int AskingStep() const override { return MCQ; }
  Routine RightAnswer() override;
  Routine Run(int step) override;
};

class ConveyerBeltSuctionFan : public PackerQuestionStep {
  MW_TYPE(ConveyerBeltSuctionFan, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Inspect, Evaluate, Outro)
 public:
  void OnEnter() override;

 protected:
  int AskingStep() const override { return Evaluate; }
  Routine RightAnswer() override;
  Routine Run(int step) override;
};

class NozzleDustCleaningSuction : public PackerStep {
  MW_TYPE(NozzleDustCleaningSuction, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Inspect, Evaluate, Outro)
 public:
  void OnEnter() override;

 protected:
  void Listen() override;
  void StopListening() override;
  Routine Run(int step) override;

 private:
  void OptionHandler_OnCorrectOptionSelected();
  void OptionHandler_OnWrongOptionSelected();
  Routine RightOption();
};

class ConveyorPullCord : public PackerQuestionStep {
  MW_TYPE(ConveyorPullCord, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Question, Answer, Outro)
 public:
  void OnEnter() override;
  // Waits 2 s, then completes the current internal step; no internal step uses it.
  Routine NextStepCaller();

 protected:
  int AskingStep() const override { return Question; }
  Routine RightAnswer() override;
  Routine Run(int step) override;

 private:
  void TeleportPlayer(Node* target) const;
  Routine HighlightPullCord();
};

class ProxyBasedPackerGuard : public PackerStep {
  MW_TYPE(ProxyBasedPackerGuard, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Highlight, TouchFirst, TouchLast, Outro)

 protected:
  Routine Run(int step) override;

 private:
  void TouchFirstGuard();
  void TouchLastGuard();
  // Adds `touched` to the guard's touches, and calls it at once if a hand is on the guard already.
  void ListenForTouch(const Ref<Node>& guard, void (ProxyBasedPackerGuard::*touched)());
  Routine Touched(Ref<ObjectHighlighter> highlighter);
};

class CementBagsLoadingOperationStep : public PackerStep {
  MW_TYPE(CementBagsLoadingOperationStep, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, TeleportOperator, PickUpCementBag, FillFirstCementBag, FillRemainingCementBags, Outro)
 public:
  void OnEnter() override;
  void PickedUpFirstBag();
  void PickedUpOtherBags();
  void SetCementBagAfterSnapping(Ref<Node> snapped);
  void SetActiveBagcolliders(int bag, bool on);
  void FillFirstBag(Ref<Node> snapped);
  void RotateLoaderMachine(Ref<Node> snapped);

 protected:
  Routine Run(int step) override;

 private:
  Routine Enter();
  void PickedUpBag();
  // A bag taken and let go of anywhere but on its hook (on the table, the floor, the loader) glows
  // again as the bag the step waits for, until it is taken again.
  void LetGoOfBag();
  void TakenAgain();
  void FillFirstBagSnapped(Ref<Node> snapped) { sim->FillFirstBagAction.Raise(snapped); }
  void FillBagsSnapped(Ref<Node> snapped) { sim->FillBagsAction.Raise(snapped); }
  Routine TurnLoaderLater(float yaw, bool complete);
  WaitMs Instruct(const Ref<AudioClip>& clip, const std::string& text) const;
  void ArmBag(int bag, void (CementBagsLoadingOperationStep::*onGrab)());
  BaseInteractable* Bag(int i) const;
  SnapZone* Zone(int i) const;
  Node* Hook(int i) const;
  // Whether the bag, hook and zone lists hold five of each.
  bool Complete() const;
  // Bags already counted as picked up, and hooks already counted as filled.
  uint32_t picked_ = 0, hung_ = 0;
};

class JammingVCSOperation : public PackerQuestionStep {
  MW_TYPE(JammingVCSOperation, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, JammedStepAndMCQ, VCSStep, Lever, Padlock, Outro)
 public:
  void Init(SimScript* s, int id) override;
  void OnEnter() override;
  void OnExit() override;
  void ProgressNext();
  void ProgressNext(Ref<Node> snapped);

 protected:
  int AskingStep() const override { return JammedStepAndMCQ; }
  Routine RightAnswer() override;
  Routine Run(int step) override;

 private:
  void LockSnappedInZone(Ref<Node> snapped) { sim->LockSnappedAction.Raise(snapped); }
  BaseInteractable* LeverControl() const;
  ObjectHighlighter* LeverGlow() const;
  uint32_t leverTouches_ = 0;
};

class ClearingJammedCementBags : public PackerStep {
  MW_TYPE(ClearingJammedCementBags, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Pickup, Outro)

 protected:
  Routine Run(int step) override;

 private:
  void ProgressNext();
  void RodGrabbed();
  void OnCementBagTouched();
  BaseInteractable* Rod() const;
};

class WrongWorkEthics : public PackerStep {
  MW_TYPE(WrongWorkEthics, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Step1, Step2, TriggerEvaluation, Outro)
 public:
  static inline WorldLocal<Event<bool>> OnWorkEthicsEnd;
  // A press of the Next or the evaluation button. One poke is one press: a press counts only
  // once the button has been let go of since the last one.
  void Next();
  MW_ACTION(Next)
  void OnExit() override;

 protected:
  Routine Run(int step) override;

 private:
  void Slide(int index, const std::string& text) const;
  void Released() { held_ = false; }
  void Arm(const Ref<VRButton>& button, bool on);
  bool Touching() const;
  bool held_ = false;
  bool armed_ = false;  // a button listens
};

}  // namespace mw
