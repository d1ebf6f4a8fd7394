#include "engine/xr/desktop_input.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/physics.h"

namespace mw {

namespace {

constexpr Vec3 kUp{0, 1, 0};

Quat LookAlong(const Vec3& dir, const Vec3& up) { return glm::quatLookAtLH(glm::normalize(dir), up); }

}  // namespace

DesktopInput::DesktopInput(int width, int height)
    : width_(width), height_(height), cursorX_(width / 2), cursorY_(height / 2) {}

std::string_view DesktopInput::Legend() {
  return "W A S D       walk (tables, railings and walls stop you)\n"
         "C             crouch or stand up: crouched, the floor is in reach\n"
         "Right mouse   hold and drag to look around (a question comes up to one side)\n"
         "Mouse         the hand reaches what is under the cursor (1.2 m); beside it: out of reach\n"
         "              (walk closer, or crouch for what is low: the window says so)\n"
         "Left mouse    grip and trigger: pick up, press, select\n"
         "Wheel         over a list: scroll it; elsewhere: push the hand away or pull it back\n"
         "Tab           change hands\n"
         "E             primary button\n"
         "Arrows, R     thumb-stick, thumb-stick click\n"
         "Left Ctrl     Fire1\n"
         "F1            show or hide these keys\n"
         "Esc           quit (asks first)\n";
}

void DesktopInput::Handle(const DesktopEvent& e) {
  using K = DesktopEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
      if (e.key == Key::Unknown || e.key >= Key::Count) break;
      keys_.set(KeyIndex(e.key));
      // Straight after a click, before the frame has seen it, a key may be the first letter
      // typed into the field the click is on: the sample decides once it knows.
      if (clickedSinceSample_ && ControllerKey(e.key) && e.key != Key::Escape && e.key != Key::F1) {
        afterClick_.set(KeyIndex(e.key));
        if (!e.repeat) pressedAfterClick_.push_back(e.key);
        break;
      }
      seenKeys_.set(KeyIndex(e.key));
      if (!e.repeat) pressed_.push_back(e.key);
      break;
    case K::KeyUp:
      if (e.key != Key::Unknown && e.key < Key::Count) keys_.reset(KeyIndex(e.key));
      break;
    case K::Motion:
      cursorX_ = e.x;
      cursorY_ = e.y;
      if (rightDown_) {
        lookDx_ += e.dx;
        lookDy_ += e.dy;
      }
      break;
    case K::ButtonDown:
    case K::ButtonUp: {
      const bool down = e.kind == K::ButtonDown;
      cursorX_ = e.x;
      cursorY_ = e.y;
      if (e.button == DesktopEvent::kLeft) {
        leftDown_ = down;
        leftClicked_ |= down;
        clickedSinceSample_ |= down;
        if (down) quitAsked_ = false;
      } else if (e.button == DesktopEvent::kRight) {
        rightDown_ = down;
      }
      break;
    }
    case K::Wheel:
      wheel_ += e.wheel;
      break;
    case K::Text:
      text_ += e.text;
      break;
    case K::Resize:
      if (e.x > 0 && e.y > 0) {
        width_ = e.x;
        height_ = e.y;
      }
      break;
    case K::FocusLost:
      // Nothing stays held while another window has the keyboard and mouse.
      keys_.reset();
      leftDown_ = rightDown_ = false;
      break;
  }
}

bool DesktopInput::ControllerKey(Key k) {
  switch (k) {
    case Key::W:
    case Key::A:
    case Key::S:
    case Key::D:
    case Key::C:
    case Key::E:
    case Key::R:
    case Key::Tab:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::F1:
    case Key::Escape:
      return true;
    default:
      return false;
  }
}

void DesktopInput::Press(Key k, const InputContext& ctx) {
  if (k == Key::Escape) {
    quit_ = quitAsked_;
    quitAsked_ = true;
    return;
  }
  quitAsked_ = false;
  if (k == Key::F1) legend_ = !legend_;
  if (ctx.textFocus) return;
  if (k == Key::Tab) {
    active_ = OtherHand(active_);
    wasGripping_ = false;
  }
  if (k == Key::C) crouching_ = !crouching_;
}

std::vector<Collider*> BodyObstacles(const InputContext& ctx, const Vec3& feet, float eyes, float stepOver) {
  std::vector<Collider*> found;
  auto* physics = ctx.world.Find<PhysicsWorld>();
  if (!physics) return found;
  const float r = DesktopInput::kBodyRadius;
  for (float h = (stepOver >= 0 ? stepOver : DesktopInput::kStepHeight) + r; h < eyes + r; h += r * 1.5f) {
    const Vec3 at = Vec3(ctx.trackingToWorld * Vec4(feet + Vec3(0, std::min(h, eyes), 0), 1));
    for (Collider* c : physics->CollidersInSphere(at, r)) {
      Node& n = c->node();
      if (c->body() || (ctx.rig && n.IsChildOf(ctx.rig))) continue;
      if (std::any_of(ctx.held.begin(), ctx.held.end(), [&](Node* held) { return held && n.IsChildOf(held); }))
        continue;
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
  }
  return found;
}

void DesktopInput::Walk(const InputContext& ctx, const Vec3& step) {
  // What the body already stands in (a scene that puts the rig inside a table) does not hold it
  // there: only what it would walk into stops it.
  const std::vector<Collider*> here = BodyObstacles(ctx, feet_, eyeHeight());
  auto blocked = [&](const Vec3& feet) {
    for (Collider* c : BodyObstacles(ctx, feet, eyeHeight()))
      if (std::find(here.begin(), here.end(), c) == here.end()) return true;
    return false;
  };
  // Against a wall the body slides along it: the step, else each of its two parts.
  for (const Vec3& s : {step, Vec3(step.x, 0, 0), Vec3(0, 0, step.z)}) {
    if (s == Vec3(0) || blocked(feet_ + s)) continue;
    feet_ += s;
    return;
  }
}

float DesktopInput::tanHalfHeight() const { return std::tan(glm::radians(kFieldOfView) * 0.5f); }

Vec3 DesktopInput::CursorRay(float x, float y) const {
  const float nx = 2 * (x + 0.5f) / static_cast<float>(std::max(width_, 1)) - 1;
  const float ny = 1 - 2 * (y + 0.5f) / static_cast<float>(std::max(height_, 1));
  const float t = tanHalfHeight();
  return glm::normalize(Vec3(nx * t * aspect(), ny * t, 1));
}

Pose DesktopInput::Rest(Hand h, const Quat& body) const {
  const float side = h == Hand::Left ? -0.22f : 0.22f;
  return {feet_ + Vec3(0, eyeHeight() - 0.6f, 0) + body * Vec3(side, 0, 0.2f), body, true};
}

void DesktopInput::Sample(const InputContext& ctx, InputSample& out) {
  if (ctx.sceneChanged) {
    // A new scene (back in the hall, say) starts where and as its rig stands.
    feet_ = Vec3(0);
    yaw_ = 0;
    pitch_ = kStartPitch;
    reach_ = kReach;
    crouching_ = false;
  } else if (ctx.teleported) {
    // Brought to the next spot (the teleport has turned the body to face the work): standing,
    // and looking at the work, not still at the floor or the ceiling of the last one.
    pitch_ = kStartPitch;
    reach_ = kReach;
    crouching_ = false;
  }
  yaw_ = std::fmod(yaw_ + static_cast<float>(lookDx_) * kLookSpeed, 360.0f);
  pitch_ = std::clamp(pitch_ + static_cast<float>(lookDy_) * kLookSpeed, -85.0f, 85.0f);
  lookDx_ = lookDy_ = 0;
  const Quat body = AngleAxis(yaw_, kUp);
  const Quat look = body * AngleAxis(pitch_, Vec3(1, 0, 0));
  const Vec3 ray = look * CursorRay(static_cast<float>(cursorX_), static_cast<float>(cursorY_));
  auto panelUnderCursor = [&] {
    std::optional<float> at;  // how far the panel under the cursor is
    const Vec3 from = Vec3(ctx.trackingToWorld * Vec4(feet_ + Vec3(0, eyeHeight(), 0), 1));
    const Vec3 along = glm::normalize(Vec3(ctx.trackingToWorld * Vec4(ray, 0)));
    if (ctx.panels && *ctx.panels) at = (*ctx.panels)(from, along, kPanelRange);
    return at;
  };

  // Keys that went down after a click on a panel are typing for it (its field takes the
  // keyboard as the click ends); after a click anywhere else they are the controls they stand for.
  KeySet typedAfterClick;
  if (afterClick_.any() && panelUnderCursor())
    typedAfterClick = afterClick_;
  else
    for (Key k : pressedAfterClick_) pressed_.push_back(k);
  seenKeys_ |= afterClick_ & ~typedAfterClick;
  afterClick_.reset();
  pressedAfterClick_.clear();
  clickedSinceSample_ = false;

  for (Key k : pressed_) Press(k, ctx);
  pressed_.clear();
  const bool typing = ctx.textFocus;
  const KeySet keys = (keys_ | seenKeys_) & ~typedAfterClick;  // a tap between two frames still counts once
  seenKeys_.reset();
  auto held = [&](Key k) { return !typing && keys[KeyIndex(k)]; };

  Vec2 walk{0};
  if (held(Key::W)) walk.y += 1;
  if (held(Key::S)) walk.y -= 1;
  if (held(Key::D)) walk.x += 1;
  if (held(Key::A)) walk.x -= 1;
  if (walk != Vec2(0)) {
    walk = glm::normalize(walk) * (kWalkSpeed * static_cast<float>(ctx.dt));
    Walk(ctx, body * Vec3(walk.x, 0, walk.y));
  }
  out.head = {feet_ + Vec3(0, eyeHeight(), 0), look, true};

  // The active hand goes along the cursor's ray as far as the wheel lets it, or to the first
  // thing in the way: never the rig itself, nor what the hand holds. Holding something, the
  // hand also stops at trigger volumes, so that a part carried over its zone goes into it.
  const bool gripping = leftDown_ || leftClicked_;
  leftClicked_ = false;
  const Vec3 rayFrom = Vec3(ctx.trackingToWorld * Vec4(out.head.position, 1));
  const Vec3 rayDir = glm::normalize(Vec3(ctx.trackingToWorld * Vec4(ray, 0)));
  const std::optional<float> panel = panelUnderCursor();
  // Over a panel the wheel scrolls what the cursor is on (the sim list); elsewhere it pushes the
  // hand away or pulls it back.
  if (panel && !gripping)
    out.hand(active_).scroll = wheel_;
  else
    reach_ = std::clamp(reach_ + wheel_ * kWheelStep, kMinReach, kReach);
  wheel_ = 0;
  float distance = reach_;
  std::optional<RayHit> nearest;
  std::optional<float> beyond;  // how far what the cursor is on lies, out of reach
  if (auto* physics = ctx.world.Find<PhysicsWorld>()) {
    const Node* held = ctx.held[HandIndex(active_)];
    QueryFilter filter;
    // Trigger volumes count from the frame after the grip until the frame of the release, so
    // that the hand lets go where it was and does not leap (and throw) as it opens.
    filter.triggers = wasGripping_;
    for (const RayHit& hit : physics->CastRayAll(rayFrom, rayDir, kNoticeRange, filter)) {
      Node& n = hit.collider->node();
      if ((held && n.IsChildOf(held)) || (ctx.rig && n.IsChildOf(ctx.rig))) continue;
      if (hit.distance <= kReach)
        nearest = hit;
      else if (hit.collider->body() || hit.collider->isTrigger ||
               (ctx.takeable && *ctx.takeable && (*ctx.takeable)(*hit.collider)))
        beyond = hit.distance;  // a part, an item to take, or the place a carried part goes: not a wall or a floor
      break;
    }
  }
  if (nearest && nearest->distance < distance) distance = nearest->distance;
  wasGripping_ = gripping;
  // An empty hand stops at a panel before it, in front of its face, where its buttons take a
  // press, instead of passing behind it.
  const bool panelInReach = panel && !ctx.held[HandIndex(active_)] && *panel - kPanelGap < distance;
  if (panelInReach) distance = std::max(*panel - kPanelGap, 0.0f);
  // What the cursor is on lies farther than the hand reaches: the window says how to get to it.
  outOfReach_ = !nearest && !panelInReach && beyond.has_value();

  HandSample& hand = out.hand(active_);
  // The aim goes along the cursor's ray; the hand itself is held as a hand reaching over a
  // bench is, palm down and fingers a little lowered, so the window shows its back.
  const Quat along = LookAlong(ray, look * kUp);
  const float side = active_ == Hand::Right ? 1.0f : -1.0f;
  hand.aim = {out.head.position + ray * distance, along, true};
  // With nothing in reach the hand waits a little below and beside the cursor, so that it does
  // not hide what the cursor points at. Over a panel it keeps as far aside in the view however
  // near the panel is, clear of the button under the cursor and of its hover, while its aim
  // stays on the button.
  Vec3 aside = nearest ? Vec3(0) : look * Vec3(0.07f * side, -0.09f, 0);
  if (panelInReach) aside = look * Vec3(kPanelAside.x * side, -kPanelAside.y, 0) * distance;
  hand.pose = {hand.aim.position + aside,
               along * AngleAxis(kHandTilt, Vec3(1, 0, 0)) * AngleAxis(90 * side, Vec3(0, 0, 1)), true};
  hand.grip = hand.trigger = gripping ? 1.0f : 0.0f;
  hand.primary = held(Key::E);
  hand.stickClick = held(Key::R);
  hand.stick = {(held(Key::Right) ? 1.0f : 0.0f) - (held(Key::Left) ? 1.0f : 0.0f),
                (held(Key::Up) ? 1.0f : 0.0f) - (held(Key::Down) ? 1.0f : 0.0f)};
  HandSample& other = out.hand(OtherHand(active_));
  other.pose = Rest(OtherHand(active_), body);
  other.aim = other.pose;

  // The keys that stood in for controls are not also key presses (walking forward must not set
  // off what W does in the scene); while a field takes the keyboard they are only keys.
  out.keys = keys;
  if (!typing)
    for (size_t i = 0; i < kKeyCount; ++i)
      if (ControllerKey(static_cast<Key>(i))) out.keys.reset(i);
  out.text = std::move(text_);
  text_.clear();
}

}  // namespace mw
