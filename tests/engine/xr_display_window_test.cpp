// The real window under a private X server, driven by the X server's own test input: the
// pointer and keyboard events go through the server and the window system as a person's would.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics.h"
#include "engine/xr/frame_loop.h"
#include "engine/xr_display.h"
// Last: Xlib's macros (None, True, Bool...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace mw {
namespace {

class XrWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    MW_NEED_DISPLAY();
    x_ = XOpenDisplay(test::Xvfb::Get().display().c_str());
    ASSERT_TRUE(x_) << "cannot reach " << test::Xvfb::Get().display();
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(x_, &ev, &err, &major, &minor)) << "the X server has no XTEST";
  }
  void TearDown() override {
    loop_.reset();
    device_.reset();
    if (x_) XCloseDisplay(x_);
  }

  void Open(int width, int height) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.title = "input test";
    std::string error;
    auto w = Window::Open(o, &error);
    ASSERT_TRUE(w) << error;
    device_ = std::make_unique<DesktopDevice>(std::move(w));
    loop_ = std::make_unique<FrameLoop>(world_, *device_, ClearingSink(kClear));
    win_ = device_->window().native().xWindow;
    test::KeepGlDriversLoaded();
    ASSERT_NE(win_, 0u);
    ASSERT_TRUE(StepUntil([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(x_, win_, &a) && a.map_state == IsViewable;
    })) << "the window never showed";
    ::Window child;
    XTranslateCoordinates(x_, win_, DefaultRootWindow(x_), 0, 0, &originX_, &originY_, &child);
    // No window manager here gives focus, so the window takes it; keys then go to it.
    XSetInputFocus(x_, win_, RevertToParent, CurrentTime);
    XSync(x_, False);
  }

  // Runs frames until `done` holds, for up to five seconds of real time.
  bool StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (!loop_->Step()) return done();
      if (done()) return true;
      usleep(10000);
    }
    return false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) loop_->Step();
  }
  void PointAt(int x, int y) {
    XTestFakeMotionEvent(x_, -1, originX_ + x, originY_ + y, CurrentTime);
    XFlush(x_);
  }
  void Button(unsigned b, bool down) {
    XTestFakeButtonEvent(x_, b, down, CurrentTime);
    XFlush(x_);
  }
  void Key(KeySym k, bool down) {
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, k), down, CurrentTime);
    XFlush(x_);
  }
  void Tap(KeySym k) {
    Key(k, true);
    Key(k, false);
  }
  unsigned long PixelAt(int x, int y) {
    XImage* img = XGetImage(x_, win_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0ul;
    unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    return p;
  }

  static constexpr Color kClear{1, 0.5f, 0, 1};
  World world_;
  std::unique_ptr<DesktopDevice> device_;
  std::unique_ptr<FrameLoop> loop_;
  Display* x_ = nullptr;
  unsigned long win_ = 0;
  int originX_ = 0, originY_ = 0;
};

TEST_F(XrWindowTest, MouseAndKeysThroughTheXServerReachTheInputAndFramesReachTheScreen) {
  world_.Get<PhysicsWorld>();
  Node* box = world_.CreateNode("Part");
  box->SetPosition({0, DesktopInput::kStandingHeight, 0.5f});
  box->AddComponent<CollisionBox>()->size = Vec3(0.2f);  // near face 0.4 m from the eyes
  Open(640, 480);
  XrInput& in = world_.Get<XrInput>();
  DesktopInput& desk = device_->desktop();
  desk.SetLook(0, 0);  // level, not lowered to a bench as the window opens

  // Frames are presented, and what was drawn is on the screen.
  const uint64_t shown = device_->window().framesPresented();
  Frames(3);
  EXPECT_GE(device_->window().framesPresented(), shown + 3);
  EXPECT_EQ(PixelAt(320, 240), 0xff8000u);

  // The cursor over the part: the hand reaches to its face.
  PointAt(320, 240);
  ASSERT_TRUE(StepUntil([&] {
    return std::abs(glm::distance(in.hand(Hand::Right).pose.position, in.head().position) - 0.4f) < 0.02f;
  })) << "hand at "
      << glm::distance(in.hand(Hand::Right).pose.position, in.head().position);

  // Left button: grip and trigger.
  Button(1, true);
  ASSERT_TRUE(StepUntil([&] { return in.hand(Hand::Right).grip.held; }));
  EXPECT_TRUE(in.hand(Hand::Right).trigger.held);
  Button(1, false);
  ASSERT_TRUE(StepUntil([&] { return !in.hand(Hand::Right).grip.held; }));

  // Off the part, the wheel pulls the hand in (button 5 turns it toward the user).
  PointAt(40, 240);
  Button(5, true);
  Button(5, false);
  ASSERT_TRUE(StepUntil([&] { return desk.reach() < DesktopInput::kReach - 0.01f; }));
  EXPECT_NEAR(glm::distance(in.hand(Hand::Right).aim.position, in.head().position), desk.reach(), 0.01f);

  // Right-drag looks around.
  PointAt(320, 240);
  Frames(2);
  Button(3, true);
  Frames(2);
  PointAt(420, 240);
  ASSERT_TRUE(StepUntil([&] { return in.head().forward().x > 0.2f; })) << "no turn";
  Button(3, false);
  Frames(2);

  // W walks; Tab changes hands; F1 shows the keys; Esc asks, and a second Esc quits.
  const float z = in.head().position.z, x = in.head().position.x;
  Key(XK_w, true);
  ASSERT_TRUE(
      StepUntil([&] { return glm::distance(Vec2(x, z), Vec2(in.head().position.x, in.head().position.z)) > 0.2f; }));
  Key(XK_w, false);
  Tap(XK_Tab);
  ASSERT_TRUE(StepUntil([&] { return desk.activeHand() == Hand::Left; }));
  Tap(XK_F1);
  ASSERT_TRUE(StepUntil([&] { return desk.legendShown(); }));

  // With a field focused, keys type into it.
  in.SetTextFocus(true);
  std::string typed;
  Tap(XK_h);
  Tap(XK_i);
  Tap(XK_2);
  ASSERT_TRUE(StepUntil([&] {
    typed += in.typedText();
    return typed.size() >= 3;
  })) << typed;
  EXPECT_EQ(typed, "hi2");
  in.SetTextFocus(false);
  Tap(XK_Escape);
  ASSERT_TRUE(StepUntil([&] { return desk.quitAsked(); }));
  EXPECT_TRUE(loop_->Step());  // asked, not yet quitting
  Tap(XK_Escape);
  EXPECT_TRUE(StepUntil([&] { return desk.quitConfirmed(); }));
  EXPECT_FALSE(loop_->Step());
}

}  // namespace
}  // namespace mw
