#include "session/platform.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

namespace {
const WorldLocal<Platform*> gInstance;
}

Platform* Platform::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gInstance.In(*w) : nullptr;
}

void Platform::OnCreate() {
  Platform*& slot = gInstance.In(world());
  if (slot && slot != this) {
    // A second session object (a menu scene loaded again) gives way to the first.
    world().log().Warning("a session already exists; the new one is removed");
    world().Destroy(&node());
    return;
  }
  slot = this;
  world().KeepAcrossLoads(&node());
}

void Platform::OnDestroy() {
  Platform*& slot = gInstance.In(world());
  if (slot == this) slot = nullptr;
}

}  // namespace mw
