#include "multiplayer/shared_object_view.h"

#include <fmt/format.h>

#include "engine/net/remote_call.h"
#include "engine/scene/node.h"

namespace mw {

namespace {
net::Target ToNet(RemoteTarget t) {
  switch (t) {
    case RemoteTarget::All:
      return net::Target::All;
    case RemoteTarget::MasterClient:
      return net::Target::Master;
    default:
      return net::Target::Others;
  }
}
}  // namespace

NetClient* SharedObjectView::client() const { return world().Find<NetClient>(); }

void SharedObjectView::OnCreate() {
  if (viewId) world().Get<NetClient>().Register(this);
}

void SharedObjectView::OnDestroy() {
  if (auto* c = client()) c->Unregister(this);
}

SharedObjectView::~SharedObjectView() {
  if (auto* c = client()) c->Unregister(this);
}

bool SharedObjectView::Reaches(const Node& at) const {
  return at.IsChildOf(&node()) && at.GetComponentInParent<SharedObjectView>() == this;
}

bool SharedObjectView::Send(const std::string& call, RemoteTarget target, bool buffered, const YAML::Node& args) {
  return Send(node(), call, target, buffered, args);
}

bool SharedObjectView::Send(const std::string& call, RemoteTarget target, bool buffered, net::Values args) {
  return Send(node(), call, target, buffered, std::move(args));
}

bool SharedObjectView::Send(const Node& at, const std::string& call, RemoteTarget target, bool buffered,
                            const YAML::Node& args) {
  if (auto* t = world().Find<RemoteTransport>()) {
    if (!Reaches(at)) return false;
    t->SendCall(*this, at, call, target, buffered, args);
    if (target == RemoteTarget::All) Receive(at, call, args);
    return true;
  }
  return Send(at, call, target, buffered, ValuesFromYaml(args));
}

bool SharedObjectView::Send(const Node& at, const std::string& call, RemoteTarget target, bool buffered,
                            net::Values args) {
  if (world().Find<RemoteTransport>()) {
    YAML::Node list(YAML::NodeType::Sequence);
    for (const net::Value& v : args) std::visit([&list](const auto& x) { list.push_back(x); }, v);
    return Send(at, call, target, buffered, args.empty() ? YAML::Node{} : list);
  }
  auto* c = client();
  // A view without an id is not shared (a rig placed in a scene of one device's own).
  if (!c || !c->inRoom() || netId() == 0 || !Reaches(at)) return false;
  auto path = PathBelow(node(), at);
  if (!path) return false;
  c->SendCall(netId(), call, ToNet(target), buffered, std::move(args), std::move(*path));
  return true;
}

bool SharedObjectView::Receive(const std::string& call, const YAML::Node& args) { return Receive(node(), call, args); }

bool SharedObjectView::Receive(const Node& at, const std::string& call, const YAML::Node& args) {
  if (!Reaches(at)) return false;
  auto* c = client();
  const net::PeerNo me = c ? c->localNo() : 0;
  callSender_ = me;
  return DispatchRemote(world(), const_cast<Node&>(at), call, ValuesFromYaml(args), RemoteSender{me, true, true});
}

void SharedObjectView::ReceiveCall(net::PeerNo sender, const net::NodePath& path, const std::string& name,
                                   const net::Values& args) {
  auto* c = client();
  // The receiver must sit under this view and no other, so that the owner and master rules of
  // the view it came through are the ones that hold for it.
  Node* at = NodeAt(node(), path);
  if (!at || !Reaches(*at)) {
    world().log().Warning(
        fmt::format("remote call '{}' through '{}' from participant {} dropped: no such object below it", name,
                    node().name(), sender));
    return;
  }
  const RemoteSender from{sender, c && sender == c->masterNo(), sender == owner()};
  callSender_ = sender;
  DispatchRemote(world(), *at, name, args, from);
}

net::PeerNo SharedObjectView::owner() const {
  auto* c = client();
  if (!c || !c->inRoom()) return c ? c->localNo() : 0;
  return c->OwnerOf(netId());
}

bool SharedObjectView::isMine() const {
  auto* c = client();
  return !c || !c->inRoom() || c->OwnerOf(netId()) == c->localNo();
}

void SharedObjectView::TakeOwnership() {
  if (auto* c = client()) c->TakeOwnership(netId());
}

void SharedObjectView::OwnerChanged(net::PeerNo) {
  // Taken over while playing back the last owner's moves: the object goes on from where that
  // owner last put it, not from the point of the playback, which nobody put it at and which this
  // device would now stream to everyone.
  if (syncPose && !poses_.empty() && isMine()) {
    const auto [p, q] = poses_.Newest();
    node().SetPositionAndRotation(p, q);
  }
  poses_.Clear();
  OwnerChangedEvent.Raise();
}

bool SharedObjectView::streaming() const {
  if (syncPose) return true;
  for (auto& comp : node().components())
    if (dynamic_cast<StreamedState*>(comp.get())) return true;
  return false;
}

void SharedObjectView::WriteState(net::Bytes& out) {
  net::Bytes body;
  net::StateWriter w(body);
  if (syncPose) w.Vector(node().position()), w.Rotation(node().rotation());
  const double now = world().time();
  net::StateStream stream(w);
  auto* c = client();
  const net::StreamInfo info{c ? c->localNo() : net::PeerNo{0}, now};
  for (auto& comp : node().components())
    if (auto* s = dynamic_cast<StreamedState*>(comp.get())) s->OnSerializeState(stream, info);
  // An object at rest costs nothing: the same state goes twice (so that the receivers see it
  // stop), then once a second for whoever lost a packet.
  if (body == lastBody_ && ++repeats_ > 1 && now - lastSentAt_ < kRestInterval) return;
  if (body != lastBody_) repeats_ = 0;
  lastBody_ = body;
  lastSentAt_ = now;
  net::StateWriter(out).Float(static_cast<float>(now));
  out.insert(out.end(), body.begin(), body.end());
}

void SharedObjectView::ReadState(net::PeerNo sender, std::span<const uint8_t> data) {
  if (sender != owner()) return;
  net::StateReader r(data);
  const double sentAt = r.Float();
  Vec3 p{0};
  Quat q{1, 0, 0, 0};
  if (syncPose) p = r.Vector(), q = r.Rotation();
  if (!r.ok()) return;
  if (syncPose) poses_.Add(sentAt, world().time(), p, q);
  net::StateStream stream(r);
  const net::StreamInfo info{sender, sentAt};
  for (auto& comp : node().components())
    if (auto* s = dynamic_cast<StreamedState*>(comp.get()))
      world().Guard("state stream", [&] { s->OnSerializeState(stream, info); });
}

void SharedObjectView::OnUpdate() {
  if (!syncPose) return Component::OnUpdate();  // no per-frame hook for views that stream no pose
  if (poses_.empty() || isMine()) return;
  auto [p, q] = poses_.Sample(world().time());
  node().SetPositionAndRotation(p, q);
}

}  // namespace mw

MW_REGISTER(mw::SharedObjectView)
