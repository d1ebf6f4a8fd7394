#pragma once
// The event of a mirroring component. Each device subscribes on its own timers, so a peer's event
// may arrive before the step that waits for it has subscribed. An event from another device that
// finds no listener and no binding is kept, and handed once to the first listener that subscribes,
// in the next frame; it is gone when the component goes (with the sim's run) or on Forget().
#include <deque>
#include <tuple>

#include "engine/content/scene_event.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace mw {

template <class... A>
class MirroredEvent : public SceneEvent<A...> {
  using Base = SceneEvent<A...>;

 public:
  static constexpr size_t kKeepAtMost = 16;
  using typename Base::Fn;

  // The component whose lifetime bounds the kept events and their delivery.
  void SetOwner(Component* owner) { owner_ = owner; }

  template <class O, class R, class... P>
  void Add(O* owner, R (O::*method)(P...)) {
    Base::Add(owner, method);
    Subscribed();
  }
  void Add(const Lifetime* owner, Fn fn, const void* key = nullptr) {
    Base::Add(owner, std::move(fn), key);
    Subscribed();
  }

  // An event that came from another device, or one of this device's own that must not be lost
  // while nobody listens yet.
  void RaiseMirrored(A... args) {
    if (Base::ListenerCount() > 0 || Base::bindingCount() > 0) {
      Mirroring on(*this);
      return Base::Raise(args...);
    }
    if (kept_.size() == kKeepAtMost) kept_.pop_front();
    kept_.emplace_back(args...);
  }
  // Whether the raise under way came by RaiseMirrored, at once or kept for a late listener: for a
  // component that raises this device's own events with Raise, another device's event.
  bool raisingMirrored() const { return mirroring_ > 0; }
  size_t keptCount() const { return kept_.size(); }
  void Forget() { kept_.clear(); }

 private:
  void Subscribed() {
    if (kept_.empty() || delivering_ || !owner_) return;
    delivering_ = true;
    DeliverLater(*owner_, this);
  }
  // Bound to the owner: dies with it, taking the event with it.
  static Routine DeliverLater(Component& owner, MirroredEvent* self) {
    co_await NextFrame{};
    self->delivering_ = false;
    if (self->Base::ListenerCount() == 0) co_return;  // the listener went again: keep them
    auto kept = std::move(self->kept_);
    self->kept_.clear();
    Mirroring on(*self);
    for (auto& args : kept) std::apply([self](auto&... a) { self->Base::Raise(a...); }, args);
  }
  struct Mirroring {
    explicit Mirroring(MirroredEvent& e) : e(e) { ++e.mirroring_; }
    ~Mirroring() { --e.mirroring_; }
    MirroredEvent& e;
  };

  Component* owner_ = nullptr;
  std::deque<std::tuple<std::remove_cvref_t<A>...>> kept_;
  bool delivering_ = false;
  int mirroring_ = 0;
};

template <class... A>
struct FieldCodec<MirroredEvent<A...>> {
  static std::string Name() { return FieldCodec<SceneEvent<A...>>::Name(); }
  static void Read(const YAML::Node& v, ReadContext& c, MirroredEvent<A...>& out) {
    FieldCodec<SceneEvent<A...>>::Read(v, c, out);
  }
};

}  // namespace mw
