#pragma once
// What the trainee remembers of things from one frame to the next (when it last tried a part,
// which tools it carries), by the thing. An entry goes with its thing: once the thing is gone,
// its address may be taken by something new, which is not the thing remembered. Nothing here is
// walked in the order of addresses, which differ from run to run.
//
//   ThingMemory<Node, double> triedAt;
//   if (auto it = triedAt.find(&part); it != triedAt.end() && now - it->second < 4) ...
//   triedAt[&part] = now;
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/scene/lifetime.h"

namespace mw::walkthrough {

template <class T, class V>
class ThingMemory {
  using Map = std::map<const T*, std::pair<Token, V>>;

 public:
  // An iterator's ->second is the value remembered.
  class iterator {
   public:
    iterator() = default;
    explicit iterator(typename Map::iterator it) : it_(it) {}
    std::pair<const T* const, V&>* operator->() {
      view_.emplace(it_->first, it_->second.second);
      return &*view_;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

   private:
    typename Map::iterator it_;
    std::optional<std::pair<const T* const, V&>> view_;
  };

  iterator end() { return iterator(m_.end()); }
  iterator find(const T* t) { return iterator(Live(t)); }
  size_t count(const T* t) { return Live(t) == m_.end() ? 0 : 1; }
  V& operator[](const T* t) { return try_emplace(t).first->second; }
  // The value remembered, else `v` remembered now; and whether it is new.
  template <class... A>
  std::pair<iterator, bool> try_emplace(const T* t, A&&... v) {
    if (auto it = Live(t); it != m_.end()) return {iterator(it), false};
    if (++added_ % kSweepEvery == 0) Sweep();
    auto [it, fresh] = m_.try_emplace(t, static_cast<const Lifetime*>(t)->token(), V(std::forward<A>(v)...));
    return {iterator(it), fresh};
  }
  size_t erase(const T* t) { return m_.erase(t); }
  void clear() { m_.clear(); }

 private:
  static constexpr size_t kSweepEvery = 256;
  // The entry of `t` if it is of `t` itself and not of a thing gone before it at that address.
  typename Map::iterator Live(const T* t) {
    auto it = m_.find(t);
    if (it != m_.end() && !it->second.first->alive) {
      m_.erase(it);
      return m_.end();
    }
    return it;
  }
  // Forgets every thing gone, so that a long run's memory does not grow with what it has met.
  void Sweep() {
    for (auto it = m_.begin(); it != m_.end();) it = it->second.first->alive ? std::next(it) : m_.erase(it);
  }
  Map m_;
  size_t added_ = 0;
};

// The things themselves, remembered the same way.
template <class T>
class ThingSet {
 public:
  void insert(const T* t) { m_[t] = true; }
  size_t count(const T* t) { return m_.count(t); }
  size_t erase(const T* t) { return m_.erase(t); }

 private:
  ThingMemory<T, bool> m_;
};

}  // namespace mw::walkthrough
