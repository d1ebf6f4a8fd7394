/*
 * Holds one device's side of a networked room: who is in it, its properties and scene, the
 * instances made there and who owns each view. Most local changes are applied here first and then
 * sent, while Network polls the link, decodes each packet and passes it to Handle. While a scene
 * loads, messages other than pongs and streams wait in held_ until SceneReady plays them in order.
 * So whoever answers SceneChangeRequested must call SceneReady afterwards, or no room message is
 * handled and no state is streamed. Offline mode runs the same methods without a link, as the
 * single participant and master.
 */
#include "engine/net/net_client.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"

namespace mw {

using namespace net;

namespace {

// Goes depth first, a node's own components before its children. Make numbers views by this order,
// so a template has to give the same order on every device for their ids to match.
void CollectViews(Node& n, std::vector<NetView*>& out) {
  for (auto& c : n.components())
    if (auto* v = dynamic_cast<NetView*>(c.get())) out.push_back(v);
  for (Node* ch : n.children()) CollectViews(*ch, out);
}

// The text before the first '#' is the scene and the rest the template in it: "props/box#Crate"
// gives "props/box" and "Crate". Without a '#' the result is null, which Make logs as an error.
// The rotation is read w first, as Instantiate writes it.
Node* MakeFromContent(World& w, const std::string& templ, const Pose& pose) {
  const size_t hash = templ.find('#');
  if (hash == std::string::npos) return nullptr;
  static thread_local SceneLoader loader;
  const std::pair<Vec3, Quat> at{Vec3(pose.position[0], pose.position[1], pose.position[2]),
                                 Quat(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3])};
  return loader.MakeTemplate(w, templ.substr(0, hash), templ.substr(hash + 1), nullptr, &at).tryGet();
}

}  // namespace

NetClient::NetClient(World& w) : makeTemplate(MakeFromContent), world_(w) {}
NetClient::~NetClient() = default;

void NetClient::Connect(const std::string& host, uint16_t port, std::string name) {
  Connect(ConnectEnet(host, port), std::move(name));
}

// Whatever was connected before is closed and its room forgotten first. Hello can be sent at once
// although the link is still connecting, because the ENet link stores reliable packets until it is
// up. A name that is not plain text becomes empty.
void NetClient::Connect(std::unique_ptr<Link> link, std::string name) {
  Disconnect();
  offline_ = false;
  link_ = std::move(link);
  name_ = IsPlainText(name) ? std::move(name) : std::string{};
  state_ = NetState::Connecting;
  Send(Hello{kProtocol, name_});
}

// Closing an ENet link that is up can block for up to about half a second while the last messages
// reach the server. Raises no event; Network raises Disconnected itself when the connection was
// lost. Registered views stay, as they belong to the scene and not to the room.
void NetClient::Disconnect() {
  if (link_) link_->Close();
  link_.reset();
  offline_ = false;
  state_ = NetState::Disconnected;
  ResetRoom();
}

// The number 1 for both me_ and master_ gives this device the master's rights, and instance ids
// start where EnterRoom would start them for participant 1.
void NetClient::StartOffline() {
  Disconnect();
  offline_ = true;
  state_ = NetState::InRoom;
  me_ = master_ = 1;
  participants_ = {{1, name_}};
  nextInstance_ = kFirstDynamicView;
}

void NetClient::ResetRoom() {
  master_ = 0;  // the local number stays, as the menu reads it after leaving
  participants_.clear();
  properties_.clear();
  owners_.clear();
  instances_.clear();
  ownSceneChanges_.clear();
  // Numbers remembered from an earlier room would make the first states of the next one look
  // overtaken.
  streamSeq_.clear();
  held_.clear();
  loading_ = false;
}

// Also gives 0 when this device is not in the list, as after leaving a room.
int NetClient::localIndex() const {
  for (size_t i = 0; i < participants_.size(); ++i)
    if (participants_[i].no == me_) return static_cast<int>(i);
  return 0;
}

// Does nothing without a link, which is what lets callers send without asking whether they are
// offline.
void NetClient::Send(const ToServer& m) {
  if (link_) link_->Send(Encode(m), IsUnreliable(m));
}

void NetClient::CreateRoom(const std::string& name) {
  if (offline_ || state_ < NetState::Lobby || !IsPlainName(name)) return;
  state_ = NetState::Joining;
  // The net:: is needed, as inside the class the plain name means this method and not the message.
  Send(net::CreateRoom{name});
}

void NetClient::JoinRoom(const std::string& name) {
  if (offline_ || state_ < NetState::Lobby) return;
  if (!IsPlainName(name)) return JoinFailed.Raise("not a room name");
  state_ = NetState::Joining;
  Send(net::JoinRoom{name});
}

// Does not wait for the server: room messages still on their way are dropped in Handle, since
// inRoom() no longer holds. Offline there is no lobby to return to, so leaving ends in
// Disconnected.
void NetClient::LeaveRoom() {
  if (offline_) return Disconnect();
  if (state_ < NetState::Joining) return;
  Send(net::LeaveRoom{});
  ResetRoom();
  state_ = NetState::Lobby;
}

void NetClient::SetProperty(const std::string& key, const std::string& value) {
  if (!isMaster() || !IsPlainName(key) || !IsPlainText(value)) return;
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](auto& kv) { return kv.first == key; });
  if (it != properties_.end())
    it->second = value;
  else
    properties_.emplace_back(key, value);
  Send(net::SetProperty{key, value});
}

// An unknown key reads the same as one set to an empty value.
std::string NetClient::property(const std::string& key) const {
  for (auto& [k, v] : properties_)
    if (k == key) return v;
  return {};
}

void NetClient::LoadScene(const std::string& scene) {
  if (!isMaster() || !IsPlainName(scene)) return;
  Send(net::LoadScene{scene});
  instances_.clear();  // what was made goes with the old scene
  owners_.clear();
  // Handle takes a SceneChanged that matches the front of this queue as the echo of this call and
  // skips it, so the scene is not loaded a second time. After loading "a" and then "b", the two
  // echoes remove them in that order.
  if (!offline_) ownSceneChanges_.push_back(scene);  // offline, nothing comes back
  scene_ = scene;
  // Set before the raise, because a listener that loads at once may call SceneReady from inside
  // it, and that returns early unless loading_ is set.
  loading_ = true;
  SceneChangeRequested.Raise(scene);
}

void NetClient::SceneReady() {
  if (!loading_) return;
  loading_ = false;
  // What arrived meanwhile is handled now, in order; a further scene change holds back again.
  auto held = std::move(held_);
  held_.clear();
  // If the second of five held messages starts another scene change, the remaining three go back
  // to held_ and wait for the next SceneReady.
  for (size_t i = 0; i < held.size(); ++i) {
    if (loading_) {
      held_.insert(held_.end(), std::make_move_iterator(held.begin() + i), std::make_move_iterator(held.end()));
      return;
    }
    Handle(std::move(held[i]));
  }
}

// Returns null when not in a room, for a bad name, for a room object asked for by a non-master,
// when the template cannot be made, or when this device's id range is used up. Each participant
// draws ids from its own range, so no id has to be requested from the server.
Node* NetClient::Instantiate(const std::string& templ, const Vec3& position, const Quat& rotation, bool roomObject) {
  if (!inRoom() || !IsPlainName(templ) || (roomObject && !isMaster())) return nullptr;
  const ViewId id = nextInstance_;
  if (!InRangeOf(id + kViewsPerInstance, me_)) return nullptr;
  nextInstance_ += kViewsPerInstance;
  ObjectRecord o{id, templ, roomObject ? PeerNo{0} : me_,
                 Pose{{position.x, position.y, position.z}, {rotation.w, rotation.x, rotation.y, rotation.z}}};
  Make(o);
  // Make reports failure only by leaving no entry under the id. Checking before the send keeps a
  // template that failed here from being announced to the room.
  auto it = instances_.find(id);
  if (it == instances_.end()) return nullptr;
  Send(net::Instantiate{id, templ, o.pose, roomObject});
  return it->second.first.tryGet();
}

// The view at position k gets the id instance + k, up to kViewsPerInstance; views beyond that get
// no id here and are not registered.
void NetClient::Make(const ObjectRecord& o) {
  Node* n = makeTemplate ? makeTemplate(world_, o.templ, o.pose) : nullptr;
  if (!n) {
    world_.log().Error(fmt::format("networked template '{}' cannot be made", o.templ));
    return;
  }
  std::vector<NetView*> views;
  CollectViews(*n, views);
  for (size_t k = 0; k < views.size() && k < kViewsPerInstance; ++k) {
    // The view may already be registered under another id; without this, two ids would lead to it.
    Unregister(views[k]);
    views[k]->SetNetId(o.instance + static_cast<ViewId>(k));
    views_[o.instance + static_cast<ViewId>(k)] = views[k];
  }
  // Must come before the owners are announced, as OwnerOf finds the creator through this entry.
  instances_[o.instance] = {Ref<Node>(n), o.creator};
  for (size_t k = 0; k < views.size() && k < kViewsPerInstance; ++k)
    views[k]->OwnerChanged(OwnerOf(o.instance + static_cast<ViewId>(k)));
}

// A creator of 0 marks a room object, which only the master may destroy; anything else only its
// creator may. A node that is not a known instance is left alone.
void NetClient::DestroyNetworked(Node* instance) {
  for (auto it = instances_.begin(); it != instances_.end(); ++it) {
    if (it->second.first.tryGet() != instance) continue;
    const bool allowed = it->second.second ? it->second.second == me_ : isMaster();
    if (!allowed) return;
    Send(net::Destroy{it->first});
    instances_.erase(it);
    world_.Destroy(instance);
    return;
  }
}

void NetClient::Register(NetView* v) {
  if (v && v->netId()) views_[v->netId()] = v;
}

// Searches by pointer and not by id, so it also works after the view's id has changed.
void NetClient::Unregister(NetView* v) {
  std::erase_if(views_, [&](auto& kv) { return kv.second == v; });
}

NetView* NetClient::FindView(ViewId id) const {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : it->second;
}

// A recorded takeover wins, then the instance's creator, then the master, who thus owns scene
// views and room objects by default. The subtraction finds the instance's first id: with blocks of
// 8, view 83 belongs to instance 80. This needs instance ids to be multiples of kViewsPerInstance.
PeerNo NetClient::OwnerOf(ViewId v) const {
  if (auto o = owners_.find(v); o != owners_.end()) return o->second;
  if (auto i = instances_.find(v - v % kViewsPerInstance); i != instances_.end() && i->second.second)
    return i->second.second;
  return master_;
}

void NetClient::TakeOwnership(ViewId id) {
  if (!inRoom()) return;
  // What another participant made for itself stays with it; the server refuses it too.
  if (auto i = instances_.find(id - id % kViewsPerInstance);
      i != instances_.end() && i->second.second && i->second.second != me_)
    return;
  // Applied before the server answers; an OwnerChanged message arriving later overwrites this
  // record with the owner it names.
  owners_[id] = me_;
  Send(net::TakeOwnership{id});
  if (NetView* v = FindView(id)) v->OwnerChanged(me_);
}

// Target::All is both sent and run here. Target::Master runs only here on the master and is only
// sent elsewhere. Any other target is only sent, so offline it does nothing.
void NetClient::SendCall(ViewId view, const std::string& name, Target target, bool kept, Values args, NodePath path) {
  if (!inRoom() || !IsPlainName(name) || args.size() > kMaxArgs || path.size() > kMaxPath) return;
  const bool here = target == Target::All || (target == Target::Master && isMaster());
  if (!offline_ && !(target == Target::Master && isMaster())) {
    if (!here) return Send(Call{view, name, target, kept, std::move(args), path});
    // Copies the arguments, since the local delivery below still reads them. Sending first keeps
    // the order: calls that the receiver makes in turn go out after this one.
    Send(Call{view, name, target, kept, args, path});
    return Deliver(me_, view, path, name, args);
  }
  if (here) Deliver(me_, view, path, name, args);
}

void NetClient::SendVoice(uint16_t seq, Bytes frame) {
  if (inRoom() && !offline_ && frame.size() <= kMaxBlob) Send(Voice{seq, std::move(frame)});
}

// When the id is not registered, the whole world is searched, and a view found that way is
// registered so that the next call finds it directly.
void NetClient::Deliver(PeerNo sender, ViewId view, const NodePath& path, const std::string& name, const Values& args) {
  NetView* v = FindView(view);
  if (!v) {
    // A view on an object hidden since the scene loaded has not announced itself yet.
    std::vector<NetView*> all;
    for (Node* r : world_.roots()) CollectViews(*r, all);
    for (NetView* candidate : all)
      if (candidate->netId() == view) Register(v = candidate);
  }
  if (v) v->ReceiveCall(sender, path, name, args);  // no such object here: dropped
}

void NetClient::Network() {
  if (!link_) return;
  // Poll appends, so leftovers from the last round would be handled twice.
  inbox_.clear();
  link_->Poll(inbox_);
  for (auto& b : inbox_) {
    auto m = DecodeToDevice(b);
    if (!m) {
      // A server that sends nonsense is not one to stay with.
      world_.log().Error("the room server sent a malformed message; disconnecting");
      Disconnect();
      Disconnected.Raise();
      return;
    }
    const bool stream = std::holds_alternative<StateFrom>(*m) || std::holds_alternative<VoiceFrom>(*m);
    if (loading_ && stream) continue;  // stale by the time the scene is in
    // A pong is handled even during a load, as holding it would count the loading time into the
    // round trip.
    if (loading_ && !std::holds_alternative<Pong>(*m))
      held_.push_back(std::move(*m));
    else
      Handle(std::move(*m));
    // A listener raised by Handle may have disconnected; the rest of the inbox then belongs to a
    // connection that is gone.
    if (!link_) return;
  }
  // Checked after the inbox, so what arrived before the loss still counts. Disconnect comes before
  // the raise, so a listener sees the final state and may connect again at once.
  if (link_->state() == LinkState::Down) {
    world_.log().Warning("connection to the room server lost");
    Disconnect();
    Disconnected.Raise();
    return;
  }
  const double now = world_.time();
  if (state_ >= NetState::Lobby && now >= nextPing_) {
    nextPing_ = now + kPingSeconds;
    Send(Ping{static_cast<uint32_t>(world_.timeUs() / 1000)});
  }
  if (inRoom() && !loading_ && now >= nextStream_) {
    // Counting from the planned time and not from now keeps the average rate despite uneven
    // frames. At 10 a second, a round planned for 1.00 and run at 1.03 plans 1.10. After a stall
    // until 5.0 it plans 5.0, so missed rounds are not made up in a burst.
    nextStream_ = std::max(now, nextStream_ + 1.0 / kStreamRate);
    StreamStates();
  }
}

// All states of one round share a sequence number, which works because receivers compare numbers
// per view. A view that writes nothing, or more than kMaxBlob, is skipped for this round.
void NetClient::StreamStates() {
  ++sendSeq_;
  Bytes data;
  for (auto& [id, v] : views_) {
    if (!v->streaming() || OwnerOf(id) != me_) continue;
    data.clear();
    v->WriteState(data);
    if (!data.empty() && data.size() <= kMaxBlob) Send(State{id, sendSeq_, data});
  }
}

void NetClient::Shutdown() {
  Disconnect();
  views_.clear();
}

// The branches before the inRoom() test are those that matter outside a room; every branch after
// it may rely on being in one.
void NetClient::Handle(ToDevice&& msg) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Welcome>) {
          const bool first = state_ == NetState::Connecting;
          state_ = NetState::Lobby;
          // Makes the first ping due at once, within the same Network call.
          if (first) nextPing_ = 0;
          LobbyJoined.Raise();
        } else if constexpr (std::is_same_v<M, Pong>) {
          // The unsigned subtraction survives the wrap of the 32-bit millisecond stamp: sent at
          // 4294967290 and back at 10 gives 16.
          const double sample = static_cast<double>(static_cast<uint32_t>(world_.timeUs() / 1000) - m.stamp);
          // Zero means no sample yet, so the first is taken whole. Later ones count a fifth: 50
          // followed by 100 gives 60.
          rttMs_ = rttMs_ == 0 ? sample : rttMs_ * 0.8 + sample * 0.2;
        } else if constexpr (std::is_same_v<M, net::JoinFailed>) {
          if (state_ == NetState::Joining) state_ = NetState::Lobby;
          JoinFailed.Raise(m.reason);
        } else if constexpr (std::is_same_v<M, Joined>) {
          EnterRoom(std::move(m));
        } else if (!inRoom()) {
          return;  // room traffic after leaving
        } else if constexpr (std::is_same_v<M, PeerEntered>) {
          participants_.push_back(m.who);
          ParticipantEntered.Raise(m.who);
        } else if constexpr (std::is_same_v<M, PeerLeft>) {
          auto it = std::find_if(participants_.begin(), participants_.end(), [&](auto& p) { return p.no == m.no; });
          if (it == participants_.end()) return;
          const Participant gone = *it;  // NOLINT(performance-unnecessary-copy-initialization): outlives the erase
          participants_.erase(it);
          // Without these entries OwnerOf falls back, for a room object to the master.
          std::erase_if(owners_, [&](auto& kv) { return kv.second == gone.no; });
          // Its own copies go with it; room objects stay.
          for (auto i = instances_.begin(); i != instances_.end();) {
            if (i->second.second == gone.no) {
              if (Node* n = i->second.first.tryGet()) world_.Destroy(n);
              i = instances_.erase(i);
            } else {
              ++i;
            }
          }
          // Raised last, so listeners see the room already without the participant, who is handed
          // over as a copy.
          ParticipantLeft.Raise(gone);
        } else if constexpr (std::is_same_v<M, net::MasterChanged>) {
          master_ = m.no;
          MasterChanged.Raise();
        } else if constexpr (std::is_same_v<M, PropertyChanged>) {
          auto it = std::find_if(properties_.begin(), properties_.end(), [&](auto& kv) { return kv.first == m.key; });
          if (it != properties_.end())
            it->second = m.value;
          else
            properties_.emplace_back(m.key, m.value);
        } else if constexpr (std::is_same_v<M, SceneChanged>) {
          // This device's own change, back from the room: it was made when asked for, and what
          // was made in the new scene since stays this device's to destroy.
          if (!ownSceneChanges_.empty() && ownSceneChanges_.front() == m.scene) {
            ownSceneChanges_.pop_front();
            return;
          }
          ownSceneChanges_.clear();  // a change the room refused is not coming back
          instances_.clear();
          owners_.clear();
          scene_ = m.scene;
          loading_ = true;
          SceneChangeRequested.Raise(scene_);
        } else if constexpr (std::is_same_v<M, Created>) {
          // An instance already known, such as one this device made itself, is not made twice.
          if (!instances_.contains(m.object.instance)) Make(m.object);
        } else if constexpr (std::is_same_v<M, Destroyed>) {
          auto it = instances_.find(m.instance);
          if (it == instances_.end()) return;
          if (Node* n = it->second.first.tryGet()) world_.Destroy(n);
          instances_.erase(it);
        } else if constexpr (std::is_same_v<M, net::OwnerChanged>) {
          owners_[m.record.view] = m.record.owner;
          if (NetView* v = FindView(m.record.view)) v->OwnerChanged(m.record.owner);
          if (NetView* v = FindView(m.record.view)) v->OwnerTaken(m.record.owner);  // it may have gone
        } else if constexpr (std::is_same_v<M, net::CallFrom>) {
          Deliver(m.sender, m.view, m.path, m.name, m.args);
        } else if constexpr (std::is_same_v<M, StateFrom>) {
          // Overtaken by a newer one from the same sender. A new owner's stream counts from its
          // own number, which may be behind the last owner's.
          auto [it, fresh] = streamSeq_.try_emplace(m.view, m.sender, m.seq);
          // If the last state taken was number 40 from sender 2, its 39 is dropped but a 7 from
          // sender 3 is accepted. A fresh entry skips the test, as it already holds this very
          // number.
          if (!fresh && it->second.first == m.sender && !SeqNewer(m.seq, it->second.second)) return;
          it->second = {m.sender, m.seq};
          if (NetView* v = FindView(m.view)) v->ReadState(m.sender, m.data);
        } else if constexpr (std::is_same_v<M, VoiceFrom>) {
          VoiceArrived.Raise(m.sender, m.seq, m.data);
        }
      },
      msg);
}

// The owners are filled in before any object is made, because Make tells each view its owner
// through OwnerOf.
void NetClient::EnterRoom(Joined&& j) {
  ResetRoom();
  state_ = NetState::InRoom;
  me_ = j.you;
  master_ = j.master;
  participants_ = std::move(j.participants);
  properties_ = std::move(j.properties);
  // Participant 3 starts at three times kFirstDynamicView, which keeps its ids apart from those of
  // the others.
  nextInstance_ = kFirstDynamicView * me_;
  for (auto& o : j.owners) owners_[o.view] = o.owner;
  RoomJoined.Raise();
  // The room's scene first; its objects and the kept calls after it has loaded.
  if (!j.scene.empty()) {
    scene_ = j.scene;
    loading_ = true;
    // Queued as ordinary Created messages, so SceneReady makes the objects before it handles
    // anything that arrives during the load.
    for (auto& o : j.objects) held_.push_back(Created{o});
    SceneChangeRequested.Raise(scene_);
  } else {
    for (auto& o : j.objects) Make(o);
  }
}

}  // namespace mw
