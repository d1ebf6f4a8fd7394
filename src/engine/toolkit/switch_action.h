#pragma once
// An on/off action: fed by a controller button, or sent a value by a script, it reports when it
// is switched on (activated) and off (deactivated). Sending the value it already has reports
// nothing.
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/xr/input.h"

namespace mw {

enum class HandButton { None, Grip, Trigger, Primary };

class SwitchAction : public Component {
  MW_TYPE(SwitchAction, Component)
 public:
  HandButton button = HandButton::None;  // None: only scripts switch it
  MW_FIELD(button)
  Hand hand = Hand::Right;
  MW_FIELD(hand)

  SceneEvent<> Activated;
  MW_FIELD(Activated)
  SceneEvent<> Deactivated;
  MW_FIELD(Deactivated)
  SceneEvent<bool> ValueChanged;
  MW_FIELD(ValueChanged)

  bool isActivated() const { return on_; }
  void Receive(bool value);
  MW_ACTION(Receive)

  void OnUpdate() override;

 private:
  bool on_ = false;
};

}  // namespace mw
