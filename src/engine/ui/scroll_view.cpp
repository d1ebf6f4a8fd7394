/*
 * Keeps a scroll position and turns it into the place of the content. Input from dragging, the
 * stick or a fraction ends in SetScroll, which lays out the canvas first because the limit,
 * range_, comes from ContentBox during layout.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

namespace mw {

UiBox UiScrollView::ContentBox(const UiBox& viewport, Vec2 contentSize) {
  const Vec2 view = viewport.size();
  const Vec2 size{horizontal ? contentSize.x : view.x, vertical ? contentSize.y : view.y};
  range_ = glm::max(size - view, Vec2(0));
  // Content that has shrunk since the last layout pulls the position back into range.
  scroll_ = glm::clamp(scroll_, Vec2(0), range_);
  // Canvas y points up. A view from 0 to 100 with content 250 high, scrolled by 50, puts the
  // content from -100 to 150.
  const Vec2 topLeft{viewport.min.x - scroll_.x, viewport.max.y + scroll_.y};
  return {{topLeft.x, topLeft.y - size.y}, {topLeft.x + size.x, topLeft.y}};
}

Vec2 UiScrollView::maxScroll() {
  if (Canvas* c = canvas()) c->Layout();
  return range_;
}

void UiScrollView::SetScroll(Vec2 s) {
  if (Canvas* c = canvas()) c->Layout();
  s = glm::clamp(s, Vec2(0), range_);
  if (!horizontal) s.x = 0;
  if (!vertical) s.y = 0;
  Set(scroll_, s);
}

Vec2 UiScrollView::scrollFraction() {
  const Vec2 r = maxScroll();
  // An axis that cannot scroll gives 0 and avoids a division by zero.
  return {r.x > 0 ? scroll_.x / r.x : 0, r.y > 0 ? scroll_.y / r.y : 0};
}

void UiScrollView::SetScrollFraction(Vec2 p) { SetScroll(glm::clamp(p, Vec2(0), Vec2(1)) * maxScroll()); }

void UiScrollView::Drag(const UiPointerEvent& e) { SetScroll(scroll_ + Vec2(-e.delta.x, e.delta.y)); }

bool UiScrollView::Scroll(Vec2 stick, double dt) {
  // Pushing the stick forward moves towards the top, as a wheel does.
  const Vec2 step = Vec2(stick.x, -stick.y) * stickSpeed * static_cast<float>(dt);
  const Vec2 before = scroll_;
  SetScroll(scroll_ + step);
  // A deflected stick is consumed even at the end of the range, so an outer scroll view does not
  // start moving instead.
  return scroll_ != before || glm::length(stick) > 0;
}

}  // namespace mw

MW_REGISTER(mw::UiScrollView)
