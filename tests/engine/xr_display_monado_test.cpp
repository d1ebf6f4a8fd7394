// The player on a real OpenXR runtime: the simulated headset of the runtime beside the sources,
// run as `run COMMAND` starts it. Without that folder the tests are skipped with one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/xr_display.h"
// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace mw {
namespace {

namespace fs = std::filesystem;

const fs::path kRuntime = fs::path(MW_SOURCE_DIR) / "../shared/tools/monado/run";

class MonadoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kRuntime)) GTEST_SKIP() << "no OpenXR runtime at " << kRuntime.string() << "; skipped";
    if (!test::Xvfb::Get().ok()) GTEST_SKIP() << test::Xvfb::Get().why();
    dir_ = fs::temp_directory_path() / ("mw-monado-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The player under the runtime; the service's process id goes to a file for the test to stop it.
  test::Process Start(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    std::string line = "echo $MONADO_SERVICE_PID > " + (dir_ / "service.pid").string() + "; echo $$ > " +
                       (dir_ / "player.pid").string() + "; exec " + MW_PLAYER;
    for (const std::string& a : args) line += " '" + a + "'";
    env.emplace("MONADO_LOG", (dir_ / "service.log").string());
    return test::Process({kRuntime.string(), "/bin/sh", "-c", line}, env);
  }
  std::string Log(const test::Process& p) const {
    std::ifstream f(p.outputPath());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Waits until the player's output holds `text`.
  bool WaitFor(const test::Process& p, const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Log(p).find(text) != std::string::npos) return true;
      usleep(50000);
    }
    return false;
  }
  pid_t ServicePid() const { return Pid("service.pid"); }
  // The player itself: ended, it lets the runtime's script stop the service after it.
  pid_t PlayerPid() const { return Pid("player.pid"); }
  pid_t Pid(const char* file) const {
    std::ifstream f(dir_ / file);
    pid_t pid = 0;
    f >> pid;
    return pid;
  }

  fs::path dir_;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The colour at the middle of the viewable top-level window whose name starts with `title` (or,
// with `other`, of the first that does not), or nothing.
std::optional<Rgb> WindowMiddle(const std::string& title, bool other, double fx = 0.5) {
  Display* x = XOpenDisplay(test::Xvfb::Get().display().c_str());
  if (!x) return std::nullopt;
  std::optional<Rgb> out;
  ::Window root, parent, *children = nullptr;
  unsigned n = 0;
  XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n);
  for (unsigned i = 0; i < n && !out; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable || a.width < 100) continue;
    XFetchName(x, children[i], &name);
    const bool named = name && std::string(name).rfind(title, 0) == 0;
    if (name) XFree(name);
    if (named == other) continue;
    if (XImage* img =
            XGetImage(x, children[i], static_cast<int>(a.width * fx), a.height / 2, 1, 1, AllPlanes, ZPixmap)) {
      const unsigned long p = XGetPixel(img, 0, 0);
      out = Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
      XDestroyImage(img);
    }
  }
  if (children) XFree(children);
  XCloseDisplay(x);
  return out;
}

bool Near(const std::optional<Rgb>& got, const Rgb& want) {
  return got && std::abs(got->r - want.r) <= 3 && std::abs(got->g - want.g) <= 3 && std::abs(got->b - want.b) <= 3;
}

// The middle of the window (see WindowMiddle) once it shows `want`, or what it shows after
// `seconds`: a loaded machine takes a while to bring the first frames through a compositor.
std::optional<Rgb> WindowMiddleOnceItShows(const Rgb& want, const std::string& title, bool other, double fx = 0.5,
                                           double seconds = 20) {
  std::optional<Rgb> got;
  for (int i = 0; i < seconds * 4; ++i) {
    got = WindowMiddle(title, other, fx);
    if (Near(got, want)) break;
    usleep(250000);
  }
  return got;
}

void ExpectNear(const Rgb& got, const Rgb& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 3) << what;
  EXPECT_NEAR(got.g, want.g, 3) << what;
  EXPECT_NEAR(got.b, want.b, 3) << what;
}

TEST_F(MonadoTest, AColourLeavesTheRuntimeAsItWentIn) {
  // The runtime's own compositor shows both eyes in a window of its own; the player's mirror shows
  // the left eye. The view is one colour, so every pixel of both must be it.
  const Rgb yellow{0xef, 0xab, 0x01};
  test::Process p = Start(
      {"--content", MW_SOURCE_DIR "/tests/fixtures/headset", "--scene", "colour", "--data", (dir_ / "data").string()},
      {{"MONADO_COMPOSITOR", "window"}});
  ASSERT_TRUE(WaitFor(p, "millwright: colour is open", 40)) << Log(p);
  ASSERT_NE(Log(p).find("running on the headset"), std::string::npos) << Log(p);
  std::optional<Rgb> mirror = WindowMiddleOnceItShows(yellow, "Millwright", false);
  std::optional<Rgb> shown = WindowMiddleOnceItShows(yellow, "Millwright", true, 0.25);  // the left eye's middle
  ASSERT_TRUE(mirror && shown) << Log(p);
  ExpectNear(*mirror, yellow, "the player's window");
  ExpectNear(*shown, yellow, "the runtime's picture");
  kill(PlayerPid(), SIGTERM);
  test::Run r = p.Wait(30);
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(MonadoTest, ALostRuntimeIsSaidOnceAndTheWindowCarriesOnWithTheSameWorld) {
  test::Process p = Start(
      {"--content", MW_SOURCE_DIR "/tests/fixtures/headset", "--scene", "colour", "--data", (dir_ / "data").string()});
  ASSERT_TRUE(WaitFor(p, "headset: focused", 40)) << Log(p);
  ASSERT_TRUE(WaitFor(p, "millwright: colour is open", 40)) << Log(p);
  ASSERT_GT(ServicePid(), 0);
  kill(ServicePid(), SIGKILL);  // as a crash of the runtime would
  ASSERT_TRUE(WaitFor(p, "going on in the window", 20)) << Log(p);
  usleep(2000000);
  std::optional<Rgb> mirror = WindowMiddle("Millwright", false);
  ASSERT_TRUE(mirror) << Log(p);
  ExpectNear(*mirror, {0xef, 0xab, 0x01}, "the window after the loss");
  // Still the window's: Esc in it asks, and a second Esc ends the run, as on the desktop.
  Display* x = XOpenDisplay(test::Xvfb::Get().display().c_str());
  ASSERT_TRUE(x);
  for (int press = 0; press < 2; ++press) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), False, CurrentTime);
    XSync(x, False);
    usleep(500000);
  }
  XCloseDisplay(x);
  test::Run r = p.Wait(30);
  EXPECT_EQ(r.status, 0) << r.output;
  size_t lines = 0;
  for (size_t at = 0; (at = r.output.find("[player] headset:", at)) != std::string::npos; ++at)
    lines += r.output.compare(at, 40, "[player] headset: the runtime was lost (") == 0;
  EXPECT_EQ(lines, 1u) << r.output;
  EXPECT_EQ(r.output.find("failed (XR_ERROR"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("millwright: closed after"), std::string::npos) << r.output;
  // Only the scene's one load: the world went on, not started again.
  size_t opened = 0;
  for (size_t at = 0; (at = r.output.find("colour is open", at)) != std::string::npos; ++at) ++opened;
  EXPECT_EQ(opened, 1u) << r.output;
}

TEST_F(MonadoTest, AnUnknownSceneIsRefusedBeforeTheHeadsetStarts) {
  test::Run r = Start({"--content", MW_SOURCE_DIR "/content", "--scene", "module03"}).Wait(30);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("millwright: there is no scene 'module03'; the scenes are: avatars, "), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(", menu, "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[player] headset:"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace mw
