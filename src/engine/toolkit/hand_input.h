#pragma once
// What the toolkit reads from the head and the two controllers, one state per frame. A source
// (the headset, the desktop window, a test's scripted hands) writes `Feed()`; the input phase
// of each frame takes it, works out presses and releases, and moves the tracked nodes.
//
//   auto& in = world.Get<HandInput>();
//   in.Feed().hand(Hand::Right).grip = 1;        // held from the next frame on
//   if (in.hand(Hand::Right).grip.pressed) ...   // went down this frame
//
// Poses are in tracking space: the floor of the play area, metres, +Y up, +Z forward. A tracked
// node (PoseFollower) is a child of the rig's origin, so moving the rig moves the play area.
#include <array>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

enum class Hand { Left = 0, Right = 1 };
inline constexpr int HandIndex(Hand h) { return static_cast<int>(h); }

// One controller as a source reports it. Analog values run 0..1; the stick -1..1, +Y away.
struct HandControls {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float grip = 0;
  float trigger = 0;
  bool primary = false;
  Vec2 stick{0};
};

struct InputFrame {
  Vec3 headPosition{0, 1.7f, 0};
  Quat headRotation{1, 0, 0, 0};
  std::array<HandControls, 2> hands{};
  HandControls& hand(Hand h) { return hands[HandIndex(h)]; }
  const HandControls& hand(Hand h) const { return hands[HandIndex(h)]; }
};

struct ButtonEdge {
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

// A controller as game code reads it in the current frame.
struct HandReading {
  HandControls now;
  ButtonEdge grip, trigger, primary;
};

class PoseFollower;

class HandInput : public WorldSystem {
 public:
  // An analog grip or trigger counts as pressed from kPressAt and as released below kReleaseAt,
  // so a value hovering at one threshold does not chatter.
  static constexpr float kPressAt = 0.55f;
  static constexpr float kReleaseAt = 0.35f;

  explicit HandInput(World&) {}

  // What the next frames read, until changed.
  InputFrame& Feed() { return feed_; }

  const HandReading& hand(Hand h) const { return hands_[HandIndex(h)]; }
  const InputFrame& frame() const { return frame_; }

  void Input() override;
  void Shutdown() override { followers_.clear(); }

  void Track(PoseFollower* f);
  void Untrack(PoseFollower* f);

 private:
  InputFrame feed_, frame_;
  std::array<HandReading, 2> hands_{};
  std::vector<PoseFollower*> followers_;
};

enum class TrackedSource { Head, LeftHand, RightHand };

// Puts its node where the head or a hand is, in its parent's space (the rig's origin).
class PoseFollower : public Component {
  MW_TYPE(PoseFollower, Component)
 public:
  TrackedSource source = TrackedSource::Head;
  MW_FIELD(source)

  void OnEnable() override;
  void OnDisable() override;
  // Moves the node to the frame's pose of its source.
  void Follow(const InputFrame& f);
};

}  // namespace mw
