/*
 * Plays one clip at a time from a named list and puts its pose on the object. Play and Stop only
 * change state (which clip, whether it runs, where the cursor is) and set `dirty_`. Advance does
 * the work: it moves the cursor by the time since `sinceUs_`, collects events, samples the clip
 * and raises the events last. Queries between frames go through Projected, which adds the time the
 * cursor has not been given yet without moving it.
 */
#include "engine/animation/clip_player.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/animation/record_reader.h"
#include "engine/scene/node.h"

namespace mw {

void FieldCodec<NamedClip>::Read(const YAML::Node& v, ReadContext& c, NamedClip& out) {
  if (v.IsMap()) {
    records::ReadMap(v, c, "a named clip",
                     {{"name", records::Into(c, out.name), true}, {"clip", records::Into(c, out.clip), true}});
    return;
  }
  FieldCodec<Ref<AnimationClip>>::Read(v, c, out.clip);
  // If the reference yields no clip, `out.name` is left as it was.
  if (auto* clip = out.clip.tryGet()) out.name = clip->assetName;
}

int ClipPlayer::IndexOf(std::string_view name) const {
  // With duplicate names the first entry wins.
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

AnimationClip* ClipPlayer::Find(std::string_view name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : clips[static_cast<size_t>(i)].clip.tryGet();
}

double ClipPlayer::ClipLength(std::string_view name) const {
  if (auto* c = Find(name)) return c->length();
  world().log().Warning(fmt::format("ClipPlayer on '{}' has no clip '{}'", this->name(), name));
  return 0;
}

void ClipPlayer::Play(const std::string& name) {
  const int i = IndexOf(name);
  AnimationClip* clip = i < 0 ? nullptr : clips[static_cast<size_t>(i)].clip.tryGet();
  if (!clip) {
    world().log().Warning(fmt::format("ClipPlayer on '{}' has no clip '{}'", this->name(), name));
    return;
  }
  current_ = i;
  playing_ = true;
  // Makes Advance sample even when the new time equals `sampled_`.
  dirty_ = true;
  cursor_.Enter(speed < 0 ? ClipUs(clip->length()) : 0);
  sinceUs_ = nowUs();
}

void ClipPlayer::PlayDefault() {
  if (!defaultClip.empty())
    Play(defaultClip);
  else if (!clips.empty())
    Play(clips.front().name);
}

void ClipPlayer::Stop() {
  if (!playing_) return;
  // The cursor is caught up first, since Projected stops counting once `playing_` is false.
  cursor_.Move(Projected() - cursor_.pos());
  playing_ = false;
  dirty_ = true;  // the next frame shows the pose it stopped at
}

int64_t ClipPlayer::Projected() const {
  if (!playing_ || !isActiveAndEnabled()) return cursor_.pos();
  return cursor_.pos() + std::llround(static_cast<double>(nowUs() - sinceUs_) * speed);
}

const AnimationClip* ClipPlayer::Current() const {
  if (current_ < 0 || static_cast<size_t>(current_) >= clips.size()) return nullptr;
  return clips[static_cast<size_t>(current_)].clip.tryGet();
}

bool ClipPlayer::isPlaying() const {
  const AnimationClip* clip = playing_ ? Current() : nullptr;
  if (!clip) return false;
  if (clip->loop) return true;
  const int64_t p = Projected();
  // Time may have run past the end before Advance clears `playing_`, so the projected position
  // decides.
  return speed >= 0 ? p < ClipUs(clip->length()) : p > 0;
}

bool ClipPlayer::isPlaying(std::string_view name) const { return isPlaying() && currentClip() == name; }

const std::string& ClipPlayer::currentClip() const {
  static const std::string none;
  return Current() ? clips[static_cast<size_t>(current_)].name : none;
}

double ClipPlayer::time() const {
  const AnimationClip* clip = Current();
  return clip ? ClipCursor::SampleTime(Projected(), *clip, clip->loop) : 0;
}

void ClipPlayer::OnEnable() {
  ClipDriver::OnEnable();
  // Time spent disabled is not played.
  sinceUs_ = nowUs();
  if (playOnEnable) PlayDefault();
}

void ClipPlayer::Advance() {
  const int64_t now = nowUs();
  if (playing_) cursor_.Move(std::llround(static_cast<double>(now - sinceUs_) * speed));
  sinceUs_ = now;
  if (!playing_ && !dirty_) return;  // a finished or stopped clip costs nothing
  const AnimationClip* clip = Current();
  if (!clip) {
    playing_ = false;
    return;
  }
  const int64_t len = ClipUs(clip->length());
  std::vector<std::string> events;
  cursor_.TakeEvents(*clip, clip->loop, events);
  // A clip that ends here is still sampled below, so its last pose is written.
  if (playing_ && !clip->loop && (speed >= 0 ? cursor_.pos() >= len : cursor_.pos() <= 0)) playing_ = false;
  const double t = ClipCursor::SampleTime(cursor_.pos(), *clip, clip->loop);
  const Token tok = token();
  if (dirty_ || t != sampled_) {
    if (!bound_) {
      binding_.Reset(&node());
      bound_ = true;
    }
    dirty_ = false;
    sampled_ = t;
    binding_.Sample(*clip, t);
    binding_.Apply(tok);
  }
  for (const auto& e : events) {
    // A handler may destroy this player, so the token is checked before each event and no member
    // is touched after that.
    if (!tok->alive) return;
    EventReached.Raise(e);
  }
}

}  // namespace mw

MW_REGISTER(mw::ClipPlayer)
