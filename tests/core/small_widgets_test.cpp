/*
 * Checks a set of small interface components, mostly by giving them input and reading the text,
 * texture or focus that results. Components that read their fields on activation are put on an
 * inactive node, filled in and then switched on. The clock functions take a plain time structure,
 * so they are tested without a world or the real time.
 */
#include "core/small_widgets.h"

#include <gtest/gtest.h>

#include "core/desktop_text.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/scripted_input.h"

namespace mw {
namespace {

TEST(SmallWidgets, ClockAndDayNames) {
  struct Case {
    int hour, minute, weekday;
    const char *time, *day;
  } cases[] = {{9, 5, 1, "09:05", "Monday"}, {21, 45, 0, "21:45", "Sunday"}, {0, 0, 6, "00:00", "Saturday"}};
  // The rows cover the zero padding (9 and 5 give "09:05"), the 24-hour form (21:45) and both ends
  // of tm_wday, where 0 is Sunday and 6 is Saturday.
  for (auto& c : cases) {
    std::tm t{};
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_wday = c.weekday;
    EXPECT_EQ(GetTimeAndDay::TimeOfDay(t), c.time);
    EXPECT_EQ(GetTimeAndDay::DayName(t), c.day);
  }
}

TEST(SmallWidgets, DisplayShowsOneDecimalJoinedByAComma) {
  World w;
  World::Scope s(w);
  Node* n = w.CreateNode("Gauge");
  auto* text = n->AddComponent<UiText>();
  auto* d = n->AddComponent<DisplayScript>();
  d->description = text;
  // Each value keeps its decimal even when it is zero, so 7.0 does not shorten to 7. The call with
  // one value below writes no comma.
  d->OnValueChanged(2.2f, 7.0f);
  EXPECT_EQ(text->text, "2.2,7.0");
  d->OnValueChanged(3.14159f);
  EXPECT_EQ(text->text, "3.1");
}

TEST(SmallWidgets, ZoomViewFilmsIntoItsOwnMaterial) {
  World w;
  World::Scope s(w);
  Material glass;
  Node* n = w.CreateNode("Magnifier");
  n->SetActive(false);
  auto* cam = w.CreateNode("Lens", n)->AddComponent<Camera>();
  auto* screen = n->AddComponent<Renderer>();
  screen->SetMaterial(&glass);
  auto* z = n->AddComponent<ZoomView>();
  z->zoomCamera = cam;
  z->renderImage = screen;
  z->textureSize = 128;
  z->CameraFOV = 15;
  // Activation makes the texture from the size and field of view set above. The checks follow
  // without a tick, so the camera's target and the screen's material must be ready when this call
  // returns.
  n->SetActive(true);
  ASSERT_NE(z->texture(), nullptr);
  EXPECT_EQ(cam->target.tryGet(), z->texture());
  EXPECT_EQ(z->texture()->width, 128);
  EXPECT_FLOAT_EQ(cam->fov, 15);
  EXPECT_EQ(screen->sharedMaterial()->GetTexture("_MainTex"), z->texture());
  EXPECT_EQ(glass.GetTexture("_MainTex"), nullptr);  // the shared material is left alone
}

}  // namespace
}  // namespace mw

#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

namespace mw {
namespace {

TEST(SmallWidgets, APointerSelectionFocusesATaggedField) {
  Log::SetDefaultEcho(false);
  World w;
  World::Scope s(w);
  Node* pointerNode = w.CreateNode("RightPointer");
  pointerNode->SetActive(false);
  auto* pointer = pointerNode->AddComponent<RayPointer>();
  auto* handler = pointerNode->AddComponent<EventPointHandler>();
  handler->pointer = pointer;
  pointerNode->SetActive(true);
  w.Tick(0.01);
  Node* field = w.CreateNode("Pin");
  field->SetTag("InputField");
  auto* input = field->AddComponent<UiInputField>();
  Node* wall = w.CreateNode("Wall");
  PointerHitData none, onWall, onField;
  onWall.target = wall;
  onField.target = field;
  // A selection may come with no target at all. Neither this one nor the untagged wall may take
  // the focus, which is checked before the field is selected.
  pointer->Selected.Raise(none);
  pointer->Selected.Raise(onWall);
  EXPECT_EQ(w.Get<UiSystem>().focused(), nullptr);
  pointer->Selected.Raise(onField);
  EXPECT_EQ(w.Get<UiSystem>().focused(), input);
  // Three selections give one "Null" line and one "Hit" line, so one of them logs neither.
  EXPECT_EQ(w.log().Count("Null"), 1);
  EXPECT_EQ(w.log().Count("Hit"), 1);
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {

// The help page tells a window user about the mouse and keys, and a headset user about grips.
TEST(DesktopText, ReplacesItsTextOnlyInTheWindow) {
  for (bool window : {true, false}) {
    World w;
    World::Scope scope(w);
    // The source is set before the node is switched on, so the component finds the right kind of
    // input whenever it looks.
    XrInput& in = w.Get<XrInput>();
    if (window)
      in.SetSource(std::make_unique<DesktopInput>());
    else
      in.SetSource(std::make_unique<ScriptedInput>());
    Node* n = w.CreateNode("ControllerText");
    n->SetActive(false);  // made as content makes it: the fields first
    auto* label = n->AddComponent<UiText>();
    label->text = "Grip: take hold";
    n->AddComponent<DesktopText>()->text = "Left button: pick up";
    n->SetActive(true);
    w.Tick(0.01);
    EXPECT_EQ(label->text, window ? "Left button: pick up" : "Grip: take hold");
  }
}

}  // namespace
}  // namespace mw
