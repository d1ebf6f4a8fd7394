/*
 * Plays the object's side of touching and grabbing, driven by the Interactor. At a grab it settles
 * on one of three ways to move: a GrabMover on the node takes over, a rigid body is steered by
 * velocities in each physics step, or the node simply copies the hand's pose each frame. The
 * offsets taken at the grab are what the later target poses are built from. Letting go from this
 * side runs through the hand, which clears its own state and then calls back to end the grab.
 * Events go out on the object first and then on the hand.
 */
#include "engine/toolkit/interactable.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/object_relations.h"

namespace mw {

namespace {
constexpr float kMaxTurnRate = 40;  // radians a second

Vec3 Clamped(const Vec3& v, float max) {
  float l = glm::length(v);
  return l > max ? v * (max / l) : v;
}

// The turn from `from` to `to` as a rotation vector (axis times radians), the short way.
Vec3 TurnBetween(const Quat& from, const Quat& to) {
  Quat d = to * glm::inverse(from);
  // A quaternion and its negative are the same rotation, and w >= 0 picks the one of at most half
  // a turn. A 270 degree turn has w = -0.707; negated, it gives 90 degrees the other way.
  if (d.w < 0) d = -d;
  float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // With almost no turn there is no axis to divide out.
  if (s < 1e-6f) return Vec3(0);
  float angle = 2 * std::atan2(s, d.w);
  return Vec3(d.x, d.y, d.z) / s * angle;
}
}  // namespace

Body* Interactable::body() const { return node().GetComponentInParent<Body>(); }

bool Interactable::isTouched() const {
  // A destroyed hand can leave its entry in the list, so a non-empty list alone does not mean
  // touched.
  return std::any_of(touching_.begin(), touching_.end(), [](const Ref<Interactor>& r) { return r.valid(); });
}

void Interactable::SetGrabbable(bool on) {
  isGrabbable = on;
  if (!on) Ungrab();
}

void Interactable::SetTouchable(bool on) {
  isTouchable = on;
  if (on) return;
  // Works on a copy because EndTouch erases from touching_. The hand's touched_ is cleared first,
  // so its next UpdateTouch does not see this object as still touched.
  for (auto& r : std::vector<Ref<Interactor>>(touching_)) {
    Interactor* h = r.tryGet();
    if (!h) continue;
    if (h->touched_ == this) h->touched_.reset();
    EndTouch(*h);
  }
}

void Interactable::Ungrab(int index) {
  if (index != 0) return;
  // Goes through the hand so that its held_ is cleared too; the hand then calls EndGrab with no
  // throw.
  if (Interactor* h = grabber_.tryGet()) h->ForceRelease();
}

void Interactable::Detach() {
  Ungrab();
  for (auto& r : std::vector<Ref<Interactor>>(touching_)) {
    Interactor* h = r.tryGet();
    if (!h) continue;
    if (h->touched_ == this) h->touched_.reset();
    EndTouch(*h);
  }
}

void Interactable::OnDisable() { Detach(); }
void Interactable::OnDestroy() { Detach(); }

void Interactable::BeginTouch(Interactor& hand) {
  touching_.push_back(Ref<Interactor>(&hand));
  // A listener may destroy this object, so the weak reference is checked before the hand's event
  // passes `this` on.
  Ref<Interactable> self(this);
  Touched.Raise(Ref<Interactor>(&hand));
  if (self.valid()) hand.Touched.Raise(this);
}

void Interactable::EndTouch(Interactor& hand) {
  auto it = std::find(touching_.begin(), touching_.end(), Ref<Interactor>(&hand));
  // A touch that has already ended raises no second Untouched.
  if (it == touching_.end()) return;
  touching_.erase(it);
  Ref<Interactable> self(this);
  Untouched.Raise(Ref<Interactor>(&hand));
  if (self.valid()) hand.Untouched.Raise(this);
}

void Interactable::BeginGrab(Interactor& hand) {
  grabber_ = Ref<Interactor>(&hand);
  heldParent_ = Ref<Node>(node().parent());
  mover_ = nullptr;
  for (auto& c : node().components())
    if (auto* m = dynamic_cast<GrabMover*>(c.get())) {
      mover_ = m;
      break;
    }
  pivoted_ = false;
  if (mover_) {
    mover_->BeginHold(hand);
  } else {
    Body* b = body();
    carried_ = Ref<Body>(b);
    Node& moved = b ? b->node() : node();
    // Held by an orientation handle that names this hand: the handle lies in the hand.
    Vec3 handPos = hand.node().position();
    Quat handRot = hand.node().rotation();
    Node* handle = nullptr;
    if (auto* rel = node().GetComponent<ObjectRelations>()) handle = rel->Find(&hand.node());
    if (handle) {
      Quat rel = glm::inverse(moved.rotation()) * handle->rotation();
      // InverseTransformPoint takes the scale out, and the target pose is built without scale, so
      // it is multiplied back into metres: 0.1 along a node scaled by 2 becomes 0.2.
      Vec3 relPos = moved.InverseTransformPoint(handle->position()) * moved.lossyScale();
      // Solved so that the handle's pose comes out equal to the hand's: the object's rotation is
      // the hand's times the inverse of the handle's rotation in the object, and its position
      // steps back by the handle's offset.
      offsetRot_ = glm::inverse(rel);
      offsetPos_ = -(offsetRot_ * relPos);
    } else {
      // Keeps the present pose relative to the hand, so the object does not jump when grabbed.
      offsetRot_ = glm::inverse(handRot) * moved.rotation();
      offsetPos_ = glm::inverse(handRot) * (moved.position() - handPos);
    }
    if (b) {
      hadGravity_ = b->gravity;
      // OnPhysicsStep leaves kinematic bodies alone, so the body has to be dynamic to be carried.
      if (b->isKinematic) b->SetKinematic(false);
      b->SetGravity(false);
      // A jointed body cannot go to the hand freely; it is turned about its anchor by the point
      // where it was gripped.
      if (b->node().GetComponent<Joint>()) {
        pivoted_ = true;
        gripLocal_ = moved.InverseTransformPoint(handPos);
      }
    }
  }
  Ref<Interactable> self(this);
  Grabbed.Raise(Ref<Interactor>(&hand));
  // A Grabbed listener may already have made the hand let go; then the hand reports no grab.
  if (self.valid() && grabber_ == &hand) hand.Grabbed.Raise(this);
}

void Interactable::EndGrab(Interactor& hand, const Vec3& handVelocity) {
  // The grabber is cleared before the events, so listeners find the object free.
  if (grabber_ != &hand) return;
  grabber_.reset();
  if (mover_) {
    GrabMover* m = mover_;
    mover_ = nullptr;
    m->EndHold(hand);
  }
  if (Body* b = carried_.tryGet()) {
    b->SetGravity(hadGravity_);
    // Made kinematic while held (set down by a script): it stays where it was put.
    if (!b->isKinematic) {
      // A free body leaves with the hand's velocity, capped; a jointed one stops where it is.
      b->SetVelocity(pivoted_ ? Vec3(0) : Clamped(handVelocity, maxCarrySpeed));
      if (pivoted_) b->SetAngularVelocity(Vec3(0));
    }
  }
  carried_.reset();
  Ref<Interactable> self(this);
  Ungrabbed.Raise(Ref<Interactor>(&hand));
  if (self.valid()) hand.Ungrabbed.Raise(this);
}

Vec3 Interactable::TargetPosition(const Interactor& hand) const {
  return hand.node().position() + hand.node().rotation() * offsetPos_;
}
Quat Interactable::TargetRotation(const Interactor& hand) const { return hand.node().rotation() * offsetRot_; }

void Interactable::Follow(Interactor& hand) {
  if (mover_) return mover_->Hold(hand);
  if (carried_.valid()) return;  // the physics carries it
  node().SetPositionAndRotation(TargetPosition(hand), TargetRotation(hand));
}

void Interactable::OnPhysicsStep() {
  Interactor* hand = grabber_.tryGet();
  Body* b = carried_.tryGet();
  if (!hand || !b || mover_ || b->isKinematic) return;
  const float dt = static_cast<float>(world().physicsStep());
  Node& moved = b->node();
  if (pivoted_) {
    auto* joint = moved.GetComponent<Joint>();
    Vec3 pivot = joint ? moved.TransformPoint(joint->anchor) : moved.position();
    Vec3 grip = moved.TransformPoint(gripLocal_);
    Vec3 r = grip - pivot;
    float rr = glm::dot(r, r);
    // A grip on the pivot itself has no lever arm, and the division below would blow up.
    if (rr < 1e-8f) return;
    Vec3 d = hand->node().position() - grip;
    // The turn that brings the grip to the hand within one step. With the grip 0.5 m from the
    // pivot and the hand 0.01 m to the side, that is 0.5 * 0.01 / 0.25 = 0.02 radians, or 1 radian
    // a second at a 0.02 s step.
    Vec3 w = glm::cross(r, d) / rr / dt;
    w = Clamped(w, kMaxTurnRate);
    b->SetAngularVelocity(w);
    // The centre of mass must move along its circle, or the spin would pull the pivot away from
    // its anchor.
    b->SetVelocity(glm::cross(w, b->centerOfMass() - pivot));
    return;
  }
  // The speed that closes the whole gap in one step: 0.1 m at a 0.02 s step asks for 5 m/s, while
  // 0.5 m asks for 25 and is cut to maxCarrySpeed.
  Vec3 v = (TargetPosition(*hand) - moved.position()) / dt;
  b->SetVelocity(Clamped(v, maxCarrySpeed));
  b->SetAngularVelocity(Clamped(TurnBetween(moved.rotation(), TargetRotation(*hand)) / dt, kMaxTurnRate));
}

}  // namespace mw

MW_REGISTER(mw::Interactable)
