/*
 * Stands between the menu and sims and the world's NetClient: calls go down to the client, and its
 * events come back up, refresh the cached player number, master and scene, and are raised again
 * for listeners. The first manager created in a world takes that world's slot, and it alone
 * subscribes to the client. Scene changes take the longest path: ChangeScene asks the room, the
 * room's request starts a load here, and SceneReady tells the client when that load has ended.
 */
#include "session/network_manager.h"

#include <algorithm>

#include "engine/content/scene_loader.h"
#include "engine/net/net_client.h"
#include "engine/net/session_code.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "multiplayer/avatars.h"
#include "session/platform.h"

namespace mw {

namespace {
WorldLocal<NetworkManager*> gRooms;
}

// Returns a reference to one of the asset's own strings, so it must not outlive the asset. The
// match is exact: "EU" falls through to `in`.
const std::string& RoomSettings::AddressOf(const std::string& r) const {
  if (r == "eu") return eu;
  if (r == "asia") return asia;
  return in;
}

std::string PlatformFunctions::GenerateRandomRoomName() { return net::NewSessionCode(); }

NetworkManager* NetworkManager::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gRooms.In(*w) : nullptr;
}

NetClient& NetworkManager::client() const { return world().Get<NetClient>(); }
// Solo play counts as not connected, while inRoom and isMaster pass on the client's answer in that
// mode too.
bool NetworkManager::connected() const { return client().connected() && !client().offline(); }
bool NetworkManager::inRoom() const { return client().inRoom(); }
bool NetworkManager::isMaster() const { return client().isMaster(); }

void NetworkManager::OnCreate() {
  NetworkManager*& slot = gRooms.In(world());
  if (slot) return;  // a later one neither replaces the first nor goes
  slot = this;
  // Marks this manager as the subscribed one; OnDestroy does nothing for a manager without it.
  first_ = true;
  NetClient& c = client();
  c.LobbyJoined.Add(this, &NetworkManager::OnLobby);
  c.RoomJoined.Add(this, &NetworkManager::OnRoom);
  c.JoinFailed.Add(this, &NetworkManager::OnJoinFailed);
  c.ParticipantEntered.Add(this, &NetworkManager::OnEntered);
  c.ParticipantLeft.Add(this, &NetworkManager::OnLeft);
  c.Disconnected.Add(this, &NetworkManager::OnDisconnected);
  c.SceneChangeRequested.Add(this, &NetworkManager::OnSceneChangeRequested);
  // The profile's region picker.
  AvatarOptionsScript::RegionChosen.In(world()).Add(this, &NetworkManager::ChangeDevRegion);
}

void NetworkManager::OnDestroy() {
  if (!first_) return;
  NetworkManager*& slot = gRooms.In(world());
  if (slot == this) slot = nullptr;
  // Find gives a pointer that can be null, so a world without a client any more is simply left
  // alone.
  if (NetClient* c = world().Find<NetClient>()) {
    for (auto* e : {&c->LobbyJoined, &c->RoomJoined, &c->MasterChanged}) e->RemoveAll(this);
    c->JoinFailed.RemoveAll(this);
    c->ParticipantEntered.RemoveAll(this);
    c->ParticipantLeft.RemoveAll(this);
    c->Disconnected.RemoveAll(this);
    c->SceneChangeRequested.RemoveAll(this);
  }
  AvatarOptionsScript::RegionChosen.In(world()).RemoveAll(this);
}

void NetworkManager::StartTheGame() {
  NetClient& c = client();
  world().log().Info("StartGame");
  world().log().Info(std::string(c.state() == NetState::Lobby ? "True" : "False"));
  const RoomSettings* s = settings.tryGet();
  const std::string address = s ? s->AddressOf(s->region) : std::string("127.0.0.1:7350");
  const size_t colon = address.rfind(':');
  const std::string host = colon == std::string::npos ? address : address.substr(0, colon);
  const long port = colon == std::string::npos ? 7350 : std::strtol(address.c_str() + colon + 1, nullptr, 10);
  Platform* p = Platform::Instance();
  stopping_ = false;
  // A factory that returns no link falls through to the address worked out above, just as an unset
  // one does.
  if (std::unique_ptr<net::Link> link = linkFactory ? linkFactory() : nullptr) {
    c.Connect(std::move(link), p ? p->userName : std::string());
    world().log().Info("Connected To Server");
    return;
  }
  // The clamp must come before the narrowing cast: 70000 becomes 65535, where the cast alone would
  // wrap it to 4464. Port text that is no number reads as 0 and becomes 1.
  c.Connect(host, static_cast<uint16_t>(std::clamp(port, 1L, 65535L)), p ? p->userName : std::string());
  world().log().Info("Connected To Server");
}

void NetworkManager::StopTheGame() {
  NetClient& c = client();
  // Stays set during the calls below, so that a Disconnected raised inside them is not passed on
  // as ConnectionLost.
  stopping_ = true;
  if (c.inRoom()) c.LeaveRoom();
  // An offline client is shut down too, whatever state it reports.
  if (c.state() != NetState::Disconnected || c.offline()) c.Disconnect();
  stopping_ = false;
}

void NetworkManager::GoOffline() { client().StartOffline(); }

void NetworkManager::Createroom(const std::string& name) {
  if (!name.empty()) client().CreateRoom(name);
}

void NetworkManager::Joinroom(const std::string& name) { client().JoinRoom(name); }

void NetworkManager::ChangeScene(const std::string& scene) { client().LoadScene(scene); }

void NetworkManager::OnSceneChangeRequested(const std::string& scene) {
  // The room's scene: loaded here; the room's messages wait until it is in. The master hears
  // its own change twice (at once and from the room); one load serves both.
  if (load_ && loadingScene_ == scene) return;
  // The test of load_ matters: while B is loading, inScene_ still names A, and a request for A
  // must then start a load instead of reporting A as ready.
  if (!load_ && inScene_ == scene) {
    client().SceneReady();  // already there
    return;
  }
  WaitForScene(scene);
}

// Runs over several frames, so `scene` is taken by value: the caller's string may be gone after
// the first wait. load_ marks the newest load. If B is requested while A loads, load_ holds B's
// operation, A's routine ends without SceneReady, and B's routine reports.
Routine NetworkManager::WaitForScene(std::string scene) {
  std::shared_ptr<LoadOperation> op = SceneLoader().LoadAsync(world(), scene);
  load_ = op;
  loadingScene_ = scene;
  while (!op->done()) {
    world().log().Info("Scene Loaded" + std::to_string(op->progress()));
    co_await NextFrame{};
  }
  if (load_ != op) co_return;  // a later change took over
  load_.reset();
  // Replaced by another load (the way back to the menu): the next change of the room loads its
  // scene anew, whichever it is.
  if (op->cancelled()) co_return;
  // A failed load leaves the name empty, so the next request for that scene loads it again.
  // SceneReady follows even then, because the room's messages wait for it.
  inScene_ = op->ok() ? scene : std::string();
  for (const std::string& e : op->errors()) world().log().Error(e);
  client().SceneReady();
  SceneLoaded.Raise();
}

Node* NetworkManager::InstantiatePrefab(const std::string& templ) {
  return InstantiatePrefab(templ, 0, 0, 0, 0, 0, 0, 1);
}

Node* NetworkManager::InstantiatePrefab(const std::string& templ, float x, float y, float z, float qx, float qy,
                                        float qz, float qw) {
  NetClient& c = client();
  if (!c.isMaster()) return nullptr;
  world().log().Info("Sim Spawned");
  // The parameters end with qw, but Quat takes it first. The short overload's 0, 0, 0, 1 therefore
  // means no rotation.
  return c.Instantiate(templ, {x, y, z}, Quat(qw, qx, qy, qz), true);
}

void NetworkManager::DestroyNetworked(Node* instance) { client().DestroyNetworked(instance); }

std::string NetworkManager::roomScene() const { return client().scene(); }

void NetworkManager::ChangeDevRegion(const std::string& region) {
  // Changes the setting only: StartTheGame reads it at the next connect, and an open connection
  // stays where it is.
  if (RoomSettings* s = settings.tryGet()) s->region = region;
}

// PlayerNo is a cached copy of the client's index, so this has to run when the participants
// change.
void NetworkManager::Renumber() { PlayerNo = client().localIndex(); }

void NetworkManager::OnLobby() {
  world().log().Info("Join Lobby");
  world().log().Info("Joined Lobby");
  LobbyJoined.Raise();
}

void NetworkManager::OnRoom() {
  world().log().Info("Player Joined Room");
  inScene_.clear();  // a room's scene is loaded anew, whichever it is
  NetClient& c = client();
  // Cleared first, so that the master of an earlier room cannot remain when no participant
  // matches.
  MasterPlayer = {};
  for (const net::Participant& p : c.participants())
    if (p.no == c.masterNo()) MasterPlayer = p;
  Renumber();
  RoomJoined.Raise();
}

void NetworkManager::OnJoinFailed(const std::string& message) {
  world().log().Info("Join Room Failed");
  RoomJoinFailed.Raise(message);
}

void NetworkManager::OnEntered(const net::Participant&) {
  Renumber();
  world().log().Info("OnPlayerEnterRoom");
}

void NetworkManager::OnLeft(const net::Participant& p) {
  // Compares with the master recorded by OnRoom, not the client's current one. If that was number
  // 1, the leaving of 1 sends this device to the menu, while the leaving of 3 only renumbers.
  // Number 0 counts as no master recorded.
  if (p.no == MasterPlayer.no && MasterPlayer.no != 0) {
    world().log().Info("master Client left room");
    MasterLeft.Raise("The trainer left the session.");
    if (Platform* platform = Platform::Instance()) platform->BackToMainMenu();
    return;
  }
  Renumber();
  world().log().Info("OnPlayerLeftRoom");
}

void NetworkManager::OnDisconnected() {
  if (stopping_) return;
  ConnectionLost.Raise("The connection to the session was lost.");
}

}  // namespace mw

MW_REGISTER(mw::RoomSettings)
MW_REGISTER(mw::PlatformFunctions)
MW_REGISTER(mw::NetworkManager)
