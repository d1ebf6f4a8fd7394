#pragma once
// A device's side of the rooms: connection, lobby, rooms by name, participants and master,
// round-trip time, the room's scene, networked creation, ownership, remote calls, state streams
// and voice frames. Messages are handled in the world's network phase, first in the frame; the
// main thread never waits for the network.
//
//   auto& net = world.Get<NetClient>();
//   net.Connect("127.0.0.1", 7350, "Asha");
//   net.LobbyJoined.Add(this, [&] { net.JoinRoom("K3XR7P"); });
//
// Offline mode runs the same calls with no server: the device is the master of a room of one,
// calls to all run here and calls to others reach nobody.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/link.h"
#include "engine/net/wire.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

class Node;

// What a shared object offers the client (SharedObjectView is one).
class NetView {
 public:
  virtual ~NetView() = default;
  virtual net::ViewId netId() const = 0;
  virtual void SetNetId(net::ViewId id) = 0;  // a networked copy's views get their ids from its creator
  virtual Node& netNode() = 0;
  // `path`: where the receiver sits below the view's object (net::NodePath).
  virtual void ReceiveCall(net::PeerNo sender, const net::NodePath& path, const std::string& name,
                           const net::Values& args) = 0;
  // State streams: written where the view is owned, read on the other devices.
  virtual bool streaming() const { return false; }
  virtual void WriteState(net::Bytes&) {}
  virtual void ReadState(net::PeerNo, std::span<const uint8_t>) {}
  virtual void OwnerChanged(net::PeerNo) {}
  // The room gave the view to `owner`: its answer to a take, in the order the room took them,
  // which every device hears alike (a device's own take changes the owner at once, and again
  // when the room answers it).
  virtual void OwnerTaken(net::PeerNo) {}
};

enum class NetState { Disconnected, Connecting, Lobby, Joining, InRoom };

class NetClient : public WorldSystem {
 public:
  static constexpr double kPingSeconds = 1.0;
  static constexpr double kStreamRate = 20;  // state-stream ticks a second

  explicit NetClient(World& w);
  ~NetClient() override;

  // Connection.
  void Connect(const std::string& host, uint16_t port, std::string name = {});
  void Connect(std::unique_ptr<net::Link> link, std::string name = {});
  void Disconnect();
  // A room of one on this device, with no server; leaves any connection first.
  void StartOffline();
  bool offline() const { return offline_; }
  NetState state() const { return state_; }
  bool connected() const { return state_ >= NetState::Lobby; }
  bool inRoom() const { return state_ == NetState::InRoom; }
  // Milliseconds on the world's clock, smoothed; 0 until the first answer and offline.
  double rttMs() const { return rttMs_; }

  // Rooms.
  void CreateRoom(const std::string& name);
  void JoinRoom(const std::string& name);
  void LeaveRoom();
  net::PeerNo localNo() const { return me_; }
  net::PeerNo masterNo() const { return master_; }
  bool isMaster() const { return inRoom() && me_ == master_; }
  // In join order (ascending numbers).
  const std::vector<net::Participant>& participants() const { return participants_; }
  // The local participant's place in that order: 0 for the first in the room.
  int localIndex() const;
  void SetProperty(const std::string& key, const std::string& value);  // master only
  std::string property(const std::string& key) const;

  // The room's scene. A device that joins, or hears the master change it, raises
  // SceneChangeRequested and holds back the room's messages until SceneReady(); streams and
  // voice that arrive meanwhile are dropped.
  void LoadScene(const std::string& scene);  // master only
  const std::string& scene() const { return scene_; }
  bool loading() const { return loading_; }
  void SceneReady();
  Event<const std::string&> SceneChangeRequested;

  // Networked creation, by template name ("file.yaml#Template"): made here at once and on every
  // device of the room. A room object stays when its creator leaves; only the master makes one.
  // Null when not allowed or the template cannot be made.
  Node* Instantiate(const std::string& templ, const Vec3& position = Vec3(0), const Quat& rotation = Quat(1, 0, 0, 0),
                    bool roomObject = false);
  void DestroyNetworked(Node* instance);
  // How a copy is made; by default from the content folder's templates.
  std::function<Node*(World&, const std::string& templ, const net::Pose&)> makeTemplate;

  // Views and ownership.
  void Register(NetView* v);
  void Unregister(NetView* v);
  NetView* FindView(net::ViewId id) const;
  net::PeerNo OwnerOf(net::ViewId id) const;
  bool IsMine(net::ViewId id) const { return OwnerOf(id) == me_; }
  void TakeOwnership(net::ViewId id);

  // Remote calls. `All` runs the call here at once, before this returns. `path` names the
  // receiver's object below the view's.
  void SendCall(net::ViewId view, const std::string& name, net::Target target, bool kept, net::Values args = {},
                net::NodePath path = {});

  // Voice frames, relayed to the room's other devices.
  void SendVoice(uint16_t seq, net::Bytes frame);
  Event<net::PeerNo, uint16_t, const net::Bytes&> VoiceArrived;

  Event<> LobbyJoined;
  Event<> RoomJoined;
  Event<const std::string&> JoinFailed;
  Event<const net::Participant&> ParticipantEntered;
  Event<const net::Participant&> ParticipantLeft;
  Event<> MasterChanged;
  Event<> Disconnected;  // the connection dropped or the server went away

  void Network() override;
  void Shutdown() override;

 private:
  void Send(const net::ToServer& m);
  void Handle(net::ToDevice&& m);
  void EnterRoom(net::Joined&& j);
  void ResetRoom();
  void Make(const net::ObjectRecord& o);
  void StreamStates();
  void Deliver(net::PeerNo sender, net::ViewId view, const net::NodePath& path, const std::string& name,
               const net::Values& args);

  World& world_;
  std::unique_ptr<net::Link> link_;
  std::string name_;
  NetState state_ = NetState::Disconnected;
  bool offline_ = false;
  double rttMs_ = 0;
  double nextPing_ = 0;
  double nextStream_ = 0;

  net::PeerNo me_ = 0, master_ = 0;
  std::vector<net::Participant> participants_;
  std::vector<std::pair<std::string, std::string>> properties_;
  std::string scene_;
  bool loading_ = false;
  std::deque<std::string> ownSceneChanges_;  // asked for here, not yet heard back from the room
  std::vector<net::ToDevice> held_;          // arrived while the scene loads
  std::map<net::ViewId, NetView*> views_;
  std::map<net::ViewId, net::PeerNo> owners_;
  std::map<net::ViewId, std::pair<Ref<Node>, net::PeerNo>> instances_;  // by first view id: copy, creator
  // The last stream sequence heard, per view, and from whom: each device counts its own.
  std::map<net::ViewId, std::pair<net::PeerNo, uint16_t>> streamSeq_;
  uint16_t sendSeq_ = 0;
  net::ViewId nextInstance_ = 0;
  std::vector<net::Bytes> inbox_;
};

}  // namespace mw
