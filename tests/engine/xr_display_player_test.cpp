// The player program as a person starts it: its options, what it says when it cannot go on,
// and runs on the desktop and on the test headset that end as they should.
#include <gtest/gtest.h>

#include <filesystem>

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
  EXPECT_NE(r.output.find(
                "scenes/no-such-scene.yaml:1: no such file\nmillwright: the scene 'no-such-scene' cannot be opened\n"),
            std::string::npos)
      << r.output;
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

}  // namespace
}  // namespace mw
