/*
 * Checks what the device's data leaves on disk and what a later run makes of it. Each run is a
 * World whose DeviceData is opened on a scratch folder, and a second World on the same folder
 * plays the next start. Nothing but the folder links the two.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/device/preferences.h"

namespace mw {
namespace {

// Clears what an earlier run left but does not create the folder. The process id keeps test
// processes running at the same time apart.
std::filesystem::path Scratch(const char* name) {
  auto p = std::filesystem::temp_directory_path() / ("mw-prefs-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  return p;
}

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Preferences, KeptEncryptedOwnerOnlyAndRoundTrip) {
  auto dir = Scratch("roundtrip");
  {
    // The block ends this world before the file is looked at, so the values below can only come
    // from disk.
    World w;
    auto& d = w.Get<DeviceData>();
    d.Open(dir);
    d.prefs().SetString("token", "eyJhbGciOi.secret-token");
    d.prefs().SetString("module", "7");
    ASSERT_TRUE(d.prefs().Save());
  }
  std::string raw = Bytes(dir / "preferences");
  // Neither the value nor its key may be readable in the file.
  EXPECT_EQ(raw.find("secret-token"), std::string::npos);
  EXPECT_EQ(raw.find("token"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat((dir / "preferences").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  World w;
  auto& d = w.Get<DeviceData>();
  d.Open(dir);
  EXPECT_EQ(d.prefs().GetString("token"), "eyJhbGciOi.secret-token");
  EXPECT_EQ(d.prefs().GetString("module"), "7");
  std::filesystem::remove_all(dir);
}

TEST(Preferences, DamagedOrForeignFilesCountAsEmpty) {
  auto dir = Scratch("damaged");
  {
    World w;
    auto& d = w.Get<DeviceData>();
    d.Open(dir);
    d.prefs().SetString("token", "abc");
    d.prefs().Save();
  }
  std::string good = Bytes(dir / "preferences");
  std::string flipped = good;
  // One changed bit near the end, with the length kept, is enough for the file to be rejected.
  flipped[flipped.size() - 3] ^= 0x40;
  // Has the same length as the good file and begins with MWP1, but the rest is filler.
  std::string foreign = "MWP1" + std::string(good.size() - 4, '\x11');
  for (const std::string& bad : {flipped, foreign, std::string("MWP1"), std::string("{\"token\":\"abc\"}")}) {
    std::ofstream(dir / "preferences", std::ios::binary | std::ios::trunc) << bad;
    World w;
    Log::SetDefaultEcho(false);
    auto& d = w.Get<DeviceData>();
    d.Open(dir);
    EXPECT_FALSE(d.prefs().HasKey("token"));
    EXPECT_TRUE(w.log().Contains("the device's preferences could not be read; starting with none"));
  }
  std::filesystem::remove_all(dir);
}

TEST(Preferences, TheDeviceIdentifierIsMadeOnceAndKept) {
  auto dir = Scratch("id");
  std::string first;
  {
    World w;
    w.Get<DeviceData>().Open(dir);
    first = w.Get<DeviceData>().deviceId();
  }
  World w;
  w.Get<DeviceData>().Open(dir);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(w.Get<DeviceData>().deviceId(), first);
  World other;
  // A different folder gets a different identifier, so it belongs to the stored data, not to the
  // machine.
  other.Get<DeviceData>().Open(Scratch("id2"));
  EXPECT_NE(other.Get<DeviceData>().deviceId(), first);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(Scratch("id2"));
}

}  // namespace
}  // namespace mw
