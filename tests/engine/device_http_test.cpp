#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/device/http.h"

namespace mw {
namespace {

// A loopback server on a free port, run on its own thread.
struct Server {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  Server() {
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    http.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

HttpResponse Fetch(HttpRequest r) {
  World w;
  auto call = w.Get<HttpClient>().Send(std::move(r));
  w.Get<HttpClient>().Drain();
  EXPECT_TRUE(call->done());
  return call->response();
}

TEST(Http, AnswersStatusesAndTransportFailures) {
  Server s;
  s.http.Post("/auth/user/login", [](const httplib::Request& q, httplib::Response& a) {
    a.status = 404;
    a.set_content("{\"message\":\"no such user\"}", "application/json");
  });
  s.http.Get("/empty", [](const httplib::Request&, httplib::Response& a) { a.status = 200; });
  s.http.Get("/slow", [](const httplib::Request&, httplib::Response& a) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    a.set_content("late", "text/plain");
  });
  s.http.Get("/big", [](const httplib::Request&, httplib::Response& a) {
    a.set_content(std::string(5000, 'x'), "text/plain");
  });

  auto r = Fetch({.method = "POST", .url = s.Url("/auth/user/login"), .body = "userName=a&password=b"});
  EXPECT_EQ(r.code, 404);
  EXPECT_EQ(r.body, "{\"message\":\"no such user\"}");
  EXPECT_FALSE(r.error.empty());

  r = Fetch({.url = s.Url("/empty")});
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.error, "");

  r = Fetch({.url = s.Url("/slow"), .timeoutMs = 200});
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.error.empty());

  r = Fetch({.url = s.Url("/big"), .maxResponseBytes = 1000});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.error.find("larger than 1000"), std::string::npos);

  Server closed;
  std::string dead = closed.Url("/");
  closed.http.stop();
  r = Fetch({.url = dead, .timeoutMs = 2000});
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST(Http, TheRequestGoesOutAsGivenAndCredentialsStayWithTheirOrigin) {
  Server a, b;
  std::string seenBody, seenType, seenAuthA, seenAuthB;
  a.http.Post("/form", [&](const httplib::Request& q, httplib::Response& r) {
    seenBody = q.body;
    seenType = q.get_header_value("Content-Type");
    r.set_content("ok", "text/plain");
  });
  a.http.Get("/here", [&](const httplib::Request& q, httplib::Response& r) { r.set_redirect("/there"); });
  a.http.Get("/there", [&](const httplib::Request& q, httplib::Response& r) {
    seenAuthA = q.get_header_value("Authorization");
    r.set_content("same origin", "text/plain");
  });
  a.http.Get("/away", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(b.Url("/landing")); });
  b.http.Get("/landing", [&](const httplib::Request& q, httplib::Response& r) {
    seenAuthB = q.has_header("Authorization") ? q.get_header_value("Authorization") : "(none)";
    r.set_content("other origin", "text/plain");
  });
  HttpHeaders form = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cache-Control", "no-cache"}};
  auto r = Fetch({.method = "POST",
                  .url = a.Url("/form"),
                  .headers = form,
                  .body = FormEncode({{"otp", "12 34"}, {"deviceId", "a&b=c"}})});
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(seenBody, "otp=12%2034&deviceId=a%26b%3Dc");
  EXPECT_EQ(seenType, "application/x-www-form-urlencoded");

  HttpHeaders bearer = {{"Authorization", "Bearer s3cret"}};
  r = Fetch({.url = a.Url("/here"), .headers = bearer});
  EXPECT_EQ(r.body, "same origin");
  EXPECT_EQ(seenAuthA, "Bearer s3cret");
  r = Fetch({.url = a.Url("/away"), .headers = bearer});
  EXPECT_EQ(r.body, "other origin");
  EXPECT_EQ(seenAuthB, "(none)");
}

TEST(Http, RoutinesWaitWithoutBlockingTheFrame) {
  Server s;
  s.http.Get("/slow", [](const httplib::Request&, httplib::Response& a) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.set_content("done", "text/plain");
  });
  struct Caller : Lifetime {
    std::string got;
    Routine Ask(World& w, std::string url) {
      auto call = w.Get<HttpClient>().Send({.url = url});
      co_await call->Done();
      got = call->response().body;
    }
  };
  World w;
  Caller c;
  {
    World::Scope scope(w);
    c.Ask(w, s.Url("/slow"));
  }
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  while (c.got.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    w.Tick(0.01);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(c.got, "done");
  EXPECT_GT(frames, 10);  // the world ran on meanwhile
}

TEST(Http, PercentEncoding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain-Name_1.~", "plain-Name_1.~"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"अ", "%E0%A4%85"}, {"/?#", "%2F%3F%23"}};
  for (auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace mw
