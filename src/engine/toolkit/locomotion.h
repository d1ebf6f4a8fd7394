#pragma once
// Thumb-stick locomotion and the player's body.
//
// AxisLocomotion slides the rig where the head looks (Slide), or turns it about the head in
// steps when the stick is pushed to a side (SnapRotate). PlayerBody keeps the feet on the floor
// under the head, steps up what is no higher than a stair, falls down what is lower, and stops
// sliding at walls.
#include "engine/content/types.h"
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
  // walls and sliding along them. Returns how far it went.
  Vec3 Move(const Vec3& delta);
  // A teleport put the rig down: no fall is in progress.
  void Landed() { fallSpeed_ = 0; }
  bool falling() const { return fallSpeed_ > 0; }

  void OnUpdate() override;
  void OnEnable() override { headSeen_ = false; }

 private:
  Node* rigNode() const;
  Vec3 headPosition() const;
  // The nearest solid along a ray that is not the player or what the player holds; with
  // `fixedOnly`, not anything that can be picked up either.
  bool Cast(const Vec3& from, const Vec3& dir, float length, float& distance, Vec3& normal,
            bool fixedOnly = false) const;
  Vec3 Clip(const Vec3& at, const Vec3& delta, Vec3* wall) const;
  // A step taken in the room carries the head through no wall: the play area goes back by what
  // the wall holds.
  void HoldHeadAtWalls();
  float fallSpeed_ = 0;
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
