/*
 * Fills the clip cache before the program needs it. BuildClips sorts the declared clips by origin,
 * checks sound files by reading them, and groups speech and effects by cache name so that equal
 * ones become one job. Worker threads then take the jobs the cache lacks: effects are computed
 * in-process, while speech goes through SynthesizeSpeech, which runs an external program and
 * levels its output. The workers share one report under a mutex. Once they have joined, the length
 * of each cached file is compared with what its clips declare.
 */
#include "engine/audio/clip_builder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/clip_files.h"
#include "engine/audio/effect_synth.h"

extern char** environ;

namespace mw {

namespace fs = std::filesystem;

namespace {
constexpr double kSpeechFadeSeconds = 0.003;  // so that a line never starts or ends with a click

std::string Unique() {
  // The process id keeps two builds apart, and the counter keeps the threads of one build apart.
  static std::atomic<int> counter{0};
  return fmt::format("{}-{}", getpid(), ++counter);
}

// Level and fades: the two programs speak at levels of their own, and a clip must not click.
void Finish(SoundData& s) {
  double peak = 0, sum = 0;
  for (float v : s.samples) {
    peak = std::max(peak, static_cast<double>(std::abs(v)));
    sum += static_cast<double>(v) * v;
  }
  const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(s.samples.size(), 1)));
  // The gain aims at the loudness target but is held down where the loudest sample would pass
  // kClipPeak. Silence has an rms of 0, so it takes gain 1 and avoids the division.
  const auto gain = static_cast<float>(peak > 0 ? std::min(kLineLoudness / rms, kClipPeak / peak) : 1.0);
  const auto ch = static_cast<size_t>(s.channels);
  const size_t frames = s.samples.size() / ch;
  // Half the length is the limit, so the two fades of a very short sound do not overlap. At 16000
  // Hz the fade is 48 frames.
  const auto fade = std::min(frames / 2, static_cast<size_t>(kSpeechFadeSeconds * s.sampleRate));
  for (size_t i = 0; i < frames; ++i) {
    // Distance to the nearer end, so one ramp serves both fades: with a 48-frame fade, the first
    // and last frames get weight 0 and frame 24 gets 0.5.
    const size_t edge = std::min(i, frames - 1 - i);
    const float w = edge < fade ? static_cast<float>(edge) / static_cast<float>(fade) : 1.0f;
    for (size_t c = 0; c < ch; ++c) s.samples[i * ch + c] *= gain * w;
  }
}
}  // namespace

// Reads the child's standard error to its end before waiting for it. In the other order, a child
// that fills the pipe would block on writing while this thread blocks on its exit.
int RunProgram(const std::vector<std::string>& argv, std::string* errorText) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow from argv, which outlives the call; the list must end with a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int errPipe[2];
  // Close-on-exec matters because several workers spawn at once: a child that inherited another's
  // write end would hold that pipe open and delay its end of file. The copy made as descriptor 2
  // does stay open in the child.
  if (pipe2(errPipe, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write end must go, or the read loop below would never see end of file.
  close(errPipe[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Past the limit the output is still read but dropped, so a talkative child does not stall on
    // a full pipe.
    if (text.size() < 4096) text.append(buf, static_cast<size_t>(n));
  }
  close(errPipe[0]);
  // No child exists after a failed spawn, so there is nothing to wait for.
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (errorText) *errorText = std::move(text);
  // A child ended by a signal reports 128 plus its number, as shells do: signal 9 gives 137.
  // Results from a started program are thus never negative, which leaves -1 for a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string SynthesizeSpeech(const SpeechVoiceInfo& voice, std::string_view text, const fs::path& wav) {
  // An absolute path begins with a slash, so the program cannot read it as an option, and it does
  // not depend on the working directory.
  const fs::path out = fs::absolute(wav);
  const std::string tag = Unique();
  // Both scratch files carry the tag, so parallel syntheses do not write over each other, and
  // neither has the name that the cache looks for.
  const fs::path textFile = fs::path(out).concat(".text-" + tag);
  const fs::path rawFile = fs::path(out).concat(".raw-" + tag + ".wav");
  auto cleanup = [&] {
    // Errors are dropped on purpose: the raw file may not exist if the program failed early.
    std::error_code ec;
    fs::remove(textFile, ec);
    fs::remove(rawFile, ec);
  };
  {
    std::ofstream f(textFile, std::ios::binary);
    f << text << '\n';
    if (!f)
      return fmt::format("{}: cannot write the line to speak; check that the folder is writable", textFile.string());
  }
  std::vector<std::string> argv;
  if (voice.program == "flite")
    argv = {"flite", "-voice", std::string(voice.engineVoice), "-f", textFile.string(), "-o", rawFile.string()};
  else
    argv = {"espeak-ng", "-v", std::string(voice.engineVoice), "-f", textFile.string(), "-w", rawFile.string()};
  std::string stderrText;
  const int rc = RunProgram(argv, &stderrText);
  std::string error;
  if (rc != 0) {
    cleanup();
    if (rc < 0) return fmt::format("cannot start {}; install it (scripts/install-deps)", voice.program);
    // Each report entry is one line, so the program's message loses its line breaks and is cut to
    // 200 characters.
    stderrText.erase(std::remove(stderrText.begin(), stderrText.end(), '\n'), stderrText.end());
    return fmt::format("{} failed with status {}: {}", voice.program, rc, stderrText.substr(0, 200));
  }
  auto sound = ReadSoundFile(rawFile, &error);
  if (!sound) {
    cleanup();
    return fmt::format("{} left no readable sound: {}", voice.program, error);
  }
  // Works on the sound in memory, so only the levelled and faded version reaches the final name.
  Finish(*sound);
  const bool ok = WriteWav(out, *sound, &error);
  cleanup();
  return ok ? std::string() : error;
}

ClipBuildReport BuildClips(const std::vector<DeclaredClip>& clips, const ClipBuildOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  ClipBuildReport report;
  std::error_code ec;
  fs::create_directories(options.cache, ec);
  if (ec) {
    report.errors.push_back(fmt::format("{}: cannot make the clip cache folder ({}); check its parent's permissions",
                                        options.cache.string(), ec.message()));
    return report;
  }

  // One job per distinct cache file; the clips that share it are kept for the length check.
  struct Job {
    std::string name;
    const AudioClip* clip;
    std::vector<const DeclaredClip*> users;
  };
  std::map<std::string, Job> distinct;
  for (const auto& d : clips) {
    const AudioClip& c = *d.clip;
    switch (OriginOf(c)) {
      case ClipOrigin::File: {
        ++report.files;
        std::string error;
        // The decoded samples are thrown away; reading the whole file is the check.
        if (!ReadSoundFile(options.content / c.file, &error)) report.errors.push_back(d.where + ": " + error);
        break;
      }
      case ClipOrigin::Speech:
      case ClipOrigin::Effect: {
        const std::string name = CachedClipName(c);
        // The first clip with this name supplies the job's content, and later ones only join its
        // users. Two clips with the same voice and text but different declared lengths share one
        // file, because the length is not part of a speech name.
        auto& job = distinct.try_emplace(name, Job{name, &c, {}}).first->second;
        job.users.push_back(&d);
        break;
      }
      case ClipOrigin::None:
        break;
    }
  }
  // Pointers into the map stay valid because its nodes do not move and nothing is inserted from
  // here on.
  std::vector<Job*> todo;
  for (auto& [name, job] : distinct) {
    if (fs::exists(options.cache / name, ec))
      ++report.cached;
    else
      todo.push_back(&job);
  }

  std::mutex mutex;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Taking the index and advancing it is one atomic step, so no two workers get the same job.
    // Each worker stops at its first index past the end.
    for (size_t i; (i = next++) < todo.size();) {
      const Job& job = *todo[i];
      const fs::path path = options.cache / job.name;
      std::string error;
      const bool speech = OriginOf(*job.clip) == ClipOrigin::Speech;
      if (speech)
        error = SynthesizeSpeech(VoiceInfo(job.clip->voice), job.clip->text, path);
      else
        WriteWav(path, {SynthesizeEffect(job.clip->effect), 1, kEffectSampleRate}, &error);
      // Taken only after the synthesis, so the slow work runs in parallel and just the reporting
      // is serial.
      std::lock_guard lock(mutex);
      if (!error.empty())
        report.errors.push_back(job.users.front()->where + ": " + error);
      else
        ++(speech ? report.spoken : report.effects);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than jobs: 3 jobs on 8 cores start 3 threads, and a fully cached build starts
  // none.
  const size_t threads = std::min(todo.size(), static_cast<size_t>(options.jobs > 0 ? options.jobs : cores));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t i = 0; i < threads; ++i) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  // Steps wait on declared lengths: a line that outlasts its own would be cut off.
  for (auto& [name, job] : distinct) {
    // Files that were already cached are measured too, since a declared length can change without
    // changing the file name. A job that failed yields -1 here and so raises no length warning.
    const double seconds = SoundFileSeconds(options.cache / name);
    for (const auto* d : job.users) {
      const double declared = d->clip->declaredLength();
      const char* what = OriginOf(*d->clip) == ClipOrigin::Speech ? "line" : "effect";
      if (declared > 0 && seconds > declared + 1e-3)
        report.warnings.push_back(
            fmt::format("{}: the {} lasts {:.2f} s, longer than its declared length {:.2f} s; raise the length or "
                        "shorten the {}",
                        d->where, what, seconds, declared, what));
    }
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

}  // namespace mw
