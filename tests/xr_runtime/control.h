#pragma once
// A small OpenXR runtime for tests: a headset with fixed poses and scripted controller values,
// loaded by the real loader through its manifest. Tests that load it too reach these controls
// through testxr_control(); a program run by a test is set up by environment variables instead
// (see control.cpp).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testxr {

// In OpenXR's own convention: right-handed, +Y up, forward is -Z.
struct Pose {
  float x = 0, y = 0, z = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

struct Control {
  // What the runtime offers; read when an instance is made.
  bool headset = true;
  std::string graphics = "egl";  // "egl": the EGL binding with GLES images; "opengl": Xlib; "none"
  bool stage = true;
  std::string profile = "/interaction_profiles/oculus/touch_controller";  // the controllers held
  bool focusOnStart = true;
  bool refuseSession = false;
  int exitAfterFrames = 0;  // above 0: the runtime ends the session after this many frames
  int eyeSize = 64;         // each eye's recommended image, square, in pixels
  bool offerSrgb = true;    // sRGB images offered beside linear RGBA8 ones

  // Poses on the stage (origin on the floor). Local space starts at localOrigin.
  Pose head{0, 1.6f, 0};
  Pose localOrigin{0, 1.6f, 0};
  std::array<Pose, 2> grip{{{-0.2f, 1.2f, -0.3f}, {0.2f, 1.2f, -0.3f}}};
  std::array<Pose, 2> aim{{{-0.2f, 1.2f, -0.35f}, {0.2f, 1.2f, -0.35f}}};
  // Input values by full path ("/user/hand/right/input/trigger/value"); unlisted ones read 0.
  std::map<std::string, float> values;
  std::map<std::string, std::array<float, 2>> vectors;

  // Asked by the test, carried out at the application's next event poll.
  bool loseFocus = false, regainFocus = false, requestExit = false;

  // What the runtime saw.
  std::string binding;  // the graphics binding the session was made with: "xlib" or "egl"
  std::vector<std::string> acceptedProfiles, refusedPaths;
  std::vector<std::string> states;  // session states in the order they were delivered
  int framesEnded = 0, framesWithLayers = 0;
  std::array<uint32_t, 2> centrePixel{};  // each eye's last released image, 0xRRGGBBAA
  // The same pixel as a display shows it: a linear image's values are encoded to sRGB on the
  // way there, an sRGB image's go as they are.
  std::array<uint32_t, 2> shownPixel{};
  std::array<Pose, 2> shownViews;  // the poses of the last submitted projection views
  int instancesAlive = 0, sessionsAlive = 0;
  std::string lastError;  // the last call refused, and why

  void Reset() { *this = Control(); }
};

}  // namespace testxr

extern "C" testxr::Control* testxr_control();
