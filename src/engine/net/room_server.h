#pragma once
// The rooms of one server as a plain state machine: packets in, packets out, time handed in.
// It knows nothing of sockets; room-server puts it behind ENet, tests behind a simulated link.
//
//   RoomServer rooms(limits, [&](PeerId to, const Bytes& b, bool unreliable) { ... send ... });
//   rooms.Connected(peer, address, now);
//   if (!rooms.Received(peer, bytes, now)) disconnect(peer);  // malformed or flooding
//   rooms.Disconnected(peer, now);
//
// The server stamps the sender on everything it relays. It enforces what it can know: only the
// master changes the scene, sets properties and creates or destroys room objects; only a view's
// owner streams it; a participant creates objects only in its own id range; the views of what a
// participant created (its rig) are never taken from it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/net/wire.h"

namespace mw::net {

using PeerId = uint32_t;  // a connection, as the transport names it

// Far above what a day's session needs; they bound what one bad peer can cost.
struct RoomLimits {
  size_t maxRooms = 2000;
  size_t maxParticipants = 32;
  size_t maxKeptCalls = 4096;  // per room
  size_t maxObjects = 4096;    // per room
  size_t maxProperties = 64;
  size_t maxTransferredViews = 16384;  // per room
  double messagesPerSecond = 3000;     // per peer, sustained; more costs the connection
  double messageBurst = 6000;
  int freeFailedJoins = 5;           // per address before answers slow down
  double failedJoinPenalty = 1.0;    // seconds, doubled with each further failure
  double maxFailedJoinPenalty = 60;  // seconds
  double failedJoinMemory = 600;     // seconds after which an address starts afresh
};

class RoomServer {
 public:
  using Send = std::function<void(PeerId to, const Bytes& packet, bool unreliable)>;
  RoomServer(RoomLimits limits, Send send);
  ~RoomServer();

  void Connected(PeerId peer, uint64_t address, int64_t nowUs);
  // False when the peer broke the protocol (a malformed packet, a flood): drop its connection.
  // Nobody else is affected.
  bool Received(PeerId peer, std::span<const uint8_t> packet, int64_t nowUs);
  void Disconnected(PeerId peer, int64_t nowUs);

  size_t roomCount() const { return rooms_.size(); }
  uint64_t relayed() const { return relayed_; }

 private:
  struct Peer;
  struct Room;
  struct Kept {
    PeerNo sender;
    ViewId view;
    Bytes packet;  // the CallFrom as relayed
  };
  struct Address {
    int failures = 0;
    int64_t lastFailureUs = 0;
    int64_t blockedUntilUs = 0;
  };

  bool Handle(Peer& p, ToServer&& m, int64_t nowUs);
  void Join(Peer& p, const std::string& room, bool create, int64_t nowUs);
  void Leave(Peer& p);
  void FailJoin(Peer& p, const std::string& reason, int64_t nowUs);
  void ToRoom(Room& r, const ToDevice& m, PeerNo except = 0, bool unreliable = false);
  void ToPeer(Peer& p, const ToDevice& m);
  PeerNo OwnerOf(const Room& r, ViewId v) const;
  // Whether `to` may take the view: a scene object's or a room object's, or one of its own.
  bool Transferable(const Room& r, ViewId v, PeerNo to) const;
  void DropObject(Room& r, ViewId instance);

  RoomLimits limits_;
  Send send_;
  std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::unordered_map<uint64_t, Address> addresses_;
  uint64_t relayed_ = 0;
};

}  // namespace mw::net
