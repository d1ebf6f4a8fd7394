#include "engine/toolkit/hand_pointers.h"

#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

namespace mw {

HandPointers::HandPointers(World& w) : world_(w) {
  // The input runs first; a desktop hand stops at the panel before it instead of passing behind it.
  w.Get<XrInput>().SetPanelProbe([&w](const Vec3& origin, const Vec3& direction, float maxDistance) {
    std::optional<float> at;
    if (auto hit = UiRaycast(w, origin, direction, maxDistance)) at = hit->distance;
    return at;
  });
  // An item that is taken as it stands (the kit on its bench), with no body to move it, is still
  // something a hand reaches for, not a wall.
  w.Get<XrInput>().SetTakeableProbe([](const Collider& c) {
    const auto* it = c.node().GetComponentInParent<Interactable>();
    return it && it->isActiveAndEnabled() && (it->isGrabbable || it->isTouchable);
  });
  for (auto& p : pointers_) p = std::make_unique<UiPointer>(w);
}

void HandPointers::Input() {
  XrInput& in = world_.Get<XrInput>();
  // A field takes the keyboard when the press on it is let go: a field still pressed after this
  // frame's pointers have moved.
  UiInputField* pressedField = nullptr;
  for (Hand h : {Hand::Left, Hand::Right}) {
    UiPointer& p = pointer(h);
    const Pose aim = in.aimWorld(h);
    p.Update(aim.position, aim.forward(), in.hand(h).trigger.held);
    p.Scroll(in.hand(h).stick, world_.deltaTime());
    // A wheel notch scrolls as far as the stick does in a fifth of a second.
    if (in.hand(h).scroll != 0) p.Scroll({0, in.hand(h).scroll}, 0.2);
    if (auto* f = dynamic_cast<UiInputField*>(p.pressed())) pressedField = f;
  }
  UiSystem& ui = world_.Get<UiSystem>();
  // What is typed straight after the click on a field, before the click has ended (a frame or
  // two in a slow window), is kept for that field instead of being lost or taken for walking.
  // Enter is kept as the line feed that submits, and Backspace takes back what was kept.
  if (pressedField) {
    if (typingFor_.tryGet() != pressedField) {
      typedEarly_.clear();
      backspacesEarly_ = 0;
    }
    typingFor_ = Ref<UiInputField>(pressedField);
    typedEarly_ += in.typedText();
    if (in.key(Key::Backspace).pressed) {
      if (typedEarly_.empty()) ++backspacesEarly_;
      while (!typedEarly_.empty()) {
        const bool continuation = (static_cast<unsigned char>(typedEarly_.back()) & 0xC0) == 0x80;
        typedEarly_.pop_back();
        if (!continuation) break;
      }
    }
    if (in.key(Key::Enter).pressed) typedEarly_ += '\n';
    in.SetTextFocus(true);
    return;
  }
  std::string typed = in.typedText();
  if (typingFor_.valid() && ui.focused() == typingFor_.raw()) {
    for (; backspacesEarly_ > 0; --backspacesEarly_) ui.Backspace();
    typed = typedEarly_ + typed;
  }
  typingFor_.reset();
  typedEarly_.clear();
  backspacesEarly_ = 0;
  in.SetTextFocus(ui.focused() != nullptr);
  if (!ui.focused()) return;
  if (!typed.empty()) ui.Type(typed);
  if (!ui.focused()) return;  // a kept line feed submitted it
  if (in.key(Key::Backspace).pressed) ui.Backspace();
  if (in.key(Key::Enter).pressed) ui.Submit();
}

void HandPointers::Shutdown() {
  if (auto* in = world_.Find<XrInput>()) {
    in->SetPanelProbe(nullptr);
    in->SetTakeableProbe(nullptr);
  }
  for (auto& p : pointers_) p->Release();
}

}  // namespace mw
