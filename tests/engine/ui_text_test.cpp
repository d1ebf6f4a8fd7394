#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/ui/fonts.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

namespace mw {
namespace {

const FontSet& Fonts() {
  static const FontSet fonts;  // read-only once opened; shared by the tests of this file
  return fonts;
}

TextLayout Lay(std::string_view text, float width = std::numeric_limits<float>::infinity(), float size = 20) {
  TextSettings s;
  s.size = size;
  s.width = width;
  return LayoutText(Fonts(), text, s);
}

std::string LineText(const TextLayout& l, size_t i) {
  std::string s = l.plain.substr(l.lines[i].begin, l.lines[i].end - l.lines[i].begin);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

float NormalLine(float size) {
  return Fonts().Metrics(Fonts().FaceFor(Script::Latin, FontStyle::Regular)).lineHeight() * size;
}

TEST(UiText, WrapsAtSpacesAndKeepsClustersWhole) {
  const float two = std::max(Lay("alpha beta").width, Lay("gamma delta").width);
  const TextLayout l = Lay("alpha beta gamma delta epsilon", two + 1);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(LineText(l, 0), "alpha beta");
  EXPECT_EQ(LineText(l, 1), "gamma delta");
  EXPECT_EQ(LineText(l, 2), "epsilon");
  for (const TextLine& line : l.lines) EXPECT_LE(line.right, two + 1);

  // A word longer than the line breaks between clusters, never inside a conjunct or matra.
  const std::string word = "क्षत्रियस्त्रीकिताबक्षमा";
  const TextLayout w = Lay(word, 60);
  ASSERT_GT(w.lines.size(), 1u);
  const TextLayout whole = Lay(word);
  std::set<uint32_t> clusterStarts;
  for (const LaidGlyph& g : whole.glyphs) clusterStarts.insert(g.cluster);
  for (size_t i = 1; i < w.lines.size(); ++i) EXPECT_TRUE(clusterStarts.count(w.lines[i].begin)) << i;
  EXPECT_EQ(w.glyphs.size(), whole.glyphs.size());

  // Hard breaks, an empty line among them, keep an even pitch.
  const TextLayout b = Lay("a\n\nb");
  ASSERT_EQ(b.lines.size(), 3u);
  EXPECT_NEAR(b.lines[1].baseline - b.lines[0].baseline, NormalLine(20), 0.01f);
  EXPECT_NEAR(b.lines[2].baseline - b.lines[1].baseline, NormalLine(20), 0.01f);
}

TEST(UiText, LineHeightTagsSetThePitchAfterTheLineTheyEnd) {
  struct Case {
    const char* text;
    std::vector<float> gaps;  // between consecutive baselines, in normal line heights or units
    bool units = false;
  };
  const Case cases[] = {
      {"<line-height=150%>a\nb\nc", {1.5f, 1.5f}},
      {"a\n<line-height=200%>b\nc", {1, 2}},                   // the first line ended before the tag
      {"<line-height=150%>a\nb</line-height>\nc", {1.5f, 1}},  // closed on the second line
      {"<line-height=30px>a\nb", {30}, true},
      {"<line-height=2em>a\nb", {40}, true},
  };
  for (const Case& c : cases) {
    const TextLayout l = Lay(c.text);
    ASSERT_EQ(l.lines.size(), c.gaps.size() + 1) << c.text;
    for (size_t i = 0; i < c.gaps.size(); ++i)
      EXPECT_NEAR(l.lines[i + 1].baseline - l.lines[i].baseline, c.units ? c.gaps[i] : c.gaps[i] * NormalLine(20),
                  0.01f)
          << c.text << " gap " << i;
  }
}

TEST(UiText, LinesOfDifferentSizesSitByTheirOwnAscentAndDescent) {
  const FaceMetrics m = Fonts().Metrics(Fonts().FaceFor(Script::Latin, FontStyle::Regular));
  const TextLayout l = Lay("Big\n<size=50%>small</size>\nBig");
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_NEAR(l.lines[1].baseline - l.lines[0].baseline, -m.descender * 20 + m.ascender * 10, 0.01f);
  EXPECT_NEAR(l.lines[2].baseline - l.lines[1].baseline, -m.descender * 10 + m.ascender * 20, 0.01f);
}

TEST(UiText, AChecklistIndentsItsItemsAndTheirWrappedLines) {
  // Numbered items as the instruction boards write them.
  const std::string list =
      "<line-height=150%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=150%>\n"
      "2.<indent=5%>Ladder and cables are not tangled and cannot interfere when hoisting.</indent>"
      "<line-height=150%>\nLast";
  const float width = 400, indent = 0.05f * width;
  const TextLayout l = Lay(list, width);
  ASSERT_GE(l.lines.size(), 4u);
  // The number stands at the margin; the text after it at the indent, and so do its wrapped lines.
  auto firstGlyphX = [&](size_t line) { return l.glyphs[l.lines[line].firstGlyph].pen.x; };
  EXPECT_LT(firstGlyphX(0), 2);
  const size_t orientation = l.plain.find("Orientation");
  for (const LaidGlyph& g : l.glyphs)
    if (g.cluster == orientation) EXPECT_NEAR(g.pen.x, indent, 1.5f);
  size_t item2 = 1;
  while (l.plain.substr(l.lines[item2].begin, 2) != "2.") ++item2;
  EXPECT_GT(l.lines.size(), item2 + 2) << "the second item should wrap";
  EXPECT_NEAR(l.lines[item2 + 1].left, indent, 0.01f);
  EXPECT_EQ(LineText(l, l.lines.size() - 1), "Last");
  EXPECT_NEAR(l.lines.back().left, 0, 0.01f);  // after </indent> lines start at the margin
  for (size_t i = 1; i < l.lines.size(); ++i)
    EXPECT_NEAR(l.lines[i].baseline - l.lines[i - 1].baseline, 1.5f * NormalLine(20), 0.01f) << i;
}

TEST(UiText, TagsBecomeStylesAndUnknownOnesStayAsText) {
  struct Case {
    const char* text;
    const char* plain;
    size_t spans;
  };
  const Case cases[] = {
      {"<b>Stop</b> the belt", "Stop the belt", 2},
      {"<color=#ff8000>Hot</color>", "Hot", 2},  // the closing tag starts an empty last span
      {"a<br>b", "a\nb", 1},
      {"<foo>x</foo>", "<foo>x</foo>", 1},
      {"<color=nothing>x", "<color=nothing>x", 1},
      {"5 < 6 > 4", "5 < 6 > 4", 1},
      {"<size=50%>small</size> big", "small big", 2},
  };
  for (const Case& c : cases) {
    const RichText r = ParseRichText(c.text, true, FontStyle::Regular);
    EXPECT_EQ(r.plain, c.plain) << c.text;
    EXPECT_EQ(r.spans.size(), c.spans) << c.text;
  }
  const RichText bold = ParseRichText("<b>Stop</b> the belt", true, FontStyle::Regular);
  EXPECT_EQ(bold.spans[0].style.style, FontStyle::Bold);
  EXPECT_EQ(bold.spans[1].style.style, FontStyle::Regular);
  EXPECT_EQ(ParseRichText("<color=#ff8000>Hot", true, FontStyle::Regular).spans[0].style.color,
            (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(ParseRichText("<b>x</b>", false, FontStyle::Regular).plain, "<b>x</b>");  // tags off
}

TEST(UiText, DevanagariIsShapedWithItsOwnFace) {
  // A conjunct becomes fewer glyphs than it has code points.
  for (const char* conjunct : {"क्ष", "स्त्र", "ज्ञ"}) {
    const TextLayout shaped = Lay(conjunct);
    EXPECT_LT(shaped.glyphs.size(), CountCodePoints(conjunct)) << conjunct;
    EXPECT_EQ(Lay(conjunct).glyphs.size(), shaped.glyphs.size());
  }
  // The short i matra is written after its consonant but drawn before it, in the same cluster.
  const int deva = Fonts().FaceFor(Script::Devanagari, FontStyle::Regular);
  const uint32_t ka = Fonts().NominalGlyph(deva, U'क');
  const TextLayout ki = Lay("कि");
  ASSERT_EQ(ki.glyphs.size(), 2u);
  EXPECT_NE(ki.glyphs[0].glyph, ka);
  EXPECT_EQ(ki.glyphs[1].glyph, ka);
  EXPECT_LT(ki.glyphs[0].pen.x, ki.glyphs[1].pen.x);
  EXPECT_EQ(ki.glyphs[0].cluster, ki.glyphs[1].cluster);
  TextSettings raw;
  raw.shape = false;
  const TextLayout unshaped = LayoutText(Fonts(), "कि", raw);
  EXPECT_EQ(unshaped.glyphs[0].glyph, ka);  // the comparison: order as typed

  // Mixed text: each run in its own face; the space and the full stop go with their neighbours.
  const TextLayout mixed = Lay("Lock नमस्ते। Tag");
  const int latin = Fonts().FaceFor(Script::Latin, FontStyle::Regular);
  for (const LaidGlyph& g : mixed.glyphs) {
    const bool inHindi = g.cluster >= mixed.plain.find("न") && g.cluster < mixed.plain.find(" Tag");
    EXPECT_EQ(g.face, inHindi ? deva : latin) << g.cluster;
    EXPECT_NE(g.glyph, 0u) << "missing glyph at " << g.cluster;
  }
  // Bold Hindi uses the bold Devanagari face.
  const TextLayout bold = Lay("<b>खतरा</b>");
  EXPECT_EQ(bold.glyphs[0].face, Fonts().FaceFor(Script::Devanagari, FontStyle::Bold));
}

TEST(UiText, AMissingFontSaysWhichAndWhatToInstall) {
  const auto err = CheckFonts("/nonexistent/fonts");
  if (!err) FAIL() << "the missing folder passes the check";
  EXPECT_NE(err->find("Noto Sans"), std::string::npos) << *err;
  EXPECT_NE(err->find("fonts-noto-core"), std::string::npos) << *err;
  EXPECT_EQ(err->find('\n'), std::string::npos);
  EXPECT_THROW(FontSet("/nonexistent/fonts"), FontError);
  EXPECT_FALSE(CheckFonts().has_value());
}

TEST(UiText, ALabelShrinksToFitOrSaysItOverflows) {
  test::UiWorld u;
  UiRect* r = u.Add("Label", {200, 60});
  auto* t = r->node().AddComponent<UiText>();
  t->fontSize = 40;
  t->SetText("Check that every guard is closed before starting");
  EXPECT_TRUE(t->overflows());
  t->overflow = UiOverflow::Shrink;
  t->SetText(t->text + ".");
  EXPECT_LT(t->shownSize(), 40);
  EXPECT_GE(t->shownSize(), t->minFontSize);
  EXPECT_FALSE(t->overflows());
  // Centred in both directions, the block sits in the middle of the rect.
  t->alignment = UiAlign::Center;
  t->SetText("OK");
  const TextLayout& l = t->layout();
  const float mid = t->origin().x + (l.lines[0].left + l.lines[0].right) / 2;
  EXPECT_NEAR(mid, r->box().center().x, 0.5f);
  EXPECT_NEAR(t->origin().y - l.height / 2, r->box().center().y, 0.5f);
}

}  // namespace
}  // namespace mw
