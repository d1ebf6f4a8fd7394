#pragma once
// The test runtime's state and the entry points each file provides.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control.h"
// clang-format off
#include <epoxy/gl.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_GRAPHICS_API_OPENGL_ES
#define XR_USE_PLATFORM_XLIB
#define XR_USE_PLATFORM_EGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
// clang-format on

namespace testxr {

struct Space {
  XrReferenceSpaceType reference = XR_REFERENCE_SPACE_TYPE_MAX_ENUM;  // or an action's space
  XrAction action = XR_NULL_HANDLE;
  XrPath hand = XR_NULL_PATH;
  XrPosef offset{{0, 0, 0, 1}, {0, 0, 0}};
};

struct Action {
  std::string name;
  XrActionType type;
  XrActionSet set;
  std::vector<XrPath> hands;
};

struct Swapchain {
  int eye = 0;
  int64_t format = 0;
  int width = 0, height = 0;
  std::vector<GLuint> textures;
  int next = 0;
  int acquired = -1;
  bool waited = false;
  bool releasedSinceFrame = false;
};

struct Runtime {
  Control& ctl() const { return *testxr_control(); }
  uint64_t nextHandle = 1;
  bool instance = false;
  bool requirementsAsked = false;
  std::vector<std::string> paths{""};  // XrPath n is paths[n]
  std::map<std::string, XrPath> pathIds;

  bool session = false;
  XrSessionState delivered = XR_SESSION_STATE_UNKNOWN;  // the last state the application heard
  XrSessionState planned = XR_SESSION_STATE_UNKNOWN;    // the last state queued
  bool running = false;
  std::deque<XrEventDataBuffer> events;
  XrTime now = 1'000'000'000;
  bool frameWaited = false, frameBegun = false;

  std::map<uint64_t, Space> spaces;
  std::map<uint64_t, Action> actions;
  std::set<uint64_t> actionSets;
  std::map<XrPath, std::vector<XrActionSuggestedBinding>> suggested;
  bool attached = false, synced = false;
  std::map<uint64_t, Swapchain> swapchains;

  // A handle is a number the application only hands back: never a pointer it follows.
  template <class H>
  H Make() {
    return reinterpret_cast<H>(nextHandle++);  // NOLINT(performance-no-int-to-ptr)
  }
  static uint64_t Id(const void* h) { return reinterpret_cast<uint64_t>(h); }
  XrPath Intern(const std::string& s);
  const std::string& PathText(XrPath p) const;

  void Queue(XrSessionState s);
  void QueueEvent(const XrEventDataBuffer& e);
  // Walks the session down to stopping from wherever it is headed.
  void PlanExit();
  XrResult Fail(XrResult r, const std::string& why);
};

Runtime& Rt();

// Each file's functions, looked up by name.
PFN_xrVoidFunction SessionFunction(const char* name);
PFN_xrVoidFunction ActionFunction(const char* name);
PFN_xrVoidFunction FrameFunction(const char* name);

// Where a space is on the stage, in OpenXR's convention.
XrPosef SpacePose(const Space& s);
XrPosef Compose(const XrPosef& a, const XrPosef& b);
XrPosef Inverse(const XrPosef& p);
XrPosef ToXr(const Pose& p);
Pose FromXr(const XrPosef& p);

}  // namespace testxr
