#pragma once
// HTTP requests that never block the frame: a worker thread runs the transfers and the
// world's network phase hands each finished answer back on the world's thread.
//
//   auto call = world.Get<HttpClient>().Send({.method = "POST", .url = url, .body = form});
//   co_await call->Done();   // in a routine; or poll call->done()
//   if (call->response().code == 200) ...
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace mw {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PATCH...
  std::string url;
  HttpHeaders headers;
  std::string body;  // sent with every method but GET
  int timeoutMs = 15000;
  size_t maxResponseBytes = 4u << 20;
  int maxRedirects = 5;
  // Plain http (passwords, PINs and tokens readable on the way) goes only to this machine's own
  // loopback addresses unless this is set; https goes anywhere.
  bool allowPlainHttp = false;
};

struct HttpResponse {
  int64_t code = 0;  // 0: no answer arrived (no connection, time-out, refused redirect...)
  std::string body;
  std::string error;  // the transport's description; empty on success
  // Not sent (or not followed to a redirect's target): plain http to a host off this machine.
  bool refusedPlainHttp = false;
};

class HttpCall {
 public:
  bool done() const { return done_; }
  const HttpResponse& response() const { return response_; }
  // Raised once on the world's thread when the answer is in.
  Event<const HttpResponse&> Completed;

  // Awaitable in a routine: resumes in the frame the answer is handed over.
  struct Awaiter {
    std::shared_ptr<HttpCall> call;
    bool await_ready() const noexcept { return call->done_; }
    void await_suspend(std::coroutine_handle<> h) { call->waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };
  Awaiter Done() { return Awaiter{self_.lock()}; }

 private:
  friend class HttpClient;
  std::weak_ptr<HttpCall> self_;
  uint64_t sent_ = 0;  // the order of sending, in which answers are handed back
  HttpRequest request_;
  HttpResponse response_;
  bool done_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

class HttpClient final : public WorldSystem {
 public:
  explicit HttpClient(World& w);
  ~HttpClient() override;

  std::shared_ptr<HttpCall> Send(HttpRequest r);
  int inFlight() const { return inFlight_; }
  // Blocks until every call sent so far has its answer handed back (tests, shutdown).
  void Drain(int timeoutMs = 30000);
  // Blocks until every call sent so far has its answer in, to be handed back by the next
  // network phase; false when the time ran out first. A scripted run waits so between frames,
  // so that what it sees arrive, and when, does not depend on the machine's speed.
  bool AwaitAnswers(int timeoutMs = 30000);

  void Network() override;
  void Shutdown() override;

 private:
  void Worker();
  static HttpResponse Perform(const HttpRequest& r, const std::atomic<bool>& stopping);
  World& world_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<HttpCall>> queue_;
  std::vector<std::pair<std::shared_ptr<HttpCall>, HttpResponse>> finished_;
  std::vector<std::shared_ptr<HttpCall>> pending_;  // sent, answer not yet handed back
  std::vector<std::thread> workers_;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
  int inFlight_ = 0;
  uint64_t sent_ = 0;
};

// Whether a URL's host names this machine's loopback: localhost, 127.0.0.0/8 or ::1 (in
// brackets or not, and as an IPv4-mapped address).
bool IsLoopbackHost(std::string_view host);

// Percent-encodes a value for a URL path or query (unreserved characters stay).
std::string UrlEncode(std::string_view s);
// An application/x-www-form-urlencoded body of the fields in order.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace mw
