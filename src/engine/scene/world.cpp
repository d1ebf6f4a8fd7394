#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>

namespace mw {

namespace {
thread_local World* gCurrent = nullptr;
}

World& World::Current() {
  if (!gCurrent) throw std::logic_error("no world is current on this thread");
  return *gCurrent;
}
World* World::CurrentOrNull() { return gCurrent; }
World::Scope::Scope(World& w) : prev_(gCurrent) { gCurrent = &w; }
World::Scope::~Scope() { gCurrent = prev_; }

void detail::GuardListener(const std::function<void()>& call, const char* what) {
  if (auto* w = World::CurrentOrNull())
    w->Guard(what, call);
  else
    call();
}

World::World(WorldOptions o) : options_(std::move(o)), log_(options_.device), rng_(options_.seed) {}

World::~World() {
  Scope s(*this);
  tearingDown_ = true;
  for (auto& sys : systemOrder_) sys->Shutdown();
  timers_.clear();
  while (!roots_.empty()) DestroyNow(roots_.back());
  FlushDestroyed();
  timers_.clear();
  // Objects first, so that routines they held are detached; then every suspended chain.
  auto waits = std::move(waits_);
  auto next = std::move(nextFrame_);
  for (auto& w : waits) DestroyChain(w.h);
  for (auto h : next) DestroyChain(h);
  locals_.clear();
  log_.Flush();
  // Services go last, in reverse order of creation.
  while (!systemOrder_.empty()) systemOrder_.pop_back();
}

void World::Guard(const char* where, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_.ScriptFailure(where, e.what());
  }
}

Node* World::CreateNode(std::string name, Node* parent) {
  auto n = std::unique_ptr<Node>(new Node(this, std::move(name)));
  Node* p = n.get();
  p->slot_ = nodes_.size();
  nodes_.push_back(std::move(n));
  if (parent) {
    p->parent_ = parent;
    parent->children_.push_back(p);
    p->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(p);
    p->activeInHierarchy_ = true;
  }
  return p;
}

void World::Unroot(Node* n) { std::erase(roots_, n); }

void World::KeepAcrossLoads(Node* n) {
  n = n->root();
  n->keep_ = true;
}

void World::Awaken(Node* root) {
  // Creation hooks for the whole subtree first, then enables, in hierarchy order.
  std::vector<Node*> order;
  std::function<void(Node*)> walk = [&](Node* n) {
    if (!n->activeInHierarchy_) return;
    order.push_back(n);
    for (auto* c : n->children_) walk(c);
  };
  walk(root);
  for (auto* n : order)
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      if (c->created_ || c->destroying_ || !n->activeInHierarchy_) continue;
      c->created_ = true;
      Guard("creation hook", [c] { c->OnCreate(); });
    }
  for (auto* n : order)
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      if (!c->created_ || c->live_ || !c->enabled_ || c->destroying_ || !n->activeInHierarchy_) continue;
      ComponentLive(c, true);
      Guard("enable hook", [c] { c->OnEnable(); });
      if (!c->started_) QueueStart(c);
    }
}

void World::Destroy(Node* n) {
  if (!n || n->destroyPending_) return;
  destroyQueue_.push_back(n);
  n->destroyPending_ = true;
  n->inDestroyQueue_ = true;
}

void World::Destroy(Component* c) {
  // A component whose object is on its way out goes with it: queued, it would outlive the object.
  if (!c || c->destroying_ || c->inDestroyQueue_ || c->node_->destroyPending_) return;
  destroyComponents_.push_back(c);
  c->inDestroyQueue_ = true;
}

void World::DestroyImmediate(Node* n) { DestroyNow(n); }

void World::DisableTree(Node* n) {
  n->destroyPending_ = true;
  for (size_t i = 0; i < n->components_.size(); ++i) {
    Component* c = n->components_[i].get();
    if (c->live_) {
      ComponentLive(c, false);
      Guard("disable hook", [c] { c->OnDisable(); });
    }
  }
  for (size_t i = 0; i < n->children_.size(); ++i) DisableTree(n->children_[i]);
}

void World::DestroyNow(Node* n) {
  // Disabled from the top first, as when hidden, so a component can still take what is not
  // its own out of the subtree (a hand model sitting on a held part) before anything dies.
  DisableTree(n);
  DestroyTree(n);
}

void World::DestroyTree(Node* n) {
  // Children first, so a component's destruction hook still sees its parent.
  n->destroyPending_ = true;
  while (!n->children_.empty()) DestroyTree(n->children_.back());
  for (auto& c : n->components_) {
    if (c->live_) {
      ComponentLive(c.get(), false);
      Guard("disable hook", [&] { c->OnDisable(); });
    }
  }
  for (auto& c : n->components_) {
    c->destroying_ = true;
    if (c->created_) Guard("destruction hook", [&] { c->OnDestroy(); });
  }
  if (n->parent_)
    std::erase(n->parent_->children_, n);
  else
    Unroot(n);
  n->parent_ = nullptr;
  std::erase(moved_, n);
  // Free the node: swap it out of the table.
  size_t slot = n->slot_;
  std::unique_ptr<Node> dead = std::move(nodes_[slot]);
  if (slot + 1 != nodes_.size()) {
    nodes_[slot] = std::move(nodes_.back());
    nodes_[slot]->slot_ = slot;
  }
  nodes_.pop_back();
  // What is freed here leaves the destroy queues, which must only ever hold the living.
  if (dead->inDestroyQueue_) std::erase(destroyQueue_, dead.get());
  for (auto& c : dead->components_)
    if (c->inDestroyQueue_) std::erase(destroyComponents_, c.get());
  // Components die before the node, newest first.
  while (!dead->components_.empty()) dead->components_.pop_back();
}

void World::FlushDestroyed() {
  // One at a time from the queue itself: a hook may queue more, or free what is still queued.
  while (!destroyComponents_.empty()) {
    Component* c = destroyComponents_.front();
    destroyComponents_.erase(destroyComponents_.begin());
    c->inDestroyQueue_ = false;
    Node* n = c->node_;
    auto it = std::find_if(n->components_.begin(), n->components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == n->components_.end() || c->destroying_) continue;
    if (c->live_) {
      ComponentLive(c, false);
      Guard("disable hook", [c] { c->OnDisable(); });
    }
    c->destroying_ = true;
    if (c->created_) Guard("destruction hook", [c] { c->OnDestroy(); });
    it = std::find_if(n->components_.begin(), n->components_.end(), [c](auto& p) { return p.get() == c; });
    auto owned = std::move(*it);
    n->components_.erase(it);
  }
  while (!destroyQueue_.empty()) {
    Node* n = destroyQueue_.front();
    destroyQueue_.erase(destroyQueue_.begin());
    n->inDestroyQueue_ = false;
    DestroyNow(n);
  }
}

void World::UnloadScene() {
  SceneUnloading.Raise();
  std::vector<Node*> doomed;
  for (auto* r : roots_)
    if (!r->keep_) doomed.push_back(r);
  for (auto* r : doomed) DestroyNow(r);
}

Node* World::Find(std::string_view name, bool includeInactive) const {
  for (auto* r : roots_) {
    if (!includeInactive && !r->activeInHierarchy_) continue;
    if (r->name_ == name) return r;
    if (auto* f = r->FindDeep(name, includeInactive)) return f;
  }
  return nullptr;
}

void World::ComponentLive(Component* c, bool live) {
  if (c->live_ == live) return;
  c->live_ = live;
  if (live) {
    c->liveIndex_ = live_.size();
    live_.push_back(c);
  } else {
    live_[c->liveIndex_] = nullptr;
    if (c->started_ && !startQueue_.empty()) {
      auto it = std::find(startQueue_.begin(), startQueue_.end(), c);
      if (it != startQueue_.end()) {
        startQueue_.erase(it);
        c->started_ = false;
      }
    }
  }
}

void World::QueueStart(Component* c) {
  if (c->started_) return;
  c->started_ = true;
  startQueue_.push_back(c);
}

void World::NodeMoved(Node* n) { moved_.push_back(n); }

std::vector<Node*> World::TakeMovedNodes() {
  auto out = std::move(moved_);
  moved_.clear();
  for (auto* n : out) {
    n->queuedMove_ = false;
    n->localToWorld();  // settled, so that its next move queues it again
  }
  return out;
}

// ---- frame ----

void World::Tick(double dt) {
  Scope scope(*this);
  dt_ = dt;
  ++frame_;
  timeUs_ += static_cast<int64_t>(std::llround(dt * 1e6));
  log_.SetClock(time(), frame_);

  // By index: a system may ask for another one, which joins the list.
  auto each = [this](const char* where, auto&& fn) {
    for (size_t i = 0; i < systemOrder_.size(); ++i) {
      WorldSystem* s = systemOrder_[i].get();
      Guard(where, [&] { fn(*s); });
    }
  };
  each("network", [](WorldSystem& s) { s.Network(); });
  each("input", [](WorldSystem& s) { s.Input(); });
  RunStarts();

  physicsAcc_ += dt;
  const double step = options_.physicsStep;
  int steps = 0;
  while (physicsAcc_ >= step - 1e-9 && steps < 8) {
    physicsAcc_ -= step;
    ++steps;
    for (size_t i = 0; i < live_.size(); ++i) {
      Component* c = live_[i];
      if (c && (c->wants_ & Component::kWantsPhysics)) Guard("physics hook", [c] { c->OnPhysicsStep(); });
    }
    each("physics", [&](WorldSystem& s) { s.PhysicsStep(step); });
  }
  if (steps == 8) physicsAcc_ = 0;  // a long stall does not replay the lost time

  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && (c->wants_ & Component::kWantsUpdate)) Guard("frame hook", [c] { c->OnUpdate(); });
  }
  RunRoutines();
  RunTimers();
  each("animation", [&](WorldSystem& s) { s.Animate(dt); });
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && (c->wants_ & Component::kWantsLate)) Guard("late hook", [c] { c->OnLateUpdate(); });
  }
  FlushDestroyed();
  each("end of frame", [](WorldSystem& s) { s.EndFrame(); });
  // Compact the hook list: components that asked for no per-frame work leave it too.
  size_t j = 0;
  for (size_t i = 0; i < live_.size(); ++i)
    if (live_[i]) {
      live_[i]->liveIndex_ = j;
      live_[j++] = live_[i];
    }
  live_.resize(j);
}

namespace {
// Whether the object or one above it is to be destroyed at the end of the frame.
bool Leaving(const Node* n) {
  for (; n; n = n->parent())
    if (n->destroyed()) return true;
  return false;
}
}  // namespace

void World::RunStarts() {
  if (startQueue_.empty()) return;
  auto list = std::move(startQueue_);
  startQueue_.clear();
  std::sort(list.begin(), list.end(), [](Component* a, Component* b) {
    return a->startOrder_ != b->startOrder_ ? a->startOrder_ < b->startOrder_ : a->seq_ < b->seq_;
  });
  // Taken out of the queue, each is reached through its token: an earlier first-frame hook
  // may disable or destroy a later one.
  std::vector<std::pair<Component*, Token>> run;
  run.reserve(list.size());
  for (Component* c : list) run.emplace_back(c, c->token());
  for (auto& [c, tok] : run) {
    if (!tok->alive) continue;
    // An object already on its way out (a copy of a kept one, removed as it arrived) neither
    // starts nor runs a frame: its first frame would register it where the kept one stands.
    if (Leaving(c->node_)) {
      c->wants_ = 0;
      continue;
    }
    if (!c->live_) {
      c->started_ = false;  // starts when it is enabled again
      continue;
    }
    Guard("first-frame hook", [comp = c] { comp->OnStart(); });
  }
}

void World::ScheduleResume(std::coroutine_handle<> h, int64_t dueUs) {
  waits_.push_back({dueUs, seq_++, h});
  std::push_heap(waits_.begin(), waits_.end(), std::greater<>());
}

void World::ScheduleNextFrame(std::coroutine_handle<> h) { nextFrame_.push_back(h); }

void World::RunRoutines() {
  if (!nextFrame_.empty()) {
    auto list = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto h : list) Resume(h);
  }
  while (!waits_.empty() && waits_.front().due <= timeUs_) {
    std::pop_heap(waits_.begin(), waits_.end(), std::greater<>());
    auto h = waits_.back().h;
    waits_.pop_back();
    Resume(h);
  }
}

}  // namespace mw
