#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/lifetime.h"

namespace mw {

class Node;
class World;
class Collider;
struct Collision;
struct TypeInfo;

// A behaviour on a node. Hooks run on the world's thread in the frame order of World::Tick;
// a hook that throws is logged as a script failure and the frame goes on.
class Component : public Lifetime {
 public:
  static constexpr const char* kTypeName = "Component";
  Component() = default;
  ~Component() override;

  Node& node() const { return *node_; }
  World& world() const;
  const std::string& name() const;  // the node's name

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Its creation hook has run; a component of a scene that is still being built has not.
  bool created() const { return created_; }
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Timed calls by name: a delayed call, a repeating call, cancellation of every call of a name.
  void Invoke(const std::string& name, std::function<void()> fn, double delaySeconds);
  void InvokeRepeating(const std::string& name, std::function<void()> fn, double firstDelay, double rate);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  int startOrder() const { return startOrder_; }
  void SetStartOrder(int o) { startOrder_ = o; }

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() { wants_ &= ~kWantsUpdate; }
  virtual void OnPhysicsStep() { wants_ &= ~kWantsPhysics; }
  virtual void OnLateUpdate() { wants_ &= ~kWantsLate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerLeave(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionLeave(const Collision& c) {}

 private:
  friend class Node;
  friend class World;
  friend struct TypeInfo;
  static constexpr unsigned kWantsUpdate = 1, kWantsPhysics = 2, kWantsLate = 4;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // creation hook has run
  bool started_ = false;  // first-frame hook has run or is queued
  bool live_ = false;     // in the world's hook lists (enabled and active)
  bool destroying_ = false;
  bool inDestroyQueue_ = false;  // waits in the world's destroy queue
  unsigned wants_ = kWantsUpdate | kWantsPhysics | kWantsLate;
  int startOrder_ = 0;
  uint64_t seq_ = 0;
  size_t liveIndex_ = 0;
};

}  // namespace mw
