/*
 * Checks QorvApi at the level of the HTTP request. A Setup call leaves an endpoint on the API
 * object, Client::Send starts it and ticks the world until the answer is in, and FakePlatform,
 * serving on its own thread, writes down what arrived. The first test compares those records with
 * the exact text wanted; the second looks at how refusals, empty answers and a missing server
 * reach the caller.
 */
#include "session/qorv_api.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/device/http.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

// A loopback platform that records each request as it arrived.
struct FakePlatform {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  // Filled on the server's thread; the tests read it once Send has returned with the answer, which
  // is given after the request was recorded.
  std::vector<std::string> seen;  // "METHOD target | headers | body"
  // Status and answer apply to the requests that follow, so a test sets them before it sends.
  int status = 200;
  std::string answer = "{}";
  FakePlatform() {
    auto record = [this](const httplib::Request& q, httplib::Response& a) {
      // The target is taken as sent, before decoding, so the percent signs can be compared.
      std::string target = q.target;
      std::string h;
      // Just these three, in this order: headers such as Host would vary with the port. One that
      // is absent leaves no trace, so an Authorization header where none belongs makes the
      // comparison fail.
      for (const char* name : {"Content-Type", "Cache-Control", "Authorization"})
        if (q.has_header(name)) h += std::string(name) + "=" + q.get_header_value(name) + ";";
      seen.push_back(q.method + " " + target + " | " + h + " | " + q.body);
      a.status = status;
      a.set_content(answer, "application/json");
    };
    http.Get(".*", record);
    http.Post(".*", record);
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakePlatform() {
    http.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

struct Client {
  World w;
  // Declared after the world, so it is set up after it and ends before it.
  World::Scope scope{w};
  QorvApi* api;
  explicit Client(const std::string& base) {
    Log::SetDefaultEcho(false);
    api = w.CreateNode("Session")->AddComponent<QorvApi>();
    api->baseUrl = base;
  }
  // Sends the endpoint and ticks until its answer is in.
  std::vector<s_ResponseStructure> Send(const std::shared_ptr<Endpoint>& ep) {
    std::vector<s_ResponseStructure> got;
    // Hooked up before the request starts, so that an answer given at once is not missed.
    ep->IsDone.Add(nullptr, [&](const s_ResponseStructure& r) { got.push_back(r); });
    Endpoint::Request(*api, ep);
    // Gives up after 2000 rounds of at least a millisecond each; the result is then empty and the
    // caller's check for one answer fails.
    for (int i = 0; i < 2000 && got.empty(); ++i) {
      w.Tick(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more ticks let a second answer show up, so a size of 1 means that it was given once.
    for (int i = 0; i < 5; ++i) w.Tick(0.01);
    return got;
  }
};

TEST(QorvApi, EachRequestGoesOutByteForByte) {
  FakePlatform p;
  Client c(p.base());
  const std::string form = "Content-Type=application/x-www-form-urlencoded;Cache-Control=no-cache;";
  // Only the evaluation upload uses this token; the token check and the content request are given
  // their own.
  c.api->ReportTokenChange("client-token");
  struct Case {
    std::function<std::shared_ptr<Endpoint>()> build;
    std::string want;
  };
  // The comma makes each builder run Setup first and read the endpoint afterwards. The awkward
  // characters are deliberate: unescaped, the "&" in "pa&ss" would end the password field, so it
  // must go out as "pa%26ss", and a space as "%20".
  std::vector<Case> cases = {
      {[&] { return c.api->SetupLoginEndpoint("ravi k", "pa&ss"), c.api->loginUser; },
       "POST /auth/user/login | " + form + " | userName=ravi%20k&password=pa%26ss"},
      {[&] { return c.api->SetupGetUserLogin("tok"), c.api->getUserLogin; },
       "GET /auth/user/login | " + form + "Authorization=Bearer tok; | "},
      {[&] { return c.api->SetupPostValidateDevice("a b&c", "dev1"), c.api->postValidateDevice; },
       "POST /auth/user/device/validate?userName=a%20b%26c&deviceId=dev1 | " + form + " | "},
      {[&] { return c.api->SetupPostRegisterDevice("123456", "dev1", "ravi"), c.api->postRegisterDevice; },
       "POST /auth/user/device/register/ravi | " + form + " | otp=123456&deviceId=dev1"},
      {[&] { return c.api->SetupPostPincodeLogin("0042", "dev1"), c.api->postPincodeLogin; },
       "POST /auth/user/device/login/dev1 | " + form + " | pincode=0042"},
      {[&] { return c.api->SetupGetCmsInformation("Plant One", "sess"), c.api->getCmsInformation; },
       "GET /auth/client/?clientName=Plant%20One | " + form + "Authorization=Bearer sess; | "},
      {[&] {
         return c.api->SetupPostEvaluation(3, 12, 80, {2, "Which lock?", {"red", "blue"}}), c.api->postEvaluation;
       },
       "POST /api/v1/evaluation/?stepId=3&module=12 | " + form + "Authorization=Bearer client-token; | " +
           "data=" + UrlEncode(R"({"response":2,"question":"Which lock?","options":["red","blue"]})") + "&score=80"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto got = c.Send(cases[i].build());
    ASSERT_EQ(got.size(), 1u) << i;
    // One more record for each endpoint: nothing is sent twice.
    ASSERT_EQ(p.seen.size(), i + 1);
    EXPECT_EQ(p.seen.back(), cases[i].want);
  }
  for (auto& l : c.w.log().lines()) {
    EXPECT_EQ(l.text.find("pa&ss"), std::string::npos);
    EXPECT_EQ(l.text.find("Bearer"), std::string::npos);
    EXPECT_EQ(l.text.find("0042"), std::string::npos);
  }
}

TEST(QorvApi, AnswersAndFailures) {
  FakePlatform p;
  Client c(p.base());
  // A refusal keeps its body in data, so the caller can read the message, and has an error text as
  // well.
  p.status = 404;
  p.answer = "{\"message\":\"unknown\"}";
  c.api->SetupLoginEndpoint("x", "y");
  auto ep = c.api->loginUser;
  auto got = c.Send(ep);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, 404);
  EXPECT_EQ(got[0].data, p.answer);
  EXPECT_FALSE(got[0].error.empty());
  EXPECT_EQ(ep->status, e_RequestStatus::Error);

  p.status = 200;
  // An empty body with status 200 still counts as done.
  p.answer = "";
  c.api->SetupGetUserLogin("t");
  got = c.Send(c.api->getUserLogin);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, 200);
  EXPECT_EQ(got[0].data, "");
  EXPECT_EQ(c.api->getUserLogin->status, e_RequestStatus::Done);

  // With no server there is no status, so the code is 0, which tells this case from a refusal.
  Client offline("http://127.0.0.1:1");
  offline.api->SetupGetUserLogin("t");
  got = offline.Send(offline.api->getUserLogin);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, 0);
  EXPECT_FALSE(got[0].error.empty());
  EXPECT_TRUE(offline.w.log().Contains("Error: " + got[0].error));
}

}  // namespace
}  // namespace mw
