// The world's tween table: making tweens, advancing them each frame, acting on all of one target.
#include "engine/animation/tween.h"

#include <algorithm>

#include "engine/animation/tween_rec.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"

namespace mw {

using namespace tween;

Tweens::Tweens(World& w) : world_(w), alive_(std::make_shared<LifeToken>()) {}

// Handles share this token, so one that outlives the system sees it dead and does not follow
// `sys_`.
Tweens::~Tweens() { alive_->alive = false; }

// Ended tweens are still found here until Animate frees them, so `ended` has to be checked where
// it matters. Records sit behind unique_ptr, so a TweenRec reference stays good when a callback
// makes tweens and `recs_` grows.
TweenRec* Tweens::Rec(uint32_t slot) const {
  return slot < recs_.size() && recs_[slot]->used ? recs_[slot].get() : nullptr;
}

// The generation goes up when a slot is freed, so a handle to the slot's earlier tween finds
// nothing.
TweenRec* Tweens::Find(uint32_t slot, uint32_t gen) const {
  TweenRec* r = Rec(slot);
  return r && r->gen == gen ? r : nullptr;
}

// Takes a freed slot before growing the table; Free has already reset that record, so only what
// differs from the defaults is set. The new tween is listed in `top_` and leaves it if a chain
// takes it.
TweenRec& Tweens::Make(int kind, const Lifetime* target, double seconds) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(recs_.size());
    recs_.push_back(std::make_unique<TweenRec>());
    recs_.back()->slot = slot;
  }
  TweenRec& r = *recs_[slot];
  r.used = true;
  r.kind = kind;
  r.duration = std::max(0.0, seconds);
  r.bornFrame = world_.frame();
  if (target) {
    r.target = target;
    r.targetTok = target->token();
  }
  top_.push_back(slot);
  return r;
}

TweenHandle Tweens::HandleOf(const TweenRec& r) {
  TweenHandle t;
  t.sys_ = this;
  t.sysAlive_ = alive_;
  t.slot_ = r.slot;
  t.gen_ = r.gen;
  return t;
}

// Resets the record but carries over its slot and a raised generation. The contents' slots are
// copied out first because the reset clears `items`; then each is freed in turn, nested chains
// included.
void Tweens::Free(uint32_t slot) {
  TweenRec& r = *recs_[slot];
  std::vector<uint32_t> inside;
  for (auto& it : r.items)
    if (it.slot != kNone) inside.push_back(it.slot);
  const uint32_t gen = r.gen + 1;
  r = TweenRec{};  // lets go of callbacks and what they hold
  r.slot = slot;
  r.gen = gen;
  free_.push_back(slot);
  for (uint32_t s : inside)
    if (Rec(s)) Free(s);
}

// One dead owner is enough. A value tween or a chain has no target, so only its owners count.
bool Tweens::Alive(const TweenRec& r) const {
  if (r.targetTok && !r.targetTok->alive) return false;
  if (r.node && r.node->destroyed()) return false;
  for (auto& t : r.owners)
    if (!t->alive) return false;
  return true;
}

// Returns whether the tween is still going; Seek and RenderChain stop working on it when it is
// not.
bool Tweens::Fire(TweenRec& r, const std::function<void()>& fn) {
  if (fn) {
    auto call = fn;  // the callback may replace itself
    try {
      call();
    } catch (const std::exception& e) {
      world_.log().ScriptFailure("tween callback", e.what());
      if (!r.ended) End(r);
    }
    // The callback may have destroyed the target or an owner.
    if (!r.ended && !Alive(r)) End(r);
  }
  return !r.ended;
}

// Only marks the tween and its contents. Animate frees the records later, so code further up the
// call stack can still use its reference after a callback has ended the tween.
void Tweens::End(TweenRec& r) {
  r.ended = true;
  for (auto& it : r.items)
    if (TweenRec* c = it.slot == kNone ? nullptr : Rec(it.slot); c && !c->ended) End(*c);
}

// ---- making tweens ----

TweenHandle Tweens::Move(Node& n, const Vec3& to, double seconds, Coords c) {
  TweenRec& r = Make(kMove, &n, seconds);
  r.node = &n;
  r.coords = c;
  r.to = Vec4(to, 0);
  return HandleOf(r);
}

TweenHandle Tweens::MoveAxis(Node& n, Axis a, float to, double seconds, Coords c) {
  TweenRec& r = Make(kMoveAxis, &n, seconds);
  r.node = &n;
  r.coords = c;
  r.axis = static_cast<int>(a);
  r.to.x = to;
  return HandleOf(r);
}

TweenHandle Tweens::Scale(Node& n, const Vec3& to, double seconds) {
  TweenRec& r = Make(kScale, &n, seconds);
  r.node = &n;
  r.to = Vec4(to, 0);
  return HandleOf(r);
}

TweenHandle Tweens::ScaleAxis(Node& n, Axis a, float to, double seconds) {
  TweenRec& r = Make(kScaleAxis, &n, seconds);
  r.node = &n;
  r.axis = static_cast<int>(a);
  r.to.x = to;
  return HandleOf(r);
}

TweenHandle Tweens::Turn(Node& n, const Vec3& euler, double seconds, Coords c, TurnMode m) {
  TweenRec& r = Make(kTurn, &n, seconds);
  r.node = &n;
  r.coords = c;
  r.turn = m;
  r.to = Vec4(euler, 0);
  return HandleOf(r);
}

TweenHandle Tweens::MaterialFloat(Material& m, std::string property, float to, double seconds) {
  TweenRec& r = Make(kFloat, &m, seconds);
  r.material = &m;
  r.property = std::move(property);
  r.to.x = to;
  return HandleOf(r);
}

TweenHandle Tweens::MaterialColor(Material& m, std::string property, const Color& to, double seconds) {
  TweenRec& r = Make(kColor, &m, seconds);
  r.material = &m;
  r.property = std::move(property);
  r.to = Vec4(to.r, to.g, to.b, to.a);
  return HandleOf(r);
}

TweenHandle Tweens::Value(float from, float to, double seconds, std::function<void(float)> set) {
  TweenRec& r = Make(kValue, nullptr, seconds);
  r.from.x = from;
  r.to.x = to;
  // Records hold Vec4 values, so the setter is wrapped to pick out its part. An empty `set` throws
  // when the wrapper calls it, which Apply logs before ending the tween.
  r.set = [set = std::move(set)](const Vec4& v) { set(v.x); };
  return HandleOf(r);
}

TweenHandle Tweens::Value(const Vec3& from, const Vec3& to, double seconds, std::function<void(const Vec3&)> set) {
  TweenRec& r = Make(kValue, nullptr, seconds);
  r.from = Vec4(from, 0);
  r.to = Vec4(to, 0);
  r.set = [set = std::move(set)](const Vec4& v) { set(Vec3(v)); };
  return HandleOf(r);
}

TweenHandle Tweens::Value(const Color& from, const Color& to, double seconds, std::function<void(const Color&)> set) {
  TweenRec& r = Make(kValue, nullptr, seconds);
  r.from = Vec4(from.r, from.g, from.b, from.a);
  r.to = Vec4(to.r, to.g, to.b, to.a);
  r.set = [set = std::move(set)](const Vec4& v) { set(Color{v.x, v.y, v.z, v.w}); };
  return HandleOf(r);
}

TweenHandle Tweens::Chain() {
  TweenRec& r = Make(kChain, nullptr, 0);
  r.ease = Curve::Linear;
  return HandleOf(r);
}

// A tween that has already run starts over inside the chain: its progress is cleared and Start
// will run again. Its entry in `top_` stays until Animate drops it, and is passed over meanwhile
// because `parent` is set.
void Tweens::Add(TweenRec& chain, const TweenHandle& t, int place, double at) {
  if (chain.kind != kChain) throw ScriptFailure("only a chain takes tweens");
  if (t.sys_ && t.sys_ != this) throw ScriptFailure("a tween of another world");
  TweenRec* c = t.rec();
  if (!c || c->ended) return;  // an ended tween adds nothing
  if (c->parent != kNone) throw ScriptFailure("the tween is in a chain already");
  // Walks from the chain up to its outermost parent. With B inside A, adding A to B reaches A and
  // throws; without this, Invalidate and LayOut would never end.
  for (TweenRec* a = &chain; a; a = a->parent == kNone ? nullptr : Rec(a->parent))
    if (a == c) throw ScriptFailure("a chain cannot hold itself");
  c->parent = chain.slot;
  c->pos = 0;
  c->cycle = 0;
  c->started = false;
  c->done = false;
  chain.items.push_back({place, c->slot, at, {}, 0});
  Invalidate(chain);
}

// A change of a tween's length moves what comes after it in every chain above it.
void Tweens::Invalidate(TweenRec& r) {
  for (TweenRec* a = &r; a; a = a->parent == kNone ? nullptr : Rec(a->parent)) a->laidOut = false;
}

void Tweens::Animate(double dt) {
  const int64_t frame = world_.frame();
  // Tweens made in this frame wait for the next; those made by callbacks below too.
  const size_t n = top_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenRec* r = Rec(top_[i]);
    if (!r || r->ended || r->parent != kNone || r->paused || r->bornFrame == frame) continue;
    if (!Alive(*r)) {
      End(*r);
      continue;
    }
    Seek(*r, r->pos + dt);
  }
  // Ended tweens go, each chain with its contents; tweens put in chains leave this list.
  size_t j = 0;
  for (size_t i = 0; i < top_.size(); ++i) {
    const uint32_t slot = top_[i];
    TweenRec* r = Rec(slot);
    // A tween freed along with its chain has no record here, though its slot may still be listed.
    if (!r || r->parent != kNone) continue;
    if (r->ended) {
      Free(slot);
      continue;
    }
    top_[j++] = slot;
  }
  top_.resize(j);
}

void Tweens::StopAll(const Lifetime& target) {
  // Chains and value tweens are made without a target, so they are not matched. End fires no
  // callbacks, so `top_` cannot change under the loop.
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && r->target == &target) End(*r);
}

void Tweens::FinishAll(const Lifetime& target) {
  // Slots are kept with their generation, so one freed and reused in the meantime is not finished
  // by mistake.
  std::vector<std::pair<uint32_t, uint32_t>> due;
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && r->target == &target)
      due.emplace_back(slot, r->gen);
  // Each finish may fire callbacks that change the list.
  for (auto [slot, gen] : due)
    if (TweenRec* r = Find(slot, gen)) FinishRec(*r);
}

// Alive is asked too, because a tween whose target died may not be marked ended until the next
// Animate.
int Tweens::CountOn(const Lifetime& target) const {
  int count = 0;
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && r->target == &target && Alive(*r)) ++count;
  return count;
}

int Tweens::activeCount() const {
  int count = 0;
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && Alive(*r)) ++count;
  return count;
}

void Tweens::Shutdown() {
  top_.clear();
  free_.clear();
  recs_.clear();
}

}  // namespace mw
