/*
 * Runs the truck-loading steps as routines, with one case for each internal step. A case plays its
 * lines and shows its props, then either completes itself or returns and leaves the end to the
 * trainee: a right answer, a grab, a snap or another scene event. The handlers of those events go
 * through Claim before they complete a step, so a repeated event does not end it twice. Where a
 * case started a reminder or subscribed to answers, the case after it undoes both. Steps of the
 * same shape share one Run and differ in the tables they return.
 */
#include "sims/cement/truck_loading.h"

#include <fmt/format.h>

#include "engine/physics/body.h"
#include "engine/render/renderer.h"
#include "engine/scene/math.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "interaction/base_interactable.h"
#include "interaction/player_rig.h"

namespace mw {

// ---- the sim ----

void Sim_Truck_Loading::TeleportPlayer(Node* target, bool) {
  if (!teleporter) teleporter = Ref<RigTeleporter>(LocalTeleporter(world()));
  cement::TeleportPlayer(teleporter.tryGet(), target);
}

WaitMs Sim_Truck_Loading::PlayAudioAndWait(const Ref<AudioClip>& clip, int extraSeconds, bool isSFX) {
  return cement::PlayAudioAndWait(audioManager.tryGet(), clip, extraSeconds, isSFX);
}

Node* Sim_Truck_Loading::LeftHandNode() {
  if (!leftHand) leftHand = Ref<Node>(LocalHandNode(world(), HandType::LeftHand));
  return leftHand.tryGet();
}

void LocksHelper_M5::OnObjectUnGrabbed(Ref<Node> obj) {
  // Equality raises the event only as the count passes through 3, so a fourth release does not
  // raise it again. Listeners run while the released object is still shown.
  if (++count() == 3) OnAllLocksGrabbed().Raise();
  if (Node* o = obj.tryGet()) o->SetActive(false);
}

// ---- the frame of every step ----

void TruckStep::Remind(const Ref<AudioClip>& clip, float delay) const {
  // The highlighter is empty, so these reminders are the voice clip alone and no object pulses.
  if (ObjectHighlightHelper_M5* h = sim->HighlightHelper.tryGet())
    h->StartPulsing(sim.tryGet(), clip, Ref<ObjectHighlighter>(), delay);
}

void TruckStep::StopReminding() const {
  if (ObjectHighlightHelper_M5* h = sim->HighlightHelper.tryGet()) h->StopPulsing();
}

// The log and the teleport happen in the call itself; what the caller awaits is the pause after
// them.
WaitMs TruckStep::Arrive(const char* line, const Ref<Node>& warpPoint) {
  log().Info(line);
  Teleport(warpPoint);
  return Wait1s();
}

void TruckStep::TurnTruckBay(float yaw) const {
  if (Node* bay = world().Find("TruckBayLocation", true))
    bay->SetLocalRotation(EulerToQuat(Vec3(0, yaw, 0)));
  else
    log().Warning("no TruckBayLocation to turn");
}

void TruckStep::Ask() {
  // Stands the panel at -1 × 40 = -40° from where the trainee looks. Index -1 keeps the question
  // that the last right answer loaded, so the steps walk through the list without knowing their
  // place in it.
  if (QuestionHandler* q = sim->questionHandler.tryGet()) q->ShowQuestion(-1, 40, -1);
  SubscriptionToQuestionHandler(true);
}

// The events outlive the step, so each Ask needs a later call with false; a listener left behind
// would also hear the answers to later questions.
void TruckStep::SubscriptionToQuestionHandler(bool subscribe) {
  if (subscribe) {
    QuestionHandler::OnCorrectAnswered().Add(this, &TruckStep::QuestionHandler_OnCorrectAnswered);
    QuestionHandler::OnWrongAnswered().Add(this, &TruckStep::QuestionHandler_OnWrongAnswered);
  } else {
    QuestionHandler::OnCorrectAnswered().Remove(this, &TruckStep::QuestionHandler_OnCorrectAnswered);
    QuestionHandler::OnWrongAnswered().Remove(this, &TruckStep::QuestionHandler_OnWrongAnswered);
  }
}

// One right answer per question: it ends the internal step that asked it, and only that one.
void TruckStep::QuestionHandler_OnCorrectAnswered() {
  const InternalStepsHandler* h = internalStepHandler();
  const int current = h ? h->currentStep() : -1;
  // Without a handler the current step is -1. AsksIn comes first, so an answer heard in a case
  // that asks nothing does not use up a claim.
  if (!AsksIn(current) || !Claim(current)) return;
  RightAnswer();
}

// The step completes only after the chime and the spoken reply, so the lines of the next case do
// not start over them.
Routine TruckStep::RightAnswer() {
  log().Info("Correct");
  co_await Chime();
  co_await Play(CorrectAnswerClip());
  CompleteInternalStep();
  hasFinishedTask = true;
}

void TruckStep::QuestionHandler_OnWrongAnswered() {
  const InternalStepsHandler* h = internalStepHandler();
  if (!h || !AsksIn(h->currentStep())) return;
  log().Info("Wrong");
  // Neither sound is awaited, so the buzzer and the voice start together. Nothing is claimed or
  // completed: the question stays open and the trainee may try again.
  sim->PlayAudioAndWait(sd().sfxBuzzer, 0, true);
  sim->PlayAudioAndWait(WrongAnswerClip(), 0, false);
}

// ---- the one-question checks ----

Routine TruckQuestionStep::Run(int step) {
  // Kept in the routine's frame across the waits. Its pointers lead into the sim and its sounds,
  // which have to outlive the routine.
  const Lines l = lines();
  switch (step) {
    case Intro:
      co_await Arrive(l.log, *l.warpPoint);
      if (l.intro) co_await Play(*l.intro);
      CompleteInternalStep();
      break;
    case Check:
      co_await Play(*l.task);
      if (l.arrow) Show(sim->pointingarrow_WC, true);
      co_await Chime();
      // Check has no completion of its own: QuestionHandler_OnCorrectAnswered ends it.
      Ask();
      co_await Chime();
      Remind(*l.reminder, l.reminderDelay);
      break;
    case Outro:
      // The reminder goes first, so that it cannot speak over the outro.
      StopReminding();
      SubscriptionToQuestionHandler(false);
      if (l.arrow) Show(sim->pointingarrow_WC, false);
      co_await Chime();
      co_await Play(*l.outro);
      co_await Chime();
      CompleteInternalStep();
      break;
  }
}

// The 25 is the reminder's delay in seconds; the final true shows the wheel-chock arrow from the
// task line until the Outro.
TruckQuestionStep::Lines S1_TL::lines() const {
  const SD_Truck_Loading& s = sd();
  return {"Step 1 of truck loading.", &sim->WarpPoint1,    &s.S1_1_Intro, &s.S1_1_Task, &s.S1_1_TaskReminder,
          &s.S1_1_CorrectAnswer,      &s.S1_1_WrongAnswer, &s.S1_1_Outro, 25,           true};
}

TruckQuestionStep::Lines S2_TL::lines() const {
  const SD_Truck_Loading& s = sd();
  // The null intro makes Run complete the Intro straight after the arrival pause.
  return {"Step 2 of truck loading.", &sim->WarpPoint2,    nullptr,       &s.S2_1_Task, &s.S2_1_TaskReminder,
          &s.S2_1_CorrectAnswer,      &s.S2_1_WrongAnswer, &s.S2_1_Outro, 25,           false};
}

TruckQuestionStep::Lines S5_TL::lines() const {
  const SD_Truck_Loading& s = sd();
  return {"Step 5 of truck loading.", &sim->WarpPoint5,    &s.S5_1_Intro, &s.S5_1_Task, &s.S5_1_TaskReminder,
          &s.S5_1_CorrectAnswer,      &s.S5_1_WrongAnswer, &s.S5_1_Outro, 15,           false};
}

TruckQuestionStep::Lines S7_TL::lines() const {
  const SD_Truck_Loading& s = sd();
  return {"Step 7 of truck loading.", &sim->WarpPoint7,    &s.S7_1_Intro, &s.S7_1_Task, &s.S7_1_TaskReminder,
          &s.S7_1_CorrectAnswer,      &s.S7_1_WrongAnswer, &s.S7_1_Outro, 15,           false};
}

// ---- the two buttons ----

Routine S6_TL::Run(int step) {
  Sim_Truck_Loading& s = *sim;
  const SD_Truck_Loading& d = sd();
  switch (step) {
    case Intro:
      co_await Arrive("Step 6 of truck loading.", s.WarpPoint6_A);
      co_await Play(d.S6_1_Intro);
      CompleteInternalStep();
      break;
    case CheckFirstButton:
      co_await Play(d.S6_1_Task);
      co_await Chime();
      Ask();
      co_await Chime();
      Remind(d.S6_1_TaskReminder, 15);
      break;
    case CheckSecondButton:
      // The first question is closed down before the second is asked, since Ask subscribes again
      // and Remind starts another reminder.
      StopReminding();
      SubscriptionToQuestionHandler(false);
      co_await Chime();
      // The teleport has to come before Ask, which places the panel from where the eyes are at
      // that moment.
      Teleport(s.WarpPoint6_B);
      co_await Play(d.S6_2_Task);
      co_await Chime();
      Ask();
      co_await Chime();
      Remind(d.S6_2_TaskReminder, 15);
      break;
    case Outro:
      StopReminding();
      SubscriptionToQuestionHandler(false);
      co_await Chime();
      co_await Play(d.S6_2_Outro);
      co_await Chime();
      CompleteInternalStep();
      break;
  }
}

// ---- the truck's key ----

namespace {
// How the key sits in the left hand.
const Vec3 kKeyInHand(-0.0295f, -0.0123f, 0.0347f);
const Vec3 kKeyInHandEuler(0, -120, -90);

void Enable(Collider* c, bool on) {
  if (c) c->SetEnabled(on);
}
}  // namespace

void TruckKeyStep::OnEnter() {
  const KeySet k = keys();
  // The lists are built anew on each entry with one key and one ghost, which is why the counts
  // below only go from 0 to 1.
  objects = {*k.key};
  ghostObjects = {*k.ghost};
  for (const Ref<Node>& o : objects) {
    Node* n = o.tryGet();
    if (!n) continue;
    n->SetActive(true);
    if (auto* i = n->GetComponent<Interactable>()) i->SetGrabbable(true);
  }
  for (const Ref<Node>& o : ghostObjects)
    if (Node* n = o.tryGet()) n->SetActive(true);
  // Both start off; FetchKey turns each on in the case that needs it, after that case's
  // instruction has been heard.
  Enable(k.collider->tryGet(), false);
  Enable(k.trigger->tryGet(), false);
  StepScript<Sim_Truck_Loading>::OnEnter();  // NOLINT(bugprone-parent-virtual-call): internal steps wait for Prepare()
  Prepare();
  InitializeInternalSteps();
}

void TruckKeyStep::SetTriggers(bool on) const {
  const KeySet k = keys();
  Enable(k.collider->tryGet(), on);
  Enable(k.trigger->tryGet(), on);
}

void TruckKeyStep::SetObjectPosition() {
  // Sets a pose relative to the parent, so the key must already hang on the hand. It acts only on
  // the first key, while count is still 0.
  if (count != 0 || objects.empty()) return;
  if (Node* key = objects[0].tryGet()) {
    key->SetLocalPosition(kKeyInHand);
    key->SetLocalRotation(EulerToQuat(kKeyInHandEuler));
  }
}

void TruckKeyStep::OnObjectGrabbed() {
  if (Claim(CollectKeys)) Grabbed();
}

Routine TruckKeyStep::Grabbed() {
  Node* key = objects.empty() ? nullptr : objects[0].tryGet();
  // Without a left hand the key stays where it is, but the step still goes on to its completion.
  Node* hand = sim->LeftHandNode();
  if (!hand) log().Warning("no left hand to carry the key");
  if (key && hand) {
    // Read before SetParent below replaces it with the hand; S10_TL::ResetObjectPosition uses it
    // to hang the first key back.
    sim->keyParent = Ref<Node>(key->parent());
    // Carried, not held: the grabbing hand lets go, and the key can be neither taken again nor
    // put back where it lay while it rides in the left hand.
    if (auto* b = key->GetComponent<BaseInteractable>()) b->SetDoReset(false);
    // A kinematic body is not moved by gravity or contacts, so the key stays fixed to the hand.
    if (auto* body = key->GetComponent<Body>()) body->SetKinematic(true);
    if (auto* i = key->GetComponent<Interactable>()) i->SetGrabbable(false);
    key->SetParent(hand);
    SetObjectPosition();
  }
  co_await Chime();
  co_await Wait1s();
  CompleteInternalStep();
}

void TruckKeyStep::OnObjectSnapped(Ref<Node> obj) {
  // The key store takes the key once, while it waits for it; the key must be in the hand.
  Node* key = objects.empty() ? nullptr : objects[0].tryGet();
  if (!key || !key->activeSelf() || !In(StoreKeys) || !Claim(StoreKeys)) return;
  Snapped(std::move(obj));
}

// Swaps the carried key for the ghost at the store: the key is hidden, and the ghost takes its
// material and so looks like the real one.
Routine TruckKeyStep::Snapped(Ref<Node> obj) {
  const KeySet k = keys();
  // With count 0 this is objects[0]. An index past the list gives null, and the steps below then
  // leave the key alone.
  Node* key = count < static_cast<int32_t>(objects.size()) ? objects[static_cast<size_t>(count)].tryGet() : nullptr;
  log().Info(fmt::format("Object:{}\ncount:{}", key ? key->name() : std::string(), count));
  if (key) key->SetActive(false);
  if (Node* o = obj.tryGet()) {
    if (o->name() == k.ghostName) {
      log().Info("changed key material");
      Renderer* from = k.key->tryGet() ? k.key->tryGet()->GetComponent<Renderer>() : nullptr;
      Renderer* to = o->GetComponent<Renderer>();
      if (from && to) to->SetMaterial(from->sharedMaterial());
    }
    // Switched off and on again, so the object ends up shown whatever state it was in.
    o->SetActive(false);
    o->SetActive(true);
  }
  PlaySFX(sd().sfxChime);
  // The key goes back to its place in the left hand but stays hidden, as nothing here switches it
  // on again.
  if (count == 0) {
    co_await Sim_Truck_Loading::WaitForSeconds(2);
    if (key)
      if (Node* hand = sim->LeftHandNode()) key->SetParent(hand);
    SetObjectPosition();
  }
  co_await Chime();
  co_await Wait1s();
  CompleteInternalStep();
}

void TruckKeyStep::OnObjectUngrabbed() { PlaySFX(sd().sfxChime); }

void TruckKeyStep::DisableTrigger(Ref<Collider> col) { Enable(col.tryGet(), false); }

void TruckKeyStep::EnableNextTrigger(Ref<Collider> col) {
  // Only a ghost key not yet shown can be shown; any other call is surplus.
  if (ghostCount >= static_cast<int32_t>(ghostObjects.size())) return;
  NextGhost(std::move(col));
}

Routine TruckKeyStep::NextGhost(Ref<Collider> col) {
  co_await Sim_Truck_Loading::WaitForSeconds(2);
  // Tested again because StoreKeys or another call may have raised ghostCount during the two
  // seconds, and the index below must stay inside the list.
  if (ghostCount >= static_cast<int32_t>(ghostObjects.size())) co_return;
  if (Node* g = ghostObjects[static_cast<size_t>(ghostCount)].tryGet()) g->SetActive(true);
  ++ghostCount;
  Enable(col.tryGet(), true);
}

// Ends the two key cases without a grab or a snap. It takes the same claim as they do, so
// whichever comes first ends the case.
void TruckKeyStep::FinishStep() {
  const InternalStepsHandler* h = internalStepHandler();
  const int current = h ? h->currentStep() : -1;
  if ((current == CollectKeys || current == StoreKeys) && Claim(current)) CompleteInternalStep();
}

const Ref<AudioClip>& TruckKeyStep::CorrectAnswerClip() const { return sd().S3_3_CorrectAnswer; }
const Ref<AudioClip>& TruckKeyStep::WrongAnswerClip() const { return sd().S3_3_WrongAnswer; }

// Serves the first three cases of both key steps. S10_TL passes its ReturnKeys through here, so
// that value must equal StoreKeys.
Routine TruckKeyStep::FetchKey(int step) {
  const KeySet k = keys();
  const KeyWay w = way();
  switch (step) {
    case Intro:
      // Reset here, so a step that is run again starts with its first key and ghost.
      count = 0;
      ghostCount = 0;
      co_await Arrive(w.log, *w.atKey);
      CompleteInternalStep();
      break;
    case CollectKeys:
      co_await Play(*w.take);
      // Only now can the key's collider be met; turned on earlier, it could let the case end while
      // the instruction is still playing.
      Enable(k.collider->tryGet(), true);
      Remind(*w.takeReminder, w.reminderDelay);
      break;
    case StoreKeys:
      StopReminding();
      co_await Chime();
      Teleport(*w.atStore);
      co_await Play(*w.bring);
      Enable(k.trigger->tryGet(), true);
      // OnEnter has already shown the ghost, so it is counted here as shown.
      ++ghostCount;
      Remind(*w.bringReminder, w.reminderDelay);
      break;
  }
}

// Shared by the Outro of both key steps: hides the key and its ghost and turns off the collider
// and trigger that FetchKey turned on.
void TruckKeyStep::PutKeyAway() const {
  const KeySet k = keys();
  Show(*k.key, false);
  SetTriggers(false);
  Show(*k.ghost, false);
}

TruckKeyStep::KeySet S3_TL::keys() const {
  return {&sim->key, &sim->keyCollider, &sim->ghostKey, &sim->keyTrigger, "Ghost_S_Key"};
}

// The delay of 25 seconds serves both key reminders; the driver's question in Run sets its own,
// 30.
TruckKeyStep::KeyWay S3_TL::way() const {
  const SD_Truck_Loading& d = sd();
  return {"Step 3 of truck loading.", &sim->WarpPoint3_A, &sim->WarpPoint3_B,   &d.S3_1_Task,
          &d.S3_1_TaskReminder,       &d.S3_2_Task,       &d.S3_2_TaskReminder, 25};
}

Routine S3_TL::Run(int step) {
  Sim_Truck_Loading& s = *sim;
  const SD_Truck_Loading& d = sd();
  switch (step) {
    case Intro:
    case CollectKeys:
    case StoreKeys:
      co_await FetchKey(step);
      break;
    case CheckDriver:
      StopReminding();
      co_await Play(d.S3_2_TaskFinish);
      co_await Chime();
      // The teleport comes before the worker and the question, as Ask places the panel from the
      // trainee's new viewpoint.
      Teleport(s.WarpPoint3_C);
      Show(s.worker_NPC, true);
      co_await Play(d.S3_3_Task);
      Show(s.pointingarrow_NPC, true);
      Ask();
      Remind(d.S3_3_TaskReminder, 30);
      break;
    case Outro:
      StopReminding();
      SubscriptionToQuestionHandler(false);
      Show(s.worker_NPC, false);
      Show(s.pointingarrow_NPC, false);
      co_await Play(d.S3_3_Outro);
      co_await Chime();
      PutKeyAway();
      // Done before the step completes, so the bay already stands at yaw 0 when the next step
      // begins.
      TurnTruckBay(0);
      CompleteInternalStep();
      break;
  }
}

TruckKeyStep::KeySet S10_TL::keys() const {
  // Snapped compares this name exactly, suffix included; on a mismatch the ghost is still shown
  // but keeps its own material.
  return {&sim->key_1, &sim->keyCollider_1, &sim->ghostKey_1, &sim->keyTrigger_1, "Ghost_S_Key (1)"};
}

TruckKeyStep::KeyWay S10_TL::way() const {
  const SD_Truck_Loading& d = sd();
  return {"Step 10 of truck loading.", &sim->WarpPoint10_A, &sim->WarpPoint10_B,   &d.S10_1_Task,
          &d.S10_1_TaskReminder,       &d.S10_2_Task,       &d.S10_2_TaskReminder, 15};
}

void S10_TL::ResetObjectPosition() {
  Sim_Truck_Loading& s = *sim;
  if (Node* key = s.key.tryGet()) {
    // The parent is set first, as the local pose below is relative to it. With no stored parent
    // the key is only moved to the origin of the one it has.
    if (Node* parent = s.keyParent.tryGet()) key->SetParent(parent);
    key->SetLocalPosition(Vec3(0));
    key->SetLocalRotation(Quat(1, 0, 0, 0));
  }
  if (Node* ghost = s.ghostKey.tryGet()) {
    ghost->SetLocalPosition(Vec3(0));
    ghost->SetLocalRotation(EulerToQuat(Vec3(0, 90, 0)));
  }
}

void S10_TL::removing_WC() {
  // The claim is taken before anything is hidden, so a repeated or early action leaves the props
  // as they are.
  if (!Claim(RemoveWheelChocks)) return;
  Show(sim->removing_WC, false);
  Show(sim->wheelChocks, false);
  Show(sim->pointingarrow_WC, false);
  ChimeNow();
  CompleteInternalStep();
}

Routine S10_TL::Run(int step) {
  Sim_Truck_Loading& s = *sim;
  const SD_Truck_Loading& d = sd();
  switch (step) {
    case Intro:
    case CollectKeys:
    case ReturnKeys:
      co_await FetchKey(step);
      break;
    case RemoveWheelChocks:
      StopReminding();
      co_await Chime();
      Teleport(s.WarpPoint10_C);
      co_await Play(d.S10_3_Task);
      Show(s.pointingarrow_WC, true);
      co_await Chime();
      // Shown only after the spoken task, and hidden again by the handler that ends this case.
      Show(s.removing_WC, true);
      co_await Chime();
      Remind(d.S10_3_TaskReminder, 15);
      break;
    case Outro:
      StopReminding();
      co_await Play(d.S10_3_Outro);
      co_await Chime();
      PutKeyAway();
      CompleteInternalStep();
      break;
  }
}

// ---- the tongue plate ----

void S4_TL::Picking_TP() {
  // The claim belongs to the Intro, which Run leaves open after showing the arrow; a second
  // pick-up does nothing.
  if (Claim(Intro)) Picked();
}

Routine S4_TL::Picked() {
  log().Info("picking tongue plate");
  Show(sim->pointingarrow_TP, false);
  co_await Chime();
  co_await Wait1s();
  CompleteInternalStep();
}

// Like Gap_resist, this gives feedback and completes nothing: UseTonguePlate ends with the right
// answer to its question.
void S4_TL::Gap_test() {
  Show(sim->gap_test, false);
  ChimeNow();
}

void S4_TL::Gap_resist() { ChimeNow(); }

Routine S4_TL::Run(int step) {
  Sim_Truck_Loading& s = *sim;
  const SD_Truck_Loading& d = sd();
  switch (step) {
    case Intro:
      co_await Arrive("Step 4 of truck loading.", s.WarpPoint4_A);
      // Off while the intro and explanation play, so the plate cannot be picked up, and the Intro
      // ended, before both are heard.
      Enable(s.tonguePlateCol.tryGet(), false);
      co_await Play(d.S4_1_Intro);
      co_await Play(d.S4_1_Explanation);
      Enable(s.tonguePlateCol.tryGet(), true);
      Show(s.pointingarrow_TP, true);
      break;  // the plate's pick-up ends the Intro
    case UseTonguePlate:
      Teleport(s.WarpPoint4_B);
      co_await Wait1s();
      co_await Play(d.S4_1_Task);
      co_await Chime();
      Ask();
      co_await Chime();
      Remind(d.S4_1_TaskReminder, 25);
      break;
    case Outro:
      StopReminding();
      SubscriptionToQuestionHandler(false);
      co_await Chime();
      co_await Play(d.S4_1_Outro);
      co_await Chime();
      Show(s.tonguePlate, false);
      CompleteInternalStep();
      break;
  }
}

// ---- watching the machine, clearing the jam ----

Routine TruckObserveStep::Run(int step) {
  const Lines l = lines();
  switch (step) {
    case Intro:
      co_await Arrive(l.log, *l.warpPoint);
      co_await Play(*l.intro);
      CompleteInternalStep();
      break;
    // Shows the object to act on and returns; Acted hides it again and ends the case.
    case Observe:
      co_await Chime();
      Show(*l.object, true);
      co_await Chime();
      break;
    case Outro:
      co_await Chime();
      co_await Play(*l.outro);
      co_await Chime();
      // The step's own last changes are made before completion, so the next step finds them done.
      Closing();
      CompleteInternalStep();
      break;
  }
}

void TruckObserveStep::Acted() {
  // A second act on the same object stops here, so the step completes once.
  if (!Claim(Observe)) return;
  Show(*lines().object, false);
  ChimeNow();
  CompleteInternalStep();
}

TruckObserveStep::Lines S8_TL::lines() const {
  return {"Step 8 of truck loading.", &sim->WarpPoint8, &sd().S8_1_Intro, &sd().S8_1_Outro, &sim->observing_TL};
}

TruckObserveStep::Lines S9_TL::lines() const {
  return {"Step 9 of truck loading.", &sim->WarpPoint9, &sd().S9_1_Intro, &sd().S9_1_Outro, &sim->jam_resolution};
}

// ---- the final evaluation ----

void M5_Final_Evaluation::OnInternalStepEnter(InternalStepsHandler& h, const EnterStepArgs& a) {
  // The base class runs the scored questions; the cases around them are run here.
  if (a.EnteredStepIndex == Evaluate)
    EvaluationStep::OnInternalStepEnter(h, a);
  else
    Run(a.EnteredStepIndex);
}

Routine M5_Final_Evaluation::Run(int step) {
  if (step == Intro) {
    log().Info("Final evaluation step of truck loading.");
    sim->TeleportPlayer(sim->WarpPoint11.tryGet(), false);
    co_await Sim_Truck_Loading::WaitForSeconds(1);
    CompleteInternalStep();
  } else if (step == Outro) {
    co_await sim->PlayAudioAndWait(sounds().sfxChime, 0, true);
    // Two things can end the Outro, the end of this chime and final_revision. Both need the same
    // claim, so only the first completes it.
    if (Claim(Outro)) CompleteInternalStep();
  }
}

void M5_Final_Evaluation::final_revision() {
  // Does nothing outside the Outro. In is tested first, so a call during the questions never
  // reaches the claim.
  if (!In(Outro) || !Claim(Outro)) return;
  if (Node* board = sim->final_evaluation.tryGet()) board->SetActive(false);
  PlaySFX(sounds().sfxChime);
  CompleteInternalStep();
}

}  // namespace mw

MW_REGISTER(mw::SD_Truck_Loading)
MW_REGISTER(mw::ObjectHighlightHelper_M5)
MW_REGISTER(mw::Sim_Truck_Loading)
MW_REGISTER(mw::LocksHelper_M5)
MW_REGISTER(mw::TL_PPE_step)
MW_REGISTER(mw::S1_TL)
MW_REGISTER(mw::S2_TL)
MW_REGISTER(mw::S5_TL)
MW_REGISTER(mw::S7_TL)
MW_REGISTER(mw::S6_TL)
MW_REGISTER(mw::S3_TL)
MW_REGISTER(mw::S10_TL)
MW_REGISTER(mw::S4_TL)
MW_REGISTER(mw::S8_TL)
MW_REGISTER(mw::S9_TL)
MW_REGISTER(mw::M5_Final_Evaluation)
