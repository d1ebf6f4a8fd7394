// The real transport over loopback: what a device sends just before it leaves the room and
// disconnects still reaches the others, as an exit that sends everyone back to the menu does.
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/net/enet_server.h"
#include "net_fixture.h"

namespace mw::test {
namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Ticks the devices in real time until `done` holds or `seconds` pass.
template <class F>
bool RunUntil(std::vector<Device*> devices, double seconds, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (Device* d : devices) d->w.Tick(0.01);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(EnetTransport, TheLastCallsOfALeavingDeviceReachTheOthers) {
  net::EnetServer server("127.0.0.1", 0);
  ASSERT_TRUE(server.listening());
  std::atomic<bool> stop{false};
  std::thread serving([&] {
    while (!stop) server.Service(2, NowUs());
  });
  // A fresh room and leaver each time: the race is between the last call and the disconnect.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string room = "ROOM" + std::to_string(round);
    Device stays("stays"), leaves("leaves");
    Probe& heard = stays.SceneObject(60);
    leaves.SceneObject(60);
    stays.net.LobbyJoined.Add(nullptr, [&] { stays.net.CreateRoom(room); });
    leaves.net.LobbyJoined.Add(nullptr, [&] {
      if (stays.net.inRoom()) leaves.net.JoinRoom(room);
    });
    stays.net.Connect("127.0.0.1", server.port(), "stays");
    ASSERT_TRUE(RunUntil({&stays}, 10, [&] { return stays.net.inRoom(); }));
    leaves.net.Connect("127.0.0.1", server.port(), "leaves");
    ASSERT_TRUE(
        RunUntil({&stays, &leaves}, 10, [&] { return leaves.net.inRoom() && stays.net.participants().size() == 2; }));
    {
      World::Scope scope(leaves.w);
      leaves.net.SendCall(60, "Ping", net::Target::Others, true, {}, {});
      leaves.net.LeaveRoom();
      leaves.net.Disconnect();
    }
    EXPECT_TRUE(RunUntil({&stays}, 3, [&] { return !heard.heard.empty(); })) << "the last call was lost";
  }
  stop = true;
  serving.join();
}

}  // namespace
}  // namespace mw::test
