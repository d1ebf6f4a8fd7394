// The local training platform: stands in for the real one on this machine.
//
//   local-platform [--port N] [--content DIR] [--data DIR] [--token-hours H]
//                                                            serve on 127.0.0.1 (default port 8470);
//                                                            a sign-in lasts H hours (default 8)
//   local-platform --otp USER [--data DIR]                   issue a one-time password for USER
//   local-platform --hash                                    hash a secret read from the input
#include "programs/local_platform/local_platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace lp = mw::local_platform;

constexpr const char* kUsage =
    "usage: local-platform [--port N] [--content DIR] [--data DIR] [--token-hours H] | --otp USER [--data DIR] | "
    "--hash";

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Fail(const std::string& line, int code = 1) {
  std::fprintf(stderr, "local-platform: %s\n", line.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8470;
  fs::path content = "content", data = "build/local-platform";
  std::string otpUser;
  bool hash = false;
  lp::Limits limits;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hash") {
      hash = true;
      continue;
    }
    const char* v = i + 1 < argc ? argv[++i] : nullptr;
    if (!v || !*v) return Fail(a + " needs a value; " + kUsage, 2);
    if (a == "--port") {
      char* end = nullptr;
      long p = std::strtol(v, &end, 10);
      if (*end || p <= 0 || p > 65535) return Fail("--port takes a number from 1 to 65535", 2);
      port = static_cast<int>(p);
    } else if (a == "--token-hours") {
      char* end = nullptr;
      double h = std::strtod(v, &end);
      if (*end || !(h * 3600 >= 1) || h > 24 * 365) return Fail("--token-hours takes a number of hours above 0", 2);
      limits.tokenSeconds = static_cast<int64_t>(h * 3600);
    } else if (a == "--content") {
      content = v;
    } else if (a == "--data") {
      data = v;
    } else if (a == "--otp") {
      otpUser = v;
    } else {
      return Fail("unknown option '" + a + "'; " + kUsage, 2);
    }
  }
  try {
    if (hash) {
      std::string secret;
      std::getline(std::cin, secret);
      if (secret.empty()) return Fail("give the secret on the input", 2);
      std::printf("%s\n", lp::HashSecret(secret).c_str());
      return 0;
    }
    if (!otpUser.empty()) {
      // The value goes to the operator's terminal only; the data folder keeps its hash.
      std::printf("%s\n", lp::IssueOtp(data, otpUser).c_str());
      return 0;
    }
    lp::Server server(lp::LoadData(content), data, limits);
    if (!server.Start(port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::fprintf(stderr, "local-platform: listening on http://127.0.0.1:%d, data in %s\n", server.port(), data.c_str());
    size_t shown = 0;
    auto show = [&] {
      for (const std::string& line : server.requestLog(&shown))
        std::fprintf(stderr, "local-platform: %s\n", line.c_str());
    };
    while (!gStop) {
      show();
      struct timespec t{0, 50'000'000};
      nanosleep(&t, nullptr);
    }
    server.Stop();
    show();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
