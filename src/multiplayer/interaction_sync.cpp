#include "multiplayer/interaction_sync.h"

#include <algorithm>

#include "engine/net/net_client.h"
#include "engine/physics/body.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "multiplayer/local_player.h"

namespace mw {

bool InSession() {
  LocalPlayer* p = LocalPlayer::Current();
  return p && p->MultiplayerEnabled();
}

Node* FindSharedObject(World& w, int32_t viewId) {
  auto* net = w.Find<NetClient>();
  if (!net || viewId == 0) return nullptr;
  NetView* v = net->FindView(static_cast<net::ViewId>(viewId));
  return v ? &v->netNode() : nullptr;
}

int32_t ViewIdOf(const Node* n) {
  for (; n; n = n->parent())
    if (auto* v = n->GetComponent<SharedObjectView>()) return v->viewId;
  return 0;
}

namespace {
SharedObjectView* ViewOn(const Node& n) { return n.GetComponent<SharedObjectView>(); }

// Whether a peer owns the object, so that its own device reports what happens to it.
bool PeersObject(const Node* object) {
  if (!object || !InSession()) return false;
  auto* v = ViewOn(*object);
  return v && !v->isMine();
}
}  // namespace

// ---- InteractableEventSync ----

void InteractableEventSync::OnCreate() {
  for (auto* e : {&Touched, &Untouched, &Grabbed, &Ungrabbed}) e->SetOwner(this);
  interactable = GetComponent<Interactable>();
  if (!interactable) return;
  interactable->Grabbed.Add(this, [this](Ref<Interactor> h) { Local(Grabbed, "OnGrabRPC", h); });
  interactable->Ungrabbed.Add(this, [this](Ref<Interactor> h) { Local(Ungrabbed, "OnUngrabRPC", h); });
  interactable->Touched.Add(this, [this](Ref<Interactor> h) { Local(Touched, "OnTouchedRPC", h); });
  interactable->Untouched.Add(this, [this](Ref<Interactor> h) { Local(Untouched, "OnUntouchedRPC", h); });
}

void InteractableEventSync::OnDestroy() {
  if (auto* i = interactable.tryGet()) {
    i->Grabbed.RemoveAll(this);
    i->Ungrabbed.RemoveAll(this);
    i->Touched.RemoveAll(this);
    i->Untouched.RemoveAll(this);
  }
}

void InteractableEventSync::Local(MirroredEvent<Ref<Interactor>>& e, const char* call, Ref<Interactor> hand) {
  const int32_t handId = hand.valid() ? ViewIdOf(&hand->node()) : 0;
  e.Raise(hand);
  if (!InSession()) return;
  if (auto* v = ViewOn(node())) v->Send(call, RemoteTarget::Others, false, net::Values{handId});
}

void InteractableEventSync::Remote(MirroredEvent<Ref<Interactor>>& e, int32_t hand) {
  Node* n = FindSharedObject(world(), hand);
  e.RaiseMirrored(Ref<Interactor>(n ? n->GetComponentInParent<Interactor>() : nullptr));
}

void InteractableEventSync::OnGrabRPC(int32_t hand) { Remote(Grabbed, hand); }
void InteractableEventSync::OnUngrabRPC(int32_t hand) { Remote(Ungrabbed, hand); }
void InteractableEventSync::OnTouchedRPC(int32_t hand) { Remote(Touched, hand); }
void InteractableEventSync::OnUntouchedRPC(int32_t hand) { Remote(Untouched, hand); }

void InteractableEventSync::EnableGrab() {
  interactable->SetGrabbable(true);
  interactable->SetTouchable(true);
}

void InteractableEventSync::DisableGrab() {
  interactable->SetGrabbable(false);
  interactable->SetTouchable(false);
}

// ---- OwnerShipTransfer ----

void OwnerShipTransfer::OnCreate() {
  interactable = GetComponent<Interactable>();
  if (auto* i = interactable.tryGet()) {
    i->Grabbed.Add(this, [this](Ref<Interactor>) { OnGrab(); });
    i->Ungrabbed.Add(this, [this](Ref<Interactor>) { OnUngrab(); });
    i->Touched.Add(this, [this](Ref<Interactor> hand) { Touch(!hand.valid() || Reaching(*hand)); });
    i->Untouched.Add(this, [this](Ref<Interactor>) { OnUntouch(); });
  }
  auto& net = world().Get<NetClient>();
  net.ParticipantLeft.Add(this, [this](const net::Participant& p) {
    if (lockedBy_ && p.no == lockedBy_) Unlock();
  });
  // Locks belong to a room: none survives leaving it.
  net.Disconnected.Add(this, [this] {
    claimed_ = false;
    Unlock();
  });
  net.RoomJoined.Add(this, [this] {
    claimed_ = false;
    Unlock();
  });
}

void OwnerShipTransfer::OnDestroy() {
  if (auto* i = interactable.tryGet()) {
    i->Grabbed.RemoveAll(this);
    i->Ungrabbed.RemoveAll(this);
    i->Touched.RemoveAll(this);
    i->Untouched.RemoveAll(this);
  }
  if (auto* net = world().Find<NetClient>()) {
    net->ParticipantLeft.RemoveAll(this);
    net->Disconnected.RemoveAll(this);
    net->RoomJoined.RemoveAll(this);
  }
}

void OwnerShipTransfer::OnGrab() {
  // A hand that rested in the object before it could be taken holds it now.
  if (!claimed_) Claim();
  if (auto* v = ViewOn(node())) v->Send("GrabRpc", RemoteTarget::Others);
}

void OwnerShipTransfer::OnUngrab() {
  // Put in a hand without touching it: nothing else ends the hold.
  if (auto* i = interactable.tryGet(); i && !i->isTouched()) ReleaseClaim();
}

void OwnerShipTransfer::GrabRpc() { Grabbed.Raise(); }

bool OwnerShipTransfer::Reaching(const Interactor& hand) { return glm::length(hand.velocity()) >= kResting; }

void OwnerShipTransfer::OnTouch() { Touch(true); }

void OwnerShipTransfer::Touch(bool reached) {
  if (!GetComponent<InteractableOwnerTag>()) node().AddComponent<InteractableOwnerTag>();
  // Only a reach for an object the toucher could take holds it from the others: a hand resting
  // where a part appears (before its step offers it, or as it does) would otherwise keep it from
  // everyone until that hand moves, and nothing tells its owner to. The same hand touches it
  // again when a peer who reached past it lets go (their lock ended the touch here); that does
  // not take it either. A resting hand that closes on the part holds it then (`OnGrab`).
  const bool resumed = restingBeforeLock_ && world().frame() - unlockedFrame_ <= 1;
  restingBeforeLock_ = false;
  if (resumed) return;
  if (auto* i = interactable.tryGet(); i && i->isGrabbable && reached)
    Claim();
  else if (auto* v = ViewOn(node()))
    v->TakeOwnership();
}

void OwnerShipTransfer::OnUntouch() {
  // While the object itself goes, the tag goes with it.
  if (auto* tag = GetComponent<InteractableOwnerTag>(); tag && !node().destroyed()) world().Destroy(tag);
  ReleaseClaim();
}

void OwnerShipTransfer::Claim() {
  auto* v = ViewOn(node());
  if (!v) return;
  v->TakeOwnership();
  auto* net = world().Find<NetClient>();
  const int32_t me = net ? static_cast<int32_t>(net->localNo()) : 0;
  claimed_ = v->Send("DisableGrab", RemoteTarget::Others, false, net::Values{me});
}

void OwnerShipTransfer::ReleaseClaim() {
  if (!claimed_) return;
  claimed_ = false;
  auto* net = world().Find<NetClient>();
  const int32_t me = net ? static_cast<int32_t>(net->localNo()) : 0;
  if (auto* v = ViewOn(node())) v->Send("EnableGrab", RemoteTarget::Others, false, net::Values{me});
}

void OwnerShipTransfer::DisableGrab(int32_t) {
  auto* v = ViewOn(node());
  Lock(v ? v->callSender() : 0);
}

void OwnerShipTransfer::EnableGrab(int32_t) {
  auto* v = ViewOn(node());
  const net::PeerNo from = v ? v->callSender() : 0;
  if (lockedBy_ == from) Unlock();  // another participant's end of touch lifts nobody's lock
}

void OwnerShipTransfer::Lock(net::PeerNo by) {
  auto* i = interactable.tryGet();
  if (!i) return;
  if (!lockedBy_) {
    enabledBeforeLock_ = i->enabled();
    restingBeforeLock_ = i->isTouched() && !claimed_ && !i->isGrabbed();
  }
  lockedBy_ = by ? by : net::PeerNo(-1);
  i->SetEnabled(false);
}

void OwnerShipTransfer::Unlock() {
  if (!lockedBy_) return;
  lockedBy_ = 0;
  unlockedFrame_ = world().frame();
  if (auto* i = interactable.tryGet()) i->SetEnabled(enabledBeforeLock_);
}

// ---- KinematicStateView ----

void KinematicStateView::OnCreate() { rb = GetComponent<Body>(); }

void KinematicStateView::OnSerializeState(net::StateStream& stream, const net::StreamInfo&) {
  bool kinematic = rb.valid() && rb->isKinematic;
  stream.Serialize(kinematic);
  if (stream.IsWriting() || !stream.ok() || !rb.valid()) return;
  if (rb->isKinematic != kinematic) rb->SetKinematic(kinematic);
}

// ---- SnapZoneSync ----

void SnapZoneSync::OnCreate() {
  for (auto* e : {&Snapped, &Unsnapped, &Entered, &Exited}) e->SetOwner(this);
  snapZone = GetComponent<SnapZone>();
  if (auto* z = snapZone.tryGet()) {
    z->Snapped.Add(this, &SnapZoneSync::OnSnapped);
    z->Unsnapped.Add(this, &SnapZoneSync::OnUnsnapped);
    z->Entered.Add(this, &SnapZoneSync::OnEntered);
    z->Exited.Add(this, &SnapZoneSync::OnExited);
  }
}

void SnapZoneSync::OnDestroy() {
  for (auto& ref : listening_)
    if (OwnerShipTransfer* t = ref.tryGet()) t->Grabbed.Remove(this, &SnapZoneSync::ReleaseOnPeerGrab);
  listening_.clear();
  if (auto* z = snapZone.tryGet()) {
    z->Snapped.RemoveAll(this);
    z->Unsnapped.RemoveAll(this);
    z->Entered.RemoveAll(this);
    z->Exited.RemoveAll(this);
  }
}

void SnapZoneSync::ReleaseOnPeerGrab() {
  if (auto* z = snapZone.tryGet()) z->Unsnap();
}

void SnapZoneSync::Send(const char* call, const Node* object) {
  if (!InSession()) return;
  if (auto* v = ViewOn(node())) v->Send(call, RemoteTarget::Others, false, net::Values{ViewIdOf(object)});
}

void SnapZoneSync::OnSnapped(Ref<Node> object) {
  Node* n = object.tryGet();
  if (n) {
    auto* t = n->GetComponent<OwnerShipTransfer>();
    if (t && std::none_of(listening_.begin(), listening_.end(), [t](auto& r) { return r.raw() == t; })) {
      listening_.push_back(Ref<OwnerShipTransfer>(t));
      t->Grabbed.Add(this, &SnapZoneSync::ReleaseOnPeerGrab);
    }
  }
  if (following_ || PeersObject(n)) return;  // its owner's device reports it
  Snapped.Raise(object);
  Send("OnSnapRPC", n);
}

void SnapZoneSync::OnUnsnapped(Ref<Node> object) {
  Node* n = object.tryGet();
  if (auto* t = n ? n->GetComponent<OwnerShipTransfer>() : nullptr;
      t && std::erase_if(listening_, [t](auto& r) { return r.raw() == t; }) > 0)
    t->Grabbed.Remove(this, &SnapZoneSync::ReleaseOnPeerGrab);
  if (following_ || PeersObject(n)) return;
  Unsnapped.Raise(object);
  Send("OnUnsnapRPC", n);
}

void SnapZoneSync::OnEntered(Ref<Node> object) {
  if (PeersObject(object.tryGet())) return;
  Entered.Raise(object);
  Send("OnEnterRPC", object.tryGet());
}

void SnapZoneSync::OnExited(Ref<Node> object) {
  if (PeersObject(object.tryGet())) return;
  Exited.Raise(object);
  Send("OnExitRPC", object.tryGet());
}

void SnapZoneSync::OnSnapRPC(int32_t object) {
  Node* n = FindSharedObject(world(), object);
  // The zone here holds the part too, so that it stays put on every device.
  if (auto* z = snapZone.tryGet(); z && n && z->part.valid() && &z->part->node() == n && !z->isSnapped()) {
    following_ = true;
    world().Guard("snap zone", [&] { z->Snap(); });
    following_ = false;
  }
  Snapped.RaiseMirrored(Ref<Node>(n));
}

void SnapZoneSync::OnUnsnapRPC(int32_t object) {
  Node* n = FindSharedObject(world(), object);
  if (auto* z = snapZone.tryGet(); z && n && z->snappedObject() == n) {
    following_ = true;
    world().Guard("snap zone", [&] { z->Unsnap(); });
    following_ = false;
  }
  Unsnapped.RaiseMirrored(Ref<Node>(n));
}

void SnapZoneSync::OnEnterRPC(int32_t object) { Entered.RaiseMirrored(Ref<Node>(FindSharedObject(world(), object))); }
void SnapZoneSync::OnExitRPC(int32_t object) { Exited.RaiseMirrored(Ref<Node>(FindSharedObject(world(), object))); }

}  // namespace mw

MW_REGISTER(mw::InteractableEventSync)
MW_REGISTER(mw::InteractableOwnerTag)
MW_REGISTER(mw::OwnerShipTransfer)
MW_REGISTER(mw::KinematicStateView)
MW_REGISTER(mw::SnapZoneSync)
