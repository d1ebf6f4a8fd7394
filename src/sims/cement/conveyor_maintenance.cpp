/*
 * Runs the conveyor maintenance lesson, from checking for people and obstacles to fitting lock-out
 * tools and locking the pull switch. A step's Run is a routine called with an internal step
 * number. Narrated phases teleport, speak and call CompleteInternalStep themselves; phases that
 * wait for the trainee prepare the scene and return, and a handler completes them later. Those
 * handlers go through Claim, so a late or repeated event cannot complete a phase twice. The steps
 * share the sim's scene references, so an object hidden by one step has to be shown again by the
 * step that needs it.
 */
#include "sims/cement/conveyor_maintenance.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "engine/animation/tween.h"
#include "engine/physics/body.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "interaction/base_interactable.h"
#include "interaction/player_rig.h"

namespace mw {

namespace {

void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}
void SetActive(const Ref<Node>& n, bool on) { SetActive(n.tryGet(), on); }
template <class C>
Node* ObjectOf(const Ref<C>& c) {
  C* p = c.tryGet();
  return p ? &p->node() : nullptr;
}
void StartPulse(const Ref<ObjectHighlighter>& h) {
  if (ObjectHighlighter* p = h.tryGet()) p->StartPulse(-1, 1);
}
void StopPulse(const Ref<ObjectHighlighter>& h) {
  if (ObjectHighlighter* p = h.tryGet()) p->StopPulse();
}
void EnableBox(Node* n, bool on) {
  if (auto* box = n ? n->GetComponent<CollisionBox>() : nullptr) box->SetEnabled(on);
}

}  // namespace

// ---- the sim ----

void Sim_ConveyorBeltMaintenanceVCS::OnCreate() {
  Node* room = world().Find("PPERoom_2", true);
  Renderer* r = room ? room->GetComponent<Renderer>() : nullptr;
  if (!r) {
    world().log().Warning("PPERoom_2 has no mesh renderer");
    return;
  }
  r->SetMaterial(PPERoomMaterial.tryGet());
}

// The teleporter is looked up on first use and kept; while none is found, each call looks again.
// The unnamed flag has no effect: the jump turns the rig either way.
void Sim_ConveyorBeltMaintenanceVCS::TeleportPlayer(Node* teleportPosition, bool) {
  if (!teleporter) teleporter = Ref<RigTeleporter>(LocalTeleporter(world()));
  cement::TeleportPlayer(teleporter.tryGet(), teleportPosition);
}

WaitMs Sim_ConveyorBeltMaintenanceVCS::PlayAudioAndWait(const Ref<AudioClip>& clip, int timeInSeconds, bool isSFX) {
  return cement::PlayAudioAndWait(audioManager.tryGet(), clip, timeInSeconds, isSFX);
}

WaitMs Sim_ConveyorBeltMaintenanceVCS::PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName,
                                                            double extraDelay) {
  return cement::PlayAnimationAndWait(animation, animationName, extraDelay);
}

Node* Sim_ConveyorBeltMaintenanceVCS::LeftHandNode() {
  if (!LeftHand) LeftHand = Ref<Node>(LocalHandNode(world(), HandType::LeftHand));
  return LeftHand.tryGet();
}

// ---- people and obstacles ----

void S1_CheckPeople::SubscriptionToQuestionHandler(bool subscribe) { ListenForAnswers(*this, subscribe); }

// Claim lets one correct answer through, so a second cannot complete the phase after this one. The
// chime's wait is not awaited, so the phase completes while it still sounds.
void S1_CheckPeople::QuestionHandler_OnCorrectAnswered() {
  if (!Claim(CheckPeople)) return;
  sim->PlayAudioAndWait(sd().sfxChime, 0, true);
  SetActive(sim->NPCArrow, false);
  CompleteInternalStep();
  hasFinishedTask = true;
}

// In rather than Claim: a wrong answer may come many times and must not use up the claim that the
// correct one needs.
void S1_CheckPeople::QuestionHandler_OnWrongAnswered() {
  if (In(CheckPeople)) sim->PlayAudioAndWait(sd().sfxBuzzer, 0, true);
}

Routine S1_CheckPeople::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  ClipPlayer* npc = s.NPCAnims.tryGet();
  if (step == Intro) {
    Teleport(s.CheckForObstructionsWarpPoint);
    SetActive(ObjectOf(s.NPCAnims), true);
    SetActive(s.PermitObjWithNPC, false);
    SetActive(s.NPCArrow, false);
    SetActive(s.ProhibitionSign, true);
    co_await Say(sd().S1_Intro);
    co_await Say(sd().S1_Explanation);
    CompleteInternalStep();
  } else if (step == CheckPeople) {
    co_await Say(sd().S1_Task);
    if (QuestionHandler* q = s.quesitonHandler.tryGet()) q->ShowQuestion(-1, 40, -1);
    SetActive(s.NPCArrow, true);
    SubscriptionToQuestionHandler(true);
    // The highlighter is expected on the NPC's second child, so reordering its children changes
    // what pulses. With fewer than two children, or no highlighter there, the helper gets an empty
    // reference.
    Node* marker = npc && npc->node().children().size() > 1 ? npc->node().children()[1] : nullptr;
    ObjectHighlighter* h = marker ? marker->GetComponent<ObjectHighlighter>() : nullptr;
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet())
      helper->StartPulsing(&s, sd().S1_TaskReminder, Ref<ObjectHighlighter>(h), 5);
  } else if (step == Outro) {
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet()) helper->StopPulsing();
    SubscriptionToQuestionHandler(false);
    co_await Say(sd().S1_TaskFinish);
    SetActive(s.ProhibitionSign, false);
    co_await s.PlayAnimationAndWait(npc, "SleepAndWake", 1);
    co_await Say(sd().S1_Outro);
    SetActive(ObjectOf(s.NPCAnims), false);
    co_await Chime();
    CompleteInternalStep();
  }
}

void S2_CheckObstacles::SubscriptionToQuestionHandler(bool subscribe) { ListenForAnswers(*this, subscribe); }

void S2_CheckObstacles::QuestionHandler_OnCorrectAnswered() {
  if (!Claim(CheckObstacle)) return;
  SetActive(sim->ObstacleArrow, false);
  sim->PlayAudioAndWait(sd().sfxChime, 0, true);
  CompleteInternalStep();
  hasFinishedTask = true;
}

void S2_CheckObstacles::QuestionHandler_OnWrongAnswered() {
  if (In(CheckObstacle)) sim->PlayAudioAndWait(sd().sfxBuzzer, 0, true);
}

Routine S2_CheckObstacles::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    Teleport(s.CheckForObstructionsWarpPoint);
    co_await Say(sd().S2_Intro);
    co_await Say(sd().S2_Task);
    CompleteInternalStep();
  } else if (step == CheckObstacle) {
    SubscriptionToQuestionHandler(true);
    SetActive(s.ObstacleArrow, true);
    if (QuestionHandler* q = s.quesitonHandler.tryGet()) q->ShowQuestion(-1, 40, -1);
    Node* obstacle = s.Obstacle.tryGet();
    ObjectHighlighter* h = obstacle ? obstacle->GetComponent<ObjectHighlighter>() : nullptr;
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet())
      helper->StartPulsing(&s, sd().S2_TaskReminder, Ref<ObjectHighlighter>(h), 5);
  } else if (step == Outro) {
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet()) helper->StopPulsing();
    SubscriptionToQuestionHandler(false);
    SetActive(s.Obstacle, false);
    co_await Say(sd().S2_TaskFinish);
    co_await Say(sd().S2_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the work permit ----

WaitMs S3_GetPermit::PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay) {
  if (animation) animation->Play(animationName);
  ClipPlayer* npc = sim->NPCAnims.tryGet();
  // The length comes from the sim's NPC player even if another player was passed. Without an NPC
  // the extra delay remains, so "Giving" with 2 still waits 2000 ms, where the shared cement
  // helper returns zero for a missing player.
  const double seconds = (npc ? npc->ClipLength(animationName) : 0.0) + extraDelay;
  return WaitMs{static_cast<int64_t>(std::trunc(seconds)) * 1000};
}

Routine S3_GetPermit::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    Teleport(s.GetPermitWarpPoint);
    co_await Say(sd().S3_Intro);
    CompleteInternalStep();
  } else if (step == GetPermit) {
    ClipPlayer* npc = s.NPCAnims.tryGet();
    if (Node* n = ObjectOf(s.NPCAnims)) {
      n->SetActive(true);
      if (Node* at = s.GetPermitLocation.tryGet()) {
        n->SetLocalPosition(at->localPosition());
        n->SetLocalRotation(at->localRotation());
      }
    }
    SetActive(s.PermitObjWithNPC, true);
    SetActive(s.PermitObj, true);
    co_await PlayAnimationAndWait(npc, "Giving", 2);
    Node* permit = s.PermitObj.tryGet();
    if (permit) {
      Pose eyes = world().Get<XrInput>().headWorld();
      if (Camera* cam = ScreenCamera(world())) eyes = {cam->node().position(), cam->node().rotation()};
      // Places the permit 0.4 units along the view's +Z: eyes at (0, 1.6, 0) without rotation give
      // (0, 1.6, 0.4). Its own rotation is fixed in the world and does not follow the gaze.
      permit->SetPosition(eyes.position + 0.4f * (eyes.rotation * Vec3(0, 0, 1)));
      permit->SetRotation(EulerToQuat(Vec3(0, -90, -90)));
      world().Get<Tweens>().Scale(*permit, Vec3(2, 1, 2), 1).BindTo(*this);
    }
    co_await sim->WaitForSeconds(6.5);
    SetActive(s.PermitObj, false);
    CompleteInternalStep();
  } else if (step == Outro) {
    SetActive(ObjectOf(s.NPCAnims), false);
    co_await Say(sd().S3_ExtraInfo);
    co_await Say(sd().S3_Confirmation);
    co_await Say(sd().S3_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the lock-out tools ----

void LocksHelper::OnObjectUnGrabbed(Ref<Node> obj) {
  int32_t& n = count();
  // The count is shared by the tools. Testing for exactly 3 raises the event once, as a fourth
  // release makes 4 and passes by. Releases are counted, not distinct tools; hiding the released
  // tool keeps it from being picked up and counted again.
  if (++n == 3) OnAllLocksGrabbed().Raise();
  if (Node* o = obj.tryGet()) o->SetActive(false);
}

void S4_CollectLocks::OnEnter() {
  // The counter is static and outlives the step, so it is cleared before the base entry. A
  // leftover 3 would make the next releases 4, 5 and 6, and no event would come.
  LocksHelper::count() = 0;
  MaintenanceStep::OnEnter();
}

void S4_CollectLocks::SetToolsActive(bool val) {
  for (const Ref<Node>* tool : {&sim->Hasp, &sim->LotoLock, &sim->DangerTag}) SetActive(*tool, val);
}

void S4_CollectLocks::SetToolsPulse(bool val) {
  for (const Ref<ObjectHighlighter>* h : {&sim->HaspHighlighter, &sim->LOTOLockHighlighter, &sim->TagHighlighter})
    val ? StartPulse(*h) : StopPulse(*h);
}

void S4_CollectLocks::LocksHelper_OnAllLocksGrabbed() {
  LocksHelper::OnAllLocksGrabbed().Remove(this, &S4_CollectLocks::LocksHelper_OnAllLocksGrabbed);
  if (Claim(Intro)) CompleteInternalStep();
}

// Every release chimes, the third too, though the count has ended the Intro by then.
void S4_CollectLocks::OnObjectUngrabbed() { sim->PlayAudioAndWait(sd().sfxChime, 0, true); }

Routine S4_CollectLocks::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    Teleport(s.LocksWarpPoint);
    SetToolsActive(false);
    SetActive(s.LocksTable, true);
    co_await sim->WaitForSeconds(1);
    co_await Say(sd().S4_Intro);
    co_await Say(sd().S4_PermitExplanation);
    co_await Say(sd().S4_Explanation);
    // The tools appear only after the last clip, and the subscription follows with no wait
    // between, so releases cannot run ahead of the listener. Nothing here completes the phase: the
    // third release does.
    SetToolsActive(true);
    LocksHelper::OnAllLocksGrabbed().Add(this, &S4_CollectLocks::LocksHelper_OnAllLocksGrabbed);
    SetToolsPulse(true);
  } else if (step == Outro) {
    SetToolsPulse(false);
    SetActive(s.LocksTable, false);
    co_await Say(sd().S4_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the panel isolator ----

void S5_ObservePanel::Pulse(bool val) {
  for (const Ref<ObjectHighlighter>& h : sim->lockHighlighters) val ? StartPulse(h) : StopPulse(h);
}

// Pulses the lock highlighters for just as long as the two clips play. The clips are shared with
// the Outro of S6_LockPanel, so replacing one changes both steps.
Routine S5_ObservePanel::Run(int step) {
  if (step != ObservePanel) co_return;
  Teleport(sim->ElectricPanelWarpPoint);
  Pulse(true);
  co_await Say(sd().S6_Isolator1);
  co_await Say(sd().S6_Outro);
  Pulse(false);
  CompleteInternalStep();
}

namespace {
struct HandPose {
  Vec3 position, rotation;
};
// How each tool sits under the left hand, by placing order.
constexpr std::array<HandPose, 3> kHandPoses = {{
    {{-0.0364f, -0.0155f, 0.0533f}, {0, 70, 0}},
    {{-0.0295f, -0.0123f, 0.0347f}, {0, -120, -90}},
    {{-0.0243f, -0.0303f, 0.0409f}, {0, -110, 190}},
}};
}  // namespace

// Readies the three tools to be carried. objects, ghostObjects and kHandPoses run in the same
// order, hasp, lock, tag, and count indexes the tools and their poses, so a change of order has to
// be made in all three.
void S6_LockPanel::OnEnter() {
  objects = {sim->Hasp, sim->LotoLock, sim->DangerTag};
  ghostObjects = {sim->GhostHasp, sim->GhostLotoLock, sim->GhostDangerTag};
  for (const Ref<Node>& tool : objects) {
    Node* t = tool.tryGet();
    if (!t) continue;
    // Carried, not held: grabbing and letting go of it again would hide it, and where it waits
    // out of sight is no drop to put right.
    if (auto* i = t->GetComponent<Interactable>()) i->SetGrabbable(false);
    if (auto* b = t->GetComponent<BaseInteractable>()) b->SetDoReset(false);
    if (auto* body = t->GetComponent<Body>()) body->SetKinematic(true);  // it goes where the hand goes
    // Parked far away but active: releasing the tools in S4_CollectLocks switched them off, and
    // IntoHand only moves a tool without showing it.
    t->SetPosition(Vec3(-999, 0, 0));
    t->SetActive(true);
  }
  MaintenanceStep::OnEnter();
}

void S6_LockPanel::SetObjectPosition() {
  if (count < 0 || count >= static_cast<int32_t>(kHandPoses.size()) || count >= static_cast<int32_t>(objects.size()))
    return;
  Node* tool = objects[static_cast<size_t>(count)].tryGet();
  if (!tool) return;
  tool->SetLocalPosition(kHandPoses[static_cast<size_t>(count)].position);
  tool->SetLocalRotation(EulerToQuat(kHandPoses[static_cast<size_t>(count)].rotation));
}

void S6_LockPanel::IntoHand() {
  if (count < 0 || count >= static_cast<int32_t>(objects.size())) return;
  Node* tool = objects[static_cast<size_t>(count)].tryGet();
  Node* hand = sim->LeftHandNode();
  if (!hand) log().Warning("no left hand to carry the lock-out tools");
  if (!tool || !hand) return;
  // The parent comes first, since the pose set next is relative to it. inHand_ is raised only once
  // a tool hangs on the hand, and OnObjectSnapped accepts nothing before that.
  tool->SetParent(hand);
  SetObjectPosition();
  inHand_ = true;
}

void S6_LockPanel::OnObjectSnapped(Ref<Node> obj) {
  // One placement for the tool in hand, only while the tools go on.
  if (!In(PutOnLocks) || !inHand_ || count >= static_cast<int32_t>(objects.size())) return;
  // Lowered before the placement runs, so a repeated snap event during the two-second pause is
  // ignored until IntoHand brings the next tool.
  inHand_ = false;
  Placed(std::move(obj));
}

Routine S6_LockPanel::Placed(Ref<Node> obj) {
  // count still points at the carried tool here and is raised only after that tool is hidden.
  // Placing the hasp takes count from 0 to 1, and after the pause IntoHand picks index 1, the
  // lock.
  Node* tool = objects[static_cast<size_t>(count)].tryGet();
  log().Info(fmt::format("Object:{}\ncount:{}", tool ? tool->name() : std::string("null"), count));
  SetActive(tool, false);
  ++count;
  if (Node* o = obj.tryGet()) {
    Node* source = nullptr;
    if (o->name() == "S_TagLockTool")
      source = sim->Hasp.tryGet();
    else if (o->name() == "S_LOTOLocked")
      source = sim->LotoLock.tryGet();
    else if (o->name() == "S_DangerTag")
      source = sim->DangerTag.tryGet();
    // The placed object takes the real tool's material, chosen by the object's name, so renaming
    // one of these nodes would leave it with its own material.
    Renderer* from = source ? source->GetComponent<Renderer>() : nullptr;
    Renderer* to = o->GetComponent<Renderer>();
    if (from && to) to->SetMaterial(from->sharedMaterial());
    o->SetActive(false);
    o->SetActive(true);
  }
  PlaySFX(sd().sfxChime);
  if (count > 2) co_return;
  co_await sim->WaitForSeconds(2);
  IntoHand();
}

void S6_LockPanel::DisableTrigger(Ref<Collider> col) {
  if (Collider* c = col.tryGet()) c->SetEnabled(false);
}

void S6_LockPanel::EnableNextTrigger(Ref<Collider> col) {
  // One call after each of the first two placements; any other is surplus.
  if (!In(PutOnLocks) || ghostsAsked_ + 1 != count || count >= static_cast<int32_t>(ghostObjects.size())) return;
  // With count 1 and ghostsAsked_ 0 the call passes and makes ghostsAsked_ 1; a repeat compares 2
  // with 1 and stops. With count 2 one more call passes, and at 3 the size check refuses.
  ++ghostsAsked_;
  NextGhost(std::move(col));
}

Routine S6_LockPanel::NextGhost(Ref<Collider> col) {
  co_await sim->WaitForSeconds(2);
  // Intro showed ghost 0 and left ghostCount at 1, so the two accepted calls show ghosts 1 and 2.
  // The trigger opens only after its ghost is shown.
  if (ghostCount < static_cast<int32_t>(ghostObjects.size()))
    SetActive(ghostObjects[static_cast<size_t>(ghostCount)], true);
  ++ghostCount;
  if (Collider* c = col.tryGet()) c->SetEnabled(true);
}

void S6_LockPanel::FinishStep() {
  // The count is tested before Claim, so a call after the first or second tool does not spend the
  // claim that the third needs.
  if (count >= static_cast<int32_t>(objects.size()) && Claim(PutOnLocks)) CompleteInternalStep();
}

Routine S6_LockPanel::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    count = 0;
    ghostCount = 0;
    ghostsAsked_ = 0;
    inHand_ = false;
    Teleport(s.ElectricPanelWarpPoint);
    co_await Say(sd().S6_Intro);
    CompleteInternalStep();
    // Placing starts after CompleteInternalStep because OnObjectSnapped refuses placements while
    // the step is still in Intro. PutOnLocks has no branch in Run: the handlers above carry it.
    SetActive(s.GhostHasp, true);
    if (Collider* c = s.TagLockTrigger.tryGet()) c->SetEnabled(true);
    ++ghostCount;
    IntoHand();
  } else if (step == Outro) {
    co_await Say(sd().S6_Isolator1);
    co_await Say(sd().S6_Isolator2);
    co_await Say(sd().S6_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the pull switch question ----

void S7_CheckVCS::QuestionHandler_OnCorrectAnswered() {
  if (!Claim(CheckVCS)) return;
  sim->PlayAudioAndWait(sd().sfxChime, 0, true);
  CompleteInternalStep();
}

void S7_CheckVCS::QuestionHandler_OnWrongAnswered() {
  if (In(CheckVCS)) sim->PlayAudioAndWait(sd().sfxBuzzer, 0, true);
}

Routine S7_CheckVCS::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    Teleport(s.VCSBoxWarpPoint);
    co_await Say(sd().S7_Intro, 1);
    co_await Say(sd().S7_Explanation, 1);
    CompleteInternalStep();
  } else if (step == CheckVCS) {
    co_await Say(sd().S7_Question);
    ListenForAnswers(*this, true);
    if (QuestionHandler* q = s.quesitonHandler.tryGet()) q->ShowQuestion(s.VCSQuestionLocation, -1);
  } else if (step == Outro) {
    ListenForAnswers(*this, false);
    co_await Say(sd().S7_Answer);
    co_await Say(sd().S7_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- switch-off and the pull switch ----

void S8_PullVCSLever::TurnOffVCS() {
  // The armed flag is tested first so that a touch during the narration never reaches Claim. In
  // the reverse order that touch would spend the one claim, and the real press would be refused.
  if (!buttonArmed_ || !Claim(Intro)) return;
  buttonArmed_ = false;
  SwitchedOff();
}

Routine S8_PullVCSLever::SwitchedOff() {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  Node* button = s.OffButtonHighlighter.tryGet();
  if (ObjectHighlighter* h = button ? button->GetComponent<ObjectHighlighter>() : nullptr) h->StopPulse();
  EnableBox(button, false);
  if (Renderer* r = s.ButtonsRenderer.tryGet())
    r->SetMaterials({s.RedButtonOnMat.tryGet(), s.GreenButtonOffMat.tryGet()});
  PlaySFX(sd().sfxChime);
  // The phase is claimed already but stays in Intro for this second, which gives the chime time
  // before PullLever moves the trainee.
  co_await Wait(1000);
  CompleteInternalStep();
}

void S8_PullVCSLever::TurnVCSSwitch(Ref<Node> lever) {
  if (!leverArmed_ || !Claim(PullLever)) return;
  leverArmed_ = false;
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  PlaySFX(sd().sfxChime);
  if (Node* l = lever.tryGet()) {
    // Multiplying on the right turns the lever 90 degrees about its own Z axis, whatever way it
    // already points.
    l->SetLocalRotation(l->localRotation() * EulerToQuat(Vec3(0, 0, 90)));
    EnableBox(l, false);
  }
  hasFinishedTask = true;
  if (Renderer* r = s.VCSRenderer.tryGet())
    if (Material* m = r->materialCount() > 2 ? r->materialAt(2) : nullptr) {
      m->EnableKeyword("_Albedo");
      m->SetTexture("_Albedo", s.VCSGreenTexture.tryGet());
    }
  CompleteInternalStep();
}

Routine S8_PullVCSLever::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    Teleport(s.TurnOffVCSWarpPoint);
    co_await Say(sd().S8_TurnOffVCS);
    Node* button = s.OffButtonHighlighter.tryGet();
    if (ObjectHighlighter* h = button ? button->GetComponent<ObjectHighlighter>() : nullptr) h->StartPulse(-1, 1);
    EnableBox(button, true);
    // Armed last, once the clip is over and the button is lit and touchable, so TurnOffVCS counts
    // only presses from here on.
    buttonArmed_ = true;
  } else if (step == PullLever) {
    Teleport(s.VCSBoxWarpPoint);
    co_await Say(sd().S8_Intro);
    co_await Say(sd().S8_Task);
    EnableBox(ObjectOf(s.VCSSwitchHighlighter), true);
    StartPulse(s.VCSSwitchHighlighter);
    leverArmed_ = true;
    // The helper gets an empty highlighter, as the switch already pulses through StartPulse above;
    // Outro therefore has to stop both.
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet())
      helper->StartPulsing(&s, sd().S8_TaskReminder, Ref<ObjectHighlighter>(), 5);
  } else if (step == Outro) {
    StopPulse(s.VCSSwitchHighlighter);
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet()) helper->StopPulsing();
    co_await Say(sd().S8_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the padlock and the tail end ----

void S9_LockVCS::OnLockEnteredZone() {
  // Uses In, not Claim: the claim belongs to OnLockSnapped, which would be refused if entering the
  // zone had taken it.
  if (!lockArmed_ || !In(LockVCS)) return;
  if (SnapZone* z = sim->snapZone.tryGet()) z->Snap();
}

void S9_LockVCS::OnLockSnapped() {
  if (!lockArmed_ || !Claim(LockVCS)) return;
  lockArmed_ = false;
  EnableBox(ObjectOf(sim->LockHighlighter), false);
  if (ObjectHighlightHelper* helper = sim->PulseHelper.tryGet()) helper->StopPulsing();
  PlaySFX(sd().sfxChime);
  CompleteInternalStep();
}

void S9_LockVCS::Fade(const Ref<Material>& m, float to) {
  // The tween writes _Opacity on the material itself over 2 s, so whatever draws with that
  // material fades. It is bound to the step, and an empty reference fades nothing.
  if (Material* mat = m.tryGet()) world().Get<Tweens>().MaterialFloat(*mat, "_Opacity", to, 2).BindTo(*this);
}

Routine S9_LockVCS::Run(int step) {
  Sim_ConveyorBeltMaintenanceVCS& s = *sim;
  if (step == Intro) {
    SetActive(s.Table, true);
    Teleport(s.VCSBoxWarpPoint);
    co_await Say(sd().S9_Intro, 1);
    CompleteInternalStep();
  } else if (step == LockVCS) {
    co_await Say(sd().S9_Task);
    if (ObjectHighlightHelper* helper = s.PulseHelper.tryGet())
      helper->StartPulsing(&s, sd().S9_TaskReminder, s.LockHighlighter, 5);
    Node* lock = ObjectOf(s.LockHighlighter);
    SetActive(lock, true);
    SetActive(s.GhostLock, true);
    EnableBox(lock, true);
    lockArmed_ = true;
  } else if (step == Outro) {
    SetActive(s.Table, false);
    SetActive(s.GhostLock, false);
    co_await Say(sd().S9_TakeBackLock);
    co_await Say(sd().S9_LockOutro);
    Teleport(s.TailEndWarpPoint);
    SetActive(s.DangerSign, false);
    Fade(s.TailendMaterial, 0.1f);
    Fade(s.DangerSignMaterial, 0.1f);
    Fade(s.SmallBoxesMaterial, 0);
    SetActive(s.DangerSign, true);
    co_await sim->WaitForSeconds(2);
    co_await Say(sd().S9_TailEndExplanation);
    // Back to 1, because the faded values would otherwise stay on the materials after the step.
    // The 2000 ms wait below covers this fade.
    Fade(s.TailendMaterial, 1);
    Fade(s.DangerSignMaterial, 1);
    Fade(s.SmallBoxesMaterial, 1);
    SetActive(s.DangerSign, false);
    co_await Wait(2000);
    co_await Say(sd().S9_Outro);
    co_await Chime();
    CompleteInternalStep();
  }
}

// ---- the trigger at the isolator ----

bool ObjectTrigger::IsObject(Collider& c) const {
  Node* target = object.tryGet();
  if (!target || c.isTrigger) return false;
  // Walks up the parents, so a collider on a child part counts as the object. Trigger colliders
  // were left out above, so the object's own zones do not count.
  for (Node* n = &c.node(); n; n = n->parent())
    if (n == target) return true;
  return false;
}

// Raises Entered for the first collider only. An object with two colliders takes inside_ to 1 and
// then 2 but raises once; both must leave, back to 0, before an entry raises again.
void ObjectTrigger::OnTriggerEnter(Collider& other) {
  if (IsObject(other) && ++inside_ == 1) Entered.Raise(object);
}

void ObjectTrigger::OnTriggerLeave(Collider& other) {
  // The test for a positive count matters when a leave comes after OnDisable cleared it: at -1 the
  // next entry would only reach 0 and raise nothing.
  if (IsObject(other) && inside_ > 0) --inside_;
}

// A count kept from before would make the first entry after re-enabling look like a second one.
void ObjectTrigger::OnDisable() { inside_ = 0; }

}  // namespace mw

MW_REGISTER(mw::SD_ConveyorBeltMaintenanceVCS)
MW_REGISTER(mw::ObjectHighlightHelper)
MW_REGISTER(mw::Sim_ConveyorBeltMaintenanceVCS)
MW_REGISTER(mw::PPEStep)
MW_REGISTER(mw::S1_CheckPeople)
MW_REGISTER(mw::S2_CheckObstacles)
MW_REGISTER(mw::S3_GetPermit)
MW_REGISTER(mw::LocksHelper)
MW_REGISTER(mw::S4_CollectLocks)
MW_REGISTER(mw::S5_ObservePanel)
MW_REGISTER(mw::S6_LockPanel)
MW_REGISTER(mw::S7_CheckVCS)
MW_REGISTER(mw::S8_PullVCSLever)
MW_REGISTER(mw::S9_LockVCS)
MW_REGISTER(mw::M2_Evaluation)
MW_REGISTER(mw::ObjectTrigger)
