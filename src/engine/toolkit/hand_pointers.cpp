#include "engine/toolkit/hand_pointers.h"

#include "engine/ui/ui_system.h"

namespace mw {

HandPointers::HandPointers(World& w) : world_(w) {
  // The input runs first; a desktop hand stops at the panel before it instead of passing behind it.
  w.Get<XrInput>().SetPanelProbe([&w](const Vec3& origin, const Vec3& direction, float maxDistance) {
    std::optional<float> at;
    if (auto hit = UiRaycast(w, origin, direction, maxDistance)) at = hit->distance;
    return at;
  });
  for (auto& p : pointers_) p = std::make_unique<UiPointer>(w);
}

void HandPointers::Input() {
  XrInput& in = world_.Get<XrInput>();
  for (Hand h : {Hand::Left, Hand::Right}) {
    UiPointer& p = pointer(h);
    const Pose aim = in.aimWorld(h);
    p.Update(aim.position, aim.forward(), in.hand(h).trigger.held);
    p.Scroll(in.hand(h).stick, world_.deltaTime());
    // A wheel notch scrolls as far as the stick does in a fifth of a second.
    if (in.hand(h).scroll != 0) p.Scroll({0, in.hand(h).scroll}, 0.2);
  }
  UiSystem& ui = world_.Get<UiSystem>();
  in.SetTextFocus(ui.focused() != nullptr);
  if (!ui.focused()) return;
  if (!in.typedText().empty()) ui.Type(in.typedText());
  if (in.key(Key::Backspace).pressed) ui.Backspace();
  if (in.key(Key::Enter).pressed) ui.Submit();
}

void HandPointers::Shutdown() {
  if (auto* in = world_.Find<XrInput>()) in->SetPanelProbe(nullptr);
  for (auto& p : pointers_) p->Release();
}

}  // namespace mw
