#pragma once
// Events with listeners named by owner and method, so a handler can remove itself.
// A listener goes when its owner does, or when the owner's scope ends (a step's listeners
// end with its sim). Raising works on a snapshot: listeners added or
// removed while the event is being raised take effect from the next raise.
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/scene/lifetime.h"

namespace mw {

namespace detail {
using MethodKey = std::array<unsigned char, 16>;
template <class M>
MethodKey KeyOf(M m) {
  static_assert(sizeof(M) <= 16);
  MethodKey k{};
  std::memcpy(k.data(), &m, sizeof(M));
  return k;
}
// Runs one listener and turns a thrown failure into a logged script failure.
void GuardListener(const std::function<void()>& call, const char* what);
}  // namespace detail

template <class... A>
class Event {
 public:
  using Fn = std::function<void(A...)>;

  // Owner-and-method listener.
  template <class O, class R, class... P>
  void Add(O* owner, R (O::*method)(P...)) {
    list_.push_back({owner, owner->token(), ScopeOf(owner), detail::KeyOf(method),
                     [owner, method](A... a) { (owner->*method)(a...); }});
  }
  template <class O, class R, class... P>
  void Remove(O* owner, R (O::*method)(P...)) {
    RemoveKey(owner, detail::KeyOf(method));
  }
  // A listener with a key of the caller's choosing (key may be null: not removable alone).
  void Add(const Lifetime* owner, Fn fn, const void* key = nullptr) {
    detail::MethodKey k{};
    std::memcpy(k.data(), static_cast<const void*>(&key), sizeof(key));
    list_.push_back({owner, owner ? owner->token() : Token{}, ScopeOf(owner), k, std::move(fn)});
  }
  void Remove(const Lifetime* owner, const void* key) {
    detail::MethodKey k{};
    std::memcpy(k.data(), static_cast<const void*>(&key), sizeof(key));
    RemoveKey(owner, k);
  }
  // Removes every listener of this owner.
  void RemoveAll(const Lifetime* owner) {
    std::erase_if(list_, [&](const L& l) { return l.owner == owner; });
  }
  void Clear() { list_.clear(); }

  bool HasListeners() const {
    for (auto& l : list_)
      if (l.Alive()) return true;
    return false;
  }
  int ListenerCount() const {
    int n = 0;
    for (auto& l : list_)
      if (l.Alive()) ++n;
    return n;
  }

  void Raise(A... args) {
    if (list_.empty()) return;
    std::erase_if(list_, [](const L& l) { return !l.Alive(); });
    auto snapshot = list_;
    for (auto& l : snapshot) {
      if (!l.Alive()) continue;
      detail::GuardListener([&] { l.fn(args...); }, "listener");
    }
  }
  void operator()(A... args) { Raise(args...); }

 private:
  static Token ScopeOf(const Lifetime* owner) {
    if (!owner) return {};
    const Token* s = owner->scopeToken();
    return s ? *s : Token{};
  }
  struct L {
    const void* owner;
    Token tok, scope;
    bool Alive() const { return (!tok || tok->alive) && (!scope || scope->alive); }
    detail::MethodKey key;
    Fn fn;
  };
  void RemoveKey(const void* owner, const detail::MethodKey& k) {
    // The most recently added matching listener goes, as with multicast delegates.
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
      if (it->owner == owner && it->key == k) {
        list_.erase(std::next(it).base());
        return;
      }
  }
  std::vector<L> list_;
};

}  // namespace mw
