/*
 * Pointer events, drags and direct calls change a control's state here, and the change goes
 * through Changed or Set so that the canvas is drawn again. The base control counts the pointers
 * over it and pressing it, and derives its tint from those counts. Button, toggle and slider build
 * on that and raise scene events, the slider by moving anchors to match its value.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace mw {

MW_ENUM_NAMES(UiDirection, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})

void UiControl::SetUsable(bool on) {
  Set(usable, on);
  if (!on) presses_ = 0;
}

// The first match wins, so an unusable control shows unusableTint even while a pointer is still
// counted over it.
Color UiControl::tint() const {
  if (!usable) return unusableTint;
  if (presses_ > 0) return pressTint;
  if (hovers_ > 0) return hoverTint;
  return idleTint;
}

void UiControl::PointerEnter(const UiPointerEvent&) {
  ++hovers_;
  Changed();
}
void UiControl::PointerLeave(const UiPointerEvent&) {
  // OnDisable zeroes the counts, so a leave may come with no enter left to match; the floor keeps
  // the count from going negative.
  hovers_ = std::max(0, hovers_ - 1);
  Changed();
}
void UiControl::PointerDown(const UiPointerEvent&) {
  ++presses_;
  Changed();
}
void UiControl::PointerUp(const UiPointerEvent&, bool) {
  presses_ = std::max(0, presses_ - 1);
  Changed();
}
void UiControl::OnDisable() {
  hovers_ = presses_ = 0;
  UiPart::OnDisable();
}

// ---- button ----

void UiButton::PointerDown(const UiPointerEvent& e) {
  // The base runs first so that onPress handlers already see the button as pressed.
  UiControl::PointerDown(e);
  onPress.Raise();
}
void UiButton::Click(const UiPointerEvent&) { onClick.Raise(); }
void UiButton::Press() {
  onPress.Raise();
  onClick.Raise();
}

// ---- toggle ----

void UiToggle::SetIsOn(bool on) {
  if (on == isOn) return;
  SetIsOnQuietly(on);
  onValueChanged.Raise(isOn);
}
void UiToggle::SetIsOnQuietly(bool on) {
  Set(isOn, on);
  ShowMark();
}
void UiToggle::ShowMark() {
  if (Node* m = checkmark.tryGet()) m->SetActive(isOn);
}

// ---- slider ----

float UiSlider::Clamp(float v) const {
  // std::clamp needs lo <= hi, so a slider whose minimum is above its maximum is ordered first.
  const float lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
  v = std::clamp(v, lo, hi);
  return integersOnly ? std::round(v) : v;
}

float UiSlider::fraction() const {
  return maximum == minimum ? 0 : std::clamp((value - minimum) / (maximum - minimum), 0.0f, 1.0f);
}

void UiSlider::SetValue(float v) {
  const float before = value;
  SetValueQuietly(v);
  // Compared after clamping, so dragging on past an end raises nothing more.
  if (value != before) onValueChanged.Raise(value);
}

void UiSlider::SetValueQuietly(float v) {
  Set(value, Clamp(v));
  Show();
}

void UiSlider::SetMaximum(float v) {
  Set(maximum, v);
  // Clamps the value again under the new limit without an event: 8 with the maximum lowered to 5
  // becomes 5.
  SetValueQuietly(value);
}
void UiSlider::OnCreate() {
  value = Clamp(value);
  Show();
}

void UiSlider::Show() {
  const float t = fraction();
  const bool reversed = direction == UiDirection::RightToLeft || direction == UiDirection::TopToBottom;
  const int axis = direction == UiDirection::LeftToRight || direction == UiDirection::RightToLeft ? 0 : 1;
  if (UiRect* f = fill.tryGet()) {
    Vec2 lo = f->anchorMin, hi = f->anchorMax;
    // Only the slider's own axis is changed. RightToLeft at t = 0.25 fills from 0.75 to 1.
    lo[axis] = reversed ? 1 - t : 0;
    hi[axis] = reversed ? 1 : t;
    f->SetAnchors(lo, hi);
  }
  if (UiRect* h = handle.tryGet()) {
    Vec2 lo = h->anchorMin, hi = h->anchorMax;
    lo[axis] = hi[axis] = reversed ? 1 - t : t;
    h->SetAnchors(lo, hi);
  }
}

void UiSlider::DragTo(const UiPointerEvent& e) {
  UiRect* r = node().GetComponent<UiRect>();
  if (!r) return;
  const UiBox& b = r->box();
  const int axis = direction == UiDirection::LeftToRight || direction == UiDirection::RightToLeft ? 0 : 1;
  const float span = b.size()[axis];
  if (span <= 0) return;
  // With b.min 100 and span 200, a point at 250 gives t = 0.75, or 0.25 when reversed.
  float t = std::clamp((e.point[axis] - b.min[axis]) / span, 0.0f, 1.0f);
  if (direction == UiDirection::RightToLeft || direction == UiDirection::TopToBottom) t = 1 - t;
  SetValue(minimum + t * (maximum - minimum));
}

}  // namespace mw

MW_REGISTER(mw::UiControl)
MW_REGISTER(mw::UiButton)
MW_REGISTER(mw::UiToggle)
MW_REGISTER(mw::UiSlider)
