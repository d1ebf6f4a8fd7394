#pragma once
// A hand that touches and grabs Interactables: it touches the nearest one within `reach` of its
// node, grabs it when the grip goes down and lets go when the grip comes up.
#include <deque>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"
#include "engine/xr/input.h"

namespace mw {

class Interactable;

class Interactor : public Component {
  MW_TYPE(Interactor, Component)
 public:
  Hand hand = Hand::Right;
  MW_FIELD(hand)
  float reach = 0.08f;  // metres around the node
  MW_FIELD(reach)

  Event<Interactable*> Grabbed;
  Event<Interactable*> Ungrabbed;
  Event<Interactable*> Touched;
  Event<Interactable*> Untouched;

  Interactable* grabbedObject() const { return held_.tryGet(); }
  Interactable* touchedObject() const { return touched_.tryGet(); }
  bool isGrabbing() const { return held_.valid(); }
  // Lets go of what the hand holds, with the release events; nothing when it holds nothing.
  // The grip must be pressed anew to grab again.
  void ForceRelease();
  MW_ACTION(ForceRelease)
  // Takes hold of an object within reach or not (a tool put straight into the hand).
  void Grab(Interactable& target);

  // The hand's speed over the last frames, metres a second.
  Vec3 velocity() const;

  void OnDisable() override;
  void OnUpdate() override;

 private:
  friend class Interactable;
  void Release(const Vec3& throwVelocity);
  void UpdateTouch();
  Interactable* Nearest(bool forGrab) const;

  Ref<Interactable> held_;
  Ref<Interactable> touched_;
  struct Sample {
    Vec3 position;
    double time;
  };
  std::deque<Sample> track_;
};

}  // namespace mw
