// The developer's room panel over the simulated network: a room asked for before the lobby is
// asked for once it is reached, a creation that fails says so, a join goes in; and a room scene
// whose load another load replaced is loaded when the room asks for it again.
#include "session/room_test_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/content/scene_loader.h"
#include "engine/net/link.h"
#include "engine/net/net_client.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/network_manager.h"

namespace mw {
namespace {

struct PanelDevice {
  World w;
  UI* panel = nullptr;
  PanelDevice(net::SimNetwork& network, int i) {
    World::Scope scope(w);
    w.log().SetEcho(false);
    auto load = SceneLoader(MW_SOURCE_DIR "/content").Load(w, "room-test");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    NetworkManager::Instance()->linkFactory = [&network, i] { return network.Connect({}, i); };
    panel = w.FindObjectOfType<UI>();
  }
  std::string Error() const {
    return panel->errorPanel->activeSelf() ? panel->errorText->text : std::string("(no error shown)");
  }
  std::string Status() const { return panel->statusText->text; }
};

TEST(RoomTestPanel, StartsCreatesAndJoinsAndSaysWhyACreationFailed) {
  net::SimNetwork network;
  PanelDevice a(network, 1), b(network, 2);
  double t = 0;
  auto run = [&](double seconds) {
    for (double end = t + seconds; t < end;) {
      t += 0.02;
      network.Run(static_cast<int64_t>(t * 1e6));
      for (PanelDevice* d : {&a, &b}) {
        World::Scope scope(d->w);
        d->w.Tick(0.02);
      }
    }
  };
  auto act = [](PanelDevice& d, auto&& f) {
    World::Scope scope(d.w);
    f(*d.panel);
  };
  EXPECT_FALSE(a.panel->roomButtons->activeSelf());
  act(a, [](UI& p) {
    p.OnStartClicked();
    p.createRoomName->SetText("BAY7");
    p.OnCreateRoomClicked();  // before the lobby: asked for when it is reached
  });
  EXPECT_TRUE(a.panel->roomButtons->activeSelf());
  run(0.5);
  EXPECT_EQ(a.Status(), "In the room, participant 0");

  act(b, [](UI& p) {
    p.OnStartClicked();
    p.createRoomName->SetText("BAY7");
  });
  run(0.5);
  act(b, [](UI& p) { p.OnCreateRoomClicked(); });
  run(0.5);
  EXPECT_EQ(b.Error(), "Failed to Create Room: A session with this code exists already.");
  act(b, [](UI& p) {
    p.OnCloseErrorClicked();
    p.joinRoomName->SetText("BAY7");
    p.OnJoinRoomClicked();
  });
  run(0.5);
  EXPECT_EQ(b.Error(), "(no error shown)");
  EXPECT_EQ(b.Status(), "In the room, participant 1");
}

TEST(RoomTestPanel, ARoomSceneWhoseLoadWasReplacedLoadsAgainWhenAskedAgain) {
  net::SimNetwork network;
  PanelDevice a(network, 1);
  World::Scope scope(a.w);
  auto run = [&](double seconds) {
    for (long i = 0, n = std::lround(seconds / 0.02); i < n; ++i) {
      network.Run(a.w.timeUs());
      a.w.Tick(0.02);
    }
  };
  a.panel->OnStartClicked();
  a.panel->createRoomName->SetText("BAY7");
  a.panel->OnCreateRoomClicked();
  run(0.5);
  ASSERT_EQ(a.Status(), "In the room, participant 0");
  NetworkManager& rooms = *NetworkManager::Instance();
  Node* root = &rooms.node();
  while (root->parent()) root = root->parent();
  a.w.KeepAcrossLoads(root);
  int loaded = 0;
  rooms.SceneLoaded.Add(&rooms, [&] { ++loaded; });
  // The room's scene is asked for, and another load (a way back to the menu) replaces it.
  rooms.ChangeScene("menu-panels");
  auto other = SceneLoader(MW_SOURCE_DIR "/content").LoadAsync(a.w, "room-test");
  // Scenes are read on a worker thread: the frames wait for it.
  auto until = [&](auto&& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      run(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  until([&] { return other->done(); });
  run(0.2);
  EXPECT_EQ(loaded, 0);
  rooms.ChangeScene("menu-panels");
  until([&] { return loaded > 0; });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(rooms.loadedScene(), "menu-panels");
  rooms.SceneLoaded.RemoveAll(&rooms);
}

}  // namespace
}  // namespace mw
