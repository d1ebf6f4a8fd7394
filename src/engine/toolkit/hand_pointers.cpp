#include "engine/toolkit/hand_pointers.h"

#include "engine/ui/ui_system.h"

namespace mw {

HandPointers::HandPointers(World& w) : world_(w) {
  w.Get<XrInput>();  // the input runs first
  for (auto& p : pointers_) p = std::make_unique<UiPointer>(w);
}

void HandPointers::Input() {
  XrInput& in = world_.Get<XrInput>();
  for (Hand h : {Hand::Left, Hand::Right}) {
    UiPointer& p = pointer(h);
    const Pose aim = in.aimWorld(h);
    p.Update(aim.position, aim.forward(), in.hand(h).trigger.held);
    p.Scroll(in.hand(h).stick, world_.deltaTime());
  }
  UiSystem& ui = world_.Get<UiSystem>();
  in.SetTextFocus(ui.focused() != nullptr);
  if (!ui.focused()) return;
  if (!in.typedText().empty()) ui.Type(in.typedText());
  if (in.key(Key::Backspace).pressed) ui.Backspace();
  if (in.key(Key::Enter).pressed) ui.Submit();
}

void HandPointers::Shutdown() {
  for (auto& p : pointers_) p->Release();
}

}  // namespace mw
