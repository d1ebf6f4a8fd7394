// The loader's way in, the instance and system, paths, events and pose arithmetic.
#include <openxr/openxr_reflection.h>

#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

#include "runtime.h"

// The loader-runtime negotiation, as the loader's interface defines it.
enum XrLoaderInterfaceStructs {
  // The loader compares these by number, so the order must not change.
  XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
  XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
  XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
};
// This structure is filled in by a separately built loader. Its members, their types and their
// order are a binary contract.
struct XrNegotiateLoaderInfo {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t minInterfaceVersion, maxInterfaceVersion;
  XrVersion minApiVersion, maxApiVersion;
};
// The loader sets the type and size members, and the negotiation function at the end of the file
// fills in the last three.
struct XrNegotiateRuntimeRequest {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t runtimeInterfaceVersion;
  XrVersion runtimeApiVersion;
  PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

namespace testxr {

namespace {

// A program that a test starts is set up through its environment.
Control FromEnvironment() {
  // Starts from the defaults in Control, so an unset variable leaves its setting alone.
  Control c;
  auto get = [](const char* n) -> const char* { return std::getenv(n); };
  // Only the exact text "0" turns this off; "false" leaves the headset present. TESTXR_STAGE works
  // the same way.
  if (const char* v = get("TESTXR_HEADSET")) c.headset = std::strcmp(v, "0") != 0;
  if (const char* v = get("TESTXR_GRAPHICS")) c.graphics = v;
  if (const char* v = get("TESTXR_STAGE")) c.stage = std::strcmp(v, "0") != 0;
  // Text that is not a number reads as 0, which means the runtime never ends the session by
  // itself.
  if (const char* v = get("TESTXR_EXIT_AFTER_FRAMES")) c.exitAfterFrames = std::atoi(v);
  if (const char* v = get("TESTXR_EYE_SIZE")) c.eyeSize = std::atoi(v);
  return c;
}

XrResult ResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
#define MW_RESULT_NAME(name, val)                               \
  case name:                                                    \
    std::strncpy(buffer, #name, XR_MAX_RESULT_STRING_SIZE - 1); \
    return XR_SUCCESS;
  // The OpenXR reflection macro expands to one case per known result, each copying its own
  // enumerator's name. Other values reach the default, so -9999 would read "XR_UNKNOWN_-9999".
  switch (value) {
    XR_LIST_ENUM_XrResult(MW_RESULT_NAME) default
        : std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XR_UNKNOWN_%d", static_cast<int>(value));
  }
#undef MW_RESULT_NAME
  return XR_SUCCESS;
}

// Shared by EnumerateExtensions and CreateInstance, so what is advertised and what is accepted
// cannot drift apart. EGL needs two: one for the session binding, one for the GLES image
// structures. Any other setting offers no graphics at all.
std::vector<const char*> Extensions() {
  const std::string& g = Rt().ctl().graphics;
  if (g == "egl") return {XR_MNDX_EGL_ENABLE_EXTENSION_NAME, XR_KHR_OPENGL_ES_ENABLE_EXTENSION_NAME};
  if (g == "opengl") return {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
  return {};
}

// The layer name is ignored: the same list comes back whatever is asked for.
XrResult EnumerateExtensions(const char* layer, uint32_t cap, uint32_t* count, XrExtensionProperties* out) {
  auto list = Extensions();
  *count = static_cast<uint32_t>(list.size());
  if (cap == 0) return XR_SUCCESS;
  if (cap < list.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < list.size(); ++i) {
    std::strncpy(out[i].extensionName, list[i], XR_MAX_EXTENSION_NAME_SIZE - 1);
    out[i].extensionVersion = 1;
  }
  return XR_SUCCESS;
}

// Both checks come before the reset, so a refused call leaves a living instance and its handles
// untouched.
XrResult CreateInstance(const XrInstanceCreateInfo* ci, XrInstance* out) {
  Runtime& r = Rt();
  auto offered = Extensions();
  for (uint32_t i = 0; i < ci->enabledExtensionCount; ++i) {
    bool ok = false;
    for (const char* e : offered) ok |= std::strcmp(e, ci->enabledExtensionNames[i]) == 0;
    if (!ok) return r.Fail(XR_ERROR_EXTENSION_NOT_PRESENT, ci->enabledExtensionNames[i]);
  }
  if (r.instance) return r.Fail(XR_ERROR_LIMIT_REACHED, "one instance at a time");
  // Drops all handles, paths, events and session state from an earlier instance, and numbering
  // starts at 1 again. The Control object is held elsewhere, so the poses, values and counters a
  // test has set survive.
  r = Runtime();
  r.instance = true;
  ++r.ctl().instancesAlive;
  *out = r.Make<XrInstance>();
  return XR_SUCCESS;
}

XrResult DestroyInstance(XrInstance) {
  Runtime& r = Rt();
  // Guarded so that destroying twice does not take the count below zero. The rest of the state
  // stays until the next CreateInstance replaces it.
  if (r.instance) --r.ctl().instancesAlive;
  r.instance = false;
  return XR_SUCCESS;
}

XrResult GetInstanceProperties(XrInstance, XrInstanceProperties* p) {
  p->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
  std::strcpy(p->runtimeName, "test runtime");
  return XR_SUCCESS;
}

// Must not be 0, which OpenXR reserves for the null system.
constexpr XrSystemId kSystem = 7;

XrResult GetSystem(XrInstance, const XrSystemGetInfo* info, XrSystemId* id) {
  // The headset setting is read at each call, so a test can take the headset away or bring it back
  // while an instance lives.
  if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY || !Rt().ctl().headset)
    return XR_ERROR_FORM_FACTOR_UNAVAILABLE;
  *id = kSystem;
  return XR_SUCCESS;
}

XrResult GetSystemProperties(XrInstance, XrSystemId id, XrSystemProperties* p) {
  if (id != kSystem) return XR_ERROR_SYSTEM_INVALID;
  p->systemId = id;
  std::strcpy(p->systemName, "test headset");
  p->trackingProperties = {XR_TRUE, XR_TRUE};
  return XR_SUCCESS;
}

XrResult StringToPath(XrInstance, const char* s, XrPath* out) {
  const size_t n = std::strlen(s);
  // The empty string is tested first, so s[n - 1] is not read for it. "/user/hand/left" passes;
  // "user/hand", "/user/" and "/user//hand" do not.
  if (n == 0 || s[0] != '/' || s[n - 1] == '/' || std::strstr(s, "//")) return XR_ERROR_PATH_FORMAT_INVALID;
  *out = Rt().Intern(s);
  return XR_SUCCESS;
}

XrResult PathToString(XrInstance, XrPath p, uint32_t cap, uint32_t* count, char* buf) {
  Runtime& r = Rt();
  // Index 0 is the null path, so valid paths run from 1 to paths.size() - 1.
  if (p == XR_NULL_PATH || p >= r.paths.size()) return XR_ERROR_PATH_INVALID;
  const std::string& s = r.paths[p];
  *count = static_cast<uint32_t>(s.size() + 1);
  if (cap == 0) return XR_SUCCESS;
  if (cap < *count) return XR_ERROR_SIZE_INSUFFICIENT;
  // The count includes the terminator, so "/user" reports 6 and all six bytes are copied.
  std::memcpy(buf, s.c_str(), *count);
  return XR_SUCCESS;
}

// Turns the test's pending requests into events, then delivers at most one event per call. The
// application has to poll until XR_EVENT_UNAVAILABLE to catch up.
XrResult PollEvent(XrInstance, XrEventDataBuffer* out) {
  Runtime& r = Rt();
  Control& c = r.ctl();
  if (r.session) {
    // The exchange runs first and clears the flag whatever the state, so a request made at the
    // wrong moment is dropped, not kept for later. If both focus flags are set while focused,
    // visible and then focused are queued.
    if (std::exchange(c.loseFocus, false) && r.planned == XR_SESSION_STATE_FOCUSED) r.Queue(XR_SESSION_STATE_VISIBLE);
    if (std::exchange(c.regainFocus, false) && r.planned == XR_SESSION_STATE_VISIBLE) r.Queue(XR_SESSION_STATE_FOCUSED);
    if (std::exchange(c.requestExit, false)) r.PlanExit();
  }
  if (r.events.empty()) return XR_EVENT_UNAVAILABLE;
  *out = r.events.front();
  r.events.pop_front();
  if (out->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
    // Here delivered catches up with planned. BeginSession, EndSession, WaitFrame and LocateSpace
    // go by this value, so a state has no effect on them until it has been polled.
    r.delivered = reinterpret_cast<XrEventDataSessionStateChanged*>(out)->state;
    // Indexed by the numeric value of XrSessionState, so the order must follow that enum.
    const char* names[] = {"unknown", "idle",     "ready",        "synchronized", "visible",
                           "focused", "stopping", "loss pending", "exiting"};
    c.states.push_back(names[r.delivered]);
  }
  return XR_SUCCESS;
}

XrResult GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* fn);

}  // namespace

Runtime& Rt() {
  static Runtime r;
  return r;
}

XrPath Runtime::Intern(const std::string& s) {
  // The candidate id is the current size of paths, which becomes the index of the text pushed
  // next. Since paths starts with one entry, the first id is 1. For a text already known, emplace
  // changes nothing and the old id comes back.
  auto [it, fresh] = pathIds.emplace(s, paths.size());
  if (fresh) paths.push_back(s);
  return it->second;
}

// An id out of range gives the text of entry 0 instead of failing.
const std::string& Runtime::PathText(XrPath p) const { return p < paths.size() ? paths[p] : paths[0]; }

void Runtime::QueueEvent(const XrEventDataBuffer& e) { events.push_back(e); }

void Runtime::Queue(XrSessionState s) {
  XrEventDataBuffer b{XR_TYPE_EVENT_DATA_BUFFER};
  // The state event is written into the general buffer in place, which is how OpenXR passes events
  // of different types through one size of structure.
  auto& e = reinterpret_cast<XrEventDataSessionStateChanged&>(b);
  e.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
  e.session = reinterpret_cast<XrSession>(1);
  e.state = s;
  e.time = now;
  // Set at once, while delivered waits for the poll. Callers can therefore queue several steps in
  // a row, each starting from the last.
  planned = s;
  QueueEvent(b);
}

void Runtime::PlanExit() {
  // These are separate ifs, not an else chain, because Queue changes planned and each step leads
  // into the next. From focused this queues visible, synchronized and stopping; from ready, only
  // stopping. If stopping is already planned nothing matches, so a second call adds nothing.
  if (planned == XR_SESSION_STATE_FOCUSED) Queue(XR_SESSION_STATE_VISIBLE);
  if (planned == XR_SESSION_STATE_VISIBLE) Queue(XR_SESSION_STATE_SYNCHRONIZED);
  if (planned == XR_SESSION_STATE_SYNCHRONIZED || planned == XR_SESSION_STATE_READY) Queue(XR_SESSION_STATE_STOPPING);
  if (planned == XR_SESSION_STATE_IDLE) Queue(XR_SESSION_STATE_EXITING);
}

// Hands the code back so that a caller can record the reason and refuse in one statement.
XrResult Runtime::Fail(XrResult r, const std::string& why) {
  ctl().lastError = why;
  return r;
}

// Mind the order of members: XrPosef holds the orientation first, Pose the position first.
XrPosef ToXr(const Pose& p) { return {{p.qx, p.qy, p.qz, p.qw}, {p.x, p.y, p.z}}; }
Pose FromXr(const XrPosef& p) {
  return {p.position.x, p.position.y, p.position.z, p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w};
}

namespace {
// This glm constructor takes w first, while OpenXR stores it last.
glm::quat Q(const XrQuaternionf& q) { return {q.w, q.x, q.y, q.z}; }
glm::vec3 V(const XrVector3f& v) { return {v.x, v.y, v.z}; }
XrPosef P(const glm::quat& q, const glm::vec3& v) { return {{q.x, q.y, q.z, q.w}, {v.x, v.y, v.z}}; }
}  // namespace

// Places b, given in a's frame, into the frame a is given in. With a at (0, 1.6, 0) turned 90
// degrees left about +Y, a b one metre ahead at (0, 0, -1) lands at (-1, 1.6, 0). Swapping the
// operands gives another result.
XrPosef Compose(const XrPosef& a, const XrPosef& b) {
  return P(Q(a.orientation) * Q(b.orientation), V(a.position) + Q(a.orientation) * V(b.position));
}

XrPosef Inverse(const XrPosef& p) {
  // Composing the result with p gives the identity. The orientation must not be all zeros, since
  // the inverse divides by its squared length.
  const glm::quat inv = glm::inverse(Q(p.orientation));
  return P(inv, -(inv * V(p.position)));
}

}  // namespace testxr

namespace testxr {
namespace {

// Tries the names of this file, then the session, action and frame tables in turn. The instance is
// ignored, so every name resolves with a null handle too. An unknown name sets the pointer to null
// as well as returning an error.
XrResult GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* fn) {
#define MW_ENTRY(n, f)                                \
  if (std::strcmp(name, n) == 0) {                    \
    *fn = reinterpret_cast<PFN_xrVoidFunction>(&(f)); \
    return XR_SUCCESS;                                \
  }
  MW_ENTRY("xrGetInstanceProcAddr", GetInstanceProcAddr)
  MW_ENTRY("xrEnumerateInstanceExtensionProperties", EnumerateExtensions)
  MW_ENTRY("xrCreateInstance", CreateInstance)
  MW_ENTRY("xrDestroyInstance", DestroyInstance)
  MW_ENTRY("xrGetInstanceProperties", GetInstanceProperties)
  MW_ENTRY("xrResultToString", ResultToString)
  MW_ENTRY("xrGetSystem", GetSystem)
  MW_ENTRY("xrGetSystemProperties", GetSystemProperties)
  MW_ENTRY("xrStringToPath", StringToPath)
  MW_ENTRY("xrPathToString", PathToString)
  MW_ENTRY("xrPollEvent", PollEvent)
#undef MW_ENTRY
  for (auto* table : {&SessionFunction, &ActionFunction, &FrameFunction}) {
    *fn = table(name);
    if (*fn) return XR_SUCCESS;
  }
  *fn = nullptr;
  return XR_ERROR_FUNCTION_UNSUPPORTED;
}

}  // namespace
}  // namespace testxr

extern "C" {

__attribute__((visibility("default"))) testxr::Control* testxr_control() {
  // The environment is read once, at the first call, so variables set later have no effect. Every
  // caller in the process that reaches this library gets the same object.
  static testxr::Control c = testxr::FromEnvironment();
  return &c;
}

__attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* info,
                                                                                  XrNegotiateRuntimeRequest* req) {
  // This runtime speaks interface version 1, so a loader whose lowest version is above 1 is
  // refused.
  if (!info || !req || info->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
      req->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST || info->minInterfaceVersion > 1)
    return XR_ERROR_INITIALIZATION_FAILED;
  req->runtimeInterfaceVersion = 1;
  req->runtimeApiVersion = XR_CURRENT_API_VERSION;
  // The one entry the loader receives; it finds all the other functions by name through it.
  req->getInstanceProcAddr = testxr::GetInstanceProcAddr;
  return XR_SUCCESS;
}
}
