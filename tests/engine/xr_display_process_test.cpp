// A program a test starts takes what it started with it when it ends or is stopped: a wrapper
// script's service, or the program it runs, left running would hold its sockets and its share of
// the machine into the next test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/xr_display.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

bool Alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// The process id a script wrote to `file`, once it is there.
pid_t PidIn(const fs::path& file) {
  for (int i = 0; i < 250; ++i) {
    pid_t pid = 0;
    if (std::ifstream(file) >> pid; pid > 0) return pid;
    usleep(20000);
  }
  return 0;
}

TEST(TestProcess, WhatAProgramStartedGoesWithItHoweverItEnds) {
  const fs::path dir = fs::temp_directory_path() / ("mw-process-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string left = (dir / "left").string(), cleaned = (dir / "cleaned").string();
  // A script that starts a service in the background, as the runtime's wrapper does, with an exit
  // handler that stops it and notes that it ran.
  const std::string service = "trap 'kill $s; echo yes > " + cleaned + "' EXIT; sleep 300 & s=$!; echo $s > " + left;
  struct Case {
    const char* name;
    std::string script;
    enum { Destroyed, TimedOut, Exited } how;
    bool cleansUp;  // the script's own exit handler gets to run
  };
  const Case cases[] = {
      {"destroyed while it runs, as a failed assertion leaves it", service + "; wait", Case::Destroyed, true},
      {"waited for past its time", service + "; wait", Case::TimedOut, true},
      {"ended of itself, a child left behind", "sleep 300 & echo $! > " + left, Case::Exited, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(left);
    fs::remove(cleaned);
    pid_t child = 0;
    {
      test::Process p({"/bin/bash", "-c", c.script}, {});
      child = PidIn(left);
      ASSERT_TRUE(Alive(child)) << "the script started nothing";
      if (c.how == Case::TimedOut) EXPECT_EQ(p.Wait(0.2).status, -1);
      if (c.how == Case::Exited) EXPECT_EQ(p.Wait(10).status, 0);
    }
    // Reaped by its new parent, or still a zombie there for a moment.
    for (int i = 0; i < 100 && Alive(child); ++i) usleep(20000);
    EXPECT_FALSE(Alive(child)) << "process " << child << " is still running";
    if (c.cleansUp) EXPECT_TRUE(fs::exists(cleaned)) << "the script was killed before its exit handler ran";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mw
