/*
 * Turns this device's grabs, touches and snaps into calls to the other devices of a session, and
 * settles which participant may hold a shared object. A toolkit event is raised here first, which
 * yields a step mark; the call then carries a view id and that mark, and the receiving handler
 * looks the object up and raises the event from the peer. Ownership runs beside this: touches take
 * it, a reach also locks the object elsewhere, and the room's answers to the takes decide between
 * two holders. The snap code listens to the ownership code, so that a peer's grab empties a zone.
 */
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

// Id 0 and an unknown id both give null. The handlers below pass that null on and still raise
// their event, so listeners must accept an empty object or hand.
Node* FindSharedObject(World& w, int32_t viewId) {
  auto* net = w.Find<NetClient>();
  if (!net || viewId == 0) return nullptr;
  NetView* v = net->FindView(static_cast<net::ViewId>(viewId));
  return v ? &v->netNode() : nullptr;
}

// The walk ends at the first view even if its id is 0, so an unshared view hides a shared one
// above it.
int32_t ViewIdOf(const Node* n) {
  for (; n; n = n->parent())
    if (auto* v = n->GetComponent<SharedObjectView>()) return v->viewId;
  return 0;
}

// The mark goes behind the arguments, and the handlers here read it from index 1, after their
// single id. A call with two arguments would need its handler to read from index 2. The call is
// not buffered.
bool SendMarked(SharedObjectView* view, const char* call, net::Values args, const PeerMark& mark) {
  if (!view) return false;
  mark.AppendTo(args);
  return view->Send(call, RemoteTarget::Others, false, std::move(args));
}

// The own rig's hands have no view, so the usual path is the second one: the hand of the same side
// on the networked copy lends its id.
int32_t HandViewId(const Interactor* hand) {
  if (!hand) return 0;
  if (const int32_t id = ViewIdOf(&hand->node())) return id;
  const SharedRig* rig = hand->world().Find<SharedRig>();
  Node* copy = rig ? rig->copy.tryGet() : nullptr;
  if (!copy) return 0;
  for (Interactor* i : copy->GetComponentsInChildren<Interactor>(true))
    if (i->hand == hand->hand) return ViewIdOf(&i->node());
  return 0;
}

namespace {
SharedObjectView* ViewOn(const Node& n) { return n.GetComponent<SharedObjectView>(); }
}  // namespace

// ---- InteractableEventSync ----

void InteractableEventSync::OnCreate() {
  // Done before the return below, because calls from peers are raised through these events even on
  // an object without an Interactable.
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

// The event is raised in solo play too; only the sending depends on a session. The raise has to
// come before the send, as it produces the mark that the call carries.
void InteractableEventSync::Local(MirroredEvent<Ref<Interactor>>& e, const char* call, Ref<Interactor> hand) {
  const int32_t handId = HandViewId(hand.tryGet());
  const PeerMark mark = e.RaiseOwn(hand);
  if (!InSession()) return;
  SendMarked(ViewOn(node()), call, net::Values{handId}, mark);
}

void InteractableEventSync::Remote(MirroredEvent<Ref<Interactor>>& e, const RemoteArgs& a) {
  Node* n = FindSharedObject(world(), a.Int(0));
  e.RaiseFromPeer(PeerMark::From(a.values, 1), Ref<Interactor>(n ? n->GetComponentInParent<Interactor>() : nullptr));
}

void InteractableEventSync::OnGrabRPC(const RemoteArgs& a) { Remote(Grabbed, a); }
void InteractableEventSync::OnUngrabRPC(const RemoteArgs& a) { Remote(Ungrabbed, a); }
void InteractableEventSync::OnTouchedRPC(const RemoteArgs& a) { Remote(Touched, a); }
void InteractableEventSync::OnUntouchedRPC(const RemoteArgs& a) { Remote(Untouched, a); }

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
    // A touch that comes without a valid hand counts as a reach.
    i->Touched.Add(this, [this](Ref<Interactor> hand) { Touch(!hand.valid() || Reaching(*hand)); });
    i->Untouched.Add(this, [this](Ref<Interactor>) { OnUntouch(); });
  }
  if (auto* v = ViewOn(node())) v->OwnerTakenEvent.Add(this, &OwnerShipTransfer::OwnerTaken);
  auto& net = world().Get<NetClient>();
  net.ParticipantLeft.Add(this, [this](const net::Participant& p) { Lift(p.no); });
  // Locks and takes belong to a room: none survives leaving it.
  net.Disconnected.Add(this, [this] {
    // Cleared directly, without sending EnableGrab: the others lift this device's lock when they
    // hear that the participant left.
    claimed_ = false;
    Unlock();
    ForgetTakes();
  });
  net.RoomJoined.Add(this, [this] {
    claimed_ = false;
    Unlock();
    ForgetTakes();
  });
}

void OwnerShipTransfer::OnDestroy() {
  if (auto* i = interactable.tryGet()) {
    i->Grabbed.RemoveAll(this);
    i->Ungrabbed.RemoveAll(this);
    i->Touched.RemoveAll(this);
    i->Untouched.RemoveAll(this);
  }
  if (auto* v = ViewOn(node())) v->OwnerTakenEvent.RemoveAll(this);
  if (auto* net = world().Find<NetClient>()) {
    net->ParticipantLeft.RemoveAll(this);
    net->Disconnected.RemoveAll(this);
    net->RoomJoined.RemoveAll(this);
  }
}

void OwnerShipTransfer::OnGrab() {
  // A hand that rested in the object before it could be taken holds it now.
  if (!claimed_) Claim();
  // Raises `Grabbed` on the other devices, where a SnapZoneSync whose zone holds the object lets
  // it go.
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
  // The flag serves one touch only. With the lock lifted in frame 100, a touch in frame 100 or 101
  // is the old one resumed and neither claims nor takes; one in frame 102 is judged afresh.
  restingBeforeLock_ = false;
  if (resumed) return;
  // Both branches take the ownership; only a claim also locks the object on the other devices.
  if (auto* i = interactable.tryGet(); i && i->isGrabbable && reached)
    Claim();
  else
    Take();
}

// The hold ends with the later of release and end of touch: `OnUngrab` leaves it while the object
// is touched, and this leaves it while the object is grabbed.
void OwnerShipTransfer::OnUntouch() {
  // While the object itself goes, the tag goes with it.
  if (auto* tag = GetComponent<InteractableOwnerTag>(); tag && !node().destroyed()) world().Destroy(tag);
  // Still held, it stays the holder's until it is let go of (`OnUngrab`).
  if (auto* i = interactable.tryGet(); i && i->isGrabbed()) return;
  ReleaseClaim();
}

// `Take` must come first, since `claimAwaits_` copies the count that includes this hold's own
// take. With two earlier takes unanswered it becomes 3, and the third answer to this device is the
// one that dates the hold.
void OwnerShipTransfer::Claim() {
  auto* v = ViewOn(node());
  if (!v) return;
  Take();
  claimAwaits_ = takesAwaited_;
  claimTaken_ = -1;
  auto* net = world().Find<NetClient>();
  const int32_t me = net ? static_cast<int32_t>(net->localNo()) : 0;
  // Outside a room the send fails and the claim stays false, so `ReleaseClaim` has nothing to tell
  // anyone.
  claimed_ = v->Send("DisableGrab", RemoteTarget::Others, false, net::Values{me});
}

void OwnerShipTransfer::ReleaseClaim() {
  if (!claimed_) return;
  claimed_ = false;
  // `takesAwaited_` is left alone: the room still answers the takes already sent, and the next
  // claim has to count them.
  claimAwaits_ = 0;
  claimTaken_ = -1;
  auto* net = world().Find<NetClient>();
  const int32_t me = net ? static_cast<int32_t>(net->localNo()) : 0;
  if (auto* v = ViewOn(node())) v->Send("EnableGrab", RemoteTarget::Others, false, net::Values{me});
}

void OwnerShipTransfer::DisableGrab(int32_t) {
  auto* v = ViewOn(node());
  // Valid for the call being handled: the view sets its sender just before dispatching.
  const net::PeerNo from = v ? v->callSender() : 0;
  // A later hold than this device's own gives way to it on its device: this one keeps the object,
  // tells its lock again (a device that came into the room since its hold began has not heard it)
  // and, after that, takes the ownership back, so that where the object is streams from here.
  if (claimed_ && from && ClaimedBefore(from)) {
    auto* net = world().Find<NetClient>();
    const int32_t me = net ? static_cast<int32_t>(net->localNo()) : 0;
    v->Send("DisableGrab", RemoteTarget::Others, false, net::Values{me});
    Take();
    return;
  }
  Lock(from);
}

void OwnerShipTransfer::EnableGrab(int32_t) {
  auto* v = ViewOn(node());
  Lift(v ? v->callSender() : 0);  // another participant's end of touch lifts nobody else's lock
}

void OwnerShipTransfer::Lock(net::PeerNo by) {
  auto* i = interactable.tryGet();
  if (!i) return;
  // Both values are read before the object is disabled, and only for the first lock. A second lock
  // would find it already disabled, and `Restore` would then leave it inert for good.
  if (locks_.empty()) {
    enabledBeforeLock_ = i->enabled();
    restingBeforeLock_ = i->isTouched() && !claimed_ && !i->isGrabbed();
  }
  if (!by) by = net::PeerNo(-1);
  // Keeps each participant in the list once, the latest last. A holder may send its lock twice, as
  // `DisableGrab` does, and its single EnableGrab still lifts it.
  std::erase(locks_, by);
  locks_.push_back(by);
  i->SetEnabled(false);
}

// With locks of participants 2 and 3 standing, the end of 2's leaves the object disabled until 3's
// ends. A participant without a lock changes nothing, so an old `enabledBeforeLock_` is not
// applied again.
void OwnerShipTransfer::Lift(net::PeerNo by) {
  if (std::erase(locks_, by) > 0 && locks_.empty()) Restore();
}

void OwnerShipTransfer::Unlock() {
  if (locks_.empty()) return;
  locks_.clear();
  Restore();
}

void OwnerShipTransfer::Restore() {
  // Set before enabling, because the touch of a resting hand may return at once and `Touch`
  // compares its frame with this one.
  unlockedFrame_ = world().frame();
  if (auto* i = interactable.tryGet()) i->SetEnabled(enabledBeforeLock_);
}

void OwnerShipTransfer::Take() {
  auto* v = ViewOn(node());
  if (!v) return;
  auto* net = world().Find<NetClient>();
  v->TakeOwnership();
  if (net && net->inRoom() && v->isMine()) ++takesAwaited_;  // sent: the room answers it
}

// Every participant's answer advances the count, since the places are compared between
// participants. Only this device's own answers run down the two waiting counts.
void OwnerShipTransfer::OwnerTaken(net::PeerNo owner) {
  ++taken_;
  takenBy_[owner] = taken_;
  auto* net = world().Find<NetClient>();
  if (!net || owner != net->localNo()) return;
  if (takesAwaited_ > 0) --takesAwaited_;
  // The repeated take in `DisableGrab` does not raise `claimAwaits_`, so the hold keeps its first
  // place in the order.
  if (claimAwaits_ > 0 && --claimAwaits_ == 0) claimTaken_ = taken_;
}

// Say the room answers participant 1 and then 2, both reaching. On 1 the hold has place 1 and 2's
// take place 2, so 1 keeps the object; on 2 the hold has place 2 and 1's take place 1, so 2 gives
// way. While either place is unknown the result is false, and this device accepts the lock.
bool OwnerShipTransfer::ClaimedBefore(net::PeerNo peer) const {
  auto it = takenBy_.find(peer);
  return claimTaken_ >= 0 && it != takenBy_.end() && it->second > claimTaken_;
}

// The count restarts at 0, so an old place must not survive: a hold left at 40 would seem later
// than a peer's new take at 1.
void OwnerShipTransfer::ForgetTakes() {
  taken_ = 0;
  takenBy_.clear();
  takesAwaited_ = claimAwaits_ = 0;
  claimTaken_ = -1;
}

// ---- KinematicStateView ----

void KinematicStateView::OnCreate() { rb = GetComponent<Body>(); }

// The flag is written even without a body, as false, and read even when it cannot be applied.
// Components of one object share a stream, so skipping it would shift what the next one reads.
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
  // The parts hold handlers that point to this component, so they are removed here from each part
  // that still exists.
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

void SnapZoneSync::Send(const char* call, const Node* object, const PeerMark& mark) {
  if (!InSession()) return;
  SendMarked(ViewOn(node()), call, net::Values{ViewIdOf(object)}, mark);
}

void SnapZoneSync::OnSnapped(Ref<Node> object) {
  Node* n = object.tryGet();
  if (n) {
    auto* t = n->GetComponent<OwnerShipTransfer>();
    // Listens once per part, so that one peer grab does not ask the zone to let go twice.
    if (t && std::none_of(listening_.begin(), listening_.end(), [t](auto& r) { return r.raw() == t; })) {
      listening_.push_back(Ref<OwnerShipTransfer>(t));
      t->Grabbed.Add(this, &SnapZoneSync::ReleaseOnPeerGrab);
    }
  }
  // The event is raised while the arguments are evaluated, so local listeners run before anything
  // is sent, and also without a session.
  Send("OnSnapRPC", n, Snapped.RaiseOwn(object));
}

void SnapZoneSync::OnUnsnapped(Ref<Node> object) {
  Node* n = object.tryGet();
  if (auto* t = n ? n->GetComponent<OwnerShipTransfer>() : nullptr;
      t && std::erase_if(listening_, [t](auto& r) { return r.raw() == t; }) > 0)
    t->Grabbed.Remove(this, &SnapZoneSync::ReleaseOnPeerGrab);
  Send("OnUnsnapRPC", n, Unsnapped.RaiseOwn(object));
}

void SnapZoneSync::OnEntered(Ref<Node> object) { Send("OnEnterRPC", object.tryGet(), Entered.RaiseOwn(object)); }

void SnapZoneSync::OnExited(Ref<Node> object) { Send("OnExitRPC", object.tryGet(), Exited.RaiseOwn(object)); }

// Does not add the part to `listening_`: only the device whose own zone took the part reacts to a
// peer's grab.
void SnapZoneSync::OnSnapRPC(const RemoteArgs& a) {
  Node* n = FindSharedObject(world(), a.Int(0));
  Snapped.RaiseFromPeer(PeerMark::From(a.values, 1), Ref<Node>(n));
}

void SnapZoneSync::OnUnsnapRPC(const RemoteArgs& a) {
  Node* n = FindSharedObject(world(), a.Int(0));
  Unsnapped.RaiseFromPeer(PeerMark::From(a.values, 1), Ref<Node>(n));
}

void SnapZoneSync::OnEnterRPC(const RemoteArgs& a) {
  Entered.RaiseFromPeer(PeerMark::From(a.values, 1), Ref<Node>(FindSharedObject(world(), a.Int(0))));
}
void SnapZoneSync::OnExitRPC(const RemoteArgs& a) {
  Exited.RaiseFromPeer(PeerMark::From(a.values, 1), Ref<Node>(FindSharedObject(world(), a.Int(0))));
}

}  // namespace mw

MW_REGISTER(mw::InteractableEventSync)
MW_REGISTER(mw::InteractableOwnerTag)
MW_REGISTER(mw::OwnerShipTransfer)
MW_REGISTER(mw::KinematicStateView)
MW_REGISTER(mw::SnapZoneSync)
