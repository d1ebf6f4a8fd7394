#pragma once
// Routines: coroutines that belong to an owner. A routine started by a member function is
// bound to that object (and to its scopeToken(), so a step's routines end with its sim);
// when a bound lifetime ends, the routine is destroyed at its next wait instead of resuming.
// Fire-and-forget: dropping the Routine value leaves the routine running.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/lifetime.h"

namespace mw {

class World;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    std::vector<Token> bound;  // dies when any of these dies
    std::coroutine_handle<> continuation;
    promise_type* parent = nullptr;
    std::exception_ptr error;
    bool detached = false;
    bool done = false;
    World* world = nullptr;

    promise_type();
    template <class Self, class... Args>
      requires std::is_base_of_v<Lifetime, std::remove_cvref_t<Self>>
    promise_type(Self& self, Args&&...) : promise_type() {
      Bind(self);
    }
    template <class Self, class... Args>
      requires std::is_base_of_v<Lifetime, std::remove_cvref_t<Self>>
    promise_type(Self* self, Args&&...) : promise_type() {
      if (self) Bind(*self);
    }
    void Bind(const Lifetime& l) {
      bound.push_back(l.token());
      if (auto* s = l.scopeToken()) bound.push_back(*s);
    }
    bool Alive() const {
      for (auto& t : bound)
        if (!t->alive) return false;
      return true;
    }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Release();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Release(); }

  bool done() const { return !h_ || h_.promise().done; }
  // Also ends the routine when `l` ends (it is checked at each wait).
  Routine&& BindTo(const Lifetime& l) && {
    if (h_ && !h_.promise().done) h_.promise().Bind(l);
    return std::move(*this);
  }

  // Awaiting a routine waits for it to finish; a failure inside it ends the awaiting one too.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume();

 private:
  void Release();
  Handle h_;
};

// A place for one cancellable routine: `Start(Blink())` ends whatever ran there before and
// binds the new one to the slot; `Stop()` ends it at its next wait.
class RoutineSlot {
 public:
  void Start(Routine&& r) {
    Stop();
    life_ = std::make_unique<Lifetime>();
    std::move(r).BindTo(*life_);
  }
  void Stop() { life_.reset(); }
  bool started() const { return life_ != nullptr; }

 private:
  std::unique_ptr<Lifetime> life_;
};

// Awaitable wait of whole milliseconds (0 or less: continues at once, without suspending).
struct WaitMs {
  int64_t ms;
  bool await_ready() const noexcept { return ms <= 0; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
// Awaitable: resume in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// A wait of `ms` milliseconds, truncated toward zero.
inline WaitMs Wait(double ms) { return WaitMs{static_cast<int64_t>(ms)}; }
// A wait of `seconds`, truncated to whole milliseconds.
inline WaitMs WaitSeconds(double seconds) { return WaitMs{static_cast<int64_t>(seconds * 1000.0)}; }

}  // namespace mw
