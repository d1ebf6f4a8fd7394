#pragma once
// The workshop scene with scripted hands: tests move the head and hands and press buttons, as a
// trainee does, and read the scene to see what happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/scene_loader.h"
#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"

namespace mw::test {

inline constexpr double kFrame = 1.0 / 60;

struct Workshop {
  World w;
  World::Scope scope{w};
  std::shared_ptr<LoadOperation> load;

  Workshop() {
    setenv("MW_CONTENT", MW_SOURCE_DIR "/content", 0);  // where props find their templates
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    script = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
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

  ScriptedInput* script = nullptr;
  HandSample& feed(Hand h) { return script->state.hand(h); }
  Pose& headPose() { return script->state.head; }
  Interactor& hand(Hand h) { return Get<Interactor>(h == Hand::Left ? "PlayerRig/LeftHand" : "PlayerRig/RightHand"); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& h : script->state.hands) h.aim = h.pose;  // the hands point where they are held
      w.Tick(kFrame);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  // Walks the head (and both hands with it) to stand at `x`, `z` of the play area.
  void StandAt(float x, float z) {
    Vec3 to(x, 1.7f, z);
    Vec3 d = to - headPose().position;
    headPose().position = to;
    feed(Hand::Left).pose.position += d;
    feed(Hand::Right).pose.position += d;
    Frames(1);
  }
  // Moves a hand at `speed` metres a second, a frame at a time.
  void MoveHand(Hand h, Vec3 to, float speed = 1.0f) {
    Vec3 from = feed(h).pose.position;
    int steps = std::max(1, static_cast<int>(glm::length(to - from) / speed / kFrame));
    for (int i = 1; i <= steps; ++i) {
      feed(h).pose.position = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      Frames(1);
    }
  }
  void Grip(Hand h, bool on) {
    feed(h).grip = on ? 1.0f : 0.0f;
    Frames(2);
  }
  void GrabAt(Hand h, Vec3 at) {
    MoveHand(h, at);
    Grip(h, true);
  }
};

}  // namespace mw::test
