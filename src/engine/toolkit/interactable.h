#pragma once
// A grabbable, touchable object. Hands (Interactors) touch the nearest one within reach and grab
// it with the grip. While held, an object with a rigid body is carried by the physics (so it is
// stopped by the scene and held back by its joints); one without a body follows the hand
// directly; a drive on the object moves it along its own path instead.
//
// Grab, touch and the component itself switch on and off separately. Letting go when nothing
// holds the object does nothing. Hiding, destroying or switching the object off frees the hand;
// so does re-parenting it while held.
#include <vector>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class Body;
class Interactor;
class SnapZone;

// Something on the held object that moves it itself (a drive) instead of the hand carrying it.
class GrabMover {
 public:
  virtual ~GrabMover() = default;
  virtual void BeginHold(Interactor& hand) = 0;
  // Every frame while held, after the hands have moved.
  virtual void Hold(Interactor& hand) = 0;
  virtual void EndHold(Interactor& hand) = 0;
};

class Interactable : public Component {
  MW_TYPE(Interactable, Component)
 public:
  bool isGrabbable = true;
  MW_FIELD(isGrabbable)
  bool isTouchable = true;
  MW_FIELD(isTouchable)
  // Metres a second at most that the physics carries the object toward the hand.
  float maxCarrySpeed = 12;
  MW_FIELD(maxCarrySpeed)

  // With the hand concerned.
  SceneEvent<Ref<Interactor>> Grabbed;
  MW_FIELD(Grabbed)
  SceneEvent<Ref<Interactor>> Ungrabbed;
  MW_FIELD(Ungrabbed)
  SceneEvent<Ref<Interactor>> Touched;
  MW_FIELD(Touched)
  SceneEvent<Ref<Interactor>> Untouched;
  MW_FIELD(Untouched)

  // Switching grab off lets go of a holding hand; switching touch off ends the touches.
  void SetGrabbable(bool on);
  MW_ACTION(SetGrabbable)
  void SetTouchable(bool on);
  MW_ACTION(SetTouchable)
  void EnableGrab() { SetGrabbable(true); }
  MW_ACTION(EnableGrab)
  void DisableGrab() { SetGrabbable(false); }
  MW_ACTION(DisableGrab)

  // Makes the holding hand let go (with the release events); nothing when no hand holds it.
  // `index` counts the grabbing hands in the order they took hold; one hand holds at a time.
  void Ungrab(int index = 0);

  bool isGrabbed() const { return grabber_.valid(); }
  Interactor* grabbingInteractor() const { return grabber_.tryGet(); }
  bool isTouched() const;
  // The rigid body that carries the object: the nearest one on its node or above; null if none.
  Body* body() const;
  // The zone the object sits in, if any.
  SnapZone* snapZone() const { return zone_.tryGet(); }

  void OnDisable() override;
  void OnDestroy() override;
  void OnPhysicsStep() override;

 private:
  friend class Interactor;
  friend class SnapZone;
  // Called by the hand.
  void BeginGrab(Interactor& hand);
  void EndGrab(Interactor& hand, const Vec3& handVelocity);
  void Follow(Interactor& hand);  // every frame while held
  void BeginTouch(Interactor& hand);
  void EndTouch(Interactor& hand);
  void Detach();  // lets go of every hand
  Vec3 TargetPosition(const Interactor& hand) const;
  Quat TargetRotation(const Interactor& hand) const;

  Ref<Interactor> grabber_;
  std::vector<Ref<Interactor>> touching_;
  Ref<SnapZone> zone_;
  Ref<Node> heldParent_;  // the parent at the grab: re-parenting lets go
  Ref<Body> carried_;     // the body the physics carries while held
  GrabMover* mover_ = nullptr;
  // The carried node (the body's, else this one) in the hand's space at the grab.
  Vec3 offsetPos_{0};
  Quat offsetRot_{1, 0, 0, 0};
  // Jointed bodies turn about their anchor: the hand's grip point in the hand's space.
  bool pivoted_ = false;
  Vec3 pivot_{0};
  Vec3 gripLocal_{0};  // grip point in the carried node's space
  bool hadGravity_ = true;
};

}  // namespace mw
