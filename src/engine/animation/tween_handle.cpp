// Tween handles: settings, chain building and control, each a no-op once the tween has ended.
#include <algorithm>

#include "engine/animation/tween.h"
#include "engine/animation/tween_rec.h"

namespace mw {

using namespace tween;

// The system's token is checked before `sys_` is followed, as the handle may outlive the system.
// An ended tween is still returned until it is freed.
TweenRec* TweenHandle::rec() const {
  if (!sys_ || !sysAlive_ || !sysAlive_->alive) return nullptr;
  return sys_->Find(slot_, gen_);
}

bool TweenHandle::active() const {
  TweenRec* r = rec();
  return r && !r->ended && sys_->Alive(*r);
}

bool TweenHandle::playing() const { return active() && !rec()->paused; }

double TweenHandle::duration() const {
  TweenRec* r = rec();
  if (!r) return 0;
  // Items may have been added since the last layout, so the length is worked out on demand.
  if (r->kind == kChain && !r->laidOut) sys_->LayOut(*r);
  return r->duration;
}

double TweenHandle::elapsed() const {
  TweenRec* r = rec();
  return r ? r->pos : 0;
}

TweenHandle& TweenHandle::Easing(Curve e) {
  if (TweenRec* r = rec(); r && !r->ended) r->ease = e;
  return *this;
}

TweenHandle& TweenHandle::After(double seconds) {
  if (TweenRec* r = rec(); r && !r->ended) {
    r->delay = std::max(0.0, seconds);
    // The delay is part of the length that a chain above counts for this tween.
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::Repeat(int loops, LoopMode mode) {
  if (TweenRec* r = rec(); r && !r->ended) {
    // Repeat(0) plays one loop; Repeat(-3) is stored as -1, endless.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->mode = mode;
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::BindTo(const Lifetime& owner) {
  if (TweenRec* r = rec(); r && !r->ended) {
    r->owners.push_back(owner.token());
    // The scope is pushed as one more owner, so whichever token dies first ends the tween.
    if (const Token* scope = owner.scopeToken()) r->owners.push_back(*scope);
  }
  return *this;
}

TweenHandle& TweenHandle::OnDone(std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) r->onDone = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnLoop(std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) r->onLoop = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnFrame(std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) r->onFrame = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::Then(const TweenHandle& t) {
  if (TweenRec* r = rec(); r && !r->ended) sys_->Add(*r, t, kThen, 0);
  return *this;
}

TweenHandle& TweenHandle::With(const TweenHandle& t) {
  if (TweenRec* r = rec(); r && !r->ended) sys_->Add(*r, t, kWith, 0);
  return *this;
}

TweenHandle& TweenHandle::At(double seconds, const TweenHandle& t) {
  if (TweenRec* r = rec(); r && !r->ended) sys_->Add(*r, t, kAt, std::max(0.0, seconds));
  return *this;
}

TweenHandle& TweenHandle::ThenWait(double seconds) {
  if (TweenRec* r = rec(); r && !r->ended) {
    if (r->kind != kChain) throw ScriptFailure("ThenWait on a tween that is not a chain");
    // A wait has no slot and only moves the chain's end on. After a 1 s tween and a 0.5 s wait,
    // Then starts at 1.5 s, but With still starts at 0, beside the tween.
    r->items.push_back({kWait, kNone, std::max(0.0, seconds), {}, 0});
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::ThenCall(std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) {
    if (r->kind != kChain) throw ScriptFailure("ThenCall on a tween that is not a chain");
    // A call takes no time, but a With added after it starts at the call.
    r->items.push_back({kCallThen, kNone, 0, std::move(fn), 0});
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::CallAt(double seconds, std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) {
    if (r->kind != kChain) throw ScriptFailure("CallAt on a tween that is not a chain");
    r->items.push_back({kCallAt, kNone, std::max(0.0, seconds), std::move(fn), 0});
    sys_->Invalidate(*r);
  }
  return *this;
}

void TweenHandle::Stop() {
  // Inside a chain the stopped tween keeps its place in the layout, so later items do not move up.
  if (TweenRec* r = rec(); r && !r->ended) sys_->End(*r);
}

void TweenHandle::Finish() {
  if (TweenRec* r = rec()) sys_->FinishRec(*r);
}

void TweenHandle::Pause() {
  // Of the code that advances tweens only Animate looks at `paused`, and it passes over tweens
  // inside chains, so the flag would hold nothing there.
  if (TweenRec* r = rec(); r && r->parent == kNone) r->paused = true;
}

void TweenHandle::Resume() {
  if (TweenRec* r = rec()) r->paused = false;
}

}  // namespace mw
