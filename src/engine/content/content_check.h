#pragma once
// Checks a content folder the way the player would load it: every scene, every template on its
// own, and the asset library, into a scratch world without running frames or hooks.
#include <filesystem>
#include <string>
#include <vector>

namespace mw {

struct CheckReport {
  std::vector<std::string> errors;  // `file:line: what is wrong`, files relative to the folder
  int scenes = 0, templateFiles = 0, assetFiles = 0;
  std::string Summary() const;
};

CheckReport CheckContent(const std::filesystem::path& dir);

}  // namespace mw
