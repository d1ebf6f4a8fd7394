/*
 * Brings up an OpenXR runtime in two stages, then follows its session. Create picks a graphics
 * binding, makes the instance and finds a headset without needing a GL context; Start needs the
 * window's context current and builds session, spaces, actions and swapchains in that order. From
 * then on PollEvents turns the runtime's state changes into the running, exit and lost values kept
 * in the shared Impl, which the getters read back. Once a loss is recorded, polling stops and
 * later failures passed to Ok go unlogged.
 */
#include <algorithm>
#include <cstring>

#include "engine/xr/openxr_impl.h"

namespace mw {

namespace {

bool HasExtension(const std::vector<XrExtensionProperties>& list, const char* name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const XrExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// A result outside this list comes back as its number, so -1 reads "result -1".
std::string LoaderResultName(XrResult r) {
  // Before an instance exists the loader cannot name results.
  switch (r) {
    case XR_ERROR_RUNTIME_UNAVAILABLE:
      return "XR_ERROR_RUNTIME_UNAVAILABLE";
    case XR_ERROR_RUNTIME_FAILURE:
      return "XR_ERROR_RUNTIME_FAILURE";
    case XR_ERROR_INSTANCE_LOST:
      return "XR_ERROR_INSTANCE_LOST";
    case XR_ERROR_EXTENSION_NOT_PRESENT:
      return "XR_ERROR_EXTENSION_NOT_PRESENT";
    case XR_ERROR_API_VERSION_UNSUPPORTED:
      return "XR_ERROR_API_VERSION_UNSUPPORTED";
    default:
      return "result " + std::to_string(static_cast<int>(r));
  }
}

}  // namespace

// Spaces go before the session and the session before the instance, as children must not outlive
// their parents. The null checks let a half-built object be destroyed, as when Create finds no
// headset or Start stops partway.
OpenXrInput::Impl::~Impl() {
  DestroySwapchains();
  for (XrSpace s : gripSpace)
    if (s) xrDestroySpace(s);
  for (XrSpace s : aimSpace)
    if (s) xrDestroySpace(s);
  if (viewSpace) xrDestroySpace(viewSpace);
  if (space) xrDestroySpace(space);
  if (actionSet) xrDestroyActionSet(actionSet);  // and its actions
  if (session) xrDestroySession(session);
  if (instance) xrDestroyInstance(instance);
}

// Falls back to the short list when there is no instance yet or the runtime cannot name the
// result.
std::string OpenXrInput::Impl::ResultName(XrResult r) const {
  char buf[XR_MAX_RESULT_STRING_SIZE] = {};
  if (instance && XR_SUCCEEDED(xrResultToString(instance, r, buf))) return buf;
  return LoaderResultName(r);
}

// XR_SUCCEEDED accepts any result that is not negative, so qualified successes such as
// XR_EVENT_UNAVAILABLE also return true.
bool OpenXrInput::Impl::Ok(XrResult r, const char* what) {
  if (XR_SUCCEEDED(r)) return true;
  if (r == XR_ERROR_SESSION_LOST || r == XR_ERROR_INSTANCE_LOST) {
    // The first loss wins, giving for example "XR_ERROR_INSTANCE_LOST while taking the runtime's
    // events". Clearing both flags marks the session as stopped without waiting for an event that
    // may not come.
    if (lost.empty()) lost = LoaderResultName(r) + " while " + what;
    running = frameWaited = false;
    return false;
  }
  if (!lost.empty()) return false;  // what fails after the loss follows from it
  log.Warning(std::string("headset: ") + what + " failed (" + ResultName(r) + ")");
  return false;
}

// Needs the instance. A string the runtime rejects is not reported here.
XrPath OpenXrInput::Impl::Path(const char* s) {
  XrPath p = XR_NULL_PATH;
  xrStringToPath(instance, s, &p);
  return p;
}

// Each early return sets `whyNot`, which must not be null. Once the instance exists `impl` owns
// it, so a later return also destroys it.
std::unique_ptr<OpenXrInput> OpenXrInput::Create(Log& log, std::string* whyNot) {
  uint32_t n = 0;
  // A capacity of 0 asks for the count alone; the second call fills the list.
  XrResult r = xrEnumerateInstanceExtensionProperties(nullptr, 0, &n, nullptr);
  // Each element needs its type set before the runtime will write to it.
  std::vector<XrExtensionProperties> exts(n, {XR_TYPE_EXTENSION_PROPERTIES});
  if (XR_SUCCEEDED(r)) r = xrEnumerateInstanceExtensionProperties(nullptr, n, &n, exts.data());
  if (XR_FAILED(r)) {
    *whyNot = "no OpenXR runtime (" + LoaderResultName(r) +
              "): install one and make it the active runtime, or point XR_RUNTIME_JSON at its manifest";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(log);
  std::vector<const char*> enable;
  // EGL comes first when both bindings are offered, and needs both extensions: one defines the
  // session binding, the other the OpenGL ES side. A runtime with XR_MNDX_egl_enable and
  // XR_KHR_opengl_enable but no ES extension therefore gets desktop GL.
  if (HasExtension(exts, XR_MNDX_EGL_ENABLE_EXTENSION_NAME) &&
      HasExtension(exts, XR_KHR_OPENGL_ES_ENABLE_EXTENSION_NAME)) {
    impl->api = GlApi::Es3;
    impl->binding = XR_MNDX_EGL_ENABLE_EXTENSION_NAME;
    enable = {XR_MNDX_EGL_ENABLE_EXTENSION_NAME, XR_KHR_OPENGL_ES_ENABLE_EXTENSION_NAME};
  } else if (HasExtension(exts, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)) {
    impl->api = GlApi::DesktopGl;
    impl->binding = XR_KHR_OPENGL_ENABLE_EXTENSION_NAME;
    enable = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
  } else {
    *whyNot =
        "the OpenXR runtime offers no OpenGL binding (XR_KHR_opengl_enable, or XR_MNDX_egl_enable with "
        "XR_KHR_opengl_es_enable)";
    return nullptr;
  }

  XrInstanceCreateInfo ci{XR_TYPE_INSTANCE_CREATE_INFO};
  // The struct starts zeroed and the copy stops one byte short, so the name stays terminated at
  // any length.
  std::strncpy(ci.applicationInfo.applicationName, "Millwright", XR_MAX_APPLICATION_NAME_SIZE - 1);
  std::strncpy(ci.applicationInfo.engineName, "Millwright", XR_MAX_ENGINE_NAME_SIZE - 1);
  ci.applicationInfo.applicationVersion = 1;
  ci.applicationInfo.engineVersion = 1;
  // Asking for 1.0 keeps runtimes that implement no later version; one that lacks the requested
  // version fails with XR_ERROR_API_VERSION_UNSUPPORTED.
  ci.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
  ci.enabledExtensionCount = static_cast<uint32_t>(enable.size());
  ci.enabledExtensionNames = enable.data();
  r = xrCreateInstance(&ci, &impl->instance);
  if (XR_FAILED(r)) {
    *whyNot = "the OpenXR runtime refused to start (" + LoaderResultName(r) + ")";
    return nullptr;
  }
  // The name serves messages, so failing to get it is not fatal and leaves it empty.
  XrInstanceProperties ip{XR_TYPE_INSTANCE_PROPERTIES};
  if (XR_SUCCEEDED(xrGetInstanceProperties(impl->instance, &ip))) impl->runtimeName = ip.runtimeName;

  XrSystemGetInfo si{XR_TYPE_SYSTEM_GET_INFO};
  si.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
  r = xrGetSystem(impl->instance, &si, &impl->system);
  // This result means the runtime supports headsets but has none available now; an unsupported
  // form factor falls to the general case below.
  if (r == XR_ERROR_FORM_FACTOR_UNAVAILABLE) {
    *whyNot = "no headset: the OpenXR runtime (" + impl->runtimeName + ") sees none connected";
    return nullptr;
  }
  if (XR_FAILED(r)) {
    *whyNot = "no headset: the OpenXR runtime (" + impl->runtimeName + ") has none (" + impl->ResultName(r) + ")";
    return nullptr;
  }
  XrSystemProperties sp{XR_TYPE_SYSTEM_PROPERTIES};
  if (XR_SUCCEEDED(xrGetSystemProperties(impl->instance, impl->system, &sp))) impl->systemName = sp.systemName;
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<OpenXrInput>(new OpenXrInput(std::move(impl)));
}

OpenXrInput::OpenXrInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the class header
// only declares that type.
OpenXrInput::~OpenXrInput() = default;

GlApi OpenXrInput::graphicsApi() const { return impl_->api; }
std::string_view OpenXrInput::bindingName() const { return impl_->binding; }
const std::string& OpenXrInput::runtimeName() const { return impl_->runtimeName; }
const std::string& OpenXrInput::systemName() const { return impl_->systemName; }
SessionState OpenXrInput::state() const { return impl_->state; }
bool OpenXrInput::running() const { return impl_->running; }
// Narrower than running(): a session that is Synchronized or Visible runs without focus.
bool OpenXrInput::focused() const { return impl_->state == SessionState::Focused; }
bool OpenXrInput::exitRequested() const { return impl_->exit; }
bool OpenXrInput::lost() const { return !impl_->lost.empty(); }
const std::string& OpenXrInput::lostReason() const { return impl_->lost; }
bool OpenXrInput::stageSpace() const { return impl_->stage; }
const std::array<EyeView, 2>& OpenXrInput::lastViews() const { return impl_->views; }
uint64_t OpenXrInput::framesSubmitted() const { return impl_->submitted; }

// Call once per object, since the handles are assigned without releasing earlier ones. After a
// failure, those already made stay in Impl until its destructor.
bool OpenXrInput::Start(Window& window, std::string* error) {
  Impl& x = *impl_;
  x.window = &window;
  const NativeGl& gl = window.native();
  // The runtime must be asked which GL versions it takes before a session is made.
  const int have = epoxy_gl_version();
  // epoxy gives ten times the major version plus the minor, so 46 becomes 4.6. The packed form
  // keeps the major in the highest bits, so a plain `<` orders versions correctly.
  const XrVersion ours = XR_MAKE_VERSION(have / 10, have % 10, 0);
  XrVersion least = 0;
  XrResult r;
  if (x.api == GlApi::DesktopGl) {
    PFN_xrGetOpenGLGraphicsRequirementsKHR get = nullptr;
    // Extension functions are looked up through the instance. If the lookup leaves `get` null, the
    // call is replaced by an error result that takes the same failure path.
    xrGetInstanceProcAddr(x.instance, "xrGetOpenGLGraphicsRequirementsKHR",
                          reinterpret_cast<PFN_xrVoidFunction*>(&get));
    XrGraphicsRequirementsOpenGLKHR req{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    r = get ? get(x.instance, x.system, &req) : XR_ERROR_FUNCTION_UNSUPPORTED;
    least = req.minApiVersionSupported;
  } else {
    PFN_xrGetOpenGLESGraphicsRequirementsKHR get = nullptr;
    xrGetInstanceProcAddr(x.instance, "xrGetOpenGLESGraphicsRequirementsKHR",
                          reinterpret_cast<PFN_xrVoidFunction*>(&get));
    XrGraphicsRequirementsOpenGLESKHR req{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_ES_KHR};
    r = get ? get(x.instance, x.system, &req) : XR_ERROR_FUNCTION_UNSUPPORTED;
    least = req.minApiVersionSupported;
  }
  // The comma operator stores the message, then yields false as the return value.
  if (XR_FAILED(r)) return *error = "the runtime gave no graphics requirements (" + x.ResultName(r) + ")", false;
  if (ours < least)
    return *error = "the runtime wants a newer OpenGL than this context's " + std::to_string(have / 10) + "." +
                    std::to_string(have % 10),
           false;

  // Both bindings are declared outside the branches because ci.next points at one of them, which
  // must live until xrCreateSession returns.
  XrGraphicsBindingOpenGLXlibKHR xlib{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
  XrGraphicsBindingEGLMNDX egl{XR_TYPE_GRAPHICS_BINDING_EGL_MNDX};
  XrSessionCreateInfo ci{XR_TYPE_SESSION_CREATE_INFO};
  ci.systemId = x.system;
  if (x.api == GlApi::DesktopGl) {
    xlib.xDisplay = static_cast<Display*>(gl.xDisplay);
    xlib.visualid = static_cast<uint32_t>(gl.visualId);
    xlib.glxFBConfig = static_cast<GLXFBConfig>(gl.glxFbConfig);
    // Read from the calling thread's current context, one reason the window's context must be
    // current here.
    xlib.glxDrawable = glXGetCurrentDrawable();
    xlib.glxContext = static_cast<GLXContext>(gl.glxContext);
    ci.next = &xlib;
  } else {
    egl.getProcAddress = eglGetProcAddress;
    egl.display = gl.eglDisplay;
    egl.config = gl.eglConfig;
    egl.context = gl.eglContext;
    ci.next = &egl;
  }
  r = xrCreateSession(x.instance, &ci, &x.session);
  if (XR_FAILED(r)) return *error = "the runtime refused a session (" + x.ResultName(r) + ")", false;

  // The stage's origin is on the floor; local space starts at the eyes, so it is lowered to
  // where the floor would be for someone standing.
  uint32_t n = 0;
  xrEnumerateReferenceSpaces(x.session, 0, &n, nullptr);
  std::vector<XrReferenceSpaceType> kinds(n);
  xrEnumerateReferenceSpaces(x.session, n, &n, kinds.data());
  // An empty list also leads to local space.
  x.stage = std::find(kinds.begin(), kinds.end(), XR_REFERENCE_SPACE_TYPE_STAGE) != kinds.end();
  XrReferenceSpaceCreateInfo rs{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
  // A zeroed quaternion is not a valid rotation; w = 1 makes it the identity.
  rs.poseInReferenceSpace.orientation.w = 1;
  rs.referenceSpaceType = x.stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
  // The new origin lies 1.7 m below the local one, so eyes at local height 0 read as y = 1.7.
  if (!x.stage) rs.poseInReferenceSpace.position.y = -kStandingHeight;
  r = xrCreateReferenceSpace(x.session, &rs, &x.space);
  if (XR_FAILED(r)) return *error = "the runtime gave no tracking space (" + x.ResultName(r) + ")", false;
  XrReferenceSpaceCreateInfo vs{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
  vs.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
  vs.poseInReferenceSpace.orientation.w = 1;
  r = xrCreateReferenceSpace(x.session, &vs, &x.viewSpace);
  if (XR_FAILED(r)) return *error = "the runtime gave no view space (" + x.ResultName(r) + ")", false;

  uint32_t modes = 0;
  xrEnumerateEnvironmentBlendModes(x.instance, x.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &modes, nullptr);
  std::vector<XrEnvironmentBlendMode> list(modes);
  xrEnumerateEnvironmentBlendModes(x.instance, x.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, modes, &modes,
                                   list.data());
  // Runtimes list blend modes in order of preference, so the first is taken; an empty list leaves
  // the opaque default.
  if (!list.empty()) x.blend = list[0];

  if (!x.CreateActions(error) || !x.CreateSwapchains(error)) return false;
  x.log.Info("headset: " + x.systemName + " on " + x.runtimeName + " through " + x.binding + ", " +
             (x.stage ? std::string("stage space")
                      : fmt::format("no stage space: local space at a standing height of {:.1f} m", kStandingHeight)));
  return true;
}

// Records and logs the state but makes no OpenXR calls; PollEvents begins and ends the session. A
// state not listed here becomes NotStarted.
void OpenXrInput::Impl::SetState(XrSessionState s) {
  const SessionState was = state;
  switch (s) {
    case XR_SESSION_STATE_IDLE:
      state = SessionState::Idle;
      break;
    case XR_SESSION_STATE_READY:
      state = SessionState::Ready;
      break;
    case XR_SESSION_STATE_SYNCHRONIZED:
      state = SessionState::Synchronized;
      break;
    case XR_SESSION_STATE_VISIBLE:
      state = SessionState::Visible;
      break;
    case XR_SESSION_STATE_FOCUSED:
      state = SessionState::Focused;
      break;
    case XR_SESSION_STATE_STOPPING:
      state = SessionState::Stopping;
      break;
    case XR_SESSION_STATE_LOSS_PENDING:
      state = SessionState::LossPending;
      break;
    case XR_SESSION_STATE_EXITING:
      state = SessionState::Exiting;
      break;
    default:
      state = SessionState::NotStarted;
      break;
  }
  if (state == SessionState::Focused) log.Info("headset: focused");
  // Logged on leaving focus: Focused to Visible is reported, Visible to Synchronized is not.
  if (was == SessionState::Focused && state != SessionState::Focused)
    log.Info("headset: focus lost; input paused while the world goes on");
}

void OpenXrInput::PollEvents() {
  Impl& x = *impl_;
  if (!x.instance) return;
  if (!x.lost.empty()) return;
  XrEventDataBuffer ev{XR_TYPE_EVENT_DATA_BUFFER};
  XrResult polled;
  while ((polled = xrPollEvent(x.instance, &ev)) == XR_SUCCESS) {
    if (ev.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
      // Event structs share the buffer's leading fields, so the type checked above decides which
      // one the bytes hold.
      const auto& e = reinterpret_cast<const XrEventDataSessionStateChanged&>(ev);
      x.SetState(e.state);
      // A session may begin only once the runtime says it is ready; the running check prevents a
      // second begin.
      if (e.state == XR_SESSION_STATE_READY && !x.running) {
        XrSessionBeginInfo bi{XR_TYPE_SESSION_BEGIN_INFO};
        bi.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        x.running = x.Ok(xrBeginSession(x.session, &bi), "beginning the session");
        // Without this the program would wait on a session that never started.
        if (!x.running) x.exit = true;
      } else if (e.state == XR_SESSION_STATE_STOPPING && x.running) {
        x.Ok(xrEndSession(x.session), "ending the session");
        // Cleared even when ending fails, so no further frames are attempted.
        x.running = x.frameWaited = false;
      } else if (e.state == XR_SESSION_STATE_EXITING) {
        x.log.Info("headset: the session has ended");
        x.exit = true;
      } else if (e.state == XR_SESSION_STATE_LOSS_PENDING) {
        // A warning event carries no failed result, so the reason is set here rather than through
        // Ok. The loop still drains the queue, but the next PollEvents returns at once.
        if (x.lost.empty()) x.lost = "the runtime is losing the session";
        x.running = x.frameWaited = false;
      }
    } else if (ev.type == XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING) {
      if (x.lost.empty()) x.lost = "the runtime is going away";
      x.running = x.frameWaited = false;
    } else if (ev.type == XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED) {
      // The event does not say which hand changed, so both are queried.
      x.log.Info("headset: controllers " + interactionProfile(Hand::Left) + ", " + interactionProfile(Hand::Right));
    }
    // The event just read overwrote the type, which must be reset before the buffer is polled
    // again.
    ev = {XR_TYPE_EVENT_DATA_BUFFER};
  }
  // An emptied queue ends the loop with XR_EVENT_UNAVAILABLE, which passes as success, so only
  // real failures are logged or recorded as a loss.
  x.Ok(polled, "taking the runtime's events");
}

// When the request is accepted, `exit` is set later by the EXITING event, so the caller must keep
// calling PollEvents. Otherwise it is set at once.
void OpenXrInput::RequestExit() {
  Impl& x = *impl_;
  // A session that never began has nothing to wind down.
  if (!x.running || XR_FAILED(xrRequestExitSession(x.session))) x.exit = true;
}

std::string OpenXrInput::interactionProfile(Hand h) const {
  const Impl& x = *impl_;
  if (!x.session) return "none";
  XrInteractionProfileState st{XR_TYPE_INTERACTION_PROFILE_STATE};
  // A successful call can still return the null path, meaning no profile is bound for that hand. A
  // bound one gives a path such as "/interaction_profiles/khr/simple_controller".
  if (XR_FAILED(xrGetCurrentInteractionProfile(x.session, x.handPath[HandIndex(h)], &st)) ||
      st.interactionProfile == XR_NULL_PATH)
    return "none";
  char buf[XR_MAX_PATH_LENGTH];
  uint32_t n = 0;
  if (XR_FAILED(xrPathToString(x.instance, st.interactionProfile, sizeof buf, &n, buf))) return "?";
  return buf;
}

}  // namespace mw
