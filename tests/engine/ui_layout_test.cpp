/*
 * Builds small panels in a fresh UiWorld, lets the canvas lay them out, and compares the resulting
 * boxes with positions worked out by hand in layout units, y upwards from the panel's centre.
 * Anchored rects come first, then rows, columns and grids driven by tables of cases, then a column
 * inside a scroll view, and last a label whose height follows its text. Fields written directly
 * are followed by MarkDirty before boxes are read, while the setters are read back straight away.
 */
#include <gtest/gtest.h>

#include "engine/ui/graphics.h"
#include "engine/ui/layout_groups.h"
#include "engine/ui/scroll_view.h"
#include "ui_fixture.h"

namespace mw {
namespace {

using test::UiWorld;

// Compares the four edges within 0.01 units, as layout is float arithmetic. The checks are
// non-fatal, so one bad box reports all its wrong edges, labelled with the case's name.
void ExpectBox(const UiBox& got, const UiBox& want, const std::string& what) {
  EXPECT_NEAR(got.min.x, want.min.x, 0.01f) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 0.01f) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 0.01f) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 0.01f) << what;
}

// Size is added to the span between the anchors, so it may be negative when they are apart. The
// title strip spans 1000 units, and -40 leaves 960, from -480 to 480; its pivot is at its top
// edge, so offset -20 puts that edge at 250 - 20 = 230.
TEST(UiLayout, AnchorsPivotSizeAndOffsetPlaceWithinTheParent) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, offset, size;
    UiBox want;
  };
  // The panel is 1000 × 500 units: (-500, -250) to (500, 250).
  const Case cases[] = {
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {{-40, -5}, {60, 45}}},
      {"title strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 60}, {{-480, 170}, {480, 230}}},
      {"fills with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {{-490, -240}, {490, 240}}},
      {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 100}, {{290, -240}, {490, -140}}},
  };
  for (const Case& c : cases) {
    UiWorld u;
    UiRect* r = u.Add("E", c.size);
    r->SetAnchors(c.anchorMin, c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetOffset(c.offset);
    ExpectBox(r->box(), c.want, c.what);
    // A child fills its parent's rect, not the panel's.
    UiRect* child = u.Add("Child", {0, 0}, &r->node());
    // With a size of zero and anchors at opposite corners the child takes exactly its parent's
    // box, so the same expected box serves twice.
    child->SetAnchors({0, 0}, {1, 1});
    ExpectBox(child->box(), c.want, std::string(c.what) + ", child");
  }
}

enum class Kind { Row, Column, Grid };

TEST(UiLayout, RowsColumnsAndGridsPlaceTheirChildren) {
  struct Case {
    const char* what;
    Kind kind;
    UiAlign align;
    bool stretch;
    std::vector<Vec2> sizes;
    std::vector<float> grow;
    std::vector<UiBox> want;
    int columns = 0;
  };
  // The group is 600 × 200 at the centre with 10 units of padding: its inner box is
  // (-290, -90) to (290, 90). Lines are 20 apart, grid cells 10.
  const std::vector<Vec2> three{{100, 50}, {200, 80}, {50, 50}};
  // Lower than the row's children so that a column fits: 30 + 40 + 30 and two gaps of 20 make 140
  // of the 180 units inside the padding.
  const std::vector<Vec2> low{{100, 30}, {200, 40}, {50, 30}};
  // The children's own size of 1 × 1 must not show in the result, since a grid gives them its cell
  // size.
  const std::vector<Vec2> seven(7, Vec2(1, 1));
  const Case cases[] = {
      {"row, top left",
       Kind::Row,
       UiAlign::TopLeft,
       false,
       three,
       {},
       {{{-290, 40}, {-190, 90}}, {{-170, 10}, {30, 90}}, {{50, 40}, {100, 90}}}},
      {"row, centred, middle child grows",
       Kind::Row,
       UiAlign::Center,
       false,
       three,
       {0, 1, 0},
       {{{-290, -25}, {-190, 25}}, {{-170, -40}, {220, 40}}, {{240, -25}, {290, 25}}}},
      {"row, right, stretched across",
       Kind::Row,
       UiAlign::Right,
       true,
       three,
       {},
       {{{-100, -90}, {0, 90}}, {{20, -90}, {220, 90}}, {{240, -90}, {290, 90}}}},
      {"column, bottom right, stretched",
       Kind::Column,
       UiAlign::BottomRight,
       true,
       low,
       {},
       {{{-290, 20}, {290, 50}}, {{-290, -40}, {290, 0}}, {{-290, -90}, {290, -60}}}},
      {"column, top centre",
       Kind::Column,
       UiAlign::Top,
       false,
       low,
       {},
       {{{-50, 60}, {50, 90}}, {{-100, 0}, {100, 40}}, {{-25, -50}, {25, -20}}}},
      {"grid, as many columns as fit",
       Kind::Grid,
       UiAlign::TopLeft,
       false,
       seven,
       {},
       {{{-290, 40}, {-190, 90}},
        {},
        {},
        {},
        {{150, 40}, {250, 90}},
        {{-290, -20}, {-190, 30}},
        {{-180, -20}, {-80, 30}}}},
      {"grid, centred block",
       Kind::Grid,
       UiAlign::Center,
       false,
       seven,
       {},
       {{{-270, 5}, {-170, 55}}, {}, {}, {}, {}, {}, {{-160, -55}, {-60, -5}}}},
      {"grid, three columns",
       Kind::Grid,
       UiAlign::TopLeft,
       false,
       seven,
       {},
       {{}, {}, {{-70, 40}, {30, 90}}, {{-290, -20}, {-190, 30}}, {}, {}, {{-290, -80}, {-190, -30}}},
       3},
  };
  // In the growing row, 350 of children and 40 of gaps leave 190 of the 580 units, so the middle
  // child becomes 390 wide. The grid fits five columns, as 5 × 100 + 4 × 10 = 540, so child 5
  // starts the second row.
  for (const Case& c : cases) {
    UiWorld u;
    UiRect* group = u.Add("Group", {600, 200});
    Node& g = group->node();
    UiLayoutGroup* layout;
    if (c.kind == Kind::Grid) {
      auto* grid = g.AddComponent<UiGridLayout>();
      grid->cellSize = {100, 50};
      grid->spacing = {10, 10};
      grid->columns = c.columns;
      layout = grid;
    } else {
      // The two branches have different pointer types, so one is cast to the shared base for the
      // conditional to compile.
      UiLineLayout* line = c.kind == Kind::Row ? static_cast<UiLineLayout*>(g.AddComponent<UiRowLayout>())
                                               : g.AddComponent<UiColumnLayout>();
      line->spacing = 20;
      line->stretch = c.stretch;
      layout = line;
    }
    layout->padding = {10, 10, 10, 10};
    layout->alignment = c.align;
    std::vector<UiRect*> kids;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      kids.push_back(u.Add("Child" + std::to_string(i), c.sizes[i], &g));
      // A shorter or empty grow list leaves the remaining children at their default.
      if (i < c.grow.size()) kids.back()->grow = c.grow[i];
    }
    // A child that is hidden or asks to be left alone takes no place in the line.
    u.Add("Hidden", {300, 300}, &g)->node().SetActive(false);
    UiRect* loose = u.Add("Loose", {10, 10}, &g);
    loose->ignoreLayout = true;
    u.canvas->MarkDirty();
    // An empty expected box means that child is not checked.
    for (size_t i = 0; i < c.want.size(); ++i)
      if (c.want[i].size() != Vec2(0))
        ExpectBox(kids[i]->box(), c.want[i], std::string(c.what) + " #" + std::to_string(i));
    // Left out of the line, it stays centred on the group, which is itself at the panel's centre.
    ExpectBox(loose->box(), {{-5, -5}, {5, 5}}, std::string(c.what) + ", loose child");
  }
}

TEST(UiLayout, AGroupThatFitsItsContentGivesAScrollViewItsRange) {
  UiWorld u;
  UiRect* view = u.Add("View", {400, 200});
  auto* scroll = view->node().AddComponent<UiScrollView>();
  UiRect* content = u.Add("Content", {400, 0}, &view->node(), {0, 0, 0, 0});
  // The height given above is 0, so the 600 checked below can only come from the column's
  // children.
  content->fitHeight = true;
  auto* column = content->node().AddComponent<UiColumnLayout>();
  column->spacing = 10;
  column->padding = {0, 5, 0, 5};
  column->stretch = true;
  for (int i = 0; i < 10; ++i) u.Add("Item" + std::to_string(i), {0, 50}, &content->node());
  scroll->content = content;
  u.canvas->MarkDirty();
  // 10 items of 50, 9 gaps of 10 and 10 of padding: 600 high in a 200 high view.
  EXPECT_NEAR(content->box().size().y, 600, 0.01f);
  EXPECT_NEAR(content->box().max.y, 100, 0.01f);  // from the view's top
  // The range is content less view: 600 - 200 = 400 down, and 400 - 400 = 0 across.
  EXPECT_EQ(scroll->maxScroll(), Vec2(0, 400));
  scroll->SetScrollFraction({0, 0.5f});
  // Half the range is 200, which lifts the content's top from 100 to 300.
  EXPECT_NEAR(content->box().max.y, 300, 0.01f);
  scroll->SetScroll({0, 9999});  // clamped to the range
  EXPECT_EQ(scroll->scroll(), Vec2(0, 400));
  EXPECT_NEAR(content->box().min.y, -100, 0.01f);  // its bottom meets the view's
  // The items are cut to the view.
  auto* item0 = u.panel->FindDeep("Item0")->GetComponent<UiRect>();
  // Scrolled to the end, this first item lies wholly above the view, yet its clip is still the
  // view's full box.
  EXPECT_EQ(item0->clip(), view->box());
}

TEST(UiLayout, TextThatFitsItsHeightGrowsWithItsLines) {
  UiWorld u;
  UiRect* r = u.Add("Label", {300, 10});
  r->fitHeight = true;
  auto* t = r->node().AddComponent<UiText>();
  t->fontSize = 20;
  t->SetText("one");
  const float one = r->box().size().y;
  t->SetText("one two three four five six seven eight nine ten eleven twelve");
  const float many = r->box().size().y;
  // Taller than the font size, and so than the 10 units the rect was given: the height comes from
  // the text.
  EXPECT_GT(one, 20);
  EXPECT_GT(many, one * 2.5f);
  EXPECT_FALSE(t->overflows());
  EXPECT_LE(t->layout().width, 300);
}

}  // namespace
}  // namespace mw
