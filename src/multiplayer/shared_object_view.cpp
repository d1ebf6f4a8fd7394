#include "multiplayer/shared_object_view.h"

#include "engine/scene/node.h"

namespace mw {

bool SharedObjectView::Send(const std::string& call, RemoteTarget target, bool buffered, const YAML::Node& args) {
  auto* t = world().Find<RemoteTransport>();
  if (!t) return false;
  t->SendCall(*this, call, target, buffered, args);
  if (target == RemoteTarget::All) Receive(call, args);
  return true;
}

bool SharedObjectView::Receive(const std::string& call, const YAML::Node& args) {
  for (auto& c : node().components()) {
    const TypeInfo* t = c->typeInfo();
    for (; t; t = t->base) {
      for (auto& a : t->actions)
        if (a.remote && a.name == call) {
          world().Guard("remote call", [&] { a.call(*c, args, nullptr); });
          return true;
        }
    }
  }
  world().log().Warning(fmt::format("remote call '{}' has no receiver on '{}'", call, node().name()));
  return false;
}

}  // namespace mw
