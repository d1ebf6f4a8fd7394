#pragma once
// The build step for clips: finds the clips that content declares, synthesises each spoken
// line and described effect that the cache lacks (in parallel), and checks sound files.
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/clip_cache.h"

namespace mw {

struct DeclaredClip {
  std::string where;  // file:line
  std::unique_ptr<AudioClip> clip;
};

// Every clip in one YAML document: a map whose `type` (or tag) is AudioClip, or the map
// under an `AudioClip:` key, wherever it sits. Keys that are not clip fields are left to the
// content loader; a wrong value is an error `file:line: what is wrong`.
void FindClipsIn(const YAML::Node& doc, const std::string& file, std::vector<DeclaredClip>& out,
                 std::vector<std::string>& errors);
// The clips of every .yaml file below `folder`, in path order.
std::vector<DeclaredClip> FindDeclaredClips(const std::filesystem::path& folder, std::vector<std::string>& errors);

// Speaks `text` into a WAV file with the voice's program. The program is started directly,
// never through a shell, and reads the text from a file, so no text is taken as a command
// or an option. Empty on success, else one line saying what went wrong.
std::string SynthesizeSpeech(const SpeechVoiceInfo& voice, std::string_view text, const std::filesystem::path& wav);

// Runs a program with these arguments and waits for it; -1 if it could not be started.
// Its standard error, when asked for, is returned in `errorText`.
int RunProgram(const std::vector<std::string>& argv, std::string* errorText = nullptr);

struct ClipBuildOptions {
  std::filesystem::path content;  // sound files are checked relative to it
  std::filesystem::path cache;
  int jobs = 0;  // parallel syntheses; 0: one per core
};

struct ClipBuildReport {
  int spoken = 0;   // lines synthesised now
  int effects = 0;  // effects synthesised now
  int cached = 0;   // distinct clips already in the cache
  int files = 0;    // sound files checked
  double seconds = 0;
  std::vector<std::string> errors;    // one line each; the build fails
  std::vector<std::string> warnings;  // one line each (a line longer than its declared length)
};

// Makes what the cache lacks for `clips`; equal lines and effects are made once.
ClipBuildReport BuildClips(const std::vector<DeclaredClip>& clips, const ClipBuildOptions& options);

}  // namespace mw
