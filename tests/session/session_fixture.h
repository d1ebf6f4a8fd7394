#pragma once
// A local platform on a free loopback port with accounts of its own, and device worlds that
// log in against it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/device/http.h"
#include "engine/device/preferences.h"
#include "engine/scene/world.h"
#include "programs/local_platform/local_platform.h"
#include "session/cms_store.h"
#include "session/evaluation_workflow.h"
#include "session/platform.h"

namespace mw::test {

inline std::filesystem::path Scratch(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("mw-session-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// The test accounts' secrets; every log line is searched for them.
struct Secrets {
  static constexpr const char* kTrainerPassword = "ana-Pw-Secret";
  static constexpr const char* kTrainerPin = "4711";
  static constexpr const char* kTraineePassword = "ben-Pw-Secret";
  static constexpr const char* kTraineePin = "8086";
};

// Where `secret` shows in `text` as itself: not where it is only part of a longer run of digits
// or of letters (a PIN inside a port number or a time of day); npos where it shows nowhere.
inline size_t SecretAt(const std::string& text, const std::string& secret) {
  const auto kind = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isdigit(u) ? 1 : std::isalpha(u) ? 2 : 0;
  };
  if (secret.empty()) return std::string::npos;
  const int first = kind(secret.front()), last = kind(secret.back());
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) {
    const bool runsOnBefore = at > 0 && first != 0 && kind(text[at - 1]) == first;
    const size_t end = at + secret.size();
    const bool runsOnAfter = end < text.size() && last != 0 && kind(text[end]) == last;
    if (!runsOnBefore && !runsOnAfter) return at;
  }
  return std::string::npos;
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Gives a device folder an identifier of letters only. The identifier is logged and sent in
// paths, and the tests search both for the secrets, which are digits: a random hex identifier
// holds a given four-digit PIN now and then.
inline void LetterDeviceId(const std::filesystem::path& folder) {
  const auto file = folder / "device-id";
  if (std::filesystem::exists(file)) return;
  std::random_device random;
  std::string id;
  for (int i = 0; i < 32; ++i) id += static_cast<char>('a' + random() % 26);
  WriteText(file, id + "\n");
}

// A platform whose content folder holds two accounts (ana: trainer, ben: trainee) and one
// module's texts. Its clock stands still at the system's time of its start, `later` seconds on.
struct LocalPlatformFixture {
  std::filesystem::path root;
  std::filesystem::path data;
  std::atomic<int64_t> later{0};
  std::unique_ptr<local_platform::Server> server;

  explicit LocalPlatformFixture(const std::string& name, local_platform::Limits limits = {})
      : root(Scratch(name)), data(root / "platform-data") {
    using local_platform::HashSecret;
    WriteText(root / "content/platform/accounts.yaml",
              "accounts:\n"
              "  - {userName: ana, roles: trainer, id: u1, password: \"" +
                  HashSecret(Secrets::kTrainerPassword) + "\", pin: \"" + HashSecret(Secrets::kTrainerPin) +
                  "\"}\n"
                  "  - {userName: ben, roles: trainee, id: u2, password: \"" +
                  HashSecret(Secrets::kTraineePassword) + "\", pin: \"" + HashSecret(Secrets::kTraineePin) + "\"}\n");
    WriteText(root / "content/platform/modules/m3.yaml",
              "client: Vandry\nmodule: 3\nsteps:\n"
              "  - {step: 0, texts: [Intro zero, Do zero, Note zero]}\n"
              "  - {step: 1, texts: [Intro one, Do one]}\n");
    using namespace std::chrono;
    const int64_t start = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    limits.clock = [this, start] { return start + later.load(); };
    server = std::make_unique<local_platform::Server>(local_platform::LoadData(root / "content"), data, limits);
    EXPECT_TRUE(server->Start(0));
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server->port()); }
};

// One device: its world, its data folder, and the session object (QorvApi, CmsStore below,
// Platform).
struct Device {
  std::filesystem::path folder;
  World w;
  World::Scope scope{w};
  QorvApi* api = nullptr;
  CmsStore* cms = nullptr;
  Platform* platform = nullptr;

  Device(const std::filesystem::path& dataFolder, const std::string& base) : folder(dataFolder) {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    LetterDeviceId(folder);
    w.Get<DeviceData>().Open(folder);
    Node* session = w.CreateNode("Session");
    api = session->AddComponent<QorvApi>();
    api->baseUrl = base;
    cms = w.CreateNode("Content", session)->AddComponent<CmsStore>();
    platform = session->AddComponent<Platform>();
  }
  // Ticks until `done` holds or about ten seconds pass; false on time-out.
  // Frames until `done` holds; the platform answers from other threads, so the wait is up to
  // half a minute of real time however busy the machine is.
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      w.Tick(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Lets answers in flight arrive.
  void Settle() {
    w.Get<HttpClient>().Drain();
    for (int i = 0; i < 5; ++i) w.Tick(0.01);
  }
  std::string id() { return w.Get<DeviceData>().deviceId(); }
};

}  // namespace mw::test
