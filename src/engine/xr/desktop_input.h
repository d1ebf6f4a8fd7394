#pragma once
// The desktop stands in for the headset and its controllers, through the same input path:
// the keyboard walks the body around the play area at a walking pace, stopping at what a body
// stops at, C crouches, the right mouse button looks, and the active hand follows the cursor,
// reaching to whatever is under it within arm's length (a panel included). The keys that stand
// in for the controllers are not passed on as key presses.
//
// The window translates its events into DesktopEvents and hands them over; each frame's
// sample then turns what happened since the last one into head and hand poses and buttons.
#include <string>
#include <string_view>
#include <vector>

#include "engine/xr/input.h"

namespace mw {

class Collider;

// What a body standing at `feet` (tracking space), its eyes `eyes` above them, would bump into:
// solid colliders that do not move (a loose part, a door on its hinge or anything else with a
// body is pushed aside or picked up, not walked around), between the step height and the top of
// the head, but the rig's own and what the hands hold. The desktop body and the scripted trainee
// stop at the same things; a body that steps higher (over a low beam) gives its `stepOver`.
std::vector<Collider*> BodyObstacles(const InputContext& ctx, const Vec3& feet, float eyes, float stepOver = -1);

// A window-system event in this engine's terms.
struct DesktopEvent {
  enum class Kind { KeyDown, KeyUp, Motion, ButtonDown, ButtonUp, Wheel, Text, Resize, FocusLost };
  enum MouseButton { kLeft = 1, kMiddle = 2, kRight = 3 };
  Kind kind = Kind::Motion;
  Key key = Key::Unknown;
  bool repeat = false;  // a held key's auto-repeat
  int button = 0;
  int x = 0, y = 0;    // cursor in window pixels from the top left; the new size for Resize
  int dx = 0, dy = 0;  // motion since the last one
  float wheel = 0;     // notches, positive away from the user
  std::string text;
};

class DesktopInput : public InputSource {
 public:
  static constexpr float kStandingHeight = 1.7f;   // eyes above the floor
  static constexpr float kCrouchingHeight = 1.0f;  // eyes above the floor, crouched: the floor is in reach
  static constexpr float kBodyRadius = 0.12f;  // from the eyes to the chest: what the body keeps from walls and benches
  static constexpr float kStepHeight = 0.5f;   // what a person steps over on foot: a sill, a cable, a low beam
  static constexpr float kReach = 1.2f;        // from the eyes: a standing reach down to a bench top, leaning
  static constexpr float kMinReach = 0.2f;
  static constexpr float kWheelStep = 0.05f;  // metres a notch
  static constexpr float kWalkSpeed = 1.4f;   // metres a second
  static constexpr float kLookSpeed = 0.25f;  // degrees a pixel
  static constexpr float kFieldOfView = 60;   // degrees, vertical
  static constexpr float kHandTilt = 35;      // degrees the fingers point below the aim
  static constexpr float kStartPitch = 12;    // degrees down: the window opens on the boards at hand
  static constexpr float kPanelGap = 0.02f;   // metres an empty hand stays before a panel's face
  static constexpr float kPanelRange = 20;    // metres within which the wheel scrolls a panel
  // Over a panel the hand waits this far right (or left) and below the cursor, a metre off.
  static constexpr Vec2 kPanelAside{0.1f, 0.16f};
  static constexpr float kNoticeRange = 5;  // metres within which something out of reach is told: across a vessel

  explicit DesktopInput(int width = 1280, int height = 720);

  void Handle(const DesktopEvent& e);
  std::string_view name() const override { return "desktop"; }
  void Sample(const InputContext& ctx, InputSample& out) override;

  // Turns the head: degrees about the vertical, and down from level.
  void SetLook(float yaw, float pitch) {
    yaw_ = yaw;
    pitch_ = pitch;
  }
  Hand activeHand() const { return active_; }
  bool looking() const { return rightDown_; }
  bool legendShown() const { return legend_; }
  bool crouching() const { return crouching_; }
  // The cursor is on something to take, or on the place for what the hand carries, that the hand
  // does not reach (within a few metres): it lies farther, or lower.
  bool outOfReach() const { return outOfReach_; }
  float eyeHeight() const { return crouching_ ? kCrouchingHeight : kStandingHeight; }
  // Esc asks first: the question is showing; a second Esc confirms, any other key or a click
  // takes it back.
  bool quitAsked() const { return quitAsked_; }
  bool quitConfirmed() const { return quit_; }
  // Keys that stand in for the controllers and reach the game only as the controls they stand for.
  static bool ControllerKey(Key k);
  // The keys, one per line, for the overlay that F1 shows.
  static std::string_view Legend();
  // How far the active hand reaches when nothing nearer is under the cursor.
  float reach() const { return reach_; }
  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f; }
  // The tangents of the view this source's cursor rays assume.
  float tanHalfHeight() const;
  // The ray through a window pixel, in the head's space.
  Vec3 CursorRay(float x, float y) const;

 private:
  void Press(Key k, const InputContext& ctx);
  Pose Rest(Hand h, const Quat& body) const;
  // Moves the feet by `step` (tracking space) as far as nothing solid stands in the body's way.
  void Walk(const InputContext& ctx, const Vec3& step);

  int width_, height_;
  Vec3 feet_{0};  // on the floor of the play area
  float yaw_ = 0, pitch_ = 0;
  Hand active_ = Hand::Right;
  KeySet keys_, seenKeys_;    // held; went down since the last sample
  std::vector<Key> pressed_;  // since the last sample, in order
  // Went down after a left click since the last sample: typing, if the click was on a panel.
  KeySet afterClick_;
  std::vector<Key> pressedAfterClick_;
  bool clickedSinceSample_ = false;
  std::string text_;
  int cursorX_, cursorY_;
  int lookDx_ = 0, lookDy_ = 0;
  float wheel_ = 0;
  float reach_ = kReach;
  bool leftDown_ = false, rightDown_ = false;
  bool leftClicked_ = false;  // went down since the last sample
  bool legend_ = false;
  bool crouching_ = false;
  bool outOfReach_ = false;
  bool quitAsked_ = false, quit_ = false;
  bool wasGripping_ = false;
};

}  // namespace mw
