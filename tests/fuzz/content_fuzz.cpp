// Fuzz target for the content reader: a scene, a template file and an asset file made of any
// bytes must be read, expanded and checked or refused with errors, never crash, loop or leak.
// The input holds the three files one after the other, each ended by a line "#~~~" (a YAML
// comment, so that a real file stays valid): the scene, then templates/fuzz.yaml, then
// assets/fuzz.yaml. Component types are those the player knows.
//   build/<preset>/bin/content_fuzz [corpus folder]
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/content/content_check.h"

namespace {

namespace fs = std::filesystem;

// The run's own folder, made on first use and removed when the run ends.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("content-fuzz-" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(path);
    for (const char* sub : {"scenes", "templates", "assets"}) fs::create_directories(path / sub);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Root() {
  static const Folder folder;
  return folder.path;
}

void Write(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(bytes), size);
  static const char* const files[] = {"scenes/fuzz.yaml", "templates/fuzz.yaml", "assets/fuzz.yaml"};
  constexpr std::string_view end = "\n#~~~\n";
  for (const char* file : files) {
    const size_t at = rest.find(end);
    Write(Root() / file, rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + end.size());
  }
  (void)mw::CheckContent(Root());
  return 0;
}
