#pragma once
// The grab and touch relay of an interactable object, with its return to where it came from
// when dropped (below 0.1 m, or into an out-of-reach volume while nobody holds it).
#include "core/object_highlighter.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/toolkit/interactable.h"
#include "interaction/hand_types.h"

namespace mw {

class BaseInteractable : public Component {
  MW_TYPE(BaseInteractable, Component)
 public:
  Event<> OnGrabbed;
  Event<> OnUngrabbed;
  Event<> OnTouched;
  Event<> OnUntouched;
  Event<BaseInteractable*> ResetEvent;     // at the very end of a reset
  Event<BaseInteractable*> PreResetEvent;  // at its start, before the object moves

  Ref<ObjectHighlighter> highlighter;
  // Whatever content gives is replaced at creation by the first Interactable of the object.
  Ref<Interactable> interactableObj;
  MW_FIELD(interactableObj)

  GrabHandAnim grabHandAnim() const { return _grabHandAnim; }
  bool IsResetting() const { return _isResetting; }
  bool DoReset() const { return _doReset; }
  void SetDoReset(bool on) { _doReset = on; }
  const Vec3& InitialPos() const { return _initialPos; }
  const Quat& InitialRot() const { return _initialRot; }
  Node* ResetLocation() const { return _resetLocation.tryGet(); }
  void SetResetLocation(Node* n) { _resetLocation = Ref<Node>(n); }
  void SetOriginalParent(Ref<Node> parent) { _originalParent = parent; }
  MW_ACTION(SetOriginalParent)

  // Starts a reset check unless resets are off or one is running.
  virtual void Dropped();
  MW_ACTION(Dropped)
  // Back to the starting pose (or the reset point), kinematic, with gravity on.
  void SetToOriginalPosition();
  MW_ACTION(SetToOriginalPosition)

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  virtual Routine HandleResetT();

 private:
  Routine ResetCheck();
  void StopBody();

  GrabHandAnim _grabHandAnim = GrabHandAnim::GrabGeneric;
  MW_FIELD(_grabHandAnim)
  Vec3 _initialPos{0};
  Quat _initialRot{1, 0, 0, 0};
  Vec3 _initialWorldPosition{0};
  Quat _initialWorldRotation{1, 0, 0, 0};
  Ref<Node> _originalParent;
  Vec3 _initialScale{1};
  bool _isResetting = false;
  Ref<Node> _resetLocation;
  MW_FIELD(_resetLocation)
  float _resetDelay = 0.5f;
  MW_FIELD(_resetDelay)
  bool _doReset = true;
  MW_FIELD(_doReset)
};

// A volume beyond reach: a loose object that falls into it is put back.
class OutOfReachTrigger : public Component {
  MW_TYPE(OutOfReachTrigger, Component)
 public:
  std::vector<Ref<BaseInteractable>> ignoreInteractables;
  MW_FIELD(ignoreInteractables)
  void OnTriggerEnter(Collider& other) override;
};

// A test aid: says "yuss" for a component whose object is tagged "Cloth".
class CheckGrabbed : public Component {
  MW_TYPE(CheckGrabbed, Component)
 public:
  void checkGrabbed(Ref<Component> c);
  MW_ACTION(checkGrabbed)
};

}  // namespace mw
