// A trainer's device as a process of its own, for the test that kills one:
//   net-test-device PORT ROOM
// It creates the room, loads a scene, makes the sim, shares a module index and its name (both
// kept), prints "ready" and runs until it is killed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "net/net_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: net-test-device PORT ROOM\n"), 2;
  mw::test::Device d("trainer");
  d.net.Connect("127.0.0.1", static_cast<uint16_t>(std::atoi(argv[1])), "Trainer");
  d.net.LobbyJoined.Add(nullptr, [&] { d.net.CreateRoom(argv[2]); });
  bool ready = false;
  d.net.RoomJoined.Add(nullptr, [&] {
    d.net.LoadScene("plant");
    auto& common = d.SceneObject(7, "RoomCommonData");
    d.net.Instantiate("Sim", mw::Vec3(0), mw::Quat(1, 0, 0, 0), true);
    common.node().GetComponent<mw::SharedObjectView>()->Send("SetIndex", mw::RemoteTarget::All, true,
                                                             mw::net::Values{int32_t{4}});
    mw::Node* rig = d.net.Instantiate("Rig");
    rig->GetComponent<mw::SharedObjectView>()->Send("UpdateName", mw::RemoteTarget::All, true,
                                                    mw::net::Values{std::string("Trainer"), true, int32_t{0}});
    ready = true;
  });
  for (bool told = false;;) {
    d.w.Tick(0.01);
    if (ready && !told) std::printf("ready\n"), std::fflush(stdout), told = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
