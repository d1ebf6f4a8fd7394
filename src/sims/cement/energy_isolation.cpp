/*
 * Runs an energy isolation exercise: a work permit, lock-out tools, rubber mats, switching off and
 * pulling a fuse, locking the cabinet, the isolator box, and switching on again. Each step's Run
 * routine sets up one phase with speech, teleports and shown objects; a phase that needs the
 * trainee then waits for a scene event, whose handler checks In, Claim or a flag before starting
 * the routine that completes it. Nodes, clips and the right hand are shared through the sim, so
 * steps build on one another: S5 carries the tools that S2 collects, and S8 hides the ghosts that
 * S5 shows. Flags are set late in a routine so that early touches and snaps do nothing.
 */
#include "sims/cement/energy_isolation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/animation/tween.h"
#include "engine/physics/body.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "interaction/base_interactable.h"
#include "interaction/player_rig.h"

namespace mw {

namespace {

// Tolerates null, so a scene reference left empty makes the call do nothing instead of stopping a
// step halfway.
void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}
void SetActive(const Ref<Node>& n, bool on) { SetActive(n.tryGet(), on); }
// Goes from a component reference to the node that owns it. An empty reference gives null, which
// SetActive, Pulse and Jaw accept.
template <class C>
Node* ObjectOf(const Ref<C>& c) {
  C* p = c.tryGet();
  return p ? &p->node() : nullptr;
}
// A node without an ObjectHighlighter is skipped, so a missing highlight never holds up the step
// that asks for it.
void Pulse(Node* n, bool on) {
  ObjectHighlighter* h = n ? n->GetComponent<ObjectHighlighter>() : nullptr;
  if (!h) return;
  on ? h->StartPulse(-1, 1) : h->StopPulse();
}
// Switches the collision box alone; the node itself stays active and keeps its look.
void EnableBox(Node* n, bool on) {
  if (auto* box = n ? n->GetComponent<CollisionBox>() : nullptr) box->SetEnabled(on);
}
void EnableCollider(const Ref<Collider>& col, bool on) {
  if (Collider* c = col.tryGet()) c->SetEnabled(on);
}
// A carried thing that has been placed leaves the hand for the scene, so that it goes with the
// scene and not with a rig that is kept across loads.
void PutDown(Node* carried) {
  // Hiding comes first, then the node moves to the scene root. The second argument of SetParent is
  // the one Carry passes on as keepPlace.
  if (!carried) return;
  carried->SetActive(false);
  carried->SetParent(nullptr, true);
}
// A placed thing's ghost takes the look of the thing.
void TakeLook(Node* ghost, Node* from) {
  // Both nodes need a Renderer of their own, not on a child; if either lacks one, the ghost keeps
  // the material it has.
  Renderer* to = ghost ? ghost->GetComponent<Renderer>() : nullptr;
  Renderer* source = from ? from->GetComponent<Renderer>() : nullptr;
  if (to && source) to->SetMaterial(source->sharedMaterial());
}
// Where the trainee's eyes are, and which way they look.
Pose Eyes(World& w) {
  // The headset pose is the fallback; a screen camera, when there is one, replaces both position
  // and rotation.
  Pose eyes = w.Get<XrInput>().headWorld();
  if (Camera* cam = ScreenCamera(w)) eyes = {cam->node().position(), cam->node().rotation()};
  return eyes;
}
// Shows a handed-over thing `distance` in front of the eyes at a fixed world rotation, and lets
// it grow to `scale` over a second.
void HoldOut(World& w, Lifetime& step, Node* thing, float distance, const Vec3& euler, const Vec3& scale) {
  if (!thing) return;
  // The eyes are read once, so the thing stays where it appeared and does not follow the head.
  // With the eyes at (0, 1.6, 0), unrotated, and a distance of 0.7, it appears at (0, 1.6, 0.7).
  const Pose eyes = Eyes(w);
  thing->SetActive(true);
  thing->SetPosition(eyes.position + distance * (eyes.rotation * Vec3(0, 0, 1)));
  thing->SetRotation(EulerToQuat(euler));
  // The growth starts from whatever scale the node has now, and the tween is bound to the step's
  // lifetime.
  w.Get<Tweens>().Scale(*thing, scale, 1).BindTo(step);
}
// The child that holds what a fuse puller has taken hold of.
Node* Jaw(Node* puller) { return puller && !puller->children().empty() ? puller->children()[0] : nullptr; }

}  // namespace

// ---- the scene's small components ----

void M4_UnGrab::OnUngrabbed() {
  // Listeners are told while the node is still active; it is hidden afterwards. The event is
  // reached through the class and not through one object, so a listener hears the release of
  // whichever M4_UnGrab raises it and should unsubscribe once it has what it waits for.
  Ref<Node> self(&node());
  OnObjectDisabled().Raise(self);
  node().SetActive(false);
}

void M4_LockHelper::OnObjectUnGrabbed(Ref<Node> obj) {
  // The test is for exactly 3 after counting, so the third release announces the full set and a
  // fourth does not announce it again. The released node is hidden in either case, after the
  // announcement.
  if (++count() == 3) OnAllLocksGrabbed().Raise();
  if (Node* o = obj.tryGet()) o->SetActive(false);
}

// ---- the sim ----

void Sim_Energy_Isolation::OnCreate() { world().SceneUnloading.Add(this, &Sim_Energy_Isolation::PutDownCarried); }

// Subscribed to the scene's unloading in OnCreate. It reads the cached RightHand and does no
// lookup: Carry fills that cache before it parents anything, so an empty one means no tool was
// carried.
void Sim_Energy_Isolation::PutDownCarried() {
  // Left mid-step: a tool or key still in the hand goes with the scene, not on into the next.
  Node* hand = RightHand.tryGet();
  // Only a node whose direct parent is the hand is put down; one that was already placed, or was
  // never carried, is left as it is.
  for (const Ref<Node>* carried : {&Hasp, &LotoLock, &DangerTag, &Original_Key, &Key})
    if (Node* n = carried->tryGet(); n && hand && n->parent() == hand) PutDown(n);
}

// The teleporter is looked up on the first call and kept. The bool parameter is ignored.
void Sim_Energy_Isolation::TeleportPlayer(Node* teleportPosition, bool) {
  if (!teleporter) teleporter = Ref<RigTeleporter>(LocalTeleporter(world()));
  cement::TeleportPlayer(teleporter.tryGet(), teleportPosition);
}

WaitMs Sim_Energy_Isolation::PlayAudioAndWait(const Ref<AudioClip>& clip, int timeInSeconds, bool isSFX) {
  return cement::PlayAudioAndWait(audioManager.tryGet(), clip, timeInSeconds, isSFX);
}

WaitMs Sim_Energy_Isolation::PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName,
                                                  double extraDelay) {
  return cement::PlayAnimationAndWait(animation, animationName, extraDelay);
}

// Looked up when first needed and then kept; as long as the reference is empty, the next call
// tries again.
Node* Sim_Energy_Isolation::RightHandNode() {
  if (!RightHand) RightHand = Ref<Node>(LocalHandNode(world(), HandType::RightHand));
  return RightHand.tryGet();
}

// Fastens a tool to the right hand. Grabbing and the reset are switched off and the body made
// kinematic before the parent changes, so that neither physics nor another grab pulls the tool out
// of the hand. With keepPlace the tool stays where it is in the world until a pose is set; without
// it the caller should pose it right away.
void EnergyStep::Carry(Node* tool, bool keepPlace) const {
  Node* hand = sim->RightHandNode();
  if (!hand) log().Warning("no right hand to carry the tool");
  if (!tool || !hand) return;
  if (auto* i = tool->GetComponent<Interactable>()) i->SetGrabbable(false);
  if (auto* b = tool->GetComponent<BaseInteractable>()) b->SetDoReset(false);
  if (auto* body = tool->GetComponent<Body>()) body->SetKinematic(true);
  tool->SetParent(hand, keepPlace);
}

// Sets the value only. The GlowIntensity methods of S4 and S8 also enable the material keyword.
void EnergyStep::SetGlow(float glow) const {
  if (Material* m = sim->Button.tryGet()) m->SetFloat("_LightGlow1", glow);
}

// ---- the permit ----

WaitMs S1_CheckPTW::PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay) {
  // The clip plays on the player passed in, but its length is read from the sim's NPCAnims. The
  // sum is cut to whole seconds before it becomes milliseconds: a 3.7 s clip with 2 s extra gives
  // 5.7, so the wait is 5000 ms. Without NPCAnims just the extra delay counts.
  if (animation) animation->Play(animationName);
  ClipPlayer* npc = sim->NPCAnims.tryGet();
  const double seconds = (npc ? npc->ClipLength(animationName) : 0.0) + extraDelay;
  return WaitMs{static_cast<int64_t>(std::trunc(seconds)) * 1000};
}

// Unsubscribes before anything else, so a later release of some other M4_UnGrab object does not
// land here.
void S1_CheckPTW::ObjectUngrabbed(Ref<Node>) {
  M4_UnGrab::OnObjectDisabled().Remove(this, &S1_CheckPTW::ObjectUngrabbed);
  if (Claim(CheckPTW)) Taken();
}

Routine S1_CheckPTW::Taken() {
  co_await Say(sd().sfxChime);
  co_await Wait(2000);
  SetActive(sim->PTWObjWithNPC, false);
  SetActive(sim->PTWObj, false);
  CompleteInternalStep();
}

Routine S1_CheckPTW::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    log().Info("Step 1 of energy isolation");
    Teleport(s.S1_WarpPoint);
    co_await Wait(1000);
    co_await Say(sd().Step1_1);
    CompleteInternalStep();
  } else if (step == CheckPTW) {
    SetActive(s.PTWObjWithNPC, true);
    co_await PlayAnimationAndWait(s.NPCAnims.tryGet(), "Giving_02", 2);
    HoldOut(world(), *this, s.PTWObj.tryGet(), 0.7f, Vec3(0, 180, -90), Vec3(2, 1, 2));
    // Subscribed only once the permit is held out. This phase has no completion of its own: the
    // release leads to Taken, which completes it.
    M4_UnGrab::OnObjectDisabled().Add(this, &S1_CheckPTW::ObjectUngrabbed);
  } else if (step == Outro) {
    co_await Say(sd().Step1_3);
    CompleteInternalStep();
  }
}

// ---- the lock-out tools ----

void S2_LoToLock::OnEnter() {
  // Collecting starts afresh on each entry. The state is filled before the base OnEnter, because
  // Run reads wrapPoints[0] as soon as its Intro begins.
  count = 0;
  counted_.clear();
  wrapPoints = {sim->S2_1_WarpPoint, sim->S2_2_WarpPoint, sim->S2_3_WarpPoint};
  EnergyStep::OnEnter();
}

void S2_LoToLock::SetToolsActive(bool val) {
  for (const Ref<Node>* tool : {&sim->Hasp, &sim->LotoLock, &sim->DangerTag}) SetActive(*tool, val);
}

void S2_LoToLock::SetToolsPulse(bool val) {
  for (const Ref<Node>* tool : {&sim->Hasp, &sim->LotoLock, &sim->DangerTag}) Pulse(tool->tryGet(), val);
}

void S2_LoToLock::OnObjectUngrabbed(Ref<Node> tool) {
  // Each of the three tools counts once, and only while they are being collected.
  const Node* t = tool.tryGet();
  // Tools are compared by node, not by name. The leading null test matters: without it an empty
  // argument would match a tool reference that is empty too.
  const bool known = t && (t == sim->Hasp.tryGet() || t == sim->LotoLock.tryGet() || t == sim->DangerTag.tryGet());
  if (!In(Intro) || !known || std::find(counted_.begin(), counted_.end(), t) != counted_.end()) return;
  counted_.push_back(t);
  // The release's own number is passed by value, since count can rise while Released is waiting.
  Released(++count);
}

// Uses its own number to decide the end, but the live count to choose the place. One tool released
// alone leads to wrapPoints[1] after a second. If a second tool follows within that second, count
// is already 2 and both routines lead to wrapPoints[2]. If all three are released that fast, the
// first two do nothing, and the bound of 2 keeps the index inside the three points.
Routine S2_LoToLock::Released(int number) {
  PlaySFX(sd().sfxChime);
  co_await sim->WaitForSeconds(1);
  // Only the third release ends the collecting; an earlier one moves the trainee on to the warp
  // point for the tools collected by now.
  if (number == 3) {
    if (Claim(Intro)) CompleteInternalStep();
  } else if (count <= 2 && In(Intro)) {
    Teleport(wrapPoints[static_cast<size_t>(count)]);
  }
}

void S2_LoToLock::DisableTrigger(Ref<Collider> col) {
  log().Info("Collider Off");
  EnableCollider(col, false);
}

Routine S2_LoToLock::Run(int step) {
  if (step == Intro) {
    log().Info("Step 2 of Energy Isolation");
    Teleport(wrapPoints[0]);
    co_await sim->WaitForSeconds(1);
    co_await Say(sd().Step2_1);
    // Shown after the speech and left pulsing. Intro ends through the third release, not here.
    SetToolsActive(true);
    SetToolsPulse(true);
  } else if (step == Outro) {
    SetToolsPulse(false);
    co_await Say(sd().Step2_2);
    CompleteInternalStep();
  }
}

// ---- the rubber mats ----

void S3_RubberMats::Listen(bool on) {
  // The answer events belong to the QuestionHandler class, so other steps that ask questions hear
  // them too. Each Add needs its Remove, or this step would go on reacting to later questions.
  if (on) {
    QuestionHandler::OnCorrectAnswered().Add(this, &S3_RubberMats::QuestionHandler_OnCorrectAnswered);
    QuestionHandler::OnWrongAnswered().Add(this, &S3_RubberMats::QuestionHandler_OnWrongAnswered);
  } else {
    QuestionHandler::OnCorrectAnswered().Remove(this, &S3_RubberMats::QuestionHandler_OnCorrectAnswered);
    QuestionHandler::OnWrongAnswered().Remove(this, &S3_RubberMats::QuestionHandler_OnWrongAnswered);
  }
}

void S3_RubberMats::QuestionHandler_OnCorrectAnswered() {
  if (Claim(Intro)) Correct();
}

Routine S3_RubberMats::Correct() {
  log().Info("correct step 3 questions");
  PlaySFX(sd().sfxChime);
  co_await Say(sd().Step3_2);
  Listen(false);
  CompleteInternalStep();
}

void S3_RubberMats::QuestionHandler_OnWrongAnswered() {
  // Checks the phase but does not claim it: a wrong answer gets its buzzer and line, and the phase
  // stays open for another try.
  if (In(Intro)) Wrong();
}

Routine S3_RubberMats::Wrong() {
  PlaySFX(sd().sfxBuzzer);
  co_await Say(sd().Step3_3);
}

Routine S3_RubberMats::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    Teleport(s.S3_WarpPoint);
    co_await Say(sd().Step3_1);
    // Listening begins before the question is shown, so that no answer can arrive unheard.
    Listen(true);
    if (QuestionHandler* q = s.questionHandler.tryGet()) q->ShowQuestion(1, 40, 0);
  } else if (step == Outro) {
    co_await Say(sd().Step3_4);
    co_await Wait(1000);
    CompleteInternalStep();
  }
}

// ---- power off ----

void S4_PowerOff::OnEnter() {
  glowIntensity = 20;
  SetGlow(glowIntensity);
  // The flags are raised in this order as the phase proceeds: switch armed, puller shown, puller
  // on the fuse, fuse pulled. Each handler demands the earlier flag and refuses to run again on
  // its own, so repeated or early scene events change nothing.
  switchArmed_ = pullerShown_ = onFuse_ = pulled_ = false;
  EnergyStep::OnEnter();
}

void S4_PowerOff::SetSwitchPulse(bool val) { Pulse(ObjectOf(sim->S_SwitchOff), val); }
void S4_PowerOff::PullerPulse(bool val) { Pulse(sim->PullerMesh.tryGet(), val); }

// Puts the button's light out by writing 0; S8_PowerOn has the counterpart that writes 20 again.
void S4_PowerOff::GlowIntensity() {
  log().Info("entered");
  glowIntensity = 0;
  if (Material* m = sim->Button.tryGet()) {
    m->EnableKeyword("_LightGlow1");
    m->SetFloat("_LightGlow1", glowIntensity);
  }
}

void S4_PowerOff::OnSwitchTouch() {
  // One touch, while the switch pulses for it.
  if (!switchArmed_ || !In(Intro)) return;
  switchArmed_ = false;
  SwitchedOff();
}

Routine S4_PowerOff::SwitchedOff() {
  Sim_Energy_Isolation& s = *sim;
  SetSwitchPulse(false);
  co_await s.PlayAnimationAndWait(s.S_SwitchOff.tryGet(), "SwitchOff", 1);
  GlowIntensity();
  EnableBox(s.SwitchOff.tryGet(), false);
  co_await Wait(1000);
  co_await s.PlayAnimationAndWait(s.S_Panel.tryGet(), "Open", 1);
  co_await Say(sd().Step4_2);
  SetActive(ObjectOf(s.PullerInteractable), true);
  SetActive(s.Snapzone, true);
  PullerPulse(true);
  // Raised last, so a snap that comes before the puller has been shown does not count.
  pullerShown_ = true;
}

// Gives sound feedback only. Grabbing the puller moves nothing forward; snapping it onto the fuse
// does.
void S4_PowerOff::OnGrabbedPuller() {
  if (In(Intro)) PlaySFX(sd().sfxChime);
}

void S4_PowerOff::OnSnapped() {
  if (!pullerShown_ || onFuse_ || !In(Intro)) return;
  onFuse_ = true;
  OnFuse();
}

Routine S4_PowerOff::OnFuse() {
  Sim_Energy_Isolation& s = *sim;
  PullerPulse(false);
  co_await Say(sd().Step4_3);
  PlaySFX(sd().sfxChime);
  Node* fuse = s.Fuse.tryGet();
  // As a child of the puller's jaw, the fuse moves with the puller when it is drawn out. If the
  // jaw or the fuse is absent, the fuse simply stays where it is.
  if (Node* jaw = Jaw(ObjectOf(s.PullerInteractable)); fuse && jaw) fuse->SetParent(jaw, true);
  co_await Wait(2000);
  // The trainee may have pulled during the two seconds of waiting. PulledOut has then already
  // stopped the pulse, and without this test it would start again with nothing left to stop for
  // it.
  if (!pulled_) PullerPulse(true);  // the cue to pull it out
}

void S4_PowerOff::OnUnSnapped() {
  if (!onFuse_ || pulled_ || !In(Intro)) return;
  pulled_ = true;
  PulledOut();
}

Routine S4_PowerOff::PulledOut() {
  // With the snap zone gone, the puller cannot be caught on the fuse holder again while the
  // routine waits.
  SetActive(sim->Snapzone, false);
  PullerPulse(false);
  co_await Wait(2000);
  // Still held: the hand lets go, and its release goes on. Let go already: it goes on at once.
  Interactable* puller = sim->PullerInteractable.tryGet();
  if (puller && puller->isGrabbed()) {
    puller->Ungrabbed.Add(this, &S4_PowerOff::OnPullerGrabbed);
    puller->Ungrab(0);
  }
  // Reached whether or not the puller was still held. The handler may therefore be called both by
  // the forced release and from here; Claim decides there whether PullerGone starts.
  OnPullerGrabbed(Ref<Interactor>());
}

// Despite its name this handles the puller's release. It removes its own subscription first;
// removing it when none was added is the case in which the trainee had already let go.
void S4_PowerOff::OnPullerGrabbed(Ref<Interactor>) {
  if (Interactable* puller = sim->PullerInteractable.tryGet())
    puller->Ungrabbed.Remove(this, &S4_PowerOff::OnPullerGrabbed);
  if (Claim(Intro)) PullerGone();
}

Routine S4_PowerOff::PullerGone() {
  Sim_Energy_Isolation& s = *sim;
  SetActive(ObjectOf(s.PullerInteractable), false);
  SetActive(s.PullerMesh, false);
  // The pulled fuse is hidden along with the puller. S8 works with a node of its own, S8_Fuse.
  SetActive(s.Fuse, false);
  EnableBox(s.PullerMesh.tryGet(), false);
  co_await Wait(1000);
  co_await Say(sd().Step4_4);
  CompleteInternalStep();
}

void S4_PowerOff::DisableTrigger(Ref<Collider> col) { EnableCollider(col, false); }
void S4_PowerOff::EnableNextTrigger(Ref<Collider> col) { EnableCollider(col, true); }

Routine S4_PowerOff::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    log().Info("Step 4 of Energy Isolation");
    Teleport(s.S4_WarpPoint);
    co_await Wait(1000);
    co_await Say(sd().Step4_1);
    SetActive(s.Fuse, true);
    SetSwitchPulse(true);
    // Armed only after the introduction has been spoken and the switch pulses; a touch before that
    // is ignored by OnSwitchTouch.
    switchArmed_ = true;
  } else if (step == Outro) {
    log().Info("Entered outro");
    co_await Say(sd().Step4_5);
    co_await Wait(2000);
    CompleteInternalStep();
  }
}

// ---- the door and the lock-out devices ----

namespace {
// The clip is a pointer to a member of the sound data, resolved later with sd().*pose.clip, so the
// table can be constant. Position and rotation are local to the hand, the rotation as Euler angles
// in degrees; -369 turns a tool the same way as -9.
struct HandPose {
  Ref<AudioClip> SD_Energy_Isolation::* clip;
  Vec3 position, rotation;
};
// Each tool's clip and how it sits in the right hand, by placing order.
const std::array<HandPose, 3> kToolPoses = {{
    {&SD_Energy_Isolation::Step5_2, {0.0043f, -0.029f, 0.0186f}, {-29, 0, 90}},
    {&SD_Energy_Isolation::Step5_3, {-0.0095f, -0.0145f, 0.0086f}, {-30, 0, 183}},
    {&SD_Energy_Isolation::Step5_4, {-0.0011f, -0.0251f, 0.0072f}, {-30, -369, 88}},
}};
// How the keys sit in the right hand.
constexpr Vec3 kKeyPosition{0.0212f, 0.0065f, 0.0027f};
constexpr Vec3 kKeyRotation{64, 35, 24};
}  // namespace

void S5_CloseDoor::OnEnter() {
  // The two lists run in parallel: the same index means a tool and its ghost, and kToolPoses
  // follows that order too. Reordering one means reordering all three.
  objects = {sim->Hasp, sim->LotoLock, sim->DangerTag};
  ghostObjects = {sim->Ghosthasp, sim->GhostLotoLock, sim->GhostDangerTag};
  for (const Ref<Node>& tool : objects) {
    // Shown where they were left; the step hands them over, so no hand takes one meanwhile (a
    // release would count it and hide it).
    if (Node* t = tool.tryGet())
      if (auto* i = t->GetComponent<Interactable>()) i->SetGrabbable(false);
    SetActive(tool, true);
  }
  EnergyStep::OnEnter();
}

// Hands over the tool that count points at. It keeps its world place until SetObjectPosition has
// spoken the clip, but inHand_ is already set, so the trainee can place it during the speech.
void S5_CloseDoor::IntoHand() {
  if (count < 0 || count >= static_cast<int32_t>(objects.size())) return;
  Node* tool = objects[static_cast<size_t>(count)].tryGet();
  SetActive(tool, true);
  Carry(tool, true);
  inHand_ = true;
  SetObjectPosition();
}

Routine S5_CloseDoor::SetObjectPosition() {
  // The tool is chosen now; it is posed in the hand once its clip has been spoken, unless it
  // was placed meanwhile.
  const int32_t index = count;
  if (index < 0 || index >= static_cast<int32_t>(kToolPoses.size()) || index >= static_cast<int32_t>(objects.size()))
    co_return;
  const HandPose& pose = kToolPoses[static_cast<size_t>(index)];
  co_await Say(sd().*pose.clip);
  Node* tool = objects[static_cast<size_t>(index)].tryGet();
  // Example: the hasp has index 0 and is placed while its clip still plays, which raises count to
  // 1. 0 and 1 differ, so the placed hasp is not moved to the hand pose.
  if (!tool || count != index) co_return;
  tool->SetLocalPosition(pose.position);
  tool->SetLocalRotation(EulerToQuat(pose.rotation));
}

void S5_CloseDoor::OnObjectSnapped(Ref<Node> obj) {
  // One placement for the tool in hand, while the tools go on.
  if (!In(Intro) || !inHand_ || count >= static_cast<int32_t>(objects.size())) return;
  // Cleared at once, so a second snap event for the same placement is refused until IntoHand gives
  // out the next tool.
  inHand_ = false;
  Node* tool = objects[static_cast<size_t>(count)].tryGet();
  log().Info(fmt::format("Object:{}\ncount:{}", tool ? tool->name() : std::string("null"), count));
  PutDown(tool);
  // This count selects the next tool, is compared in EnableNextTrigger and lets AllSnapped finish,
  // so it must rise before any of them is reached.
  ++count;
  if (Node* o = obj.tryGet()) {
    // The ghost is recognised by its node name in the scene; renaming the node there means it no
    // longer takes the tool's material.
    if (o->name() == "S5_Hasp")
      TakeLook(o, sim->Hasp.tryGet());
    else if (o->name() == "S5_LOTOLocked")
      TakeLook(o, sim->LotoLock.tryGet());
    else if (o->name() == "S5_DangerTag")
      TakeLook(o, sim->DangerTag.tryGet());
    o->SetActive(false);
    o->SetActive(true);
  }
  PlaySFX(sd().sfxChime);
  if (count >= 3) return;
  NextTool();
}

Routine S5_CloseDoor::NextTool() {
  co_await Wait(2000);
  IntoHand();
}

// Shows the next ghost and only then enables its collider. Since Run has already shown the first,
// ghostCount starts at 1: the first call shows the lock's ghost, the second the danger tag's.
Routine S5_CloseDoor::NextGhost(Ref<Collider> col) {
  co_await Wait(2000);
  if (ghostCount < static_cast<int32_t>(ghostObjects.size()))
    SetActive(ghostObjects[static_cast<size_t>(ghostCount)], true);
  ++ghostCount;
  EnableCollider(col, true);
}

// Must be called after OnObjectSnapped has counted the placement. After the first one, count is 1
// and ghostsAsked_ 0, so 0 + 1 matches and ghostsAsked_ becomes 1. A repeated call finds 2 against
// 1 and is refused, until the second placement makes count 2. After the third, count equals the
// list size and no ghost is left to show.
void S5_CloseDoor::EnableNextTrigger(Ref<Collider> col) {
  // One call after each of the first two placements; any other is surplus.
  if (!In(Intro) || ghostsAsked_ + 1 != count || count >= static_cast<int32_t>(ghostObjects.size())) return;
  ++ghostsAsked_;
  NextGhost(std::move(col));
}

void S5_CloseDoor::DisableTrigger(Ref<Collider> col) { EnableCollider(col, false); }

// May be called after any placement: it does nothing until all the tools have been counted.
void S5_CloseDoor::AllSnapped() {
  if (count >= static_cast<int32_t>(objects.size()) && Claim(Intro)) Finish();
}

Routine S5_CloseDoor::Finish() {
  co_await Wait(1000);
  CompleteInternalStep();
}

Routine S5_CloseDoor::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    count = 0;
    ghostCount = 0;
    ghostsAsked_ = 0;
    inHand_ = false;
    Teleport(s.S5_WarpPoint);
    co_await Wait(1000);
    co_await Say(sd().Step5_1);
    co_await s.PlayAnimationAndWait(s.S_Panel.tryGet(), "Close", 1);
    SetActive(s.Ghosthasp, true);
    EnableCollider(s.TagLockTrigger, true);
    ghostCount = 1;
    IntoHand();
  } else if (step == Outro) {
    co_await Say(sd().Step5_5);
    CompleteInternalStep();
  }
}

// ---- the isolator box ----

void S6_LockIsolatorBox::SetObjectPosition() {
  if (Node* key = sim->Original_Key.tryGet()) {
    key->SetLocalPosition(kKeyPosition);
    key->SetLocalRotation(EulerToQuat(kKeyRotation));
  }
}

// Name and null are tested before Claim, so a different object in the snap zone does not use up
// the claim and the key can still be placed.
void S6_LockIsolatorBox::OnKeySnapped(Ref<Node> obj) {
  Node* ghost = obj.tryGet();
  if (!ghost || ghost->name() != "S_Key_Ghost" || !Claim(Intro)) return;
  KeyIn(std::move(obj));
}

Routine S6_LockIsolatorBox::KeyIn(Ref<Node> ghost) {
  // The ghost takes the key's material before the key is hidden, and from then on stands in its
  // place.
  TakeLook(ghost.tryGet(), sim->Original_Key.tryGet());
  PutDown(sim->Original_Key.tryGet());
  co_await Say(sd().sfxChime);
  co_await Wait(1000);
  CompleteInternalStep();
}

void S6_LockIsolatorBox::DisableTrigger(Ref<Collider> col) { EnableCollider(col, false); }
void S6_LockIsolatorBox::EnableNextTrigger(Ref<Collider> col) { EnableCollider(col, true); }

Routine S6_LockIsolatorBox::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    Teleport(s.S6_1_WarpPoint);
    co_await Wait(1000);
    co_await Say(sd().Step6_1);
    co_await Say(sd().Step6_2);
    co_await Say(sd().Step6_3);
    co_await Say(sd().Step6_4);
    SetActive(s.Original_Key, true);
    // The key's world place need not be kept, because SetObjectPosition poses it straight away.
    // The order matters: the pose is local, so it fits only once the hand is the parent.
    Carry(s.Original_Key.tryGet(), false);
    SetObjectPosition();
    SetActive(s.Ghost_Key, true);
    EnableCollider(s.Ghost_Key_Trigger, true);
  } else if (step == Outro) {
    Teleport(s.S6_2_WarpPoint);
    co_await Say(sd().Step6_5);
    co_await Wait(1000);
    co_await Say(sd().Step6_6);
    CompleteInternalStep();
  }
}

// ---- the pause ----

Routine S7_RemoveLock::Run(int step) {
  // Nothing is asked of the trainee here; both phases just wait three seconds and complete
  // themselves.
  if (step == Intro) {
    Teleport(sim->S7_WarpPoint);
    co_await sim->WaitForSeconds(3);
    CompleteInternalStep();
  } else if (step == Outro) {
    co_await sim->WaitForSeconds(3);
    CompleteInternalStep();
  }
}

// ---- power on ----

void S8_PowerOn::OnEnter() {
  glowIntensity = 0;
  SetGlow(glowIntensity);
  // Cleared on entry, since each flag opens one handler: the key, the puller, the fuse and the
  // switch in turn.
  keyInHand_ = fuseArmed_ = onPuller_ = switchArmed_ = false;
  EnergyStep::OnEnter();
}

// Follows the same rule as the permit step: length from NPCAnims, plus the extra, cut to whole
// seconds. A 2.5 s clip with 2 s extra waits 4000 ms.
WaitMs S8_PowerOn::PlayAnimationAndWait(ClipPlayer* animation, const std::string& animationName, double extraDelay) {
  if (animation) animation->Play(animationName);
  ClipPlayer* npc = sim->NPCAnims.tryGet();
  const double seconds = (npc ? npc->ClipLength(animationName) : 0.0) + extraDelay;
  return WaitMs{static_cast<int64_t>(std::trunc(seconds)) * 1000};
}

void S8_PowerOn::SetObjectPosition() {
  if (Node* key = sim->Key.tryGet()) {
    key->SetLocalPosition(kKeyPosition);
    key->SetLocalRotation(EulerToQuat(kKeyRotation));
  }
}

void S8_PowerOn::SetSwitchPulse(bool val) { Pulse(ObjectOf(sim->S_SwitchOn), val); }

void S8_PowerOn::GlowIntensity() {
  log().Info("entered");
  glowIntensity = 20;
  if (Material* m = sim->Button.tryGet()) {
    m->EnableKeyword("_LightGlow1");
    m->SetFloat("_LightGlow1", glowIntensity);
  }
}

// Hears the same class-wide event as the permit step and likewise unsubscribes on the first
// release.
void S8_PowerOn::KeyUngrabbed(Ref<Node>) {
  M4_UnGrab::OnObjectDisabled().Remove(this, &S8_PowerOn::KeyUngrabbed);
  if (Claim(Intro)) KeyTaken();
}

Routine S8_PowerOn::KeyTaken() {
  SetActive(sim->KeywithNPC, false);
  // The handed-over key is hidden here; the Unlock phase puts a separate node, Key, into the hand.
  SetActive(sim->KeyInteractable, false);
  co_await Wait(1000);
  co_await Say(sd().Step8_2);
  Teleport(sim->S8_2_WarpPoint);
  CompleteInternalStep();
}

void S8_PowerOn::OnKeySnapped(Ref<Node> obj) {
  Node* ghost = obj.tryGet();
  // Claim stands last, so a snap with the wrong object, or without the key in hand, leaves the
  // phase open.
  if (!keyInHand_ || !ghost || ghost->name() != "S8_Key_Ghost" || !Claim(Unlock)) return;
  keyInHand_ = false;
  Unlocked(std::move(obj));
}

Routine S8_PowerOn::Unlocked(Ref<Node> ghost) {
  Sim_Energy_Isolation& s = *sim;
  log().Info("Entered in snap");
  TakeLook(ghost.tryGet(), s.Key.tryGet());
  PutDown(s.Key.tryGet());
  co_await Wait(1000);
  // The devices placed in S5 are represented by these ghosts, so hiding them takes the lock-out
  // off before the panel opens.
  for (const Ref<Node>* n : {&s.S8_Ghost_Key, &s.Ghosthasp, &s.GhostLotoLock, &s.GhostDangerTag}) SetActive(*n, false);
  co_await Wait(2000);
  co_await s.PlayAnimationAndWait(s.S_Panel.tryGet(), "Open", 1);
  SetActive(s.SwitchOffInteractable, false);
  SetActive(s.SwitchOnInteractable, true);
  CompleteInternalStep();
}

void S8_PowerOn::OnSnapped() {
  // The puller takes hold of the fuse once.
  if (!fuseArmed_ || onPuller_ || !In(Fuse)) return;
  onPuller_ = true;
  PlaySFX(sd().sfxChime);
  Node* fuse = sim->S8_Fuse.tryGet();
  if (Node* jaw = Jaw(sim->Puller_Interactable.tryGet()); fuse && jaw) fuse->SetParent(jaw, true);
}

void S8_PowerOn::OnFuseSnapped() {
  // Only a puller that holds the fuse puts it back.
  if (!onPuller_ || !Claim(Fuse)) return;
  FuseIn();
}

Routine S8_PowerOn::FuseIn() {
  Sim_Energy_Isolation& s = *sim;
  PlaySFX(sd().sfxChime);
  // The fuse leaves the jaw before the puller is hidden; as its child it would vanish with it.
  if (Node* fuse = s.S8_Fuse.tryGet()) fuse->SetParent(nullptr, true);
  SetActive(s.Puller_Interactable, false);
  co_await Say(sd().Step8_5);
  co_await Wait(2000);
  co_await s.PlayAnimationAndWait(s.S_Panel.tryGet(), "Close", 1);
  SetSwitchPulse(true);
  EnableBox(s.SwitchOn.tryGet(), true);
  // Set before the phase is completed, so the switch is ready when Outro begins. OnSwitchTouch
  // still needs its claim on Outro.
  switchArmed_ = true;
  CompleteInternalStep();
}

void S8_PowerOn::OnSwitchTouch() {
  // One touch, while the switch pulses for it; it ends the step, and the sim.
  if (!switchArmed_ || !Claim(Outro)) return;
  switchArmed_ = false;
  SwitchedOn();
}

Routine S8_PowerOn::SwitchedOn() {
  Sim_Energy_Isolation& s = *sim;
  SetSwitchPulse(false);
  log().Info("Onswitchtouch");
  co_await s.PlayAnimationAndWait(s.S_SwitchOn.tryGet(), "SwitchOn", 1);
  GlowIntensity();
  co_await Say(sd().Step8_6);
  CompleteInternalStep();
}

void S8_PowerOn::DisableTrigger(Ref<Collider> col) { EnableCollider(col, false); }
void S8_PowerOn::EnableNextTrigger(Ref<Collider> col) { EnableCollider(col, true); }

Routine S8_PowerOn::Run(int step) {
  Sim_Energy_Isolation& s = *sim;
  if (step == Intro) {
    Teleport(s.S8_1_WarpPoint);
    co_await Wait(1000);
    co_await Say(sd().sfxChime);
    co_await Say(sd().Step8_1);
    SetActive(s.KeywithNPC, true);
    co_await PlayAnimationAndWait(s.NPCAnims.tryGet(), "Giving", 2);
    HoldOut(world(), *this, s.KeyInteractable.tryGet(), 0.5f, Vec3(0, 90, 180), Vec3(12, 5, 5));
    M4_UnGrab::OnObjectDisabled().Add(this, &S8_PowerOn::KeyUngrabbed);
  } else if (step == Unlock) {
    SetActive(s.Key, true);
    EnableCollider(s.KeyTrigger, true);
    Carry(s.Key.tryGet(), false);
    SetObjectPosition();
    // Set before the speech, so the trainee can use the key without hearing the clip to its end;
    // the Fuse phase arms itself the same way.
    keyInHand_ = true;
    SetActive(s.S8_Ghost_Key, true);
    co_await Say(sd().Step8_3);
  } else if (step == Fuse) {
    log().Info("Entered Fuse");
    SetActive(s.S8_Fuse, true);
    SetActive(s.PullerSnapzone, true);
    co_await Wait(1000);
    SetActive(s.Puller_Interactable, true);
    SetActive(s.FuseSnapzone, true);
    fuseArmed_ = true;
    co_await Say(sd().Step8_4);
  } else if (step == Outro) {
    // Outro does no work here. The touch on the switch starts SwitchedOn, which lights the button,
    // speaks the last clip and completes the phase.
    log().Info("Entered outro");
  }
}

}  // namespace mw

MW_REGISTER(mw::SD_Energy_Isolation)
MW_REGISTER(mw::M4_HighlightHelper)
MW_REGISTER(mw::M4_UnGrab)
MW_REGISTER(mw::M4_LockHelper)
MW_REGISTER(mw::Sim_Energy_Isolation)
MW_REGISTER(mw::M4_PPE_Step)
MW_REGISTER(mw::S1_CheckPTW)
MW_REGISTER(mw::S2_LoToLock)
MW_REGISTER(mw::S3_RubberMats)
MW_REGISTER(mw::S4_PowerOff)
MW_REGISTER(mw::S5_CloseDoor)
MW_REGISTER(mw::S6_LockIsolatorBox)
MW_REGISTER(mw::S7_RemoveLock)
MW_REGISTER(mw::S8_PowerOn)
