// The session: graphics requirements and binding, lifecycle, reference spaces and locating.
#include <cstring>

#include "runtime.h"

namespace testxr {

namespace {

// Answers only for the graphics kind being offered. The flag it sets is what CreateSession
// demands, since OpenXR requires an application to ask for the requirements first.
XrResult GlRequirements(XrInstance, XrSystemId, XrGraphicsRequirementsOpenGLKHR* req) {
  if (Rt().ctl().graphics != "opengl") return XR_ERROR_FUNCTION_UNSUPPORTED;
  Rt().requirementsAsked = true;
  req->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
  req->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
  return XR_SUCCESS;
}

XrResult GlesRequirements(XrInstance, XrSystemId, XrGraphicsRequirementsOpenGLESKHR* req) {
  if (Rt().ctl().graphics != "egl") return XR_ERROR_FUNCTION_UNSUPPORTED;
  // The same flag as for desktop OpenGL. The graphics setting decides which of the two functions
  // can set it.
  Rt().requirementsAsked = true;
  req->minApiVersionSupported = XR_MAKE_VERSION(3, 0, 0);
  req->maxApiVersionSupported = XR_MAKE_VERSION(3, 2, 0);
  return XR_SUCCESS;
}

// The binding must name the context that is current, as a real runtime would share it.
XrResult CheckBinding(const XrSessionCreateInfo* ci) {
  Runtime& r = Rt();
  // Walks the whole next chain and skips what it does not recognise. A binding of the wrong kind,
  // such as Xlib while "egl" is offered, is skipped as well and ends in the failure at the bottom.
  for (auto* b = static_cast<const XrBaseInStructure*>(ci->next); b; b = b->next) {
    if (b->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR && r.ctl().graphics == "opengl") {
      auto* x = reinterpret_cast<const XrGraphicsBindingOpenGLXlibKHR*>(b);
      if (!x->xDisplay || !x->glxFBConfig || !x->visualid || !x->glxDrawable)
        return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "Xlib binding with empty members");
      // The application must call with its context current on this thread. CreateSwapchain and
      // Release later issue GL calls without switching context, so they depend on it.
      if (x->glxContext != glXGetCurrentContext())
        return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "Xlib binding names a context that is not current");
      r.ctl().binding = "xlib";
      return XR_SUCCESS;
    }
    if (b->type == XR_TYPE_GRAPHICS_BINDING_EGL_MNDX && r.ctl().graphics == "egl") {
      auto* e = reinterpret_cast<const XrGraphicsBindingEGLMNDX*>(b);
      if (!e->getProcAddress || !e->display || !e->config)
        return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "EGL binding with empty members");
      // The display is compared along with the context, because an EGL context belongs to one
      // display.
      if (e->context != eglGetCurrentContext() || e->display != eglGetCurrentDisplay())
        return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "EGL binding names a context that is not current");
      // Calls the pointer instead of just testing it for null, so a function that cannot look up
      // GL names is caught here and not at its first real use.
      if (!e->getProcAddress("glGetString"))
        return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "EGL binding's getProcAddress finds nothing");
      r.ctl().binding = "egl";
      return XR_SUCCESS;
    }
  }
  return r.Fail(XR_ERROR_GRAPHICS_DEVICE_INVALID, "no graphics binding of the offered kind");
}

// Checks the order of calls, the limit and the binding before changing anything, so a refused
// session leaves the count, the events and the handles as they were.
XrResult CreateSession(XrInstance, const XrSessionCreateInfo* ci, XrSession* out) {
  Runtime& r = Rt();
  if (!r.requirementsAsked) return r.Fail(XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING, "requirements not asked");
  if (r.session) return r.Fail(XR_ERROR_LIMIT_REACHED, "one session at a time");
  // A scripted refusal, returned without Fail, so lastError keeps its earlier text.
  if (r.ctl().refuseSession) return XR_ERROR_RUNTIME_FAILURE;
  if (XrResult res = CheckBinding(ci); XR_FAILED(res)) return res;
  r.session = true;
  ++r.ctl().sessionsAlive;
  // Both states are queued at once but heard one poll at a time. BeginSession is accepted only
  // after the application has polled the second of them.
  r.Queue(XR_SESSION_STATE_IDLE);
  r.Queue(XR_SESSION_STATE_READY);
  *out = r.Make<XrSession>();
  return XR_SUCCESS;
}

XrResult DestroySession(XrSession) {
  Runtime& r = Rt();
  if (r.session) --r.ctl().sessionsAlive;
  r.session = r.running = false;
  // Undelivered events go with the session, so a following one does not start by hearing its
  // predecessor's states.
  r.events.clear();
  return XR_SUCCESS;
}

XrResult BeginSession(XrSession, const XrSessionBeginInfo* bi) {
  Runtime& r = Rt();
  if (r.running) return XR_ERROR_SESSION_RUNNING;
  // Tests delivered, not planned: ready is planned from the moment the session is made, and the
  // point is to catch an application that begins without waiting to hear it.
  if (r.delivered != XR_SESSION_STATE_READY) return r.Fail(XR_ERROR_SESSION_NOT_READY, "begin before ready");
  if (bi->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
    return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  r.running = true;
  return XR_SUCCESS;
}

// Accepted once the application has polled the stopping state. The idle and exiting events queued
// here tell it to destroy the session.
XrResult EndSession(XrSession) {
  Runtime& r = Rt();
  if (!r.running) return XR_ERROR_SESSION_NOT_RUNNING;
  if (r.delivered != XR_SESSION_STATE_STOPPING) return r.Fail(XR_ERROR_SESSION_NOT_STOPPING, "end before stopping");
  r.running = false;
  r.Queue(XR_SESSION_STATE_IDLE);
  r.Queue(XR_SESSION_STATE_EXITING);
  return XR_SUCCESS;
}

XrResult RequestExitSession(XrSession) {
  Runtime& r = Rt();
  if (!r.running) return XR_ERROR_SESSION_NOT_RUNNING;
  // Only queues the way down. The session goes on running, and frames are still accepted, until
  // the application hears stopping and calls EndSession.
  r.PlanExit();
  return XR_SUCCESS;
}

XrResult EnumerateReferenceSpaces(XrSession, uint32_t cap, uint32_t* count, XrReferenceSpaceType* out) {
  // OpenXR requires every runtime to have view and local spaces; the stage is optional, so a test
  // can take it away to exercise the application's fallback.
  std::vector<XrReferenceSpaceType> list = {XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL};
  if (Rt().ctl().stage) list.push_back(XR_REFERENCE_SPACE_TYPE_STAGE);
  *count = static_cast<uint32_t>(list.size());
  if (cap == 0) return XR_SUCCESS;
  if (cap < list.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  std::memcpy(out, list.data(), list.size() * sizeof list[0]);
  return XR_SUCCESS;
}

XrResult CreateReferenceSpace(XrSession, const XrReferenceSpaceCreateInfo* ci, XrSpace* out) {
  Runtime& r = Rt();
  const XrReferenceSpaceType t = ci->referenceSpaceType;
  // Accepts the same spaces that EnumerateReferenceSpaces lists, so the two must be kept in step.
  if (t != XR_REFERENCE_SPACE_TYPE_VIEW && t != XR_REFERENCE_SPACE_TYPE_LOCAL &&
      !(t == XR_REFERENCE_SPACE_TYPE_STAGE && r.ctl().stage))
    return r.Fail(XR_ERROR_REFERENCE_SPACE_UNSUPPORTED, "no such reference space");
  *out = r.Make<XrSpace>();
  // A null action marks this as a reference space; SpacePose tests the action first to choose its
  // branch.
  r.spaces[Runtime::Id(*out)] = {t, XR_NULL_HANDLE, XR_NULL_PATH, ci->poseInReferenceSpace};
  return XR_SUCCESS;
}

XrResult CreateActionSpace(XrSession, const XrActionSpaceCreateInfo* ci, XrSpace* out) {
  Runtime& r = Rt();
  auto it = r.actions.find(Runtime::Id(ci->action));
  if (it == r.actions.end()) return XR_ERROR_HANDLE_INVALID;
  // Only a pose action has a place. A button or trigger action is refused here, before a handle is
  // made.
  if (it->second.type != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
  *out = r.Make<XrSpace>();
  r.spaces[Runtime::Id(*out)] = {XR_REFERENCE_SPACE_TYPE_MAX_ENUM, ci->action, ci->subactionPath,
                                 ci->poseInActionSpace};
  return XR_SUCCESS;
}

// Erase returns how many entries it removed, so an unknown or already destroyed space gives the
// handle error.
XrResult DestroySpace(XrSpace s) { return Rt().spaces.erase(Runtime::Id(s)) ? XR_SUCCESS : XR_ERROR_HANDLE_INVALID; }

// A pose action's space is there while the action is bound for the controllers held.
bool ActionBound(XrAction a, XrPath hand) {
  Runtime& r = Rt();
  // Suggestions are keyed by path id, and Intern gives the same id for the same text, so this
  // finds the bindings suggested for the profile the test says is held. Without any, or before the
  // action sets are attached, nothing is bound.
  auto it = r.suggested.find(r.Intern(r.ctl().profile));
  if (!r.attached || it == r.suggested.end()) return false;
  // The trailing slash makes the match stop at a whole path component: "/user/hand/left/" matches
  // "/user/hand/left/input/grip/pose" but would not match a longer name that merely begins with
  // "left".
  const std::string prefix = r.PathText(hand) + "/";
  for (const auto& b : it->second)
    if (b.action == a && r.PathText(b.binding).rfind(prefix, 0) == 0) return true;
  return false;
}

// The time is ignored: the poses are whatever Control holds at the moment of the call.
XrResult LocateSpace(XrSpace space, XrSpace base, XrTime, XrSpaceLocation* loc) {
  Runtime& r = Rt();
  auto s = r.spaces.find(Runtime::Id(space)), b = r.spaces.find(Runtime::Id(base));
  if (s == r.spaces.end() || b == r.spaces.end()) return XR_ERROR_HANDLE_INVALID;
  // Cleared first, so the early return below means success with no valid pose. The application has
  // to look at the flags before using loc->pose, which is not written in that case.
  loc->locationFlags = 0;
  // The base is checked as well as the space, since either may belong to an action. Action poses
  // need focus; reference spaces can be located in any state.
  for (const Space* sp : {&s->second, &b->second})
    if (sp->action && (!ActionBound(sp->action, sp->hand) || r.delivered != XR_SESSION_STATE_FOCUSED))
      return XR_SUCCESS;
  // Both poses are on the stage, so the inverse of the base brings the space into the base's
  // frame. With the defaults, the right grip at (0.2, 1.2, -0.3) seen from local space at height
  // 1.6 is (0.2, -0.4, -0.3).
  loc->pose = Compose(Inverse(SpacePose(b->second)), SpacePose(s->second));
  loc->locationFlags = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                       XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
  return XR_SUCCESS;
}

XrResult EnumerateBlendModes(XrInstance, XrSystemId, XrViewConfigurationType, uint32_t cap, uint32_t* count,
                             XrEnvironmentBlendMode* out) {
  *count = 1;
  // The single mode offered is also the one EndFrame accepts.
  if (cap >= 1) out[0] = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  return XR_SUCCESS;
}

}  // namespace

XrPosef SpacePose(const Space& s) {
  const Control& c = Rt().ctl();
  // The identity is the answer for the stage, which is the frame all poses in Control are given
  // in, so it needs no branch of its own.
  XrPosef base = ToXr(Pose{});
  if (s.action) {
    // Anything other than the left hand's path counts as the right hand.
    const int hand = Rt().PathText(s.hand) == "/user/hand/left" ? 0 : 1;
    // The action's name decides which pose it gets: "aim_pose" reads aim, and every other name
    // reads grip. An application that names its aim action differently would be given the grip
    // pose.
    const bool aim = Rt().actions[Runtime::Id(s.action)].name == "aim_pose";
    base = ToXr(aim ? c.aim[hand] : c.grip[hand]);
  } else if (s.reference == XR_REFERENCE_SPACE_TYPE_VIEW) {
    base = ToXr(c.head);
  } else if (s.reference == XR_REFERENCE_SPACE_TYPE_LOCAL) {
    base = ToXr(c.localOrigin);
  }
  // The offset is applied in the base's own axes, so it follows the head or hand as that turns.
  return Compose(base, s.offset);
}

// The first table GetInstanceProcAddr asks after its own names; null passes the search on to the
// next one.
PFN_xrVoidFunction SessionFunction(const char* name) {
#define MW_ENTRY(n, f) \
  if (std::strcmp(name, n) == 0) return reinterpret_cast<PFN_xrVoidFunction>(&(f));
  MW_ENTRY("xrGetOpenGLGraphicsRequirementsKHR", GlRequirements)
  MW_ENTRY("xrGetOpenGLESGraphicsRequirementsKHR", GlesRequirements)
  MW_ENTRY("xrCreateSession", CreateSession)
  MW_ENTRY("xrDestroySession", DestroySession)
  MW_ENTRY("xrBeginSession", BeginSession)
  MW_ENTRY("xrEndSession", EndSession)
  MW_ENTRY("xrRequestExitSession", RequestExitSession)
  MW_ENTRY("xrEnumerateReferenceSpaces", EnumerateReferenceSpaces)
  MW_ENTRY("xrCreateReferenceSpace", CreateReferenceSpace)
  MW_ENTRY("xrCreateActionSpace", CreateActionSpace)
  MW_ENTRY("xrDestroySpace", DestroySpace)
  MW_ENTRY("xrLocateSpace", LocateSpace)
  MW_ENTRY("xrEnumerateEnvironmentBlendModes", EnumerateBlendModes)
#undef MW_ENTRY
  return nullptr;
}

}  // namespace testxr
