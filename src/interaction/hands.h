#pragma once
// The rig's hands: fingers that follow the grip and trigger, the pose each held object asks
// for, grip points that put the hand model on the object, and a choice of hand models.
#include <functional>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/toolkit/interactor.h"
#include "interaction/hand_types.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

class HandController : public Component {
  MW_TYPE(HandController, Component)
 public:
  HandType handType = HandType::None;
  MW_FIELD_AS(handType, "HandType")
  int _targetAnimTriggerId = 0;
  Ref<Node> handGfxContainer;
  MW_FIELD(handGfxContainer)
  Vec3 orgScale{1};
  Ref<Node> orgTransform;
  Ref<Interactor> handInteractor;
  MW_FIELD(handInteractor)
  Ref<SharedObjectView> sharedObjectView;
  MW_FIELD(sharedObjectView)
  bool EnableFingerColliders = false;
  MW_FIELD(EnableFingerColliders)
  // The handlers registered with the hand's Interactor for its grabbed and released events.
  std::function<void(Interactable*)> grabAction;
  std::function<void(Interactable*)> ungrabAction;

  // Gives `target` the world scale `scale`, whatever its parents' scales.
  static void SetGlobalScale(Node& target, const Vec3& scale);

  Animator* animator() const { return animator_.tryGet(); }
  // Another participant's copy of a rig: the hand follows neither this device's controllers nor
  // its copy's Interactor from now on.
  void MakeInert();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void OnGrab(Interactable* it);
  void OnRelease(Interactable* it);
  Ref<Animator> animator_;
  Vec3 orgHandPos{0};
  Quat orgHandRot{1, 0, 0, 0};
  Ref<Node> orgHandGfxParent;
  float lastGrip_ = 0, lastTrigger_ = 0;
};

// The animation hook on a hand that the hand selector points at the shown model.
class HandAnimation : public Component {
  MW_TYPE(HandAnimation, Component)
 public:
  Ref<Animator> animator;
  MW_FIELD(animator)
  HandType handType = HandType::None;
  MW_FIELD_AS(handType, "HandType")
  void subAction() {}

 protected:
  void OnStart() override;
};

// Cycles the hand models with the right controller's primary button while ChangeHands is set.
class HandSelector : public Component {
  MW_TYPE(HandSelector, Component)
 public:
  Ref<Node> LeftHandGfxContainer;
  MW_FIELD(LeftHandGfxContainer)
  Ref<Node> RightHandGfxContainer;
  MW_FIELD(RightHandGfxContainer)
  std::vector<Ref<Node>> LeftHandModels, RightHandModels;
  int LeftHandCount = 0, RightHandCount = 0;
  Ref<Node> activatedLeftModel, activatedRightModel;
  bool ChangeHands = false;
  MW_FIELD(ChangeHands)
  int _selectedHandGFX = 0;
  MW_FIELD(_selectedHandGFX)

  void ChangeHandModels(int childIndex);
  MW_ACTION(ChangeHandModels)

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool started_ = false;
};

// Grip points of a grabbable object; lets go when the controller wanders too far from the hand
// drawn on the object (the object is stuck on something).
class SnapAttach : public Component {
  MW_TYPE(SnapAttach, Component)
 public:
  Ref<Node> SnapAttachTransform_LeftHand;
  MW_FIELD(SnapAttachTransform_LeftHand)
  Ref<Node> SnapAttachTransform_RightHand;
  MW_FIELD(SnapAttachTransform_RightHand)
  float grabDistance = 0.2f;
  MW_FIELD(grabDistance)
  Ref<Interactable> interactable;
  Ref<Interactor> Interactor;
  Ref<HandController> handController;

  void Grabbed(Ref<mw::Interactor> interactor);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace mw
