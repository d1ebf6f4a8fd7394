/*
 * Switches components on and off with their hooks, and keeps the world's list of named timed
 * calls. SetEnabled runs creation, enabling and start queueing in that order, while the Invoke
 * family forwards to World's timer methods. Cancelling only flags a timer; RunTimers fires what is
 * due and then erases flagged timers and those whose owner's token is dead.
 */
#include "engine/scene/component.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace mw {

Component::~Component() = default;

World& Component::world() const { return node_->world(); }
const std::string& Component::name() const { return node_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy() && !destroying_; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World& w = world();
  if (on && node_->activeInHierarchy() && !destroying_) {
    // Creation can be delayed until the first enable on an active node. The flag is set before the
    // hook so that a nested SetEnabled cannot run it twice.
    if (!created_) {
      created_ = true;
      w.Guard("creation hook", [this] { OnCreate(); });
    }
    // Tested again because OnCreate may itself have called SetEnabled.
    if (!live_ && enabled_) {
      w.ComponentLive(this, true);
      w.Guard("enable hook", [this] { OnEnable(); });
      if (!started_) w.QueueStart(this);
    }
  } else if (!on && live_) {
    w.ComponentLive(this, false);
    w.Guard("disable hook", [this] { OnDisable(); });
  }
}

void Component::Invoke(const std::string& name, std::function<void()> fn, double delaySeconds) {
  world().AddTimer(this, name, std::move(fn), delaySeconds, 0);
}
void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, double firstDelay, double rate) {
  world().AddTimer(this, name, std::move(fn), firstDelay, rate);
}
void Component::CancelInvoke(const std::string& name) { world().CancelTimers(this, &name); }
void Component::CancelInvoke() { world().CancelTimers(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return world().HasTimer(this, name); }

void World::AddTimer(Component* c, std::string name, std::function<void()> fn, double first, double rate) {
  auto t = std::make_unique<Timer>();
  t->owner = c;
  t->tok = c->token();
  t->name = std::move(name);
  t->fn = std::move(fn);
  // World time is in microseconds: a delay of 0.25 adds 250000, and a negative delay counts as
  // zero.
  t->due = timeUs_ + static_cast<int64_t>(std::max(0.0, first) * 1e6);
  // A rate at or below zero repeats once a frame rather than spinning.
  t->rateUs = rate > 0 ? static_cast<int64_t>(rate * 1e6) : (rate == 0 ? 0 : 1);
  if (rate < 0) t->rateUs = 1;
  t->seq = seq_++;
  timers_.push_back(std::move(t));
}

void World::CancelTimers(const Component* c, const std::string* name) {
  for (auto& t : timers_)
    if (t->owner == c && (!name || t->name == *name)) t->cancelled = true;
}

bool World::HasTimer(const Component* c, const std::string& name) const {
  for (auto& t : timers_)
    if (t->owner == c && t->name == name && !t->cancelled && t->tok->alive) return true;
  return false;
}

void World::RunTimers() {
  if (timers_.empty()) return;
  // Due timers fire in order of due time; each repeating timer fires at most once a frame.
  std::vector<Timer*> due;
  for (auto& t : timers_)
    if (!t->cancelled && t->tok->alive && t->due <= timeUs_) due.push_back(t.get());
  std::sort(due.begin(), due.end(),
            [](Timer* a, Timer* b) { return a->due != b->due ? a->due < b->due : a->seq < b->seq; });
  // An earlier call in this pass may cancel a later timer or end its owner, so both are checked
  // again.
  for (Timer* t : due) {
    if (t->cancelled || !t->tok->alive) continue;
    // A zero interval fires once. Otherwise missed periods are skipped: due at 1.0 s, every 0.5 s,
    // at time 2.2 s gives one call and a new due time of 2.5 s.
    if (t->rateUs == 0)
      t->cancelled = true;
    else
      while (t->due <= timeUs_) t->due += t->rateUs;
    auto fn = t->fn;  // the call may cancel or add timers
    Guard("timed call", fn);
  }
  // Erasing waits until here because `due` holds raw pointers into the list.
  std::erase_if(timers_, [](auto& t) { return t->cancelled || !t->tok->alive; });
}

}  // namespace mw
