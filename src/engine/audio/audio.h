#pragma once
// Sound as state on the world's clock: clips, the sources that play them, and the list of
// voices that the output stage turns into sound. Nothing here touches a sound device, so
// whether a clip is playing is the same with or without one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

// Who speaks a line; content names them en, en-male, hi and hi-female (see clip_cache.h).
enum class SpeechVoice { English, EnglishMale, Hindi, HindiFemale };

// The sounds that the effect synthesiser makes; see effect_synth.h.
enum class EffectKind { None, Pop, Placement, Chime, Blink, Buzzer, Teleport, Click, Whoosh };

// A described effect: `effect: {kind: chime, pitch: 1.2, length: 0.5}`. Pitch scales every
// frequency of the kind, length 0 takes the kind's own, and volume 1 is as loud as a spoken line.
class SoundEffect : public Lifetime {
  MW_TYPE(SoundEffect, void)
 public:
  EffectKind kind = EffectKind::None;
  MW_FIELD(kind)
  float pitch = 1;
  MW_FIELD(pitch)
  float length = 0;  // seconds
  MW_FIELD(length)
  float volume = 0.6f;  // soft by default
  MW_FIELD(volume)

  // Seconds the effect lasts: as given, else the kind's own.
  double seconds() const;
};

// A sound: a spoken line, a described effect or a file. Content may give only a length, or
// only the line's text; samples arrive later from the speech synthesiser or the file reader.
class AudioClip : public Asset {
  MW_TYPE(AudioClip, Asset)
 public:
  // A line with no samples and no declared length is taken to last its words at this rate
  // plus a pause, rounded up to a tenth of a second: long rather than short, so that a
  // wait on it does not cut off the synthesised line.
  static constexpr double kWordsPerSecond = 2.5;
  static constexpr double kSpeechPauseSeconds = 0.5;
  static double EstimateSpeechSeconds(std::string_view text);

  std::string text;  // the spoken line, for the speech synthesiser
  MW_FIELD(text)
  std::string file;  // a sound file, relative to the content folder
  MW_FIELD(file)
  SpeechVoice voice = SpeechVoice::English;  // who speaks `text`
  MW_FIELD(voice)
  SoundEffect effect;  // a described effect, made by the effect synthesiser
  MW_FIELD(effect)

  // Seconds: from the samples when there are any, else as declared, else the effect's, else
  // estimated from text. A declared length is also the least that samples are padded to.
  double length() const;
  double declaredLength() const { return length_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Sample frames (one value per channel each); a clip without samples counts its length.
  size_t sampleCount() const;
  bool hasData() const { return !data_.empty(); }
  // `count` interleaved values from frame `offset`; silence past the end and without samples.
  std::vector<float> GetData(size_t offset, size_t count) const;
  // Interleaved samples; the length follows from them from now on.
  void SetData(std::vector<float> interleaved, int channels, int sampleRate);
  // Changes with every SetData, for whoever keeps a decoded copy.
  uint64_t dataVersion() const { return dataVersion_; }
  void SetLength(double seconds) { length_ = static_cast<float>(seconds); }

 private:
  float length_ = 0;
  MW_FIELD_AS(length_, "length")
  int sampleRate_ = 44100;
  MW_FIELD_AS(sampleRate_, "sampleRate")
  int channels_ = 1;
  MW_FIELD_AS(channels_, "channels")
  std::vector<float> data_;
  uint64_t dataVersion_ = 0;
};

// Plays one clip at a time, plus any number of overlapping one-shots. Time is clip seconds,
// advanced by the world's clock times the pitch, and read at any moment of a frame: a clip
// started at world time T with pitch 1 is at T' - T at world time T' and has stopped from
// T + length on, unless it loops.
class AudioSource : public Component {
  MW_TYPE(AudioSource, Component)
 public:
  Ref<AudioClip> clip;
  MW_FIELD(clip)
  float volume = 1;  // 0 to 1
  MW_FIELD(volume)
  float pitch = 1;  // playback rate; 0 holds the clip where it is, below 0 counts as 0
  MW_FIELD(pitch)
  bool loop = false;
  MW_FIELD(loop)
  bool mute = false;  // a muted source keeps time but is heard at volume 0
  MW_FIELD(mute)
  float spatialBlend = 0;  // 0: heard flat, 1: placed in space at the source's object
  MW_FIELD(spatialBlend)
  float minDistance = 1;  // metres: full volume within, fading out to maxDistance
  MW_FIELD(minDistance)
  float maxDistance = 500;
  MW_FIELD(maxDistance)
  bool playOnEnable = false;
  MW_FIELD(playOnEnable)

  // Plays the clip from its start (without a clip, nothing happens). Also resumes paused
  // one-shots. A source that is not active and enabled does not play.
  void Play();
  MW_ACTION(Play)
  // Plays the clip from its start after `seconds`; the source counts as playing meanwhile.
  void PlayDelayed(double seconds);
  // Ends the clip and every one-shot.
  void Stop();
  MW_ACTION(Stop)
  // Holds the clip and the one-shots where they are; Resume goes on from there.
  void Pause();
  MW_ACTION(Pause)
  void Resume();
  MW_ACTION(Resume)
  // Plays `c` once at `volumeScale` × volume alongside whatever else plays; the clip field
  // is left as it is. Like Play, it resumes a paused source.
  void PlayOneShot(Ref<AudioClip> c, float volumeScale = 1);
  // Puts a clip on the source; a different clip ends the one playing (as does assigning
  // the field directly).
  void SetClip(Ref<AudioClip> c);

  // The clip (not the one-shots) is playing or waiting out its delay.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the clip; 0 when stopped.
  double time() const;
  // Moves a playing or paused clip to `seconds` (clamped to its length); ignored when stopped.
  void SetTime(double seconds);
  // One-shots still sounding.
  int oneShotCount() const;
  // Completed passes of a looping clip since it was started.
  int loopCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  struct Shot {
    Ref<AudioClip> clip;
    float volume;
    double posUs;
    uint64_t id;
  };
  enum class State { Stopped, Delayed, Playing };
  // Brings the playback state up to the world's clock; idempotent within a frame.
  void Sync() const;
  bool CanPlay(const char* what) const;

  mutable State state_ = State::Stopped;
  mutable int64_t clockUs_ = 0;    // world time the state is current to
  mutable double posUs_ = 0;       // clip time, microseconds
  mutable int64_t startAtUs_ = 0;  // world time a delayed clip starts
  mutable int loops_ = 0;
  mutable const AudioClip* playing_ = nullptr;  // the clip that Play started
  mutable std::vector<Shot> shots_;
  mutable uint64_t voiceId_ = 0;
  bool paused_ = false;
};

// What the output stage plays this frame: one entry per sounding clip or one-shot.
struct AudioVoice {
  uint64_t id;  // new with every start; the output keeps its stream for a voice by this id
  const AudioSource* source;
  const AudioClip* clip;
  double time;   // seconds into the clip
  float volume;  // source volume × one-shot scale, 0 when muted
  float pitch;
  bool loop;
  bool oneShot;
};

// Advances the world's audio sources in the animation phase of each frame.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World&) {}
  void Animate(double dt) override;
  void Shutdown() override { sources_.clear(); }

  // Enabled sources on active objects.
  const std::vector<AudioSource*>& sources() const { return sources_; }
  // Voices that sound now; paused, delayed and stopped ones are left out.
  std::vector<AudioVoice> voices() const;
  uint64_t NextVoiceId() { return ++lastVoiceId_; }
  // A clip has begun on a source, as its clip or as a one-shot: for whoever records what was
  // heard.
  Event<const AudioSource&, const AudioClip&> Started;

 private:
  friend class AudioSource;
  void Add(AudioSource* s);
  void Remove(AudioSource* s);
  std::vector<AudioSource*> sources_;
  uint64_t lastVoiceId_ = 0;
};

}  // namespace mw
