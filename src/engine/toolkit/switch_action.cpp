/*
 * Turns button presses and script calls into on/off events, both through Receive, which drops a
 * value it already holds.
 */
#include "engine/toolkit/switch_action.h"

namespace mw {

MW_ENUM_NAMES(HandButton, {"None", 0}, {"Grip", 1}, {"Trigger", 2}, {"Primary", 3})

void SwitchAction::Receive(bool value) {
  if (value == on_) return;
  on_ = value;
  ValueChanged.Raise(value);
  if (value)
    Activated.Raise();
  else
    Deactivated.Raise();
}

void SwitchAction::OnUpdate() {
  if (button == HandButton::None) return Component::OnUpdate();
  const HandState& in = world().Get<XrInput>().hand(hand);
  const ButtonState& b = button == HandButton::Grip ? in.grip : button == HandButton::Trigger ? in.trigger : in.primary;
  // Pressed and released within one frame, the action goes on, then off.
  if (b.pressed) Receive(true);
  if (b.released) Receive(false);
}

}  // namespace mw

MW_REGISTER(mw::SwitchAction)
