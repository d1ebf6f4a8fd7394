// The offscreen context: surfaceless EGL with an OpenGL ES 3 context and no config, as Mesa
// offers on a machine without a display. Each missing piece is reported as one line that
// says what to install, before libepoxy would abort on a missing entry point.
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/render/gpu/gpu.h"

namespace mw {
namespace {

constexpr const char* kInstall =
    "install Mesa's EGL and OpenGL ES drivers (libegl-mesa0 libgl1-mesa-dri libgles2), or run on a machine with a "
    "graphics driver";

// Throws, so whatever a caller holds that has no destructor must be released before calling it.
[[noreturn]] void Fail(const std::string& what) { throw GpuError("no usable graphics: " + what + "; " + kInstall); }

// Matches whole names in a space-separated list, since a plain search would also find a name that
// is merely the start of a longer one. A null list, which EGL returns when a query fails, counts
// as having nothing.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

}  // namespace

std::unique_ptr<GpuDevice> GpuDevice::Offscreen() {
  if (!epoxy_has_egl()) Fail("the EGL library (libEGL.so.1) is not installed");
  // Without a display this asks for the client extensions, which must be known before a platform
  // display can be requested.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(client, "EGL_EXT_platform_base") || !HasExtension(client, "EGL_MESA_platform_surfaceless"))
    Fail("no EGL driver offers drawing without a display (EGL_MESA_platform_surfaceless)");
  EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) Fail("EGL found no device to draw with");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) Fail("EGL could not start its driver");
  const char* ext = eglQueryString(dpy, EGL_EXTENSIONS);
  // The first extension allows a context to be current with no surface, the second allows creating
  // it with no config. Both are relied on below.
  if (!HasExtension(ext, "EGL_KHR_surfaceless_context") || !HasExtension(ext, "EGL_KHR_no_config_context")) {
    eglTerminate(dpy);
    Fail("the EGL driver cannot make a context without a surface");
  }
  // eglCreateContext makes a context for the API bound on this thread, so this has to come before
  // it.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    eglTerminate(dpy);
    Fail("the EGL driver has no OpenGL ES");
  }
  const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
  if (ctx == EGL_NO_CONTEXT) {
    eglTerminate(dpy);
    Fail("the driver has no OpenGL ES 3.0 context");
  }
  std::unique_ptr<GpuDevice> d(new GpuDevice);
  d->display_ = dpy;
  d->context_ = ctx;
  // Must be set before MakeCurrent, which does nothing for a device that does not own its context.
  // From here on the destructor also frees the context if ReadInfo throws.
  d->own_ = true;
  d->MakeCurrent();
  d->ReadInfo();
  return d;
}

// The device only borrows the context: `own_` stays false, so MakeCurrent and the destructor leave
// it alone.
std::unique_ptr<GpuDevice> GpuDevice::FromCurrent() {
  // epoxy_has_egl guards the call after it, because libepoxy aborts when the library behind an
  // entry point is absent.
  bool current = epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT;
  if (!current) {
    // A desktop window's context may be GLX; ask libGL only if the process has it loaded.
    using GetCurrent = void* (*)();
    if (auto f = reinterpret_cast<GetCurrent>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"))) current = f() != nullptr;
  }
  if (!current)
    throw GpuError("no OpenGL context is current: make the window's context current before drawing into it");
  std::unique_ptr<GpuDevice> d(new GpuDevice);
  d->ReadInfo();
  return d;
}

// Needs a current context, as it queries GL directly.
void GpuDevice::ReadInfo() {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = r ? r : "";
  // epoxy reports 10 * major + minor, so 30 is version 3.0, for desktop OpenGL as well as ES. An
  // older desktop context still passes with the compatibility extension.
  if (epoxy_gl_version() < 30 && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility"))
    Fail("the OpenGL context is older than OpenGL ES 3.0 (" + renderer_ + ")");
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
}

bool GpuDevice::software() const {
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (renderer_.find(name) != std::string::npos) return true;
  return false;
}

void GpuDevice::MakeCurrent() {
  if (own_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

GpuDevice::~GpuDevice() {
  if (!own_) return;
  // A context that is still current would only be marked for deletion, so it is released from this
  // thread first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  // The display is the same handle for every device of the process, so it stays initialised.
}

// Colour only, with no depth buffer attached. The context must be current here, in Read and in the
// destructor, and framebuffer 0 is left bound.
OffscreenImage::OffscreenImage(int width, int height) : width_(width), height_(height) {
  glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenImage::~OffscreenImage() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &tex_);
}

Image OffscreenImage::Read() const {
  // Widened to size_t before multiplying, so a large picture does not overflow int.
  Image img{width_, height_, std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 4)};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Waits for the drawing to finish. GL's first row is the bottom one, and the image keeps that
  // order.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return img;
}

bool SavePng(const std::string& path, const Image& image) {
  // PNG rows run top down.
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  // Copies whole rows in reverse: at height 3, output row 0 takes image row 2, row 1 stays and row
  // 2 takes row 0. `rgba` must hold width * height * 4 bytes.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&flipped[y * stride], &image.rgba[(image.height - 1 - y) * stride], stride);
  return stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.data(), static_cast<int>(stride)) != 0;
}

}  // namespace mw
