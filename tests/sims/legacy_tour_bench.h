#pragma once
// A walkthrough of the combined reactor sim, made as the menu makes it, with what its tests ask:
// the sim, whether its ray is shown, and a selection as the pointer reports it.
#include <string_view>

#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "sim_bench.h"
#include "sims/reactor/legacy/legacy_sim.h"

namespace mw::test {

struct LegacyTourBench : SimBench {
  // The walkthrough of `templates/<file>.yaml`, made as `root` in the tours' scene.
  LegacyTourBench(std::string_view file, std::string_view root) : SimBench("legacy-tours", file, root) {}
  VandryReactor_Sim& sim() { return SimAs<VandryReactor_Sim>(); }
  bool RayOn() { return sim().activateRay->isActivated(); }
  // A selection of the object's collider, as the pointer (this device's or a mirrored one)
  // reports it.
  void Select(std::string_view path) {
    Node& n = At(path);
    PointerHitData hit;
    hit.collider = Ref<Collider>(n.GetComponent<Collider>());
    hit.target = Ref<Node>(&n);
    sim().straightPointer->Selected.Raise(hit);
  }
};

}  // namespace mw::test
