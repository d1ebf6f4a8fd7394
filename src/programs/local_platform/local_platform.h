#pragma once
// A stand-in for the training platform on this machine: the platform's requests over HTTP on
// loopback, accounts and step texts read from content, registrations and one-time passwords
// kept in a data folder of its own.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace mw::local_platform {

struct Account {
  std::string userName, roles, id;
  std::string passwordHash, pinHash;  // password hashes (never the values)
};

// One step's three texts of one module, as the platform hands them out.
struct ModuleTexts {
  std::string client;
  int module = 0;
  std::map<int, std::vector<std::optional<std::string>>> steps;  // step -> texts of slots 0, 1, 2... (none: left out)
};

struct Data {
  std::vector<Account> accounts;
  std::vector<ModuleTexts> modules;
};

// Reads content/platform/accounts.yaml and content/platform/modules/*.yaml under `content`.
// Throws std::runtime_error naming the file and what is wrong.
Data LoadData(const std::filesystem::path& content);

// A password hash of `secret` in the standard text form.
std::string HashSecret(const std::string& secret);
bool VerifySecret(const std::string& hash, const std::string& secret);

// Issues a one-time password for `user`: single use, valid for ten minutes. Only its hash is
// kept, in `dataFolder`; the value is returned to the caller alone.
std::string IssueOtp(const std::filesystem::path& dataFolder, const std::string& user);

// The content answer of a client: what the platform sends for its content request.
std::string ContentAnswer(const Data& data, const std::string& client);

// The recent lines of a log that runs for as long as the server does: it keeps the last `keep`
// and counts all it was given, so that a reader finds its place after the older ones went.
class RecentLines {
 public:
  explicit RecentLines(size_t keep) : keep_(keep) {}
  void Add(std::string line);
  // The lines given after the first `seen` that are still kept; `seen` becomes the count given.
  std::vector<std::string> Since(size_t& seen) const;
  size_t given() const { return given_; }

 private:
  size_t keep_, given_ = 0;
  std::deque<std::string> lines_;
};

// What bounds guessing and how long a sign-in lasts.
struct Limits {
  int64_t tokenSeconds = 8 * 3600;  // a token is good for a working shift, then refused
  // Wrong passwords, PINs and one-time passwords, counted per user and per device: the
  // `freeWrongTries`-th in a row locks for `lockSeconds`, and each further one for twice as long
  // as the last, up to `maxLockSeconds`. While locked nothing is checked. A right one, or a day
  // without a wrong one, starts afresh.
  int freeWrongTries = 5;
  int64_t lockSeconds = 300;
  int64_t maxLockSeconds = 3600;
  int64_t wrongTryMemory = 24 * 3600;
  std::function<int64_t()> clock;  // seconds; the system clock when empty
};

class Server {
 public:
  Server(Data data, std::filesystem::path dataFolder, Limits limits = {});
  ~Server();
  // Listens on 127.0.0.1; port 0 takes a free one. False when the port cannot be had.
  bool Start(int port);
  void Stop();
  int port() const { return port_; }

  // One line per request: method, path and status; no query, header or body. The server keeps
  // its recent kKeptRequests; with `seen` only those after the first *seen, and *seen becomes
  // the count of requests logged.
  static constexpr size_t kKeptRequests = 10000;
  std::vector<std::string> requestLog(size_t* seen = nullptr) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace mw::local_platform
