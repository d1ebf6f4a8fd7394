#pragma once
// A world whose input comes from a script, and the moves that tests make with it: head and hand
// poses changed a frame at a time at a steady pace, and buttons pressed, as a trainee does.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/world.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"

namespace mw::test {

inline constexpr double kFrame = 1.0 / 60;

struct ScriptedHands {
  World w;
  World::Scope scope{w};
  ScriptedInput* script = nullptr;

  ScriptedHands() {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    script = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
  }

  HandSample& feed(Hand h) { return script->state.hand(h); }
  Pose& headPose() { return script->state.head; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& h : script->state.hands) h.aim = h.pose;  // the hands point where they are held
      w.Tick(kFrame);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
  // Moves a hand in tracking space at `speed` metres a second, a frame at a time.
  void MoveHand(Hand h, Vec3 to, float speed = 1.0f) {
    Vec3 from = feed(h).pose.position;
    int steps = std::max(1, static_cast<int>(glm::length(to - from) / speed / kFrame));
    for (int i = 1; i <= steps; ++i) {
      feed(h).pose.position = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      Frames(1);
    }
  }
  void Grip(Hand h, bool on) {
    feed(h).grip = on ? 1.0f : 0.0f;
    Frames(2);
  }
  void Trigger(Hand h, bool on) {
    feed(h).trigger = on ? 1.0f : 0.0f;
    Frames(1);
  }
  // Reaches for a point and takes hold.
  void GrabAt(Hand h, Vec3 at) {
    MoveHand(h, at);
    Grip(h, true);
  }
};

}  // namespace mw::test
