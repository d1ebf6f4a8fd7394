#pragma once
// One world is one device: its objects, clock, log, random source and services.
// Nothing mutable is process-wide; see WorldLocal for the per-world statics.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/log.h"
#include "engine/scene/node.h"
#include "engine/scene/routine.h"

namespace mw {

// A facility attached to a world (physics, tweens, audio, network...). Its phase hooks run
// at their place in the frame.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void Network() {}
  virtual void Input() {}
  virtual void PhysicsStep(double dt) {}
  virtual void Animate(double dt) {}
  virtual void EndFrame() {}
  // Before the world's objects are destroyed at teardown.
  virtual void Shutdown() {}
};

struct WorldOptions {
  std::string device;  // name in log lines
  uint64_t seed = 1;
  double physicsStep = 0.02;
  // Above 0: every asynchronous scene load of this world builds this many steps a frame, as
  // LoadOptions::stepsPerFrame, so that a load takes the same frames on every run and machine
  // (scripted runs that must repeat themselves).
  int loadStepsPerFrame = 0;
};

class World {
 public:
  explicit World(WorldOptions o = {});
  ~World();
  World(const World&) = delete;

  // The world whose frame or scope is running on this thread.
  static World& Current();
  static World* CurrentOrNull();
  class Scope {
   public:
    explicit Scope(World& w);
    ~Scope();

   private:
    World* prev_;
  };

  void Tick(double dt);
  double time() const { return static_cast<double>(timeUs_) * 1e-6; }
  int64_t timeUs() const { return timeUs_; }
  double deltaTime() const { return dt_; }
  int64_t frame() const { return frame_; }
  double physicsStep() const { return options_.physicsStep; }
  Log& log() { return log_; }
  const Log& log() const { return log_; }
  std::mt19937_64& random() { return rng_; }
  const WorldOptions& options() const { return options_; }

  // Objects.
  Node* CreateNode(std::string name, Node* parent = nullptr);
  void Destroy(Node* n);
  void Destroy(Component* c);
  void DestroyImmediate(Node* n);
  void KeepAcrossLoads(Node* n);
  // Content asks for the application to end (a menu's exit button); the frame loop stops.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  const std::vector<Node*>& roots() const { return roots_; }
  size_t nodeCount() const { return nodes_.size(); }
  // Runs the creation and enable hooks of a subtree built with hooks held back.
  void Awaken(Node* root);
  // Destroys every root not kept across loads (the scene unload).
  void UnloadScene();
  Event<> SceneUnloading;

  // Lookups, depth first over the roots in order.
  Node* Find(std::string_view name, bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* r : roots_)
      if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* r : roots_) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }

  // Services: one of each type per world, created on first use.
  template <class S>
  S& Get() {
    auto it = systems_.find(std::type_index(typeid(S)));
    if (it != systems_.end()) return *static_cast<S*>(it->second);
    auto s = std::make_unique<S>(*this);
    S* p = s.get();
    systems_[std::type_index(typeid(S))] = p;
    systemOrder_.push_back(std::move(s));
    return *p;
  }
  template <class S>
  S* Find() const {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second);
  }
  // A service made elsewhere (a shared content library, a scripted input source).
  template <class S>
  void Attach(std::unique_ptr<S> s) {
    systems_[std::type_index(typeid(S))] = s.get();
    systemOrder_.push_back(std::move(s));
  }

  // Per-world statics, keyed by the address of their WorldLocal.
  template <class T>
  T& Local(const void* key) {
    auto& slot = locals_[key];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>*>(slot.get())->value;
  }

  // Scheduling, used by awaitables and timed calls.
  void ScheduleResume(std::coroutine_handle<> h, int64_t dueUs);
  void ScheduleNextFrame(std::coroutine_handle<> h);
  struct Timer {
    Component* owner;
    Token tok;
    std::string name;
    std::function<void()> fn;
    int64_t due;
    int64_t rateUs;  // 0: once
    uint64_t seq;
    bool cancelled = false;
  };
  void AddTimer(Component* c, std::string name, std::function<void()> fn, double first, double rate);
  void CancelTimers(const Component* c, const std::string* name);
  bool HasTimer(const Component* c, const std::string& name) const;
  size_t pendingRoutines() const { return waits_.size() + nextFrame_.size(); }

  // Hook bookkeeping (components call these).
  void ComponentLive(Component* c, bool live);
  void QueueStart(Component* c);
  void NodeMoved(Node* n);
  // Nodes whose transform changed since the last call; each node once.
  std::vector<Node*> TakeMovedNodes();

  // Runs fn as a hook: a throw becomes a logged script failure.
  void Guard(const char* where, const std::function<void()>& fn);

 private:
  friend class Node;
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  struct Wait {
    int64_t due;
    uint64_t seq;
    std::coroutine_handle<> h;
    bool operator>(const Wait& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  void RunStarts();
  void RunRoutines();
  void RunTimers();
  void Resume(std::coroutine_handle<> h);
  void DestroyChain(std::coroutine_handle<> h);
  void FlushDestroyed();
  void DestroyNow(Node* n);
  void DisableTree(Node* n);
  void DestroyTree(Node* n);
  void Unroot(Node* n);

  WorldOptions options_;
  Log log_;
  std::mt19937_64 rng_;
  int64_t timeUs_ = 0;
  double dt_ = 0;
  int64_t frame_ = 0;
  double physicsAcc_ = 0;
  uint64_t seq_ = 0;
  bool tearingDown_ = false;

  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> roots_;
  std::vector<Node*> destroyQueue_;
  std::vector<Component*> destroyComponents_;
  std::vector<Component*> live_;  // enabled components on active nodes; null slots compacted
  std::vector<Component*> startQueue_;
  std::vector<Node*> moved_;
  std::vector<Wait> waits_;  // heap
  std::vector<std::coroutine_handle<>> nextFrame_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::unordered_map<std::type_index, WorldSystem*> systems_;
  std::vector<std::unique_ptr<WorldSystem>> systemOrder_;
  bool quitRequested_ = false;
  std::unordered_map<const void*, std::unique_ptr<HolderBase>> locals_;
};

// A static that exists once per world: `static inline WorldLocal<Event<>> CleaningDone;`
// then `CleaningDone()` in the current world, or `CleaningDone.In(world)`.
template <class T>
class WorldLocal {
 public:
  T& operator()() const { return World::Current().Local<T>(this); }
  T& In(World& w) const { return w.Local<T>(this); }
};

}  // namespace mw
