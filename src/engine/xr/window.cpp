/*
 * Opens an SDL window with a GL context of the requested API, reads its native handles, turns SDL
 * events into DesktopEvents and shows finished frames. Open works in a fixed order: video
 * subsystem, window, context, version check, native handles; once the subsystem is up, a failed
 * step returns null and Impl's destructor undoes what was made. After that a frame runs through
 * Poll, BindDefaultFramebuffer, the drawing and Present, with the context current on the calling
 * thread. width_ and height_ tie these together: Poll refreshes them on a resize and
 * BindDefaultFramebuffer sets the viewport from them.
 */
#include "engine/xr/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstdlib>

#include "engine/xr/view.h"

namespace mw {

// Owns the SDL objects and releases them in reverse order of making: the context needs its window,
// and both need the video subsystem. Either pointer may be null when Open gives up halfway. The
// destructor gives back one SDL_InitSubSystem, so an Impl may be made only after that call has
// succeeded.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

const char* kDisplayHelp = "set DISPLAY to a running X server, or start one with `Xvfb :1 -noreset &` and DISPLAY=:1";

// The three ranges map by offset, so Key must list its letters, digits and function keys without
// gaps and in SDL's order: SDLK_c - SDLK_a is 2, which gives the second key after Key::A. These
// are keycodes, not scancodes, so a letter follows the user's keyboard layout. What has no match
// becomes Unknown, which PumpEvents drops.
Key KeyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(KeyIndex(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(KeyIndex(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(KeyIndex(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftCtrl;
    case SDLK_RCTRL:
      return Key::RightCtrl;
    case SDLK_LALT:
      return Key::LeftAlt;
    case SDLK_RALT:
      return Key::RightAlt;
    default:
      return Key::Unknown;
  }
}

// 0 stands for a button without a counterpart, such as a side button; PumpEvents tests for it and
// sends nothing.
int ButtonFromSdl(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return DesktopEvent::kLeft;
    case SDL_BUTTON_MIDDLE:
      return DesktopEvent::kMiddle;
    case SDL_BUTTON_RIGHT:
      return DesktopEvent::kRight;
    default:
      return 0;
  }
}

// Asks for the current context, so it must run after SDL_GL_MakeCurrent. On ES the X members are
// optional and the EGL ones required; on desktop GL the X display is required as well as a GLX
// context.
bool ReadNative(SDL_Window* w, GlApi api, NativeGl& out, std::string* error) {
  out.api = api;
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct; left unset, the query below would fail.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
    out.xDisplay = info.info.x11.display;
    out.xWindow = info.info.x11.window;
    XWindowAttributes attrs;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attrs))
      out.visualId = XVisualIDFromVisual(attrs.visual);
  }
  if (api == GlApi::Es3) {
    EGLDisplay d = eglGetCurrentDisplay();
    EGLContext c = eglGetCurrentContext();
    EGLint id = 0, n = 0;
    EGLConfig config = nullptr;
    if (d != EGL_NO_DISPLAY && c != EGL_NO_CONTEXT && eglQueryContext(d, c, EGL_CONFIG_ID, &id)) {
      // A context reports only the id of its config, so the handle is looked up by that id. Ids
      // are unique, hence room for one result; n stays 0 when the query above fails, and the
      // config is then null.
      const EGLint want[] = {EGL_CONFIG_ID, id, EGL_NONE};
      eglChooseConfig(d, want, &config, 1, &n);
    }
    out.eglDisplay = d;
    out.eglContext = c;
    out.eglConfig = n == 1 ? config : nullptr;
    if (!out.eglConfig) return *error = "no usable graphics: the OpenGL ES context is not an EGL one", false;
    return true;
  }
  if (!out.xDisplay) return *error = "no usable graphics: desktop OpenGL needs an X display", false;
  auto* dpy = static_cast<Display*>(out.xDisplay);
  GLXContext c = glXGetCurrentContext();
  int id = 0, n = 0;
  if (!c || glXQueryContext(dpy, c, GLX_FBCONFIG_ID, &id) != Success)
    return *error = "no usable graphics: the desktop OpenGL context is not a GLX one", false;
  const int want[] = {GLX_FBCONFIG_ID, id, None};
  GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), want, &n);
  out.glxContext = c;
  out.glxFbConfig = n > 0 ? configs[0] : nullptr;
  // The array is the caller's to free, but the config handle taken from it stays valid afterwards.
  if (configs) XFree(static_cast<void*>(configs));
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // SDL_VIDEODRIVER alone is enough to go on, since it may name a driver that needs no display.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !driver) {
    *error = std::string("no display: ") + kDisplayHelp;
    return nullptr;
  }
  // The EGL headset binding and the renderer both want EGL handles; desktop OpenGL goes
  // through GLX for the Xlib binding.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, o.api == GlApi::Es3 ? "1" : "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display: ") + SDL_GetError() + "; " + kDisplayHelp;
    return nullptr;
  }
  // The constructor is private, so make_unique can't reach it. From the next line on, each early
  // return also quits the video subsystem, through Impl.
  std::unique_ptr<Window> w(new Window);
  w->impl_ = std::make_unique<Impl>();
  // Attributes are global to SDL and outlast a window, so those of an earlier Open are cleared
  // first. They must all be set before the window is created, as its pixel format is chosen then.
  SDL_GL_ResetAttributes();
  if (o.api == GlApi::Es3) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);  // the same format as a drawn picture, so resolving into it works
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  w->impl_->window =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  const char* what = o.api == GlApi::Es3 ? "OpenGL ES 3.0" : "OpenGL 4.3";
  if (w->impl_->window) w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  // Covers both failures: without a window no context is tried, and SDL_GetError still holds the
  // reason of whichever call failed.
  if (!w->impl_->context) {
    *error = std::string("no usable graphics: ") + what + " is not available (" + SDL_GetError() +
             "); install the Mesa drivers (libegl-mesa0, libgl1-mesa-dri) or run where a GPU is";
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // epoxy gives ten times the major version plus the minor, so 4.3 reads 43. The number alone
  // can't tell the APIs apart: a desktop 4.6 context (46) would pass the ES floor of 30, hence the
  // second test.
  const int version = epoxy_gl_version();
  if (version < (o.api == GlApi::Es3 ? 30 : 43) || epoxy_is_desktop_gl() != (o.api == GlApi::DesktopGl)) {
    *error = std::string("no usable graphics: ") + what + " was asked for, got " +
             reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return nullptr;
  }
  if (!ReadNative(w->impl_->window, o.api, w->native_, error)) return nullptr;
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // Taken from the drawable, as the window system need not grant the size asked for.
  SDL_GL_GetDrawableSize(w->impl_->window, &w->width_, &w->height_);
  return w;
}

// Defined here because unique_ptr can delete Impl only where it is a complete type.
Window::~Window() = default;

// Drains the whole queue. In the switch, `continue` drops an event and `break` passes it to the
// sink; a close request doesn't end the loop, so input queued behind it still arrives. With an
// empty sink the events are taken and discarded.
bool Window::PumpEvents(const std::function<void(const DesktopEvent&)>& sink) {
  bool close = false;
  using K = DesktopEvent::Kind;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    DesktopEvent d;
    switch (e.type) {
      case SDL_QUIT:
        close = true;
        continue;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          close = true;
          continue;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          d.kind = K::FocusLost;
          break;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          d.kind = K::Resize;
          d.x = e.window.data1;
          d.y = e.window.data2;
          break;
        }
        continue;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        d.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        d.key = KeyFromSdl(e.key.keysym.sym);
        d.repeat = e.key.repeat != 0;
        if (d.key == Key::Unknown) continue;
        break;
      case SDL_MOUSEMOTION:
        d.kind = K::Motion;
        d.x = e.motion.x;
        d.y = e.motion.y;
        d.dx = e.motion.xrel;
        d.dy = e.motion.yrel;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        d.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::ButtonDown : K::ButtonUp;
        d.button = ButtonFromSdl(e.button.button);
        d.x = e.button.x;
        d.y = e.button.y;
        if (!d.button) continue;
        break;
      case SDL_MOUSEWHEEL:
        d.kind = K::Wheel;
        // preciseY carries the fractions of smooth wheels and touchpads; whole notches serve when
        // it is zero.
        d.wheel = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        // With the direction flipped SDL reports opposite signs, so -1 becomes 1 here.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d.wheel = -d.wheel;
        break;
      case SDL_TEXTINPUT:
        d.kind = K::Text;
        d.text = e.text.text;
        break;
      default:
        continue;
    }
    if (sink) sink(d);
  }
  return close;
}

// The size is updated before the sink sees the resize, so width() and height() are already right
// inside it. A close request is latched: later polls without one don't clear it.
void Window::Poll(const std::function<void(const DesktopEvent&)>& sink) {
  const bool close = PumpEvents([&](const DesktopEvent& e) {
    if (e.kind == DesktopEvent::Kind::Resize) SDL_GL_GetDrawableSize(impl_->window, &width_, &height_);
    if (sink) sink(e);
  });
  closeRequested_ |= close;
}

void Window::BindDefaultFramebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
}

void Window::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void Window::Present() {
  SDL_GL_SwapWindow(impl_->window);
  ++frames_;
}

bool Window::focused() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// Reading an error also clears it, so each is reported once; GL_INVALID_OPERATION comes out as "GL
// error 0x0502".
std::string Window::GlError() {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "GL error 0x%04x", e);
  return buf;
}

// The colour is captured by value, so the sink may outlive this call. It clears whatever
// framebuffer is bound; glClear ignores the viewport but obeys the scissor box and the write
// masks.
ViewSink ClearingSink(Color c) {
  return [c](const EyeView& v) {
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  };
}

}  // namespace mw
