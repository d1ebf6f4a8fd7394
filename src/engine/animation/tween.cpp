#include "engine/animation/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/render/material.h"
#include "engine/scene/node.h"

namespace mw {

namespace {
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Clock sums drift by a few ulps; a tween due within this many seconds counts as due.
constexpr double kEps = 1e-9;
// A frame far longer than a tiny loop skips the surplus loops' callbacks.
constexpr int kMaxLoopsPerAdvance = 1000;

enum Kind : int { kChain, kMove, kMoveAxis, kScale, kScaleAxis, kTurn, kFloat, kColor, kValue };
enum Place : int { kThen, kWith, kAt, kWait, kCallThen, kCallAt };
}  // namespace

double Eased(Curve e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  constexpr double pi = std::numbers::pi;
  switch (e) {
    case Curve::Linear:
      return t;
    case Curve::QuadIn:
      return t * t;
    case Curve::QuadOut:
      return t * (2 - t);
    case Curve::QuadInOut:
      return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Curve::CubicIn:
      return t * t * t;
    case Curve::CubicOut:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Curve::CubicInOut:
      return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    case Curve::SineIn:
      return 1 - std::cos(t * pi / 2);
    case Curve::SineOut:
      return std::sin(t * pi / 2);
    case Curve::SineInOut:
      return (1 - std::cos(pi * t)) / 2;
  }
  return t;
}

struct TweenRec {
  uint32_t slot = 0, gen = 0;
  bool used = false;
  int kind = kValue;
  // Progress.
  bool ended = false;
  bool started = false;  // start values taken
  bool paused = false;
  bool done = false;  // inside a chain: reached its end in this pass of the chain
  int64_t bornFrame = 0;
  uint32_t parent = kNone;  // the chain holding it
  double pos = 0;           // seconds since its first advance, delay included
  int cycle = 0;            // loops completed
  // Settings.
  double delay = 0, duration = 0;
  int loops = 1;  // -1: endless
  LoopMode mode = LoopMode::Replay;
  Curve ease = Curve::QuadOut;
  // Lifetime.
  const Lifetime* target = nullptr;
  Token targetTok;
  Node* node = nullptr;
  Material* material = nullptr;
  std::vector<Token> owners;
  std::function<void()> onDone, onLoop, onFrame;
  // What moves.
  Coords coords = Coords::World;
  int axis = 0;
  TurnMode turn = TurnMode::Shortest;
  std::string property;
  Vec4 from{0}, to{0};
  Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  // A cumulative chain's next loop: the change to make from wherever the value then is.
  bool shift = false;
  Vec4 shiftBy{0};
  Quat turnBy{1, 0, 0, 0};
  std::function<void(const Vec4&)> set;
  // A chain.
  struct Item {
    int place = kThen;
    uint32_t slot = kNone;  // a tween, or kNone for a call or a pause
    double at = 0;          // kAt, kCallAt: the time; kWait: the pause
    std::function<void()> call;
    double start = 0;
  };
  std::vector<Item> items;
  std::vector<size_t> order;  // items by start time, pauses left out
  bool laidOut = false;
  double chainTime = -1;  // time last shown; below 0 before a pass has begun
};

// ---- handles ----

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
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::Repeat(int loops, LoopMode mode) {
  if (TweenRec* r = rec(); r && !r->ended) {
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->mode = mode;
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::BindTo(const Lifetime& owner) {
  if (TweenRec* r = rec(); r && !r->ended) {
    r->owners.push_back(owner.token());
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
    r->items.push_back({kWait, kNone, std::max(0.0, seconds), {}, 0});
    sys_->Invalidate(*r);
  }
  return *this;
}

TweenHandle& TweenHandle::ThenCall(std::function<void()> fn) {
  if (TweenRec* r = rec(); r && !r->ended) {
    if (r->kind != kChain) throw ScriptFailure("ThenCall on a tween that is not a chain");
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
  if (TweenRec* r = rec(); r && !r->ended) sys_->End(*r);
}

void TweenHandle::Finish() {
  if (TweenRec* r = rec()) sys_->FinishRec(*r);
}

void TweenHandle::Pause() {
  if (TweenRec* r = rec()) r->paused = true;
}

void TweenHandle::Resume() {
  if (TweenRec* r = rec()) r->paused = false;
}

// ---- the system ----

Tweens::Tweens(World& w) : world_(w), alive_(std::make_shared<LifeToken>()) {}

Tweens::~Tweens() { alive_->alive = false; }

TweenRec* Tweens::Rec(uint32_t slot) const {
  return slot < recs_.size() && recs_[slot]->used ? recs_[slot].get() : nullptr;
}

TweenRec* Tweens::Find(uint32_t slot, uint32_t gen) const {
  TweenRec* r = Rec(slot);
  return r && r->gen == gen ? r : nullptr;
}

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

bool Tweens::Alive(const TweenRec& r) const {
  if (r.targetTok && !r.targetTok->alive) return false;
  if (r.node && r.node->destroyed()) return false;
  for (auto& t : r.owners)
    if (!t->alive) return false;
  return true;
}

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

void Tweens::Add(TweenRec& chain, const TweenHandle& t, int place, double at) {
  if (chain.kind != kChain) throw ScriptFailure("only a chain takes tweens");
  if (t.sys_ && t.sys_ != this) throw ScriptFailure("a tween of another world");
  TweenRec* c = t.rec();
  if (!c || c->ended) return;  // an ended tween adds nothing
  if (c->parent != kNone) throw ScriptFailure("the tween is in a chain already");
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

// ---- playing ----

double Tweens::Total(TweenRec& r) {
  if (r.kind == kChain && !r.laidOut) LayOut(r);
  return r.delay + r.duration * std::max(1, r.loops);
}

void Tweens::LayOut(TweenRec& r) {
  double end = 0, last = 0;
  r.order.clear();
  for (size_t i = 0; i < r.items.size(); ++i) {
    auto& it = r.items[i];
    switch (it.place) {
      case kThen:
      case kCallThen:
        it.start = end;
        break;
      case kWith:
        it.start = last;
        break;
      case kAt:
      case kCallAt:
        it.start = it.at;
        break;
      case kWait:
        end += it.at;
        continue;
    }
    last = it.start;
    double length = 0;
    if (TweenRec* c = it.slot == kNone ? nullptr : Rec(it.slot)) length = Total(*c);
    end = std::max(end, it.start + length);
    r.order.push_back(i);
  }
  std::sort(r.order.begin(), r.order.end(), [&](size_t a, size_t b) {
    return r.items[a].start != r.items[b].start ? r.items[a].start < r.items[b].start : a < b;
  });
  r.duration = end;
  r.laidOut = true;
}

void Tweens::Start(TweenRec& r) {
  r.started = true;
  Node* n = r.node;
  const bool world = r.coords == Coords::World;
  switch (r.kind) {
    case kChain:
      LayOut(r);
      break;
    case kMove:
      r.from = Vec4(world ? n->position() : n->localPosition(), 0);
      break;
    case kMoveAxis:
      r.from.x = (world ? n->position() : n->localPosition())[r.axis];
      break;
    case kScale:
      r.from = Vec4(n->localScale(), 0);
      break;
    case kScaleAxis:
      r.from.x = n->localScale()[r.axis];
      break;
    case kTurn:
      r.qFrom = world ? n->rotation() : n->localRotation();
      r.qTo = r.shift ? r.turnBy * r.qFrom : EulerToQuat(Vec3(r.to));
      r.from = Vec4(QuatToEuler(r.qFrom), 0);
      break;
    case kFloat:
      r.from.x = r.material->GetFloat(r.property);
      break;
    case kColor: {
      Color c = r.material->GetColor(r.property);
      r.from = Vec4(c.r, c.g, c.b, c.a);
      break;
    }
    default:
      break;
  }
  if (r.shift && r.kind != kValue) r.to = r.from + r.shiftBy;
  r.shift = false;
}

void Tweens::Apply(TweenRec& r, float e, int cycles) {
  const float k = e + static_cast<float>(cycles);
  const Vec4 v = r.from + (r.to - r.from) * k;
  Node* n = r.node;
  const bool world = r.coords == Coords::World;
  switch (r.kind) {
    case kMove:
      if (world)
        n->SetPosition(Vec3(v));
      else
        n->SetLocalPosition(Vec3(v));
      break;
    case kMoveAxis: {
      Vec3 p = world ? n->position() : n->localPosition();
      p[r.axis] = v.x;
      if (world)
        n->SetPosition(p);
      else
        n->SetLocalPosition(p);
      break;
    }
    case kScale:
      n->SetLocalScale(Vec3(v));
      break;
    case kScaleAxis: {
      Vec3 s = n->localScale();
      s[r.axis] = v.x;
      n->SetLocalScale(s);
      break;
    }
    case kTurn: {
      Quat q;
      if (r.turn == TurnMode::Shortest) {
        q = glm::slerp(r.qFrom, r.qTo, e);
        if (cycles) {
          Quat d = r.qTo * glm::inverse(r.qFrom);
          q = glm::angleAxis(glm::angle(d) * static_cast<float>(cycles), glm::axis(d)) * q;
        }
      } else {
        q = EulerToQuat(Vec3(v));
      }
      if (world)
        n->SetRotation(q);
      else
        n->SetLocalRotation(q);
      break;
    }
    case kFloat:
      r.material->SetFloat(r.property, v.x);
      break;
    case kColor:
      r.material->SetColor(r.property, {v.x, v.y, v.z, v.w});
      break;
    case kValue:
      if (r.set) {
        try {
          r.set(v);
        } catch (const std::exception& x) {
          world_.log().ScriptFailure("tween setter", x.what());
          End(r);
        }
      }
      break;
    default:
      break;
  }
}

// Shows loop `cycle` at fraction `frac` of its way.
void Tweens::Render(TweenRec& r, int cycle, double frac) {
  frac = std::clamp(frac, 0.0, 1.0);
  if (r.mode == LoopMode::BackAndForth && cycle % 2 == 1) frac = 1 - frac;
  const double e = Eased(r.ease, frac);
  if (r.kind == kChain)
    RenderChain(r, e * r.duration);
  else
    Apply(r, static_cast<float>(e), r.mode == LoopMode::Cumulative ? cycle : 0);
}

void Tweens::RenderChain(TweenRec& r, double t) {
  if (!r.laidOut) LayOut(r);
  const double old = r.chainTime;
  r.chainTime = t;
  // Callbacks may add items or lay the chain out again; indices stay valid as items only grow.
  if (t >= old) {
    for (size_t k = 0; k < r.order.size(); ++k) {
      const size_t i = r.order[k];
      const double start = r.items[i].start;
      if (start > t + kEps) break;
      const uint32_t slot = r.items[i].slot;
      if (slot == kNone) {
        if (start > old && !Fire(r, r.items[i].call)) return;
        continue;
      }
      TweenRec* c = Rec(slot);
      if (!c || c->ended) continue;
      if (!Alive(*c)) {
        End(*c);
        continue;
      }
      Seek(*c, t - start);
      if (r.ended) return;
    }
  } else {
    // Backwards, later items first, so that the earliest start value of a property wins.
    for (size_t k = r.order.size(); k-- > 0;) {
      if (k >= r.order.size()) continue;
      const size_t i = r.order[k];
      TweenRec* c = r.items[i].slot == kNone ? nullptr : Rec(r.items[i].slot);
      if (!c || c->ended || !c->started) continue;
      if (!Alive(*c)) {
        End(*c);
        continue;
      }
      Seek(*c, std::max(0.0, t - r.items[i].start));
      if (r.ended) return;
    }
  }
}

// Before a chain's next loop. Replayed, its contents go back to their start values; cumulative,
// each goes on from where the value then is, by the change it made in the last loop.
void Tweens::NextLoop(TweenRec& r) {
  if (r.mode == LoopMode::Replay) RenderChain(r, 0);
  r.chainTime = -1;
  if (r.mode != LoopMode::Cumulative) return;
  for (auto& it : r.items) {
    TweenRec* c = it.slot == kNone ? nullptr : Rec(it.slot);
    if (!c || c->ended || !c->started) continue;
    if (c->kind == kChain) {
      NextLoop(*c);
    } else if (c->kind == kValue) {
      const Vec4 d = c->to - c->from;
      c->from += d;
      c->to += d;
    } else {
      c->shift = true;
      c->shiftBy = c->to - c->from;
      c->turnBy = c->qTo * glm::inverse(c->qFrom);
    }
    c->started = false;
    c->pos = 0;
    c->cycle = 0;
    c->done = false;
  }
}

void Tweens::Seek(TweenRec& r, double p) {
  const bool nested = r.parent != kNone;
  const bool back = p < r.pos;
  r.pos = p;
  // Only a chain playing backwards moves its contents back, and only those it has begun.
  if (back ? !r.started : (r.done || p + kEps < r.delay)) return;
  if (!r.started) Start(r);
  if (r.kind == kChain && !r.laidOut) LayOut(r);
  const double D = r.duration;
  const int loops = r.loops < 0 && nested ? 1 : r.loops;
  const double q = std::max(0.0, p - r.delay);
  if (back) {
    int c = 0;
    double frac = q > kEps ? 1 : 0;
    if (D > 0) {
      c = std::clamp(static_cast<int>(std::floor(q / D + kEps)), 0, std::max(0, loops - 1));
      frac = q - c * D < kEps ? 0 : (q - c * D) / D;
    }
    r.cycle = c;
    r.done = false;
    Render(r, c, frac);  // no callbacks on the way back
    return;
  }
  // A zero-length tween plays its one loop at once, whatever its loop count.
  const int last = D > 0 ? loops : 1;
  const int64_t c = D > 0 ? static_cast<int64_t>(std::floor(q / D + kEps)) : 1;
  const bool finished = last > 0 && c >= last;
  const int64_t target = finished ? last : c;
  if (target - r.cycle > kMaxLoopsPerAdvance) r.cycle = static_cast<int>(target - kMaxLoopsPerAdvance);
  while (r.cycle < target) {
    Render(r, r.cycle, 1.0);
    if (r.ended) return;
    const bool final = finished && r.cycle + 1 == target;
    if (final && !Fire(r, r.onFrame)) return;
    ++r.cycle;
    if (!Fire(r, r.onLoop)) return;
    if (!final && r.kind == kChain && r.mode != LoopMode::BackAndForth) {
      NextLoop(r);
      if (r.ended) return;
    }
  }
  if (finished) {
    if (nested) {
      r.done = true;
      Fire(r, r.onDone);
    } else {
      auto done = r.onDone;
      End(r);
      Fire(r, done);
    }
    return;
  }
  // Just past a loop's start counts as its start, so loop ends show their exact values.
  const double into = q - r.cycle * D;
  Render(r, r.cycle, into < kEps ? 0 : into / D);
  if (!r.ended) Fire(r, r.onFrame);
}

void Tweens::FinishRec(TweenRec& r) {
  if (r.ended) return;
  if (!Alive(r)) return End(r);
  // An endless tween ends with the loop it is in.
  if (r.loops < 0) r.loops = (r.started ? r.cycle : 0) + 1;
  const double end = Total(r);
  const bool nested = r.parent != kNone;
  Seek(r, std::max(end, r.pos));
  if (nested && !r.ended) End(r);  // the chain no longer plays it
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
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && r->target == &target) End(*r);
}

void Tweens::FinishAll(const Lifetime& target) {
  std::vector<std::pair<uint32_t, uint32_t>> due;
  for (uint32_t slot : top_)
    if (TweenRec* r = Rec(slot); r && !r->ended && r->parent == kNone && r->target == &target)
      due.emplace_back(slot, r->gen);
  // Each finish may fire callbacks that change the list.
  for (auto [slot, gen] : due)
    if (TweenRec* r = Find(slot, gen)) FinishRec(*r);
}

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
