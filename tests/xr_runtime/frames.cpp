// Views, swapchains and the frame loop. Swapchain images are textures made in the
// application's context; each released image's centre pixel is read back, so a test sees what
// was drawn into each eye.
#include <cmath>
#include <cstring>

#include "runtime.h"

namespace testxr {

namespace {

// Acquire hands the images out in rotation: 0, 1, 2, then 0 again.
constexpr int kImages = 3;
// The order matters: EnumerateSwapchainFormats offers a prefix of this list, so the linear format
// must stay first to be the one left when sRGB is not offered, and Release tests for entry 0 to
// decide whether a pixel still needs encoding.
constexpr int64_t kFormats[] = {0x8058 /* GL_RGBA8 */, 0x8C43 /* GL_SRGB8_ALPHA8 */};
// XrTime counts nanoseconds, so this is 1,000,000,000 / 90 rounded down.
constexpr XrTime kPeriod = 11'111'111;  // 90 frames a second
// In metres. LocateViews puts the left eye at -0.032 and the right at +0.032, which makes them 64
// mm apart.
constexpr float kHalfIpd = 0.032f;
constexpr XrFovf kFov[2] = {{-0.80f, 0.70f, 0.75f, -0.85f}, {-0.70f, 0.80f, 0.75f, -0.85f}};

XrResult EnumerateViewConfigurations(XrInstance, XrSystemId, uint32_t cap, uint32_t* count,
                                     XrViewConfigurationType* out) {
  *count = 1;
  if (cap >= 1) out[0] = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  return XR_SUCCESS;
}

// The count is written before the capacity is looked at, so a caller can ask with cap 0, allocate,
// and call again. A buffer too small for both views gets an error, never a partial list.
XrResult EnumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType t, uint32_t cap,
                                         uint32_t* count, XrViewConfigurationView* out) {
  if (t != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  *count = 2;
  if (cap == 0) return XR_SUCCESS;
  if (cap < 2) return XR_ERROR_SIZE_INSUFFICIENT;
  for (int i = 0; i < 2; ++i) {
    out[i].recommendedImageRectWidth = out[i].recommendedImageRectHeight = static_cast<uint32_t>(Rt().ctl().eyeSize);
    // CreateSwapchain refuses images above the same 1024, so the two limits must change together.
    out[i].maxImageRectWidth = out[i].maxImageRectHeight = 1024;
    out[i].recommendedSwapchainSampleCount = out[i].maxSwapchainSampleCount = 1;
  }
  return XR_SUCCESS;
}

XrResult EnumerateSwapchainFormats(XrSession, uint32_t cap, uint32_t* count, int64_t* out) {
  *count = Rt().ctl().offerSrgb ? 2 : 1;
  if (cap == 0) return XR_SUCCESS;
  if (cap < *count) return XR_ERROR_SIZE_INSUFFICIENT;
  // Copies one or two entries from the front of kFormats, matching the count just reported.
  std::memcpy(out, kFormats, *count * sizeof kFormats[0]);
  return XR_SUCCESS;
}

// Makes GL textures, so the application's context must be current on the calling thread. Every
// check comes before the first GL call, so a refusal leaves no textures behind.
XrResult CreateSwapchain(XrSession, const XrSwapchainCreateInfo* ci, XrSwapchain* out) {
  Runtime& r = Rt();
  if (ci->format != kFormats[0] && (ci->format != kFormats[1] || !r.ctl().offerSrgb))
    return r.Fail(XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED, "format");
  if (ci->width == 0 || ci->height == 0 || ci->width > 1024 || ci->height > 1024 || ci->arraySize != 1 ||
      ci->faceCount != 1 || ci->mipCount != 1 || ci->sampleCount != 1)
    return r.Fail(XR_ERROR_VALIDATION_FAILURE, "swapchain size");
  Swapchain s;
  // The eye is inferred from how many swapchains exist already: the first gets 0 (left), the
  // second 1 (right). The application therefore has to create the left eye's swapchain first for
  // centrePixel and shownPixel to land in the right slots.
  s.eye = static_cast<int>(r.swapchains.size()) % 2;
  s.format = ci->format;
  s.width = static_cast<int>(ci->width);
  s.height = static_cast<int>(ci->height);
  s.textures.resize(kImages);
  // The context belongs to the application, so its texture binding is saved here and put back
  // after the loop. Otherwise its next texture call would hit a swapchain image.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGenTextures(kImages, s.textures.data());
  for (GLuint t : s.textures) {
    glBindTexture(GL_TEXTURE_2D, t);
    // The OpenXR format number is the GL sized internal format itself, so it passes straight
    // through without a lookup.
    glTexStorage2D(GL_TEXTURE_2D, 1, static_cast<GLenum>(ci->format), s.width, s.height);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  *out = r.Make<XrSwapchain>();
  r.swapchains[Runtime::Id(*out)] = std::move(s);
  return XR_SUCCESS;
}

XrResult DestroySwapchain(XrSwapchain h) {
  Runtime& r = Rt();
  auto it = r.swapchains.find(Runtime::Id(h));
  if (it == r.swapchains.end()) return XR_ERROR_HANDLE_INVALID;
  // The texture names live in the map entry, so they must be deleted before the entry is erased.
  // This too needs the application's context to be current.
  glDeleteTextures(static_cast<GLsizei>(it->second.textures.size()), it->second.textures.data());
  r.swapchains.erase(it);
  return XR_SUCCESS;
}

XrResult EnumerateSwapchainImages(XrSwapchain h, uint32_t cap, uint32_t* count, XrSwapchainImageBaseHeader* out) {
  Runtime& r = Rt();
  auto it = r.swapchains.find(Runtime::Id(h));
  if (it == r.swapchains.end()) return XR_ERROR_HANDLE_INVALID;
  *count = kImages;
  if (cap == 0) return XR_SUCCESS;
  if (cap < kImages) return XR_ERROR_SIZE_INSUFFICIENT;
  const bool es = r.ctl().graphics == "egl";
  // The caller sets the type of each element before the call. The first one is checked here,
  // because writing through the wrong structure would put the names in the wrong layout.
  if (out->type != (es ? XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_ES_KHR : XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR))
    return r.Fail(XR_ERROR_VALIDATION_FAILURE, "swapchain image structures of the wrong kind");
  // The cast comes before the indexing on purpose: the concrete structures are larger than the
  // base header, so stepping through the base type would use the wrong stride.
  for (int i = 0; i < kImages; ++i) {
    if (es)
      reinterpret_cast<XrSwapchainImageOpenGLESKHR*>(out)[i].image = it->second.textures[i];
    else
      reinterpret_cast<XrSwapchainImageOpenGLKHR*>(out)[i].image = it->second.textures[i];
  }
  return XR_SUCCESS;
}

// Gives null for an unknown handle. The pointer stays good until that swapchain is erased, since
// map entries do not move when others come and go.
Swapchain* Find(XrSwapchain h) {
  auto it = Rt().swapchains.find(Runtime::Id(h));
  return it == Rt().swapchains.end() ? nullptr : &it->second;
}

// One image may be out at a time. The cycle is Acquire (acquired becomes an index), Wait (waited
// becomes true), Release (acquired returns to -1), and each step refuses to run out of turn.
XrResult Acquire(XrSwapchain h, const XrSwapchainImageAcquireInfo*, uint32_t* index) {
  Swapchain* s = Find(h);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->acquired >= 0) return Rt().Fail(XR_ERROR_CALL_ORDER_INVALID, "acquired twice");
  s->acquired = s->next;
  s->next = (s->next + 1) % kImages;
  s->waited = false;
  *index = static_cast<uint32_t>(s->acquired);
  return XR_SUCCESS;
}

// Nothing blocks here. The call is recorded so that Release can tell whether the application
// waited.
XrResult Wait(XrSwapchain h, const XrSwapchainImageWaitInfo*) {
  Swapchain* s = Find(h);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->acquired < 0) return Rt().Fail(XR_ERROR_CALL_ORDER_INVALID, "waited before acquiring");
  s->waited = true;
  return XR_SUCCESS;
}

XrResult Release(XrSwapchain h, const XrSwapchainImageReleaseInfo*) {
  Swapchain* s = Find(h);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->acquired < 0 || !s->waited) return Rt().Fail(XR_ERROR_CALL_ORDER_INVALID, "released before waiting");
  // Binding to GL_FRAMEBUFFER below replaces both the draw and the read binding, and the
  // application may have set them differently, so each is saved and restored by itself.
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->textures[s->acquired], 0);
  uint8_t px[4] = {};
  // The middle of the image: for a 64 by 64 image this is pixel (32, 32).
  glReadPixels(s->width / 2, s->height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glDeleteFramebuffers(1, &fb);
  auto pack = [](const uint8_t* c) { return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]; };
  // Stored before the loop below overwrites px with the encoded values. Red sits in the top byte,
  // so opaque red packs to 0xFF0000FF.
  Rt().ctl().centrePixel[s->eye] = pack(px);
  if (s->format == kFormats[0])
    for (int i = 0; i < 3; ++i) {
      const double v = px[i] / 255.0;
      // The sRGB transfer curve, for colour only; alpha stays as it is. A linear 128 is 0.502,
      // encodes to about 0.737 and is stored as 188. Of the byte values, only 0 falls in the
      // straight part.
      const double e = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      px[i] = static_cast<uint8_t>(std::lround(e * 255));
    }
  Rt().ctl().shownPixel[s->eye] = pack(px);
  s->acquired = -1;
  s->releasedSinceFrame = true;
  return XR_SUCCESS;
}

// Does not sleep: time is simulated and moves one period per call, so the first frame is due at
// 1,011,111,111. EndFrame expects exactly this time back.
XrResult WaitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* st) {
  Runtime& r = Rt();
  if (!r.running) return XR_ERROR_SESSION_NOT_RUNNING;
  r.now += kPeriod;
  st->predictedDisplayTime = r.now;
  st->predictedDisplayPeriod = kPeriod;
  // Follows the delivered state, not the planned one, so the answer agrees with what the
  // application has already heard from its event poll.
  st->shouldRender = r.delivered == XR_SESSION_STATE_VISIBLE || r.delivered == XR_SESSION_STATE_FOCUSED;
  r.frameWaited = true;
  return XR_SUCCESS;
}

XrResult BeginFrame(XrSession, const XrFrameBeginInfo*) {
  Runtime& r = Rt();
  if (!r.running) return XR_ERROR_SESSION_NOT_RUNNING;
  if (!r.frameWaited) return r.Fail(XR_ERROR_CALL_ORDER_INVALID, "frame begun before waited");
  // Uses up the wait, so another BeginFrame needs another WaitFrame first.
  r.frameWaited = false;
  r.frameBegun = true;
  return XR_SUCCESS;
}

// Checks the submitted layers, then closes the frame and moves the session along. A refusal
// returns before frameBegun is cleared, so the frame stays open and is not counted.
XrResult EndFrame(XrSession, const XrFrameEndInfo* ei) {
  Runtime& r = Rt();
  Control& c = r.ctl();
  if (!r.frameBegun) return r.Fail(XR_ERROR_CALL_ORDER_INVALID, "frame ended before begun");
  if (ei->displayTime != r.now) return r.Fail(XR_ERROR_TIME_INVALID, "frame for another display time");
  if (ei->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE) return XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED;
  for (uint32_t i = 0; i < ei->layerCount; ++i) {
    if (ei->layers[i]->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return XR_ERROR_LAYER_INVALID;
    auto* p = reinterpret_cast<const XrCompositionLayerProjection*>(ei->layers[i]);
    if (p->viewCount != 2 || !r.spaces.count(Runtime::Id(p->space)))
      return r.Fail(XR_ERROR_VALIDATION_FAILURE, "layer");
    for (uint32_t v = 0; v < 2; ++v) {
      Swapchain* s = Find(p->views[v].subImage.swapchain);
      const XrRect2Di& rect = p->views[v].subImage.imageRect;
      // An image must have been released since the last completed frame, so a view that the
      // application forgot to redraw is reported instead of showing old content.
      if (!s || !s->releasedSinceFrame) return r.Fail(XR_ERROR_LAYER_INVALID, "a view's image was not drawn");
      // The rectangle must lie inside the image: with a width of 64, offset 32 and extent 33 reach
      // 65 and are refused.
      if (rect.offset.x < 0 || rect.offset.y < 0 || rect.offset.x + rect.extent.width > s->width ||
          rect.offset.y + rect.extent.height > s->height || rect.extent.width <= 0)
        return r.Fail(XR_ERROR_SWAPCHAIN_RECT_INVALID, "image rectangle");
      c.shownViews[v] = FromXr(p->views[v].pose);
    }
  }
  for (auto& [id, s] : r.swapchains) s.releasedSinceFrame = false;
  r.frameBegun = false;
  ++c.framesEnded;
  if (ei->layerCount) ++c.framesWithLayers;
  // The first frame shows the session to the user.
  if (r.planned == XR_SESSION_STATE_READY) {
    // Planned moves on as soon as these are queued, so the block does not run again on the next
    // frame, even if the application has not polled yet.
    r.Queue(XR_SESSION_STATE_SYNCHRONIZED);
    r.Queue(XR_SESSION_STATE_VISIBLE);
    if (c.focusOnStart) r.Queue(XR_SESSION_STATE_FOCUSED);
  }
  // Compared for equality so that the exit is planned once. It comes after the block above, so
  // with a value of 1 the application still hears the session come up before it is walked down to
  // stopping.
  if (c.exitAfterFrames > 0 && c.framesEnded == c.exitAfterFrames) r.PlanExit();
  return XR_SUCCESS;
}

XrResult LocateViews(XrSession, const XrViewLocateInfo* li, XrViewState* vs, uint32_t cap, uint32_t* count,
                     XrView* views) {
  Runtime& r = Rt();
  auto b = r.spaces.find(Runtime::Id(li->space));
  if (b == r.spaces.end()) return XR_ERROR_HANDLE_INVALID;
  *count = 2;
  if (cap == 0) return XR_SUCCESS;
  if (cap < 2) return XR_ERROR_SIZE_INSUFFICIENT;
  // The head seen from the requested space. With the default poses, local space and head are both
  // at (0, 1.6, 0), so the result is the origin, and the stage gives a height of 1.6.
  const XrPosef head = Compose(Inverse(SpacePose(b->second)), ToXr(r.ctl().head));
  for (int i = 0; i < 2; ++i) {
    // The eye offset is the second operand, so it is applied along the head's own axes and the
    // eyes turn with the head.
    views[i].pose = Compose(head, XrPosef{{0, 0, 0, 1}, {i == 0 ? -kHalfIpd : kHalfIpd, 0, 0}});
    views[i].fov = kFov[i];
  }
  vs->viewStateFlags = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT |
                       XR_VIEW_STATE_POSITION_TRACKED_BIT | XR_VIEW_STATE_ORIENTATION_TRACKED_BIT;
  return XR_SUCCESS;
}

}  // namespace

// Null means the name is not one of these, which GetInstanceProcAddr takes as a sign to look
// further or give up. The cast hides the signatures from the compiler, so each function must match
// its OpenXR prototype exactly.
PFN_xrVoidFunction FrameFunction(const char* name) {
#define MW_ENTRY(n, f) \
  if (std::strcmp(name, n) == 0) return reinterpret_cast<PFN_xrVoidFunction>(&(f));
  MW_ENTRY("xrEnumerateViewConfigurations", EnumerateViewConfigurations)
  MW_ENTRY("xrEnumerateViewConfigurationViews", EnumerateViewConfigurationViews)
  MW_ENTRY("xrEnumerateSwapchainFormats", EnumerateSwapchainFormats)
  MW_ENTRY("xrCreateSwapchain", CreateSwapchain)
  MW_ENTRY("xrDestroySwapchain", DestroySwapchain)
  MW_ENTRY("xrEnumerateSwapchainImages", EnumerateSwapchainImages)
  MW_ENTRY("xrAcquireSwapchainImage", Acquire)
  MW_ENTRY("xrWaitSwapchainImage", Wait)
  MW_ENTRY("xrReleaseSwapchainImage", Release)
  MW_ENTRY("xrWaitFrame", WaitFrame)
  MW_ENTRY("xrBeginFrame", BeginFrame)
  MW_ENTRY("xrEndFrame", EndFrame)
  MW_ENTRY("xrLocateViews", LocateViews)
#undef MW_ENTRY
  return nullptr;
}

}  // namespace testxr
