#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/scene_loader.h"
#include "engine/ui/controls.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_groups.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace mw {
namespace {

using test::UiWorld;

// What content binds the panel's events to.
class PanelProbe : public Component {
  MW_TYPE(PanelProbe, Component)
 public:
  int count = 0;
  std::vector<std::string> notes;
  void Count() { ++count; }
  MW_ACTION(Count)
  void Note(std::string s) { notes.push_back(s); }
  MW_ACTION(Note)
};

TEST(UiPointer, TheRayFindsTheTopmostTargetWithinClips) {
  UiWorld u;
  UiRect* back = u.Add("Back", {400, 400});
  UiRect* front = u.Add("Front", {100, 100});
  UiRect* glass = u.Add("Glass", {60, 60});
  glass->takesRay = false;
  UiRect* empty = u.Add("Empty", {500, 500}, nullptr, {0, 0, 0, 0});  // nothing to show: not a target
  (void)empty;
  auto hitAt = [&](Vec2 p) {
    auto h = UiRaycast(u.world, u.From(p), UiWorld::Forward());
    return h ? h->element : nullptr;
  };
  EXPECT_EQ(hitAt({0, 0}), front);  // the later sibling is drawn over and hit first
  EXPECT_EQ(hitAt({80, 80}), back);
  EXPECT_EQ(hitAt({480, 0}), nullptr);  // on the panel, outside every element
  EXPECT_EQ(hitAt({600, 0}), nullptr);  // off the panel
  // From behind, the panel is not hit: it faces −Z.
  EXPECT_FALSE(UiRaycast(u.world, {0, 0, 1}, {0, 0, -1}).has_value());
  auto h = UiRaycast(u.world, u.From({10, 20}), UiWorld::Forward());
  if (!h) FAIL() << "the ray misses the panel";
  EXPECT_NEAR(h->distance, 1, 1e-4f);
  EXPECT_NEAR(h->point.x, 10, 1e-3f);
  EXPECT_NEAR(h->world.y, 0.02f, 1e-5f);

  // A second panel in front takes the ray; turned away, it lets it through.
  Node* near = u.world.CreateNode("Near");
  near->SetPosition({0, 0, -0.5f});
  near->AddComponent<Canvas>();
  auto* nr = near->AddComponent<UiRect>();
  nr->color = {1, 1, 1, 1};
  EXPECT_EQ(hitAt({0, 0}), nr);
  near->SetEulerAngles({0, 180, 0});
  EXPECT_EQ(hitAt({0, 0}), front);
  near->SetActive(false);
  EXPECT_EQ(hitAt({0, 0}), front);

  // A scroll view's items are hit only where the viewport shows them.
  UiRect* view = u.Add("View", {200, 100});
  view->SetOffset({0, 50});
  auto* scroll = view->node().AddComponent<UiScrollView>();
  UiRect* content = u.Add("Content", {200, 300}, &view->node(), {0, 0, 0, 0});
  scroll->content = content;
  UiRect* item = u.Add("Item", {200, 100}, &content->node(), {0, 1, 0, 1});
  item->SetAnchors({0, 0}, {1, 0});
  item->SetPivot({0.5f, 0});
  item->SetSize({0, 100});  // the bottom third of the content, below the view at first
  EXPECT_EQ(item->box().max.y, view->box().max.y - 200);
  EXPECT_EQ(hitAt({0, 50}), view);
  EXPECT_EQ(hitAt({0, -150}), back);  // the item is there, but outside the viewport
  scroll->SetScroll({0, 200});
  EXPECT_EQ(hitAt({0, 50}), item);
}

struct ButtonPanel : UiWorld {
  UiButton* button;
  UiRect* rect;
  int clicks = 0, presses = 0;
  ButtonPanel() {
    rect = Add("Button", {200, 80}, nullptr, {1, 1, 1, 1});
    button = rect->node().AddComponent<UiButton>();
    button->onClick.Add(nullptr, [this] { ++clicks; });
    button->onPress.Add(nullptr, [this] { ++presses; });
    // The label on top is what the ray hits; the press goes to the button below it.
    UiRect* label = Add("Label", {0, 0}, &rect->node(), {0, 0, 0, 0});
    label->SetAnchors({0, 0}, {1, 1});
    label->node().AddComponent<UiText>()->SetText("Go");
  }
  Color drawn() { return canvas->drawList().quads.front().color; }
};

TEST(UiPointer, AButtonShowsHoverAndPressAndClicksOnRelease) {
  ButtonPanel p;
  UiPointer hand(p.world);
  p.Aim(hand, {300, 0}, false);
  EXPECT_EQ(p.drawn(), p.button->idleTint);
  p.Aim(hand, {50, 10}, false);
  EXPECT_TRUE(p.button->hovered());
  EXPECT_EQ(p.drawn(), p.button->hoverTint);
  p.Aim(hand, {50, 10}, true);
  EXPECT_EQ(p.drawn(), p.button->pressTint);
  EXPECT_EQ(p.presses, 1);
  EXPECT_EQ(p.clicks, 0);
  p.Aim(hand, {60, 10}, false);
  EXPECT_EQ(p.clicks, 1);
  EXPECT_EQ(p.drawn(), p.button->hoverTint);

  // Released off the button: no click. Pressed off it and moved on: no press either.
  p.Aim(hand, {50, 10}, true);
  p.Aim(hand, {300, 0}, true);
  p.Aim(hand, {300, 0}, false);
  p.Aim(hand, {300, 0}, true);
  p.Aim(hand, {50, 10}, true);
  p.Aim(hand, {50, 10}, false);
  EXPECT_EQ(p.clicks, 1);
  EXPECT_EQ(p.presses, 2);

  // Not usable: drawn dim, and deaf.
  p.button->SetUsable(false);
  p.Click(hand, {0, 0});
  EXPECT_EQ(p.clicks, 1);
  EXPECT_EQ(p.drawn(), p.button->unusableTint);
  // Two hands hover together; one leaving keeps the hover.
  p.button->SetUsable(true);
  UiPointer other(p.world);
  p.Aim(hand, {0, 0}, false);
  p.Aim(other, {10, 0}, false);
  p.Aim(hand, {400, 0}, false);
  EXPECT_TRUE(p.button->hovered());
  other.Release();
  EXPECT_FALSE(p.button->hovered());
}

TEST(UiPointer, DraggingInAScrollViewScrollsInsteadOfClicking) {
  ButtonPanel p;
  UiRect* view = p.Add("View", {400, 200}, nullptr, {0.1f, 0.1f, 0.1f, 1});
  auto* scroll = view->node().AddComponent<UiScrollView>();
  UiRect* content = p.Add("Content", {400, 600}, &view->node(), {0, 0, 0, 0});
  scroll->content = content;
  p.rect->node().SetParent(&content->node(), false);  // the button now scrolls with the content
  p.rect->SetAnchors({0.5f, 1}, {0.5f, 1});
  p.rect->SetPivot({0.5f, 1});
  UiPointer hand(p.world);
  const Vec2 on = p.rect->box().center();
  p.Aim(hand, on, false);
  p.Aim(hand, on, true);
  p.Aim(hand, on + Vec2(0, 5), true);  // within the slack: still a press
  EXPECT_TRUE(p.button->pressed());
  p.Aim(hand, on + Vec2(0, 60), true);
  EXPECT_TRUE(hand.dragging());
  EXPECT_FALSE(p.button->pressed());
  EXPECT_NEAR(scroll->scroll().y, 60, 0.01f);
  p.Aim(hand, on + Vec2(0, 60), false);
  EXPECT_EQ(p.clicks, 0);
  // A thumb-stick pulled back for half a second scrolls further down.
  p.Aim(hand, view->box().center(), false);
  hand.Scroll({0, -1}, 0.5);
  EXPECT_NEAR(scroll->scroll().y, 60 + 0.5f * scroll->stickSpeed, 0.01f);
  hand.Scroll({0, -1}, 10);
  EXPECT_EQ(scroll->scroll().y, scroll->maxScroll().y);
}

TEST(UiPointer, ASliderFollowsTheDragInWholeNumbers) {
  UiWorld u;
  UiRect* track = u.Add("Track", {400, 40});  // from x -200 to 200
  UiRect* fill = u.Add("Fill", {0, 0}, &track->node(), {0, 1, 0, 1});
  fill->SetAnchors({0, 0}, {0, 1});
  auto* slider = track->node().AddComponent<UiSlider>();
  slider->minimum = 1;
  slider->maximum = 9;
  slider->integersOnly = true;
  slider->fill = fill;
  std::vector<float> seen;
  slider->onValueChanged.Add(nullptr, [&](float v) { seen.push_back(v); });
  UiPointer hand(u.world);
  u.Aim(hand, {0, 0}, false);
  u.Aim(hand, {0, 0}, true);  // the middle: 5
  u.Aim(hand, {5, 0}, true);  // still 5, nothing raised
  u.Aim(hand, {-160, 0}, true);
  u.Aim(hand, {900, 30}, true);  // off the end, and off the panel: the far end
  u.Aim(hand, {900, 30}, false);
  EXPECT_EQ(seen, (std::vector<float>{5, 2, 9}));
  EXPECT_NEAR(fill->box().max.x, 200, 0.01f);
  slider->SetMaximum(4);  // the value follows the new range, quietly
  EXPECT_EQ(slider->value, 4);
  EXPECT_NEAR(fill->box().max.x, 200, 0.01f);
  slider->SetValue(2.4f);
  EXPECT_EQ(slider->value, 2);
  EXPECT_NEAR(fill->box().max.x, -200 + 400 / 3.0f, 0.01f);
  slider->direction = UiDirection::RightToLeft;
  u.Click(hand, {-190, 0});
  EXPECT_EQ(slider->value, 4);
}

TEST(UiPointer, AToggleFlipsAndShowsItsMark) {
  UiWorld u;
  UiRect* box = u.Add("Box", {40, 40});
  UiRect* mark = u.Add("Mark", {20, 20}, &box->node(), {0, 1, 0, 1});
  auto* toggle = box->node().AddComponent<UiToggle>();
  toggle->checkmark = Ref<Node>(&mark->node());
  toggle->SetIsOnQuietly(false);
  std::vector<bool> seen;
  toggle->onValueChanged.Add(nullptr, [&](bool on) { seen.push_back(on); });
  UiPointer hand(u.world);
  u.Click(hand, {0, 0});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(mark->node().activeSelf());
  u.Click(hand, {0, 0});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(mark->node().activeSelf());
}

TEST(UiInput, FieldsFilterMaskAndTakeTypingWhenFocused) {
  struct Case {
    UiEntryKind type;
    int limit;
    std::vector<std::string> typed;
    std::string text;
    bool masked;
  };
  const Case cases[] = {
      {UiEntryKind::Pin, 4, {"12a3", "-", "456"}, "1234", true},
      {UiEntryKind::Integer, 0, {"-1", "-2x", "3"}, "-123", false},
      {UiEntryKind::Decimal, 0, {"3.1", ".4", "-"}, "3.14", false},
      {UiEntryKind::Alphanumeric, 0, {"ab c", "#1"}, "abc1", false},
      {UiEntryKind::Password, 6, {"pässwörd"}, "pässwö", true},
      {UiEntryKind::Standard, 3, {"नमस्ते"}, "नमस", false},  // the limit counts characters
  };
  for (const Case& c : cases) {
    UiWorld u;
    UiRect* r = u.Add("Field", {300, 50});
    r->node().AddComponent<UiText>();
    auto* f = r->node().AddComponent<UiInputField>();
    f->accepts = c.type;
    f->maxCharacters = c.limit;
    auto& ui = u.world.Get<UiSystem>();
    ui.Type("ignored");  // nothing has focus yet
    UiPointer hand(u.world);
    u.Click(hand, {0, 0});
    ASSERT_TRUE(f->focused());
    for (const std::string& t : c.typed) ui.Type(t);
    EXPECT_EQ(f->text, c.text) << static_cast<int>(c.type);
    EXPECT_EQ(f->isMasked(), c.masked);
    const std::string shown = r->node().GetComponent<UiText>()->text;
    if (c.masked) {
      EXPECT_EQ(CountCodePoints(shown), CountCodePoints(c.text));
      EXPECT_EQ(shown.find(c.text.substr(0, 1)), std::string::npos) << "a secret shows through";
    } else {
      EXPECT_EQ(shown, c.text);
    }
  }
}

TEST(UiInput, BackspaceSubmitAndPlaceholder) {
  UiWorld u;
  UiRect* r = u.Add("Field", {300, 50});
  auto* label = r->node().AddComponent<UiText>();
  label->color = {1, 1, 1, 1};
  auto* f = r->node().AddComponent<UiInputField>();
  f->placeholder = "Name";
  f->SetText("");
  EXPECT_EQ(label->text, "Name");
  EXPECT_EQ(label->color, f->placeholderColor);
  std::vector<std::string> changes, submits;
  f->onValueChanged.Add(nullptr, [&](std::string s) { changes.push_back(s); });
  f->onSubmit.Add(nullptr, [&](std::string s) { submits.push_back(s); });
  auto& ui = u.world.Get<UiSystem>();
  f->Focus();
  EXPECT_EQ(ui.focused(), f);
  ui.Type("सूरज");
  ui.Backspace();  // one code point, not one byte
  EXPECT_EQ(f->text, "सूर");
  EXPECT_EQ(label->color, (Color{1, 1, 1, 1}));
  // The caret is drawn while focused.
  auto carets = [&] {
    int n = 0;
    for (const UiQuad& q : u.canvas->drawList().quads) n += q.kind == UiQuad::Caret;
    return n;
  };
  EXPECT_EQ(carets(), 1);
  ui.Type("!\n");  // a line feed submits
  EXPECT_EQ(submits, (std::vector<std::string>{"सूर!"}));
  EXPECT_EQ(ui.focused(), nullptr);
  EXPECT_EQ(carets(), 0);
  ui.Type("more");  // no field has focus
  EXPECT_EQ(f->text, "सूर!");
  EXPECT_EQ(changes, (std::vector<std::string>{"सूरज", "सूर", "सूर!"}));
}

TEST(UiInput, MovingTheFocusToAnotherFieldKeepsWhatTheFirstHolds) {
  UiWorld u;
  UiRect* a = u.Add("Name", {300, 50});
  a->offset = {0, 100};
  a->node().AddComponent<UiText>();
  auto* name = a->node().AddComponent<UiInputField>();
  UiRect* b = u.Add("Password", {300, 50});
  b->offset = {0, -100};
  b->node().AddComponent<UiText>();
  b->node().AddComponent<UiInputField>()->accepts = UiEntryKind::Password;
  auto& ui = u.world.Get<UiSystem>();
  UiPointer hand(u.world);
  u.Click(hand, {0, 100});
  ui.Type("ana");
  u.Click(hand, {0, -100});
  ui.Type("secret");
  EXPECT_EQ(name->text, "ana");
  EXPECT_EQ(a->node().GetComponent<UiText>()->text, "ana");
}

TEST(UiContent, APanelFromContentClicksThroughItsBindings) {
  Log::SetDefaultEcho(false);
  World w;
  auto op = SceneLoader(std::filesystem::path(MW_SOURCE_DIR) / "tests/fixtures/ui").Load(w, "panel");
  ASSERT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
  World::Scope scope(w);
  Node* board = w.Find("Board");
  auto* probe = board->GetComponent<PanelProbe>();
  auto* canvas = board->GetComponent<Canvas>();
  auto* start = board->FindDeep("Start")->GetComponent<UiRect>();
  // A column under 20 units of padding: the title, 12 apart, then the start button.
  EXPECT_NEAR(start->box().max.y, canvas->box().max.y - 20 - 50 - 12, 0.01f);
  EXPECT_NEAR(start->box().size().x, 600 - 40, 0.01f);
  EXPECT_FALSE(board->FindDeep("Title")->GetComponent<UiText>()->overflows());

  // A hand 1 m in front of the board points at the button and pulls the trigger.
  UiPointer hand(w);
  auto aim = [&](UiRect* r, bool held) {
    const Vec3 at = canvas->CanvasToWorld(r->box().center());
    hand.Update(at - Vec3(0, 0, 1), {0, 0, 1}, held);
  };
  aim(start, false);
  aim(start, true);
  aim(start, false);
  EXPECT_EQ(probe->count, 1);
  EXPECT_EQ(probe->notes, (std::vector<std::string>{"started"}));
  auto* pin = board->FindDeep("Pin")->GetComponent<UiRect>();
  aim(pin, true);
  aim(pin, false);
  w.Get<UiSystem>().Type("12345\n");
  EXPECT_EQ(probe->notes, (std::vector<std::string>{"started", "1234"}));
  EXPECT_EQ(pin->node().GetComponent<UiText>()->text, "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(w.log().scriptFailures(), 0);
}

}  // namespace
}  // namespace mw

MW_REGISTER(mw::PanelProbe)
