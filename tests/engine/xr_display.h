#pragma once
// For the tests that need a real display: a private X server for the test binary, started on
// first use and stopped at exit, and a way to run a program and wait for it.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mw::test {

inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return d + "/" + name;
  return {};
}

// One X server for the whole test binary. -noreset keeps the server from resetting when its
// last client goes, which would pull EGL's display away mid-test; -displayfd lets it pick a
// free display number, so test binaries running side by side do not meet.
class Xvfb {
 public:
  static Xvfb& Get() {
    static Xvfb x;
    return x;
  }
  bool ok() const { return !display_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  Xvfb() {
    const std::string exe = FindProgram("Xvfb");
    if (exe.empty()) {
      why_ = "Xvfb is not installed (apt-get install xvfb); the display tests are skipped";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "no pipe for Xvfb";
      return;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {exe,   "-displayfd", fd,  "-noreset",   "-nolisten",
                                     "tcp", "-screen",    "0", "1280x720x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // The server goes with the test binary, however that ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      why_ = "Xvfb did not start";
      return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb gave no display number";
      return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  pid_t pid_ = -1;
  std::string display_, why_;
};

#define MW_NEED_DISPLAY()                                                             \
  do {                                                                                \
    if (!::mw::test::Xvfb::Get().ok()) GTEST_SKIP() << ::mw::test::Xvfb::Get().why(); \
  } while (0)

// The GL driver unloads itself when the last window goes, taking the names of its frames with
// it; kept loaded, the leak checker can tell its allocations from ours (see lsan.supp).
inline void KeepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

struct Run {
  int status = -1;  // exit code; -1: still running when waited for, or killed
  std::string output;
};

// A program started with extra environment (a value of "" removes the variable), its output
// going to a file that Wait() reads back. It runs in a process group of its own, which goes with
// it: what it started and left behind (a runtime's service under a wrapper script, the program
// that script runs) is asked to stop, then killed, when it ends or is stopped.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      auto eq = kv.find('=');
      if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // The driver unloads before a child's leak check, so its leaks cannot be told from ours
    // there; the same code is leak-checked in the test binaries themselves.
    if (auto a = all.find("ASAN_OPTIONS"); a != all.end()) a->second += ":detect_leaks=0";
    for (auto& [k, v] : env) {
      if (v.empty())
        all.erase(k);
      else
        all[k] = v;
    }
    std::vector<std::string> envs;
    for (auto& [k, v] : all) envs.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    out_ = std::filesystem::temp_directory_path() /
           ("mw-run-" + std::to_string(getpid()) + "-" + std::to_string(counter()++) + ".log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, a[0].c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    Stop();
    std::error_code ec;
    std::filesystem::remove(out_, ec);
  }
  pid_t pid() const { return pid_; }
  // Where its output goes, to be read while it runs.
  const std::filesystem::path& outputPath() const { return out_; }
  bool running() {
    if (pid_ <= 0) return false;
    if (!Ended()) return true;
    int st = 0;
    waitpid(pid_, &st, 0);
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    EndGroup();
    return false;
  }
  // Waits up to `seconds`; a program still running then is stopped.
  Run Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Stop();
    std::ifstream f(out_);
    std::stringstream s;
    s << f.rdbuf();
    return {status_, s.str()};
  }

  // Asks the program and its group to stop (a script's exit handler then stops what it
  // started) and kills what is left after `grace` seconds; its status is then -1.
  void Stop(double grace = 5) {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(grace);
    while (!Ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    EndGroup();
    status_ = -1;
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  // The program has ended; it is left to be reaped, so that its id, and its group's, cannot be
  // taken by another process meanwhile.
  bool Ended() {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  }
  // What the program left in its group, once it is reaped, is asked to stop and killed after two
  // seconds.
  void EndGroup() {
    if (kill(-pid_, SIGTERM) == 0) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(-pid_, SIGKILL);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int status_ = -1;
  std::filesystem::path out_;
};

}  // namespace mw::test
