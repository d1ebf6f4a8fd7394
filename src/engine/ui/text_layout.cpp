/*
 * Turns label text into positioned glyphs and lines. Layouter goes through the parsed spans, cuts
 * them at newlines and script changes, and shapes each run into one flat list of items. BreakLines
 * then divides that list into index ranges, and Place walks the ranges to set baselines, pens and
 * alignment. BreakLines and Place add up advances and indents in the same way, and must keep doing
 * so, or lines would be drawn wider than they were measured.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/fonts.h"

namespace mw {

namespace {

// One shaped glyph, or a hard break, which has no glyph and no advance. Glyphs with an equal
// cluster belong to the same piece of text and must stay on one line.
struct Item {
  int face = 0;
  uint32_t glyph = 0;
  float advance = 0, offsetX = 0, offsetY = 0;  // canvas units
  uint32_t cluster = 0;
  size_t span = 0;
  bool space = false, hardBreak = false;
};

// Spaces, digits and punctuation take the script of the text around them.
bool IsCommon(char32_t c) {
  if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  // No-break space, general punctuation and the dotted circle. The punctuation block includes the
  // zero-width joiners, which affect Devanagari shaping and so should not by themselves cut a run.
  return c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || c == 0x25CC;
}

class Layouter {
 public:
  // Fonts and settings are held by reference and must outlive this object. Run moves the result
  // out, so an instance serves for one layout.
  Layouter(const FontSet& fonts, const TextSettings& s, RichText rich) : fonts_(fonts), s_(s), rich_(std::move(rich)) {}

  TextLayout Run() {
    for (size_t k = 0; k < rich_.spans.size(); ++k) Itemize(k);
    BreakLines();
    return std::move(out_);
  }

 private:
  float SpanSize(size_t k) const {
    const TagLength& l = rich_.spans[k].style.size;
    // Percentages and ems both refer to the label's size, not to an enclosing size tag: at size
    // 36, 50% is 18 and 1.5em is 54.
    return l.unit == TagLength::None ? s_.size : l.Resolve(s_.size, s_.size);
  }
  float Indent(size_t k) const {
    const TagLength& l = rich_.spans[k].style.indent;
    // Without a finite width a percentage indent comes to 0. Ems follow the span's own size.
    return l.Resolve(std::isfinite(s_.width) ? s_.width : 0, SpanSize(k));
  }

  void Itemize(size_t k) {
    const TextSpan& span = rich_.spans[k];
    const std::string& text = rich_.plain;
    size_t segStart = span.begin;
    // Runs one step past the last byte so that the text after the final newline is flushed too.
    // Comparing bytes is enough, since no byte of a multi-byte UTF-8 character equals a newline.
    for (size_t i = span.begin; i <= span.end; ++i) {
      if (i < span.end && text[i] != '\n') continue;
      ItemizeScripts(k, segStart, i);
      if (i < span.end) {
        Item brk;
        brk.cluster = static_cast<uint32_t>(i);
        brk.span = k;
        brk.hardBreak = true;
        items_.push_back(brk);
      }
      segStart = i + 1;
    }
  }

  // Splits [begin, end) into runs of one script and shapes each.
  void ItemizeScripts(size_t k, size_t begin, size_t end) {
    if (begin >= end) return;
    const std::string& text = rich_.plain;
    const FontStyle style = rich_.spans[k].style.style;
    // Stays Latin when the segment holds only digits, spaces or punctuation.
    Script script = Script::Latin;
    for (size_t i = begin; i < end;) {  // the first strong character sets where we start
      const char32_t c = DecodeUtf8(text, i);
      if (!IsCommon(c)) {
        script = IsDevanagari(c) ? Script::Devanagari : Script::Latin;
        break;
      }
    }
    size_t runStart = begin;
    for (size_t i = begin; i < end;) {
      // DecodeUtf8 moves i past the character, so its start is kept here as the place to cut.
      const size_t at = i;
      const char32_t c = DecodeUtf8(text, i);
      Script next = script;
      if (!IsCommon(c))
        next = IsDevanagari(c) ? Script::Devanagari : Script::Latin;
      else if (script == Script::Devanagari && !fonts_.HasGlyph(fonts_.FaceFor(Script::Devanagari, style), c))
        next = Script::Latin;
      if (next != script) {
        ShapeRun(k, script, runStart, at);
        runStart = at;
        script = next;
      }
    }
    ShapeRun(k, script, runStart, end);
  }

  // Spans are shaped apart, so no ligature or kerning reaches across a style change. Shaped values
  // are per em and are scaled by the span's size here.
  void ShapeRun(size_t k, Script script, size_t begin, size_t end) {
    if (begin >= end) return;
    const int face = fonts_.FaceFor(script, rich_.spans[k].style.style);
    shaped_.clear();
    if (s_.shape)
      fonts_.Shape(face, script, rich_.plain, begin, end - begin, shaped_);
    else
      fonts_.MapUnshaped(face, rich_.plain, begin, end - begin, shaped_);
    const float size = SpanSize(k);
    for (const ShapedGlyph& g : shaped_) {
      Item it;
      it.face = face;
      it.glyph = g.glyph;
      it.advance = g.advance * size;
      it.offsetX = g.offsetX * size;
      it.offsetY = g.offsetY * size;
      it.cluster = g.cluster;
      it.span = k;
      const char c = rich_.plain[g.cluster];
      // Only these two allow a wrap. A no-break space begins with a different byte and so holds
      // its neighbours together.
      it.space = c == ' ' || c == '\t';
      items_.push_back(it);
    }
  }

  // Greedy lines: a line ends at a hard break, or before the glyph that would cross the width,
  // at the last space or else at the last cluster boundary.
  void BreakLines() {
    const bool wrap = s_.wrap && std::isfinite(s_.width);
    // The small allowance keeps rounding in the summed advances from wrapping text that exactly
    // fits.
    const float limit = s_.width + 1e-3f;
    size_t start = 0;
    while (true) {
      if (start == items_.size()) {  // an empty last line after a hard break, or no text at all
        if (lines_.empty() || EndsWithBreak()) lines_.push_back({start, start, false});
        break;
      }
      float x = Indent(items_[start].span);
      // Index of the first item after the latest spaces; 0 means there was none on this line.
      size_t opportunity = 0, i = start;
      bool broke = false;
      for (; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.hardBreak) break;
        // An indent that changes within a line acts as a tab stop: the pen moves forward to it,
        // never back.
        if (i > start && Indent(it.span) != Indent(items_[i - 1].span)) x = std::max(x, Indent(it.span));
        // Spaces may hang past the edge. With glyphs 10 wide and a width of 45, the d of "ab cd"
        // would reach 50, so the line ends after the space and "cd" starts the next.
        if (wrap && !it.space && i > start && x + it.advance > limit) {
          size_t at = opportunity;
          if (at <= start) {
            at = i;
            while (at > start && items_[at].cluster == items_[at - 1].cluster) --at;
          }
          // If the first cluster alone is too wide, it stays and overflows; an empty line here
          // would repeat forever.
          if (at > start) {
            lines_.push_back({start, at, false});
            start = at;
            broke = true;
            break;
          }
        }
        x += it.advance;
        if (it.space && i + 1 < items_.size() && !items_[i + 1].space) opportunity = i + 1;
      }
      if (broke) continue;
      const bool hard = i < items_.size();
      lines_.push_back({start, i, hard});
      // Steps over the break item, which belongs to neither line.
      start = hard ? i + 1 : i;
      if (!hard) break;
    }
    Place();
  }

  bool EndsWithBreak() const { return !items_.empty() && items_.back().hardBreak; }

  void Place() {
    // One face gives the metrics for all lines, so bold or Devanagari text does not change the
    // spacing.
    const FaceMetrics m = fonts_.Metrics(fonts_.FaceFor(Script::Latin, FontStyle::Regular));
    out_.plain = rich_.plain;
    float baseline = 0, prevSize = 0, maxRight = 0, lastDescent = 0;
    TagLength prevHeight;
    for (size_t l = 0; l < lines_.size(); ++l) {
      const LineRange& r = lines_[l];
      // The span in force where the line ends gives its size and its line height.
      const size_t endSpan = r.end < items_.size() ? items_[r.end].span : SpanAt(rich_.plain.size());
      float size = 0;
      for (size_t i = r.begin; i < r.end; ++i) size = std::max(size, SpanSize(items_[i].span));
      // A line with no items, as between two breaks, still takes up the height of the style in
      // force there.
      if (size == 0) size = SpanSize(endSpan);
      // From one baseline to the next: the line before's descent and this one's ascent, so lines
      // of different sizes sit as closely as lines of one size; scaled by the line height.
      if (l == 0) {
        baseline = m.ascender * size;
      } else if (prevHeight.unit == TagLength::Pixels || prevHeight.unit == TagLength::Ems) {
        // A fixed height is the whole distance between baselines, with ems taken from the size of
        // the line above.
        baseline += prevHeight.Resolve(0, prevSize);
      } else {
        // The descender is negative, hence the sign. With ascender 0.8, descender -0.2 and no gap,
        // size 20 followed by 40 gives 4 + 32 = 36.
        const float natural = -m.descender * prevSize + m.ascender * size + m.lineGap * std::max(prevSize, size);
        // A percentage replaces the label's line spacing rather than multiplying it.
        baseline += natural * (prevHeight.unit == TagLength::Percent ? prevHeight.value * 0.01f : s_.lineSpacing);
      }
      // The height in force at the end of a line governs the gap below it.
      prevHeight = rich_.spans[endSpan].style.lineHeight;
      prevSize = size;
      lastDescent = -m.descender * size;

      TextLine line;
      line.baseline = baseline;
      line.firstGlyph = out_.glyphs.size();
      line.begin = r.begin < items_.size() ? items_[r.begin].cluster : rich_.plain.size();
      line.end = r.end < items_.size() ? items_[r.end].cluster : rich_.plain.size();
      float x = r.begin < items_.size() ? Indent(items_[r.begin].span) : 0;
      line.left = x;
      float right = x;
      for (size_t i = r.begin; i < r.end; ++i) {
        const Item& it = items_[i];
        if (i > r.begin && Indent(it.span) != Indent(items_[i - 1].span)) x = std::max(x, Indent(it.span));
        if (!it.space) {
          LaidGlyph g;
          g.face = it.face;
          g.glyph = it.glyph;
          // Shaping offsets point up while the layout's y points down.
          g.pen = {x + it.offsetX, baseline - it.offsetY};
          g.size = SpanSize(it.span);
          g.color = rich_.spans[it.span].style.color.value_or(s_.color);
          g.cluster = it.cluster;
          out_.glyphs.push_back(g);
          // Moved only by visible glyphs, so trailing spaces do not disturb right or centre
          // alignment.
          right = x + it.advance;
        }
        x += it.advance;
      }
      line.right = right;
      line.glyphCount = out_.glyphs.size() - line.firstGlyph;
      maxRight = std::max(maxRight, right);
      out_.lines.push_back(line);
    }
    out_.width = maxRight;
    out_.height = baseline + lastDescent;
    // Alignment within the box moves whole lines.
    const float box = std::isfinite(s_.width) ? s_.width : maxRight;
    if (s_.alignX > 0)
      for (TextLine& line : out_.lines) {
        // With a box of 400 and a line ending at 300, centring shifts by 50. A line wider than the
        // box gets a negative shift and sticks out to the left.
        const float shift = (box - line.right) * s_.alignX;
        line.left += shift;
        line.right += shift;
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) out_.glyphs[g].pen.x += shift;
      }
  }

  size_t SpanAt(size_t byte) const {
    // Searches from the back, so where the byte is the end of the text the last span is found.
    for (size_t k = rich_.spans.size(); k-- > 0;)
      if (rich_.spans[k].begin <= byte) return k;
    return 0;
  }

  struct LineRange {
    size_t begin, end;  // items [begin, end)
    bool hard;
  };
  const FontSet& fonts_;
  const TextSettings& s_;
  RichText rich_;
  std::vector<ShapedGlyph> shaped_;
  std::vector<Item> items_;
  std::vector<LineRange> lines_;
  TextLayout out_;
};

}  // namespace

TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextSettings& settings) {
  return Layouter(fonts, settings, ParseRichText(text, settings.tags, settings.style)).Run();
}

}  // namespace mw
