// The room server: rooms of devices behind ENet, on one thread. Room traffic is not encrypted.
//
//   room-server [--port N] [--listen ADDRESS]   serve on 127.0.0.1:7350 unless told otherwise
//
// Port 0 picks a free one. The first line on the output names the address it listens on.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/net/enet_server.h"

namespace {

constexpr const char* kUsage = "usage: room-server [--port N] [--listen ADDRESS]   (default 127.0.0.1:7350)";

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Fail(const std::string& line, int code = 1) {
  std::fprintf(stderr, "room-server: %s\n", line.c_str());
  return code;
}

int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  long port = 7350;
  std::string listen = "127.0.0.1";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::printf("%s\n", kUsage), 0;
    const char* v = i + 1 < argc ? argv[++i] : nullptr;
    if (!v || !*v) return Fail(a + " needs a value; " + kUsage, 2);
    if (a == "--port") {
      char* end = nullptr;
      port = std::strtol(v, &end, 10);
      if (*end || port < 0 || port > 65535) return Fail("--port takes a number from 0 to 65535", 2);
    } else if (a == "--listen") {
      listen = v;
    } else {
      return Fail("unknown option '" + a + "'; " + kUsage, 2);
    }
  }
  mw::net::EnetServer server(listen, static_cast<uint16_t>(port));
  if (!server.listening()) return Fail("cannot listen on " + listen + ":" + std::to_string(port));
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("room-server listening on %s:%u\n", listen.c_str(), server.port());
  std::fflush(stdout);
  // While traffic comes (within 20 ms) the loop keeps polling: waking from a wait on the socket
  // costs a busy machine milliseconds a message. Idle, it waits.
  for (int64_t last = 0; !gStop;) {
    const int64_t now = NowUs();
    if (server.Service(now - last < 20'000 ? 0 : 50, now) > 0) last = now;
  }
  return 0;
}
