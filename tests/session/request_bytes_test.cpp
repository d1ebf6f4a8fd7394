/*
 * Checks byte for byte what a device's session sends to the platform over HTTP. The device is
 * given the address of a relay on loopback, which copies traffic both ways and records the
 * device's side. The test then runs the session's operations in order, lets each answer arrive,
 * and compares the recorded bytes with a literal request. The steps share one device, so the
 * one-time code and token gained on the way are used by later requests.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "session/session_fixture.h"

namespace mw {
namespace {

using test::Device;
using test::LocalPlatformFixture;
using test::Secrets;

// A loopback relay in front of the platform that keeps every byte the device sends.
class Relay {
 public:
  explicit Relay(int upstream) : upstream_(upstream) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system choose a free one; getsockname below reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "the relay has no port";
    EXPECT_EQ(::listen(listen_, 8), 0) << "the relay cannot listen";
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, in the body, so that the port is known and the members declared after
    // accepter_ exist before Accept uses them.
    accepter_ = std::thread([this] { Accept(); });
  }
  ~Relay() {
    // The order matters: the flag is up before shutdown wakes the blocked accept, and the accepter
    // is joined before pipes_ is walked, since it alone adds to it.
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    accepter_.join();
    for (auto& t : pipes_) t.join();
  }
  int port() const { return port_; }
  // What arrived since the last call.
  std::string Take() {
    std::lock_guard lock(m_);
    // Leaves seen_ empty, so each step is compared with its own bytes only.
    return std::exchange(seen_, {});
  }

 private:
  void Accept() {
    while (!stop_) {
      int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) return;
      pipes_.emplace_back([this, c] { Pipe(c); });
    }
  }
  void Pipe(int client) {
    int up = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(upstream_));
    if (up >= 0 && ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      pollfd fds[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
      char buf[65536];
      // The 100 ms limit lets an idle connection notice stop_, or the destructor would wait on it.
      while (!stop_ && ::poll(fds, 2, 100) >= 0) {
        // A hang-up counts as readable: read then returns 0 after the last bytes and the loop
        // ends.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
          ssize_t n = ::read(client, buf, sizeof buf);
          if (n <= 0) break;
          {
            // Recorded before it is passed on, so a request is in seen_ by the time its answer can
            // reach the device.
            std::lock_guard lock(m_);
            seen_.append(buf, static_cast<size_t>(n));
          }
          if (::write(up, buf, static_cast<size_t>(n)) != n) break;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
          ssize_t n = ::read(up, buf, sizeof buf);
          if (n <= 0) break;
          if (::write(client, buf, static_cast<size_t>(n)) != n) break;
        }
      }
    }
    if (up >= 0) ::close(up);
    ::close(client);
  }
  int upstream_, listen_, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread accepter_;
  std::vector<std::thread> pipes_;
  std::mutex m_;
  // Guarded by m_; bytes of all connections land here in order of arrival.
  std::string seen_;
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // Resumes after the inserted text, so a `to` containing `from` is not replaced again. `from`
  // must not be empty, or the loop never ends.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// Every request of a device's session, as it goes onto the wire to the local platform.
TEST(RequestBytes, EachOperationSendsExactlyThis) {
  LocalPlatformFixture lp("bytes");
  Relay relay(lp.server->port());
  Device d(lp.root / "device", "http://127.0.0.1:" + std::to_string(relay.port()));
  auto* eval = d.w.CreateNode("Evaluation")->AddComponent<EvaluationWorkflow>();
  eval->Initialize(5);
  std::string otp, token;
  d.platform->OnPincodeRequestComplete.Add(nullptr, [&](const std::string& t) { token = t; });
  struct Step {
    std::function<void()> run;
    std::string want;  // HOST, DEVICE, OTP and TOKEN stand for the values of the run
  };
  const std::string plain = "Cache-Control: no-cache\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  // The lengths are literals and change with the secrets: userName=ana is 12, &password= 10 and
  // the password 13, making 35. For the one-time code, 4 + 10 and a 32-letter device identifier
  // leave 6 of the 52 for the code.
  const std::vector<Step> steps = {
      {[&] { d.platform->Login("ana", Secrets::kTrainerPassword); },
       "POST /auth/user/login HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\n" + plain +
           "Content-Length: 35\r\n\r\nuserName=ana&password=" + Secrets::kTrainerPassword},
      {[&] { d.platform->ValidateDevice("ana b&c"); },
       "POST /auth/user/device/validate?userName=ana%20b%26c&deviceId=DEVICE HTTP/1.1\r\nHost: HOST\r\nAccept: "
       "*/*\r\n" +
           plain + "Content-Length: 0\r\n\r\n"},
      {[&] { d.platform->SendOTP("ana", otp = local_platform::IssueOtp(lp.data, "ana")); },
       "POST /auth/user/device/register/ana HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\n" + plain +
           "Content-Length: 52\r\n\r\notp=OTP&deviceId=DEVICE"},
      {[&] { d.platform->RequestPincodeLogin(Secrets::kTrainerPin); },
       "POST /auth/user/device/login/DEVICE HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\n" + plain +
           "Content-Length: 12\r\n\r\npincode=" + Secrets::kTrainerPin},
      {[&] { d.platform->GetPlayerInformationFromToken(token); },
       "GET /auth/user/login HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\nAuthorization: Bearer TOKEN\r\n" + plain +
           "\r\n"},
      {[&] { d.platform->RefreshCms(); },
       "GET /auth/client/?clientName=Vandry HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\nAuthorization: Bearer "
       "TOKEN\r\n" +
           plain + "\r\n"},
      {[&] { eval->SubmitResponse(7, "Lock?", {"red", "blue"}, 1, 80); },
       "POST /api/v1/evaluation/?stepId=7&module=5 HTTP/1.1\r\nHost: HOST\r\nAccept: */*\r\nAuthorization: "
       "Bearer TOKEN\r\n" +
           plain +
           "Content-Length: 118\r\n\r\ndata=%7B%22response%22%3A1%2C%22question%22%3A%22Lock%3F%22%2C%22options%"
           "22%3A%5B%22red%22%2C%22blue%22%5D%7D&score=80"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].run();
    // The token must have arrived before the placeholders are filled in and the next step runs.
    d.Settle();
    std::string want = Replace(steps[i].want, "HOST", "127.0.0.1:" + std::to_string(relay.port()));
    want = Replace(Replace(Replace(want, "DEVICE", d.id()), "OTP", otp), "TOKEN", token);
    EXPECT_EQ(relay.Take(), want) << "request " << i + 1;
  }
  // The answers came back through the relay too, and the session took them in.
  EXPECT_EQ(d.platform->userName, "ana");
  EXPECT_FALSE(d.cms->cmsData.empty());
}

}  // namespace
}  // namespace mw
