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
#include <deque>

#include "engine/xr/input.h"

namespace mw {

class ScriptedInput : public InputSource {
 public:
  // Standing at the tracking origin, looking along +Z, hands in front at waist height.
  ScriptedInput();

  InputSample state;
  std::deque<InputSample> queued;

  void SetHead(const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0));
  void SetHand(Hand h, const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0));
  void SetKey(Key k, bool held) { state.keys[KeyIndex(k)] = held; }
  void Type(std::string_view text) { state.text += text; }
  void Queue(const InputSample& s) { queued.push_back(s); }

  std::string_view name() const override { return "scripted"; }
  void Sample(const InputContext& ctx, InputSample& out) override;
};

}  // namespace mw
