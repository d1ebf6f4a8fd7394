/*
 * Holds the setters of UiImage and the text fitting of UiText. Fit lays a label out for the box it
 * is given, shrinking the font if asked, and stores the lines, their origin and the size used. The
 * public getters run the canvas's layout first and then read those stored results, while Measure
 * works apart from them.
 */
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/scene/node.h"
#include "engine/ui/ui_system.h"

namespace mw {

// The shape and fill numbers are the codes that the drawer's fragment shader compares against.
MW_ENUM_NAMES(UiShape, {"Rect", 0}, {"Ellipse", 1}, {"Ring", 2})
MW_ENUM_NAMES(UiFillMode, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial", 3})
MW_ENUM_NAMES(UiFillOrigin, {"Top", 0}, {"Right", 1}, {"Bottom", 2}, {"Left", 3})
MW_ENUM_NAMES(UiOverflow, {"Overflow", 0}, {"Clip", 1}, {"Shrink", 2})

void UiImage::SetTexture(Texture* t) {
  // An equal address is not enough: if the held reference is no longer valid, a new texture may
  // sit at the old address, so the reference is taken again.
  if (texture.raw() == t && (t == nullptr || texture.valid())) return;
  texture = Ref<Texture>(t);
  Changed();
}

void UiImage::SetFillAmount(float amount) { Set(fillAmount, std::clamp(amount, 0.0f, 1.0f)); }

// ---- text ----

TextSettings UiText::Settings(float size, float width) const {
  TextSettings s;
  s.size = size;
  s.color = color;
  s.style = bold ? FontStyle::Bold : FontStyle::Regular;
  s.width = width;
  s.wrap = wrap;
  s.alignX = AlignX(alignment);
  s.lineSpacing = lineSpacing;
  s.tags = richText;
  return s;
}

namespace {
void Mix(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
// The exact bits, so that a change from 0.5 to 0.6 alters the key, which conversion to an integer
// would lose.
uint64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

void UiText::Fit(const UiBox& box) {
  const Vec2 size = box.size();
  uint64_t key = std::hash<std::string>()(text);
  // The key has to cover whatever Settings reads and the box's size, or a change would keep the
  // old lines. The box's position is left out: moving a label only updates its origin below.
  for (float f : {fontSize, size.x, size.y, minFontSize, lineSpacing, color.r, color.g, color.b, color.a})
    Mix(key, Bits(f));
  Mix(key, (static_cast<uint64_t>(alignment) << 8) | (static_cast<uint64_t>(overflow) << 4) | (wrap ? 1 : 0) |
               (bold ? 2 : 0) | (richText ? 4 : 0));
  if (key != fittedKey_ || fittedKey_ == 0) {
    fittedKey_ = key;
    const FontSet& fonts = world().Get<UiSystem>().fonts();
    float s = fontSize;
    layout_ = LayoutText(fonts, text, Settings(s, size.x));
    auto tooBig = [&] { return layout_.height > size.y + 0.5f || layout_.width > size.x + 0.5f; };
    // Steps down by 8 percent, 36 to 33.12 to about 30.47, until the text fits or the size is
    // exactly minFontSize. Half a unit of excess is tolerated.
    while (overflow == UiOverflow::Shrink && s > minFontSize && tooBig()) {
      s = std::max(minFontSize, s * 0.92f);
      layout_ = LayoutText(fonts, text, Settings(s, size.x));
    }
    shown_ = s;
  }
  fitted_ = box;
  // Slack is shared out from the top: in a box from 0 to 100, text 40 high with AlignY at 0.5
  // starts at 100 - 60 * 0.5 = 70.
  origin_ = {box.min.x, box.max.y - (size.y - layout_.height) * (1 - AlignY(alignment))};
}

const TextLayout& UiText::layout() {
  if (Canvas* c = canvas()) c->Layout();
  return layout_;
}

Vec2 UiText::origin() {
  layout();
  return origin_;
}

float UiText::shownSize() {
  layout();
  return shown_;
}

bool UiText::overflows() {
  layout();
  const Vec2 size = fitted_.size();
  return layout_.height > size.y + 0.5f || layout_.width > size.x + 0.5f;
}

Vec2 UiText::Measure(float width) {
  // Uses the full fontSize, even when the shown label has shrunk.
  const TextLayout l = LayoutText(world().Get<UiSystem>().fonts(), text, Settings(fontSize, width));
  return {l.width, l.height};
}

}  // namespace mw

MW_REGISTER(mw::UiImage)
MW_REGISTER(mw::UiText)
