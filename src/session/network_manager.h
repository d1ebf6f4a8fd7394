#pragma once
// The session's rooms, as the menu and the sims use them: connection, lobby, creating and joining
// a room by its session code, the local participant's number, the master, the room's scene and
// the networked creation of templates. It lives below the session object and drives the
// device's room client; where the room server is comes from the `RoomSettings` asset.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/types.h"
#include "engine/net/link.h"
#include "engine/net/wire.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"

namespace mw {

class NetClient;

// Where the room servers are: one "host:port" a region of the profile's picker, and the region
// used until another is picked.
class RoomSettings : public Asset {
  MW_TYPE(RoomSettings, Asset)
 public:
  std::string in = "127.0.0.1:7350";
  MW_FIELD(in)
  std::string eu = "127.0.0.1:7350";
  MW_FIELD(eu)
  std::string asia = "127.0.0.1:7350";
  MW_FIELD(asia)
  std::string region = "in";
  MW_FIELD(region)
  // The address of `region`, or of "in" for a region it does not know.
  const std::string& AddressOf(const std::string& region) const;
};

// Makes session codes (see net::NewSessionCode).
class PlatformFunctions : public Component {
  MW_TYPE(PlatformFunctions, Component)
 public:
  static std::string GenerateRandomRoomName();
};

class NetworkManager : public Component {
  MW_TYPE(NetworkManager, Component)
 public:
  // The first one made in the current world.
  static NetworkManager* Instance();

  Ref<RoomSettings> settings;
  MW_FIELD(settings)
  // Where the connection comes from instead of the settings' server (a simulated network).
  std::function<std::unique_ptr<net::Link>()> linkFactory;

  Event<> LobbyJoined;
  Event<> RoomJoined;
  Event<const std::string&> RoomJoinFailed;
  // The connection dropped, or the room server went away, while in the lobby or a room.
  Event<const std::string&> ConnectionLost;
  // The participant who was the room's master when this device joined left; this device goes
  // back to the menu right after.
  Event<const std::string&> MasterLeft;
  Event<> SceneLoaded;

  int32_t playerNo() const { return PlayerNo; }
  void StartTheGame();
  void StopTheGame();
  void Createroom(const std::string& name);
  void Joinroom(const std::string& name);
  // Loads the scene through the room (every participant follows); SceneLoaded when it is in.
  void ChangeScene(const std::string& scene);
  // On the room's master only: a networked copy of the template ("file.yaml#Template").
  Node* InstantiatePrefab(const std::string& templ);
  Node* InstantiatePrefab(const std::string& templ, float x, float y, float z, float qx, float qy, float qz, float qw);
  void ChangeDevRegion(const std::string& region);
  void DestroyNetworked(Node* instance);
  // The scene the room is in ("" outside a room).
  std::string roomScene() const;
  // The room's scene this device has finished loading ("" before the first).
  const std::string& loadedScene() const { return inScene_; }
  // Solo: the same calls run on this device alone.
  void GoOffline();
  bool connected() const;
  bool inRoom() const;
  bool isMaster() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  NetClient& client() const;
  void OnLobby();
  void OnRoom();
  void OnJoinFailed(const std::string& message);
  void OnEntered(const net::Participant& p);
  void OnLeft(const net::Participant& p);
  void OnDisconnected();
  void OnSceneChangeRequested(const std::string& scene);
  void Renumber();
  Routine WaitForScene(std::string scene);

  int32_t PlayerNo = 0;
  net::Participant MasterPlayer;
  bool first_ = false;
  bool stopping_ = false;
  std::shared_ptr<class LoadOperation> load_;
  std::string loadingScene_, inScene_;
};

}  // namespace mw
