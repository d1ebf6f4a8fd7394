#pragma once
// The workshop scene with scripted hands: tests move the head and hands and press buttons, as a
// trainee does, and read the scene to see what happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/scene_loader.h"
#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "engine/toolkit/interactor.h"

namespace mw::test {

struct Workshop : ScriptedHands {
  std::shared_ptr<LoadOperation> load;

  Workshop() {
    setenv("MW_CONTENT", MW_SOURCE_DIR "/content", 0);  // where props find their templates
    load = SceneLoader(MW_SOURCE_DIR "/content").Load(w, "workshop");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    feed(Hand::Left).pose.position = {-0.2f, 1.0f, 0.3f};
    feed(Hand::Right).pose.position = {0.2f, 1.0f, 0.3f};
    Frames(2);
  }
  ~Workshop() { EXPECT_EQ(w.log().scriptFailures(), 0); }

  Node& At(std::string_view path) {
    Node* n = nullptr;
    for (Node* r : w.roots()) {
      std::string_view first = path.substr(0, path.find('/'));
      if (r->name() != first) continue;
      n = first.size() == path.size() ? r : r->Find(path.substr(first.size() + 1));
      if (n) break;
    }
    if (!n) throw std::runtime_error("no object " + std::string(path));
    return *n;
  }
  template <class T>
  T& Get(std::string_view path) {
    T* c = At(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(path));
    return *c;
  }

  Interactor& hand(Hand h) { return Get<Interactor>(h == Hand::Left ? "PlayerRig/LeftHand" : "PlayerRig/RightHand"); }

  // Walks the head (and both hands with it) to stand at `x`, `z` of the play area.
  void StandAt(float x, float z) {
    Vec3 to(x, 1.7f, z);
    Vec3 d = to - headPose().position;
    headPose().position = to;
    feed(Hand::Left).pose.position += d;
    feed(Hand::Right).pose.position += d;
    Frames(1);
  }
};

}  // namespace mw::test
