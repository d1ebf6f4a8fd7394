#pragma once
// Mirroring of grabs, touches and snaps. Each component sits beside a toolkit component on a
// shared object, raises the toolkit's events as its own and sends them to the other devices of a
// session by the view ids of the objects and hands concerned; the receivers only raise them
// again, so an event crosses the network once. Steps listen to these events, not the toolkit's.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/content/types.h"
#include "engine/net/mirrored_event.h"
#include "engine/net/remote_call.h"
#include "engine/net/wire.h"
#include "engine/scene/component.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

class Interactable;
class Interactor;
class SnapZone;
class Body;

// Whether this device takes part in a session: a session exists and multiplayer is on.
bool InSession();
// The object with that view id on this device; null when there is none.
Node* FindSharedObject(World& w, int32_t viewId);
// The id of the nearest view on `n` or above it; 0 when there is none.
int32_t ViewIdOf(const Node* n);
// A mirrored call to the other devices of the session through `view`: its arguments, then the
// sender's step mark.
bool SendMarked(SharedObjectView* view, const char* call, net::Values args, const PeerMark& mark);

// The device's rigs in a session, set by the spawner: `own`, kept from the menu, takes the input
// and its hands hold what the participant holds, but it has no view; `copy`, the networked one,
// shows the others where this participant is, and a call names the own rig's hands by the
// copy's.
struct SharedRig : WorldSystem {
  explicit SharedRig(World&) {}
  Ref<Node> copy;
  Ref<Node> own;
};
// The view id that names `hand` to the other devices: its own, or that of the same side's hand
// on the device's networked rig copy; 0 when there is neither.
int32_t HandViewId(const Interactor* hand);

class InteractableEventSync : public Component {
  MW_TYPE(InteractableEventSync, Component)
 public:
  Ref<Interactable> interactable;  // the Interactable of the same object
  MirroredEvent<Ref<Interactor>> Touched;
  MW_FIELD(Touched)
  MirroredEvent<Ref<Interactor>> Untouched;
  MW_FIELD(Untouched)
  MirroredEvent<Ref<Interactor>> Grabbed;
  MW_FIELD(Grabbed)
  MirroredEvent<Ref<Interactor>> Ungrabbed;
  MW_FIELD(Ungrabbed)

  // Grab and touch of `interactable` together; only on this device.
  void EnableGrab();
  MW_ACTION(EnableGrab)
  void DisableGrab();
  MW_ACTION(DisableGrab)

  // With the view id of the hand; it names this device's copy of that hand.
  // Each call also carries its sender's step mark.
  void OnGrabRPC(const RemoteArgs& a);
  MW_REMOTE(OnGrabRPC)
  void OnUngrabRPC(const RemoteArgs& a);
  MW_REMOTE(OnUngrabRPC)
  void OnTouchedRPC(const RemoteArgs& a);
  MW_REMOTE(OnTouchedRPC)
  void OnUntouchedRPC(const RemoteArgs& a);
  MW_REMOTE(OnUntouchedRPC)

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Local(MirroredEvent<Ref<Interactor>>& e, const char* call, Ref<Interactor> hand);
  void Remote(MirroredEvent<Ref<Interactor>>& e, const RemoteArgs& a);
};

// Present on an object exactly while the local participant touches it.
class InteractableOwnerTag : public Component {
  MW_TYPE(InteractableOwnerTag, Component)
};

// Hands an object to the participant who touches it and, while that participant holds it or
// reached into it when they could take it (its grab is on there), makes it inert on the other
// devices. That lock is the toucher's, kept apart from the grab switches the steps use: the
// toucher's end of touch lifts it, and so does the toucher leaving the room; another's lock
// stands until its own toucher lifts it.
//
// Two participants who reach for it within the link's delay both hold it for a moment, each
// before the other's lock comes. The first of them, in the order the room took their takes
// (which every device hears alike), keeps it: the later one gives way to the first's lock, and
// the first does not give way to the later one's, but tells its own lock again and takes the
// ownership back.
class OwnerShipTransfer : public Component {
  MW_TYPE(OwnerShipTransfer, Component)
 public:
  Ref<Interactable> interactable;
  // Another participant grabbed the object.
  SceneEvent<> Grabbed;
  MW_FIELD(Grabbed)

  // The local trainee's grab, release, touch (taken for a reach) and end of touch (the
  // Interactable's own events call them; its touch tells a reach from a resting hand).
  void OnGrab();
  void OnUngrab();
  void OnTouch();
  void OnUntouch();

  void GrabRpc();
  MW_REMOTE(GrabRpc)
  // With the sender's participant number; the lock belongs to the participant the room stamped.
  void DisableGrab(int32_t participant);
  MW_REMOTE(DisableGrab)
  void EnableGrab(int32_t participant);
  MW_REMOTE(EnableGrab)

  // The participant whose touch holds the object here (the latest, when more than one); 0 when
  // none.
  net::PeerNo lockedBy() const { return locks_.empty() ? 0 : locks_.back(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  // A hand slower than this (metres a second) rests where it is: what it touches came to it.
  static constexpr float kResting = 0.1f;
  static bool Reaching(const Interactor& hand);
  // The local trainee's touch; `reached` when the hand moved into the object.
  void Touch(bool reached);
  // The local participant's hold on the object, which locks it on the other devices.
  void Claim();
  void ReleaseClaim();
  void Lock(net::PeerNo by);
  void Lift(net::PeerNo by);
  void Unlock();
  void Restore();  // as it was before the first lock
  // Ownership taken for this device, counted until the room answers it.
  void Take();
  void OwnerTaken(net::PeerNo owner);
  // Whether this device's hold came before `peer`'s latest take, by the room's order.
  bool ClaimedBefore(net::PeerNo peer) const;
  void ForgetTakes();
  bool claimed_ = false;
  std::vector<net::PeerNo> locks_;          // the participants whose locks stand, the latest last
  int64_t taken_ = 0;                       // the room's answers heard, in its order
  std::map<net::PeerNo, int64_t> takenBy_;  // each participant's latest, by that count
  int takesAwaited_ = 0;                    // this device's takes not yet answered
  int claimAwaits_ = 0;                     // answers until the hold's own take's
  int64_t claimTaken_ = -1;                 // when the room took the hold's take; -1: not yet
  bool enabledBeforeLock_ = true;
  // A local hand rested in the object, holding nothing, when a peer's lock came; the lock ends
  // that touch, and its return as the lock lifts is not a reach.
  bool restingBeforeLock_ = false;
  int64_t unlockedFrame_ = -1;
};

// Streams the kinematic flag of the object's body from its owner.
class KinematicStateView : public Component, public StreamedState {
  MW_TYPE(KinematicStateView, Component)
 public:
  Ref<Body> rb;
  void OnSerializeState(net::StateStream& stream, const net::StreamInfo& info) override;

 protected:
  void OnCreate() override;
};

// A zone's own events are raised here and sent to the others, who raise them again and leave
// their zones alone: a part placed on one device stands in place on the others by its owner's
// stream. While a part sits in this device's zone, another participant's grab of it makes the
// zone let it go.
class SnapZoneSync : public Component {
  MW_TYPE(SnapZoneSync, Component)
 public:
  MirroredEvent<Ref<Node>> Snapped;
  MW_FIELD(Snapped)
  MirroredEvent<Ref<Node>> Unsnapped;
  MW_FIELD(Unsnapped)
  MirroredEvent<Ref<Node>> Entered;
  MW_FIELD(Entered)
  MirroredEvent<Ref<Node>> Exited;
  MW_FIELD(Exited)
  Ref<SnapZone> snapZone;  // the SnapZone of the same object

  void OnSnapped(Ref<Node> object);
  void OnUnsnapped(Ref<Node> object);
  void OnEntered(Ref<Node> object);
  void OnExited(Ref<Node> object);

  // The object's view id, then the sender's step mark.
  void OnSnapRPC(const RemoteArgs& a);
  MW_REMOTE(OnSnapRPC)
  void OnUnsnapRPC(const RemoteArgs& a);
  MW_REMOTE(OnUnsnapRPC)
  void OnEnterRPC(const RemoteArgs& a);
  MW_REMOTE(OnEnterRPC)
  void OnExitRPC(const RemoteArgs& a);
  MW_REMOTE(OnExitRPC)

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Send(const char* call, const Node* object, const PeerMark& mark);
  void ReleaseOnPeerGrab();
  std::vector<Ref<OwnerShipTransfer>> listening_;  // checked: a part may go before its zone
};

}  // namespace mw
