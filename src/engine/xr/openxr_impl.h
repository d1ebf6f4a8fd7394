#pragma once
// Inside the headset source: OpenXR handles and state, shared by its files. Engine headers come
// first: the X11 headers that the Xlib binding needs define macros such as None and Success.
#include <array>
#include <string>
#include <vector>

#include "engine/xr/openxr_input.h"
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

namespace mw {

// An eye is drawn into a texture of our own, sRGB-encoded as the window's picture is, then
// copied into the runtime's image with its colours made linear, which is what OpenXR takes a
// swapchain image to hold (an sRGB image encodes them again on the way in, exactly).
struct EyeTarget {
  XrSwapchain swapchain = XR_NULL_HANDLE;
  int width = 0, height = 0;
  std::vector<GLuint> images;
  std::vector<GLuint> framebuffers;  // one per image, to copy into
  GLuint drawn = 0, drawFramebuffer = 0, depth = 0;
};

struct OpenXrInput::Impl {
  explicit Impl(Log& l) : log(l) {}
  ~Impl();

  Log& log;
  XrInstance instance = XR_NULL_HANDLE;
  XrSystemId system = XR_NULL_SYSTEM_ID;
  XrSession session = XR_NULL_HANDLE;
  XrSpace space = XR_NULL_HANDLE;  // tracking space: stage, or local lowered to the floor
  XrSpace viewSpace = XR_NULL_HANDLE;
  std::array<XrSpace, kHandCount> gripSpace{}, aimSpace{};
  std::array<XrPath, kHandCount> handPath{};
  XrActionSet actionSet = XR_NULL_HANDLE;
  XrAction grip = XR_NULL_HANDLE, trigger = XR_NULL_HANDLE, primary = XR_NULL_HANDLE;
  XrAction stick = XR_NULL_HANDLE, stickClick = XR_NULL_HANDLE;
  XrAction gripPose = XR_NULL_HANDLE, aimPose = XR_NULL_HANDLE;

  GlApi api = GlApi::Es3;
  std::string binding;  // the graphics extension in use
  std::string runtimeName, systemName;
  Window* window = nullptr;

  SessionState state = SessionState::NotStarted;
  bool running = false, exit = false, stage = false;
  std::string lost;  // what was lost and how the runtime said so; empty while the runtime is there
  XrFrameState frame{XR_TYPE_FRAME_STATE};
  bool frameWaited = false;
  XrEnvironmentBlendMode blend = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  std::array<EyeTarget, 2> eyes;
  int64_t format = 0;  // of the swapchains
  GLuint copyProgram = 0, copyVertexArray = 0;
  std::array<EyeView, 2> views;
  uint64_t submitted = 0;

  // A failed call is logged with its result's name; true when it succeeded. A lost session or
  // instance is not logged here but kept in `lost`, once, for the device to act on.
  bool Ok(XrResult r, const char* what);
  std::string ResultName(XrResult r) const;
  XrPath Path(const char* s);
  void SetState(XrSessionState s);

  bool CreateActions(std::string* error);
  void SuggestBindings();
  bool CreateSwapchains(std::string* error);
  void DestroySwapchains();
  bool CreateCopyPass(std::string* error);
  // Copies an eye's picture into a swapchain image (bound as the draw framebuffer).
  void CopyLinear(const EyeTarget& eye);
};

// Between OpenXR's right-handed space (forward is -Z) and the engine's left-handed one
// (forward is +Z): a mirror through the XY plane.
inline Vec3 FromXr(const XrVector3f& v) { return {v.x, v.y, -v.z}; }
inline Quat FromXr(const XrQuaternionf& q) { return glm::normalize(Quat(q.w, -q.x, -q.y, q.z)); }

}  // namespace mw
