/*
 * Moves and poses the hand models from controller input and from what the hands hold.
 * HandController registers with its Interactor at creation, writes grip and trigger values to the
 * animator on update, and on a grab hangs the model on the object's grip point until release puts
 * it back at the saved parent, pose and scale. SnapAttach watches the distance between controller
 * and grip point and forces a release when it grows too large. HandSelector works apart from them,
 * showing one left and one right model at a time.
 */
#include "interaction/hands.h"

#include "engine/net/net_client.h"
#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/xr/input.h"
#include "interaction/base_interactable.h"
#include "interaction/player_rig.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

namespace {
bool SideOf(HandType t, Hand& out) {
  if (t == HandType::None) return false;
  out = t == HandType::LeftHand ? Hand::Left : Hand::Right;
  return true;
}
}  // namespace

void HandController::SetGlobalScale(Node& target, const Vec3& scale) {
  // With the local scale at 1, lossyScale gives what the parents alone contribute, and dividing by
  // it cancels that: under a parent scaled 2, a wanted 1 becomes a local 0.5. The parents' scale
  // must not be 0 on an axis.
  target.SetLocalScale(Vec3(1));
  Vec3 s = target.lossyScale();
  target.SetLocalScale(Vec3(scale.x / s.x, scale.y / s.y, scale.z / s.z));
}

namespace {
// The view of the rig copy a hand belongs to: its own field, or the rig's.
SharedObjectView* RigViewOf(const HandController& h) {
  if (SharedObjectView* v = h.sharedObjectView.tryGet()) return v;
  const PlayerRig* rig = h.node().GetComponentInParent<PlayerRig>();
  return rig ? rig->node().GetComponent<SharedObjectView>() : nullptr;
}
// A hand of another participant's copy of a rig, while the device takes part in a session. A
// copy the room is still making has no ids yet: its rig's activator settles it (MakeInert).
bool OthersHand(const HandController& h) {
  const SharedObjectView* v = RigViewOf(h);
  const NetClient* net = h.world().Find<NetClient>();
  // Each condition must hold: offline, outside a room or without a view, the hand counts as this
  // device's own and stays live.
  return v && v->netId() != 0 && net && !net->offline() && net->inRoom() && !v->isMine();
}
}  // namespace

void HandController::OnCreate() {
  // Leaving before the handlers are registered keeps this hand from reacting to its Interactor;
  // MakeInert does the same for one recognised later.
  if (OthersHand(*this)) {
    SetEnabled(false);
    return;
  }
  Node& gfx = *handGfxContainer;
  orgScale = gfx.lossyScale();
  // The rest pose is kept local to the parent, so OnGrab can apply the same offset under a grip
  // point and OnRelease under the old parent.
  orgHandPos = gfx.localPosition();
  orgHandRot = gfx.localRotation();
  orgHandGfxParent = Ref<Node>(gfx.parent());
  if (mw::Interactor* i = handInteractor.tryGet()) {
    static const char kRelease = 0, kGrab = 0;
    ungrabAction = [this](Interactable* it) { OnRelease(it); };
    grabAction = [this](Interactable* it) { OnGrab(it); };
    i->Ungrabbed.Add(this, ungrabAction, &kRelease);
    i->Grabbed.Add(this, grabAction, &kGrab);
  }
  animator_ = Ref<Animator>(node().GetComponentInChildren<Animator>());
  for (auto* c : gfx.GetComponentsInChildren<CollisionCapsule>(true)) {
    c->SetEnabled(EnableFingerColliders);
    c->SetTrigger(true);
  }
}

void HandController::MakeInert() {
  SetEnabled(false);
  if (mw::Interactor* i = handInteractor.tryGet()) {
    i->Grabbed.RemoveAll(this);
    i->Ungrabbed.RemoveAll(this);
  }
}

void HandController::OnDestroy() {
  if (mw::Interactor* i = handInteractor.tryGet()) {
    i->Grabbed.RemoveAll(this);
    i->Ungrabbed.RemoveAll(this);
  }
}

void HandController::OnUpdate() {
  Hand side;
  if (!SideOf(handType, side)) return Component::OnUpdate();
  const HandState& in = world().Get<XrInput>().hand(side);
  Animator* a = animator_.tryGet();
  if (!a) return;
  if (in.grip.released) {
    a->SetFloat("Flex", 0);
  } else if (in.gripValue != lastGrip_) {
    a->SetFloat("Flex", in.gripValue);
  }
  if (in.triggerValue != lastTrigger_) a->SetFloat("Pinch", in.triggerValue);
  lastGrip_ = in.gripValue;
  lastTrigger_ = in.triggerValue;
}

void HandController::OnGrab(Interactable* it) {
  if (!it) return;
  Node& gfx = *handGfxContainer;
  if (auto* grip = it->node().GetComponentInParent<SnapAttach>()) {
    // A hand without a side stays under its present parent, and so does one whose grip point is
    // not set.
    Node* at = handType == HandType::LeftHand    ? grip->SnapAttachTransform_LeftHand.tryGet()
               : handType == HandType::RightHand ? grip->SnapAttachTransform_RightHand.tryGet()
                                                 : gfx.parent();
    if (at) gfx.SetParent(at, true);
    // Scale comes after the change of parent, since it is worked out against the new parent's
    // scale.
    SetGlobalScale(gfx, Vec3(1));
    gfx.SetLocalPosition(orgHandPos);
    gfx.SetLocalRotation(orgHandRot);
  }
  if (auto* bi = it->node().GetComponent<BaseInteractable>(); bi && animator_.valid())
    animator_->SetFloat(GrabHandAnimName(bi->grabHandAnim()), 1);
}

void HandController::OnRelease(Interactable* it) {
  Node& gfx = *handGfxContainer;
  gfx.SetParent(orgHandGfxParent.tryGet(), true);
  gfx.SetLocalPosition(orgHandPos);
  gfx.SetLocalRotation(orgHandRot);
  SetGlobalScale(gfx, orgScale);
  // Putting the model back needs no object, so it is done even for null; only clearing the pose
  // needs one.
  if (!it) return;
  if (auto* bi = it->node().GetComponent<BaseInteractable>(); bi && animator_.valid())
    animator_->SetFloat(GrabHandAnimName(bi->grabHandAnim()), 0);
}

// ---- HandAnimation ----

void HandAnimation::OnStart() {
  if (!animator.valid()) animator = Ref<Animator>(node().GetComponentInChildren<Animator>());
}

// ---- HandSelector ----

void HandSelector::OnStart() {
  for (Node* c : LeftHandGfxContainer->children()) LeftHandModels.push_back(Ref<Node>(c));
  for (Node* c : RightHandGfxContainer->children()) RightHandModels.push_back(Ref<Node>(c));
  // ChangeHandModels hides only the pair it showed last, so the whole set is hidden first.
  for (auto& m : LeftHandModels) m->SetActive(false);
  for (auto& m : RightHandModels) m->SetActive(false);
  ChangeHandModels(_selectedHandGFX);
  started_ = true;
}

void HandSelector::OnUpdate() {
  if (!started_) return;
  if (world().Get<XrInput>().hand(Hand::Right).primary.pressed && ChangeHands) ChangeHandModels(_selectedHandGFX + 1);
}

void HandSelector::ChangeHandModels(int childIndex) {
  if (Node* m = activatedLeftModel.tryGet()) m->SetActive(false);
  if (Node* m = activatedRightModel.tryGet()) m->SetActive(false);
  // Stepping past the last left model wraps to the first: with three models, index 3 becomes 0.
  // The left list alone sets the limit, so the right one must be at least as long; `at` throws on
  // an index its list does not have.
  _selectedHandGFX = childIndex > static_cast<int>(LeftHandModels.size()) - 1 ? 0 : childIndex;
  activatedLeftModel = LeftHandModels.at(_selectedHandGFX);
  activatedRightModel = RightHandModels.at(_selectedHandGFX);
  for (Node* m : {activatedLeftModel.raw(), activatedRightModel.raw()}) {
    m->SetActive(true);
    if (auto* h = m->GetComponentInParent<HandAnimation>())
      h->animator = Ref<Animator>(m->GetComponentInChildren<Animator>());
  }
}

// ---- SnapAttach ----

void SnapAttach::OnCreate() {
  interactable = Ref<Interactable>(node().GetComponentInChildren<Interactable>());
  if (Interactable* it = interactable.tryGet()) it->Grabbed.Add(this, &SnapAttach::Grabbed);
}

// The member Interactor hides the type of that name inside this class, so the type is written
// mw::Interactor.
void SnapAttach::Grabbed(Ref<mw::Interactor> interactor) {
  Interactor = interactor;
  handController =
      Ref<HandController>(interactor.valid() ? interactor->node().GetComponentInParent<HandController>() : nullptr);
}

void SnapAttach::OnUpdate() {
  Interactable* it = interactable.tryGet();
  mw::Interactor* i = Interactor.tryGet();
  HandController* h = handController.tryGet();
  // The Interactor is kept after a release, so isGrabbed decides whether the distance still
  // matters.
  if (!it || !it->isGrabbed() || !i || !h) return;
  // An unset grip point counts as near and forces no release. With the default grabDistance of
  // 0.2, a gap of 0.25 lets go and one of 0.15 does not.
  auto tooFar = [&](const Ref<Node>& grip) {
    return grip.valid() && glm::length(grip->position() - i->node().position()) > grabDistance;
  };
  if (h->handType == HandType::LeftHand && tooFar(SnapAttachTransform_LeftHand)) i->ForceRelease();
  if (h->handType == HandType::RightHand && tooFar(SnapAttachTransform_RightHand)) i->ForceRelease();
}

}  // namespace mw

MW_REGISTER(mw::HandController)
MW_REGISTER(mw::HandAnimation)
MW_REGISTER(mw::HandSelector)
MW_REGISTER(mw::SnapAttach)
