/*
 * Turns each frame's sample from the input source into state the world can query: poses, button
 * edges, keys, text and named buttons. Input() hands the source a context, strips the sample if
 * focus is lost, compares it with the previous frame's state, and moves the tracked nodes last.
 * Poses are stored in tracking space, and ToWorld converts them through origin(). TrackedPose
 * components join the tracked list when enabled and leave it when disabled or destroyed.
 */
#include "engine/xr/input.h"

#include <algorithm>

namespace mw {

MW_ENUM_NAMES(PoseSource, {"Head", 0}, {"LeftHand", 1}, {"RightHand", 2}, {"LeftAim", 3}, {"RightAim", 4})

namespace {

// Going from up to down gives {true, true, false}; staying down gives {true, false, false} the
// next time, so an edge shows for one frame.
ButtonState Edge(bool was, bool now) { return {now, now && !was, was && !now}; }

// An analog control with two thresholds: it goes down at kPressAt and up below kReleaseAt.
bool Threshold(bool was, float v) { return was ? v >= XrInput::kReleaseAt : v >= XrInput::kPressAt; }

Mat4 PoseMatrix(const Vec3& p, const Quat& q) {
  Mat4 m = glm::mat4_cast(q);
  // GLM stores matrices by column, so column 3 is the translation.
  m[3] = Vec4(p, 1);
  return m;
}

}  // namespace

XrInput::XrInput(World& w) : world_(w) {
  // The hand in the key's entry has no effect: ControlHeld looks only at the key for that kind.
  BindButton("Fire1", {{Control::Kind::Trigger, Hand::Right},
                       {Control::Kind::Trigger, Hand::Left},
                       {Control::Kind::Key, Hand::Right, Key::LeftCtrl}});
  // A new scene starts the body afresh where its rig stands.
  w.SceneUnloading.Add(&owner_, [this] { sceneChanged_ = true; });
}

XrInput::~XrInput() = default;

void XrInput::UseSource(InputSource* s) {
  owned_.reset();
  // Only the pointer is kept, so the caller's source must stay alive until it is replaced or
  // Shutdown runs.
  source_ = s;
}

// A live origin_ wins, else the parent of the first tracked Head node. Null makes tracking space
// count as world space.
Node* XrInput::origin() const {
  if (Node* n = origin_.tryGet()) return n;
  for (TrackedPose* t : tracked_)
    if (t->source == PoseSource::Head) return t->node().parent();
  return nullptr;
}

Mat4 XrInput::trackingToWorld() const {
  Node* o = origin();
  if (!o) return Mat4(1);
  // Position and rotation only: a scaled rig would scale the user's reach.
  return PoseMatrix(o->position(), o->rotation());
}

Pose XrInput::ToWorld(const Pose& p) const {
  Node* o = origin();
  if (!o) return p;
  Quat r = o->rotation();
  // With the origin at (2, 0, 3) turned 90 degrees about Y, a pose at (0, 1.7, 1) lands at (3,
  // 1.7, 3).
  return {o->position() + r * p.position, glm::normalize(r * p.rotation), p.tracked};
}

Pose XrInput::headWorld() const { return ToWorld(head_); }
Pose XrInput::handWorld(Hand h) const { return ToWorld(hand(h).pose); }
Pose XrInput::aimWorld(Hand h) const { return ToWorld(hand(h).aim); }

ButtonState XrInput::key(Key k) const {
  if (k == Key::Unknown || k >= Key::Count) return {};
  return Edge(prevKeys_[KeyIndex(k)], keys_[KeyIndex(k)]);
}

void XrInput::BindButton(std::string name, std::vector<Control> controls) {
  // Forgets the old state, so a new control already down reads as a fresh press at the next
  // Input(). This comes before the name is moved from.
  named_.erase(name);
  bindings_[std::move(name)] = std::move(controls);
}

ButtonState XrInput::button(std::string_view name) const {
  auto it = named_.find(name);
  return it == named_.end() ? ButtonState{} : it->second;
}

bool XrInput::ControlHeld(const Control& c, const HandState* hands, const KeySet& keys) const {
  const HandState& h = hands[HandIndex(c.hand)];
  switch (c.kind) {
    case Control::Kind::Grip:
      return h.grip.held;
    case Control::Kind::Trigger:
      return h.trigger.held;
    case Control::Kind::Primary:
      return h.primary.held;
    case Control::Kind::StickClick:
      return h.stickClick.held;
    case Control::Kind::Key:
      return c.key != Key::Unknown && c.key < Key::Count && keys[KeyIndex(c.key)];
  }
  return false;
}

void XrInput::Input() {
  InputSample s;
  if (source_) {
    // The whole rig, not only the tracking origin inside it, is never reached for.
    Node* o = origin();
    InputContext ctx{world_,     trackingToWorld(),       world_.deltaTime(),
                     textFocus_, o ? o->root() : nullptr, {held(Hand::Left), held(Hand::Right)}};
    ctx.panels = panels_ ? &panels_ : nullptr;
    ctx.takeable = takeable_ ? &takeable_ : nullptr;
    ctx.sceneChanged = sceneChanged_;
    ctx.teleported = teleported_;
    source_->Sample(ctx, s);
  }
  // Each flag reaches one sample at most; with no source it is simply dropped.
  sceneChanged_ = teleported_ = false;
  focused_ = s.focused;
  if (!s.focused) {
    // Nothing held survives a loss of focus: every held button reports its release once.
    for (auto& h : s.hands) {
      Pose pose = h.pose, aim = h.aim;
      h = {};
      h.pose = pose;
      h.aim = aim;
      // Untracked, the hands keep their last tracked poses below. The head is not touched here, so
      // the view can go on following it.
      h.pose.tracked = h.aim.tracked = false;
    }
    s.keys.reset();
    s.text.clear();
  }

  if (s.head.tracked) head_ = s.head;
  head_.tracked = s.head.tracked;
  for (int i = 0; i < kHandCount; ++i) {
    HandState& h = hands_[i];
    const HandSample& in = s.hands[i];
    if (in.pose.tracked) h.pose = in.pose;
    if (in.aim.tracked) h.aim = in.aim;
    h.pose.tracked = in.pose.tracked;
    h.aim.tracked = in.aim.tracked;
    h.gripValue = std::clamp(in.grip, 0.0f, 1.0f);
    h.triggerValue = std::clamp(in.trigger, 0.0f, 1.0f);
    // The old held state both picks the threshold and gives the edge, so a value between the two
    // thresholds changes nothing.
    h.grip = Edge(h.grip.held, Threshold(h.grip.held, h.gripValue));
    h.trigger = Edge(h.trigger.held, Threshold(h.trigger.held, h.triggerValue));
    h.primary = Edge(h.primary.held, in.primary);
    h.stickClick = Edge(h.stickClick.held, in.stickClick);
    h.stick = glm::clamp(in.stick, Vec2(-1), Vec2(1));
    h.scroll = s.focused ? in.scroll : 0;
  }
  // Saved before the new set lands, because key() finds its edges by comparing the two.
  prevKeys_ = keys_;
  keys_ = s.keys;
  text_ = std::move(s.text);

  // Runs once hands and keys are up to date. A name is held while any of its controls is, so
  // pressing the left trigger before letting go of the right gives Fire1 no second press.
  for (auto& [name, controls] : bindings_) {
    bool now = std::any_of(controls.begin(), controls.end(),
                           [&](const Control& c) { return ControlHeld(c, hands_.data(), keys_); });
    ButtonState& b = named_[name];
    b = Edge(b.held, now);
  }
  MoveTrackedNodes();
}

void XrInput::MoveTrackedNodes() {
  // A tracked node inside another (a hand's pointer, which follows the hand's aim) is placed in
  // the world, after the nodes it lies in have moved.
  auto nested = [](const TrackedPose* t) {
    // The search starts at the parent so that this node's own TrackedPose does not count.
    const Node* p = t->node().parent();
    return p && p->GetComponentInParent<TrackedPose>() != nullptr;
  };
  // Outer nodes go first: moving a parent later would carry a nested node away from its world
  // pose.
  for (bool inner : {false, true})
    for (TrackedPose* t : tracked_) {
      if (nested(t) != inner) continue;
      const Pose* p = nullptr;
      switch (t->source) {
        case PoseSource::Head:
          p = &head_;
          break;
        case PoseSource::LeftHand:
          p = &hands_[0].pose;
          break;
        case PoseSource::RightHand:
          p = &hands_[1].pose;
          break;
        case PoseSource::LeftAim:
          p = &hands_[0].aim;
          break;
        case PoseSource::RightAim:
          p = &hands_[1].aim;
          break;
      }
      // A lost pose leaves the node where it was last seen.
      if (!p->tracked) continue;
      Node& n = t->node();
      if (inner) {
        const Pose w = ToWorld(*p);
        n.SetPositionAndRotation(w.position, w.rotation);
        continue;
      }
      // The pose is in tracking space, so it fits as a local one only while the node's parent is
      // the origin. An unchanged value is not written again.
      if (n.localPosition() != p->position) n.SetLocalPosition(p->position);
      if (n.localRotation() != p->rotation) n.SetLocalRotation(p->rotation);
    }
}

void XrInput::Shutdown() {
  tracked_.clear();
  panels_ = nullptr;
  takeable_ = nullptr;
  // Cleared along with owned_, so no pointer to a destroyed source stays behind.
  source_ = nullptr;
  owned_.reset();
}

void XrInput::Track(TrackedPose* t) {
  // A repeated call adds no second entry. Order counts, since origin() takes the first Head.
  if (std::find(tracked_.begin(), tracked_.end(), t) == tracked_.end()) tracked_.push_back(t);
}

void XrInput::Untrack(TrackedPose* t) { std::erase(tracked_, t); }

void TrackedPose::OnEnable() { world().Get<XrInput>().Track(this); }

void TrackedPose::OnDisable() {
  if (auto* in = world().Find<XrInput>()) in->Untrack(this);
}

// Harmless after an earlier OnDisable: Untrack then finds nothing to erase.
void TrackedPose::OnDestroy() { OnDisable(); }

}  // namespace mw

MW_REGISTER(mw::TrackedPose)
