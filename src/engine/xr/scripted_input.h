#pragma once
// Input written by a script: tests, and the scripted trainee, which moves its head and hands at
// human speed and presses what a person would.
//
//   auto* script = world.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
//   script->SetHand(Hand::Right, {0.2f, 1.2f, 0.4f});
//   script->state.hand(Hand::Right).grip = 1;   // held from the next frame on
//   script->Type("AB12");                       // typed in the next frame only
//   world.Tick(dt);
//
// `state` is repeated every frame until changed; frames queued with Queue() come first, one a
// frame, each also becoming the repeated state.
//
// With `limits` set, every frame's poses are held to a person's body as they enter the world
// (reach, speeds, and no walking into what stops the desktop body: a table, a railing, a wall):
// the first frame that breaks one is kept in `breach` ("at 12.35 s: the right hand 1.02 m from
// the head, at (0.41, 1.20, 0.95)"), and the frames go on as written.
#include <deque>
#include <optional>
#include <string>

#include "engine/xr/input.h"

namespace mw {

// What a person's body allows, in tracking space.
struct BodyLimits {
  float reach = 0.9f;      // metres from the head to either hand
  float handSpeed = 2.0f;  // metres a second
  float turnSpeed = 120;   // degrees a second, the head
  float walkSpeed = 1.4f;  // metres a second, the head
  bool walls = true;       // the body does not walk into what stops it (BodyObstacles)
};

class ScriptedInput : public InputSource {
 public:
  // Standing at the tracking origin, looking along +Z, hands in front at waist height.
  ScriptedInput();

  InputSample state;
  std::deque<InputSample> queued;
  std::optional<BodyLimits> limits;
  std::string breach;  // the first frame past `limits`, with when and where; empty while none

  void SetHead(const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0));
  void SetHand(Hand h, const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0));
  void SetKey(Key k, bool held) { state.keys[KeyIndex(k)] = held; }
  void Type(std::string_view text) { state.text += text; }
  void Queue(const InputSample& s) { queued.push_back(s); }

  std::string_view name() const override { return "scripted"; }
  void Sample(const InputContext& ctx, InputSample& out) override;

 private:
  // The first limit `next` breaks after `last`, `dt` seconds before it; empty when none.
  std::string Breach(const InputSample& next, const InputContext& ctx) const;

  std::optional<InputSample> last_;  // the frame before, for speeds
};

}  // namespace mw
