/*
 * Runs a controller's state machine and poses the objects it animates. Ready binds the controller
 * on first use, so the methods that need state, parameter values or cursors call it before
 * touching them. Advance does the frame's work in a fixed order: move the state's cursor, collect
 * the events passed, take at most one transition, sample the pose if its key has changed, and
 * raise the events last. Time is kept in whole microseconds, and a position runs on past the
 * clip's length, so that it also counts passes.
 */
#include "engine/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace mw {

namespace {
constexpr unsigned Bit(ParameterType t) { return 1u << static_cast<unsigned>(t); }
constexpr int64_t kEmptyStateUs = 1'000'000;
}  // namespace

const AnimatorController* Animator::Ready() {
  const AnimatorController* c = controller.tryGet();
  // Binds anew when the controller is another object or the bound one has died. The token catches
  // an asset that was freed and replaced by one at the same address, which the pointer alone would
  // not tell.
  if (c && c == bound_ && boundTok_ && boundTok_->alive) return c;
  bound_ = nullptr;
  boundTok_.reset();
  state_ = -1;
  if (!c) return nullptr;
  if (!c->resolved())
    for (const auto& problem : const_cast<AnimatorController*>(c)->Resolve())
      world().log().Warning(fmt::format("Animator on '{}', controller '{}': {}", name(), c->assetName, problem));
  bound_ = c;
  boundTok_ = c->token();
  values_.clear();
  for (const auto& p : c->parameters) values_.push_back(p.defaultValue);
  ++paramVersion_;
  binding_.Reset(&node());
  overlayCursors_.assign(c->overlays.size(), ClipCursor{});
  // An empty key differs from any that Advance builds, so the next frame is sure to sample.
  sampledKey_.clear();
  Enter(c->defaultStateIndex());
  return c;
}

void Animator::Rebind() {
  bound_ = nullptr;
  boundTok_.reset();
  Ready();
}

int Animator::Param(std::string_view n, unsigned types, const char* what) const {
  const AnimatorController* c = Ready();
  if (!c) {
    world().log().Warning(fmt::format("Animator on '{}' has no controller ({} '{}')", name(), what, n));
    return -1;
  }
  const int i = c->ParameterIndex(n);
  if (i < 0) {
    world().log().Warning(fmt::format("Animator on '{}': no parameter '{}'", name(), n));
    return -1;
  }
  const ParameterType t = c->parameters[static_cast<size_t>(i)].type;
  if (!(types & Bit(t))) {
    world().log().Warning(
        fmt::format("Animator on '{}': '{}' is a {} ({} ignored)", name(), n, ParameterTypeName(t), what));
    return -1;
  }
  return i;
}

void Animator::SetValue(std::string_view n, unsigned types, const char* what, float v) {
  const int i = Param(n, types, what);
  // An unchanged value leaves the version alone, so setting the same value every frame does not
  // cause sampling.
  if (i < 0 || values_[static_cast<size_t>(i)] == v) return;
  values_[static_cast<size_t>(i)] = v;
  ++paramVersion_;
}

void Animator::SetFloat(std::string_view n, float v) { SetValue(n, Bit(ParameterType::Float), "SetFloat", v); }
void Animator::SetBool(std::string_view n, bool v) {
  SetValue(n, Bit(ParameterType::Bool), "SetBool", v ? 1.0f : 0.0f);
}

float Animator::GetFloat(std::string_view n) const {
  const int i = Param(n, Bit(ParameterType::Float), "GetFloat");
  return i < 0 ? 0.0f : values_[static_cast<size_t>(i)];
}
bool Animator::GetBool(std::string_view n) const {
  const int i = Param(n, Bit(ParameterType::Bool), "GetBool");
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
bool Animator::HasParameter(std::string_view n) const {
  const AnimatorController* c = Ready();
  return c && c->ParameterIndex(n) >= 0;
}

int64_t Animator::StateLengthUs() const {
  const auto& st = bound_->states[static_cast<size_t>(state_)];
  const int64_t len = st.clip.valid() ? ClipUs(st.clip->length()) : 0;
  // A clip of zero length counts as one second too, which keeps the divisions by this length from
  // zero.
  return len > 0 ? len : kEmptyStateUs;
}

double Animator::StateSpeed() const {
  return static_cast<double>(speed) * bound_->states[static_cast<size_t>(state_)].speed;
}

// A time of 0.5 in a 1.5 second clip puts the cursor at 750000. The clock restarts here, so that
// time spent in the previous state is not counted in this one.
void Animator::Enter(int state, std::optional<double> normalizedTime) {
  state_ = state;
  if (state_ < 0) return;
  const double at = normalizedTime ? *normalizedTime : (StateSpeed() < 0 ? 1.0 : 0.0);
  cursor_.Enter(std::llround(at * static_cast<double>(StateLengthUs())));
  sinceUs_ = nowUs();
}

void Animator::Play(std::string_view stateName, double normalizedTime) {
  const AnimatorController* c = Ready();
  const int i = c ? c->StateIndex(stateName) : -1;
  if (i < 0) {
    world().log().Warning(fmt::format("Animator on '{}' has no state '{}'", name(), stateName));
    return;
  }
  Enter(i, normalizedTime);
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  return Ready() && state_ >= 0 ? bound_->states[static_cast<size_t>(state_)].name : none;
}

// Where the cursor would be now, worked out between two Advance calls without moving it or taking
// events: 200000 microseconds after the last move, a speed of 0.5 adds 100000. A disabled animator
// stands still, so its stored position is the answer.
int64_t Animator::Projected() const {
  if (!isActiveAndEnabled()) return cursor_.pos();
  return cursor_.pos() + std::llround(static_cast<double>(nowUs() - sinceUs_) * StateSpeed());
}

double Animator::normalizedTime() const {
  if (!Ready() || state_ < 0) return 0;
  return static_cast<double>(Projected()) / static_cast<double>(StateLengthUs());
}

double Animator::currentClipLength() const {
  if (!Ready() || state_ < 0) return 0;
  const auto& clip = bound_->states[static_cast<size_t>(state_)].clip;
  return clip.valid() ? clip->length() : 0;
}

bool Animator::Holds(const TransitionCondition& c) const {
  if (c.index < 0) return false;
  const float v = values_[static_cast<size_t>(c.index)];
  switch (c.op) {
    case ConditionOp::IsTrue:
      return v != 0;
    case ConditionOp::IsFalse:
      return v == 0;
    case ConditionOp::Greater:
      return v > c.value;
    case ConditionOp::Less:
      return v < c.value;
    case ConditionOp::Equal:
      return v == c.value;
    case ConditionOp::NotEqual:
      return v != c.value;
  }
  return false;
}

void Animator::TakeTransition(std::vector<std::string>& events) {
  const AnimatorController& c = *bound_;
  const double len = static_cast<double>(StateLengthUs());
  const double pos = static_cast<double>(cursor_.pos());
  // Measured in the direction of play, so that an exit time means the same both ways: at 0.3 of a
  // 1.5 second state it is 0.2 forwards and 0.8 backwards.
  const double progress = StateSpeed() < 0 ? (len - pos) / len : pos / len;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& t : c.transitions) {
      if (t.toIndex < 0) continue;
      if (pass == 0 ? !t.from.empty() || t.toIndex == state_ : t.from.empty() || t.fromIndex != state_) continue;
      if (t.exitTime >= 0 && progress + 1e-9 < t.exitTime) continue;
      if (!std::all_of(t.when.begin(), t.when.end(), [&](const auto& cond) { return Holds(cond); })) continue;
      Enter(t.toIndex);
      const auto& st = c.states[static_cast<size_t>(state_)];
      if (st.clip.valid()) cursor_.TakeEvents(*st.clip, st.loops(), events);
      return;
    }
}

void Animator::OnEnable() {
  ClipDriver::OnEnable();
  // Restarts the clock, so that the time spent disabled does not move the state.
  sinceUs_ = nowUs();
}

void Animator::Advance() {
  const int64_t elapsed = TakeElapsed();
  const AnimatorController* c = Ready();
  if (!c) return;
  const int64_t now = nowUs();
  std::vector<std::string> events;
  // A state left in this frame still shows where it got to, beneath the one entered.
  const AnimationClip* leaving = nullptr;
  double leftAt = 0;
  if (state_ >= 0) {
    cursor_.Move(std::llround(static_cast<double>(now - sinceUs_) * StateSpeed()));
    sinceUs_ = now;
    const auto& st = c->states[static_cast<size_t>(state_)];
    if (st.clip.valid()) cursor_.TakeEvents(*st.clip, st.loops(), events);
    const int before = state_;
    // Read before TakeTransition, since entering another state resets the cursor.
    if (st.clip.valid()) leftAt = ClipCursor::SampleTime(cursor_.pos(), *st.clip, st.loops());
    TakeTransition(events);
    if (state_ != before) leaving = st.clip.tryGet();
  }
  // Overlays follow the animator's speed alone; the current state's own speed does not affect
  // them.
  for (auto& oc : overlayCursors_) oc.Move(std::llround(static_cast<double>(elapsed) * speed));

  // Sample only when something that decides the pose has changed, so that a finished or
  // idle animator costs nothing and leaves its objects free to be moved by others.
  const ControllerState* st = state_ >= 0 ? &c->states[static_cast<size_t>(state_)] : nullptr;
  const AnimationClip* clip = st ? st->clip.tryGet() : nullptr;
  const double t = clip ? ClipCursor::SampleTime(cursor_.pos(), *clip, st->loops()) : 0;
  // State, clip time, parameter version and overlay times together decide the pose. Once a clip
  // holds its end these stay equal from frame to frame, and the sampling below is skipped.
  key_.assign({state_, ClipUs(t), static_cast<int64_t>(paramVersion_)});
  overlayTimes_.clear();
  for (size_t i = 0; i < c->overlays.size(); ++i) {
    const AnimationClip* oc = c->overlays[i].clip.tryGet();
    overlayTimes_.push_back(oc ? ClipCursor::SampleTime(overlayCursors_[i].pos(), *oc, oc->loop) : 0);
    key_.push_back(ClipUs(overlayTimes_.back()));
  }
  const Token tok = token();
  if (key_ != sampledKey_) {
    sampledKey_ = key_;
    // The order matters: rest poses lie at the bottom, then the state being left, then the current
    // one, and the overlays blend over these. A value that both states drive thus ends up as the
    // current state has it.
    for (const auto& o : c->overlays)
      if (o.clip.valid()) binding_.Rest(*o.clip);
    if (leaving) binding_.Sample(*leaving, leftAt);
    if (clip) binding_.Sample(*clip, t);
    for (size_t i = 0; i < c->overlays.size(); ++i) {
      const auto& o = c->overlays[i];
      if (!o.clip.valid() || o.weightIndex < 0) continue;
      binding_.Sample(*o.clip, overlayTimes_[i], std::clamp(values_[static_cast<size_t>(o.weightIndex)], 0.0f, 1.0f));
    }
    binding_.Apply(tok);
  }
  for (const auto& e : events) {
    // A listener may destroy the animator, so this is asked before each event, through a token
    // held on the stack rather than in a member.
    if (!tok->alive) return;
    EventReached.Raise(e);
  }
}

}  // namespace mw

MW_REGISTER(mw::AnimatorController)
MW_REGISTER(mw::Animator)
