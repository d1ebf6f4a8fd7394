#pragma once
// Head and hand input: one state that every source (headset, desktop window, script) fills at
// the start of each frame, read by game code through the world's XrInput system.
//
//   auto& in = world.Get<XrInput>();
//   const HandState& right = in.hand(Hand::Right);
//   if (right.grip.pressed) ...          // went down this frame
//   float squeeze = right.gripValue;     // 0..1
//   if (in.button("Fire1").pressed) ...
//   if (in.key(Key::A).pressed) ...
//   Pose head = in.headWorld();
//
// Poses from a source are in tracking space: the floor of the play area, metres, +Y up, +Z
// forward. The rig's origin node places tracking space in the world.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

enum class Hand { Left = 0, Right = 1 };
inline constexpr int kHandCount = 2;
inline constexpr int HandIndex(Hand h) { return static_cast<int>(h); }
inline constexpr Hand OtherHand(Hand h) { return h == Hand::Left ? Hand::Right : Hand::Left; }

struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  bool tracked = false;  // false: the source lost it; the last pose is kept
  Vec3 forward() const { return rotation * Vec3(0, 0, 1); }
};

// Keys by what is printed on them.
enum class Key : uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,  // NOLINT
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Escape,
  Tab,
  Enter,
  Backspace,
  Delete,
  Space,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  Count
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
using KeySet = std::bitset<kKeyCount>;
inline size_t KeyIndex(Key k) { return static_cast<size_t>(k); }

// What a source reports for one hand in one frame. Analog values run 0..1.
struct HandSample {
  Pose pose;  // where the hand holds things
  Pose aim;   // a pointing ray: from position along forward()
  float grip = 0;
  float trigger = 0;
  bool primary = false;
  Vec2 stick{0};  // -1..1, +X right, +Y away from the user
  bool stickClick = false;
  float scroll = 0;  // wheel notches (positive away from the user) aimed at the panel under the aim
};

// One frame of input as a source reports it. Plain data, so a script can write it by hand.
struct InputSample {
  Pose head;
  std::array<HandSample, kHandCount> hands;
  KeySet keys;       // held
  std::string text;  // typed this frame, UTF-8
  // False while the device has no input focus (the headset shows a system menu): buttons and
  // analog values read as released, hand poses as lost. The world goes on.
  bool focused = true;

  HandSample& hand(Hand h) { return hands[HandIndex(h)]; }
  const HandSample& hand(Hand h) const { return hands[HandIndex(h)]; }
};

struct ButtonState {
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

// A hand as game code reads it.
struct HandState {
  Pose pose, aim;  // tracking space
  float gripValue = 0, triggerValue = 0;
  ButtonState grip, trigger, primary, stickClick;
  Vec2 stick{0};
  float scroll = 0;
};

// How far along a ray, in world space, the nearest showing panel is, within `maxDistance`.
using PanelProbe = std::function<std::optional<float>(const Vec3& origin, const Vec3& direction, float maxDistance)>;

// Whether what a collider belongs to can be taken or touched by a hand (a part, a tool, an item of
// the kit), though no body moves it.
class Collider;
using TakeableProbe = std::function<bool(const Collider&)>;

// What a source may look at while it samples a frame.
struct InputContext {
  World& world;
  Mat4 trackingToWorld{1};  // where the rig's origin stands
  double dt = 0;
  bool textFocus = false;                   // a text field takes the keyboard
  Node* rig = nullptr;                      // the tracking origin's node, whose own colliders are not reached for
  std::array<Node*, kHandCount> held{};     // what each hand holds, which it does not reach for either
  const PanelProbe* panels = nullptr;       // where panels are, when something operates them
  const TakeableProbe* takeable = nullptr;  // what a hand can take, when something lets hands take things
  bool sceneChanged = false;                // a scene was unloaded since the last sample
  bool teleported = false;                  // the rig was teleported since the last sample
};

// Where a frame's input comes from.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual std::string_view name() const = 0;
  // Fills `out`, which starts as a default InputSample, for the frame that is starting.
  virtual void Sample(const InputContext& ctx, InputSample& out) = 0;
};

// One control that a named button may be bound to.
struct Control {
  enum class Kind { Grip, Trigger, Primary, StickClick, Key };
  Kind kind = Kind::Trigger;
  Hand hand = Hand::Right;
  Key key = Key::Unknown;
};

class TrackedPose;

// The input system. Its Input() phase, first in each frame after the network, pulls one sample
// from the source, works out thresholds and edges, and moves the tracked nodes.
class XrInput : public WorldSystem {
 public:
  // An analog grip or trigger counts as pressed from kPressAt up and as released below
  // kReleaseAt, so a value hovering at the threshold does not chatter.
  static constexpr float kPressAt = 0.55f;
  static constexpr float kReleaseAt = 0.35f;

  explicit XrInput(World& w);
  ~XrInput() override;

  // Takes a source for the frames to come; returns it. Null: no input.
  template <class S>
  S* SetSource(std::unique_ptr<S> s) {
    S* p = s.get();
    owned_ = std::move(s);
    source_ = p;
    return p;
  }
  // A source owned elsewhere (the headset, which also runs the frame loop); it must outlive
  // its use or be replaced first.
  void UseSource(InputSource* s);
  InputSource* source() const { return source_; }

  // The node whose transform is the tracking origin. Unset: the parent of a tracked head node,
  // else the world origin.
  void SetOrigin(Node* n) { origin_ = n; }
  // The rig was brought somewhere else (a teleport): the next sample tells its source.
  void NoteTeleport() {
    teleported_ = true;
    ++teleports_;
  }
  // How often the rig was brought somewhere else so far.
  int teleports() const { return teleports_; }
  Node* origin() const;
  Mat4 trackingToWorld() const;

  // The frame's state.
  const HandState& hand(Hand h) const { return hands_[HandIndex(h)]; }
  const Pose& head() const { return head_; }  // tracking space
  Pose headWorld() const;
  Pose handWorld(Hand h) const;
  Pose aimWorld(Hand h) const;
  Pose ToWorld(const Pose& p) const;
  bool focused() const { return focused_; }
  ButtonState key(Key k) const;
  const KeySet& keys() const { return keys_; }
  const std::string& typedText() const { return text_; }

  // Named buttons: held while any of their controls is. "Fire1" starts bound to either
  // trigger and the left Ctrl key.
  void BindButton(std::string name, std::vector<Control> controls);
  ButtonState button(std::string_view name) const;

  // What a hand holds, as its interactor says, or null: a hand never reaches for its own load.
  void SetHeld(Hand h, Node* n) { held_[HandIndex(h)] = Ref<Node>(n); }
  Node* held(Hand h) const { return held_[HandIndex(h)].tryGet(); }

  // A text field that has the keyboard says so; the desktop source then stops walking and
  // switching hands on letter keys.
  void SetTextFocus(bool on) { textFocus_ = on; }
  bool textFocus() const { return textFocus_; }

  // What operates the panels says where they are, so that a source's hand can stop at one.
  void SetPanelProbe(PanelProbe probe) { panels_ = std::move(probe); }
  // What lets hands take things says what can be taken, so that a source can tell of it out of reach.
  void SetTakeableProbe(TakeableProbe probe) { takeable_ = std::move(probe); }

  void Input() override;
  void Shutdown() override;

  // Tracked nodes register themselves while enabled.
  void Track(TrackedPose* t);
  void Untrack(TrackedPose* t);

 private:
  bool ControlHeld(const Control& c, const HandState* hands, const KeySet& keys) const;
  void MoveTrackedNodes();

  World& world_;
  std::unique_ptr<InputSource> owned_;
  InputSource* source_ = nullptr;
  Ref<Node> origin_;
  Pose head_;
  std::array<HandState, kHandCount> hands_;
  std::array<Ref<Node>, kHandCount> held_;
  KeySet keys_, prevKeys_;
  std::string text_;
  bool focused_ = true;
  bool textFocus_ = false;
  bool sceneChanged_ = false;
  bool teleported_ = false;
  int teleports_ = 0;
  PanelProbe panels_;
  TakeableProbe takeable_;
  Lifetime owner_;  // owns the scene-unload listener
  std::map<std::string, std::vector<Control>, std::less<>> bindings_;
  std::map<std::string, ButtonState, std::less<>> named_;
  std::vector<TrackedPose*> tracked_;
};

enum class PoseSource { Head, LeftHand, RightHand, LeftAim, RightAim };

// Puts its node where the head or a hand is, as a child of the tracking origin: the rig's camera
// and hand objects carry one. Inside another tracked node (a hand's pointers, which follow the
// hand's aim) it is placed in the world all the same.
//   - {type: TrackedPose, source: RightHand}
class TrackedPose : public Component {
  MW_TYPE(TrackedPose, Component)
 public:
  PoseSource source = PoseSource::Head;
  MW_FIELD(source)

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace mw
