// clip-build CONTENT [CACHE] [--jobs N]: makes the spoken lines and effects that the content
// declares and the cache lacks, and checks its sound files. Exit status 1 on any error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/clip_builder.h"
#include "engine/audio/clip_files.h"

// The first free argument is the content folder and the second the cache; a third is a usage
// error. --jobs may stand anywhere among them.
int main(int argc, char** argv) {
  std::string content, cache;
  int jobs = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // atoi turns text that is no number into 0, the same value as leaving --jobs out.
    if (a == "--jobs" && i + 1 < argc)
      jobs = std::atoi(argv[++i]);
    else if (content.empty())
      content = a;
    else if (cache.empty())
      cache = a;
    else
      usage = true;
  }
  if (usage || content.empty()) {
    std::fprintf(stderr, "usage: clip-build CONTENT [CACHE] [--jobs N]\n");
    return 2;
  }
  mw::ClipBuildOptions options{content, cache.empty() ? mw::DefaultClipFolder() : std::filesystem::path(cache), jobs};

  // Errors in the declarations do not stop the run: the clips that were found are still built, and
  // the errors of both steps are printed together and make the exit status 1. Warnings leave the
  // status alone.
  std::vector<std::string> errors;
  const auto clips = mw::FindDeclaredClips(content, errors);
  const mw::ClipBuildReport report = mw::BuildClips(clips, options);
  errors.insert(errors.end(), report.errors.begin(), report.errors.end());
  for (const auto& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  // Picks the noun by number: 1 gives "1 line", while 0 and 2 give "0 lines" and "2 lines".
  auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  std::printf("clips: made %s and %s; %s already made; %s checked (%.2f s) in %s\n",
              count(report.spoken, "line", "lines").c_str(), count(report.effects, "effect", "effects").c_str(),
              count(report.cached, "clip", "clips").c_str(), count(report.files, "sound file", "sound files").c_str(),
              report.seconds, options.cache.c_str());
  return errors.empty() ? 0 : 1;
}
