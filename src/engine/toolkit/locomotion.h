#pragma once
// Thumb-stick locomotion and the player's body.
//
// AxisLocomotion slides the rig where the head looks (Slide), or turns it about the head in
// steps when the stick is pushed to a side (SnapRotate). PlayerBody keeps the feet on the floor
// where they stand, steps up what is no higher than a stair, falls down what is lower, and stops
// sliding at walls. The feet stay put while the head leans out from them no further than a
// person leans, and come along behind a head that goes further: a trainee who leans over an
// opening stands on its edge. A floor switched off under the feet is stood on where it was
// until they step off it: the trainee's own floor has not gone, nor what is drawn of it.
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/xr/input.h"

namespace mw {

class PlayerBody : public Component {
  MW_TYPE(PlayerBody, Component)
 public:
  Ref<Node> rig;  // the origin that moves; default: the root of the body's object
  MW_FIELD(rig)
  Ref<Node> head;
  MW_FIELD(head)
  float radius = 0.25f;  // metres kept from walls
  MW_FIELD(radius)
  float stepHeight = 0.35f;
  MW_FIELD(stepHeight)

  // Moves the rig along the floor by `delta` (its vertical part is ignored), stopping short of
  // walls and sliding along them. Returns how far it went. The feet go along.
  Vec3 Move(const Vec3& delta);
  // A teleport put the rig down: no fall is in progress, and the feet are under the head.
  void Landed() {
    fallSpeed_ = 0;
    feetSeen_ = false;
    ground_ = nullptr;
    held_ = false;
  }
  bool falling() const { return fallSpeed_ > 0; }
  // Where the feet stand, in the world (at the rig's height).
  Vec3 feet() const;

  // How far the head reaches out across the floor from the feet before they take a step.
  static constexpr float kLean = 0.45f;

  void OnUpdate() override;
  void OnEnable() override {
    headSeen_ = feetSeen_ = held_ = false;
    ground_ = nullptr;
  }

 private:
  Node* rigNode() const;
  Vec3 headPosition() const;
  // The nearest solid along a ray that is not the player or what the player holds; with
  // `fixedOnly`, not anything that can be picked up either.
  bool Cast(const Vec3& from, const Vec3& dir, float length, float& distance, Vec3& normal, bool fixedOnly = false,
            Collider** hit = nullptr) const;
  // Whether the floor the feet stood on was switched off under them, and they have not stepped
  // off it since.
  bool GroundGoneUnder(const Vec3& feet);
  Vec3 Clip(const Vec3& at, const Vec3& delta, Vec3* wall) const;
  // A step taken in the room carries the head through no wall: the play area goes back by what
  // the wall holds.
  void HoldHeadAtWalls();
  // The feet follow a head that leans out further than kLean, as far as it went beyond.
  void FollowHead();
  float fallSpeed_ = 0;
  bool feetSeen_ = false;
  Vec3 feetInRig_{0};     // the feet's place in the play area, across the floor
  Ref<Collider> ground_;  // what the feet last stood on
  bool held_ = false;     // standing where a floor was switched off, at heldAt_
  Vec3 heldAt_{0};
  bool headSeen_ = false;
  Vec3 headInRig_{0};  // the head's place in the play area, the frame before
};

enum class LocomotionMode { Slide, SnapRotate };

class AxisLocomotion : public Component {
  MW_TYPE(AxisLocomotion, Component)
 public:
  LocomotionMode mode = LocomotionMode::Slide;
  MW_FIELD(mode)
  Hand hand = Hand::Left;
  MW_FIELD(hand)
  Ref<Node> rig;  // default: the root of this object
  MW_FIELD(rig)
  Ref<Node> head;
  MW_FIELD(head)
  Ref<PlayerBody> body;  // while active, slides go through it
  MW_FIELD(body)
  float speed = 1.5f;  // metres a second at full tilt
  MW_FIELD(speed)
  float snapAngle = 45;  // degrees a turn
  MW_FIELD(snapAngle)
  float deadzone = 0.15f;
  MW_FIELD(deadzone)
  float snapThreshold = 0.75f;  // how far to a side the stick turns the rig
  MW_FIELD(snapThreshold)

  void OnUpdate() override;

 private:
  Node* rigNode() const;
  bool armed_ = true;
};

}  // namespace mw
