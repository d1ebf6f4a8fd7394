/*
 * The builders return raw pointers so that a test can chain them: At places a node, Box or Ball
 * gives it a shape, and Dynamic or Kinematic gives it a body. Steps then advances the world, and a
 * Recorder on a node collects what its hooks heard until the test calls Take.
 */
#pragma once
// Small scenes for the physics tests: nodes with colliders and bodies, and a component that
// writes down every trigger and collision hook it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"

namespace mw::test {

struct Recorder : Component {
  std::vector<std::string> events;
  int stays = 0;
  Collision lastHit;
  void OnTriggerEnter(Collider& o) override { events.push_back("enter " + o.name()); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerLeave(Collider& o) override { events.push_back("leave " + o.name()); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("hit " + c.other->name());
    lastHit = c;
  }
  void OnCollisionLeave(const Collision& c) override { events.push_back("part " + c.other->name()); }
  // Empties the list, so the next call returns only newer events; stays and lastHit are kept and
  // go on from where they were.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

// The position is in world space even under a parent: a child at {1, 30, 0} below a node at {0,
// 30, 0} sits at x = 1, y = 30.
inline Node* At(World& w, const char* name, Vec3 p, Node* parent = nullptr) {
  Node* n = w.CreateNode(name, parent);
  n->SetPosition(p);
  return n;
}

inline CollisionBox* Box(Node* n, Vec3 size, bool trigger = false) {
  auto* b = n->AddComponent<CollisionBox>();
  b->size = size;
  b->SetTrigger(trigger);
  return b;
}

inline CollisionSphere* Ball(Node* n, float radius, bool trigger = false) {
  auto* s = n->AddComponent<CollisionSphere>();
  s->radius = radius;
  s->SetTrigger(trigger);
  return s;
}

inline Body* Dynamic(Node* n, float mass = 1) {
  auto* b = n->AddComponent<Body>();
  b->SetMass(mass);
  return b;
}

inline Body* Kinematic(Node* n) {
  auto* b = n->AddComponent<Body>();
  b->SetKinematic(true);
  return b;
}

// Ticks whole physics steps.
inline void Steps(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Tick(w.physicsStep());
}

// Degrees away from upright.
inline float Tilt(const Node& n) { return Angle(n.rotation(), Quat(1, 0, 0, 0)); }

inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace mw::test
