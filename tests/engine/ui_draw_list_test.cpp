#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/draw_list.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/graphics.h"
#include "ui_fixture.h"

namespace mw {
namespace {

using test::UiWorld;

TEST(UiDrawList, ItsVersionMovesOnlyWithWhatIsDrawn) {
  UiWorld u;
  UiRect* r = u.Add("Title", {400, 60});
  auto* t = r->node().AddComponent<UiText>();
  t->SetText("Lockout");
  const uint64_t v = u.canvas->drawList().version;
  const size_t quads = u.canvas->drawList().quads.size();
  EXPECT_EQ(quads, 1 + 7u);  // the rect and one glyph a letter
  t->SetText("Lockout");
  r->SetColor(r->color);
  u.canvas->MarkDirty();  // a relayout that changes nothing
  EXPECT_EQ(u.canvas->drawList().version, v);
  t->SetText("Tagout");
  EXPECT_GT(u.canvas->drawList().version, v);
  const uint64_t v2 = u.canvas->drawList().version;
  r->node().SetActive(false);
  EXPECT_TRUE(u.canvas->drawList().quads.empty());
  EXPECT_GT(u.canvas->drawList().version, v2);
  // Glyph quads sit inside the label's rect (but for the distance field's margin) and sample the atlas.
  r->node().SetActive(true);
  const float margin = GlyphAtlas::SpreadEms() * t->fontSize;
  for (const UiQuad& q : u.canvas->drawList().quads)
    if (q.kind == UiQuad::Glyph) {
      EXPECT_TRUE(r->box().Covers(q.rect, margin + 0.01f));
      EXPECT_EQ(q.page, 0);
      EXPECT_LT(q.uvMin.x, q.uvMax.x);
    }
}

// A label that runs past its panel's edge (too long a word, a rect placed half off) is cut at
// the edge: its glyphs are clipped to the panel; a badge without text may still stand out.
TEST(UiDrawList, TextIsClippedToItsPanel) {
  UiWorld u({1, 0.5f});
  UiRect* r = u.Add("Help", {400, 60});
  r->SetOffset({400, 0});  // from 200 to 600 across a panel that ends at 500
  r->node().AddComponent<UiText>()->SetText("Hold the basket half by its lugs");
  u.Add("Badge", {60, 60})->SetOffset({500, 100});
  const UiBox panel = u.canvas->box();
  int glyphs = 0;
  for (const UiQuad& q : u.canvas->drawList().quads) {
    if (q.kind != UiQuad::Glyph) {
      if (q.rect.min.x > 450) EXPECT_GT(q.clip.max.x, panel.max.x) << "the badge is not clipped";
      continue;
    }
    ++glyphs;
    EXPECT_LE(q.clip.max.x, panel.max.x + 1e-3f);
    EXPECT_GE(q.clip.min.x, panel.min.x - 1e-3f);
  }
  EXPECT_GT(glyphs, 0);
}

// A line that would run to the panel's edge or past it wraps inside a margin from the edge, and
// what cannot wrap (one long word) is cut at the margin: a checklist as wide as its panel, and a
// label placed half off its panel.
TEST(UiDrawList, TextWrapsAndIsCutInsideAMarginFromThePanelsEdge) {
  UiWorld u({1.1f, 0.68f});
  const UiBox panel = u.canvas->box();
  const UiBox area{panel.min + 12.0f, panel.max - 12.0f};  // a margin of 12 mm
  UiRect* list = u.Add("Checklist", {0, 300});
  list->anchorMin = {0, 0.5f};
  list->anchorMax = {1, 0.5f};
  auto* t = list->node().AddComponent<UiText>();
  t->fontSize = 34;
  t->SetText("5.<indent=5%>Scaffold is closed, safe for free movement and clear from any parts or debris.</indent>");
  UiRect* half = u.Add("Help", {400, 60});
  half->SetOffset({450, -200});  // from 250 to 650 across a panel that ends at 550
  auto* h = half->node().AddComponent<UiText>();
  h->fontSize = 30;
  h->SetText("Hold the basket by its lugs Unbreakablewordthatrunsonandon");
  for (UiText* text : {t, h}) {
    const TextLayout& l = text->layout();
    ASSERT_GE(l.lines.size(), 2u) << l.plain << ": nothing wrapped";
    for (const TextLine& line : l.lines)
      if (line.glyphCount > 1)
        EXPECT_LE(text->origin().x + line.right, area.max.x + 0.5f)
            << l.plain.substr(line.begin, line.end - line.begin) << " runs into the margin";
  }
  int glyphs = 0;
  for (const UiQuad& q : u.canvas->drawList().quads)
    if (q.kind == UiQuad::Glyph) {
      ++glyphs;
      EXPECT_LE(q.clip.max.x, area.max.x + 1e-3f) << "a glyph is drawn into the margin";
      EXPECT_GE(q.clip.min.x, area.min.x - 1e-3f);
    }
  EXPECT_GT(glyphs, 40);
}

TEST(UiDrawList, ARadialFillCoversItsShareOfTheTurn) {
  UiWorld u;
  UiRect* r = u.Add("Progress", {200, 200}, nullptr, {0, 0, 0, 0});
  auto* img = r->node().AddComponent<UiImage>();
  img->shape = UiShape::Ring;
  img->thickness = 20;
  img->fillMode = UiFillMode::Radial;
  img->SetFillAmount(0.65f);
  const UiQuad q = u.canvas->drawList().quads.at(0);
  EXPECT_EQ(q.fillAmount, 0.65f);
  // On the ring (radius 90), clockwise from the top: 0.65 of a turn is 234°.
  auto at = [&](float degreesFromTop) {
    const float a = (90 - degreesFromTop) * 3.14159265f / 180;
    return Vec2(std::cos(a), std::sin(a)) * 90.0f;
  };
  EXPECT_TRUE(UiQuadCovers(q, at(1)));
  EXPECT_TRUE(UiQuadCovers(q, at(120)));
  EXPECT_TRUE(UiQuadCovers(q, at(230)));
  EXPECT_FALSE(UiQuadCovers(q, at(240)));
  EXPECT_FALSE(UiQuadCovers(q, at(359)));
  EXPECT_FALSE(UiQuadCovers(q, {0, 0}));          // the hole
  EXPECT_FALSE(UiQuadCovers(q, {0, 99.9f + 5}));  // outside
  img->fillClockwise = false;
  img->SetFillAmount(0.25f);
  const UiQuad ccw = u.canvas->drawList().quads.at(0);
  EXPECT_TRUE(UiQuadCovers(ccw, at(-80)));
  EXPECT_FALSE(UiQuadCovers(ccw, at(80)));
  img->SetFillAmount(0);  // nothing left to draw
  EXPECT_TRUE(u.canvas->drawList().quads.empty());
}

}  // namespace
}  // namespace mw
