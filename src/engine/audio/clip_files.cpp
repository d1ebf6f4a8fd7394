/*
 * Reads and writes sound files and loads clips in the background. ClipLoader::Request queues a job
 * holding copies of the clip's fields, worker threads turn jobs into results through Load, and
 * Poll hands the finished samples to the clips on the caller's thread. The mutex guards the job
 * queue, the results and the stop flag. The pending references and counters are used without it,
 * so Request, Poll and Finish belong on one thread.
 */
#include "engine/audio/clip_files.h"

#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/effect_synth.h"

namespace mw {

namespace fs = std::filesystem;

namespace {
// Makes a library message fit inside a sentence: "Bad header.\n" becomes "Bad header".
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}
}  // namespace

std::optional<SoundData> ReadSoundFile(const fs::path& path, std::string* error) {
  auto fail = [&](std::string what) {
    if (error) *error = fmt::format("{}: {}", path.string(), what);
    return std::nullopt;
  };
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return fail("no such sound file; check the clip's file field, which is relative to the content folder");
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f)
    return fail(fmt::format("cannot read this sound file ({}); save it as WAV, Ogg Vorbis or FLAC",
                            OneLine(sf_strerror(nullptr))));
  SoundData out;
  out.channels = info.channels;
  out.sampleRate = info.samplerate;
  out.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
  sf_close(f);
  // The header's frame count is only a claim, so the buffer is cut to what was decoded. A negative
  // count becomes 0 and is reported below as a file without samples.
  out.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
  if (out.samples.empty() || info.channels <= 0 || info.samplerate <= 0)
    return fail("the sound file holds no samples; export it again from the original");
  return out;
}

// Takes the length from the header without decoding samples; -1 means unreadable, which callers
// can tell from an empty sound's 0.
double SoundFileSeconds(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : -1;
}

bool WriteWav(const fs::path& path, const SoundData& sound, std::string* error) {
  // Written beside the target under a temporary name and renamed when complete. The build and the
  // loader take an existing cache file as finished, so a half-written one must not appear under
  // the final name.
  const fs::path tmp = fs::path(path).concat(
      fmt::format(".part-{}-{}", getpid(), std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xffffff));
  SF_INFO info{};
  info.channels = sound.channels;
  info.samplerate = sound.sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) {
    if (error)
      *error = fmt::format("{}: cannot write ({}); check that the folder is writable", path.string(),
                           OneLine(sf_strerror(nullptr)));
    return false;
  }
  // Samples beyond full scale are held at the 16-bit limit; without this they could wrap round to
  // the opposite sign and crackle.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto frames = static_cast<sf_count_t>(sound.samples.size() / static_cast<size_t>(sound.channels));
  const bool ok = sf_writef_float(f, sound.samples.data(), frames) == frames;
  // Closing completes the WAV header, so it has to come before the rename.
  sf_close(f);
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    if (error)
      *error = fmt::format("{}: cannot write; check the free space and that the folder is writable", path.string());
    return false;
  }
  return true;
}

fs::path DefaultClipFolder() {
  std::error_code ec;
  // Found from the program's own place, not the working directory: /opt/game/bin/run gives
  // /opt/game/clips. If the link cannot be read, a relative "clips" is used.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "clips";
  return (exe.parent_path().parent_path() / "clips").lexically_normal();
}

// ---- loader ----

ClipLoader::ClipLoader(Log& log, Folders folders, int threads) : log_(log), folders_(std::move(folders)) {
  // At least one worker is started even for a count of 0, or queued jobs would never be done and
  // Finish would wait for ever.
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
}

ClipLoader::~ClipLoader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up.
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  // A load in progress runs to its end first; queued jobs were dropped above. The workers use this
  // object's members, so they must be gone before those are destroyed.
  for (auto& t : threads_) t.join();
}

void ClipLoader::Request(AudioClip& clip) {
  const ClipOrigin origin = OriginOf(clip);
  fs::path path;
  if (origin == ClipOrigin::File)
    path = folders_.content / clip.file;
  else if (origin != ClipOrigin::None)
    path = folders_.cache / CachedClipName(clip);
  else
    return;
  const uint64_t id = ++nextId_;
  // Stored before the job is queued, and it stays on this side: workers know the clip only by its
  // id.
  refs_[id] = Ref<AudioClip>(&clip);
  {
    std::lock_guard lock(mutex_);
    // The fields are copied so that a worker does not read a clip the caller may be changing.
    jobs_.push_back({id, origin, std::move(path), clip.assetName, clip.declaredLength(), clip.effect.kind,
                     clip.effect.pitch, clip.effect.length, clip.effect.volume});
  }
  wake_.notify_one();
}

ClipLoader::Result ClipLoader::Load(const Job& job) {
  Result r{job.id, std::nullopt, {}, false};
  std::error_code ec;
  // An effect missing from the cache is computed here and kept in memory only. Missing speech is
  // just marked as unbuilt, since making it needs an external program.
  if (job.origin == ClipOrigin::Effect && !fs::exists(job.path, ec)) {
    SoundEffect e;
    e.kind = job.kind;
    e.pitch = job.pitch;
    e.length = job.length;
    e.volume = job.volume;
    r.sound = SoundData{SynthesizeEffect(e), 1, kEffectSampleRate};
  } else if (job.origin == ClipOrigin::Speech && !fs::exists(job.path, ec)) {
    r.unbuilt = true;
    return r;
  } else {
    r.sound = ReadSoundFile(job.path, &r.error);
    if (!r.sound) {
      if (job.origin != ClipOrigin::File) r.error += " (a damaged cache file: delete it and build again)";
      r.error = fmt::format("clip '{}': {}", job.name, r.error);
      return r;
    }
  }
  // A declared length is the least the clip lasts: steps wait on it.
  auto& s = *r.sound;
  // The shortfall is filled with silence: a 2 s minimum at 22050 Hz is 44100 frames, so a sound of
  // 30000 frames gains 14100. A longer sound is not cut.
  const auto minFrames = static_cast<size_t>(std::llround(job.minSeconds * s.sampleRate));
  if (s.samples.size() < minFrames * static_cast<size_t>(s.channels))
    s.samples.resize(minFrames * static_cast<size_t>(s.channels), 0.0f);
  return r;
}

void ClipLoader::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so other workers can take jobs and the caller can add or collect
    // meanwhile.
    Result r = Load(job);
    {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(r));
    }
    done_.notify_all();
  }
}

bool ClipLoader::Poll() {
  std::vector<Result> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short; the clips and the log are then touched without holding up the
    // workers.
    ready.swap(results_);
  }
  for (auto& r : ready) {
    auto it = refs_.find(r.id);
    if (it == refs_.end()) continue;
    // The clip may have gone while its job ran; its result is then dropped, but the entry is still
    // erased so that the wait can end.
    if (AudioClip* clip = it->second.tryGet()) {
      if (r.sound) clip->SetData(std::move(r.sound->samples), r.sound->channels, r.sound->sampleRate);
      if (!r.error.empty()) log_.Error(r.error);
      if (r.unbuilt) ++unbuilt_;
    }
    refs_.erase(it);
  }
  // Held back until nothing is pending, so a batch with many unbuilt lines gives one warning with
  // the total. The count then starts again for the next batch.
  if (refs_.empty() && unbuilt_ > 0) {
    log_.Warning(fmt::format(
        "{} spoken line{} not in the clip cache {}, so {} silent and timed by estimate; build the clips (clip-build)",
        unbuilt_, unbuilt_ == 1 ? " is" : "s are", folders_.cache.string(), unbuilt_ == 1 ? "it is" : "they are"));
    unbuilt_ = 0;
  }
  return refs_.empty();
}

void ClipLoader::Finish() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Each job yields one result, including failed and unbuilt ones, so the results catch up
      // with the pending references. With nothing pending this passes at once.
      done_.wait(lock, [&] { return results_.size() >= refs_.size(); });
    }
    if (Poll()) return;
  }
}

}  // namespace mw
