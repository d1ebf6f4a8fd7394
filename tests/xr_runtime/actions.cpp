// Actions and bindings. Suggested bindings are checked against what each controller has, as a
// real runtime does; the values come from the control's table by binding path.
#include <algorithm>
#include <cstring>

#include "runtime.h"

namespace testxr {

namespace {

// Keeps the runtime's table of action sets and actions, checks the bindings an application
// suggests, and answers state requests from values in the control. An application makes its sets
// and actions, suggests bindings for each controller, then attaches; from then on new actions and
// suggestions are refused. Sync records whether the session has focus, and Bound uses that, with
// the controller now named by the control, to find the paths behind an action. The getters combine
// the values of those paths. All state lives in the one Runtime that Rt() returns, and
// ActionFunction hands out the entry points by name.
struct ProfileInputs {
  const char* profile;
  std::vector<std::string> both, left, right;
};

// The inputs each controller has, as paths without their hand: those on both hands, then those
// only on the left or only on the right. With the touch controller, x/click exists on the left
// alone and a/click on the right alone.
const std::vector<ProfileInputs>& Profiles() {
  static const std::vector<ProfileInputs> p = {
      {"/interaction_profiles/khr/simple_controller",
       {"/input/select/click", "/input/menu/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
       {},
       {}},
      {"/interaction_profiles/oculus/touch_controller",
       {"/input/squeeze/value", "/input/trigger/value", "/input/trigger/touch", "/input/thumbstick",
        "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click", "/input/thumbstick/touch",
        "/input/thumbrest/touch", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
       {"/input/x/click", "/input/x/touch", "/input/y/click", "/input/y/touch", "/input/menu/click"},
       {"/input/a/click", "/input/a/touch", "/input/b/click", "/input/b/touch", "/input/system/click"}},
      {"/interaction_profiles/valve/index_controller",
       {"/input/system/click",   "/input/system/touch",  "/input/a/click",          "/input/a/touch",
        "/input/b/click",        "/input/b/touch",       "/input/squeeze/value",    "/input/squeeze/force",
        "/input/trigger/click",  "/input/trigger/value", "/input/trigger/touch",    "/input/thumbstick",
        "/input/thumbstick/x",   "/input/thumbstick/y",  "/input/thumbstick/click", "/input/thumbstick/touch",
        "/input/trackpad",       "/input/trackpad/x",    "/input/trackpad/y",       "/input/trackpad/force",
        "/input/trackpad/touch", "/input/grip/pose",     "/input/aim/pose",         "/output/haptic"},
       {},
       {}},
      {"/interaction_profiles/htc/vive_controller",
       {"/input/system/click", "/input/squeeze/click", "/input/menu/click", "/input/trigger/click",
        "/input/trigger/value", "/input/trackpad", "/input/trackpad/x", "/input/trackpad/y", "/input/trackpad/click",
        "/input/trackpad/touch", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
       {},
       {}},
      {"/interaction_profiles/microsoft/motion_controller",
       {"/input/menu/click", "/input/squeeze/click", "/input/trigger/value", "/input/thumbstick", "/input/thumbstick/x",
        "/input/thumbstick/y", "/input/thumbstick/click", "/input/trackpad", "/input/trackpad/x", "/input/trackpad/y",
        "/input/trackpad/click", "/input/trackpad/touch", "/input/grip/pose", "/input/aim/pose", "/output/haptic"},
       {},
       {}},
  };
  return p;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Whether an input of this kind can drive an action of that type.
bool Fits(XrActionType type, const std::string& input) {
  // Only the last part of the path is looked at, so thumbstick/x is a scalar while thumbstick
  // itself is not. Scalars drive boolean and float actions alike; GetBoolean applies a threshold
  // to turn a trigger's value into a press.
  const bool scalar = EndsWith(input, "/value") || EndsWith(input, "/click") || EndsWith(input, "/touch") ||
                      EndsWith(input, "/force") || EndsWith(input, "/x") || EndsWith(input, "/y");
  switch (type) {
    case XR_ACTION_TYPE_BOOLEAN_INPUT:
    case XR_ACTION_TYPE_FLOAT_INPUT:
      return scalar;
    case XR_ACTION_TYPE_VECTOR2F_INPUT:
      return EndsWith(input, "/thumbstick") || EndsWith(input, "/trackpad");
    case XR_ACTION_TYPE_POSE_INPUT:
      return EndsWith(input, "/pose");
    default:
      return false;
  }
}

XrResult CreateActionSet(XrInstance, const XrActionSetCreateInfo* ci, XrActionSet* out) {
  // Names are character arrays inside the structure, so an empty one shows as a zero first
  // character.
  if (!ci->actionSetName[0] || !ci->localizedActionSetName[0]) return XR_ERROR_NAME_INVALID;
  *out = Rt().Make<XrActionSet>();
  Rt().actionSets.insert(Runtime::Id(*out));
  return XR_SUCCESS;
}

XrResult DestroyActionSet(XrActionSet s) {
  Runtime& r = Rt();
  // The set's actions go with it; their handles are then no longer found, and Bound answers them
  // as invalid.
  std::erase_if(r.actions, [&](const auto& a) { return a.second.set == s; });
  return r.actionSets.erase(Runtime::Id(s)) ? XR_SUCCESS : XR_ERROR_HANDLE_INVALID;
}

XrResult CreateAction(XrActionSet set, const XrActionCreateInfo* ci, XrAction* out) {
  Runtime& r = Rt();
  if (!r.actionSets.count(Runtime::Id(set))) return XR_ERROR_HANDLE_INVALID;
  if (r.attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
  // Names need to be unique only within their set; two sets may each have an action of the same
  // name.
  for (auto& [id, a] : r.actions)
    if (a.set == set && a.name == ci->actionName) return XR_ERROR_NAME_DUPLICATED;
  Action a{ci->actionName, ci->actionType, set, {}};
  for (uint32_t i = 0; i < ci->countSubactionPaths; ++i) {
    const std::string& p = r.PathText(ci->subactionPaths[i]);
    // Hands are the only subaction paths accepted here; one other path refuses the whole action,
    // before a handle has been made for it.
    if (p != "/user/hand/left" && p != "/user/hand/right") return r.Fail(XR_ERROR_PATH_UNSUPPORTED, p);
    a.hands.push_back(ci->subactionPaths[i]);
  }
  *out = r.Make<XrAction>();
  r.actions[Runtime::Id(*out)] = a;
  return XR_SUCCESS;
}

XrResult DestroyAction(XrAction a) { return Rt().actions.erase(Runtime::Id(a)) ? XR_SUCCESS : XR_ERROR_HANDLE_INVALID; }

XrResult Suggest(XrInstance, const XrInteractionProfileSuggestedBinding* s) {
  Runtime& r = Rt();
  if (r.attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
  // The profile and the paths arrive as numbers and are compared as text, since the table above is
  // written in text.
  const std::string& profile = r.PathText(s->interactionProfile);
  auto p =
      std::find_if(Profiles().begin(), Profiles().end(), [&](const ProfileInputs& q) { return profile == q.profile; });
  if (p == Profiles().end()) return r.Fail(XR_ERROR_PATH_UNSUPPORTED, "unknown controller " + profile);
  for (uint32_t i = 0; i < s->countSuggestedBindings; ++i) {
    const std::string& path = r.PathText(s->suggestedBindings[i].binding);
    auto a = r.actions.find(Runtime::Id(s->suggestedBindings[i].action));
    if (a == r.actions.end()) return XR_ERROR_HANDLE_INVALID;
    const bool left = path.rfind("/user/hand/left/", 0) == 0, right = path.rfind("/user/hand/right/", 0) == 0;
    // The cut is one short of the prefix's length, so the leading slash stays, as in the table:
    // "/user/hand/left/input/x/click" loses 15 characters and becomes "/input/x/click". The same
    // input under the right hand is not found, and is refused. A path under neither hand becomes
    // empty and is refused as well.
    const std::string input = left || right ? path.substr(left ? 15 : 16) : std::string();
    auto has = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), input) != v.end(); };
    const bool known = (left || right) && (has(p->both) || (left && has(p->left)) || (right && has(p->right)));
    if (!known || !Fits(a->second.type, input)) {
      // The refused path is noted in the control along with its controller, where a test can see
      // which one it was. One bad path refuses the whole suggestion.
      r.ctl().refusedPaths.emplace_back(profile).append(" ").append(path);
      return r.Fail(XR_ERROR_PATH_UNSUPPORTED, path);
    }
  }
  // Reached only when each binding has passed, so a refused suggestion leaves an earlier one for
  // the same controller in place; an accepted one replaces it entirely and is not merged with it.
  r.suggested[s->interactionProfile].assign(s->suggestedBindings, s->suggestedBindings + s->countSuggestedBindings);
  r.ctl().acceptedProfiles.push_back(profile);
  return XR_SUCCESS;
}

XrResult Attach(XrSession, const XrSessionActionSetsAttachInfo* ai) {
  Runtime& r = Rt();
  if (r.attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
  // All sets are checked before anything changes, so a bad handle leaves the runtime unattached
  // and the call can be made again.
  for (uint32_t i = 0; i < ai->countActionSets; ++i)
    if (!r.actionSets.count(Runtime::Id(ai->actionSets[i]))) return XR_ERROR_HANDLE_INVALID;
  r.attached = true;
  XrEventDataBuffer b{XR_TYPE_EVENT_DATA_BUFFER};
  // The buffer is the general event type, large enough for any event; its type is overwritten to
  // say which event it holds. It tells the application that CurrentProfile is now worth asking.
  b.type = XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED;
  r.QueueEvent(b);
  return XR_SUCCESS;
}

XrResult CurrentProfile(XrSession, XrPath hand, XrInteractionProfileState* st) {
  Runtime& r = Rt();
  if (!r.attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
  const XrPath p = r.Intern(r.ctl().profile);
  // The controller counts only if the application suggested bindings for it; otherwise the answer
  // is the null path. The hand asked for makes no difference.
  st->interactionProfile = r.suggested.count(p) ? p : XR_NULL_PATH;
  return XR_SUCCESS;
}

XrResult Sync(XrSession, const XrActionsSyncInfo*) {
  Runtime& r = Rt();
  if (!r.attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
  // Depends on the last state delivered to the application. Without focus the flag goes false and
  // the getters report inactive actions, until a later sync finds the session focused.
  r.synced = r.delivered == XR_SESSION_STATE_FOCUSED;
  // XR_SESSION_NOT_FOCUSED is a success code in OpenXR, so XR_FAILED does not catch it.
  return r.synced ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// The paths bound to the action for the held controllers on the asked hand; null when the
// request itself is wrong.
XrResult Bound(const XrActionStateGetInfo* gi, XrActionType type, std::vector<std::string>& out) {
  Runtime& r = Rt();
  auto a = r.actions.find(Runtime::Id(gi->action));
  if (a == r.actions.end()) return XR_ERROR_HANDLE_INVALID;
  if (a->second.type != type) return r.Fail(XR_ERROR_ACTION_TYPE_MISMATCH, a->second.name);
  // A hand may be asked for only if the action was created with it; the null path asks for any
  // hand and skips the check.
  if (gi->subactionPath != XR_NULL_PATH &&
      std::find(a->second.hands.begin(), a->second.hands.end(), gi->subactionPath) == a->second.hands.end())
    return XR_ERROR_PATH_UNSUPPORTED;
  auto s = r.suggested.find(r.Intern(r.ctl().profile));
  // No sync with focus, or no bindings for this controller, is not an error: the list stays empty,
  // and the getters turn that into an inactive action.
  if (!r.synced || s == r.suggested.end()) return XR_SUCCESS;
  // For one hand the prefix is that hand's path with a slash; with no hand named, the shorter
  // prefix takes in bindings of both.
  const std::string prefix = gi->subactionPath ? r.PathText(gi->subactionPath) + "/" : "/user/hand/";
  for (const auto& b : s->second)
    if (b.action == gi->action && r.PathText(b.binding).rfind(prefix, 0) == 0) out.push_back(r.PathText(b.binding));
  return XR_SUCCESS;
}

float Value(const std::string& path) {
  // Looked up without inserting: a path the control does not list reads as 0, a control at rest.
  auto it = Rt().ctl().values.find(path);
  return it == Rt().ctl().values.end() ? 0.0f : it->second;
}

XrResult GetFloat(XrSession, const XrActionStateGetInfo* gi, XrActionStateFloat* st) {
  std::vector<std::string> paths;
  if (XrResult r = Bound(gi, XR_ACTION_TYPE_FLOAT_INPUT, paths); XR_FAILED(r)) return r;
  st->isActive = !paths.empty();
  st->currentState = 0;
  // With several bindings the strongest wins: 0.2 on the left and 0.9 on the right read as 0.9
  // when no hand is named.
  for (auto& p : paths) st->currentState = std::max(st->currentState, Value(p));
  return XR_SUCCESS;
}

XrResult GetBoolean(XrSession, const XrActionStateGetInfo* gi, XrActionStateBoolean* st) {
  std::vector<std::string> paths;
  if (XrResult r = Bound(gi, XR_ACTION_TYPE_BOOLEAN_INPUT, paths); XR_FAILED(r)) return r;
  st->isActive = !paths.empty();
  st->currentState = XR_FALSE;
  // One path above the threshold is enough to press the action; exactly 0.5 is not.
  for (auto& p : paths) st->currentState |= Value(p) > 0.5f;
  return XR_SUCCESS;
}

XrResult GetVector2(XrSession, const XrActionStateGetInfo* gi, XrActionStateVector2f* st) {
  std::vector<std::string> paths;
  if (XrResult r = Bound(gi, XR_ACTION_TYPE_VECTOR2F_INPUT, paths); XR_FAILED(r)) return r;
  st->isActive = !paths.empty();
  st->currentState = {0, 0};
  // A path with no entry in the control leaves the state as it stands, so an action that is bound
  // but has no vector given is active and centred.
  for (auto& p : paths)
    if (auto it = Rt().ctl().vectors.find(p); it != Rt().ctl().vectors.end())
      st->currentState = {it->second[0], it->second[1]};
  return XR_SUCCESS;
}

XrResult GetPose(XrSession, const XrActionStateGetInfo* gi, XrActionStatePose* st) {
  std::vector<std::string> paths;
  if (XrResult r = Bound(gi, XR_ACTION_TYPE_POSE_INPUT, paths); XR_FAILED(r)) return r;
  // Says only whether the action is bound and synced; a pose state has no place for the pose
  // itself.
  st->isActive = !paths.empty();
  return XR_SUCCESS;
}

}  // namespace

PFN_xrVoidFunction ActionFunction(const char* name) {
// Each line returns on a match, so a name not listed reaches the null at the end, and the caller
// can tell that it is not an action function.
#define MW_ENTRY(n, f) \
  if (std::strcmp(name, n) == 0) return reinterpret_cast<PFN_xrVoidFunction>(&(f));
  MW_ENTRY("xrCreateActionSet", CreateActionSet)
  MW_ENTRY("xrDestroyActionSet", DestroyActionSet)
  MW_ENTRY("xrCreateAction", CreateAction)
  MW_ENTRY("xrDestroyAction", DestroyAction)
  MW_ENTRY("xrSuggestInteractionProfileBindings", Suggest)
  MW_ENTRY("xrAttachSessionActionSets", Attach)
  MW_ENTRY("xrGetCurrentInteractionProfile", CurrentProfile)
  MW_ENTRY("xrSyncActions", Sync)
  MW_ENTRY("xrGetActionStateFloat", GetFloat)
  MW_ENTRY("xrGetActionStateBoolean", GetBoolean)
  MW_ENTRY("xrGetActionStateVector2f", GetVector2)
  MW_ENTRY("xrGetActionStatePose", GetPose)
#undef MW_ENTRY
  return nullptr;
}

}  // namespace testxr
