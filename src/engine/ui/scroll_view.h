#pragma once
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"

namespace mw {

// A viewport onto a larger `content` child, which it places from its top-left corner and
// moves by the scroll position; everything below it is clipped to the viewport. Scrolled by
// dragging with a ray or by a thumb-stick.
class UiScrollView : public UiPart, public UiPointerHandler {
  MW_TYPE(UiScrollView, UiPart)
 public:
  Ref<UiRect> content;
  MW_FIELD(content)
  bool horizontal = false;
  MW_FIELD(horizontal)
  bool vertical = true;
  MW_FIELD(vertical)
  float stickSpeed = 600;  // canvas units a second at full deflection
  MW_FIELD(stickSpeed)

  // How far the content has moved: x to the left, y upwards; 0 shows its top-left corner.
  Vec2 scroll() const { return scroll_; }
  void SetScroll(Vec2 s);
  // The furthest the content can move.
  Vec2 maxScroll();
  // 0 at the top (or left), 1 at the bottom (or right).
  Vec2 scrollFraction();
  void SetScrollFraction(Vec2 p);

  bool TakesDrag() const override { return isActiveAndEnabled(); }
  void Drag(const UiPointerEvent& e) override;
  bool Scroll(Vec2 stick, double dt) override;

  // Layout: where the content goes within the viewport.
  UiBox ContentBox(const UiBox& viewport, Vec2 contentSize);

 private:
  Vec2 scroll_{0};
  Vec2 range_{0};  // of the last layout
};

}  // namespace mw
