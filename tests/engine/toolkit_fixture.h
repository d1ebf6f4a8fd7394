#pragma once
// A play area with scripted hands for the toolkit tests: a rig whose head and hands follow the
// hand input, and helpers that move the hands at a steady pace and press their buttons.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"

namespace mw::test {

struct Play : ScriptedHands {
  Node* rig;
  Node* head;
  Node* hands[2];
  Interactor* interactors[2];

  Play() {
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

  Interactor& hand(Hand h) { return *interactors[HandIndex(h)]; }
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
