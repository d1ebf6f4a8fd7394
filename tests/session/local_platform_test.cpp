#include <httplib.h>

#include <nlohmann/json.hpp>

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

TEST(LocalPlatform, RefusesAccountsWithPlainSecrets) {
  auto root = test::Scratch("plain");
  test::WriteText(root / "platform/accounts.yaml",
                  "accounts:\n  - {userName: a, roles: trainer, id: u, password: hunter2, pin: \"1234\"}\n");
  EXPECT_THROW(local_platform::LoadData(root), std::runtime_error);
}

}  // namespace
}  // namespace mw
