// Typing into a panel's field from the window: the click that gives the field the keyboard ends
// a frame or more after the button went down, and what is typed meanwhile belongs to that field,
// its letters typed, not walking or crouching the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/toolkit/hand_pointers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"
#include "engine/xr/desktop_input.h"

namespace mw {
namespace {

constexpr double kDt = 1.0 / 60;

struct SignInBoard {
  World world;
  World::Scope scope{world};
  XrInput& in = world.Get<XrInput>();
  DesktopInput* desk = in.SetSource(std::make_unique<DesktopInput>(800, 600));
  UiInputField* name = nullptr;
  UiInputField* pin = nullptr;

  // Two fields on a board a metre before the eyes, the name above the cursor's middle of the
  // window and the PIN below it.
  SignInBoard() {
    Log::SetDefaultEcho(false);
    world.Get<HandPointers>();
    Node* board = world.CreateNode("Board");
    board->SetPosition({0, DesktopInput::kStandingHeight, 1});
    auto* canvas = board->AddComponent<Canvas>();
    canvas->size = {1, 0.6f};
    canvas->pixelsPerMetre = 1000;
    auto field = [&](const char* n, float y) {
      Node* f = world.CreateNode(n, board);
      auto* r = f->AddComponent<UiRect>();
      r->size = {400, 80};
      r->offset = {0, y};
      r->color = {0.3f, 0.3f, 0.3f, 1};
      f->AddComponent<UiText>();
      return f->AddComponent<UiInputField>();
    };
    name = field("Name", 100);
    pin = field("Pin", -100);
    Frame();
    desk->SetLook(0, 0);
    Frame();
  }
  void Frame() { world.Tick(kDt); }
  // The window pixel of a point on the board, 1 m ahead, `y` metres above the eyes.
  int Row(float y) const {
    const float t = desk->tanHalfHeight();
    return static_cast<int>(300 - y / t * 300);
  }
  void Button(bool down, int y) {
    DesktopEvent e;
    e.kind = down ? DesktopEvent::Kind::ButtonDown : DesktopEvent::Kind::ButtonUp;
    e.button = DesktopEvent::kLeft;
    e.x = 400;
    e.y = y;
    desk->Handle(e);
  }
  void Press(Key key) {
    DesktopEvent k;
    k.kind = DesktopEvent::Kind::KeyDown;
    k.key = key;
    desk->Handle(k);
    k.kind = DesktopEvent::Kind::KeyUp;
    desk->Handle(k);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      DesktopEvent k;
      k.kind = DesktopEvent::Kind::KeyDown;
      k.key = c >= 'a' && c <= 'z' ? static_cast<Key>(static_cast<int>(Key::A) + (c - 'a')) : Key::Unknown;
      desk->Handle(k);
      DesktopEvent t;
      t.kind = DesktopEvent::Kind::Text;
      t.text = std::string(1, c);
      desk->Handle(t);
      k.kind = DesktopEvent::Kind::KeyUp;
      desk->Handle(k);
    }
  }
};

TEST(TypingInTheWindow, WhatIsTypedRightAfterTheClickGoesToTheClickedField) {
  struct Case {
    const char* what;
    int framesHeld;  // frames the button is down before it comes up
  };
  for (const Case c : {Case{"a quick click", 0}, Case{"a slow click", 3}}) {
    SCOPED_TRACE(c.what);
    SignInBoard b;
    // A click on the name, and the name typed before the window has drawn another frame.
    b.Button(true, b.Row(0.1f));
    if (c.framesHeld == 0) b.Button(false, b.Row(0.1f));
    b.Type("crate");
    // Held down, the letters that walk and crouch are typed too, not done.
    for (int i = 0; i < c.framesHeld; ++i) {
      b.Frame();
      b.Type(i == 0 ? "wc" : "e");
    }
    if (c.framesHeld > 0) b.Button(false, b.Row(0.1f));
    b.Frame();
    b.Type("1");
    b.Frame();
    b.Frame();
    EXPECT_TRUE(b.name->focused());
    EXPECT_EQ(b.name->text, c.framesHeld ? "cratewcee1" : "crate1");
    EXPECT_FALSE(b.desk->crouching());
    EXPECT_NEAR(b.in.head().position.x, 0, 1e-4f);
    EXPECT_NEAR(b.in.head().position.z, 0, 1e-4f);

    // Clicked away from the name onto the PIN, the digits go to the PIN alone.
    b.Button(true, b.Row(-0.1f));
    b.Button(false, b.Row(-0.1f));
    b.Type("13");
    b.Frame();
    b.Frame();
    EXPECT_EQ(b.pin->text, "13");
    EXPECT_EQ(b.name->text, c.framesHeld ? "cratewcee1" : "crate1");
  }
}

// A PIN typed and entered at once after the click: the field takes the digits less the one taken
// back, and is submitted as the click ends.
TEST(TypingInTheWindow, BackspaceAndEnterRightAfterTheClickActOnWhatWasTyped) {
  SignInBoard b;
  std::vector<std::string> submitted;
  b.pin->onSubmit.Add(nullptr, [&](std::string s) { submitted.push_back(s); });
  b.Button(true, b.Row(-0.1f));
  b.Button(false, b.Row(-0.1f));
  b.Type("24689");
  b.Press(Key::Backspace);
  b.Press(Key::Enter);
  b.Frame();
  b.Frame();
  b.Frame();
  EXPECT_EQ(submitted, (std::vector<std::string>{"2468"}));
  EXPECT_FALSE(b.pin->focused());
}

TEST(TypingInTheWindow, WhatIsTypedWithNoFieldClickedGoesNowhere) {
  SignInBoard b;
  b.Type("hij");
  b.Frame();
  // Clicked beside the board, C straight after the click crouches, as it does anywhere.
  b.Button(true, 590);
  b.Button(false, 590);
  b.Type("c");
  b.Frame();
  EXPECT_TRUE(b.desk->crouching());
  b.Type("c");
  b.Frame();
  b.Frame();
  ASSERT_FALSE(b.desk->crouching());
  b.Button(true, b.Row(0.1f));
  b.Button(false, b.Row(0.1f));
  b.Frame();
  b.Frame();
  EXPECT_TRUE(b.name->focused());
  EXPECT_EQ(b.name->text, "");
}

}  // namespace
}  // namespace mw
