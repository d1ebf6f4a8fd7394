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
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/desktop_input.h"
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

// A person at the window in a cement sim: the device's rig stands at `spot`, the window's input
// drives it and the panels' pointers stop its hand at a panel, as in the player.
struct WindowTrainee {
  CementBench& b;
  DesktopInput& desk;
  Ref<Node> rig;
  Interactor* hand = nullptr;
  float yaw = 0, pitch = DesktopInput::kStartPitch;

  WindowTrainee(CementBench& bench, std::string_view spot)
      : b(bench), desk(*bench.w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>(1280, 720))) {
    b.w.Get<HandPointers>();
    rig = SceneLoader(MW_SOURCE_DIR "/content").MakeTemplate(b.w, "templates/player_rig.yaml", "PlayerRig");
    if (!rig.valid()) throw std::runtime_error("no rig");
    Node& at = b.At(spot);
    rig->SetPosition(at.position());
    rig->SetRotation(at.rotation());
    b.Seconds(2.0 / 60);
    hand = rig->FindDeep("RightHand")->GetComponent<Interactor>();
    desk.Handle({.kind = DesktopEvent::Kind::Motion, .x = 640, .y = 360});
  }
  Vec3 eyes() { return b.w.Get<XrInput>().headWorld().position; }
  void Key(mw::Key k, bool down) {
    desk.Handle({.kind = down ? DesktopEvent::Kind::KeyDown : DesktopEvent::Kind::KeyUp, .key = k});
  }
  void Button(bool down) {
    desk.Handle({.kind = down ? DesktopEvent::Kind::ButtonDown : DesktopEvent::Kind::ButtonUp,
                 .button = DesktopEvent::kLeft,
                 .x = 640,
                 .y = 360});
  }
  // Turns the head until `p` is under the cursor, in the middle of the window.
  void Face(const Vec3& p) {
    for (int i = 0; i < 4; ++i) {
      const Pose head = b.w.Get<XrInput>().headWorld();
      const Vec3 v = glm::inverse(head.rotation) * (p - head.position);
      yaw += glm::degrees(std::atan2(v.x, v.z));
      pitch -= glm::degrees(std::atan2(v.y, std::hypot(v.x, v.z)));
      desk.SetLook(yaw, pitch);
      b.Seconds(1.0 / 60);
    }
  }
  // The middle of what takes the hand of `item`: its collider's box.
  static Vec3 Centre(Node& item) { return item.TransformPoint(item.GetComponent<Collider>()->center); }
  // Crouched for what lies low, walks straight at `item` (the collider of a part, or the part) with
  // the cursor on it until the eyes are
  // `near` it or stop. Gives the farthest distance within `reach` of the eyes at which the hand
  // was not on it, and what it was on then; 0 when it always was.
  float Approach(Node& item, std::string& on, float near = 0.85f, float reach = 1.1f) {
    const Vec3 at = Centre(item);
    if ((at.y < 0.8f) != desk.crouching()) {
      Key(Key::C, true);
      b.Seconds(1.0 / 60);
      Key(Key::C, false);
    }
    Face(at);
    const Interactable* it = item.GetComponentInParent<Interactable>();
    float from = 0;
    Key(Key::W, true);
    for (int i = 0; i < 300; ++i) {
      const float d = glm::distance(eyes(), at);
      if (d < near) break;
      if (d < reach && hand->touchedObject() != it && from == 0) {
        from = d;
        on = hand->touchedObject() ? hand->touchedObject()->node().name() : "nothing";
      }
      Face(at);
    }
    Key(Key::W, false);
    Face(at);
    return from;
  }
  // Presses on what is under the cursor; whether the hand holds `item` then. The button stays down.
  bool Take(Node& item) {
    Button(true);
    b.Seconds(2.0 / 60);
    return hand->grabbedObject() == item.GetComponent<Interactable>();
  }
};

}  // namespace mw::test
