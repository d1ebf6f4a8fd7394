#pragma once
// What an element shows: an image (a texture or a plain colour, in a shape, with a fill) and text.
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text_layout.h"

namespace mw {

// A texture or colour over the element's rect. A radial fill shows a wedge of `fillAmount` of a
// full turn, starting at `fillOrigin`: a progress circle is a ring with a radial fill.
class UiImage : public UiPart {
  MW_TYPE(UiImage, UiPart)
 public:
  Ref<Texture> texture;  // empty: the colour alone
  MW_FIELD(texture)
  Color color{1, 1, 1, 1};
  MW_FIELD(color)
  UiShape shape = UiShape::Rect;
  MW_FIELD(shape)
  float thickness = 10;  // of a ring, in canvas units
  MW_FIELD(thickness)
  UiFillMode fillMode = UiFillMode::None;
  MW_FIELD(fillMode)
  float fillAmount = 1;  // 0..1
  MW_FIELD(fillAmount)
  UiFillOrigin fillOrigin = UiFillOrigin::Top;
  MW_FIELD(fillOrigin)
  bool fillClockwise = true;
  MW_FIELD(fillClockwise)

  void SetTexture(Texture* t);
  void SetColor(const Color& c) { Set(color, c); }
  void SetFillAmount(float amount);
};

enum class UiOverflow { Overflow, Clip, Shrink };

// A label. Text may carry inline tags (see rich_text.h); lines wrap at the rect's width.
class UiText : public UiPart {
  MW_TYPE(UiText, UiPart)
 public:
  std::string text;
  MW_FIELD(text)
  float fontSize = 36;  // canvas units per em
  MW_FIELD(fontSize)
  Color color{0.93f, 0.94f, 0.95f, 1};
  MW_FIELD(color)
  UiAlign alignment = UiAlign::TopLeft;
  MW_FIELD(alignment)
  bool wrap = true;
  MW_FIELD(wrap)
  UiOverflow overflow = UiOverflow::Overflow;
  MW_FIELD(overflow)
  float minFontSize = 12;  // the smallest a shrinking label goes
  MW_FIELD(minFontSize)
  bool bold = false;
  MW_FIELD(bold)
  float lineSpacing = 1;
  MW_FIELD(lineSpacing)
  bool richText = true;
  MW_FIELD(richText)

  void SetText(const std::string& t) { Set(text, t); }
  void SetColor(const Color& c) { Set(color, c); }
  void SetFontSize(float s) { Set(fontSize, s); }

  // The lines as laid out in the element's rect, from its top-left; see box() for where.
  const TextLayout& layout();
  // Where the lines sit within the rect (vertical alignment applied), in canvas units.
  Vec2 origin();
  // The size the text was laid out at (smaller than fontSize when it shrank to fit).
  float shownSize();
  // Whether laid-out text reaches outside its rect.
  bool overflows();

  // The text's own extent: unwrapped width, and height when wrapped at `width`.
  Vec2 Measure(float width);

 private:
  friend class UiLayoutPass;
  void Fit(const UiBox& box);
  TextSettings Settings(float size, float width) const;
  TextLayout layout_;
  Vec2 origin_{0};
  float shown_ = 0;
  UiBox fitted_{};
  uint64_t fittedKey_ = 0;
};

}  // namespace mw
