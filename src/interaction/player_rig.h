#pragma once
// The local player's rig and the small components around it: the headset fade, the rig kept
// across scene loads, the orientation handles bound to the local hands, a delayed switch and
// a transform follower.
#include "engine/animation/animator.h"
#include "engine/content/types.h"
#include "engine/net/voice.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/locomotion.h"
#include "engine/toolkit/object_relations.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/toolkit/switch_action.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/hand_types.h"

namespace mw {

// Covers and clears the view through the bool "Fade" of the "FadeOutCanvas" animator:
// FadeOut covers, FadeIn clears.
class FadeController : public Component {
  MW_TYPE(FadeController, Component)
 public:
  bool hasFaded = false;
  void FadeOut();
  MW_ACTION(FadeOut)
  void FadeIn();
  MW_ACTION(FadeIn)

 protected:
  void OnCreate() override;

 private:
  Ref<Animator> animator;
  MW_FIELD(animator)
};

class PlayerRig : public Component {
  MW_TYPE(PlayerRig, Component)
 public:
  Ref<FadeController> fadeController;
  MW_FIELD(fadeController)
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)
  Ref<Interactor> LeftInteractor;
  MW_FIELD(LeftInteractor)
  Ref<Interactor> RightInteractor;
  MW_FIELD(RightInteractor)
  Ref<RayPointer> RightStraightPointer;
  MW_FIELD(RightStraightPointer)
  Ref<AxisLocomotion> AxisMoveSlide;
  MW_FIELD(AxisMoveSlide)
  Ref<AxisLocomotion> AxisMoveSnapRotate;
  MW_FIELD(AxisMoveSnapRotate)
  Ref<PlayerBody> playerBody;
  MW_FIELD(playerBody)
  Ref<PointerRenderer> RightPointerRenderer;
  MW_FIELD(RightPointerRenderer)
  Ref<RayPointer> LeftStraightPointer;
  MW_FIELD(LeftStraightPointer)
  Ref<RayPointer> RightCurvedPointer;
  MW_FIELD(RightCurvedPointer)
  Ref<RayPointer> LeftCurvedPointer;
  MW_FIELD(LeftCurvedPointer)
  Ref<Renderer> hands;
  MW_FIELD(hands)
  float teleportWaitTime = 1;
  MW_FIELD(teleportWaitTime)
  // In a session: the rig's voice part, taken from the rig's own object when not set; it speaks
  // through the device's voice service.
  Ref<VoiceView> voiceView;
  MW_FIELD(voiceView)
  bool isTeleporting = false;

  Interactor* GetInteractor(HandType hand) const;
  RigTeleporter* GetTeleporter() const { return teleporter.tryGet(); }
  PlayerBody* GetPseudoBody() const { return playerBody.tryGet(); }
  void SetPseudoBody(bool on);
  MW_ACTION(SetPseudoBody)
  void SetAxisMovement(bool on);
  MW_ACTION(SetAxisMovement)
  void SetAxisRotation(bool on);
  MW_ACTION(SetAxisRotation)
  // True covers the view, false clears it.
  void SetFade(bool fade);
  MW_ACTION(SetFade)
  // Covers the view, waits teleportWaitTime, teleports to the target and clears the view.
  void TeleportPlayer(Ref<Node> target);
  MW_ACTION(TeleportPlayer)
  void FillReferences();
  MW_ACTION(FillReferences)
  void SetHandMaterial() {}

  RayPointer* rightStraightPointer() const { return RightStraightPointer.tryGet(); }
  PointerRenderer* rightPointerRenderer() const { return RightPointerRenderer.tryGet(); }
  RayPointer* lefttStraightPointer() const { return LeftStraightPointer.tryGet(); }
  RayPointer* rightCurvedPointer() const { return RightCurvedPointer.tryGet(); }
  RayPointer* leftCurvedPointer() const { return LeftCurvedPointer.tryGet(); }

 protected:
  void OnCreate() override { FillReferences(); }

 private:
  Routine TeleportSequence(Ref<Node> target);
  void TeleportDone();
  RoutineSlot teleportSequence;  // the teleport in progress
};

// A rig kept across scene loads: the first one stays, later copies destroy themselves and the
// first takes their place.
class XR_Rig : public Component {
  MW_TYPE(XR_Rig, Component)
 public:
  static inline WorldLocal<Ref<XR_Rig>> instance;
  Ref<RigTeleporter> teleporter;
  MW_FIELD(teleporter)

 protected:
  void OnCreate() override;
};

// Marks a rig for whoever looks for one.
class XR : public Component {
  MW_TYPE(XR, Component)
};

// Binds the local hands to this object's orientation handles.
class FillOrientationHandles : public Component {
  MW_TYPE(FillOrientationHandles, Component)
 public:
  Ref<ObjectRelations> objectRelations;
  Ref<Node> LeftOrientationHandle;
  MW_FIELD(LeftOrientationHandle)
  Ref<Node> RightOrientationHandle;
  MW_FIELD(RightOrientationHandle)

 protected:
  void OnCreate() override;
};

// Switches the SwitchAction beside it on, once, `delay` milliseconds after its first frame.
class BooleanActionActivator : public Component {
  MW_TYPE(BooleanActionActivator, Component)
 public:
  Ref<SwitchAction> action;
  int delay = 2000;
  MW_FIELD(delay)

 protected:
  void OnStart() override;

 private:
  Routine SendLater();
};

// Copies another object's rotation and position every frame.
class FollowTransforms : public Component {
  MW_TYPE(FollowTransforms, Component)
 public:
  Ref<Node> FollowThis;
  MW_FIELD(FollowThis)
  bool followRotation = false;
  MW_FIELD(followRotation)
  bool followPosition = false;
  MW_FIELD(followPosition)
  Vec3 initialPosition{0};

 protected:
  void OnCreate() override { initialPosition = node().localPosition(); }
  void OnUpdate() override;
};

// The rig that this device's head and hands move: the one kept from the menu; else the one the
// head sits in; else the one the scene's spawner made; else the first in the scene.
PlayerRig* LocalPlayerRig(World& w);
// That rig's teleporter, if any.
RigTeleporter* LocalTeleporter(World& w);
// The object of that rig's hand, if any.
Node* LocalHandNode(World& w, HandType hand);

}  // namespace mw
