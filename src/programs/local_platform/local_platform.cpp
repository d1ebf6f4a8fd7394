/*
 * Serves a small sign-in and content API over HTTP on the loopback address. LoadData reads the
 * accounts and module texts once, and the handlers only read them afterwards; what changes lives
 * in memory (sessions, wrong tries, request lines) or in two JSON files of the data folder
 * (one-time passwords, registered devices). A device is registered with a one-time password and
 * signs in with a PIN, which yields a bearer token that the content and evaluation routes demand;
 * a user name and password yield one too. One mutex guards the changing state, because httplib
 * runs the handlers on its own threads.
 */
#include "programs/local_platform/local_platform.h"

#include <fcntl.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace mw::local_platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// sodium_init returns 1 when the library is already running, so only a negative result is a
// failure and each function that needs the library may call this again.
void Sodium() {
  if (sodium_init() < 0) throw std::runtime_error("the crypto library cannot start");
}

// Returns a required, non-empty scalar of a YAML map. The error names the place as file:line;
// yaml-cpp counts lines from 0, hence the + 1.
std::string Text(const YAML::Node& n, const char* key, const fs::path& file) {
  const YAML::Node v = n[key];
  if (!v || !v.IsScalar() || v.Scalar().empty())
    throw std::runtime_error(file.string() + ":" + std::to_string(n.Mark().line + 1) + ": needs '" + key + "'");
  return v.Scalar();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces `p` with `bytes`, readable by its owner only; a crash leaves the old file or the new.
void WriteFile(const fs::path& p, const std::string& bytes) {
  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces the old file in one step.
  fs::path tmp = p;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + p.string());
  // A short write counts as a failure, since half a file must not replace a whole one.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The bytes reach the disk before the rename gives them the real name. The call stands before
  // "&& ok" here and in the next line, so that the file is closed even after an earlier step
  // failed.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + p.string());
  }
}

// The fallback also states the expected type: a missing file, broken JSON or a value of another
// type all give the fallback, so callers can iterate over or add to the result without checking
// its type. Parsing runs without exceptions and marks bad input as discarded, a type that matches
// no array or object.
json ReadJson(const fs::path& p, json fallback) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return fallback;
  json j = json::parse(ReadFile(p), nullptr, false);
  return j.type() == fallback.type() ? j : fallback;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  randombytes_buf(b.data(), b.size());
  // sodium_bin2hex writes a closing zero byte too, so the buffer has one place more than the
  // digits, and pop_back drops it: 32 bytes give 64 characters.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), b.data(), b.size());
  hex.pop_back();
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one name or value of a form: "a%20b+c" becomes "a b c". A % without two hex digits after
// it is kept as it stands, so "5%" stays "5%".
std::string UrlDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The fields of an application/x-www-form-urlencoded body; the first of a name counts.
std::map<std::string, std::string> ReadForm(std::string_view body) {
  std::map<std::string, std::string> out;
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    // The pair is split before it is decoded, so an encoded & or = inside a value does not cut it.
    // A name without = gets an empty value and still counts as present.
    size_t eq = pair.find('=');
    std::string name = UrlDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
    // emplace leaves an existing entry alone, which is what makes the first of a name count:
    // "otp=1&otp=2" gives "1".
    out.emplace(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace

// ---- data ----

Data LoadData(const fs::path& content) {
  Data d;
  const fs::path accounts = content / "platform/accounts.yaml";
  YAML::Node root;
  try {
    root = YAML::LoadFile(accounts.string());
  } catch (const YAML::Exception& e) {
    throw std::runtime_error(accounts.string() + ": " + e.what());
  }
  if (!root["accounts"] || !root["accounts"].IsSequence())
    throw std::runtime_error(accounts.string() + ": needs a list 'accounts'");
  for (const YAML::Node& a : root["accounts"]) {
    Account acc{Text(a, "userName", accounts), Text(a, "roles", accounts), Text(a, "id", accounts),
                Text(a, "password", accounts), Text(a, "pin", accounts)};
    // Secrets must be given as Argon2 hashes, so a plain password in the accounts file stops the
    // start instead of failing at each sign-in.
    for (const std::string* h : {&acc.passwordHash, &acc.pinHash})
      if (h->rfind("$argon2", 0) != 0)
        throw std::runtime_error(accounts.string() + ": the secrets of '" + acc.userName +
                                 "' must be password hashes (local-platform --hash)");
    for (auto& other : d.accounts)
      if (other.userName == acc.userName)
        throw std::runtime_error(accounts.string() + ": '" + acc.userName + "' is given twice");
    d.accounts.push_back(std::move(acc));
  }
  // With an error code the iterator of a missing folder is simply empty, so content without
  // modules still loads.
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(content / "platform/modules", ec))
    if (e.path().extension() == ".yaml") files.push_back(e.path());
  // A folder lists its files in no fixed order; sorting keeps the order of the entries in
  // ContentAnswer the same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    YAML::Node m;
    try {
      m = YAML::LoadFile(f.string());
    } catch (const YAML::Exception& e) {
      throw std::runtime_error(f.string() + ": " + e.what());
    }
    ModuleTexts t;
    t.client = Text(m, "client", f);
    // yaml-cpp's exceptions derive from std::runtime_error, so their handler must come first to
    // give its fuller message. Text stays outside this block because its errors already name the
    // file.
    try {
      t.module = m["module"].as<int>();
      for (const YAML::Node& s : m["steps"]) {
        const int step = s["step"].as<int>();
        if (step < 0) throw std::runtime_error("a step number is not negative");
        // A slot given as ~ is left out of the answer (a step without its introduction).
        std::vector<std::optional<std::string>>& texts = t.steps[step];
        for (const YAML::Node& text : s["texts"])
          texts.push_back(text.IsNull() ? std::nullopt : std::optional(text.as<std::string>()));
      }
    } catch (const YAML::Exception& e) {
      throw std::runtime_error(f.string() + ": needs 'module' and 'steps' of {step, texts}: " + e.what());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(f.string() + ": " + e.what());
    }
    d.modules.push_back(std::move(t));
  }
  return d;
}

std::string HashSecret(const std::string& secret) {
  Sodium();
  // The result is a text that holds the salt and cost settings along with the hash. The salt is
  // new each time, so two hashes of one secret differ and can be compared only through
  // VerifySecret.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing");
  return out;
}

bool VerifySecret(const std::string& hash, const std::string& secret) {
  Sodium();
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string IssueOtp(const fs::path& dataFolder, const std::string& user) {
  Sodium();
  fs::create_directories(dataFolder);
  std::string otp;
  // The digits are drawn one by one and kept as text, so leading zeros survive: "004217" is a
  // possible value.
  for (int i = 0; i < 6; ++i) otp += static_cast<char>('0' + randombytes_uniform(10));
  const fs::path file = dataFolder / "otps.json";
  json list = ReadJson(file, json::array());
  // Only the hash is stored, with an end time 600 seconds ahead. Earlier passwords of the same
  // user stay in the list and remain usable until they expire or are taken.
  list.push_back({{"user", user}, {"hash", HashSecret(otp)}, {"expires", Now() + 600}});
  WriteFile(file, list.dump());
  return otp;
}

std::string ContentAnswer(const Data& data, const std::string& client) {
  json entries = json::array();
  for (const ModuleTexts& m : data.modules) {
    if (m.client != client) continue;
    // The slot number is the text's place in its list, counting those left out: if step 3 has the
    // texts ~ and "Go", the answer holds only "Step3_1".
    for (auto& [step, texts] : m.steps)
      for (size_t slot = 0; slot < texts.size(); ++slot)
        if (texts[slot])
          entries.push_back({{"module", m.module},
                             {"name", "Step" + std::to_string(step) + "_" + std::to_string(slot)},
                             {"moduleCategory", *texts[slot]}});
  }
  // The outer form is a list with one object, whose "data" holds the entries; with no entries
  // "data" is an empty list.
  return json::array({{{"data", entries}}}).dump();
}

// ---- server ----

struct Server::Impl {
  // Set by the Server constructor and not changed afterwards, so handlers read it without the lock
  // and the pointers from Find stay valid as long as the server lives.
  Data data;
  fs::path folder;
  Limits limits;
  httplib::Server http;
  // Guards tokens, tries and lines, and the rewriting of otps.json and devices.json. It is not
  // recursive: code that holds it must not call LockedFor, Wrong, Right, NewToken, Bearer or
  // UseOtp, which lock it themselves. Clock and Find take no lock.
  mutable std::mutex m;
  struct Session {
    std::string user;
    int64_t expires;
  };
  // Sessions by token. They live in memory only, so a restart signs everyone out.
  std::map<std::string, Session> tokens;
  // Wrong secrets in a row, by "user NAME" and "device ID"; only known users and registered
  // devices are counted, so the table stays as small as the platform's own.
  struct Tries {
    int wrong = 0;
    int64_t last = 0, lockedUntil = 0;
  };
  std::map<std::string, Tries> tries;
  RecentLines lines{kKeptRequests};

  int64_t Clock() const { return limits.clock ? limits.clock() : Now(); }
  // Seconds until every one of `keys` may try again; 0 when none is locked.
  int64_t LockedFor(const std::vector<std::string>& keys) const {
    std::lock_guard lock(m);
    // Starting from 0 makes past locks count as none: a lock until 100 seen at 130 gives -30,
    // which max drops. With several keys the longest wait wins.
    int64_t wait = 0;
    for (const std::string& k : keys)
      if (auto it = tries.find(k); it != tries.end()) wait = std::max(wait, it->second.lockedUntil - Clock());
    return wait;
  }
  void Wrong(const std::vector<std::string>& keys) {
    std::lock_guard lock(m);
    const int64_t now = Clock();
    for (const std::string& k : keys) {
      Tries& t = tries[k];
      // A key whose last wrong try is older than wrongTryMemory starts again from zero, which also
      // forgets how far its lock had doubled.
      if (now - t.last > limits.wrongTryMemory) t = Tries{};
      t.wrong++;
      t.last = now;
      if (t.wrong >= limits.freeWrongTries) {
        // Each further wrong try doubles the lock, up to maxLockSeconds. With freeWrongTries 5 and
        // lockSeconds 30, the fifth wrong try locks for 30 seconds, the sixth for 60 and the
        // seventh for 120. The limit of 30 doublings bounds the shift however long the row grows.
        const int doublings = std::min(t.wrong - limits.freeWrongTries, 30);
        t.lockedUntil = now + std::min(limits.maxLockSeconds, limits.lockSeconds << doublings);
      }
    }
  }
  void Right(const std::vector<std::string>& keys) {
    std::lock_guard lock(m);
    for (const std::string& k : keys) tries.erase(k);
  }
  static void Locked(httplib::Response& res, int64_t seconds) {
    // Rounded up, so the message does not name too short a wait: 60 seconds give 1 minute, 61 give
    // 2. The header carries the exact seconds.
    const int64_t minutes = (seconds + 59) / 60;
    res.set_header("Retry-After", std::to_string(seconds));
    Refuse(res, 429,
           "Too many wrong tries. Try again in " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."));
  }

  const Account* Find(const std::string& user) const {
    for (auto& a : data.accounts)
      if (a.userName == user) return &a;
    return nullptr;
  }
  static void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
  }
  static void Refuse(httplib::Response& res, int status, const std::string& message) {
    Answer(res, status, {{"message", message}});
  }
  json UserJson(const Account& a) const {
    return {{"userName", a.userName}, {"roles", a.roles}, {"id", a.id}, {"isAdmin", false}};
  }
  std::string NewToken(const std::string& user) {
    std::string t = RandomHex(32);
    std::lock_guard lock(m);
    const int64_t now = Clock();
    // Expired sessions are cleared at each new sign-in, which keeps the table from growing with
    // dead tokens. The test matches the one in Bearer: a session ends in the very second of its
    // expiry.
    std::erase_if(tokens, [&](auto& kv) { return kv.second.expires <= now; });
    tokens[t] = {user, now + limits.tokenSeconds};
    return t;
  }
  // The account the request's bearer token belongs to; null when there is none.
  const Account* Bearer(const httplib::Request& req) const {
    const std::string h = req.get_header_value("Authorization");
    if (h.rfind("Bearer ", 0) != 0) return nullptr;
    std::lock_guard lock(m);
    auto it = tokens.find(h.substr(7));
    if (it == tokens.end() || it->second.expires <= Clock()) return nullptr;  // unknown or expired
    return Find(it->second.user);
  }
  std::map<std::string, std::string> Devices() const {
    json j = ReadJson(folder / "devices.json", json::object());
    std::map<std::string, std::string> out;
    for (auto& [id, user] : j.items())
      if (user.is_string()) out[id] = user.get<std::string>();
    return out;
  }
  // Takes one of the user's one-time passwords that matches; each works once.
  bool UseOtp(const std::string& user, const std::string& otp) {
    // Held from the read to the write, so two requests cannot both take the same entry.
    std::lock_guard lock(m);
    const fs::path file = folder / "otps.json";
    json list = ReadJson(file, json::array());
    json kept = json::array();
    bool used = false;
    for (auto& e : list) {
      if (!e.is_object() || !e.contains("expires") || !e["expires"].is_number() || e["expires"].get<int64_t>() < Now())
        continue;  // expired ones go
      // Once one entry has matched, the rest are kept without being verified, so a single use
      // takes a single password. The user is compared first, which spares the slow hash check for
      // other users' entries.
      if (!used && e.value("user", "") == user && VerifySecret(e.value("hash", ""), otp)) {
        used = true;
        continue;
      }
      kept.push_back(e);
    }
    // Entries only ever drop out here, so an equal size means nothing changed and the file need
    // not be written.
    if (kept.size() != list.size()) WriteFile(file, kept.dump());
    return used;
  }

  void Routes() {
    http.set_payload_max_length(size_t{64} * 1024);
    // The port is this server's alone: a second one on the same port fails to start.
    http.set_socket_options([](socket_t sock) {
      // Lets a restarted server bind while connections of the previous run are still closing.
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      std::lock_guard lock(m);
      // Records the method, path and status, but no request body, where the passwords and PINs
      // travel. requestLog hands these lines out from another thread, hence the lock.
      lines.Add(req.method + " " + req.path + " " + std::to_string(res.status));
    });
    http.Post("/auth/user/login", [this](const httplib::Request& req, httplib::Response& res) {
      auto form = ReadForm(req.body);
      if (!form.count("userName") || !form.count("password"))
        return Refuse(res, 400, "userName and password are needed");
      const Account* a = Find(form["userName"]);
      if (!a) return Refuse(res, 401, "Wrong user name or password");
      // The password, one-time password and PIN routes share this key, so wrong tries on any of
      // them add up, and a right one clears the row.
      const std::vector<std::string> keys = {"user " + a->userName};
      // Checked before the secret, so during a lock even the right password is refused and no slow
      // hash is computed.
      if (int64_t wait = LockedFor(keys)) return Locked(res, wait);
      if (!VerifySecret(a->passwordHash, form["password"])) {
        Wrong(keys);
        return Refuse(res, 401, "Wrong user name or password");
      }
      Right(keys);
      Answer(res, 200, {{"user", UserJson(*a)}, {"token", NewToken(a->userName)}});
    });
    http.Get("/auth/user/login", [this](const httplib::Request& req, httplib::Response& res) {
      const Account* a = Bearer(req);
      if (!a) return Refuse(res, 401, "The session is not valid");
      Answer(res, 200, {{"user", UserJson(*a)}});
    });
    http.Post("/auth/user/device/validate", [this](const httplib::Request& req, httplib::Response& res) {
      if (!req.has_param("userName") || !req.has_param("deviceId"))
        return Refuse(res, 400, "userName and deviceId are needed");
      auto devices = Devices();
      auto it = devices.find(req.get_param_value("deviceId"));
      if (it == devices.end() || it->second != req.get_param_value("userName"))
        return Refuse(res, 404, "This device is not registered for the user");
      Answer(res, 200, {{"message", "The device is registered"}});
    });
    http.Post(R"(/auth/user/device/register/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto form = ReadForm(req.body);
      const std::string user = req.matches[1];
      if (!form.count("otp") || !form.count("deviceId") || form["deviceId"].empty())
        return Refuse(res, 400, "otp and deviceId are needed");
      const Account* a = Find(user);
      if (!a) return Refuse(res, 404, "No such user");
      // A one-time password is the user's: guesses count against the user, from any device.
      const std::vector<std::string> keys = {"user " + user};
      if (int64_t wait = LockedFor(keys)) return Locked(res, wait);
      if (!UseOtp(user, form["otp"])) {
        Wrong(keys);
        return Refuse(res, 401, "The one-time password is not valid");
      }
      // UseOtp has released the lock by now, so the block below can take it. The file is read
      // again under the lock, so that registrations at the same time do not overwrite each other.
      // A device belongs to one user: registering it again replaces the earlier one.
      Right(keys);
      {
        std::lock_guard lock(m);
        json devices = ReadJson(folder / "devices.json", json::object());
        devices[form["deviceId"]] = user;
        WriteFile(folder / "devices.json", devices.dump());
      }
      Answer(res, 200, {{"roles", a->roles}});
    });
    http.Post(R"(/auth/user/device/login/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto form = ReadForm(req.body);
      if (!form.count("pincode")) return Refuse(res, 400, "pincode is needed");
      auto devices = Devices();
      auto it = devices.find(req.matches[1]);
      if (it == devices.end()) return Refuse(res, 404, "This device is not registered");
      const Account* a = Find(it->second);
      if (!a) return Refuse(res, 401, "Wrong PIN");
      // A wrong PIN counts against both the device and its user, so changing to another device of
      // the same user does not get round the lock.
      const std::vector<std::string> keys = {"device " + it->first, "user " + a->userName};
      if (int64_t wait = LockedFor(keys)) return Locked(res, wait);
      if (!VerifySecret(a->pinHash, form["pincode"])) {
        Wrong(keys);
        return Refuse(res, 401, "Wrong PIN");
      }
      Right(keys);
      Answer(res, 200, {{"token", NewToken(a->userName)}});
    });
    http.Get("/auth/client/", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Bearer(req)) return Refuse(res, 401, "The session is not valid");
      const std::string client = req.get_param_value("clientName");
      // A client that no module names gets 404, while a known one whose texts are all left out
      // gets an empty list.
      bool known = false;
      for (auto& mod : data.modules) known = known || mod.client == client;
      if (!known) return Refuse(res, 404, "No such client");
      res.status = 200;
      res.set_content(ContentAnswer(data, client), "application/json");
    });
    http.Post("/api/v1/evaluation/", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Bearer(req)) return Refuse(res, 401, "The session is not valid");
      auto form = ReadForm(req.body);
      if (!req.has_param("stepId") || !req.has_param("module") || !form.count("data") || !form.count("score"))
        return Refuse(res, 400, "stepId, module, data and score are needed");
      if (!json::accept(form["data"])) return Refuse(res, 400, "data is not JSON");
      Answer(res, 200, {{"message", "The evaluation is stored"}});
    });
  }
};

Server::Server(Data data, fs::path dataFolder, Limits limits) : impl_(std::make_unique<Impl>()) {
  // Starting the library here makes a failure show at construction rather than in the first
  // request. The folder is created before any handler reads or writes in it.
  Sodium();
  impl_->data = std::move(data);
  impl_->limits = std::move(limits);
  impl_->folder = std::move(dataFolder);
  fs::create_directories(impl_->folder);
  impl_->Routes();
}

Server::~Server() { Stop(); }

bool Server::Start(int port) {
  if (port == 0) {
    // Port 0 lets the system choose a free port, and port_ then holds the one it chose.
    port_ = impl_->http.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
  } else {
    if (!impl_->http.bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
  }
  // The port is already bound, so a busy one was reported to the caller before this thread exists.
  // Waiting until the server runs means that a Stop right after Start finds something to stop.
  thread_ = std::thread([this] { impl_->http.listen_after_bind(); });
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void Server::Stop() {
  // Makes a second call, or one without a successful Start, do nothing; the destructor relies on
  // this after an explicit Stop.
  if (!thread_.joinable()) return;
  impl_->http.stop();
  thread_.join();
}

std::vector<std::string> Server::requestLog(size_t* seen) const {
  std::lock_guard lock(impl_->m);
  // Without a counter the caller gets all the lines still kept. With one, it gets those added
  // since its last call, and the counter moves on.
  size_t from = seen ? *seen : 0;
  std::vector<std::string> out = impl_->lines.Since(from);
  if (seen) *seen = from;
  return out;
}

void RecentLines::Add(std::string line) {
  lines_.push_back(std::move(line));
  // Counts all lines ever added, including those dropped since, so a reader's position stays valid
  // when old lines go.
  ++given_;
  if (lines_.size() > keep_) lines_.pop_front();
}

std::vector<std::string> RecentLines::Since(size_t& seen) const {
  // With 5 lines given and 3 kept, first is 2. A reader that has seen 4 starts at index 2 and gets
  // the last line; one that has seen 1 starts at index 0 and gets all three, the line dropped in
  // between being lost to it.
  const size_t first = given_ - lines_.size();  // the count given before the oldest kept
  const size_t start = std::max(seen, first) - first;
  seen = given_;
  return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(start, lines_.size())), lines_.end()};
}

}  // namespace mw::local_platform
