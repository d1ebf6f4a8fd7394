// Real processes over loopback UDP: room-server, a trainer's device in a process of its own, and
// a trainee in this one. Both processes are killed on the way, as a crash would end them.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net_fixture.h"

extern char** environ;

namespace mw::test {
namespace {

// A child whose first line of output is waited for.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
  std::string firstLine;
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    out = fdopen(fds[0], "r");
    char line[256] = {};
    if (out && std::fgets(line, sizeof line, out)) firstLine = line;
  }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Child() {
    Kill();
    if (out) std::fclose(out);
  }
};

// Ticks the device in real time until `done` holds or `seconds` pass.
template <class F>
bool RunUntil(Device& d, double seconds, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    d.w.Tick(0.01);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(LoopbackProcesses, ALateJoinerHearsTheRoomThenOutlivesItsTrainerAndItsServer) {
  Child server({ROOM_SERVER, "--port", "0"});
  ASSERT_NE(server.firstLine.find("listening on 127.0.0.1:"), std::string::npos) << server.firstLine;
  const std::string port = server.firstLine.substr(server.firstLine.rfind(':') + 1);
  Child trainer({NET_TEST_DEVICE, port, "LOOP42"});
  ASSERT_EQ(trainer.firstLine, "ready\n");

  Device d("trainee");
  Probe& common = d.SceneObject(7, "RoomCommonData");
  d.net.Connect("127.0.0.1", static_cast<uint16_t>(std::stoi(port)), "Trainee");
  d.net.LobbyJoined.Add(nullptr, [&] { d.net.JoinRoom("LOOP42"); });
  ASSERT_TRUE(RunUntil(d, 5, [&] { return d.w.Find("Rig") && !common.heard.empty(); }));
  EXPECT_EQ(d.scenes, std::vector<std::string>{"plant"});
  EXPECT_NE(d.w.Find("Sim"), nullptr);
  EXPECT_EQ(common.heard, std::vector<std::string>{"SetIndex 4"});
  EXPECT_EQ(d.w.Find("Rig")->GetComponent<Probe>()->heard, std::vector<std::string>{"UpdateName Trainer trainer 0"});
  EXPECT_EQ(d.net.localIndex(), 1);
  EXPECT_GT(d.net.rttMs(), 0);

  // The trainer's process dies: the server notices its silence and hands the room on.
  trainer.Kill();
  ASSERT_TRUE(RunUntil(d, 10, [&] { return d.net.isMaster(); }));
  EXPECT_EQ(d.w.Find("Rig"), nullptr);  // its rig went with it
  EXPECT_NE(d.w.Find("Sim"), nullptr);  // the room's sim stays
  EXPECT_EQ(d.net.localIndex(), 0);

  // Then the server dies: the device notices and is left on its own.
  bool dropped = false;
  d.net.Disconnected.Add(nullptr, [&] { dropped = true; });
  server.Kill();
  ASSERT_TRUE(RunUntil(d, 10, [&] { return dropped; }));
  EXPECT_EQ(d.net.state(), NetState::Disconnected);
}

}  // namespace
}  // namespace mw::test
