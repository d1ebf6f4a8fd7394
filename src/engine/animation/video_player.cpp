/*
 * Plays a clip on a stage that a camera films, keeping the position in microseconds in cursor_.
 * Advance does the work of a frame: it connects texture, camera and screen, moves the cursor,
 * samples the clip onto the stage, switches the camera and raises events last. Between frames
 * Projected adds the time since sinceUs_, so code that moves the cursor by elapsed time must reset
 * sinceUs_ as well.
 */
#include "engine/animation/video_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace mw {

namespace {
// A frame that spans more passes than this (a very long hitch) reports only this many.
constexpr int64_t kMaxLoopPointsPerFrame = 64;
}  // namespace

CameraTexture* VideoPlayer::picture() const {
  if (CameraTexture* t = texture.tryGet()) return t;
  return own_.get();
}

// Fields may be set after the component was added (code does so), so this runs every frame and
// only touches what is not yet connected.
void VideoPlayer::Connect() {
  if (texture.empty() && !own_) own_ = std::make_unique<CameraTexture>(std::max(1, width), std::max(1, height));
  CameraTexture* pic = picture();
  if (!pic) return;
  if (Camera* cam = camera.tryGet(); cam && cam->target.tryGet() != pic) cam->target = Ref<CameraTexture>(pic);
  Renderer* r = screen.tryGet();
  if (!r || (shownOn_.raw() == r && shownPicture_ == pic)) return;
  // Recorded before the material is looked up, so a screen without one is warned about once and
  // not on every frame.
  shownOn_ = r;
  shownPicture_ = pic;
  if (Material* m = r->material())
    m->SetTexture("_MainTex", pic);
  else
    world().log().Warning(fmt::format("VideoPlayer on '{}': its screen has no material to show it on", name()));
}

void VideoPlayer::OnEnable() {
  ClipDriver::OnEnable();
  Connect();
  sinceUs_ = nowUs();
  dirty_ = true;
  if (playOnEnable && !playing_ && !paused_) Play();
}

void VideoPlayer::OnDisable() {
  ClipDriver::OnDisable();
  if (Camera* cam = camera.tryGet(); cam && cam->enabled()) cam->SetEnabled(false);
}

int64_t VideoPlayer::Projected() const {
  if (!playing_ || !isActiveAndEnabled()) return cursor_.pos();
  return cursor_.pos() + std::llround(static_cast<double>(nowUs() - sinceUs_) * Speed());
}

void VideoPlayer::Play() {
  if (playing_) return;
  if (!paused_) {
    cursor_.Enter(0);
    passes_ = 0;
  }
  playing_ = true;
  paused_ = false;
  fresh_ = false;
  dirty_ = true;
  sinceUs_ = nowUs();
}

void VideoPlayer::Pause() {
  if (!playing_) return;
  // Projected adds elapsed time only while playing_ is set, so the cursor is brought up to now
  // before the flag is cleared.
  cursor_.Move(Projected() - cursor_.pos());
  sinceUs_ = nowUs();
  playing_ = false;
  paused_ = true;
  dirty_ = true;
}

void VideoPlayer::Stop() {
  playing_ = paused_ = false;
  fresh_ = true;
  cursor_.Enter(0);
  passes_ = 0;
  dirty_ = true;
}

bool VideoPlayer::isPlaying() const {
  const AnimationClip* c = playing_ ? clip.tryGet() : nullptr;
  if (!c) return false;
  // Without loop, the video reads as ended once its projected time reaches the length, even before
  // Advance clears playing_.
  return loop || Projected() < ClipUs(c->length());
}

double VideoPlayer::length() const {
  const AnimationClip* c = clip.tryGet();
  return c ? c->length() : 0;
}

double VideoPlayer::time() const {
  const AnimationClip* c = clip.tryGet();
  return c ? ClipCursor::SampleTime(Projected(), *c, loop) : 0;
}

void VideoPlayer::Advance() {
  Connect();
  const int64_t now = nowUs();
  if (playing_) cursor_.Move(std::llround(static_cast<double>(now - sinceUs_) * Speed()));
  sinceUs_ = now;
  const AnimationClip* c = clip.tryGet();
  if (!c) {
    playing_ = false;
    UpdateCamera();
    return;
  }
  const int64_t len = ClipUs(c->length());
  const bool loops = loop && len > 0;
  std::vector<std::string> events;
  int64_t looped = 0;
  bool ended = false;
  if (!fresh_) {
    cursor_.TakeEvents(*c, loops, events);
    if (loops) {
      const int64_t p = cursor_.pos() / len;
      // With a 2 s clip, a cursor going from 3 s to 7 s takes passes_ from 1 to 3 and raises
      // loopPoint twice. passes_ takes the full count even when the cap cuts the report, so the
      // surplus is not raised later.
      looped = std::min(p - passes_, kMaxLoopPointsPerFrame);
      passes_ = p;
    } else if (playing_ && cursor_.pos() >= len) {
      playing_ = false;
      ended = true;
    }
  }
  const double t = ClipCursor::SampleTime(cursor_.pos(), *c, loops);
  // A handler can destroy this player; the token outlives it and is checked before each event is
  // raised.
  const Token tok = token();
  if (dirty_ || t != sampled_) {
    if (!bound_ && stage.valid()) {
      binding_.Reset(stage.get());
      bound_ = true;
    }
    dirty_ = false;
    sampled_ = t;
    if (bound_) {
      binding_.Sample(*c, t);
      binding_.Apply(tok);
    }
    // If 10 frames had been drawn at the change, UpdateCamera still wants the camera until the
    // count reaches 11.
    if (CameraTexture* pic = picture()) changedAt_ = pic->frames;
  }
  if (!tok->alive) return;
  UpdateCamera();
  for (const auto& e : events) {
    if (!tok->alive) return;
    EventReached.Raise(e);
  }
  for (int64_t i = 0; i < looped && tok->alive; ++i) loopPoint.Raise();
  if (ended && tok->alive) finished.Raise();
}

void VideoPlayer::UpdateCamera() {
  Camera* cam = camera.tryGet();
  const CameraTexture* pic = picture();
  if (!cam || !pic) return;
  const Renderer* r = screen.tryGet();
  // No screen set counts as seen; one that was set but is gone or hidden does not.
  const bool seen = isActiveAndEnabled() && (screen.empty() || (r && r->isActiveAndEnabled()));
  // Stale until a picture has been drawn since the stage last changed.
  const bool want = seen && (playing_ || pic->frames <= changedAt_);
  if (cam->enabled() != want) cam->SetEnabled(want);
}

}  // namespace mw

MW_REGISTER(mw::VideoPlayer)
