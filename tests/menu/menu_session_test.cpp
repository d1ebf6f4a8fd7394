// A session through the menus: the trainer makes a session for a sim and starts it, a trainee
// joins with the code, both land in the sim's scene, the sim is made once by the room's master,
// the module index reaches the trainee, and when the trainer leaves the trainee is sent back.
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <thread>

#include "core/module_panel.h"
#include "engine/content/asset_library.h"
#include "engine/net/enet_server.h"
#include "engine/net/net_client.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "menu_fixture.h"
#include "multiplayer/interaction_sync.h"
#include "session/network_manager.h"
#include "session/widgets/in_game_sim_list.h"

namespace mw::test {
namespace {

// A room server on a free loopback port, served from a thread of its own.
struct LocalRooms {
  std::unique_ptr<net::EnetServer> server;
  uint16_t port = 0;
  std::atomic<bool> stop{true};
  std::thread thread;
  LocalRooms() { Start(); }
  // A new server, on a port of its own.
  void Start() {
    server = std::make_unique<net::EnetServer>("127.0.0.1", 0);
    port = server->port();
    stop = false;
    thread = std::thread([this] {
      while (!stop) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        server->Service(2, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
      }
    });
  }
  // As a crash would: the server goes without a word to anyone.
  void Kill() {
    if (stop.exchange(true)) return;
    thread.join();
    server.reset();
  }
  ~LocalRooms() { Kill(); }
};

struct SessionDevice : MenuDevice {
  SessionDevice(const std::string& name, LocalPlatformFixture& lp, uint16_t roomPort)
      : MenuDevice(Scratch(name), lp.base(), e_LoginType::Device, true) {
    UseRooms(roomPort);
    // The fitter's bay stands in for a sim of this build at the list's third entry.
    menu->sceneNames[2] = "menu-panels";
    menu->prefabs[2] = {"templates/in_sim_menu.yaml", "BayVisit"};
  }
  void UseRooms(uint16_t roomPort) {
    w.Get<AssetLibrary>().Find<RoomSettings>("RoomSettings")->in = "127.0.0.1:" + std::to_string(roomPort);
  }
  void SignIn(LocalPlatformFixture& lp, const std::string& user, const std::string& pin) {
    Fill("MainMenu/DeviceLoginPanel/UserName", user);
    ASSERT_TRUE(Press("MainMenu/DeviceLoginPanel/Next"));
    ASSERT_TRUE(OnScreen(e_ScreenNames::otp)) << Error();
    Fill("MainMenu/OtpPanel/Code", local_platform::IssueOtp(lp.data, user));
    ASSERT_TRUE(Press("MainMenu/OtpPanel/Next"));
    ASSERT_TRUE(OnScreen(e_ScreenNames::applicationPIN)) << Error();
    Fill("MainMenu/PinPanel/Pin", pin);
    ASSERT_TRUE(Press("MainMenu/PinPanel/Submit"));
    ASSERT_TRUE(OnScreen(e_ScreenNames::simList)) << Error();
  }
};

// Runs the device's frames until `done` or a minute of real time: a peer or server that falls
// silent counts as gone after seconds of it, however fast the frames run.
bool InRealTime(SessionDevice& d, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!d.trainee->Until(done, 1))
    if (std::chrono::steady_clock::now() >= until) return false;
  return true;
}

// The standing example bench of a device, if any.
Node* Bench(SessionDevice& d) {
  for (Node* r : d.w.roots())
    if (r->name() == "ExampleAssembly" && !r->destroyed()) return r;
  return nullptr;
}

// Each device goes on while the other acts; the trainer signs in as ana, the trainee as ben.
void SignInBoth(LocalPlatformFixture& lp, SessionDevice& trainer, SessionDevice& trainee) {
  trainer.trainee->alongside = [&trainee] { trainee.w.Tick(1.0 / 60); };
  trainee.trainee->alongside = [&trainer] { trainer.w.Tick(1.0 / 60); };
  trainer.SignIn(lp, "ana", Secrets::kTrainerPin);
  trainee.SignIn(lp, "ben", Secrets::kTraineePin);
}

// The trainer makes a session of the list's second entry (the bay) and the trainee joins it
// with the code, until the bay stands on the trainee's device; false where a step failed.
bool StartAndJoin(SessionDevice& trainer, SessionDevice& trainee) {
  EXPECT_TRUE(trainer.Press("MainMenu/BottomBar/Multi"));
  EXPECT_TRUE(trainer.OnScreen(e_ScreenNames::simList));
  EXPECT_TRUE(trainer.trainee->Press(*trainer.At("MainMenu/SimListPanel/List/Rows").children()[1]->children()[0]));
  EXPECT_TRUE(trainer.OnScreen(e_ScreenNames::startSession));
  EXPECT_TRUE(trainer.Press("MainMenu/StartSessionPanel/Start"));
  EXPECT_TRUE(trainer.trainee->Until([&] { return trainer.menu->activeSim.valid(); }, 20)) << trainer.LogText();
  EXPECT_TRUE(trainee.Press("MainMenu/BottomBar/Multi"));
  EXPECT_TRUE(trainee.OnScreen(e_ScreenNames::joinSession));
  trainee.Fill("MainMenu/JoinSessionPanel/Code", trainer.menu->roomCode);
  EXPECT_TRUE(trainee.Press("MainMenu/JoinSessionPanel/Join"));
  EXPECT_TRUE(trainee.trainee->Until([&] { return walkthrough::Find(trainee.w, "BayVisit") != nullptr; }, 20))
      << trainee.LogText();
  return !testing::Test::HasFailure();
}

TEST(MenuSession, ATraineeJoinsTheTrainersSessionAndFollowsItIntoTheSim) {
  LocalPlatformFixture lp{"session"};
  LocalRooms rooms;
  SessionDevice trainer("session-trainer", lp, rooms.port);
  SessionDevice trainee("session-trainee", lp, rooms.port);
  SignInBoth(lp, trainer, trainee);

  // The trainer: with a trainer, the sim, its code, and start.
  ASSERT_TRUE(trainer.Press("MainMenu/BottomBar/Multi"));
  ASSERT_TRUE(trainer.OnScreen(e_ScreenNames::simList));
  Node& entry = *trainer.At("MainMenu/SimListPanel/List/Rows").children()[1]->children()[0];
  ASSERT_TRUE(trainer.trainee->Press(entry));
  ASSERT_TRUE(trainer.OnScreen(e_ScreenNames::startSession));
  const std::string code = trainer.menu->roomCode;
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(trainer.At("MainMenu/StartSessionPanel/Code").GetComponent<UiText>()->text, code);
  ASSERT_TRUE(trainer.Press("MainMenu/StartSessionPanel/Start"));
  ASSERT_TRUE(trainer.trainee->Until([&] { return trainer.menu->activeSim.valid(); }, 20)) << trainer.LogText();
  EXPECT_TRUE(walkthrough::Find(trainer.w, "Bay"));

  // A code without a room: the message, and the join screen again.
  ASSERT_TRUE(trainee.Press("MainMenu/BottomBar/Multi"));
  ASSERT_TRUE(trainee.OnScreen(e_ScreenNames::joinSession));
  trainee.Fill("MainMenu/JoinSessionPanel/Code", code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ");
  ASSERT_TRUE(trainee.Press("MainMenu/JoinSessionPanel/Join"));
  ASSERT_TRUE(trainee.trainee->Until([&] { return !trainee.Error().empty(); }, 20));
  ASSERT_TRUE(trainee.OnScreen(e_ScreenNames::joinSession));
  ASSERT_TRUE(trainee.Press("MainMenu/ErrorPanel/Close"));

  // The right code, typed in lower case: into the trainer's scene, with the sim the master made
  // and its module.
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  trainee.Fill("MainMenu/JoinSessionPanel/Code", typed);
  ASSERT_TRUE(trainee.Press("MainMenu/JoinSessionPanel/Join"));
  ASSERT_TRUE(trainee.trainee->Until([&] { return walkthrough::Find(trainee.w, "Bay") != nullptr; }, 20))
      << trainee.LogText();
  ASSERT_TRUE(trainee.trainee->Until([&] { return trainee.menu->selectedModuleIndex == 2; }, 10));
  EXPECT_EQ(trainee.menu->roomCode, code);
  ASSERT_TRUE(trainee.trainee->Until([&] { return walkthrough::Find(trainee.w, "BayVisit") != nullptr; }, 10));
  EXPECT_FALSE(trainee.menu->activeSim.valid()) << "only the master makes the sim";

  // The trainer leaves for the menu: the trainee is sent back to the join screen.
  ASSERT_TRUE(trainer.Press("PersistentMenu/SideIcons/ExitSlot/ExitIcon"));
  ASSERT_TRUE(trainee.trainee->Until([&] { return walkthrough::Find(trainee.w, "Hall") != nullptr; }, 20))
      << trainee.LogText();
  ASSERT_TRUE(trainee.OnScreen(e_ScreenNames::joinSession));
}

TEST(MenuSession, ASimThatMirrorsNothingIsMadeOnEveryDeviceOfTheSession) {
  LocalPlatformFixture lp{"session-own"};
  LocalRooms rooms;
  SessionDevice trainer("own-trainer", lp, rooms.port);
  SessionDevice trainee("own-trainee", lp, rooms.port);
  for (SessionDevice* d : {&trainer, &trainee}) d->menu->perDeviceSims = {2};
  SignInBoth(lp, trainer, trainee);
  ASSERT_TRUE(StartAndJoin(trainer, trainee));
  ASSERT_TRUE(trainee.trainee->Until([&] { return trainee.menu->activeSim.valid(); }, 20)) << trainee.LogText();
  // One copy on each device, of its own: none is a copy of the other's.
  for (SessionDevice* d : {&trainer, &trainee}) {
    int bays = 0;
    for (Node* r : d->w.roots()) bays += r->name() == "BayVisit";
    EXPECT_EQ(bays, 1);
  }
}

// The completion panel's Next module into a sim of another scene that mirrors nothing: the room
// follows the trainer into that scene, and every device makes its own copy there, the trainee's
// once its scene is in (the module index reached it while it still stood in the old one).
TEST(MenuSession, NextModuleIntoASimOfAnotherSceneThatMirrorsNothingReachesEveryDevice) {
  LocalPlatformFixture lp{"session-next-own"};
  LocalRooms rooms;
  SessionDevice trainer("next-own-trainer", lp, rooms.port);
  SessionDevice trainee("next-own-trainee", lp, rooms.port);
  for (SessionDevice* d : {&trainer, &trainee}) {
    d->menu->sceneNames[3] = "example";
    d->menu->prefabs[3] = {"templates/example_sim.yaml", "ExampleAssembly"};
    d->menu->perDeviceSims = {3};
  }
  SignInBoth(lp, trainer, trainee);
  ASSERT_TRUE(StartAndJoin(trainer, trainee));

  CompletionPanelHandler* panel = nullptr;
  for (Node* r : trainer.w.roots())
    if (auto* h = r->GetComponentInChildren<CompletionPanelHandler>(true)) panel = h;
  ASSERT_NE(panel, nullptr);
  {
    World::Scope pressedOnTheTrainers{trainer.w};
    panel->OnNextModuleClicked();
  }
  auto copies = [](SessionDevice& d, const std::string& name) {
    int n = 0;
    for (Node* r : d.w.roots()) n += r->name() == name && !r->destroyed();
    return n;
  };
  for (SessionDevice* d : {&trainer, &trainee}) {
    ASSERT_TRUE(InRealTime(*d, [&] { return copies(*d, "ExampleAssembly") > 0; })) << d->LogText();
    d->trainee->Seconds(1);
    EXPECT_EQ(copies(*d, "ExampleAssembly"), 1);
    EXPECT_EQ(copies(*d, "BayVisit"), 0);
    EXPECT_EQ(d->menu->selectedModuleIndex, 3);
  }

  // A restart there, as the trainer's in-sim list asks for one: every device's copy is a new one.
  Node* before = trainee.menu->activeSim.tryGet();
  ASSERT_NE(before, nullptr);
  {
    World::Scope pressedOnTheTrainers{trainer.w};
    trainer.menu->selectedModuleIndex = 3;
    trainer.menu->ChangeSim(3);
  }
  ASSERT_TRUE(InRealTime(trainee, [&] {
    Node* now = trainee.menu->activeSim.tryGet();
    return now && now != before;
  })) << trainee.LogText();
  trainee.trainee->Seconds(1);
  EXPECT_EQ(copies(trainee, "ExampleAssembly"), 1);
}

// The example bench stands in for a sim at the list's fourth entry, in a scene of its own where
// every device's rig is spawned: one the room makes once (`perDevice` false), or a copy that
// each device makes of its own, as a cement-plant sim is. The trainer's completion panel takes
// the room there from the bay; true once the bench stands on both devices.
bool IntoTheBench(SessionDevice& trainer, SessionDevice& trainee, bool perDevice) {
  for (SessionDevice* d : {&trainer, &trainee}) {
    d->menu->sceneNames[3] = "example";
    d->menu->prefabs[3] = {"templates/example_sim.yaml", "ExampleAssembly"};
    d->menu->perDeviceSims = perDevice ? std::vector<int32_t>{3} : std::vector<int32_t>{};
  }
  if (!StartAndJoin(trainer, trainee)) return false;
  CompletionPanelHandler* panel = nullptr;
  for (Node* r : trainer.w.roots())
    if (auto* h = r->GetComponentInChildren<CompletionPanelHandler>(true)) panel = h;
  if (!panel) return false;
  {
    World::Scope pressedOnTheTrainers{trainer.w};
    panel->OnNextModuleClicked();
  }
  for (SessionDevice* d : {&trainer, &trainee})
    if (!InRealTime(*d, [&] { return Bench(*d) && d->w.Find<SharedRig>() && d->w.Get<SharedRig>().own.valid(); }))
      return false;
  trainee.trainee->Seconds(1);
  return true;
}

void ExpectHandsLetGoBeforeTheSwitch(bool perDevice) {
  SCOPED_TRACE(perDevice ? "a copy on each device" : "one sim in the room");
  const std::string name = perDevice ? "drop-own" : "drop";
  LocalPlatformFixture lp{"session-" + name};
  LocalRooms rooms;
  SessionDevice trainer(name + "-trainer", lp, rooms.port);
  SessionDevice trainee(name + "-trainee", lp, rooms.port);
  SignInBoth(lp, trainer, trainee);
  ASSERT_TRUE(IntoTheBench(trainer, trainee, perDevice)) << trainer.LogText() << trainee.LogText();

  struct Holding {
    Ref<Node> oldSim;
    Interactor* hand = nullptr;
    int letGo = 0, letGoWithTheSimGone = 0;
  } holding[2];
  SessionDevice* devices[2] = {&trainer, &trainee};
  for (int i = 0; i < 2; ++i) {
    SessionDevice& d = *devices[i];
    World::Scope scope(d.w);
    Holding& h = holding[i];
    h.oldSim = Ref<Node>(Bench(d));
    for (Interactor* in : d.w.Get<SharedRig>().own->GetComponentsInChildren<Interactor>(true))
      if (in->hand == Hand::Right) h.hand = in;
    ASSERT_NE(h.hand, nullptr) << "the own rig's right hand";
    // A part of the sim's, in reach of the hand.
    Node* held = d.w.CreateNode("HeldPart", Bench(d));
    held->SetPosition(h.hand->node().position());
    held->AddComponent<CollisionBox>()->SetSize({0.05f, 0.05f, 0.05f});
    Interactable* part = held->AddComponent<Interactable>();
    part->Ungrabbed.Add(nullptr, [&h](Ref<Interactor>) {
      ++h.letGo;
      if (!h.oldSim.valid() || h.oldSim->destroyed()) ++h.letGoWithTheSimGone;
    });
    h.hand->Grab(*part);
    ASSERT_TRUE(h.hand->isGrabbing()) << d.LogText();
  }
  trainee.trainee->Seconds(1);
  {
    World::Scope switchedOnTheTrainers{trainer.w};
    trainer.menu->selectedModuleIndex = 3;
    trainer.menu->ChangeSim(3);
  }
  for (int i = 0; i < 2; ++i) {
    SessionDevice& d = *devices[i];
    ASSERT_TRUE(InRealTime(d, [&] {
      Node* now = Bench(d);
      return now && now != holding[i].oldSim.tryGet();
    })) << d.LogText();
    EXPECT_EQ(holding[i].letGo, 1) << d.platform->userName << "'s hand did not let go of its part";
    EXPECT_EQ(holding[i].letGoWithTheSimGone, 0) << d.platform->userName << "'s part went with the old sim";
    EXPECT_FALSE(holding[i].hand->isGrabbing()) << d.platform->userName << "'s hand still holds a part of the old sim";
  }
}

// A part of each device's bench held in its participant's own right hand when the trainer
// restarts the sim: every device's hand lets it go, with its release, while the old sim still
// stands; then the new one comes and the hands are empty. For a sim the room makes once and for
// one each device makes of its own.
TEST(MenuSession, WhatTheHandsHoldIsLetGoOnEveryDeviceBeforeTheTrainerSwitchesTheSim) {
  for (bool perDevice : {false, true}) ExpectHandsLetGoBeforeTheSwitch(perDevice);
}

// A cement-plant sim, which every device runs as a copy of its own, so that its in-sim list has
// no view the others share: a trainee who leaves it by the in-sim menu's exit still sends the
// others back to the menu.
TEST(MenuSession, ATraineeWhoLeavesACementSimByTheInSimMenuSendsTheOthersBack) {
  LocalPlatformFixture lp{"session-exit"};
  LocalRooms rooms;
  SessionDevice trainer("exit-trainer", lp, rooms.port);
  SessionDevice trainee("exit-trainee", lp, rooms.port);
  SignInBoth(lp, trainer, trainee);
  ASSERT_TRUE(StartAndJoin(trainer, trainee));
  constexpr int32_t kWalkway = 16;
  ASSERT_EQ(trainer.menu->sceneNames[kWalkway], "conveyor-walkway");
  ASSERT_TRUE(trainer.menu->RunsPerDevice(kWalkway));
  {
    World::Scope switchedOnTheTrainers{trainer.w};
    trainer.menu->selectedModuleIndex = kWalkway;
    trainer.menu->ChangeSim(kWalkway);
  }
  auto walkway = [](SessionDevice& d) -> Node* {
    for (Node* r : d.w.roots())
      if (r->name() == "ConveyorWalkway" && !r->destroyed()) return r;
    return nullptr;
  };
  for (SessionDevice* d : {&trainer, &trainee})
    ASSERT_TRUE(InRealTime(*d, [&] { return walkway(*d) != nullptr; })) << d->LogText();
  trainee.trainee->Seconds(1);

  // The trainee's own copy of the in-sim menu, and its exit.
  auto* list = walkway(trainee)->GetComponentInChildren<InGameSimList>(true);
  ASSERT_NE(list, nullptr);
  Node* exit = nullptr;
  for (Node* n = list->node().parent(); n && !exit; n = n->parent()) exit = n->Find("SideIcons/ExitSlot/ExitIcon");
  ASSERT_NE(exit, nullptr);
  ASSERT_TRUE(trainee.trainee->Press(*exit)) << "the trainee's exit is not shown";
  ASSERT_TRUE(InRealTime(trainer, [&] { return walkthrough::Find(trainer.w, "Hall") != nullptr; }))
      << "the trainer stayed in the sim the trainee left\n"
      << trainer.LogText();
  EXPECT_FALSE(walkway(trainer));
  ASSERT_TRUE(InRealTime(trainee, [&] { return walkthrough::Find(trainee.w, "Hall") != nullptr; }));
}

// A trainer in the sim with a trainee who joined; each device goes on while the other acts.
struct InSession {
  LocalPlatformFixture lp{"session-lost"};
  LocalRooms rooms;
  SessionDevice trainerDevice{"lost-trainer", lp, rooms.port};
  SessionDevice* trainer = &trainerDevice;
  SessionDevice trainee{"lost-trainee", lp, rooms.port};
  InSession() {
    SignInBoth(lp, *trainer, trainee);
    StartAndJoin(*trainer, trainee);
  }
  // Back at the menu's join screen with the error panel telling why, and still answering.
  void ExpectTraineeBackAtTheMenu(const std::string& why) {
    ASSERT_TRUE(InRealTime(trainee, [&] { return walkthrough::Find(trainee.w, "Hall") != nullptr; }))
        << trainee.LogText();
    EXPECT_FALSE(walkthrough::Find(trainee.w, "Bay"));
    EXPECT_TRUE(trainee.OnScreen(e_ScreenNames::joinSession));
    EXPECT_EQ(trainee.Error(), why);
    EXPECT_FALSE(trainee.w.Get<NetClient>().connected());
    ASSERT_TRUE(trainee.Press("MainMenu/ErrorPanel/Close"));
    trainee.Fill("MainMenu/JoinSessionPanel/Code", "ABCDEF");  // the screen takes input again
  }
};

TEST(MenuSession, WhenTheRoomServerDiesTheTraineeIsToldAndBackAtTheMenu) {
  InSession s;
  s.rooms.Kill();
  s.ExpectTraineeBackAtTheMenu("The connection to the session was lost.");
  // The trainer too.
  ASSERT_TRUE(InRealTime(*s.trainer, [&] { return walkthrough::Find(s.trainer->w, "Hall") != nullptr; }));
  EXPECT_EQ(s.trainer->Error(), "The connection to the session was lost.");
}

TEST(MenuSession, AfterTheRoomServerDiedANewSessionIsMadeAndJoined) {
  InSession s;
  s.rooms.Kill();
  // The menu's screens open only once its scene is in: until then a press would point past
  // them, into the sim's scene that still stands around the trainee.
  for (SessionDevice* d : {s.trainer, &s.trainee}) {
    ASSERT_TRUE(InRealTime(*d, [&] { return d->menu->screen() != e_ScreenNames::none; })) << d->LogText();
    ASSERT_TRUE(d->trainee->Until([&] { return d->menu->screen() != e_ScreenNames::loading; }, 20));
    EXPECT_TRUE(walkthrough::Find(d->w, "Hall")) << "a screen of the menu opened in the sim's scene";
    EXPECT_FALSE(walkthrough::Find(d->w, "Bay"));
    EXPECT_EQ(d->Error(), "The connection to the session was lost.");
    ASSERT_TRUE(d->Press("MainMenu/ErrorPanel/Close"));
  }
  // The next server: a session is made and joined as the first was. The menu's scene came in
  // again, its copy of the kept session with it; the module index still reaches the trainee,
  // whose menu last stood at another module.
  s.rooms.Start();
  for (SessionDevice* d : {s.trainer, &s.trainee}) d->UseRooms(s.rooms.port);
  s.trainee.menu->selectedModuleIndex = 0;
  StartAndJoin(*s.trainer, s.trainee);
  EXPECT_TRUE(s.trainer->menu->activeSim.valid()) << s.trainer->LogText();
  EXPECT_TRUE(walkthrough::Find(s.trainee.w, "BayVisit")) << s.trainee.LogText();
  EXPECT_TRUE(s.trainee.trainee->Until([&] { return s.trainee.menu->selectedModuleIndex == 2; }, 10))
      << s.trainer->LogText();
}

TEST(MenuSession, WhenTheTrainersDeviceGoesAwayTheTraineeIsToldAndBackAtTheMenu) {
  InSession s;
  // The trainer's device stops answering, as one that crashed or lost its network; the server
  // lets it go when it stays silent.
  s.trainer->trainee->alongside = nullptr;
  s.trainee.trainee->alongside = nullptr;
  s.ExpectTraineeBackAtTheMenu("The trainer left the session.");
}

TEST(MenuSession, ATrainerWhoseRoomCannotBeMadeIsToldAndBackAtTheSimList) {
  LocalPlatformFixture lp{"session-taken"};
  LocalRooms rooms;
  SessionDevice first("taken-first", lp, rooms.port);
  SessionDevice second("taken-second", lp, rooms.port);
  first.trainee->alongside = [&] { second.w.Tick(1.0 / 60); };
  second.trainee->alongside = [&] { first.w.Tick(1.0 / 60); };
  first.SignIn(lp, "ana", Secrets::kTrainerPin);
  second.SignIn(lp, "ana", Secrets::kTrainerPin);
  for (SessionDevice* d : {&first, &second}) {
    ASSERT_TRUE(d->Press("MainMenu/BottomBar/Multi"));
    ASSERT_TRUE(d->OnScreen(e_ScreenNames::simList));
    ASSERT_TRUE(d->trainee->Press(*d->At("MainMenu/SimListPanel/List/Rows").children()[1]->children()[0]));
    ASSERT_TRUE(d->OnScreen(e_ScreenNames::startSession));
  }
  ASSERT_TRUE(first.Press("MainMenu/StartSessionPanel/Start"));
  ASSERT_TRUE(first.trainee->Until([&] { return first.menu->activeSim.valid(); }, 20));
  // The second device happens on the same code: its room cannot be made.
  second.menu->roomCode = first.menu->roomCode;
  ASSERT_TRUE(second.Press("MainMenu/StartSessionPanel/Start"));
  ASSERT_TRUE(second.trainee->Until([&] { return !second.Error().empty(); }, 20)) << second.LogText();
  EXPECT_EQ(second.Error(), "A session with this code exists already.");
  EXPECT_TRUE(second.OnScreen(e_ScreenNames::simList));
  EXPECT_FALSE(second.w.Get<NetClient>().connected());
  EXPECT_FALSE(walkthrough::Find(second.w, "Bay"));
  // The first session goes on.
  EXPECT_TRUE(first.w.Get<NetClient>().inRoom());
}

}  // namespace
}  // namespace mw::test
