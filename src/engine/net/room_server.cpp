/*
 * Holds the rooms and answers incoming packets by sending others through send_, on the caller's
 * thread and clock. Received charges the peer's message budget, decodes the packet and hands it to
 * Handle, which changes the room and relays through ToRoom or ToPeer. peers_ owns the peers while
 * rooms only point to them, so a peer has to leave its room before it is erased. Participant
 * numbers start at 1, which leaves 0 to mean no master yet, the creator of a room object, or
 * nobody excluded from a relay.
 */
#include "engine/net/room_server.h"

#include <algorithm>
#include <cmath>

namespace mw::net {

struct RoomServer::Peer {
  PeerId id;
  uint64_t address;
  bool greeted = false;
  std::string name;
  Room* room = nullptr;
  // Meaningful only while `room` is set; Leave clears the room but not this number.
  PeerNo no = 0;
  double tokens;
  int64_t refilledUs;
};

struct RoomServer::Room {
  std::string name;
  PeerNo nextNo = 1;
  PeerNo master = 0;
  std::string scene;
  std::map<PeerNo, Peer*> members;  // in join order: numbers only grow
  std::vector<std::pair<std::string, std::string>> properties;
  std::map<ViewId, ObjectRecord> objects;  // by instance
  std::map<ViewId, PeerNo> owners;         // transferred views
  std::deque<Kept> kept;
};

RoomServer::RoomServer(RoomLimits limits, Send send) : limits_(limits), send_(std::move(send)) {}
RoomServer::~RoomServer() = default;

void RoomServer::Connected(PeerId peer, uint64_t address, int64_t nowUs) {
  auto p = std::make_unique<Peer>();
  p->id = peer;
  p->address = address;
  p->tokens = limits_.messageBurst;
  p->refilledUs = nowUs;
  peers_[peer] = std::move(p);
}

void RoomServer::Disconnected(PeerId peer, int64_t) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Leave(*it->second);
  peers_.erase(it);
}

bool RoomServer::Received(PeerId peer, std::span<const uint8_t> packet, int64_t nowUs) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return false;
  Peer& p = *it->second;
  const double elapsed = static_cast<double>(nowUs - p.refilledUs) * 1e-6;
  // A token bucket: with the default limits a peer that has emptied it and stays quiet for half a
  // second gets 1500 tokens back, and never holds more than 6000. A clock that steps back adds
  // nothing.
  p.tokens = std::min(limits_.messageBurst, p.tokens + std::max(elapsed, 0.0) * limits_.messagesPerSecond);
  p.refilledUs = nowUs;
  if (p.tokens < 1) return false;
  p.tokens -= 1;
  auto m = DecodeToServer(packet);
  if (!m) return false;
  // The first message names the protocol; nothing else is heard before it.
  if (!p.greeted) {
    auto* hello = std::get_if<Hello>(&*m);
    if (!hello || hello->protocol != kProtocol) return false;
    p.greeted = true;
    p.name = hello->name;
    ToPeer(p, Welcome{});
    return true;
  }
  return Handle(p, std::move(*m), nowUs);
}

PeerNo RoomServer::OwnerOf(const Room& r, ViewId v) const {
  if (auto o = r.owners.find(v); o != r.owners.end()) return o->second;
  // Rounds the view down to its instance's first id. If an instance had 16 views, view 35 would
  // belong to instance 32.
  if (auto obj = r.objects.find(v - v % kViewsPerInstance); obj != r.objects.end() && obj->second.creator)
    return obj->second.creator;
  return r.master;  // scene and room objects belong to the master until someone takes them
}

bool RoomServer::Transferable(const Room& r, ViewId v, PeerNo to) const {
  if (v < kFirstDynamicView) return true;  // a scene object's
  auto obj = r.objects.find(v - v % kViewsPerInstance);
  if (obj == r.objects.end()) return false;
  return !obj->second.creator || obj->second.creator == to;
}

bool RoomServer::Handle(Peer& p, ToServer&& msg, int64_t nowUs) {
  Room* r = p.room;
  const bool master = r && r->master == p.no;
  return std::visit(
      [&](auto& m) -> bool {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          return false;  // only once
        } else if constexpr (std::is_same_v<M, CreateRoom> || std::is_same_v<M, JoinRoom>) {
          // Leaving may destroy the room `r` points to, so `r` is not used after this; Join finds
          // its room by name.
          if (r) Leave(p);
          Join(p, m.room, std::is_same_v<M, CreateRoom>, nowUs);
        } else if constexpr (std::is_same_v<M, LeaveRoom>) {
          Leave(p);
          ToPeer(p, Welcome{});
        } else if constexpr (std::is_same_v<M, Ping>) {
          ToPeer(p, Pong{m.stamp});
        } else if (!r) {
          // The branches below use `r` unchecked and rely on this one. Joining, leaving and pings
          // stand above it because they are answered outside a room too.
          return true;  // room traffic outside a room: a race with leaving, ignored
        } else if constexpr (std::is_same_v<M, SetProperty>) {
          if (!master) return true;
          auto it =
              std::find_if(r->properties.begin(), r->properties.end(), [&](auto& kv) { return kv.first == m.key; });
          // The limit holds back new keys only: with the default of 64 set, a known key can still
          // change, while a 65th is ignored and not announced.
          if (it != r->properties.end())
            it->second = m.value;
          else if (r->properties.size() < limits_.maxProperties)
            r->properties.emplace_back(m.key, m.value);
          else
            return true;
          ToRoom(*r, PropertyChanged{m.key, m.value});
        } else if constexpr (std::is_same_v<M, LoadScene>) {
          if (!master) return true;
          r->scene = m.scene;
          // Created objects go with the old scene, and with them the calls kept for them.
          std::vector<ViewId> gone;
          // Ids are copied first because DropObject erases from the map being walked.
          gone.reserve(r->objects.size());
          for (auto& [id, o] : r->objects) gone.push_back(id);
          for (ViewId id : gone) DropObject(*r, id);
          ToRoom(*r, SceneChanged{m.scene});
        } else if constexpr (std::is_same_v<M, Instantiate>) {
          // The instance must be the first id of a block in the sender's own range and not in use.
          // A request that fails a test is dropped without an answer, and the sender stays
          // connected.
          if (m.instance % kViewsPerInstance || !InRangeOf(m.instance, p.no) || (m.roomObject && !master) ||
              r->objects.contains(m.instance) || r->objects.size() >= limits_.maxObjects)
            return true;
          ObjectRecord o{m.instance, m.templ, m.roomObject ? PeerNo{0} : p.no, m.pose};
          r->objects[m.instance] = o;
          ToRoom(*r, Created{o}, p.no);
        } else if constexpr (std::is_same_v<M, Destroy>) {
          auto it = r->objects.find(m.instance);
          if (it == r->objects.end()) return true;
          // A participant's object can be destroyed by its creator alone, not even by the master;
          // a room object by whoever is master now.
          if (it->second.creator ? it->second.creator != p.no : !master) return true;
          DropObject(*r, m.instance);
          ToRoom(*r, Destroyed{m.instance}, p.no);
        } else if constexpr (std::is_same_v<M, TakeOwnership>) {
          // Whoever touches a part takes it; the last request wins, as every device sees it. A
          // part is a scene's or a room object's; what a participant made for itself (its rig,
          // whose name and icons only their owner may send) stays with it, and a view of no
          // object there is nothing to take. The asker is told who keeps it.
          if (!Transferable(*r, m.view, p.no) ||
              (!r->owners.contains(m.view) && r->owners.size() >= limits_.maxTransferredViews)) {
            ToPeer(p, OwnerChanged{{m.view, OwnerOf(*r, m.view)}});
            return true;
          }
          r->owners[m.view] = p.no;
          ToRoom(*r, OwnerChanged{{m.view, p.no}});
        } else if constexpr (std::is_same_v<M, Call>) {
          const ToDevice out = CallFrom{p.no, m.view, std::move(m.name), std::move(m.args), std::move(m.path)};
          // This branch returns before the kept step, so calls to the master are not replayed to
          // later joiners. When the sender is the master itself, nothing is sent.
          if (m.target == Target::Master) {
            if (!master)
              if (auto it = r->members.find(r->master); it != r->members.end()) ToPeer(*it->second, out);
            return true;
          }
          // One encoding serves all receivers and is stored as it is for later joiners. Once the
          // kept list is full, a call is still relayed but not stored.
          const Bytes packet = Encode(out);
          for (auto& [no, q] : r->members)
            if (no != p.no) send_(q->id, packet, false), ++relayed_;
          if (m.kept && r->kept.size() < limits_.maxKeptCalls) r->kept.push_back({p.no, m.view, packet});
        } else if constexpr (std::is_same_v<M, State>) {
          if (OwnerOf(*r, m.view) != p.no) return true;  // a stream still in flight from the last owner
          ToRoom(*r, StateFrom{p.no, m.view, m.seq, std::move(m.data)}, p.no, true);
        } else if constexpr (std::is_same_v<M, Voice>) {
          ToRoom(*r, VoiceFrom{p.no, m.seq, std::move(m.data)}, p.no, true);
        }
        return true;
      },
      msg);
}

void RoomServer::Join(Peer& p, const std::string& name, bool create, int64_t nowUs) {
  Address& a = addresses_[p.address];
  // Runs before the block is tested, so an address quiet for long enough starts again with no
  // failures and no block.
  if (a.failures && static_cast<double>(nowUs - a.lastFailureUs) * 1e-6 > limits_.failedJoinMemory) a = Address{};
  if (nowUs < a.blockedUntilUs)
    return ToPeer(p, JoinFailed{"Too many wrong codes from this device. Try again in a few minutes."});
  auto it = rooms_.find(name);
  // Wrong codes and names already taken count as failures against the address; a full server or a
  // full session does not, nor does a try made while blocked.
  if (create && it != rooms_.end()) return FailJoin(p, "A session with this code exists already.", nowUs);
  if (!create && it == rooms_.end())
    return FailJoin(p, "No session has this code. Check the code your trainer shows.", nowUs);
  if (create && rooms_.size() >= limits_.maxRooms)
    return ToPeer(p, JoinFailed{"The session server is full. Try again later."});
  if (!create && it->second->members.size() >= limits_.maxParticipants)
    return ToPeer(p, JoinFailed{"This session is full."});
  if (create) {
    auto r = std::make_unique<Room>();
    r->name = name;
    it = rooms_.emplace(name, std::move(r)).first;
  }
  Room& r = *it->second;
  // A successful join clears the address's failures, for all peers that share it.
  a = Address{};
  p.room = &r;
  p.no = r.nextNo++;
  if (!r.master) r.master = p.no;
  // Sent before the newcomer is added to the members, so only the others hear it. The newcomer
  // finds itself in the participant list of Joined instead.
  ToRoom(r, PeerEntered{{p.no, p.name}});
  r.members[p.no] = &p;

  Joined j{r.name, p.no, r.master, r.scene, {}, r.properties, {}, {}};
  for (auto& [no, q] : r.members) j.participants.push_back({no, q->name});
  for (auto& [id, o] : r.objects) j.objects.push_back(o);
  for (auto& [v, o] : r.owners) j.owners.push_back({v, o});
  ToPeer(p, j);
  // Kept calls follow Joined, in the order they were made, so the newcomer first hears of the
  // objects they may be meant for.
  for (const Kept& k : r.kept) send_(p.id, k.packet, false);
}

void RoomServer::FailJoin(Peer& p, const std::string& reason, int64_t nowUs) {
  Address& a = addresses_[p.address];
  a.failures++;
  a.lastFailureUs = nowUs;
  // With the default limits the sixth failure blocks the address for 1 second, the seventh for 2,
  // the eighth for 4, and from the twelfth on the cap of 60 applies instead of 64.
  if (a.failures > limits_.freeFailedJoins) {
    const double s = std::min(limits_.maxFailedJoinPenalty,
                              limits_.failedJoinPenalty * std::exp2(a.failures - limits_.freeFailedJoins - 1));
    a.blockedUntilUs = nowUs + static_cast<int64_t>(s * 1e6);
  }
  ToPeer(p, JoinFailed{reason});
}

void RoomServer::Leave(Peer& p) {
  Room* r = p.room;
  if (!r) return;
  r->members.erase(p.no);
  p.room = nullptr;
  const PeerNo no = p.no;
  // Nobody is left to tell, and the room's objects, properties and kept calls go with it. `r` is
  // dangling after the erase, hence the return.
  if (r->members.empty()) {
    rooms_.erase(r->name);
    return;
  }
  // What the leaver made goes with it, except room objects; its kept calls too.
  std::vector<ViewId> gone;
  for (auto& [id, o] : r->objects)
    if (o.creator == no) gone.push_back(id);
  for (ViewId id : gone) DropObject(*r, id);
  std::erase_if(r->kept, [&](const Kept& k) { return k.sender == no; });
  // Removing the entries is enough to hand these views back: OwnerOf then falls through to the
  // master.
  std::erase_if(r->owners, [&](auto& kv) { return kv.second == no; });
  ToRoom(*r, PeerLeft{no});
  if (r->master == no) {
    // The map is sorted by number and numbers are not reused, so its first entry joined earliest.
    // It has an entry because an empty room returned above.
    r->master = r->members.begin()->first;  // the longest in the room
    ToRoom(*r, MasterChanged{r->master});
  }
}

void RoomServer::DropObject(Room& r, ViewId instance) {
  r.objects.erase(instance);
  // Covers the instance's whole block of ids, first included and end excluded, so calls and
  // transfers for any of its views go too.
  auto inside = [&](ViewId v) { return v >= instance && v < instance + kViewsPerInstance; };
  std::erase_if(r.kept, [&](const Kept& k) { return inside(k.view); });
  std::erase_if(r.owners, [&](auto& kv) { return inside(kv.first); });
}

// Encodes once for all receivers. The default `except` of 0 matches no participant.
void RoomServer::ToRoom(Room& r, const ToDevice& m, PeerNo except, bool unreliable) {
  const Bytes packet = Encode(m);
  for (auto& [no, q] : r.members)
    if (no != except) send_(q->id, packet, unreliable), ++relayed_;
}

void RoomServer::ToPeer(Peer& p, const ToDevice& m) { send_(p.id, Encode(m), IsUnreliable(m)); }

}  // namespace mw::net
