// Devices in rooms over the simulated network: the calls the application makes, as it makes them.
#include <set>

#include "engine/net/session_code.h"
#include "net_fixture.h"

namespace mw::test {
namespace {

// A trainer's room with the sim's scene loaded, and its module index shared (kept).
struct Session : SimRoom {
  Device& trainer;
  explicit Session(net::LinkShape shape = {}) : trainer(Add("trainer", shape)) {
    trainer.net.LobbyJoined.Add(nullptr, [this] { trainer.net.CreateRoom("K3XR7P"); });
    Seconds(1);
  }
  Device& Join(const std::string& name, net::LinkShape shape = {}) {
    Device& d = Add(name, shape);
    d.net.LobbyJoined.Add(nullptr, [&d] { d.net.JoinRoom("K3XR7P"); });
    Seconds(1);
    return d;
  }
};

TEST(NetClient, RoomsByNameNumbersAndTheMastersDeparture) {
  Session s;
  EXPECT_TRUE(s.trainer.net.isMaster());
  EXPECT_EQ(s.trainer.net.localIndex(), 0);
  Device& a = s.Join("a");
  Device& b = s.Join("b");
  EXPECT_EQ(a.net.localIndex(), 1);
  EXPECT_EQ(b.net.localIndex(), 2);
  EXPECT_EQ(b.net.participants()[0].name, "trainer");
  std::string failed;
  Device& c = s.Add("c");
  c.net.LobbyJoined.Add(nullptr, [&] { c.net.JoinRoom("NOROOM"); });
  c.net.JoinFailed.Add(nullptr, [&](const std::string& why) { failed = why; });
  s.Seconds(0.3);
  EXPECT_EQ(failed, "No session has this code. Check the code your trainer shows.");

  a.net.LeaveRoom();
  s.Seconds(0.2);
  EXPECT_EQ(b.net.localIndex(), 1);  // the later ones move down
  int masterChanges = 0;
  b.net.MasterChanged.Add(nullptr, [&] { ++masterChanges; });
  s.trainer.net.Disconnect();
  s.Seconds(0.2);
  EXPECT_EQ(masterChanges, 1);
  EXPECT_TRUE(b.net.isMaster());
}

TEST(NetClient, ALateJoinerGetsTheSceneTheSimTheModuleIndexAndTheNames) {
  Session s;
  Device& t = s.trainer;
  Probe& common = t.SceneObject(7, "RoomCommonData");
  t.net.LoadScene("packing-plant");
  Node* sim = t.net.Instantiate("Sim", Vec3(0), Quat(1, 0, 0, 0), true);
  ASSERT_NE(sim, nullptr);
  Node* rig = t.net.Instantiate("Rig");
  auto* rigView = rig->GetComponent<SharedObjectView>();
  rigView->Send("UpdateName", RemoteTarget::All, true, net::Values{std::string("Asha"), true, int32_t{2}});
  for (int i : {3, 5})
    common.node().GetComponent<SharedObjectView>()->Send("SetIndex", RemoteTarget::All, true, {int32_t(i)});
  s.Seconds(0.2);
  EXPECT_EQ(common.heard, (std::vector<std::string>{"SetIndex 3", "SetIndex 5"}));  // all: the sender at once

  // The joiner loads the scene first; nothing of the room reaches it meanwhile.
  Device& late = s.Add("late");
  late.loadAtOnce = false;
  late.net.LobbyJoined.Add(nullptr, [&] { late.net.JoinRoom("K3XR7P"); });
  s.Seconds(0.3);
  ASSERT_EQ(late.scenes, std::vector<std::string>{"packing-plant"});
  EXPECT_TRUE(late.net.loading());
  EXPECT_EQ(late.w.Find("Sim"), nullptr);
  Probe& lateCommon = late.SceneObject(7, "RoomCommonData");  // the scene's own copy
  late.net.SceneReady();
  s.Step();
  Node* lateSim = late.w.Find("Sim");
  ASSERT_NE(lateSim, nullptr);
  EXPECT_EQ(lateSim->GetComponent<SharedObjectView>()->viewId, sim->GetComponent<SharedObjectView>()->viewId);
  EXPECT_EQ(lateCommon.heard, (std::vector<std::string>{"SetIndex 3", "SetIndex 5"}));
  Node* lateRig = late.w.Find("Rig");
  ASSERT_NE(lateRig, nullptr);
  EXPECT_EQ(lateRig->GetComponent<Probe>()->heard, std::vector<std::string>{"UpdateName Asha trainer 2"});
  EXPECT_FALSE(lateRig->GetComponent<SharedObjectView>()->isMine());

  // Only the master gets a room object; the creator's copies go when it leaves, the sim stays.
  EXPECT_EQ(late.net.Instantiate("Sim", Vec3(0), Quat(1, 0, 0, 0), true), nullptr);
  s.trainer.net.Disconnect();
  s.Seconds(0.3);
  EXPECT_TRUE(late.net.isMaster());
  EXPECT_EQ(late.w.Find("Rig"), nullptr);
  EXPECT_NE(late.w.Find("Sim"), nullptr);
}

// The master hears its own scene change back from the room. A sim it made in the new scene
// before that echo came (a scene already warm loads within the round trip) is still its to
// replace: a restart destroys it on every device instead of leaving two sims.
TEST(NetClient, WhatTheMasterMadeBeforeItsSceneChangeCameBackCanStillBeDestroyed) {
  Session s;
  Device& t = s.trainer;
  Device& a = s.Join("a");
  t.net.LoadScene("reactor");
  Node* sim = t.net.Instantiate("Sim", Vec3(0), Quat(1, 0, 0, 0), true);
  ASSERT_NE(sim, nullptr);
  s.Seconds(0.3);
  ASSERT_NE(a.w.Find("Sim"), nullptr);
  t.net.DestroyNetworked(sim);
  Node* again = t.net.Instantiate("Sim", Vec3(0), Quat(1, 0, 0, 0), true);
  ASSERT_NE(again, nullptr);
  s.Seconds(0.3);
  for (Device* d : {&t, &a}) {
    int sims = 0;
    for (Node* r : d->w.roots()) sims += r->name() == "Sim" && !r->destroyed();
    EXPECT_EQ(sims, 1) << (d == &t ? "on the trainer" : "on the trainee");
  }
}

TEST(NetClient, SendersAreCheckedAtTheReceiver) {
  Session s;
  Device& a = s.Join("a");
  Probe& onTrainer = s.trainer.SceneObject(9);
  Probe& onA = a.SceneObject(9);
  auto* viewA = onA.node().GetComponent<SharedObjectView>();
  viewA->Send("StartSim", RemoteTarget::Others);                                        // only the master's is heard
  viewA->Send("ShowIcon", RemoteTarget::Others);                                        // a scene view is the master's
  viewA->Send("NotRemote", RemoteTarget::Others);                                       // not marked for other devices
  viewA->Send("SetIndex", RemoteTarget::Others, false, net::Values{std::string("x")});  // wrong type
  viewA->Send("SetIndex", RemoteTarget::Others, false, net::Values{});                  // missing
  viewA->Send("UpdateName", RemoteTarget::Others, false, net::Values{int32_t{1}});      // wrong type inside
  s.Seconds(0.2);
  EXPECT_TRUE(onTrainer.heard.empty());
  EXPECT_TRUE(LogHas(s.trainer.w, "only the master may send it"));
  EXPECT_TRUE(LogHas(s.trainer.w, "has another type"));

  onTrainer.node().GetComponent<SharedObjectView>()->Send("StartSim", RemoteTarget::Others);
  viewA->TakeOwnership();
  s.Seconds(0.2);
  viewA->Send("ShowIcon", RemoteTarget::Others);
  s.Seconds(0.2);
  EXPECT_EQ(onA.heard, std::vector<std::string>{"StartSim"});
  EXPECT_EQ(onTrainer.heard, std::vector<std::string>{"ShowIcon"});
}

TEST(NetClient, OverALossyLinkCallsArriveOnceInOrderAndPosesMoveSmoothly) {
  Session s({.latencyMs = 60, .jitterMs = 30, .loss = 0.2});
  Device& a = s.Join("a", {.latencyMs = 60, .jitterMs = 30, .loss = 0.2});
  s.Seconds(1);
  ASSERT_TRUE(a.net.inRoom());
  EXPECT_GT(a.net.rttMs(), 200);  // two legs each way through the server
  EXPECT_LT(a.net.rttMs(), 450);
  Probe& onA = a.SceneObject(11);
  Probe& onT = s.trainer.SceneObject(11);
  for (int i = 0; i < 30; ++i)
    onT.node().GetComponent<SharedObjectView>()->Send("SetIndex", RemoteTarget::Others, false, {int32_t(i)});
  Node* rig = s.trainer.net.Instantiate("Rig");
  Node* head = rig->children()[0];
  s.Seconds(0.5);
  ASSERT_EQ(onA.heard.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(onA.heard[i], "SetIndex " + std::to_string(i));

  // The head walks at 1 m/s; the copy follows without jumping back or far ahead.
  Node* copy = a.w.Find("Rig")->children()[0];
  float last = copy->position().x, worstStep = 0;
  bool backwards = false;
  for (int f = 0; f < 150; ++f) {
    head->SetPosition({static_cast<float>(f) * 0.02f, 1.7f, 0});
    s.Step();
    const float x = copy->position().x;
    backwards |= x < last - 1e-4f;
    worstStep = std::max(worstStep, x - last);
    last = x;
  }
  EXPECT_FALSE(backwards);
  EXPECT_LT(worstStep, 0.1f);  // no jump larger than a few frames' walk
  EXPECT_GT(last, 2.0f);       // and it keeps up, a fraction of a second behind
}

TEST(NetClient, WhoeverTakesAPartStreamsItAndTheOthersFollow) {
  Session s;
  Device& a = s.Join("a");
  Node* onT = s.trainer.net.Instantiate("Rig", Vec3(0), Quat(1, 0, 0, 0), true)->children()[0];
  s.Seconds(0.3);
  Node* onA = a.w.Find("Rig")->children()[0];
  auto* viewA = onA->GetComponent<SharedObjectView>();
  EXPECT_FALSE(viewA->isMine());  // a room object's views are the master's
  viewA->TakeOwnership();
  EXPECT_TRUE(viewA->isMine());
  s.Seconds(0.2);
  EXPECT_FALSE(onT->GetComponent<SharedObjectView>()->isMine());
  for (int f = 0; f < 25; ++f) {
    onA->SetPosition({0.02f * static_cast<float>(f), 1, 0});
    onT->SetPosition({-5, 0, 0});  // the last owner's own moves no longer count
    s.Step();
  }
  s.Seconds(0.5);
  EXPECT_NEAR(onT->position().x, onA->position().x, 1e-3f);
  EXPECT_NEAR(onA->position().x, 0.48f, 1e-4f);
}

// A part the trainer moves, then taken over by a device that joined later (its stream counts
// from a lower number than the trainer's): everyone, the third device too, follows the new owner,
// and the part starts from where its last owner put it, not from a point on the way that nobody
// put it at.
TEST(NetClient, ALateJoinerThatTakesAPartOverIsFollowedFromWhereTheLastOwnerPutIt) {
  Session s;
  Device& a = s.Join("a");
  s.Seconds(2);
  Device& late = s.Join("late");
  Node* onT = s.trainer.net.Instantiate("Rig", Vec3(0), Quat(1, 0, 0, 0), true)->children()[0];
  s.Seconds(0.5);
  Node* onA = a.w.Find("Rig")->children()[0];
  Node* onLate = late.w.Find("Rig")->children()[0];
  for (int f = 0; f < 10; ++f) {
    onT->SetPosition({0.02f * static_cast<float>(f), 1, 0});
    s.Step();
  }
  s.Seconds(1.5);  // at rest, sent once a second
  // Put down somewhere else at once (a step placing it); the copies go after it.
  onT->SetPositionAndRotation({2, 1, 0}, EulerToQuat({0, 90, 0}));
  s.Seconds(0.16);
  ASSERT_GT(glm::length(onLate->position() - Vec3(2, 1, 0)), 0.01f);  // still on its way there
  late.net.TakeOwnership(onLate->GetComponent<SharedObjectView>()->netId());
  EXPECT_NEAR(glm::length(onLate->position() - Vec3(2, 1, 0)), 0, 1e-4f);
  EXPECT_NEAR(glm::degrees(glm::angle(onLate->rotation() * glm::inverse(EulerToQuat({0, 90, 0})))), 0, 0.1f);
  s.Seconds(0.3);
  for (int f = 0; f < 25; ++f) {
    onLate->SetPosition({2, 1, 0.02f * static_cast<float>(f)});
    s.Step();
  }
  s.Seconds(0.5);
  for (Node* copy : {onT, onA}) EXPECT_NEAR(glm::length(copy->position() - onLate->position()), 0, 1e-3f);
}

TEST(NetClient, AStreamedObjectAtRestCostsNextToNothing) {
  Session s;
  Device& a = s.Join("a");
  Node* head = s.trainer.net.Instantiate("Rig")->children()[0];
  s.Seconds(0.5);
  auto relayedIn = [&](double seconds, bool moving) {
    const uint64_t before = s.network.rooms().relayed();
    for (double end = s.t + seconds; s.t < end;) {
      if (moving) head->SetPosition(head->position() + Vec3(0.01f, 0, 0));
      s.Step();
    }
    return s.network.rooms().relayed() - before;
  };
  EXPECT_GE(relayedIn(3, true), 55u);  // 20 a second while it moves
  EXPECT_LE(relayedIn(3, false), 6u);  // it stops: twice, then once a second
  EXPECT_NEAR(a.w.Find("Rig")->children()[0]->position().x, head->position().x, 1e-4f);  // and rests where it is
}

TEST(NetClient, OfflineRunsTheSameCallsOnThisDeviceAlone) {
  Device d("solo");
  d.net.StartOffline();
  EXPECT_TRUE(d.net.isMaster());
  Node* sim = d.net.Instantiate("Sim", Vec3(0), Quat(1, 0, 0, 0), true);
  ASSERT_NE(sim, nullptr);
  auto* view = sim->GetComponent<SharedObjectView>();
  EXPECT_TRUE(view->isMine());
  view->Send("Ping", RemoteTarget::All);
  view->Send("SetIndex", RemoteTarget::Others, false, {int32_t{1}});  // nobody else
  EXPECT_EQ(sim->GetComponent<Probe>()->heard, std::vector<std::string>{"Ping"});
  d.net.LoadScene("plant");
  EXPECT_EQ(d.scenes, std::vector<std::string>{"plant"});
  d.w.Tick(0.02);
}

TEST(NetClient, CallsReachAnObjectHiddenSinceTheSceneLoaded) {
  Session s;
  Device& a = s.Join("a");
  Node* hidden = a.w.CreateNode("Hidden");
  hidden->SetActive(false);
  auto* v = hidden->AddComponent<SharedObjectView>();
  v->viewId = 12;
  Probe& p = *hidden->AddComponent<Probe>();
  s.trainer.SceneObject(12).node().GetComponent<SharedObjectView>()->Send("Ping", RemoteTarget::Others);
  s.Seconds(0.1);
  EXPECT_EQ(p.heard, std::vector<std::string>{"Ping"});
}

TEST(NetClient, SessionCodesAreSixCharactersWithoutOOrZero) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string c = net::NewSessionCode();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c.find_first_not_of(net::kCodeAlphabet), std::string::npos) << c;
    seen.insert(c);
  }
  EXPECT_GT(seen.size(), 1990u);  // 34^6 codes: repeats are rare
}

TEST(NetClient, AKilledServerIsNoticedAndTheDeviceCarriesOnAlone) {
  Session s;
  int drops = 0;
  s.trainer.net.Disconnected.Add(nullptr, [&] { ++drops; });
  s.network.Kill();
  s.Seconds(0.1);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(s.trainer.net.state(), NetState::Disconnected);
}

}  // namespace
}  // namespace mw::test
