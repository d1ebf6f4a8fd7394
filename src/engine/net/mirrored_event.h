#pragma once
// The event of a mirroring component. Every device runs the same steps, each on its own timers,
// so each mirrored call carries where its sender was: the step and internal step it was in
// (`StepMark`) and whether its own raise reached a listener there. A receiver applies it thus:
//
// - sent from a step this device has passed: stale, raised nowhere;
// - sent from the step this device is in: raised at once when there is a listener; with none,
//   kept for the next listener of that step if it reached one on its sender, otherwise lost (it
//   was meant for no listener, as on its sender);
// - sent from a step this device has not reached (it is late): kept, if it reached a listener
//   on its sender, for the first listener that subscribes once this device is in that step.
//
// A kept event is handed to that listener once, in the next frame. An event that every device
// raises for itself (the end of a device's own animation) is never kept. Outside a running step
// (menus, a sim without steps) every mark counts as the same step. Kept events go with the
// component (the sim's run) or on Forget().
#include <cstdint>
#include <deque>
#include <tuple>

#include "engine/content/scene_event.h"
#include "engine/net/wire.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace mw {

// Where a device's sim stands: the running step and internal step (-1 before the first internal
// step, or for a step without any). `step` -1: no step runs.
struct StepMark {
  int32_t step = -1;
  int32_t internal = -1;
  bool known() const { return step >= 0; }
  bool operator==(const StepMark&) const = default;
};
// Negative when `a` comes before `b`; 0 when they are the same or either is not known.
inline int CompareMarks(StepMark a, StepMark b) {
  if (!a.known() || !b.known()) return 0;
  if (a.step != b.step) return a.step < b.step ? -1 : 1;
  if (a.internal != b.internal) return a.internal < b.internal ? -1 : 1;
  return 0;
}

// The world's step clock: the step manager of the running sim sets it.
struct StepClock : WorldSystem {
  explicit StepClock(World&) {}
  StepMark now;
  const void* runBy = nullptr;  // the step manager whose sim it follows
};
inline StepMark StepNow(const World& w) {
  const StepClock* c = w.Find<StepClock>();
  return c ? c->now : StepMark{};
}

// What a mirrored call carries besides its own arguments.
struct PeerMark {
  StepMark at;
  bool heard = true;  // the sender's raise reached a listener
  static constexpr size_t kValues = 3;
  void AppendTo(net::Values& v) const {
    v.emplace_back(at.step);
    v.emplace_back(at.internal);
    v.emplace_back(heard);
  }
  // From the values after a call's own `first` arguments; a call without them (from a sender
  // that sends none) counts as heard, from no known step.
  static PeerMark From(const net::Values& v, size_t first) {
    PeerMark m;
    if (v.size() < first + kValues) return m;
    auto i = [&](size_t k) {
      auto* p = std::get_if<int32_t>(&v[first + k]);
      return p ? *p : -1;
    };
    m.at = {i(0), i(1)};
    if (auto* h = std::get_if<bool>(&v[first + 2])) m.heard = *h;
    return m;
  }
};

template <class... A>
class MirroredEvent : public SceneEvent<A...> {
  using Base = SceneEvent<A...>;

 public:
  static constexpr size_t kKeepAtMost = 16;
  using typename Base::Fn;

  // The component whose lifetime bounds the kept events and their delivery.
  void SetOwner(Component* owner) { owner_ = owner; }
  // Off for an event that every device raises for itself: a peer's is never kept.
  void SetKeepsEarly(bool keeps) { keepsEarly_ = keeps; }

  template <class O, class R, class... P>
  void Add(O* owner, R (O::*method)(P...)) {
    Base::Add(owner, method);
    Subscribed();
  }
  void Add(const Lifetime* owner, Fn fn, const void* key = nullptr) {
    Base::Add(owner, std::move(fn), key);
    Subscribed();
  }

  // This device's own event: raised here, and what goes with it to the others. The mark is
  // taken before the raise, whose listeners may complete the step.
  PeerMark RaiseOwn(A... args) {
    const PeerMark m{Now(), Listened()};
    Base::Raise(args...);
    return m;
  }
  // Another device's event, with the mark it came with.
  void RaiseFromPeer(const PeerMark& from, A... args) {
    const int order = CompareMarks(from.at, Now());
    if (order < 0) return;  // stale
    if (order == 0 && Listened()) {
      Mirroring on(*this);
      return Base::Raise(args...);
    }
    if (!from.heard || !keepsEarly_) return;
    if (kept_.size() == kKeepAtMost) kept_.pop_front();
    kept_.push_back({from.at, {args...}});
  }
  // Another device's event as a sender that sends no mark: heard, from no known step.
  void RaiseMirrored(A... args) { RaiseFromPeer(PeerMark{}, args...); }
  // Whether the raise under way is another device's event, at once or kept for a late listener:
  // for a component that raises this device's own events with RaiseOwn.
  bool raisingMirrored() const { return mirroring_ > 0; }
  size_t keptCount() const { return kept_.size(); }
  void Forget() { kept_.clear(); }

 private:
  struct Kept {
    StepMark at;
    std::tuple<std::remove_cvref_t<A>...> args;
  };
  bool Listened() const { return Base::ListenerCount() > 0 || Base::bindingCount() > 0; }
  StepMark Now() const { return owner_ ? StepNow(owner_->world()) : StepMark{}; }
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
    const StepMark now = self->Now();
    std::deque<Kept> due, later;
    for (auto& k : self->kept_) {
      const int order = CompareMarks(k.at, now);
      if (order == 0) due.push_back(std::move(k));
      if (order > 0) later.push_back(std::move(k));  // for a step this device has not reached
    }
    self->kept_ = std::move(later);
    Mirroring on(*self);
    for (auto& k : due) std::apply([self](auto&... a) { self->Base::Raise(a...); }, k.args);
  }
  struct Mirroring {
    explicit Mirroring(MirroredEvent& e) : e(e) { ++e.mirroring_; }
    ~Mirroring() { --e.mirroring_; }
    MirroredEvent& e;
  };

  Component* owner_ = nullptr;
  std::deque<Kept> kept_;
  bool delivering_ = false;
  bool keepsEarly_ = true;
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
