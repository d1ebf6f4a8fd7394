/*
 * Finds and drives the local player's rig: it fades the view, teleports behind the fade and
 * carries one rig from scene to scene. A teleport runs from TeleportPlayer through a timed routine
 * to TeleportDone, with isTeleporting shared by all three to keep a second request out and to end
 * the first just once. XR_Rig keeps the first rig created in a world and moves it to the place of
 * each later copy. The free functions at the middle look up that rig for other code, and the small
 * components at the end bind hands, send a delayed switch and follow a node.
 */
#include "interaction/player_rig.h"

#include "engine/scene/node.h"
#include "engine/toolkit/locomotion.h"
#include "engine/xr/input.h"
#include "interaction/player_spawner.h"
#include "session/platform.h"

namespace mw {

// ---- FadeController ----

void FadeController::OnCreate() {
  // An animator set in the field wins; the search by name is only a fallback.
  if (animator.valid()) return;
  for (Animator* a : node().GetComponentsInChildren<Animator>(true))
    if (a->node().name() == "FadeOutCanvas") {
      animator = Ref<Animator>(a);
      return;
    }
  world().log().Error("Animator for Fadeout not found, please check XR Rig");
}

void FadeController::FadeOut() {
  if (Animator* a = animator.tryGet()) a->SetBool("Fade", true);
  // Set even when no animator was found, so it records the request and not what the view shows.
  hasFaded = true;
}

void FadeController::FadeIn() {
  if (Animator* a = animator.tryGet()) a->SetBool("Fade", false);
  hasFaded = false;
}

// ---- PlayerRig ----

void PlayerRig::FillReferences() {
  Log& log = world().log();
  log.Info("Filling References");
  try {
    // Only references that are not valid yet are looked up, so a repeated call keeps those already
    // set.
    if (!fadeController.valid())
      fadeController = Ref<FadeController>(node().GetComponentInChildren<FadeController>(true));
    if (!teleporter.valid()) teleporter = Ref<RigTeleporter>(node().GetComponentInChildren<RigTeleporter>(true));
    Platform* p = Platform::Instance();
    if (!voiceView.valid() && p && p->multiplayerEnabled) {
      voiceView = Ref<VoiceView>(GetComponent<VoiceView>());
      // The recorder is handed over only to a view found here; one already set in the field skips
      // this block.
      if (VoiceView* v = voiceView.tryGet()) v->UseRecorder(&world().Get<VoiceChat>());
    }
  } catch (const ScriptFailure&) {
    // A script failure ends the filling quietly: references found before it stay, and "Done!" is
    // not logged.
    return;
  }
  log.Info("Done!");
}

Interactor* PlayerRig::GetInteractor(HandType hand) const {
  switch (hand) {
    case HandType::RightHand:
      return RightInteractor.tryGet();
    case HandType::LeftHand:
      return LeftInteractor.tryGet();
    case HandType::None:
      break;
  }
  return nullptr;
}

// These three switch the whole node that holds the component, so whatever else sits on it goes on
// or off too.
void PlayerRig::SetPseudoBody(bool on) { playerBody->node().SetActive(on); }
void PlayerRig::SetAxisMovement(bool on) { AxisMoveSlide->node().SetActive(on); }
void PlayerRig::SetAxisRotation(bool on) { AxisMoveSnapRotate->node().SetActive(on); }

void PlayerRig::SetFade(bool fade) {
  if (fade)
    fadeController->FadeOut();
  else
    fadeController->FadeIn();
}

void PlayerRig::TeleportPlayer(Ref<Node> target) {
  // A request made during a teleport is dropped, not queued; the caller has to ask again.
  if (isTeleporting) {
    world().log().Warning("Player is already teleporting, suspending new teleport ask");
    return;
  }
  isTeleporting = true;
  teleportSequence.Stop();
  fadeController->FadeOut();
  teleportSequence.Start(TeleportSequence(target));
}

Routine PlayerRig::TeleportSequence(Ref<Node> target) {
  // The fade began before this routine started, so the wait gives it time to cover the view before
  // the rig moves.
  co_await WaitSeconds(teleportWaitTime);
  RigTeleporter& t = *teleporter;
  t.Teleported.Add(this, &PlayerRig::TeleportDone);
  t.Teleport(target);
  // The report is heard above; a teleporter that failed to send it must not leave the view covered.
  if (isTeleporting) TeleportDone();
}

void PlayerRig::TeleportDone() {
  // Unsubscribes before the flag is tested, so the listener goes even on a call that finds the
  // teleport already ended.
  if (RigTeleporter* t = teleporter.tryGet()) t->Teleported.Remove(this, &PlayerRig::TeleportDone);
  if (!isTeleporting) return;
  if (FadeController* f = fadeController.tryGet()) f->FadeIn();
  isTeleporting = false;
}

PlayerRig* LocalPlayerRig(World& w) {
  // Each step that finds no PlayerRig falls through to the next, and the result can still be null.
  if (XR_Rig* kept = XR_Rig::instance().tryGet())
    if (auto* r = kept->GetComponent<PlayerRig>()) return r;
  if (Node* head = w.Get<XrInput>().origin())
    if (auto* r = head->GetComponentInParent<PlayerRig>()) return r;
  if (PlayerSpawner* spawner = PlayerSpawner::Instance())
    if (Node* spawned = spawner->localPlayer.tryGet())
      if (auto* r = spawned->GetComponent<PlayerRig>()) return r;
  return w.FindObjectOfType<PlayerRig>();
}

RigTeleporter* LocalTeleporter(World& w) {
  PlayerRig* r = LocalPlayerRig(w);
  return r ? r->GetTeleporter() : nullptr;
}

Node* LocalHandNode(World& w, HandType hand) {
  PlayerRig* r = LocalPlayerRig(w);
  Interactor* i = r ? r->GetInteractor(hand) : nullptr;
  return i ? &i->node() : nullptr;
}

// ---- XR_Rig ----

void XR_Rig::OnCreate() {
  Ref<XR_Rig>& first = instance();
  if (!first.empty()) {
    // The kept rig takes the place of the scene's copy: back at the menu the trainee stands
    // before its board again, not wherever the sim had taken them (behind the board, say).
    if (XR_Rig* kept = first.tryGet()) {
      Node& rig = kept->node();
      rig.SetPosition(node().position());
      rig.SetRotation(node().rotation());
      // The person stands at the place, wherever they stand in the play area: a trainee kneeling
      // metres off its middle at a part would otherwise find the board behind them, or a wall
      // between them and it.
      const Vec3 h = world().Get<XrInput>().head().position;
      // Only the horizontal head offset is taken off, turned into the new heading. With no
      // rotation, a place at x = 5 and a head at x = 1 put the rig at x = 4, so the head ends up
      // at 5.
      rig.SetPosition(rig.position() - node().rotation() * Vec3(h.x, 0, h.z));
      if (auto* body = rig.GetComponentInChildren<PlayerBody>()) body->Landed();
    }
    // The copy goes whenever an instance is already recorded, even if tryGet gave no rig to move.
    world().Destroy(&node());
    return;
  }
  first = Ref<XR_Rig>(this);
  world().KeepAcrossLoads(&node());
}

// ---- FillOrientationHandles ----

void FillOrientationHandles::OnCreate() {
  PlayerRig* rig = LocalPlayerRig(world());
  objectRelations = Ref<ObjectRelations>(GetComponent<ObjectRelations>());
  if (!rig || !objectRelations) return;
  // Cleared first, so that afterwards the relations hold just the two local hands.
  objectRelations->Clear();
  objectRelations->Add(&rig->GetInteractor(HandType::LeftHand)->node(), LeftOrientationHandle.tryGet());
  objectRelations->Add(&rig->GetInteractor(HandType::RightHand)->node(), RightOrientationHandle.tryGet());
}

// ---- BooleanActionActivator ----

void BooleanActionActivator::OnStart() {
  action = Ref<SwitchAction>(GetComponent<SwitchAction>());
  SendLater();
}

Routine BooleanActionActivator::SendLater() {
  // Counts milliseconds, unlike the WaitSeconds of the teleport: the default 2000 is two seconds.
  co_await Wait(delay);
  action->Receive(true);
}

// ---- FollowTransforms ----

void FollowTransforms::OnUpdate() {
  Node* f = FollowThis.tryGet();
  // With no target the node keeps its last pose.
  if (!f) return;
  if (followRotation) node().SetRotation(f->rotation());
  if (followPosition) node().SetPosition(f->position());
}

}  // namespace mw

MW_REGISTER(mw::FadeController)
MW_REGISTER(mw::PlayerRig)
MW_REGISTER(mw::XR_Rig)
MW_REGISTER(mw::XR)
MW_REGISTER(mw::FillOrientationHandles)
MW_REGISTER(mw::BooleanActionActivator)
MW_REGISTER(mw::FollowTransforms)
