/*
 * Takes the fed input once a frame, works out button edges for both hands, then poses the tracked
 * nodes. Followers join on enable and leave on disable.
 */
#include "engine/toolkit/hand_input.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace mw {

MW_ENUM_NAMES(Hand, {"Left", 0}, {"Right", 1})
MW_ENUM_NAMES(TrackedSource, {"Head", 0}, {"LeftHand", 1}, {"RightHand", 2})

namespace {
void Edge(ButtonEdge& b, bool held) {
  // Both edges compare with the previous held, so held is written last.
  b.pressed = held && !b.held;
  b.released = !held && b.held;
  b.held = held;
}
// A grip at 0.45 stays held if it was held, but does not become pressed if it was not.
void Analog(ButtonEdge& b, float v) { Edge(b, b.held ? v >= HandInput::kReleaseAt : v >= HandInput::kPressAt); }
}  // namespace

void HandInput::Input() {
  frame_ = feed_;
  for (int i = 0; i < 2; ++i) {
    HandReading& r = hands_[i];
    r.now = frame_.hands[i];
    Analog(r.grip, r.now.grip);
    Analog(r.trigger, r.now.trigger);
    Edge(r.primary, r.now.primary);
  }
  // Walks a copy because following may change the list; the lookup skips a follower that was
  // removed meanwhile, before its pointer is used.
  auto list = followers_;
  for (PoseFollower* f : list)
    if (std::find(followers_.begin(), followers_.end(), f) != followers_.end()) f->Follow(frame_);
}

void HandInput::Track(PoseFollower* f) {
  if (std::find(followers_.begin(), followers_.end(), f) == followers_.end()) followers_.push_back(f);
}
void HandInput::Untrack(PoseFollower* f) { std::erase(followers_, f); }

void PoseFollower::OnEnable() {
  world().Get<HandInput>().Track(this);
  // Takes the current pose at once instead of waiting for the next input phase.
  Follow(world().Get<HandInput>().frame());
}
void PoseFollower::OnDisable() {
  // Find, unlike Get, does not create the service just to leave it.
  if (auto* in = world().Find<HandInput>()) in->Untrack(this);
}

void PoseFollower::Follow(const InputFrame& f) {
  Vec3 p;
  Quat q;
  switch (source) {
    case TrackedSource::Head:
      p = f.headPosition;
      q = f.headRotation;
      break;
    case TrackedSource::LeftHand:
      p = f.hand(Hand::Left).position;
      q = f.hand(Hand::Left).rotation;
      break;
    case TrackedSource::RightHand:
      p = f.hand(Hand::Right).position;
      q = f.hand(Hand::Right).rotation;
      break;
  }
  node().SetLocalPosition(p);
  node().SetLocalRotation(q);
}

}  // namespace mw
