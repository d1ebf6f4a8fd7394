// The headset's frames: a swapchain per eye, waited, drawn through the view sink and handed back.
#include <algorithm>

#include "engine/render/gl/program.h"
#include "engine/xr/openxr_impl.h"

namespace mw {

namespace {

constexpr int64_t kRgba8 = 0x8058;        // GL_RGBA8
constexpr int64_t kSrgb8Alpha8 = 0x8C43;  // GL_SRGB8_ALPHA8

// A triangle over the whole target; each pixel of the eye's picture, its colour made linear.
constexpr const char* kCopyVs = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Undoes the sRGB curve: 0.5 becomes about 0.214, and values below 0.04045 are just divided by
// 12.92, so 0.04 becomes about 0.0031. Alpha passes unchanged. texelFetch takes the pixel at the
// same coordinates without filtering, which relies on the picture and the swapchain image having
// the same size.
constexpr const char* kCopyFs = R"(#version 300 es
precision highp float;
uniform sampler2D picture;
out vec4 colour;
vec3 Linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
  vec4 c = texelFetch(picture, ivec2(gl_FragCoord.xy), 0);
  colour = vec4(Linear(c.rgb), c.a);
}
)";

}  // namespace

// Needs a current GL context. The sampler's unit 0 is stored in the program, so it is set once
// here and has to match the GL_TEXTURE0 that CopyLinear binds.
bool OpenXrInput::Impl::CreateCopyPass(std::string* error) {
  std::string why;
  copyProgram = gl::LinkProgram(kCopyVs, kCopyFs, &why);
  if (!copyProgram) return *error = "the eyes' copy pass does not build (" + why + ")", false;
  glUseProgram(copyProgram);
  glUniform1i(glGetUniformLocation(copyProgram, "picture"), 0);
  glUseProgram(0);
  // Stays without attributes, as the vertex shader works from gl_VertexID, but a core profile
  // still wants a vertex array bound to draw.
  glGenVertexArrays(1, &copyVertexArray);
  return true;
}

// Draws into whatever framebuffer the caller has bound. The sink may leave any GL state behind, so
// everything that could drop or blend pixels is set here. Depth test, blending, culling and
// scissor stay off afterwards.
void OpenXrInput::Impl::CopyLinear(const EyeTarget& eye) {
  // Desktop GL encodes into an sRGB image only when asked; OpenGL ES always does.
  if (api == GlApi::DesktopGl && format == kSrgb8Alpha8) glEnable(GL_FRAMEBUFFER_SRGB);
  glViewport(0, 0, eye.width, eye.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(copyProgram);
  glBindVertexArray(copyVertexArray);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, eye.drawn);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  // Turned back on because a depth clear obeys this mask too; left off, the next eye's depth
  // buffer would not be cleared.
  glDepthMask(GL_TRUE);
  if (api == GlApi::DesktopGl && format == kSrgb8Alpha8) glDisable(GL_FRAMEBUFFER_SRGB);
}

// Needs the session and a current GL context. On failure, what was already made stays in the eyes
// and the copy pass; DestroySwapchains copes with such a half-built state, as it tests each
// handle.
bool OpenXrInput::Impl::CreateSwapchains(std::string* error) {
  uint32_t n = 0;
  // The usual OpenXR pair of calls: capacity 0 asks for the count, the second call fills the
  // array. Formats and images below are read the same way.
  xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &n, nullptr);
  std::vector<XrViewConfigurationView> configs(n, {XR_TYPE_VIEW_CONFIGURATION_VIEW});
  XrResult r = xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, n, &n,
                                                 configs.data());
  if (XR_FAILED(r) || n != 2) return *error = "the headset has no stereo view", false;

  xrEnumerateSwapchainFormats(session, 0, &n, nullptr);
  std::vector<int64_t> formats(n);
  xrEnumerateSwapchainFormats(session, n, &n, formats.data());
  // sRGB images first: their 8 bits are spent as the eye sees, the darks keep their steps.
  format = 0;
  // The list is in order of preference, and the test of format keeps the first match: a runtime
  // offering both gets sRGB.
  for (int64_t want : {kSrgb8Alpha8, kRgba8})
    if (!format && std::find(formats.begin(), formats.end(), want) != formats.end()) format = want;
  if (!format) return *error = "the runtime offers no RGBA8 swapchain", false;
  if (!CreateCopyPass(error)) return false;

  // Each eye has a picture of its own with depth and stencil, which the sink draws into, and one
  // framebuffer for each swapchain image, which only receives the copy.
  for (int i = 0; i < 2; ++i) {
    EyeTarget& eye = eyes[i];
    eye.width = static_cast<int>(configs[i].recommendedImageRectWidth);
    eye.height = static_cast<int>(configs[i].recommendedImageRectHeight);
    XrSwapchainCreateInfo ci{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    ci.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    ci.format = format;
    ci.sampleCount = 1;
    ci.width = configs[i].recommendedImageRectWidth;
    ci.height = configs[i].recommendedImageRectHeight;
    ci.faceCount = ci.arraySize = ci.mipCount = 1;
    r = xrCreateSwapchain(session, &ci, &eye.swapchain);
    if (XR_FAILED(r)) return *error = "no swapchain (" + ResultName(r) + ")", false;
    xrEnumerateSwapchainImages(eye.swapchain, 0, &n, nullptr);
    eye.images.resize(n);
    // The image struct has to match the graphics API the session was made with. Both branches
    // reduce it to plain texture names, so the code after them is shared.
    if (api == GlApi::DesktopGl) {
      std::vector<XrSwapchainImageOpenGLKHR> imgs(n, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
      r = xrEnumerateSwapchainImages(eye.swapchain, n, &n, reinterpret_cast<XrSwapchainImageBaseHeader*>(imgs.data()));
      for (uint32_t k = 0; k < n; ++k) eye.images[k] = imgs[k].image;
    } else {
      std::vector<XrSwapchainImageOpenGLESKHR> imgs(n, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_ES_KHR});
      r = xrEnumerateSwapchainImages(eye.swapchain, n, &n, reinterpret_cast<XrSwapchainImageBaseHeader*>(imgs.data()));
      for (uint32_t k = 0; k < n; ++k) eye.images[k] = imgs[k].image;
    }
    if (XR_FAILED(r) || n == 0) return *error = "no swapchain images (" + ResultName(r) + ")", false;

    glGenTextures(1, &eye.drawn);
    glBindTexture(GL_TEXTURE_2D, eye.drawn);
    // Plain RGBA8, not sRGB, so GL converts nothing when the copy shader reads it and Linear there
    // is the only decoding.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, eye.width, eye.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &eye.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, eye.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, eye.width, eye.height);
    glGenFramebuffers(1, &eye.drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, eye.drawFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.drawn, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, eye.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return *error = "an eye's picture cannot be drawn into", false;
    eye.framebuffers.resize(n);
    // Built for every image up front, so that EndFrame can pick a framebuffer directly by the
    // index the runtime hands out.
    glGenFramebuffers(static_cast<GLsizei>(n), eye.framebuffers.data());
    for (uint32_t k = 0; k < n; ++k) {
      glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffers[k]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.images[k], 0);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return *error = "a swapchain image cannot be drawn into", false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return true;
}

// Needs the GL context still current. The image textures belong to the swapchain and are not
// deleted here, only the framebuffers around them, and those before the swapchain goes. Resetting
// the handles means a second call finds nothing to delete.
void OpenXrInput::Impl::DestroySwapchains() {
  for (EyeTarget& eye : eyes) {
    if (!eye.framebuffers.empty())
      glDeleteFramebuffers(static_cast<GLsizei>(eye.framebuffers.size()), eye.framebuffers.data());
    if (eye.drawFramebuffer) glDeleteFramebuffers(1, &eye.drawFramebuffer);
    if (eye.drawn) glDeleteTextures(1, &eye.drawn);
    if (eye.depth) glDeleteRenderbuffers(1, &eye.depth);
    if (eye.swapchain) xrDestroySwapchain(eye.swapchain);
    eye = {};
  }
  if (copyProgram) glDeleteProgram(copyProgram);
  if (copyVertexArray) glDeleteVertexArrays(1, &copyVertexArray);
  copyProgram = copyVertexArray = 0;
}

namespace {

// Shapes are compared by cross-multiplying in 64 bits, which avoids rounding and overflow. For an
// eye of 2000 by 2000 and a window of 1600 by 900, 1,800,000 is not above 3,200,000, so the full
// width stays and sh is 1125; sy is 437, and rows 437 to 1562 are shown.
void MirrorInto(Window& window, unsigned framebuffer, int width, int height) {
  // The window shows the middle of the left eye at the window's own shape, cut to fill it.
  const int ww = window.width(), wh = window.height();
  // A window without area has nothing to show, and its zero size would also end up as a divisor
  // below.
  if (ww <= 0 || wh <= 0 || width <= 0 || height <= 0) return;
  int sw = width, sh = height;
  if (static_cast<int64_t>(width) * wh > static_cast<int64_t>(height) * ww)
    sw = static_cast<int>(static_cast<int64_t>(height) * ww / wh);
  else
    sh = static_cast<int>(static_cast<int64_t>(width) * wh / ww);
  const int sx = (width - sw) / 2, sy = (height - sh) / 2;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(sx, sy, sx + sw, sy + sh, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace

// Blocks until the runtime wants the next frame. The predicted display time it stores serves both
// Sample and EndFrame, so the order in a frame is WaitFrame, Sample, EndFrame. False means there
// is no frame to end.
bool OpenXrInput::WaitFrame() {
  Impl& x = *impl_;
  if (!x.running) return false;
  x.frame = {XR_TYPE_FRAME_STATE};
  x.frameWaited = x.Ok(xrWaitFrame(x.session, nullptr, &x.frame), "waiting for a frame");
  return x.frameWaited;
}

void OpenXrInput::EndFrame(const Mat4& trackingToWorld, const ViewSink& sink) {
  Impl& x = *impl_;
  if (!x.running || !x.frameWaited) return;
  // Cleared before anything can fail, so one wait is used for at most one frame.
  x.frameWaited = false;
  if (!x.Ok(xrBeginFrame(x.session, nullptr), "beginning a frame")) return;

  std::array<XrView, 2> located{{{XR_TYPE_VIEW}, {XR_TYPE_VIEW}}};
  std::array<XrCompositionLayerProjectionView, 2> shown{
      {{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW}, {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW}}};
  XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
  const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
  uint32_t layerCount = 0;

  XrViewLocateInfo li{XR_TYPE_VIEW_LOCATE_INFO};
  li.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  li.displayTime = x.frame.predictedDisplayTime;
  li.space = x.space;
  XrViewState vs{XR_TYPE_VIEW_STATE};
  uint32_t n = 0;
  constexpr XrViewStateFlags kValid = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT;
  // When nothing should be rendered or the eye poses are not valid, drawing is skipped, but the
  // frame is still ended below with no layers: a frame that was begun has to be ended.
  if (x.frame.shouldRender && XR_SUCCEEDED(xrLocateViews(x.session, &li, &vs, 2, &n, located.data())) && n == 2 &&
      (vs.viewStateFlags & kValid) == kValid) {
    // Only the rotation part is taken, which expects trackingToWorld to carry no scale.
    const Quat toWorld = glm::normalize(glm::quat_cast(glm::mat3(trackingToWorld)));
    for (int i = 0; i < 2; ++i) {
      EyeTarget& eye = x.eyes[i];
      uint32_t image = 0;
      XrSwapchainImageWaitInfo wi{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
      wi.timeout = XR_INFINITE_DURATION;
      // Leaving the loop here keeps layerCount at 0, so a frame with only one finished eye is
      // never shown.
      if (!x.Ok(xrAcquireSwapchainImage(eye.swapchain, nullptr, &image), "taking a swapchain image")) break;
      // Acquiring only names the image; the runtime may still be reading it until this wait
      // returns.
      x.Ok(xrWaitSwapchainImage(eye.swapchain, &wi), "waiting for a swapchain image");

      EyeView& v = x.views[i];
      v.eye = i;
      v.eyeCount = 2;
      v.position = Vec3(trackingToWorld * Vec4(FromXr(located[i].pose.position), 1));
      v.rotation = glm::normalize(toWorld * FromXr(located[i].pose.orientation));
      // The angles are signed, left and down normally negative: -45 degrees gives a tangent of -1.
      // The four sides are kept apart because an eye's view need not be symmetric.
      v.tanLeft = std::tan(located[i].fov.angleLeft);
      v.tanRight = std::tan(located[i].fov.angleRight);
      v.tanDown = std::tan(located[i].fov.angleDown);
      v.tanUp = std::tan(located[i].fov.angleUp);
      v.framebuffer = eye.drawFramebuffer;
      v.width = eye.width;
      v.height = eye.height;
      FinishView(v);
      glBindFramebuffer(GL_FRAMEBUFFER, v.framebuffer);
      glViewport(0, 0, v.width, v.height);
      if (sink) sink(v);
      // Taken from the eye's own picture, which is still sRGB-encoded as a window expects, and not
      // from the linear copy. The mirror changes the framebuffer bindings, so the target is bound
      // again after it.
      if (i == 0 && x.window) MirrorInto(*x.window, v.framebuffer, v.width, v.height);
      glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffers[image]);
      x.CopyLinear(eye);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      XrSwapchainImageReleaseInfo ri{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
      // Has to come before xrEndFrame, since the layer names only the swapchain and the runtime
      // shows its last released image.
      x.Ok(xrReleaseSwapchainImage(eye.swapchain, &ri), "handing back a swapchain image");

      // The runtime gets back its own pose in tracking space, matching layer.space, and not the
      // world pose in v: it corrects the picture for head movement from the pose it was drawn
      // with.
      shown[i].pose = located[i].pose;
      shown[i].fov = located[i].fov;
      shown[i].subImage.swapchain = eye.swapchain;
      shown[i].subImage.imageRect = {{0, 0}, {eye.width, eye.height}};
      if (i == 1) layerCount = 1;
    }
    layer.space = x.space;
    layer.viewCount = 2;
    layer.views = shown.data();
  }
  XrFrameEndInfo ei{XR_TYPE_FRAME_END_INFO};
  // Must be the time predicted for this very frame by WaitFrame.
  ei.displayTime = x.frame.predictedDisplayTime;
  ei.environmentBlendMode = x.blend;
  ei.layerCount = layerCount;
  ei.layers = layerCount ? layers : nullptr;
  // Counts only frames the runtime accepted, including those without a layer.
  if (x.Ok(xrEndFrame(x.session, &ei), "handing over a frame")) ++x.submitted;
  // Comes after the headset has its frame; OpenDevice opens the mirror window without vsync, so
  // its refresh rate does not pace the loop.
  if (x.window) x.window->Present();
}

}  // namespace mw
