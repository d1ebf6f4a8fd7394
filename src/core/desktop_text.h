#pragma once
// A text that reads differently in the desktop window: the help that tells a headset user about
// grips and sticks tells a window user about the mouse and keys instead.
//   - {type: UiText, text: "Grip ..."}
//   - {type: DesktopText, text: "Left mouse ..."}
#include <string>

#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class DesktopText : public Component {
  MW_TYPE(DesktopText, Component)
 public:
  std::string text;  // shown by the UiText of this object when the input is the desktop's
  MW_FIELD(text)

 protected:
  void OnEnable() override;
};

}  // namespace mw
