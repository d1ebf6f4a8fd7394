#pragma once
// A place that takes one named part: when the part is let go inside the zone's trigger, or
// within `snapDistance` of its snap point, it glides into place there and stays, kinematic.
// Grabbing the part out again lets it go where it is; Unsnap lets it go in its place, a glide
// still under way ending there first (a step that ends on a snap and unsnaps its zones at once
// leaves the part laid in its outline, not short of it). The zone keeps its part when
// either loses its colliders, and a hidden or unsnapped zone leaves the part visible where it is.
//
//   - type: SnapZone
//     part: Workshop/Bench/Pipe        # the part's Interactable
//     snapPoint: ~                     # default: the zone's own object
#include "engine/animation/tween.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class Interactable;
class Interactor;

class SnapZone : public Component {
  MW_TYPE(SnapZone, Component)
 public:
  Ref<Interactable> part;
  MW_FIELD(part)
  Ref<Node> snapPoint;
  MW_FIELD(snapPoint)
  float snapDistance = 0.12f;  // metres from the snap point that still count as inside
  MW_FIELD(snapDistance)
  float glideSeconds = 0.25f;
  MW_FIELD(glideSeconds)

  // With the part's object.
  SceneEvent<Ref<Node>> Snapped;
  MW_FIELD(Snapped)
  SceneEvent<Ref<Node>> Unsnapped;
  MW_FIELD(Unsnapped)
  // The part came within the zone's trigger, or left it, while not snapped.
  SceneEvent<Ref<Node>> Entered;
  MW_FIELD(Entered)
  SceneEvent<Ref<Node>> Exited;
  MW_FIELD(Exited)

  // Puts the part in place at once (out of a hand that holds it); nothing if it is already here.
  void Snap();
  MW_ACTION(Snap)
  // Lets the part go in its place, kinematic; nothing when the zone is empty.
  void Unsnap();
  MW_ACTION(Unsnap)

  Node* snappedObject() const;
  bool isSnapped() const { return snappedObject() != nullptr; }
  // The part is inside the zone's trigger now.
  bool partInside() const { return inside_ > 0; }

  void OnStart() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;

 private:
  void OnPartGrabbed(Ref<Interactor> hand);
  void OnPartReleased(Ref<Interactor> hand);
  void Place(bool glide);
  // Lets go of the part: in its place, or where it is (a hand takes it out mid-glide).
  void LetGo(bool inPlace);
  void Listen();
  bool IsPart(Collider& c) const;
  Node& target() const;

  Ref<Interactable> snapped_;
  Ref<Interactable> listening_;
  int inside_ = 0;
  TweenHandle glideMove_, glideTurn_;
};

}  // namespace mw
