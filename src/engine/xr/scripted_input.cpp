#include "engine/xr/scripted_input.h"

namespace mw {

ScriptedInput::ScriptedInput() {
  SetHead({0, 1.7f, 0});
  SetHand(Hand::Left, {-0.2f, 1.1f, 0.3f});
  SetHand(Hand::Right, {0.2f, 1.1f, 0.3f});
}

void ScriptedInput::SetHead(const Vec3& position, const Quat& rotation) { state.head = {position, rotation, true}; }

void ScriptedInput::SetHand(Hand h, const Vec3& position, const Quat& rotation) {
  HandSample& s = state.hand(h);
  s.pose = {position, rotation, true};
  s.aim = s.pose;
}

void ScriptedInput::Sample(const InputContext&, InputSample& out) {
  if (!queued.empty()) {
    state = std::move(queued.front());
    queued.pop_front();
  }
  out = state;
  state.text.clear();  // typed once
}

}  // namespace mw
