#pragma once
// A play area with scripted hands for the toolkit tests: a rig whose head and hands follow the
// hand input, and helpers that move the hands at a steady pace and press their buttons.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/xr/input.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/scripted_input.h"

namespace mw::test {

inline constexpr double kFrame = 1.0 / 60;

struct Play {
  World w;
  World::Scope scope{w};
  Node* rig;
  Node* head;
  Node* hands[2];
  Interactor* interactors[2];

  Play() {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    rig = w.CreateNode("Rig");
    head = w.CreateNode("Head", rig);
    head->AddComponent<TrackedPose>()->source = PoseSource::Head;
    for (Hand h : {Hand::Left, Hand::Right}) {
      Node* n = w.CreateNode(h == Hand::Left ? "LeftHand" : "RightHand", rig);
      n->AddComponent<TrackedPose>()->source = h == Hand::Left ? PoseSource::LeftHand : PoseSource::RightHand;
      auto* i = n->AddComponent<Interactor>();
      i->hand = h;
      hands[HandIndex(h)] = n;
      interactors[HandIndex(h)] = i;
    }
    w.Get<PhysicsWorld>();
    feed(Hand::Left).pose.position = {-0.3f, 1.0f, 0.2f};
    feed(Hand::Right).pose.position = {0.3f, 1.0f, 0.2f};
    Frames(1);
  }

  ScriptedInput* script = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
  HandSample& feed(Hand h) { return script->state.hand(h); }
  Pose& headPose() { return script->state.head; }
  Interactor& hand(Hand h) { return *interactors[HandIndex(h)]; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& h : script->state.hands) h.aim = h.pose;  // the hands point where they are held
      w.Tick(kFrame);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  // Moves a hand in tracking space at `speed` metres a second, a frame at a time.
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
  void Trigger(Hand h, bool on) {
    feed(h).trigger = on ? 1.0f : 0.0f;
    Frames(1);
  }
  // Reaches for a point, takes hold and waits a moment.
  void GrabAt(Hand h, Vec3 at) {
    MoveHand(h, at);
    Grip(h, true);
  }
};

// A loose box waiting to be taken: kinematic until a hand moves it.
inline Node* Crate(World& w, const char* name, Vec3 at, float size = 0.1f) {
  Node* n = w.CreateNode(name);
  n->SetPosition(at);
  n->AddComponent<CollisionBox>()->size = Vec3(size);
  auto* b = n->AddComponent<Body>();
  b->isKinematic = true;
  n->AddComponent<Interactable>();
  return n;
}

inline Node* Slab(World& w, const char* name, Vec3 at, Vec3 size) {
  Node* n = w.CreateNode(name);
  n->SetPosition(at);
  n->AddComponent<CollisionBox>()->size = size;
  return n;
}

inline float Near(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Counts an interactable's events.
struct Tally : Lifetime {
  int grabbed = 0, ungrabbed = 0, touched = 0, untouched = 0;
  explicit Tally(Interactable& it) {
    it.Grabbed.Add(this, [this](Ref<Interactor>) { ++grabbed; });
    it.Ungrabbed.Add(this, [this](Ref<Interactor>) { ++ungrabbed; });
    it.Touched.Add(this, [this](Ref<Interactor>) { ++touched; });
    it.Untouched.Add(this, [this](Ref<Interactor>) { ++untouched; });
  }
};

}  // namespace mw::test
