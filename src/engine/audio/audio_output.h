#pragma once
// The output stage: sounds what AudioSystem::voices() lists, through a sound device. It
// follows the world and never decides whether a clip plays; without a device the world
// runs the same, unheard.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/scene/log.h"
#include "engine/scene/math.h"

namespace mw {

// Where the listener's head is, in world space (+Y up, +Z forward).
struct ListenerPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

class AudioOutput {
 public:
  // Playback is re-aligned to the world's clip time when the two drift apart by more than this.
  static constexpr double kMaxDriftSeconds = 0.04;

  // Opens the named device, or the system's default one. Without a device, one warning line,
  // and every call after it does nothing.
  explicit AudioOutput(Log& log, const std::string& device = {});
  // A device that renders only when asked (tests, recordings): stereo floats at `sampleRate`.
  static std::unique_ptr<AudioOutput> Loopback(Log& log, int sampleRate = 48000);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;

  bool active() const { return context_ != nullptr; }
  int sampleRate() const { return sampleRate_; }

  // Makes the device sound what `audio` lists now, heard from `listener`. Call once a frame,
  // after the world's tick.
  void Update(const AudioSystem& audio, const ListenerPose& listener);
  // Loopback only: the next `frames` of interleaved stereo (left, right).
  std::vector<float> Render(int frames);
  // Streams sounding now.
  size_t streamCount() const { return streams_.size(); }
  // Re-seeks done so far to follow the world's clip time.
  int seekCount() const { return seeks_; }

 private:
  struct Loop {};  // picks the loopback constructor
  AudioOutput(Log& log, Loop, int sampleRate);
  struct Buffer {
    Ref<const AudioClip> clip;
    uint64_t version;
    unsigned flat = 0;    // stereo, played straight to the speakers
    unsigned placed = 0;  // mono, panned by position
  };
  struct Stream {
    unsigned source;
    const AudioClip* clip;
    unsigned buffer;
    bool seen;
    bool started;  // asked to play at least once
  };
  void MakeCurrent() const;
  void CreateContext(const int* attributes);
  unsigned BufferFor(const AudioClip& clip, bool placed);
  void Drop(Stream& s);
  void Follow(Stream& s, const AudioVoice& v, double length);

  Log& log_;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  void* render_ = nullptr;   // the loopback device's render function
  int sampleRate_ = 0;
  bool direct_ = false;  // stereo buffers can bypass the panner
  std::map<const AudioClip*, Buffer> buffers_;
  std::map<uint64_t, Stream> streams_;  // by voice id
  int seeks_ = 0;
};

}  // namespace mw
