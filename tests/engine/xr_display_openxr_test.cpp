// The headset source through the real OpenXR loader, which finds the test runtime by its
// manifest. The runtime reports a headset with fixed poses and scripted controller values, and
// reads back what each eye was drawn with.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "control.h"
#include "engine/render/gpu/gpu.h"
#include "engine/xr/frame_loop.h"
#include "engine/xr/openxr_input.h"
#include "engine/xr_display.h"

namespace mw {
namespace {

constexpr Color kClear{1, 0.5f, 0, 1};
constexpr uint32_t kClearPixel = 0xff8000ffu;

class XrHeadsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    MW_NEED_DISPLAY();
    setenv("XR_RUNTIME_JSON", MW_TEST_RUNTIME_JSON, 1);
    // Loaded here first, the loader's later load is the same library, so its controls are ours.
    lib_ = dlopen(MW_TEST_RUNTIME_LIB, RTLD_NOW);
    ASSERT_TRUE(lib_) << dlerror();
    auto get = reinterpret_cast<testxr::Control* (*)()>(dlsym(lib_, "testxr_control"));
    ASSERT_TRUE(get);
    ctl = get();
    ctl->Reset();
  }
  void TearDown() override {
    Close();
    if (ctl) {
      EXPECT_EQ(ctl->sessionsAlive, 0) << "a session was left behind";
      EXPECT_EQ(ctl->instancesAlive, 0) << "an instance was left behind";
    }
    if (lib_) dlclose(lib_);
  }

  // Opens whatever the device chooser picks, with the loop running on it.
  Device& Open(bool desktop = false, ViewSink sink = ClearingSink(kClear)) {
    Close();
    world = std::make_unique<World>();
    DeviceOptions o;
    o.desktop = desktop;
    o.window.width = 320;
    o.window.height = 240;
    std::string error;
    device = OpenDevice(world->log(), o, &error);
    EXPECT_TRUE(device) << error;
    if (!device) throw std::runtime_error(error);
    loop = std::make_unique<FrameLoop>(*world, *device, std::move(sink));
    test::KeepGlDriversLoaded();
    return *device;
  }
  OpenXrInput& Headset() {
    auto* h = dynamic_cast<HeadsetDevice*>(device.get());
    if (!h) throw std::runtime_error("not on the headset");
    return h->headset();
  }
  void Close() {
    loop.reset();
    device.reset();
    world.reset();
  }
  // The runtime as it starts, with nothing open.
  void Fresh() {
    Close();
    ctl->Reset();
  }
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      if (!loop->Step()) return done();
    }
    return done();
  }
  XrInput& in() { return world->Get<XrInput>(); }
  int LinesWith(std::string_view text) {
    int n = 0;
    for (auto& l : world->log().lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  void* lib_ = nullptr;
  testxr::Control* ctl = nullptr;
  std::unique_ptr<World> world;
  std::unique_ptr<Device> device;
  std::unique_ptr<FrameLoop> loop;
};

TEST_F(XrHeadsetTest, ReachesFocusAndDrawsBothEyesThroughEitherBinding) {
  struct Case {
    const char* graphics;
    const char* extension;
    const char* binding;
  };
  for (const Case& c : {Case{"egl", "XR_MNDX_egl_enable", "egl"}, Case{"opengl", "XR_KHR_opengl_enable", "xlib"}}) {
    SCOPED_TRACE(c.graphics);
    Fresh();
    ctl->graphics = c.graphics;
    ASSERT_EQ(Open().kind(), "headset") << world->log().lines().back().text;
    OpenXrInput& xr = Headset();
    EXPECT_EQ(xr.bindingName(), c.extension);
    EXPECT_EQ(ctl->binding, c.binding);
    ASSERT_TRUE(StepUntil([&] { return xr.focused() && ctl->framesWithLayers >= 2; })) << ctl->lastError;
    EXPECT_EQ(ctl->states, (std::vector<std::string>{"idle", "ready", "synchronized", "visible", "focused"}));
    EXPECT_EQ(ctl->centrePixel[0], kClearPixel);
    EXPECT_EQ(ctl->centrePixel[1], kClearPixel);
    EXPECT_EQ(ctl->lastError, "");
    EXPECT_GE(xr.framesSubmitted(), 2u);
    EXPECT_EQ(LinesWith("headset: test headset on test runtime through " + std::string(c.extension) + ", stage space"),
              1);

    // Each eye's view, in the engine's space: the left eye on the left, both at the head.
    const auto& v = xr.lastViews();
    EXPECT_NEAR(v[0].position.x, -0.032f, 1e-4);
    EXPECT_NEAR(v[1].position.x, 0.032f, 1e-4);
    EXPECT_NEAR(v[0].position.y, 1.6f, 1e-4);
    EXPECT_NEAR(v[0].tanLeft, std::tan(-0.80f), 1e-5);
    EXPECT_NEAR(v[1].tanRight, std::tan(0.80f), 1e-5);
    EXPECT_EQ(v[0].width, 64);
    EXPECT_NE(v[0].framebuffer, 0u);
    EXPECT_NEAR(glm::distance(v[0].rotation * Vec3(0, 0, 1), Vec3(0, 0, 1)), 0, 1e-5);
    // The poses handed back are the runtime's own, in its convention.
    EXPECT_NEAR(ctl->shownViews[1].x, 0.032f, 1e-5);
    EXPECT_NEAR(ctl->shownViews[1].y, 1.6f, 1e-5);
  }
}

// The most two 0xRRGGBBAA pixels differ by in a channel.
int Apart(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return most;
}

// What the renderer draws reaches the display as the window would show it, into sRGB images or,
// where the runtime has only linear ones, into those.
TEST_F(XrHeadsetTest, TheRendererDrawsIntoBothEyesSwapchainsThroughEitherBindingAndTheDisplayShowsItsColours) {
  for (const char* graphics : {"egl", "opengl"})
    for (bool srgb : {true, false}) {
      SCOPED_TRACE(std::string(graphics) + (srgb ? ", sRGB images" : ", linear images only"));
      Fresh();
      ctl->graphics = graphics;
      ctl->offerSrgb = srgb;
      std::unique_ptr<GpuDevice> gpu;
      std::unique_ptr<SceneRenderer> renderer;
      World* drawn = nullptr;
      Open(false, [&](const EyeView& e) {
        View v;
        v.view = e.view;
        v.projection = e.projection;
        v.clear = ClearMode::Color;
        v.clearColor = {0.2f, 0.6f, 0.4f, 1};
        renderer->DrawView(*drawn, v, {e.framebuffer, 0, 0, e.width, e.height});
      });
      drawn = world.get();
      gpu = GpuDevice::FromCurrent();
      renderer = std::make_unique<SceneRenderer>(*gpu);
      ASSERT_TRUE(StepUntil([&] { return ctl->framesWithLayers >= 2; })) << ctl->lastError;
      // Within a step of eight bits: a linear image keeps fewer steps in the darks.
      EXPECT_LE(Apart(ctl->shownPixel[0], 0x339966ffu), 1) << std::hex << ctl->shownPixel[0];
      EXPECT_LE(Apart(ctl->shownPixel[1], 0x339966ffu), 1) << std::hex << ctl->shownPixel[1];
      // An sRGB image holds the colours as shown; a linear one holds them made linear.
      EXPECT_LE(Apart(ctl->centrePixel[0], srgb ? 0x339966ffu : 0x085122ffu), 1) << std::hex << ctl->centrePixel[0];
      EXPECT_EQ(Window::GlError(), "");
      loop.reset();
      renderer.reset();
      gpu.reset();
    }
}

TEST_F(XrHeadsetTest, StageOrLocalSpaceAtStandingHeightAndPosesInTheEnginesConvention) {
  for (bool stage : {true, false}) {
    SCOPED_TRACE(stage ? "stage" : "local");
    Fresh();
    ctl->stage = stage;
    // The right controller a little ahead (OpenXR's -Z) and turned a quarter left about +Y.
    ctl->grip[1] = {0.2f, 1.2f, -0.3f, 0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};
    Open();
    ASSERT_TRUE(StepUntil([&] { return in().focused() && in().hand(Hand::Right).pose.tracked; }));
    EXPECT_EQ(Headset().stageSpace(), stage);
    // On the stage the head is where the runtime has it; in local space the floor is put
    // a standing height below where the eyes started.
    const float floorShift = stage ? 0 : OpenXrInput::kStandingHeight - 1.6f;
    EXPECT_NEAR(in().head().position.y, 1.6f + floorShift, 1e-4);
    const Pose& hand = in().hand(Hand::Right).pose;
    EXPECT_NEAR(glm::distance(hand.position, Vec3(0.2f, 1.2f + floorShift, 0.3f)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(hand.forward(), Vec3(-1, 0, 0)), 0, 1e-4);  // still to the left
    EXPECT_GT(in().hand(Hand::Right).aim.position.z, hand.position.z);    // aim sits further ahead
    EXPECT_EQ(LinesWith(stage ? "stage space" : "local space at a standing height of 1.7 m"), 1);
  }
}

TEST_F(XrHeadsetTest, ActionValuesReachTheHandsOnEachCommonController) {
  struct Case {
    const char* profile;
    const char* grip;     // under /user/hand/right
    const char* trigger;  // a value or a click
    const char* primary;
    const char* stick;  // null: none
  };
  const Case cases[] = {
      {"/interaction_profiles/oculus/touch_controller", "/input/squeeze/value", "/input/trigger/value",
       "/input/a/click", "/input/thumbstick"},
      {"/interaction_profiles/valve/index_controller", "/input/squeeze/value", "/input/trigger/value", "/input/a/click",
       "/input/thumbstick"},
      {"/interaction_profiles/htc/vive_controller", "/input/squeeze/click", "/input/trigger/value", "/input/menu/click",
       "/input/trackpad"},
      {"/interaction_profiles/microsoft/motion_controller", "/input/squeeze/click", "/input/trigger/value",
       "/input/menu/click", "/input/thumbstick"},
      {"/interaction_profiles/khr/simple_controller", "/input/select/click", "/input/select/click", "/input/menu/click",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Fresh();
    ctl->profile = c.profile;
    const std::string right = "/user/hand/right";
    ctl->values[right + c.trigger] = 0.8f;
    ctl->values[right + c.grip] = 1;  // the simple controller grips and triggers with one button
    ctl->values[right + c.primary] = 1;
    ctl->values["/user/hand/left/input/trigger/value"] = 0.3f;
    if (c.stick) ctl->vectors[right + c.stick] = {0.5f, -0.25f};
    Open();
    ASSERT_TRUE(StepUntil([&] { return in().hand(Hand::Right).primary.held; })) << ctl->lastError;
    const HandState& h = in().hand(Hand::Right);
    EXPECT_FLOAT_EQ(h.gripValue, 1);
    EXPECT_TRUE(h.grip.held);
    EXPECT_FLOAT_EQ(h.triggerValue, std::string(c.trigger) == c.grip ? 1.0f : 0.8f);
    EXPECT_EQ(h.stick, c.stick ? Vec2(0.5f, -0.25f) : Vec2(0));
    EXPECT_FALSE(in().hand(Hand::Left).grip.held);
    if (std::string(c.profile).find("simple") == std::string::npos)
      EXPECT_FLOAT_EQ(in().hand(Hand::Left).triggerValue, 0.3f);
    EXPECT_EQ(Headset().interactionProfile(Hand::Right), c.profile);
    // Every controller's bindings were taken as they were suggested.
    EXPECT_EQ(ctl->acceptedProfiles.size(), std::size(cases));
    EXPECT_EQ(ctl->refusedPaths, std::vector<std::string>{});
  }
}

TEST_F(XrHeadsetTest, FocusLossStopsInputWhileTheWorldGoesOnAndExitEndsTheLoop) {
  ctl->values["/user/hand/right/input/trigger/value"] = 1;
  Open();
  ASSERT_TRUE(StepUntil([&] { return in().hand(Hand::Right).trigger.held; }));
  ASSERT_TRUE(in().button("Fire1").held);

  ctl->loseFocus = true;
  ASSERT_TRUE(StepUntil([&] { return !Headset().focused(); }));
  EXPECT_TRUE(in().hand(Hand::Right).trigger.released);
  EXPECT_TRUE(in().button("Fire1").released);
  const double t = world->time();
  const int frames = ctl->framesWithLayers;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop->Step());
  EXPECT_GT(world->time(), t);
  EXPECT_GE(ctl->framesWithLayers, frames + 5);  // still drawn: the user sees the world behind the menu
  EXPECT_FALSE(in().hand(Hand::Right).trigger.held);
  EXPECT_TRUE(in().head().tracked);
  EXPECT_EQ(LinesWith("headset: focus lost"), 1);

  ctl->regainFocus = true;
  ASSERT_TRUE(StepUntil([&] { return in().hand(Hand::Right).trigger.held; }));
  EXPECT_TRUE(in().hand(Hand::Right).trigger.pressed);

  // The runtime ends the session: stopping, the session ended, idle, exiting, and the loop stops.
  ctl->requestExit = true;
  EXPECT_FALSE(StepUntil([] { return false; }, 50));
  EXPECT_TRUE(Headset().exitRequested());
  const std::vector<std::string> tail(ctl->states.end() - 4, ctl->states.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"synchronized", "stopping", "idle", "exiting"}));
  EXPECT_EQ(LinesWith("headset: the session has ended"), 1);
  EXPECT_EQ(ctl->lastError, "");

  // Closing the mirror window asks the runtime to end the session, and waits for it to.
  Open();
  ASSERT_TRUE(StepUntil([&] { return Headset().focused(); }));
  device->window().RequestClose();
  EXPECT_FALSE(StepUntil([] { return false; }, 50));
  EXPECT_EQ(ctl->states.back(), "exiting");
  EXPECT_EQ(ctl->lastError, "");
}

TEST_F(XrHeadsetTest, WithoutAHeadsetOneLineSaysWhyAndTheWindowIsUsed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* why;
  };
  const Case cases[] = {
      {"no headset", [&] { ctl->headset = false; }, "no headset: the OpenXR runtime (test runtime) sees none"},
      {"no session", [&] { ctl->refuseSession = true; },
       "headset: the runtime refused a session (XR_ERROR_RUNTIME_FAILURE); using the desktop window"},
      // Last: the loader keeps a runtime's extensions from the first time it asks.
      {"no binding", [&] { ctl->graphics = "none"; }, "the OpenXR runtime offers no OpenGL binding"},
  };
  // (Without any runtime at all, see the player's tests: the loader keeps what it found once
  // for the rest of the process.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.arrange();
    EXPECT_EQ(Open().kind(), "desktop");
    EXPECT_EQ(LinesWith("using the desktop window"), 1);
    EXPECT_EQ(LinesWith(c.why), 1) << world->log().lines().front().text;
    EXPECT_EQ(ctl->instancesAlive, 0);
  }
  // Asked for the desktop, the headset is not even looked for.
  Fresh();
  EXPECT_EQ(Open(true).kind(), "desktop");
  EXPECT_EQ(world->log().lines().size(), 0u);
}

}  // namespace
}  // namespace mw
