#pragma once
// The network identity of a shared object. Remote calls are sent through it by name and
// arrive at the components of the same object that registered that name with MW_REMOTE, or of
// an object below it that has no view of its own (a button on a shared panel), named by its place
// among its parents' children.
// It has an owner in the room (its creator, else the master, until someone takes it); the owner
// streams the object's state, and with `syncPose` its pose, which the others play back smoothly.
// A view hears calls while its object is hidden, as long as the object exists.
#include <string>

#include "engine/content/types.h"
#include "engine/net/net_client.h"
#include "engine/net/state_stream.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

enum class RemoteTarget { Others, All, MasterClient };

class SharedObjectView;

// A stand-in for the room in tests of the application's components: it sees every call sent.
class RemoteTransport : public WorldSystem {
 public:
  // `buffered`: kept by the room for devices that join later.
  // `at`: the receiver's object, the view's own or one below it.
  virtual void SendCall(SharedObjectView& view, const Node& at, const std::string& call, RemoteTarget target,
                        bool buffered, const YAML::Node& args) = 0;
};

// A component whose state the object's view streams: at each stream tick, written on the owner's
// device and read on the others through the same OnSerializeState.
class StreamedState {
 public:
  virtual ~StreamedState() = default;
  virtual void OnSerializeState(net::StateStream& stream, const net::StreamInfo& info) = 0;
};

class SharedObjectView : public Component, public NetView {
  MW_TYPE(SharedObjectView, Component)
 public:
  int viewId = 0;
  MW_FIELD(viewId)
  bool syncPose = false;  // the owner streams the object's world pose
  MW_FIELD(syncPose)

  // Sends `call` to the other devices (or all, the sender included, which runs at once). False
  // when the device is in no room.
  bool Send(const std::string& call, RemoteTarget target, bool buffered = false, const YAML::Node& args = {});
  bool Send(const std::string& call, RemoteTarget target, bool buffered, net::Values args);
  // The same for the components of `at`, an object below this view's that carries no view of
  // its own; false too when `at` is not such an object.
  bool Send(const Node& at, const std::string& call, RemoteTarget target, bool buffered = false,
            const YAML::Node& args = {});
  bool Send(const Node& at, const std::string& call, RemoteTarget target, bool buffered, net::Values args);
  // Runs a call on this device as if it had arrived from the local participant; false when no
  // component of this object (or of `at`) accepts it.
  bool Receive(const std::string& call, const YAML::Node& args = {});
  bool Receive(const Node& at, const std::string& call, const YAML::Node& args = {});
  // Whether calls through this view may reach `at`: this view's object or one below it whose
  // nearest view is this one.
  bool Reaches(const Node& at) const;

  // While a call runs: the participant who sent it, as the room stamped it.
  net::PeerNo callSender() const { return callSender_; }

  // Ownership: in solo play (no room) every view is this device's.
  net::PeerNo owner() const;
  bool isMine() const;
  void TakeOwnership();
  Event<> OwnerChangedEvent;
  // The room's answers to takes, in its order, with the owner each names.
  Event<net::PeerNo> OwnerTakenEvent;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  // A view that goes without its destruction hook (its object went before it woke) still leaves
  // the client.
  ~SharedObjectView() override;

  // NetView
  net::ViewId netId() const override { return static_cast<net::ViewId>(viewId); }
  void SetNetId(net::ViewId id) override { viewId = static_cast<int>(id); }
  Node& netNode() override { return node(); }
  void ReceiveCall(net::PeerNo sender, const net::NodePath& path, const std::string& name,
                   const net::Values& args) override;
  bool streaming() const override;
  void WriteState(net::Bytes& out) override;
  void ReadState(net::PeerNo sender, std::span<const uint8_t> data) override;
  void OwnerChanged(net::PeerNo owner) override;
  void OwnerTaken(net::PeerNo owner) override { OwnerTakenEvent.Raise(owner); }

 private:
  static constexpr double kRestInterval = 1.0;
  NetClient* client() const;
  net::PoseBuffer poses_;
  net::Bytes lastBody_;
  int repeats_ = 0;
  double lastSentAt_ = -1e9;
  net::PeerNo callSender_ = 0;
};

}  // namespace mw
