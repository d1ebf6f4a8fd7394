/*
 * Runs HTTP transfers on two worker threads and delivers the answers on the thread that calls
 * Network. Send queues a call, a worker takes it and runs Perform without holding the lock, and
 * the result waits in finished_ until Network hands it over. The mutex guards queue_, finished_
 * and stop_; pending_, inFlight_ and sent_ have no lock, so Send, Network, Drain, AwaitAnswers and
 * Shutdown belong on one thread. The rule on plain http is applied before a call is queued and
 * again at each redirect.
 */
#include "engine/device/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace mw {

namespace {
constexpr int kWorkers = 2;

std::once_flag gCurlInit;

struct Url {
  std::string scheme, host, port;
};
// The scheme, host and port of an absolute URL, lower-cased; empty parts when not absolute.
Url Origin(const std::string& u) {
  Url out;
  CURLU* h = curl_url();
  if (curl_url_set(h, CURLUPART_URL, u.c_str(), 0) == CURLUE_OK) {
    char* p = nullptr;
    if (curl_url_get(h, CURLUPART_SCHEME, &p, 0) == CURLUE_OK) out.scheme = p, curl_free(p);
    if (curl_url_get(h, CURLUPART_HOST, &p, 0) == CURLUE_OK) out.host = p, curl_free(p);
    if (curl_url_get(h, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) out.port = p, curl_free(p);
  }
  curl_url_cleanup(h);
  for (auto& c : out.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Sink {
  std::string body;
  size_t limit;
  bool overflow = false;
  std::string location;
};

size_t OnData(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  // A body of exactly the limit passes: with a limit of 10 and 6 bytes held, 4 more are kept and 5
  // more end the transfer.
  if (s->body.size() + len > s->limit) {
    s->overflow = true;
    return 0;  // aborts the transfer
  }
  s->body.append(data, len);
  return len;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes libcurl abort the transfer, which is how Shutdown cuts short a request
  // already under way.
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The refusal of a request, or of a redirect, that would go in the clear off this machine; none
// when it may go. It names the place only: never the path, query, headers or body.
std::optional<std::string> PlainHttpRefusal(const Url& to, bool allowed) {
  if (allowed || to.scheme != "http" || IsLoopbackHost(to.host)) return std::nullopt;
  return "refused to send a request in the clear to http://" + to.host + ":" + to.port +
         ": plain http goes only to this machine unless the platform settings allow it (allowPlainHttp); use https";
}

bool IsAuthorization(const std::string& name) {
  std::string l;
  for (char c : name) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == "authorization" || l == "cookie";
}
}  // namespace

bool IsLoopbackHost(std::string_view host) {
  std::string h;
  for (char c : host) h += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (h == "localhost") return true;
  // Brackets come off because inet_pton takes a bare IPv6 address, while a URL's host carries
  // them, as in "[::1]".
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

std::string UrlEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes are read as unsigned so that both halves index the table within 0 to 15: 0xE9 becomes
  // "%E9", and a space becomes "%20", not "+".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (auto& [k, v] : fields) {
    // After one field the text holds at least "=", so the separator is right even when a key and
    // its value are empty.
    if (!out.empty()) out += '&';
    out += UrlEncode(k) + "=" + UrlEncode(v);
  }
  return out;
}

HttpClient::HttpClient(World& w) : world_(w) {
  // libcurl's global set-up is per process, so several clients share one call, made before this
  // client's threads start.
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Worker(); });
}

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Shutdown() {
  {
    std::lock_guard<std::mutex> l(m_);
    if (stop_) return;
    // Set under the lock so that a worker between testing its condition and going to sleep cannot
    // miss the wake-up. Calls still in the queue are never performed.
    stop_ = true;
  }
  stopping_ = true;
  cv_.notify_all();
  for (auto& t : workers_) t.join();
  workers_.clear();
  // Routines still waiting for an answer go with the world's other suspended routines.
  for (auto& call : pending_)
    for (auto h : call->waiters_) world_.ScheduleNextFrame(h);
  pending_.clear();
}

std::shared_ptr<HttpCall> HttpClient::Send(HttpRequest r) {
  auto call = std::make_shared<HttpCall>();
  // The call holds itself only weakly, so it can be freed; Done locks this pointer to keep the
  // call alive while a routine waits.
  call->self_ = call;
  call->sent_ = ++sent_;
  call->request_ = std::move(r);
  pending_.push_back(call);
  // Refused calls are counted as well, since Network takes one off for each answer it hands back.
  ++inFlight_;
  // Answered without a byte sent, in the network phase as any other answer: plain http off this
  // machine, and an address without a scheme (which the transport would take as plain http).
  const Url to = Origin(call->request_.url);
  std::optional<HttpResponse> refused;
  if (auto refusal = PlainHttpRefusal(to, call->request_.allowPlainHttp))
    refused = HttpResponse{0, {}, std::move(*refusal), true};
  else if (to.scheme.empty())
    refused = HttpResponse{0, {}, "the address is not an absolute http or https URL", false};
  if (refused) {
    std::lock_guard<std::mutex> l(m_);
    finished_.emplace_back(call, std::move(*refused));
    cv_.notify_all();
    return call;
  }
  {
    std::lock_guard<std::mutex> l(m_);
    queue_.push_back(call);
  }
  // One wake-up is enough: the other waiters on this condition, Drain and AwaitAnswers, block the
  // thread that would be sending.
  cv_.notify_one();
  return call;
}

void HttpClient::Worker() {
  for (;;) {
    std::shared_ptr<HttpCall> call;
    {
      std::unique_lock<std::mutex> l(m_);
      cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    HttpResponse resp = Perform(call->request_, stopping_);
    std::lock_guard<std::mutex> l(m_);
    finished_.emplace_back(std::move(call), std::move(resp));
    // Idle workers wait on the same condition, so waking just one thread could miss the one in
    // Drain or AwaitAnswers.
    cv_.notify_all();
  }
}

void HttpClient::Network() {
  std::vector<std::pair<std::shared_ptr<HttpCall>, HttpResponse>> done;
  {
    std::lock_guard<std::mutex> l(m_);
    // Taken out in one swap so that the handlers below run without the lock; a handler that calls
    // Send would otherwise deadlock on it.
    done.swap(finished_);
  }
  // The workers finish in any order; answers in together are handed back in the order sent.
  std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first->sent_ < b.first->sent_; });
  for (auto& [call, resp] : done) {
    if (resp.refusedPlainHttp) world_.log().Error(resp.error);
    call->response_ = std::move(resp);
    // The call is marked done and leaves the counts before the event is raised, so handlers see it
    // finished. The entry in the local list keeps it alive after it leaves pending_.
    call->done_ = true;
    --inFlight_;
    std::erase(pending_, call);
    call->Completed.Raise(call->response_);
    auto waiters = std::move(call->waiters_);
    for (auto h : waiters) world_.ScheduleNextFrame(h);
  }
}

void HttpClient::Drain(int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A handler run by Network may send another call, which raises the count again, so the loop
  // waits for that one too, within the same deadline.
  while (inFlight_ > 0 && std::chrono::steady_clock::now() < until) {
    {
      std::unique_lock<std::mutex> l(m_);
      cv_.wait_until(l, until, [this] { return !finished_.empty(); });
    }
    Network();
  }
}

bool HttpClient::AwaitAnswers(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> l(m_);
  // Every call not yet handed back is in finished_ once its worker is through with it.
  return cv_.wait_until(l, until, [this] { return finished_.size() >= static_cast<size_t>(inFlight_); });
}

HttpResponse HttpClient::Perform(const HttpRequest& req, const std::atomic<bool>& stopping) {
  HttpResponse out;
  std::string url = req.url;
  std::string method = req.method;
  std::string body = req.body;
  HttpHeaders headers = req.headers;
  const Url origin = Origin(req.url);
  // Each pass makes one request with a fresh handle, so the time-out and the size limit apply to
  // each hop, not to the whole chain.
  for (int hop = 0;; ++hop) {
    CURL* c = curl_easy_init();
    if (!c) {
      out.error = "the HTTP transport could not start";
      return out;
    }
    Sink sink{{}, req.maxResponseBytes, false, {}};
    curl_slist* list = nullptr;
    for (auto& [k, v] : headers) {
      std::string line = k;
      line += ": ";
      line += v;
      list = curl_slist_append(list, line.c_str());
    }
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(req.timeoutMs, 10000)));
    // Keeps libcurl from using signals for time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed below, by origin
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A world being torn down does not wait out a slow answer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stopping);
    if (method == "GET") {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
      if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
      } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
      }
      // libcurl keeps only the pointer, so the body must stay unchanged until the transfer ends.
      // The explicit size lets it contain zero bytes.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    CURLcode rc = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    char* loc = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &loc);
    // The string belongs to the handle and must be copied before cleanup. libcurl has already
    // resolved a relative Location, so Origin gets an absolute URL.
    std::string location = loc ? loc : "";
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    // Tested before the result code, because stopping in OnData also shows up there, as a general
    // write error.
    if (sink.overflow) {
      out = {0, {}, "the answer is larger than " + std::to_string(req.maxResponseBytes) + " bytes"};
      return out;
    }
    if (rc != CURLE_OK) {
      out = {0, {}, err[0] ? err : curl_easy_strerror(rc)};
      return out;
    }
    bool redirect = (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) && !location.empty();
    // With maxRedirects at 5, up to six requests are made; a further redirect is returned as it
    // stands, with its 3xx code and an empty error.
    if (!redirect || hop >= req.maxRedirects) {
      out = {code, std::move(sink.body), code >= 400 ? "HTTP status " + std::to_string(code) : ""};
      return out;
    }
    // A redirect to another origin goes without credentials.
    Url next = Origin(location);
    if (auto refusal = PlainHttpRefusal(next, req.allowPlainHttp)) {
      out = {0, {}, std::move(*refusal), true};
      return out;
    }
    // Compared with the first request's origin, not the previous hop's. Headers once removed stay
    // removed, even if a later redirect leads back.
    if (next.scheme != origin.scheme || next.host != origin.host || next.port != origin.port)
      std::erase_if(headers, [](auto& h) { return IsAuthorization(h.first); });
    url = location;
    // 307 and 308 repeat the request with its method and body unchanged.
    if (code != 307 && code != 308 && method != "GET") {
      method = "GET";  // a 301, 302 or 303 after a form post fetches the new place
      body.clear();
    }
  }
}

}  // namespace mw
