// The player program as a person starts it: its options, what it says when it cannot go on,
// and runs on the desktop and on the test headset that end as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/xr_display.h"
// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace mw {
namespace {

namespace fs = std::filesystem;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mw-player-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "content");
  }
  void TearDown() override { fs::remove_all(dir_); }

  test::Process Start(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), MW_PLAYER);
    env.emplace("XR_RUNTIME_JSON", MW_TEST_RUNTIME_JSON);
    return test::Process(args, env);
  }
  std::vector<std::string> Normal() {
    return {"--content", (dir_ / "content").string(), "--data", (dir_ / "data").string()};
  }

  // Waits for the player's window and for something drawn in its middle (when asked), then
  // gives it the keyboard and presses Esc twice (the first asks).
  static bool PressEscInWindow(const char* title, double seconds, bool waitForPicture = false) {
    Display* x = XOpenDisplay(test::Xvfb::Get().display().c_str());
    if (!x) return false;
    bool sent = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!sent && std::chrono::steady_clock::now() < end) {
      ::Window root, parent, *children = nullptr;
      unsigned n = 0;
      XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n);
      for (unsigned i = 0; i < n && !sent; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(x, children[i], &name) && name && std::string(name).rfind(title, 0) == 0 &&
            XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
            (!waitForPicture || Drawn(x, children[i], a))) {
          // The sky shows before the scene: give the load its time to finish.
          if (waitForPicture) usleep(3000000);
          XSetInputFocus(x, children[i], RevertToParent, CurrentTime);
          // Esc asks whether to quit; a second Esc quits.
          for (int press = 0; press < 2; ++press) {
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), True, CurrentTime);
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), False, CurrentTime);
            XSync(x, False);
            usleep(100000);
          }
          sent = true;
        }
        if (name) XFree(name);
      }
      if (children) XFree(children);
      usleep(20000);
    }
    XCloseDisplay(x);
    return sent;
  }
  // Whether the window's middle shows something other than black.
  static bool Drawn(Display* x, ::Window w, const XWindowAttributes& a) {
    XImage* img = XGetImage(x, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    return p != 0;
  }

  fs::path dir_;
};

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(PlayerTest, BadInputGetsOneLineSayingWhatToDo) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    const char* says;
  };
  const std::map<std::string, std::string> noDisplay = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  const Case cases[] = {
      {Normal(), noDisplay, 1, "millwright: no display: set DISPLAY to a running X server, or start one with"},
      {{"--fullscreen"}, {}, 2, "millwright: unknown option '--fullscreen'; usage: millwright [--content DIR]"},
      {{"--scene"}, {}, 2, "millwright: --scene needs a value"},
      {{"--content", (dir_ / "nowhere").string()}, {}, 1, "millwright: no content folder at"},
      {{"--content", (dir_ / "content").string(), "--data", "/proc/none"},
       {},
       1,
       "millwright: cannot make the data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    test::Run r = Start(c.args, c.env).Wait(20);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.output.rfind(c.says, 0), 0u) << r.output;
    EXPECT_EQ(Lines(r.output), 1) << r.output;
  }
}

TEST_F(PlayerTest, RunsOnTheDesktopUntilEscAndUsesTheWindowWithoutARuntime) {
  MW_NEED_DISPLAY();
  for (bool desktop : {true, false}) {
    SCOPED_TRACE(desktop ? "--desktop" : "no runtime");
    std::vector<std::string> args = Normal();
    std::map<std::string, std::string> env;
    if (desktop)
      args.push_back("--desktop");
    else
      env["XR_RUNTIME_JSON"] = (dir_ / "no-runtime.json").string();
    test::Process p = Start(args, env);
    ASSERT_TRUE(PressEscInWindow("Millwright", 20)) << p.Wait(0).output;
    test::Run r = p.Wait(20);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("running on the desktop"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("closed after"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no OpenXR runtime (") != std::string::npos, !desktop) << r.output;
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
  }
}

TEST_F(PlayerTest, OpensANamedSceneAndDrawsItOrRefusesItWithItsErrors) {
  MW_NEED_DISPLAY();
  const std::string content = std::string(MW_SOURCE_DIR) + "/content";
  const std::vector<std::string> base = {"--content", content, "--data", (dir_ / "data").string(), "--desktop"};
  auto with = [&](const char* scene) {
    auto a = base;
    a.insert(a.end(), {"--scene", scene});
    return a;
  };

  test::Process p = Start(with("panel-showcase"));
  ASSERT_TRUE(PressEscInWindow("Millwright", 30, true)) << p.Wait(0).output;
  test::Run r = p.Wait(20);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("millwright: panel-showcase is open"), std::string::npos) << r.output;

  r = Start(with("no-such-scene")).Wait(30);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output.rfind("millwright: there is no scene 'no-such-scene'; the scenes are: avatars, ", 0), 0u)
      << r.output;
  EXPECT_EQ(Lines(r.output), 1) << r.output;
}

TEST_F(PlayerTest, RunsOnTheHeadsetUntilTheRuntimeEndsTheSession) {
  MW_NEED_DISPLAY();
  test::Run r = Start(Normal(), {{"TESTXR_EXIT_AFTER_FRAMES", "20"}, {"TESTXR_GRAPHICS", "opengl"}}).Wait(30);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("through XR_KHR_opengl_enable"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("running on the headset"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("headset: the session has ended"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("closed after 20 frames"), std::string::npos) << r.output;
}

// The mirror window and the beams, as the player draws them on the test headset: the left eye
// at its own shape, cut to fill the window, and each hand's beam to the board it points at.
TEST_F(PlayerTest, TheMirrorKeepsTheEyesShapeAndShowsTheHandsBeamsToTheBoard) {
  MW_NEED_DISPLAY();
  constexpr int kEye = 512;
  test::Process p = Start(
      {"--content", MW_SOURCE_DIR "/tests/fixtures/headset", "--scene", "beam", "--data", (dir_ / "data").string()},
      {{"TESTXR_EYE_SIZE", std::to_string(kEye)}});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto output = [&] {
    std::ifstream f(p.outputPath());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  while (output().find("beam is open") == std::string::npos && std::chrono::steady_clock::now() < end) usleep(50000);
  ASSERT_NE(output().find("running on the headset"), std::string::npos) << output();
  usleep(1500000);  // frames with the beams

  // The window's picture.
  Display* x = XOpenDisplay(test::Xvfb::Get().display().c_str());
  ASSERT_TRUE(x);
  XImage* img = nullptr;
  XWindowAttributes a{};
  ::Window root, parent, *children = nullptr;
  unsigned n = 0;
  XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n && !img; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name && std::string(name).rfind("Millwright", 0) == 0 &&
        XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
      img = XGetImage(x, children[i], 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (name) XFree(name);
  }
  if (children) XFree(children);
  ASSERT_TRUE(img) << output();
  struct Rgb {
    int r, g, b;
  };
  auto at = [&](int px, int py) {
    const unsigned long v = XGetPixel(img, std::clamp(px, 0, a.width - 1), std::clamp(py, 0, a.height - 1));
    return Rgb{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  };
  auto red = [](Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; };

  // Where a point before the left eye shows in the window: the test runtime's left eye (at
  // x -0.032, looking along +Z, its tangents left -0.80, right 0.70, up 0.75 and down -0.85 rad)
  // is square, so the window shows its middle rows at the same scale across and down.
  const double tl = std::tan(-0.80), tr = std::tan(0.70), tu = std::tan(0.75), td = std::tan(-0.85);
  const double scale = static_cast<double>(a.width) / kEye;
  const double rowsShown = a.height / scale;
  auto window = [&](double ex, double ey, double ez) {
    const double u = ((ex + 0.032) / ez - tl) / (tr - tl) * kEye;
    const double v = ((ey - 1.6) / ez - td) / (tu - td) * kEye - (kEye - rowsShown) / 2;
    return std::pair<int, int>{static_cast<int>(u * scale), static_cast<int>(a.height - v * scale)};
  };

  // The board, a metre square: its width and height in the window are those of the eye's picture.
  const auto [cx, cy] = window(0, 1.6, 1.5);
  int left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && red(at(left - 1, cy))) --left;
  while (right < a.width - 1 && red(at(right + 1, cy))) ++right;
  while (top > 0 && red(at(cx, top - 1))) --top;
  while (bottom < a.height - 1 && red(at(cx, bottom + 1))) ++bottom;
  const auto [x0, y0] = window(-0.5, 2.1, 1.5);
  const auto [x1, y1] = window(0.5, 1.1, 1.5);
  EXPECT_NEAR(right - left, x1 - x0, 6) << "the board's width in the window";
  EXPECT_NEAR(bottom - top, y1 - y0, 6) << "the board's height in the window";

  // Each hand's beam, from below the eyes straight ahead to the board, and its dot there.
  auto whitish = [](Rgb c) {
    return std::min({c.r, c.g, c.b}) > 170 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 50;
  };
  auto near = [&](std::pair<int, int> w, const std::function<bool(Rgb)>& is) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (is(at(w.first + dx, w.second + dy))) return true;
    return false;
  };
  for (double hx : {-0.2, 0.2}) {
    SCOPED_TRACE(hx < 0 ? "the left hand" : "the right hand");
    for (double z : {0.9, 1.1, 1.3, 1.45}) EXPECT_TRUE(near(window(hx, 1.2, z), whitish)) << "no beam at " << z << " m";
    EXPECT_TRUE(near(window(hx, 1.2, 1.5), [](Rgb c) { return c.r > 200 && c.g > 110 && c.g < 200 && c.b < 80; }))
        << "no dot on the board";
    // Beside the beam, the ground.
    EXPECT_FALSE(near(window(hx + 0.1, 1.2, 1.0), whitish));
  }
  XDestroyImage(img);
  XCloseDisplay(x);
  kill(p.pid(), SIGTERM);
  test::Run r = p.Wait(20);
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace mw
