// The headset's controller actions, their bindings for the common controllers, and sampling.
#include <cstring>

#include "engine/xr/openxr_impl.h"

namespace mw {

namespace {

// Where each action sits on a controller; null where it has none. The primary button is the
// lower face button, or the menu button on controllers without face buttons.
struct Profile {
  const char* path;
  const char* grip;
  const char* trigger;
  const char* primaryLeft;
  const char* primaryRight;
  const char* stick;
  const char* stickClick;
};

constexpr Profile kProfiles[] = {
    {"/interaction_profiles/khr/simple_controller", "/input/select/click", "/input/select/click", "/input/menu/click",
     "/input/menu/click", nullptr, nullptr},
    {"/interaction_profiles/oculus/touch_controller", "/input/squeeze/value", "/input/trigger/value", "/input/x/click",
     "/input/a/click", "/input/thumbstick", "/input/thumbstick/click"},
    {"/interaction_profiles/valve/index_controller", "/input/squeeze/value", "/input/trigger/value", "/input/a/click",
     "/input/a/click", "/input/thumbstick", "/input/thumbstick/click"},
    {"/interaction_profiles/htc/vive_controller", "/input/squeeze/click", "/input/trigger/value", "/input/menu/click",
     "/input/menu/click", "/input/trackpad", "/input/trackpad/click"},
    {"/interaction_profiles/microsoft/motion_controller", "/input/squeeze/click", "/input/trigger/value",
     "/input/menu/click", "/input/menu/click", "/input/thumbstick", "/input/thumbstick/click"},
};

// Indexed like HandIndex: 0 is left, 1 is right. The handPath array and both arrays of hand spaces
// share this order.
constexpr const char* kHands[] = {"/user/hand/left", "/user/hand/right"};

}  // namespace

// Needs a live instance and session. The order matters: set, actions, suggested bindings, hand
// spaces, attachment. Once a set is attached, OpenXR accepts no further actions or suggestions for
// it, so the attachment comes last. On failure the reason goes into error and false is returned.
bool OpenXrInput::Impl::CreateActions(std::string* error) {
  for (int h = 0; h < kHandCount; ++h) handPath[h] = Path(kHands[h]);
  XrActionSetCreateInfo si{XR_TYPE_ACTION_SET_CREATE_INFO};
  // The struct starts zeroed and at most size - 1 characters are copied, so the last byte stays
  // zero and the name is terminated even when cut.
  std::strncpy(si.actionSetName, "player", XR_MAX_ACTION_SET_NAME_SIZE - 1);
  std::strncpy(si.localizedActionSetName, "Player", XR_MAX_LOCALIZED_ACTION_SET_NAME_SIZE - 1);
  XrResult r = xrCreateActionSet(instance, &si, &actionSet);
  if (XR_FAILED(r)) return *error = "no action set (" + ResultName(r) + ")", false;

  // The first failure stays in r and turns the later calls into no-ops, so the single check after
  // the list reports the error that came first.
  auto make = [&](XrAction& a, const char* name, const char* label, XrActionType type) {
    XrActionCreateInfo ai{XR_TYPE_ACTION_CREATE_INFO};
    std::strncpy(ai.actionName, name, XR_MAX_ACTION_NAME_SIZE - 1);
    std::strncpy(ai.localizedActionName, label, XR_MAX_LOCALIZED_ACTION_NAME_SIZE - 1);
    ai.actionType = type;
    // Each action is declared for both hands, which lets Sample ask for the left and the right
    // value of the same action separately.
    ai.countSubactionPaths = kHandCount;
    ai.subactionPaths = handPath.data();
    if (XR_SUCCEEDED(r)) r = xrCreateAction(actionSet, &ai, &a);
  };
  make(grip, "grip", "Grip", XR_ACTION_TYPE_FLOAT_INPUT);
  make(trigger, "trigger", "Trigger", XR_ACTION_TYPE_FLOAT_INPUT);
  make(primary, "primary", "Primary button", XR_ACTION_TYPE_BOOLEAN_INPUT);
  make(stick, "thumbstick", "Thumb-stick", XR_ACTION_TYPE_VECTOR2F_INPUT);
  make(stickClick, "thumbstick_click", "Thumb-stick click", XR_ACTION_TYPE_BOOLEAN_INPUT);
  make(gripPose, "grip_pose", "Hand pose", XR_ACTION_TYPE_POSE_INPUT);
  make(aimPose, "aim_pose", "Pointing pose", XR_ACTION_TYPE_POSE_INPUT);
  if (XR_FAILED(r)) return *error = "no actions (" + ResultName(r) + ")", false;

  SuggestBindings();

  for (int h = 0; h < kHandCount; ++h) {
    XrActionSpaceCreateInfo ai{XR_TYPE_ACTION_SPACE_CREATE_INFO};
    ai.subactionPath = handPath[h];
    // The rest of the pose is zero, so w = 1 gives the identity rotation. An all-zero quaternion
    // is no valid orientation and the space would be refused.
    ai.poseInActionSpace.orientation.w = 1;
    ai.action = gripPose;
    if (XR_SUCCEEDED(r)) r = xrCreateActionSpace(session, &ai, &gripSpace[h]);
    ai.action = aimPose;
    if (XR_SUCCEEDED(r)) r = xrCreateActionSpace(session, &ai, &aimSpace[h]);
  }
  if (XR_FAILED(r)) return *error = "no hand spaces (" + ResultName(r) + ")", false;
  XrSessionActionSetsAttachInfo ai{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
  ai.countActionSets = 1;
  ai.actionSets = &actionSet;
  r = xrAttachSessionActionSets(session, &ai);
  if (XR_FAILED(r)) return *error = "the actions were not attached (" + ResultName(r) + ")", false;
  return true;
}

// Returns nothing, since a refused profile does not stop the others. A profile's bindings go in
// one call because a later call for the same profile replaces the earlier list.
void OpenXrInput::Impl::SuggestBindings() {
  for (const Profile& p : kProfiles) {
    std::vector<XrActionSuggestedBinding> list;
    auto add = [&](XrAction a, int hand, const char* component) {
      // The hand and the component join into one path: "/user/hand/left" and "/input/x/click" give
      // "/user/hand/left/input/x/click". Null components are skipped, so the simple controller
      // gets 10 bindings and the others 14.
      if (component) list.push_back({a, Path((std::string(kHands[hand]) + component).c_str())});
    };
    for (int h = 0; h < kHandCount; ++h) {
      add(grip, h, p.grip);
      add(trigger, h, p.trigger);
      add(primary, h, h == 0 ? p.primaryLeft : p.primaryRight);
      add(stick, h, p.stick);
      add(stickClick, h, p.stickClick);
      add(gripPose, h, "/input/grip/pose");
      add(aimPose, h, "/input/aim/pose");
    }
    XrInteractionProfileSuggestedBinding s{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
    s.interactionProfile = Path(p.path);
    s.countSuggestedBindings = static_cast<uint32_t>(list.size());
    s.suggestedBindings = list.data();
    // A runtime that does not know a controller refuses its bindings; the others still hold.
    const XrResult r = xrSuggestInteractionProfileBindings(instance, &s);
    if (XR_FAILED(r) && r != XR_ERROR_PATH_UNSUPPORTED)
      log.Warning(std::string("headset: bindings for ") + p.path + " refused (" + ResultName(r) + ")");
  }
}

// Belongs between WaitFrame, which sets frameWaited, and EndFrame, which clears it: the poses are
// asked for at that frame's predicted display time. Whatever is not filled in keeps the defaults
// of InputSample, so an early return means released buttons and untracked poses.
void OpenXrInput::Sample(const InputContext&, InputSample& out) {
  Impl& x = *impl_;
  out.focused = x.state == SessionState::Focused;
  if (!x.running || !x.frameWaited) {
    out.focused = false;
    return;
  }
  const XrTime t = x.frame.predictedDisplayTime;
  // Writes the pose only when both position and orientation are valid; otherwise it stays
  // untouched, with tracked false.
  auto locate = [&](XrSpace s, Pose& pose) {
    XrSpaceLocation loc{XR_TYPE_SPACE_LOCATION};
    if (XR_FAILED(xrLocateSpace(s, x.space, t, &loc))) return;
    constexpr XrSpaceLocationFlags kValid =
        XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT;
    if ((loc.locationFlags & kValid) != kValid) return;
    pose = {FromXr(loc.pose.position), FromXr(loc.pose.orientation), true};
  };
  // The head is tracked whenever the session runs; the hands only with focus.
  locate(x.viewSpace, out.head);
  if (!out.focused) return;

  // The null path stands for no restriction to one hand, so one sync refreshes the state of both.
  XrActiveActionSet active{x.actionSet, XR_NULL_PATH};
  XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
  sync.countActiveActionSets = 1;
  sync.activeActionSets = &active;
  // XR_SESSION_NOT_FOCUSED is a success code that XR_SUCCEEDED would let through, hence the
  // comparison with XR_SUCCESS itself.
  if (xrSyncActions(x.session, &sync) != XR_SUCCESS) return;  // XR_SESSION_NOT_FOCUSED included

  for (int h = 0; h < kHandCount; ++h) {
    HandSample& hand = out.hands[h];
    XrActionStateGetInfo gi{XR_TYPE_ACTION_STATE_GET_INFO};
    // Set once per hand; the lambdas below change only the action in this shared request.
    gi.subactionPath = x.handPath[h];
    // An action with nothing bound to it on the current controller is inactive and reads as 0, as
    // the stick does on the simple controller.
    auto analog = [&](XrAction a) {
      XrActionStateFloat st{XR_TYPE_ACTION_STATE_FLOAT};
      gi.action = a;
      return XR_SUCCEEDED(xrGetActionStateFloat(x.session, &gi, &st)) && st.isActive ? st.currentState : 0.0f;
    };
    auto digital = [&](XrAction a) {
      XrActionStateBoolean st{XR_TYPE_ACTION_STATE_BOOLEAN};
      gi.action = a;
      return XR_SUCCEEDED(xrGetActionStateBoolean(x.session, &gi, &st)) && st.isActive && st.currentState;
    };
    hand.grip = analog(x.grip);
    hand.trigger = analog(x.trigger);
    hand.primary = digital(x.primary);
    hand.stickClick = digital(x.stickClick);
    XrActionStateVector2f st{XR_TYPE_ACTION_STATE_VECTOR2F};
    gi.action = x.stick;
    if (XR_SUCCEEDED(xrGetActionStateVector2f(x.session, &gi, &st)) && st.isActive)
      hand.stick = {st.currentState.x, st.currentState.y};
    locate(x.gripSpace[h], hand.pose);
    locate(x.aimSpace[h], hand.aim);
  }
}

}  // namespace mw
