#pragma once
// Sound files and the clip cache on disk: reading WAV, Ogg and FLAC, writing WAV, and the
// loader that gives clips their samples on worker threads while the main thread goes on.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/clip_cache.h"
#include "engine/scene/log.h"

namespace mw {

struct SoundData {
  std::vector<float> samples;  // interleaved
  int channels = 1;
  int sampleRate = 0;
  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / channels / sampleRate : 0.0; }
};

// The whole file as floats. On failure, nothing, and `error` is one line naming the file and
// saying what to do about it.
std::optional<SoundData> ReadSoundFile(const std::filesystem::path& path, std::string* error);
// Frames of a sound file, read from its header only; -1 when it cannot be read.
double SoundFileSeconds(const std::filesystem::path& path);
// 16-bit WAV, written beside the target and renamed into place, so that a reader never sees
// half a file.
bool WriteWav(const std::filesystem::path& path, const SoundData& sound, std::string* error);

// Where the build step leaves clips for a program: `clips/` beside the folder of the
// running executable (build/<preset>/clips for build/<preset>/bin/millwright).
std::filesystem::path DefaultClipFolder();

// Gives clips their samples: sound files from the content folder, spoken lines and effects
// from the clip cache (an effect missing from it is synthesised instead). A clip that
// declares a length is padded with silence up to it. Reading happens on worker threads;
// Poll, on the main thread, puts the samples on the clips that still exist.
class ClipLoader {
 public:
  struct Folders {
    std::filesystem::path content;
    std::filesystem::path cache;
  };
  ClipLoader(Log& log, Folders folders, int threads = 2);
  ~ClipLoader();
  ClipLoader(const ClipLoader&) = delete;

  void Request(AudioClip& clip);
  // Applies what is ready and logs what went wrong, one line per clip; true once nothing is
  // pending. Spoken lines missing from the cache stay without samples, timed by their
  // estimate, and are reported together in one warning.
  bool Poll();
  // Waits for every request, then polls (for tools and tests; the player polls per frame).
  void Finish();
  size_t pending() const { return refs_.size(); }

 private:
  struct Job {
    uint64_t id;
    ClipOrigin origin;
    std::filesystem::path path;
    std::string name;
    double minSeconds;
    EffectKind kind;
    float pitch, length, volume;
  };
  struct Result {
    uint64_t id;
    std::optional<SoundData> sound;
    std::string error;
    bool unbuilt = false;
  };
  void Work();
  static Result Load(const Job& job);

  Log& log_;
  Folders folders_;
  std::map<uint64_t, Ref<AudioClip>> refs_;  // main thread only
  uint64_t nextId_ = 0;
  int unbuilt_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mw
