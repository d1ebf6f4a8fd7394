/*
 * Moves a rig so that its head, or its origin without one, comes to stand on a point. The public
 * calls end in Move, which turns the rig if asked, shifts it, informs the player body and the XR
 * input, and raises an event before and after.
 */
#include "engine/toolkit/teleporter.h"

#include <cmath>

#include "engine/scene/node.h"
#include "engine/toolkit/locomotion.h"
#include "engine/xr/input.h"

namespace mw {

float HeadingOf(const Quat& q) {
  Vec3 f = q * Vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

Node* RigTeleporter::rigNode() const { return rig.valid() ? rig.raw() : node().root(); }

void RigTeleporter::Teleport(Ref<Node> target) {
  float h = HeadingOf(target->rotation());
  Move(target->position(), applyRotation ? &h : nullptr);
}

void RigTeleporter::TeleportToPosition(Ref<Node> target) { Move(target->position(), nullptr); }
void RigTeleporter::TeleportTo(const Vec3& position) { Move(position, nullptr); }
void RigTeleporter::TeleportTo(const Vec3& position, float heading) { Move(position, &heading); }

void RigTeleporter::Move(const Vec3& position, const float* heading) {
  Node* r = rigNode();
  Ref<RigTeleporter> self(this);
  Teleporting.Raise();
  // A listener of Teleporting may have destroyed this component.
  if (!self.valid()) return;
  if (heading) {
    // Turn the play area so that the head looks along the heading, about the head.
    float now = head.valid() ? HeadingOf(head->rotation()) : HeadingOf(r->rotation());
    Vec3 pivot = head.valid() ? head->position() : r->position();
    // A head at 30 degrees sent to 90 turns the rig by 60, about the head so that it stays put.
    Quat turn = AngleAxis(*heading - now, Vec3(0, 1, 0));
    r->SetPosition(pivot + turn * (r->position() - pivot));
    r->SetRotation(glm::normalize(turn * r->rotation()));
  }
  // Read after the turn, which changes it. A head 0.5 m along x from the origin and a target at x
  // = 3 put the rig at 2.5; the height is not offset, so the floor lands on the target.
  Vec3 offset = head.valid() ? head->position() - r->position() : Vec3(0);
  r->SetPosition(Vec3(position.x - offset.x, position.y, position.z - offset.z));
  if (auto* body = r->GetComponentInChildren<PlayerBody>()) body->Landed();
  if (auto* in = world().Find<XrInput>(); in && in->origin() && in->origin()->IsChildOf(r)) in->NoteTeleport();
  Teleported.Raise();
}

}  // namespace mw

MW_REGISTER(mw::RigTeleporter)
