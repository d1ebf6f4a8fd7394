/*
 * Keeps string preferences in an encrypted file and a random device identifier in a plain one
 * beside it. DeviceData::Open must come first: it sets the folder, loads the preferences and reads
 * or creates the identifier. Changes stay in memory until Save writes the whole map anew. The file
 * is the magic, a nonce, then libsodium's authentication tag and the encrypted JSON.
 */
#include "engine/device/preferences.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device_key.h"  // generated per build tree

namespace mw {

namespace {
constexpr char kMagic[4] = {'M', 'W', 'P', '1'};

const unsigned char* Key() {
  static unsigned char key[crypto_secretbox_KEYBYTES];
  // Runs once per process, so a failure lasts until restart; loading then gives no preferences and
  // Save returns false. The text must decode to exactly 32 bytes, which is 64 hex digits.
  static bool ready = [] {
    if (sodium_init() < 0) return false;
    const char* hex = kDevicePrefsKey;
    size_t len = 0;
    return sodium_hex2bin(key, sizeof key, hex, std::strlen(hex), nullptr, &len, nullptr) == 0 && len == sizeof key;
  }();
  return ready ? key : nullptr;
}

// A file that cannot be opened reads as empty, which Open relies on to notice a missing
// identifier.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes next to the target and renames over it, so a crash leaves the old file or the new.
bool WriteAtomically(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::path tmp = p;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  size_t off = 0;
  while (off < bytes.size()) {
    // A write may take only part of the data, so the loop goes on from the offset reached.
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace

Preferences::Preferences(std::filesystem::path file, Log* log) : file_(std::move(file)), log_(log) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::string raw = ReadAll(file_);
  const unsigned char* key = Key();
  const size_t head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
  bool ok = key && raw.size() >= head + crypto_secretbox_MACBYTES && raw.compare(0, 4, kMagic, 4) == 0;
  std::string plain;
  if (ok) {
    // For a 53-byte file the head is 4 + 24 = 28 and the tag 16, leaving 9 bytes of text. The size
    // check above keeps this subtraction from wrapping.
    plain.resize(raw.size() - head - crypto_secretbox_MACBYTES);
    auto* nonce = reinterpret_cast<const unsigned char*>(raw.data() + sizeof kMagic);
    auto* box = reinterpret_cast<const unsigned char*>(raw.data() + head);
    ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, raw.size() - head, nonce,
                                    key) == 0;
  }
  if (ok) {
    // Parsing without exceptions gives a discarded value for bad JSON, which then fails the object
    // test.
    auto j = nlohmann::json::parse(plain, nullptr, false);
    ok = j.is_object();
    if (ok)
      for (auto& [k, v] : j.items())
        if (v.is_string()) values_[k] = v.get<std::string>();
  }
  if (!ok) {
    values_.clear();
    if (log_) log_->Warning("the device's preferences could not be read; starting with none");
  }
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}
void Preferences::SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
void Preferences::DeleteKey(const std::string& key) { values_.erase(key); }

bool Preferences::Save() {
  const unsigned char* key = Key();
  if (file_.empty() || !key) return false;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string plain = j.dump();
  std::string out(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + sizeof kMagic);
  // Each save needs a new nonce, since using one twice with the same key would break the
  // encryption's secrecy.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key);
  // Wipes the serialised text before its memory is released.
  sodium_memzero(plain.data(), plain.size());
  bool ok = WriteAtomically(file_, out);
  if (!ok && log_) log_->Error("the device's preferences could not be saved in " + file_.parent_path().string());
  return ok;
}

void DeviceData::Open(const std::filesystem::path& folder) {
  folder_ = folder;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  prefs_ = Preferences(folder_ / "preferences", &world_.log());
  std::filesystem::path idFile = folder_ / "device-id";
  deviceId_ = ReadAll(idFile);
  while (!deviceId_.empty() && (deviceId_.back() == '\n' || deviceId_.back() == '\r')) deviceId_.pop_back();
  // A missing or wrongly sized identifier is replaced: 16 random bytes make 32 hex digits, and the
  // buffer's 33rd place holds the terminator. If writing fails, the new one still serves this run.
  if (deviceId_.size() != 32) {
    unsigned char raw[16];
    if (sodium_init() >= 0) randombytes_buf(raw, sizeof raw);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    deviceId_ = hex;
    if (!WriteAtomically(idFile, deviceId_ + "\n"))
      world_.log().Warning("the device identifier could not be kept in " + folder_.string());
  }
}

}  // namespace mw
