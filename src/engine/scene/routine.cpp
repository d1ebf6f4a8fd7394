#include "engine/scene/routine.h"

#include "engine/scene/world.h"

namespace mw {

Routine::promise_type::promise_type() : world(World::CurrentOrNull()) {}

namespace {
std::string Describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  p.done = true;
  if (p.continuation) return p.continuation;
  if (p.error && p.world) p.world->log().ScriptFailure("routine", Describe(p.error));
  if (p.detached) h.destroy();
  return std::noop_coroutine();
}

void Routine::Release() {
  if (!h_) return;
  auto& p = h_.promise();
  // Done, or awaited by a frame that is itself being destroyed: the frame goes now.
  // Otherwise the routine runs on by itself and frees itself when it ends.
  if (p.done || p.continuation)
    h_.destroy();
  else
    p.detached = true;
  h_ = {};
}

void Routine::await_suspend(std::coroutine_handle<> h) {
  auto& p = h_.promise();
  p.continuation = h;
  p.parent = &Handle::from_address(h.address()).promise();
}

void Routine::await_resume() {
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

void WaitMs::await_suspend(std::coroutine_handle<> h) const {
  World& w = World::Current();
  w.ScheduleResume(h, w.timeUs() + ms * 1000);
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { World::Current().ScheduleNextFrame(h); }

// Resumes a suspended routine, or ends it when something it is bound to has gone.
void World::Resume(std::coroutine_handle<> raw) {
  auto h = Routine::Handle::from_address(raw.address());
  // The outermost routine of the chain decides: a chain dies as one.
  Routine::promise_type* top = &h.promise();
  bool alive = top->Alive();
  while (top->parent) {
    top = top->parent;
    alive = alive && top->Alive();
  }
  if (alive) {
    h.resume();
    return;
  }
  DestroyChain(raw);
}

// Frees a suspended chain from its outermost routine, which frees the routines it awaits.
// A chain still held by a Routine value is left suspended; its holder frees it.
void World::DestroyChain(std::coroutine_handle<> raw) {
  auto h = Routine::Handle::from_address(raw.address());
  Routine::promise_type* top = &h.promise();
  while (top->parent) top = top->parent;
  if (top->detached) Routine::Handle::from_promise(*top).destroy();
}

}  // namespace mw
