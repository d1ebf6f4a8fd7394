#pragma once
// The device's preferences (the session token among them), kept encrypted in the device's data
// folder, and the device's identifier. One per world: world.Get<DeviceData>().Open(folder).
#include <filesystem>
#include <map>
#include <string>

#include "engine/scene/world.h"

namespace mw {

class Preferences {
 public:
  Preferences() = default;
  // Reads the file; a missing, damaged or foreign one counts as empty.
  explicit Preferences(std::filesystem::path file, Log* log = nullptr);

  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  void SetString(const std::string& key, std::string value);
  void DeleteKey(const std::string& key);
  // Writes the file atomically, readable by its owner only. False when it could not.
  bool Save();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, std::string> values_;
};

class DeviceData : public WorldSystem {
 public:
  explicit DeviceData(World& w) : world_(w) {}
  // Uses `folder` (created when missing) for the preferences and the device identifier.
  void Open(const std::filesystem::path& folder);
  bool open() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }
  Preferences& prefs() { return prefs_; }
  // A random identifier made on the device's first start and kept in its data folder.
  const std::string& deviceId() const { return deviceId_; }

 private:
  World& world_;
  std::filesystem::path folder_;
  Preferences prefs_;
  std::string deviceId_;
};

}  // namespace mw
