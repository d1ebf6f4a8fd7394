#include <httplib.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "session/session_fixture.h"

namespace mw {
namespace {

using test::LocalPlatformFixture;
using test::Secrets;

TEST(LocalPlatform, RefusesWithAStatusAndAMessage) {
  LocalPlatformFixture lp("refusals");
  httplib::Client c("127.0.0.1", lp.server->port());
  const std::string form = "application/x-www-form-urlencoded";
  struct Case {
    std::string what;
    std::function<httplib::Result()> send;
    int status;
  };
  const httplib::Headers badBearer = {{"Authorization", "Bearer 00"}};
  const std::vector<Case> cases = {
      {"login without a password", [&] { return c.Post("/auth/user/login", "userName=ana", form); }, 400},
      {"wrong password", [&] { return c.Post("/auth/user/login", "userName=ana&password=x", form); }, 401},
      {"token check without a token", [&] { return c.Get("/auth/user/login"); }, 401},
      {"token check with an unknown token", [&] { return c.Get("/auth/user/login", badBearer); }, 401},
      {"validation without a device", [&] { return c.Post("/auth/user/device/validate?userName=ana", "", form); }, 400},
      {"unregistered device", [&] { return c.Post("/auth/user/device/validate?userName=ana&deviceId=d", "", form); },
       404},
      {"registration of an unknown user",
       [&] { return c.Post("/auth/user/device/register/zed", "otp=1&deviceId=d", form); }, 404},
      {"PIN on an unknown device", [&] { return c.Post("/auth/user/device/login/d", "pincode=1", form); }, 404},
      {"content without a session", [&] { return c.Get("/auth/client/?clientName=Vandry"); }, 401},
      {"evaluation without a session", [&] { return c.Post("/api/v1/evaluation/?stepId=1&module=1", "", form); }, 401},
  };
  for (const Case& k : cases) {
    auto res = k.send();
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, k.status) << k.what;
    auto body = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["message"].is_string()) << k.what << ": " << res->body;
  }
  // Logged in, an unknown client's content and a malformed evaluation are refused too.
  auto login = c.Post("/auth/user/login", std::string("userName=ben&password=") + Secrets::kTraineePassword, form);
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200);
  const httplib::Headers bearer = {
      {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()}};
  EXPECT_EQ(c.Get("/auth/client/?clientName=Other", bearer)->status, 404);
  EXPECT_EQ(c.Post("/api/v1/evaluation/?stepId=1&module=1", bearer, "data=%7B&score=1", form)->status, 400);
  EXPECT_EQ(c.Post("/api/v1/evaluation/?stepId=1&module=1", bearer, "data=%7B%7D&score=1", form)->status, 200);
}

// Guessing is bounded: the fifth wrong password, PIN or one-time password in a row locks the user
// (and, for a PIN, the device) for five minutes, each further one for twice as long; while locked
// not even the right secret is taken. A right one starts afresh; nobody else is held up.
TEST(LocalPlatform, WrongSecretsLockTheUserAndTheDeviceForAWhile) {
  LocalPlatformFixture lp("tries");
  httplib::Client c("127.0.0.1", lp.server->port());
  const std::string form = "application/x-www-form-urlencoded";
  auto login = [&](const std::string& user, const std::string& pw) {
    return c.Post("/auth/user/login", "userName=" + user + "&password=" + pw, form)->status;
  };
  auto pin = [&](const std::string& device, const std::string& p) {
    return c.Post("/auth/user/device/login/" + device, "pincode=" + p, form)->status;
  };
  auto registerDevice = [&](const std::string& user, const std::string& device, const std::string& otp) {
    return c.Post("/auth/user/device/register/" + user, "otp=" + otp + "&deviceId=" + device, form);
  };
  for (auto [user, device] : {std::pair{"ben", "d1"}, {"ben", "d2"}, {"ana", "d3"}})
    ASSERT_EQ(registerDevice(user, device, local_platform::IssueOtp(lp.data, user))->status, 200);

  struct Case {
    const char* what;
    std::function<int(bool right)> attempt;  // the status of a wrong or the right secret
    std::function<int()> unaffected;         // another user, or another user's device
  };
  const std::vector<Case> cases = {
      {"passwords", [&](bool right) { return login("ana", right ? Secrets::kTrainerPassword : "nope"); },
       [&] { return login("ben", Secrets::kTraineePassword); }},
      {"PINs", [&](bool right) { return pin("d1", right ? Secrets::kTraineePin : "0000"); },
       [&] { return pin("d3", Secrets::kTrainerPin); }},
      {"one-time passwords",
       [&](bool right) {
         return registerDevice("ana", "d4", right ? local_platform::IssueOtp(lp.data, "ana") : "000000")->status;
       },
       [&] { return registerDevice("ben", "d5", local_platform::IssueOtp(lp.data, "ben"))->status; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.attempt(false), 401);
    EXPECT_EQ(k.attempt(true), 200);  // four wrong ones and the right one: nothing held
    for (int i = 0; i < 5; ++i) EXPECT_EQ(k.attempt(false), 401);
    EXPECT_EQ(k.attempt(true), 429);
    EXPECT_EQ(k.unaffected(), 200);
    lp.later += 301;
    EXPECT_EQ(k.attempt(false), 401);  // still no right one in a row: ten minutes now
    EXPECT_EQ(k.attempt(true), 429);
    lp.later += 599;
    EXPECT_EQ(k.attempt(true), 429);
    lp.later += 2;
    EXPECT_EQ(k.attempt(true), 200);
    EXPECT_EQ(k.attempt(false), 401);  // afresh
    EXPECT_EQ(k.attempt(true), 200);
    lp.later += 3600;
  }
  // A PIN's wrong tries hold the user's other devices too, and say how long.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pin("d2", "0000"), 401);
  auto held = c.Post("/auth/user/device/login/d1", std::string("pincode=") + Secrets::kTraineePin, form);
  EXPECT_EQ(held->status, 429);
  EXPECT_EQ(nlohmann::json::parse(held->body)["message"], "Too many wrong tries. Try again in 5 minutes.");
  EXPECT_EQ(held->get_header_value("Retry-After"), "300");
}

// A sign-in lasts the set time; then its token is refused everywhere, as after a restart.
TEST(LocalPlatform, ATokenExpiresAfterTheSetTime) {
  LocalPlatformFixture lp("expiry", {.tokenSeconds = 3600});
  httplib::Client c("127.0.0.1", lp.server->port());
  const std::string form = "application/x-www-form-urlencoded";
  auto login = c.Post("/auth/user/login", std::string("userName=ben&password=") + Secrets::kTraineePassword, form);
  ASSERT_EQ(login->status, 200);
  const httplib::Headers bearer = {
      {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()}};
  auto statuses = [&] {
    return std::vector<int>{
        c.Get("/auth/user/login", bearer)->status, c.Get("/auth/client/?clientName=Vandry", bearer)->status,
        c.Post("/api/v1/evaluation/?stepId=1&module=1", bearer, "data=%7B%7D&score=1", form)->status};
  };
  EXPECT_EQ(statuses(), (std::vector<int>{200, 200, 200}));
  lp.later += 3599;
  EXPECT_EQ(statuses(), (std::vector<int>{200, 200, 200}));
  lp.later += 1;
  EXPECT_EQ(statuses(), (std::vector<int>{401, 401, 401}));
}

TEST(LocalPlatform, TheRequestLogKeepsItsRecentLinesAndAReaderFindsItsPlaceAfterOlderOnesGo) {
  local_platform::RecentLines log(3);
  size_t seen = 0;
  EXPECT_TRUE(log.Since(seen).empty());
  log.Add("a"), log.Add("b");
  EXPECT_EQ(log.Since(seen), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(seen, 2u);
  for (const char* l : {"c", "d", "e", "f"}) log.Add(l);
  // Four came, three are kept: the reader gets those, and then only what is new.
  EXPECT_EQ(log.Since(seen), (std::vector<std::string>{"d", "e", "f"}));
  EXPECT_EQ(seen, 6u);
  log.Add("g");
  EXPECT_EQ(log.Since(seen), (std::vector<std::string>{"g"}));
  size_t fromStart = 0;
  EXPECT_EQ(log.Since(fromStart), (std::vector<std::string>{"e", "f", "g"}));
  EXPECT_EQ(log.given(), 7u);
}

TEST(LocalPlatform, APortIsNotShared) {
  LocalPlatformFixture lp("loopback");
  local_platform::Server second(local_platform::LoadData(lp.root / "content"), lp.data);
  EXPECT_FALSE(second.Start(lp.server->port()));  // the port is taken: a second one does not start
  httplib::Client c("127.0.0.1", lp.server->port());
  EXPECT_TRUE(c.Get("/auth/user/login"));
}

TEST(LocalPlatform, DemoDataHoldsATrainerAndThreeTraineesWithHashedSecrets) {
  auto data = local_platform::LoadData(std::filesystem::path(MW_SOURCE_DIR) / "content");
  int trainers = 0, trainees = 0;
  for (auto& a : data.accounts) {
    (a.roles == "trainer" ? trainers : trainees) += a.roles == "trainer" || a.roles == "trainee";
    EXPECT_EQ(a.passwordHash.rfind("$argon2id$", 0), 0u) << a.userName;
    EXPECT_EQ(a.pinHash.rfind("$argon2id$", 0), 0u) << a.userName;
  }
  EXPECT_EQ(trainers, 1);
  EXPECT_EQ(trainees, 3);
  EXPECT_GE(data.modules.size(), 2u);
  CmsData cms;
  EXPECT_FALSE(ReadCmsAnswer(local_platform::ContentAnswer(data, "Vandry"), cms));
  EXPECT_GE(cms.size(), 2u);
}

// The first map under `n` that holds `key`.
YAML::Node FindMapWith(const YAML::Node& n, const std::string& key) {
  if (n.IsMap() && n[key]) return n;
  if (n.IsMap() || n.IsSequence())
    for (auto it = n.begin(); it != n.end(); ++it) {
      const YAML::Node child = n.IsMap() ? it->second : *it;
      if (YAML::Node found = FindMapWith(child, key)) return found;
    }
  return YAML::Node(YAML::NodeType::Undefined);
}

// The number of steps the named template's step manager runs.
size_t StepCount(const std::filesystem::path& file, const std::string& name) {
  for (const YAML::Node& t : YAML::LoadFile(file.string())["templates"])
    if (t["name"].as<std::string>() == name)
      if (YAML::Node steps = FindMapWith(t, "_steps")) return steps["_steps"].size();
  return 0;
}

// The panel shows entry 0 from the start and entry k once step k is done, for every step but the
// last, so a sim of n steps needs entries 0 to n - 2. Entry 0 of a reactor sim is headed
// "Introduction"; the later ones, and every entry of a cement-plant sim, leave their introduction
// out, so that the panel heads them with the step's number.
TEST(LocalPlatform, DemoDataHasTheShownTextsOfEverySimOnTheMenu) {
  const std::filesystem::path content = std::filesystem::path(MW_SOURCE_DIR) / "content";
  CmsData cms;
  ASSERT_FALSE(ReadCmsAnswer(local_platform::ContentAnswer(local_platform::LoadData(content), "Vandry"), cms));
  const YAML::Node menu = FindMapWith(YAML::LoadFile((content / "scenes/menu.yaml").string()), "simNames");
  ASSERT_TRUE(menu && menu["prefabs"]);
  const YAML::Node names = menu["simNames"], prefabs = menu["prefabs"];
  ASSERT_EQ(names.size(), prefabs.size());
  const std::set<std::string> cement = {"PackingPlant", "ConveyorMaintenance", "ConveyorWalkway", "EnergyIsolation",
                                        "TruckLoading"};
  for (size_t i = 0; i < prefabs.size(); ++i) {
    if (prefabs[i].IsNull()) continue;
    const std::string sim = names[i].as<std::string>();
    const size_t steps =
        StepCount(content / prefabs[i]["file"].as<std::string>(), prefabs[i]["template"].as<std::string>());
    ASSERT_GE(steps, 1u) << sim;
    auto module = cms.find(static_cast<int32_t>(i + 1));
    ASSERT_NE(module, cms.end()) << sim << " has no texts";
    const int32_t last = static_cast<int32_t>(steps) - 2;
    for (int32_t k = 0; k <= std::max(last, 0); ++k) {
      auto entry = module->second.find(k);
      ASSERT_NE(entry, module->second.end()) << sim << " has no text for step " << k;
      // The panel shows only the introduction of entry 0, through the whole first step (a cement
      // sim's PPE check and first stop, a module's checklist, a tour's start): it says what that
      // step waits for too.
      if (k == 0 && entry->second.content0 && entry->second.content1)
        EXPECT_NE(entry->second.content0->find(*entry->second.content1), std::string::npos)
            << sim << ": the introduction shown through the first step leaves out what it waits for";
      const bool numbered = k > 0 || cement.count(prefabs[i]["template"].as<std::string>());
      for (const auto* text : {&entry->second.content0, &entry->second.content1, &entry->second.content2}) {
        if (numbered && text == &entry->second.content0)
          EXPECT_FALSE(*text) << sim << ", step " << k << " would be headed \"Introduction\"";
        else
          EXPECT_TRUE(*text && !(*text)->empty()) << sim << ", step " << k << " lacks a text";
      }
    }
  }
}

TEST(LocalPlatform, RefusesAccountsWithPlainSecrets) {
  auto root = test::Scratch("plain");
  test::WriteText(root / "platform/accounts.yaml",
                  "accounts:\n  - {userName: a, roles: trainer, id: u, password: hunter2, pin: \"1234\"}\n");
  EXPECT_THROW(local_platform::LoadData(root), std::runtime_error);
}

}  // namespace
}  // namespace mw
