/*
 * Turns the voices of an AudioSystem into OpenAL sources and holds each one to the world's clock.
 * Every Update places the listener, discards outdated sample buffers, matches voices to streams by
 * id, and deletes the streams that no voice claimed. Streams own their sources, while buffers are
 * cached per clip and shared between streams. Without a context Update does nothing and Render
 * returns silence. A loopback output is heard only through Render, which mixes what the last
 * Update set up.
 */
#include "engine/audio/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/scene/node.h"

namespace mw {

namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Our space is left-handed with +Z forward; the device's is right-handed with -Z forward.
Vec3 ToDevice(const Vec3& v) { return {v.x, v.y, -v.z}; }

// Some device back ends print their probing to standard error. No device is an ordinary
// case that we report in one line, so that chatter is held back while a device opens.
class QuietErrors {
 public:
  // Points descriptor 2 at /dev/null until destruction. This holds for the whole process, so other
  // threads' error output is lost meanwhile. The flush lets earlier text out first.
  QuietErrors() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only if the old descriptor was saved, as it could not be put back otherwise.
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietErrors() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_;
};

// Clamps before scaling, so loud samples saturate instead of wrapping: 1.0 and 2.0 both give
// 32767, and -1.0 gives -32767.
int16_t Pcm16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

AudioOutput::AudioOutput(Log& log, const std::string& device) : log_(log) {
  ALCdevice* d = nullptr;
  {
    // The inner scope puts standard error back before the warning below is logged.
    QuietErrors quiet;
    d = alcOpenDevice(device.empty() ? nullptr : device.c_str());
  }
  if (!d) {
    log_.Warning(device.empty() ? "no sound device: everything runs as before, unheard"
                                : "no sound device '" + device + "': everything runs as before, unheard");
    return;
  }
  device_ = d;
  CreateContext(nullptr);
  if (context_) alcGetIntegerv(d, ALC_FREQUENCY, 1, &sampleRate_);
}

std::unique_ptr<AudioOutput> AudioOutput::Loopback(Log& log, int sampleRate) {
  return std::unique_ptr<AudioOutput>(new AudioOutput(log, Loop{}, sampleRate));
}

AudioOutput::AudioOutput(Log& log, Loop, int sampleRate) : log_(log) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    log_.Warning("the sound library renders no loopback device: nothing is rendered");
    return;
  }
  // Loopback functions belong to an extension, so they are looked up at run time and may come back
  // null.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  render_ = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
  ALCdevice* d = open ? open(nullptr) : nullptr;
  if (!d || !supported || !render_ || !supported(d, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    if (d) alcCloseDevice(d);
    // Render takes a null render_ as the sign to return silence.
    render_ = nullptr;
    log_.Warning("the loopback sound device cannot render stereo floats: nothing is rendered");
    return;
  }
  device_ = d;
  sampleRate_ = sampleRate;
  // Plain panning and no limiter, so what is rendered is the sum of what plays.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  CreateContext(attributes);
}

// Needs device_ to be open. On failure it closes the device and clears device_, so that the
// destructor does not close it a second time.
void AudioOutput::CreateContext(const int* attributes) {
  ALCcontext* c = alcCreateContext(Dev(device_), attributes);
  if (!c) {
    log_.Warning("the sound device would not start: everything runs as before, unheard");
    alcCloseDevice(Dev(device_));
    device_ = nullptr;
    render_ = nullptr;
    return;
  }
  context_ = c;
  // The al calls below act on the current context, so this has to come first.
  MakeCurrent();
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);  // full volume within minDistance, silent at maxDistance
  direct_ = alIsExtensionPresent("AL_SOFT_direct_channels");
}

// Goes from user to used: sources before the buffers attached to them, which OpenAL would refuse
// to delete, then the context, released before it is destroyed, then the device.
AudioOutput::~AudioOutput() {
  if (context_) {
    MakeCurrent();
    for (auto& [id, s] : streams_) {
      alSourceStop(s.source);
      alDeleteSources(1, &s.source);
    }
    for (auto& [clip, b] : buffers_)
      for (ALuint id : {b.flat, b.placed})
        if (id) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
  }
  if (device_) alcCloseDevice(Dev(device_));
}

void AudioOutput::MakeCurrent() const {
  // One current context per process: outputs of several worlds take turns.
  if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

// Returns the clip's buffer for one way of playing, converting the samples on first use. A clip
// heard both flat and placed gets two. Update has already removed outdated entries, so a cached id
// matches the present samples.
unsigned AudioOutput::BufferFor(const AudioClip& clip, bool placed) {
  auto it = buffers_.try_emplace(&clip, Buffer{Ref<const AudioClip>(&clip), clip.dataVersion()}).first;
  // A reference into the map, so the id generated below is cached by being written here.
  ALuint& id = placed ? it->second.placed : it->second.flat;
  if (id) return id;
  // Flat clips go out as stereo, a mono one on both sides at its own level; placed ones as
  // mono, which is all the panner takes.
  const auto channels = static_cast<size_t>(clip.channels());
  const size_t frames = clip.sampleCount();
  // GetData counts values, not frames, hence the product.
  const std::vector<float> data = clip.GetData(0, frames * channels);
  const size_t outChannels = placed ? 1 : 2;
  std::vector<int16_t> pcm(frames * outChannels);
  for (size_t i = 0; i < frames; ++i) {
    const float* f = &data[i * channels];
    float mix = 0;
    for (size_t c = 0; c < channels; ++c) mix += f[c];
    // The mean, not the sum, so mixing down cannot exceed the loudest channel: 0.8 and 0.2 give
    // 0.5.
    mix /= static_cast<float>(channels);
    if (placed) {
      pcm[i] = Pcm16(mix);
    } else {
      // Only two-channel clips keep their sides; any other count plays the mix on both.
      pcm[2 * i] = Pcm16(channels == 2 ? f[0] : mix);
      pcm[2 * i + 1] = Pcm16(channels == 2 ? f[1] : mix);
    }
  }
  alGenBuffers(1, &id);
  alBufferData(id, placed ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
  return id;
}

void AudioOutput::Drop(Stream& s) {
  alSourceStop(s.source);
  // OpenAL deletes a buffer only once no source holds it, and changes a source's buffer only while
  // it is not playing.
  alSourcei(s.source, AL_BUFFER, 0);
  s.buffer = 0;
  s.started = false;
}

void AudioOutput::Update(const AudioSystem& audio, const ListenerPose& listener) {
  if (!context_) return;
  MakeCurrent();
  const Vec3 at = ToDevice(listener.rotation * Vec3(0, 0, 1));
  const Vec3 up = ToDevice(listener.rotation * Vec3(0, 1, 0));
  const Vec3 pos = ToDevice(listener.position);
  const ALfloat orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
  alListenerfv(AL_ORIENTATION, orientation);

  // Buffers of clips that are gone or have new samples go, after the streams let go of them.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    const AudioClip* c = it->second.clip.tryGet();
    if (c && c->dataVersion() == it->second.version) {
      ++it;
      continue;
    }
    for (auto& [id, s] : streams_)
      if (s.clip == it->first) Drop(s);
    for (ALuint id : {it->second.flat, it->second.placed})
      if (id) alDeleteBuffers(1, &id);
    it = buffers_.erase(it);
  }

  // Streams still unmarked after the voice loop have lost their voice. Paused voices are left out
  // of voices() too, so resuming builds a new source that Follow starts at the voice's time.
  for (auto& [id, s] : streams_) s.seen = false;
  for (const AudioVoice& v : audio.voices()) {
    if (!v.clip || !v.clip->hasData()) continue;  // nothing to sound yet; the world keeps its time
    const bool placed = v.source->spatialBlend > 0;
    auto [it, fresh] = streams_.try_emplace(v.id, Stream{0, v.clip, 0, false, false});
    Stream& s = it->second;
    s.seen = true;
    if (fresh) alGenSources(1, &s.source);
    const ALuint buffer = BufferFor(*v.clip, placed);
    // True for a new stream, and also when new samples arrive or spatialBlend crosses 0 during
    // play. The source is then stopped, and Follow starts it again at the voice's time.
    if (s.buffer != buffer) {
      Drop(s);
      alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buffer));
      s.buffer = buffer;
      s.clip = v.clip;
    }
    if (placed) {
      const Vec3 p = ToDevice(v.source->node().position());
      const float ref = std::max(v.source->minDistance, 0.01f);
      alSourcei(s.source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(s.source, AL_POSITION, p.x, p.y, p.z);
      alSourcef(s.source, AL_REFERENCE_DISTANCE, ref);
      // Keeps the far limit from falling below the near one: minDistance 5 with maxDistance 2 uses
      // 5 for both.
      alSourcef(s.source, AL_MAX_DISTANCE, std::max(v.source->maxDistance, ref));
      alSourcef(s.source, AL_ROLLOFF_FACTOR, 1);
    } else {
      // Position zero relative to the listener, with no rolloff, makes a flat voice independent of
      // where anything stands.
      alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s.source, AL_POSITION, 0, 0, 0);
      alSourcef(s.source, AL_ROLLOFF_FACTOR, 0);
    }
    if (direct_) alSourcei(s.source, AL_DIRECT_CHANNELS_SOFT, placed ? AL_FALSE : AL_TRUE);
    alSourcef(s.source, AL_GAIN, v.volume);
    alSourcei(s.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    Follow(s, v, v.clip->length());
  }

  for (auto it = streams_.begin(); it != streams_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    it = streams_.erase(it);
  }
}

// Brings a source in line with its voice: holds it at pitch 0, corrects it when it has drifted too
// far, or starts it at the voice's time. seeks_ counts corrections and restarts, not first starts.
void AudioOutput::Follow(Stream& s, const AudioVoice& v, double length) {
  ALint state = AL_INITIAL;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (v.pitch <= 0) {  // held where it is
    if (state == AL_PLAYING) alSourcePause(s.source);
    return;
  }
  alSourcef(s.source, AL_PITCH, v.pitch);
  if (state == AL_PLAYING) {
    ALfloat offset = 0;
    alGetSourcef(s.source, AL_SEC_OFFSET, &offset);
    double drift = offset - v.time;
    // Takes the short way round the loop: in a 2 s clip, offset 0.01 against time 1.99 is a drift
    // of 0.02, not -1.98.
    if (v.loop && length > 0) drift = std::remainder(drift, length);
    if (std::abs(drift) > kMaxDriftSeconds) {
      alSourcef(s.source, AL_SEC_OFFSET, static_cast<ALfloat>(v.time));
      ++seeks_;
    }
    return;
  }
  // Played out a moment before the world's clock says so: the world ends it next.
  if (s.started && state == AL_STOPPED && !v.loop && length - v.time <= kMaxDriftSeconds) return;
  // The last sample frame is the furthest start allowed, since an offset past the end is an error
  // in OpenAL.
  const double last = length - 1.0 / std::max(v.clip->sampleRate(), 1);
  alSourcef(s.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::clamp(v.time, 0.0, std::max(last, 0.0))));
  alSourcePlay(s.source);
  if (s.started) ++seeks_;
  s.started = true;
}

std::vector<float> AudioOutput::Render(int frames) {
  // Two values per stereo frame, so 480 frames give 960 floats; a negative count gives an empty
  // result.
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (!render_ || !context_ || frames <= 0) return out;
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_)(Dev(device_), out.data(), frames);
  return out;
}

}  // namespace mw
