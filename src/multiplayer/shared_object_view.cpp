#include "multiplayer/shared_object_view.h"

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

bool SharedObjectView::Send(const std::string& call, RemoteTarget target, bool buffered, const YAML::Node& args) {
  if (auto* t = world().Find<RemoteTransport>()) {
    t->SendCall(*this, call, target, buffered, args);
    if (target == RemoteTarget::All) Receive(call, args);
    return true;
  }
  return Send(call, target, buffered, ValuesFromYaml(args));
}

bool SharedObjectView::Send(const std::string& call, RemoteTarget target, bool buffered, net::Values args) {
  auto* c = client();
  // A view without an id is not shared (a rig placed in a scene of one device's own).
  if (!c || !c->inRoom() || netId() == 0) return false;
  c->SendCall(netId(), call, ToNet(target), buffered, std::move(args));
  return true;
}

bool SharedObjectView::Receive(const std::string& call, const YAML::Node& args) {
  auto* c = client();
  const net::PeerNo me = c ? c->localNo() : 0;
  callSender_ = me;
  return DispatchRemote(world(), node(), call, ValuesFromYaml(args), RemoteSender{me, true, true});
}

void SharedObjectView::ReceiveCall(net::PeerNo sender, const std::string& name, const net::Values& args) {
  auto* c = client();
  const RemoteSender from{sender, c && sender == c->masterNo(), sender == owner()};
  callSender_ = sender;
  DispatchRemote(world(), node(), name, args, from);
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
  for (auto& comp : node().components())
    if (auto* s = dynamic_cast<StreamedState*>(comp.get())) s->WriteState(w);
  // An object at rest costs nothing: the same state goes twice (so that the receivers see it
  // stop), then once a second for whoever lost a packet.
  const double now = world().time();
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
  for (auto& comp : node().components())
    if (auto* s = dynamic_cast<StreamedState*>(comp.get())) world().Guard("state stream", [&] { s->ReadState(r); });
}

void SharedObjectView::OnUpdate() {
  if (!syncPose) return Component::OnUpdate();  // no per-frame hook for views that stream no pose
  if (poses_.empty() || isMine()) return;
  auto [p, q] = poses_.Sample(world().time());
  node().SetPositionAndRotation(p, q);
}

}  // namespace mw
