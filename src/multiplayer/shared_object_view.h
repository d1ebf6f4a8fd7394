#pragma once
// The network identity of a shared object. Remote calls are sent through it by name and
// arrive at the components of the same object that registered that name with MW_REMOTE.
#include <string>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

enum class RemoteTarget { Others, All, MasterClient };

class SharedObjectView;

// The device's connection to the room; absent in solo play.
class RemoteTransport : public WorldSystem {
 public:
  // `buffered`: kept by the room for devices that join later.
  virtual void SendCall(SharedObjectView& view, const std::string& call, RemoteTarget target, bool buffered,
                        const YAML::Node& args) = 0;
};

class SharedObjectView : public Component {
  MW_TYPE(SharedObjectView, Component)
  int viewId = 0;
  MW_FIELD(viewId)

  // Sends `call` to the other devices (or all, the sender included). False when the device
  // has no connection.
  bool Send(const std::string& call, RemoteTarget target, bool buffered = false, const YAML::Node& args = {});
  // Runs a call that arrived; false when no component of this object accepts it.
  bool Receive(const std::string& call, const YAML::Node& args = {});
};

}  // namespace mw
