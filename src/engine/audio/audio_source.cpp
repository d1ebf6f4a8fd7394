/*
 * Keeps each source's clip position in step with the world clock and reports what should be heard
 * as a list of voices. Nothing advances by itself: Sync measures the world time since its last
 * call and moves the main clip and the one-shots by that much. The controls and queries bring the
 * state up to date through Sync, and AudioSystem syncs its sources on every tick and again when
 * voices() is read. A source is in that system's list while it is enabled.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace mw {

namespace {
int64_t Us(double seconds) { return std::llround(seconds * 1e6); }
// Clip time is kept in unrounded microseconds: whole at pitch 1, so sums stay exact.
double Scaled(int64_t us, float pitch) { return static_cast<double>(us) * std::max(pitch, 0.0f); }
float Unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  world().log().Warning(fmt::format("{} on '{}': the audio source is inactive or disabled", what, name()));
  return false;
}

// Queries call this too, so it is const and yet moves the playback state. A second call at the
// same world time finds dt 0 and adds nothing.
void AudioSource::Sync() const {
  const int64_t now = world().timeUs();
  const int64_t dt = now - clockUs_;
  // Moves on even while paused, so the paused span is dropped here and not added to the clip on
  // Resume.
  clockUs_ = now;
  // A clip put on the source in place of the one playing ends that one.
  if (state_ != State::Stopped && (!clip.valid() || clip.raw() != playing_)) {
    state_ = State::Stopped;
    posUs_ = 0;
    playing_ = nullptr;
  }
  if (dt <= 0 || paused_) return;
  if (state_ == State::Delayed && now >= startAtUs_) {
    state_ = State::Playing;
    // The start fell between two syncs, so the clip begins with the overshoot: due at 1.000 s and
    // synced at 1.016 s, it is already 16000 us in at pitch 1.
    posUs_ = Scaled(now - startAtUs_, pitch);
  } else if (state_ == State::Playing) {
    posUs_ += Scaled(dt, pitch);
  }
  if (state_ == State::Playing) {
    const double len = static_cast<double>(Us(playing_->length()));
    if (posUs_ >= len) {
      // The length test keeps fmod from dividing by zero; a looping clip of no length simply ends.
      if (loop && len > 0) {
        // One long step may pass the end several times: at 4.5 s in a 2 s clip, two loops are
        // counted and the position becomes 0.5 s.
        loops_ += static_cast<int>(posUs_ / len);
        posUs_ = std::fmod(posUs_, len);
      } else {
        state_ = State::Stopped;
        posUs_ = 0;
        playing_ = nullptr;
      }
    }
  }
  for (auto& s : shots_) s.posUs += Scaled(dt, pitch);
  std::erase_if(shots_,
                [](const Shot& s) { return !s.clip.valid() || s.posUs >= static_cast<double>(Us(s.clip->length())); });
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  // Uses up the time before this moment; otherwise the next Sync would add it to the new clip.
  Sync();
  paused_ = false;
  if (!clip.valid()) return;
  playing_ = clip.get();
  state_ = State::Playing;
  posUs_ = 0;
  loops_ = 0;
  AudioSystem& audio = world().Get<AudioSystem>();
  // A restart takes a new id, so a reader of voices() can tell it from the pass before.
  voiceId_ = audio.NextVoiceId();
  audio.Started.Raise(*this, *clip.get());
}

void AudioSource::PlayDelayed(double seconds) {
  if (seconds <= 0) return Play();
  // Play takes the voice id and raises Started now, not when the delay ends; only the state and
  // start time change below.
  Play();
  if (state_ != State::Playing) return;
  state_ = State::Delayed;
  startAtUs_ = world().timeUs() + Us(seconds);
}

void AudioSource::Stop() {
  Sync();
  state_ = State::Stopped;
  posUs_ = 0;
  loops_ = 0;
  playing_ = nullptr;
  shots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  // Counts the time up to now first, because Sync adds none once paused_ is set.
  Sync();
  if (state_ != State::Stopped || !shots_.empty()) paused_ = true;
}

void AudioSource::Resume() {
  // Runs while paused_ is still set, so the clock passes over the pause and the clip stays where
  // it was.
  Sync();
  paused_ = false;
}

void AudioSource::PlayOneShot(Ref<AudioClip> c, float volumeScale) {
  if (!c.valid() || !CanPlay("PlayOneShot")) return;
  Sync();
  // The flag covers the whole source, so a one-shot also resumes a paused main clip.
  paused_ = false;
  AudioSystem& audio = world().Get<AudioSystem>();
  shots_.push_back({c, volumeScale, 0, audio.NextVoiceId()});
  audio.Started.Raise(*this, *c.get());
}

void AudioSource::SetClip(Ref<AudioClip> c) {
  clip = std::move(c);
  Sync();
}

bool AudioSource::isPlaying() const {
  Sync();
  // A delayed start counts as playing; one-shots alone do not.
  return state_ != State::Stopped && !paused_;
}

double AudioSource::time() const {
  Sync();
  return state_ == State::Playing ? posUs_ * 1e-6 : 0.0;
}

void AudioSource::SetTime(double seconds) {
  Sync();
  if (state_ != State::Playing) return;
  posUs_ = static_cast<double>(std::clamp(Us(seconds), int64_t{0}, Us(playing_->length())));
  // Landing on the end finishes the pass at the next tick, as playing up to it would.
}

int AudioSource::oneShotCount() const {
  Sync();
  return static_cast<int>(shots_.size());
}

int AudioSource::loopCount() const {
  Sync();
  return loops_;
}

void AudioSource::OnEnable() {
  world().Get<AudioSystem>().Add(this);
  // Time spent disabled must not count as play time.
  clockUs_ = world().timeUs();
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* s = world().Find<AudioSystem>()) s->Remove(this);
}

void AudioSource::OnDestroy() {
  if (auto* s = world().Find<AudioSystem>()) s->Remove(this);
}

// ---- system ----

void AudioSystem::Add(AudioSource* s) {
  // A source listed twice would report each of its voices twice.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::Animate(double) {
  for (auto* s : sources_) s->Sync();
}

std::vector<AudioVoice> AudioSystem::voices() const {
  std::vector<AudioVoice> out;
  for (auto* s : sources_) {
    s->Sync();
    if (s->paused_) continue;
    // A muted source stays listed at volume 0, so its voices keep their place in time.
    const float vol = s->mute ? 0.0f : Unit(s->volume);
    const float pitch = std::max(s->pitch, 0.0f);
    if (s->state_ == AudioSource::State::Playing)
      out.push_back({s->voiceId_, s, s->playing_, s->posUs_ * 1e-6, vol, pitch, s->loop, false});
    // One-shots are listed even while the main clip is stopped or delayed. The scale applies
    // before the clamp: volume 0.4 at scale 2 gives 0.8, while 0.8 at scale 2 stops at 1.
    for (auto& shot : s->shots_)
      out.push_back({shot.id, s, shot.clip.raw(), shot.posUs * 1e-6, Unit(vol * std::max(shot.volume, 0.0f)), pitch,
                     false, true});
  }
  return out;
}

}  // namespace mw

MW_REGISTER(mw::SoundEffect)
MW_REGISTER(mw::AudioClip)
MW_REGISTER(mw::AudioSource)
