#pragma once
// Lays out label text: tags, runs of one face (Devanagari runs use the Devanagari face), shaping,
// line breaking at spaces (inside a word only where it cannot fit), indents and line heights.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/math.h"
#include "engine/ui/rich_text.h"

namespace mw {

struct TextSettings {
  float size = 36;  // canvas units per em
  Color color{1, 1, 1, 1};
  FontStyle style = FontStyle::Regular;
  float width = std::numeric_limits<float>::infinity();  // of the box; lines wrap at it
  bool wrap = true;
  float alignX = 0;  // 0 left, 0.5 centre, 1 right
  float lineSpacing = 1;
  bool tags = true;
  bool shape = true;  // off: each character's own glyph, as an unshaped comparison
};

struct LaidGlyph {
  int face = 0;
  uint32_t glyph = 0;
  Vec2 pen{0};  // baseline origin from the box's top-left, y down
  float size = 0;
  Color color;
  uint32_t cluster = 0;  // byte offset in the plain text
};

struct TextLine {
  float baseline = 0;         // from the top
  float left = 0, right = 0;  // extent of its visible glyphs
  size_t firstGlyph = 0, glyphCount = 0;
  size_t begin = 0, end = 0;  // bytes of the plain text
};

struct TextLayout {
  std::string plain;
  std::vector<LaidGlyph> glyphs;
  std::vector<TextLine> lines;
  float width = 0, height = 0;  // extent of the lines: widest line, top to last descent
};

class FontSet;
TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextSettings& settings);

}  // namespace mw
