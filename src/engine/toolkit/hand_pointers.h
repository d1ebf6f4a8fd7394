#pragma once
// The hands operate world-space panels: each hand's aim is a pointer ray, its trigger selects,
// its thumb-stick scrolls what it points at, and typed text goes to the focused field (Backspace
// takes a character back, Enter submits). Created after the input system, it runs right after it
// in the frame's input phase:   world.Get<XrInput>(); world.Get<HandPointers>();
#include <array>
#include <memory>
#include <string>

#include "engine/scene/lifetime.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer.h"
#include "engine/xr/input.h"

namespace mw {

class UiInputField;

class HandPointers : public WorldSystem {
 public:
  explicit HandPointers(World& w);
  void Input() override;
  void Shutdown() override;
  UiPointer& pointer(Hand h) { return *pointers_[HandIndex(h)]; }

 private:
  World& world_;
  std::array<std::unique_ptr<UiPointer>, kHandCount> pointers_;
  // Typed while a field was pressed and not yet focused: it goes to that field once it is.
  Ref<UiInputField> typingFor_;
  std::string typedEarly_;
  int backspacesEarly_ = 0;  // Backspace pressed then with nothing kept: it takes from the field's text
};

}  // namespace mw
