/*
 * Runs the HTTP client against real servers on this machine, each on its own thread. Most tests
 * send one request through Fetch and look at two sides: the response the client gives, and what
 * the server's handlers noted down. Code 0 with an error text means that no usable answer came,
 * while an HTTP error status keeps its code and body. The later tests drive a World frame by
 * frame, because answers reach routines and handlers through its Tick.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/device/http.h"

namespace mw {
namespace {

// A loopback server on a free port, run on its own thread.
struct Server {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  Server() {
    // Bound before the thread starts, so the port is known and Url works as soon as the
    // constructor returns.
    port = http.bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server runs, so that neither a first request nor the
    // destructor's stop comes before it listens.
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // Stopping makes listen_after_bind return, which lets the join finish. A std::thread destroyed
    // while still joinable would end the process.
    http.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Sends one request in a world of its own and waits for it with Drain, so no frames need to run.
// The response is returned by value and outlives that world.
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

  // A 404 is an answer and a failure at once: code and body come through, and error is filled as
  // well.
  auto r = Fetch({.method = "POST", .url = s.Url("/auth/user/login"), .body = "userName=a&password=b"});
  EXPECT_EQ(r.code, 404);
  EXPECT_EQ(r.body, "{\"message\":\"no such user\"}");
  EXPECT_FALSE(r.error.empty());

  r = Fetch({.url = s.Url("/empty")});
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.error, "");

  // The handler sleeps for 800 ms, four times the 200 ms allowed, so the request gives up first.
  r = Fetch({.url = s.Url("/slow"), .timeoutMs = 200});
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.error.empty());

  // 5000 bytes against a limit of 1000: the whole response is dropped and the error names the
  // limit.
  r = Fetch({.url = s.Url("/big"), .maxResponseBytes = 1000});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.error.find("larger than 1000"), std::string::npos);

  // Starting a server and stopping it again yields a port with no listener, without guessing a
  // number. The timeout bounds the wait should the connection not be refused at once.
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
    // The marker tells a request without the header from a handler that was never reached, which
    // would leave the string empty.
    seenAuthB = q.has_header("Authorization") ? q.get_header_value("Authorization") : "(none)";
    r.set_content("other origin", "text/plain");
  });
  HttpHeaders form = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cache-Control", "no-cache"}};
  auto r = Fetch({.method = "POST",
                  .url = a.Url("/form"),
                  .headers = form,
                  .body = FormEncode({{"otp", "12 34"}, {"deviceId", "a&b=c"}})});
  EXPECT_EQ(r.code, 200);
  // The & and = inside a value are escaped, or the server would read a&b=c as a second field. A
  // space becomes %20, not a plus sign.
  EXPECT_EQ(seenBody, "otp=12%2034&deviceId=a%26b%3Dc");
  EXPECT_EQ(seenType, "application/x-www-form-urlencoded");

  HttpHeaders bearer = {{"Authorization", "Bearer s3cret"}};
  // The first redirect stays on the same port and keeps the bearer token; the one to the other
  // server must arrive without it.
  r = Fetch({.url = a.Url("/here"), .headers = bearer});
  EXPECT_EQ(r.body, "same origin");
  EXPECT_EQ(seenAuthA, "Bearer s3cret");
  r = Fetch({.url = a.Url("/away"), .headers = bearer});
  EXPECT_EQ(r.body, "other origin");
  EXPECT_EQ(seenAuthB, "(none)");
}

// Plain http carries passwords, PINs and tokens readable on the way: it goes to this machine's
// own loopback only, unless the request allows it. 0.0.0.0 stands for a host off this machine
// (it names no loopback address, yet a connection there stays on this machine).
TEST(Http, PlainHttpGoesOnlyToThisMachineUnlessAllowed) {
  // Accepted are the name in any letter case, addresses from the whole 127 block, and the IPv6
  // forms, long, short or wrapping an IPv4 loopback address, with or without brackets.
  for (const char* host :
       {"localhost", "LocalHost", "127.0.0.1", "127.9.8.7", "[::1]", "::1", "[0:0:0:0:0:0:0:1]", "[::ffff:127.0.0.1]"})
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  // Names that merely begin or end like a loopback host must fail, and so must an address with an
  // unpaired bracket.
  for (const char* host : {"", "0.0.0.0", "128.0.0.1", "10.0.0.1", "localhost.example.com", "127.0.0.1.example.com",
                           "mylocalhost", "[::2]", "[::ffff:10.0.0.1]", "::1]"})
    EXPECT_FALSE(IsLoopbackHost(host)) << host;

  Server s;
  // The handlers fill this on the server's thread. The test reads and clears it only when its
  // request has been drained, so the two do not meet.
  std::vector<std::string> hits;
  for (const char* path : {"/login", "/steal", "/x"})
    s.http.Post(path, [&](const httplib::Request& q, httplib::Response& r) {
      hits.push_back(q.path);
      r.set_content("{}", "application/json");
    });
  s.http.Post("/away", [&](const httplib::Request& q, httplib::Response& r) {
    hits.push_back(q.path);
    r.status = 307;  // the form goes along to the new place
    r.set_header("Location", "http://0.0.0.0:" + std::to_string(s.port) + "/steal");
  });
  const std::string port = std::to_string(s.port);
  const HttpHeaders bearer = {{"Authorization", "Bearer tok-s3cret"}};
  const std::string body = "userName=ana&password=pw-s3cret";
  struct Case {
    std::string what, url;
    bool allow;
    std::vector<std::string> hits;  // what the server saw
    bool refused;
  };
  const std::vector<Case> cases = {
      {"loopback by number", "http://127.0.0.1:" + port + "/login", false, {"/login"}, false},
      {"loopback by name", "http://localhost:" + port + "/login", false, {"/login"}, false},
      {"off this machine", "http://0.0.0.0:" + port + "/login", false, {}, true},
      {"off this machine, allowed", "http://0.0.0.0:" + port + "/login", true, {"/login"}, false},
      {"a redirect off this machine", "http://127.0.0.1:" + port + "/away", false, {"/away"}, true},
      {"a redirect off this machine, allowed", "http://127.0.0.1:" + port + "/away", true, {"/away", "/steal"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hits.clear();
    World w;
    w.log().SetEcho(false);
    auto call = w.Get<HttpClient>().Send(
        {.method = "POST", .url = c.url, .headers = bearer, .body = body, .allowPlainHttp = c.allow});
    w.Get<HttpClient>().Drain();
    ASSERT_TRUE(call->done());
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(call->response().refusedPlainHttp, c.refused);
    EXPECT_EQ(call->response().code, c.refused ? 0 : 200);
    // One line says where it would have gone, and nothing of what it carried.
    int lines = 0;
    for (const auto& l : w.log().lines()) {
      // Adds one for a line that holds the text. The colon after the port must follow directly, so
      // a logged path would break the match as well as the check below.
      lines += l.text.find("in the clear to http://0.0.0.0:" + port + ":") != std::string::npos;
      for (const char* secret : {"s3cret", "/login", "/steal", "userName"})
        EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
    }
    EXPECT_EQ(lines, c.refused ? 1 : 0);
  }
  // An address without a scheme, which the transport would send as plain http, is not sent.
  hits.clear();
  auto r = Fetch({.method = "POST", .url = "127.0.0.1:" + port + "/x", .body = body});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(hits.empty());
}

TEST(Http, RoutinesWaitWithoutBlockingTheFrame) {
  Server s;
  s.http.Get("/slow", [](const httplib::Request&, httplib::Response& a) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.set_content("done", "text/plain");
  });
  struct Caller : Lifetime {
    std::string got;
    // The URL is taken by value: a reference to the caller's temporary would dangle once the
    // routine is suspended at co_await.
    Routine Ask(World& w, std::string url) {
      auto call = w.Get<HttpClient>().Send({.url = url});
      co_await call->Done();
      got = call->response().body;
    }
  };
  World w;
  Caller c;
  {
    // The scope covers just the start of the routine; the loop below brings it to its end through
    // Tick.
    World::Scope scope(w);
    c.Ask(w, s.Url("/slow"));
  }
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  // The ten second limit turns an answer that never comes into a failed check instead of a hang.
  // With 5 ms of sleep a frame, a 300 ms answer leaves room for up to about 60 frames, so more
  // than 10 holds on a slow machine too.
  while (c.got.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    w.Tick(0.01);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(c.got, "done");
  EXPECT_GT(frames, 10);  // the world ran on meanwhile
}

// A scripted run waits between frames for what is in flight: every answer is then handed back in
// the next frame, the first sent first, however long each took and whichever came in first.
TEST(Http, AwaitedAnswersComeInTheNextFrameInTheOrderSent) {
  Server s;
  s.http.Get("/slow", [](const httplib::Request&, httplib::Response& a) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.set_content("slow", "text/plain");
  });
  s.http.Get("/quick", [](const httplib::Request&, httplib::Response& a) { a.set_content("quick", "text/plain"); });
  World w;
  HttpClient& http = w.Get<HttpClient>();
  std::vector<std::string> order;
  Lifetime listening;
  auto slow = http.Send({.url = s.Url("/slow")});
  auto quick = http.Send({.url = s.Url("/quick")});
  // Both handlers write to one list, so it shows the order of delivery. The quick answer arrives
  // about 300 ms earlier and must still come second.
  for (auto* call : {&slow, &quick})
    (*call)->Completed.Add(&listening, [&](const HttpResponse& r) { order.push_back(r.body); });
  ASSERT_TRUE(http.AwaitAnswers());
  EXPECT_TRUE(order.empty());  // in, not yet handed back
  w.Tick(0.01);
  EXPECT_EQ(order, (std::vector<std::string>{"slow", "quick"}));
  EXPECT_EQ(http.inFlight(), 0);
  // Nothing in flight: no wait.
  EXPECT_TRUE(http.AwaitAnswers(0));
  // An answer that does not come within the time given is reported.
  auto late = http.Send({.url = s.Url("/slow")});
  // Giving up the wait after 20 ms does not cancel the request: Drain then sees it through and the
  // body is there.
  EXPECT_FALSE(http.AwaitAnswers(20));
  http.Drain();
  EXPECT_EQ(late->response().body, "slow");
}

TEST(Http, PercentEncoding) {
  // Letters, digits and - _ . ~ pass unchanged; everything else is encoded byte by byte, so one
  // Devanagari letter of three UTF-8 bytes becomes three groups.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain-Name_1.~", "plain-Name_1.~"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"अ", "%E0%A4%85"}, {"/?#", "%2F%3F%23"}};
  for (auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace mw
