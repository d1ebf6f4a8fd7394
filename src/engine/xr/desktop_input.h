#pragma once
// The desktop stands in for the headset and its controllers, through the same input path:
// the keyboard walks the head around the play area, the right mouse button looks, and the
// active hand follows the cursor, reaching to whatever is under it within arm's length.
//
// The window translates its events into DesktopEvents and hands them over; each frame's
// sample then turns what happened since the last one into head and hand poses and buttons.
#include <string>
#include <string_view>
#include <vector>

#include "engine/xr/input.h"

namespace mw {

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
  static constexpr float kStandingHeight = 1.7f;  // eyes above the floor
  static constexpr float kReach = 1.2f;           // from the eyes: a standing reach down to a bench top, leaning
  static constexpr float kMinReach = 0.2f;
  static constexpr float kWheelStep = 0.05f;  // metres a notch
  static constexpr float kWalkSpeed = 1.4f;   // metres a second
  static constexpr float kLookSpeed = 0.25f;  // degrees a pixel
  static constexpr float kFieldOfView = 60;   // degrees, vertical
  static constexpr float kHandTilt = 35;      // degrees the fingers point below the aim
  static constexpr float kStartPitch = 12;    // degrees down: the window opens on the boards at hand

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

  int width_, height_;
  Vec3 feet_{0};  // on the floor of the play area
  float yaw_ = 0, pitch_ = 0;
  Hand active_ = Hand::Right;
  KeySet keys_, seenKeys_;    // held; went down since the last sample
  std::vector<Key> pressed_;  // since the last sample, in order
  std::string text_;
  int cursorX_, cursorY_;
  int lookDx_ = 0, lookDy_ = 0;
  float wheel_ = 0;
  float reach_ = kReach;
  bool leftDown_ = false, rightDown_ = false;
  bool leftClicked_ = false;  // went down since the last sample
  bool legend_ = false;
  bool wasGripping_ = false;
};

}  // namespace mw
