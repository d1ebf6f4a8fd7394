#pragma once
// Moves a rig so that the head stands over a target: an object, a transform or a position,
// turned to the target's heading where asked. The rig's origin (the floor of the play area)
// moves; the head keeps its place within the play area. It works whether or not its own object
// is active, and reports each teleport before it returns.
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"

namespace mw {

class PlayerBody;

class RigTeleporter : public Component {
  MW_TYPE(RigTeleporter, Component)
 public:
  Ref<Node> rig;  // the origin that moves; default: the root of the teleporter's object
  MW_FIELD(rig)
  Ref<Node> head;  // the tracked head; default: none (the origin itself stands on the target)
  MW_FIELD(head)
  bool applyRotation = true;  // a target object's heading turns the rig with it
  MW_FIELD(applyRotation)

  Event<> Teleporting;  // before the rig moves
  Event<> Teleported;   // after

  // To the target's position, and its heading when applyRotation is set.
  void Teleport(Ref<Node> target);
  MW_ACTION(Teleport)
  // To the target's position only.
  void TeleportToPosition(Ref<Node> target);
  MW_ACTION(TeleportToPosition)
  void TeleportTo(const Vec3& position);
  // To a position, facing `heading` (degrees about the vertical).
  void TeleportTo(const Vec3& position, float heading);

  Node* rigNode() const;

 private:
  void Move(const Vec3& position, const float* heading);
};

// Degrees about the vertical of a rotation's forward axis (0: +Z, 90: +X).
float HeadingOf(const Quat& q);

}  // namespace mw
