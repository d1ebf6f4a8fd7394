#pragma once
// The desktop window and its OpenGL context. Its events come out as DesktopEvents; closing
// it, or Esc, asks the program to end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/xr/desktop_input.h"

namespace mw {

// Which OpenGL the context speaks and through which platform interface.
enum class GlApi {
  Es3,        // OpenGL ES 3.0 through EGL: the desktop's and the EGL headset binding's
  DesktopGl,  // desktop OpenGL (core, 4.3 or later, which runs ES 3 shaders) through GLX
};

struct WindowOptions {
  std::string title = "Millwright";
  int width = 1280, height = 720;
  GlApi api = GlApi::Es3;
  bool hidden = false;
  bool vsync = true;
};

// The context as a headset's graphics binding needs it; which members are set follows the API.
struct NativeGl {
  GlApi api = GlApi::Es3;
  void* xDisplay = nullptr;  // Display*
  unsigned long xWindow = 0;
  unsigned long visualId = 0;
  void* glxFbConfig = nullptr;
  void* glxContext = nullptr;
  void* eglDisplay = nullptr;
  void* eglConfig = nullptr;
  void* eglContext = nullptr;
};

class Window {
 public:
  // Null with one line saying what is wrong and what to do in `error`.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;

  // Takes the window system's events; input goes to `sink`.
  void Poll(const std::function<void(const DesktopEvent&)>& sink);
  // The same for whatever windows the process has; true when one asked to close (its close
  // button: Esc is the desktop source's, which asks first).
  static bool PumpEvents(const std::function<void(const DesktopEvent&)>& sink);
  bool closeRequested() const { return closeRequested_; }
  void RequestClose() { closeRequested_ = true; }

  // Makes the window's framebuffer the target, then shows what was drawn.
  void BindDefaultFramebuffer();
  void Present();
  // Whether showing a frame waits for the screen (a headset paces its mirror itself).
  void SetVsync(bool on);
  uint64_t framesPresented() const { return frames_; }
  int width() const { return width_; }  // drawable, in pixels
  int height() const { return height_; }
  bool focused() const;

  const NativeGl& native() const { return native_; }
  // Wraps a GL call site check: the first GL error since the last check, as text, or empty.
  static std::string GlError();

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  NativeGl native_;
  int width_ = 0, height_ = 0;
  uint64_t frames_ = 0;
  bool closeRequested_ = false;
};

}  // namespace mw
