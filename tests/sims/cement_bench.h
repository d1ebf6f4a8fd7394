#pragma once
// A cement sim made in its scene as the menu makes it, ticked at sixty frames a second, with what
// its tests ask of the steps and of the PPE room.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "sims/cement/ppe_kit.h"
#include "walkthrough/trainee.h"

namespace mw::test {

struct CementBench {
  World w;
  World::Scope scope{w};
  std::shared_ptr<LoadOperation> load;

  // The scene `scene` with the template `templates/<file>.yaml` made as `root`; nothing has run.
  CementBench(std::string_view scene, std::string_view file, std::string_view root) : root_(root) {
    Log::SetDefaultEcho(false);
    const SceneLoader loader(MW_SOURCE_DIR "/content");
    load = loader.Load(w, scene);
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    EXPECT_TRUE(loader.MakeTemplate(w, "templates/" + std::string(file) + ".yaml", root_).valid());
  }
  ~CementBench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  CementBench(const CementBench&) = delete;
  CementBench& operator=(const CementBench&) = delete;

  Node& At(std::string_view path) { return walkthrough::Require(w, path); }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) w.Tick(1.0 / 60);
  }
  bool Until(const std::function<bool()>& done, double timeout) {
    for (int i = 0; i < static_cast<int>(timeout * 60) && !done(); ++i) w.Tick(1.0 / 60);
    return done();
  }
  StepManager& steps() { return *At(root_ + "/Sim").GetComponent<StepManager>(); }
  int step() { return steps().current() ? steps().current()->stepindex : -1; }
  int internalStep() { return steps().current()->internalStepHandler()->currentStep(); }
  // Puts on every item of the kit once the step lets them be taken, which is within `offered`
  // seconds of their being shut.
  void PutOnThePPE(double offered) {
    std::vector<PPEKitWearer*> kit;
    for (PPEKitWearer* item : At(root_ + "/PPERoom").GetComponentsInChildren<PPEKitWearer>()) kit.push_back(item);
    ASSERT_EQ(kit.size(), 7u);
    Collider& first = *kit[0]->node().GetComponent<Collider>();
    ASSERT_TRUE(Until([&] { return !first.enabled(); }, 5)) << "the items wait for the explanation";
    ASSERT_TRUE(Until([&] { return first.enabled(); }, offered)) << "the items are offered after it";
    for (PPEKitWearer* item : kit) {
      Seconds(1);  // each chime has ended before the next item
      item->node().GetComponent<Interactable>()->Ungrabbed.Raise(Ref<Interactor>());
    }
  }

 private:
  std::string root_;
};

}  // namespace mw::test
