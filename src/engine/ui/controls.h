#pragma once
// Buttons, toggles and sliders. Each tints its element's rect and image by its state: normal,
// hovered, pressed or not usable.
#include "engine/content/scene_event.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"

namespace mw {

class UiControl : public UiPart, public UiPointerHandler {
  MW_TYPE(UiControl, UiPart)
 public:
  bool usable = true;
  MW_FIELD(usable)
  Color idleTint{1, 1, 1, 1};
  MW_FIELD(idleTint)
  Color hoverTint{0.85f, 0.92f, 1, 1};
  MW_FIELD(hoverTint)
  Color pressTint{0.65f, 0.75f, 0.85f, 1};
  MW_FIELD(pressTint)
  Color unusableTint{0.5f, 0.5f, 0.5f, 0.6f};
  MW_FIELD(unusableTint)

  void SetUsable(bool on);
  bool hovered() const { return hovers_ > 0; }
  bool pressed() const { return presses_ > 0; }
  // The colour the element's rect and image are multiplied by now.
  Color tint() const;

  bool TakesPress() const override { return usable && isActiveAndEnabled(); }
  void PointerEnter(const UiPointerEvent&) override;
  void PointerLeave(const UiPointerEvent&) override;
  void PointerDown(const UiPointerEvent&) override;
  void PointerUp(const UiPointerEvent&, bool over) override;
  void OnDisable() override;

 protected:
  UiControl() = default;

 private:
  int hovers_ = 0, presses_ = 0;
};

class UiButton : public UiControl {
  MW_TYPE(UiButton, UiControl)
 public:
  SceneEvent<> onClick;  // released over the button after a press on it
  MW_FIELD(onClick)
  SceneEvent<> onPress;  // the press itself
  MW_FIELD(onPress)

  // As a click by a pointer would (the trainer's press arriving from another device).
  void Press();
  MW_ACTION(Press)

  void PointerDown(const UiPointerEvent& e) override;
  void Click(const UiPointerEvent&) override;
};

class UiToggle : public UiControl {
  MW_TYPE(UiToggle, UiControl)
 public:
  bool isOn = false;
  MW_FIELD(isOn)
  Ref<Node> checkmark;  // shown while on
  MW_FIELD(checkmark)
  SceneEvent<bool> onValueChanged;
  MW_FIELD(onValueChanged)

  void SetIsOn(bool on);
  MW_ACTION(SetIsOn)
  // Without raising onValueChanged (restoring saved state).
  void SetIsOnQuietly(bool on);

  void OnCreate() override { ShowMark(); }
  void Click(const UiPointerEvent&) override { SetIsOn(!isOn); }

 private:
  void ShowMark();
};

enum class UiDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minimum and maximum, set by dragging along the element. `fill` stretches
// from the start to the value; `handle` sits at the value.
class UiSlider : public UiControl {
  MW_TYPE(UiSlider, UiControl)
 public:
  float minimum = 0;
  MW_FIELD(minimum)
  float maximum = 1;
  MW_FIELD(maximum)
  float value = 0;
  MW_FIELD(value)
  bool integersOnly = false;
  MW_FIELD(integersOnly)
  UiDirection direction = UiDirection::LeftToRight;
  MW_FIELD(direction)
  Ref<UiRect> fill;
  MW_FIELD(fill)
  Ref<UiRect> handle;
  MW_FIELD(handle)
  SceneEvent<float> onValueChanged;
  MW_FIELD(onValueChanged)

  void SetValue(float v);
  MW_ACTION(SetValue)
  void SetValueQuietly(float v);
  void SetMaximum(float v);
  float fraction() const;

  void OnCreate() override;
  bool TakesDrag() const override { return TakesPress(); }
  void DragStart(const UiPointerEvent& e) override { DragTo(e); }
  void Drag(const UiPointerEvent& e) override { DragTo(e); }

 private:
  float Clamp(float v) const;
  void DragTo(const UiPointerEvent& e);
  void Show();
};

}  // namespace mw
