#pragma once
// Inline tags of label text: <b>, <i>, <color=#rrggbb[aa]>, <size=N|N%>, <line-height=N%|Npx|Nem>,
// <indent=N%|Npx|Nem>, <br>, each closed by </name> (br needs none). A tag this parser does not know,
// or one with a value it cannot read, stays in the text as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/math.h"
#include "engine/ui/fonts.h"

namespace mw {

// A length written in a tag; percentages are of the font's line height (line-height), of the
// text box's width (indent) or of the base size (size).
struct TagLength {
  enum Unit { None, Pixels, Percent, Ems } unit = None;
  float value = 0;
  friend bool operator==(const TagLength&, const TagLength&) = default;
  float Resolve(float percentOf, float em) const {
    switch (unit) {
      case Pixels:
        return value;
      case Percent:
        return value * 0.01f * percentOf;
      case Ems:
        return value * em;
      case None:
        break;
    }
    return 0;
  }
};

struct TextSpanStyle {
  FontStyle style = FontStyle::Regular;
  std::optional<Color> color;  // none: the label's colour
  TagLength size;              // none: the label's size
  TagLength lineHeight;        // none: the font's own
  TagLength indent;            // none: no indent
  friend bool operator==(const TextSpanStyle&, const TextSpanStyle&) = default;
};

// A stretch of the plain text [begin, end) in one style.
struct TextSpan {
  size_t begin = 0, end = 0;
  TextSpanStyle style;
};

struct RichText {
  std::string plain;            // the text without its tags
  std::vector<TextSpan> spans;  // cover the plain text in order, never empty
};

// `bold`: the label's own style (a <b> inside adds nothing).
RichText ParseRichText(std::string_view text, bool tags, FontStyle base);

// "#rgb", "#rrggbb", "#rrggbbaa" or a colour name (white, black, red, green, blue, yellow, orange, grey).
std::optional<Color> ParseColor(std::string_view s);

}  // namespace mw
