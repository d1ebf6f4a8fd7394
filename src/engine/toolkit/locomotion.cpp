#include "engine/toolkit/locomotion.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"

namespace mw {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kKneeAbove = 0.05f;  // above the step height: the lowest ray that meets walls
constexpr float kChest = 1.2f;       // metres above the feet
constexpr float kHeadRadius = 0.1f;  // how close the head comes to a wall
Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0, v.z); }
}  // namespace

// ---- PlayerBody ----

Node* PlayerBody::rigNode() const { return rig.valid() ? rig.raw() : node().root(); }

Vec3 PlayerBody::headPosition() const { return head.valid() ? head->position() : rigNode()->position(); }

bool PlayerBody::Cast(const Vec3& from, const Vec3& dir, float length, float& distance, Vec3& normal, bool fixedOnly,
                      Collider** hit) const {
  auto* physics = world().Find<PhysicsWorld>();
  if (!physics) return false;
  Node* r = rigNode();
  for (const RayHit& h : physics->CastRayAll(from, dir, length)) {
    Node& n = h.collider->node();
    if (n.IsChildOf(r)) continue;
    if (auto* it = n.GetComponentInParent<Interactable>(); it && (fixedOnly || it->isGrabbed())) continue;
    distance = h.distance;
    normal = h.normal;
    if (hit) *hit = h.collider;
    return true;
  }
  return false;
}

Vec3 PlayerBody::Clip(const Vec3& at, const Vec3& delta, Vec3* wall) const {
  float len = glm::length(delta);
  if (len < 1e-6f) return Vec3(0);
  Vec3 dir = delta / len;
  const float feet = rigNode()->position().y;
  float allowed = len;
  for (float h : {stepHeight + kKneeAbove, kChest}) {
    float d;
    Vec3 n;
    if (Cast(Vec3(at.x, feet + h, at.z), dir, len + radius, d, n)) {
      float a = std::max(0.0f, d - radius);
      if (a < allowed) {
        allowed = a;
        if (wall) *wall = glm::length(Flat(n)) > 0 ? glm::normalize(Flat(n)) : -dir;
      }
    }
  }
  return dir * allowed;
}

Vec3 PlayerBody::Move(const Vec3& delta) {
  Node* r = rigNode();
  Vec3 flat = Flat(delta);
  Vec3 at = Flat(headPosition());
  Vec3 wall(0);
  Vec3 moved = Clip(at, flat, &wall);
  if (wall != Vec3(0)) {
    // Slide along the wall with what is left.
    Vec3 rest = flat - moved;
    rest -= wall * glm::dot(rest, wall);
    moved += Clip(at + moved, rest, nullptr);
  }
  r->SetPosition(r->position() + moved);
  return moved;
}

void PlayerBody::HoldHeadAtWalls() {
  if (!head.valid()) return;
  Node* r = rigNode();
  const Quat turn = r->rotation();
  const Vec3 now = head->position();
  const Vec3 inRig = glm::inverse(turn) * (now - r->position());
  if (headSeen_) {
    // Only the head's own movement counts: a slide, a turn or a teleport moves the play area
    // with the head in it. What stands lower than the head (a bench, a rail) is leant over.
    const Vec3 was = r->position() + turn * headInRig_;
    const Vec3 step = Flat(now - was);
    const float len = glm::length(step);
    float d;
    Vec3 n;
    if (len > 1e-4f && Cast(Vec3(was.x, now.y, was.z), step / len, len + kHeadRadius, d, n, true)) {
      const float allowed = std::max(0.0f, d - kHeadRadius);
      if (allowed < len) r->SetPosition(r->position() - step / len * (len - allowed));
    }
  }
  headInRig_ = inRig;
  headSeen_ = true;
}

Vec3 PlayerBody::feet() const {
  const Node* r = rigNode();
  if (!feetSeen_) {
    const Vec3 h = headPosition();
    return Vec3(h.x, r->position().y, h.z);
  }
  return r->position() + r->rotation() * feetInRig_;
}

void PlayerBody::FollowHead() {
  Node* r = rigNode();
  const Vec3 inRig = Flat(glm::inverse(r->rotation()) * (headPosition() - r->position()));
  if (!feetSeen_) {
    feetInRig_ = inRig;
    feetSeen_ = true;
    return;
  }
  // Over a floor the feet stand under the head, as they always did; only a head that leans out
  // over an opening (no floor within a step under it) leaves them where they stood.
  const Vec3 h = headPosition();
  float d;
  Vec3 n;
  if (Cast(Vec3(h.x, r->position().y + stepHeight, h.z), Vec3(0, -1, 0), 2 * stepHeight, d, n, true)) {
    feetInRig_ = inRig;
    return;
  }
  const Vec3 out = inRig - feetInRig_;
  const float len = glm::length(out);
  if (len > kLean) feetInRig_ += out * ((len - kLean) / len);
}

bool PlayerBody::GroundGoneUnder(const Vec3& feet) {
  if (!ground_.raw()) return false;  // not stood on anything since put down
  const Collider* g = ground_.tryGet();
  if (g && g->isActiveAndEnabled()) return false;
  if (!held_) {
    held_ = true;
    heldAt_ = feet;
  }
  // A floor box switched off is stood on as far as it reached (what is drawn of it still is);
  // any other solid, the spot the feet stood on.
  if (const auto* box = dynamic_cast<const CollisionBox*>(g)) {
    const Vec3 in = box->node().InverseTransformPoint(feet) - box->center;
    return std::abs(in.x) <= box->size.x / 2 && std::abs(in.z) <= box->size.z / 2;
  }
  return glm::length(Flat(feet - heldAt_)) <= radius;
}

void PlayerBody::OnUpdate() {
  HoldHeadAtWalls();
  FollowHead();
  Node* r = rigNode();
  const Vec3 f = feet();
  const float feet = r->position().y;
  float d;
  Vec3 n;
  // Floors no higher than a step under the feet; nothing at all below: stay where it is. What
  // the head leans over (an opening, a bench) is not stood on, and a part the hands take is no
  // floor even under the feet.
  Collider* under = nullptr;
  if (!Cast(Vec3(f.x, feet + stepHeight, f.z), Vec3(0, -1, 0), kFarAway, d, n, true, &under)) {
    fallSpeed_ = 0;
    return;
  }
  float floor = feet + stepHeight - d;
  Vec3 p = r->position();
  if (floor >= feet - 1e-4f) {
    fallSpeed_ = 0;
    ground_ = under;
    held_ = false;
    if (floor != feet) r->SetPosition(Vec3(p.x, floor, p.z));
    return;
  }
  if (fallSpeed_ == 0 && GroundGoneUnder(f)) return;
  const float dt = static_cast<float>(world().deltaTime());
  fallSpeed_ += kGravity * dt;
  float y = feet - fallSpeed_ * dt;
  if (y <= floor) {
    y = floor;
    fallSpeed_ = 0;
  }
  r->SetPosition(Vec3(p.x, y, p.z));
}

// ---- AxisLocomotion ----

MW_ENUM_NAMES(LocomotionMode, {"Slide", 0}, {"SnapRotate", 1})

Node* AxisLocomotion::rigNode() const { return rig.valid() ? rig.raw() : node().root(); }

void AxisLocomotion::OnUpdate() {
  const Vec2 stick = world().Get<XrInput>().hand(hand).stick;
  Node* r = rigNode();
  if (mode == LocomotionMode::Slide) {
    if (glm::length(stick) < deadzone) return;
    Vec3 f = Flat(head.valid() ? head->forward() : r->forward());
    if (glm::length(f) < 1e-4f) return;
    f = glm::normalize(f);
    Vec3 right(f.z, 0, -f.x);
    Vec2 s = glm::length(stick) > 1 ? glm::normalize(stick) : stick;
    Vec3 delta = (f * s.y + right * s.x) * (speed * static_cast<float>(world().deltaTime()));
    if (PlayerBody* b = body.tryGet(); b && b->isActiveAndEnabled())
      b->Move(delta);
    else
      r->SetPosition(r->position() + delta);
    return;
  }
  float x = stick.x;
  if (std::abs(x) < deadzone) armed_ = true;
  if (!armed_ || std::abs(x) < snapThreshold) return;
  armed_ = false;
  Vec3 pivot = head.valid() ? head->position() : r->position();
  Quat turn = AngleAxis(x > 0 ? snapAngle : -snapAngle, Vec3(0, 1, 0));
  r->SetPosition(pivot + turn * (r->position() - pivot));
  r->SetRotation(glm::normalize(turn * r->rotation()));
}

}  // namespace mw

MW_REGISTER(mw::PlayerBody)
MW_REGISTER(mw::AxisLocomotion)
