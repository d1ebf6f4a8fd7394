/*
 * Runs one hand's touching and grabbing from frame to frame. Each update records the hand's
 * position, moves or drops the held object, refreshes the touch and only then reads the grip, so a
 * touch that starts in the same frame as a grab is reported first. Grabs go through Grab and
 * releases through Release, which keep the hand, the object and XrInput's held node in step.
 */
#include "engine/toolkit/interactor.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"

namespace mw {

// Content names a hand as Left or Right.
MW_ENUM_NAMES(Hand, {"Left", 0}, {"Right", 1})

namespace {
constexpr size_t kTrackedFrames = 5;
}

Vec3 Interactor::velocity() const {
  // Speed needs a span of time, so a hand that has just appeared has none.
  if (track_.size() < 2) return Vec3(0);
  double dt = track_.back().time - track_.front().time;
  if (dt <= 0) return Vec3(0);
  return (track_.back().position - track_.front().position) / static_cast<float>(dt);
}

Interactable* Interactor::Nearest(bool forGrab) const {
  auto* physics = world().Find<PhysicsWorld>();
  if (!physics) return nullptr;
  const Vec3 at = node().position();
  Interactable* best = nullptr;
  float bestDistance = 0;
  for (Collider* c : physics->CollidersInSphere(at, reach)) {
    if (!c->isActiveAndEnabled()) continue;
    // The collider may sit on a child of the object. Distance is taken to the collider's node, so
    // an object with several parts counts by its nearest one.
    auto* it = c->node().GetComponentInParent<Interactable>();
    if (!it || !it->isActiveAndEnabled()) continue;
    if (forGrab ? !it->isGrabbable : !it->isTouchable) continue;
    float d = glm::length(c->node().position() - at);
    if (!best || d < bestDistance) {
      best = it;
      bestDistance = d;
    }
  }
  return best;
}

void Interactor::UpdateTouch() {
  // A hand touches what it holds and nothing else: passing another object with it in hand does
  // not end the touch of what it carries.
  Interactable* held = held_.tryGet();
  Interactable* now = held ? (held->isTouchable ? held : nullptr) : Nearest(false);
  Interactable* was = touched_.tryGet();
  if (now == was) return;
  touched_.reset();
  if (was) was->EndTouch(*this);
  // Checked again because an Untouched listener may have switched off the object or this hand.
  if (now && now->isActiveAndEnabled() && isActiveAndEnabled()) {
    touched_ = Ref<Interactable>(now);
    now->BeginTouch(*this);
  }
}

void Interactor::OnUpdate() {
  // Sampled first, so a throw later in this update includes the newest position.
  track_.push_back({node().position(), world().time()});
  while (track_.size() > kTrackedFrames) track_.pop_front();

  if (Interactable* h = held_.tryGet()) {
    // Put somewhere else by a script: the hand lets go.
    if (h->node().parent() != h->heldParent_.raw() || h->node().destroyed()) {
      Release(Vec3(0));
    } else {
      h->Follow(*this);
    }
  } else if (!held_.empty()) {
    // The held object no longer exists, so there is nobody to call EndGrab on; only the hand's
    // side is cleared.
    held_.reset();
    world().Get<XrInput>().SetHeld(hand, nullptr);
  }
  UpdateTouch();

  const HandState& in = world().Get<XrInput>().hand(hand);
  if (in.grip.released && held_.valid()) Release(velocity());
  if (in.grip.pressed && !held_.valid()) {
    if (Interactable* target = Nearest(true)) Grab(*target);
  }
}

void Interactor::Grab(Interactable& target) {
  if (!target.isActiveAndEnabled() || !isActiveAndEnabled()) return;
  if (held_.valid()) ForceRelease();
  // One hand holds at a time, so the other lets go before this one takes over.
  if (Interactor* other = target.grabbingInteractor()) other->ForceRelease();
  if (target.isGrabbed() || held_.valid()) return;  // a release listener took it elsewhere
  // Set before BeginGrab, so that a Grabbed listener calling ForceRelease finds something to
  // release.
  held_ = Ref<Interactable>(&target);
  world().Get<XrInput>().SetHeld(hand, &target.node());
  target.BeginGrab(*this);
}

void Interactor::Release(const Vec3& throwVelocity) {
  Interactable* h = held_.tryGet();
  // Cleared before EndGrab raises its events, so a nested ForceRelease does not release the object
  // twice.
  held_.reset();
  world().Get<XrInput>().SetHeld(hand, nullptr);
  if (h) h->EndGrab(*this, throwVelocity);
}

void Interactor::ForceRelease() { Release(Vec3(0)); }

void Interactor::OnDisable() {
  ForceRelease();
  if (Interactable* t = touched_.tryGet()) {
    touched_.reset();
    t->EndTouch(*this);
  }
  // Old samples would otherwise count towards the speed once the hand is switched on again.
  track_.clear();
}

}  // namespace mw

MW_REGISTER(mw::Interactor)
