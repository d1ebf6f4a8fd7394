// How tweens play: start values, loops, chains, and what each kind writes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/animation/tween.h"
#include "engine/animation/tween_rec.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"

namespace mw {

using namespace tween;

// Each curve runs from 0 at t = 0 to 1 at t = 1. QuadInOut at 0.75 gives 1 - 0.5 * 0.5 / 2 =
// 0.875.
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

// The length as a chain sees it, with one delay in front of all loops: delay 0.5, duration 2 and 3
// loops give 6.5. An endless tween counts as one loop, so it cannot stretch a chain forever.
double Tweens::Total(TweenRec& r) {
  if (r.kind == kChain && !r.laidOut) LayOut(r);
  return r.delay + r.duration * std::max(1, r.loops);
}

// `end` is where the next Then goes, `last` where a With goes. Then(1 s), With(2 s), Then(1 s)
// start at 0, 0 and 2 and give a duration of 3. `order` lists indices by start time, while `items`
// keeps the order of adding, on which these rules depend.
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
  // After a cumulative chain loop the target is set anew from the value just read: a move by 3
  // that now stands at 5 goes to 8. Value tweens were already moved on in NextLoop.
  if (r.shift && r.kind != kValue) r.to = r.from + r.shiftBy;
  r.shift = false;
}

// `cycles` is above 0 only in cumulative loops and adds whole changes: going from 2 to 5, cycle 2
// at e = 0.5 gives k = 2.5 and the value 9.5.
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
        // Slerp covers one loop's turn; the loops before it are added as a turn about the same
        // axis. At 90 degrees a loop, cycle 2 at its half stands at 2 * 90 + 45 = 225.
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
  // Reversed before easing, so the way back retraces the same curve.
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
        // Fires when the chain's time passes the call: going from 0.9 to 1.1 fires one at 1.0, and
        // the next advance, from 1.1, does not.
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
  // Lies below every start time, so calls at 0 fire again and the next render counts as forwards.
  r.chainTime = -1;
  if (r.mode != LoopMode::Cumulative) return;
  for (auto& it : r.items) {
    TweenRec* c = it.slot == kNone ? nullptr : Rec(it.slot);
    if (!c || c->ended || !c->started) continue;
    if (c->kind == kChain) {
      NextLoop(*c);
    } else if (c->kind == kValue) {
      // No object holds the value, so the range itself moves on: 0 to 5 becomes 5 to 10.
      const Vec4 d = c->to - c->from;
      c->from += d;
      c->to += d;
    } else {
      c->shift = true;
      c->shiftBy = c->to - c->from;
      c->turnBy = c->qTo * glm::inverse(c->qFrom);
    }
    // Makes Seek call Start again in the next loop. If `pos` kept its old value, the first step of
    // that loop would look like a move backwards.
    c->started = false;
    c->pos = 0;
    c->cycle = 0;
    c->done = false;
  }
}

// Moves a tween to time `p`, delay included, firing the callbacks passed on the way forwards.
// Animate and FinishRec call it for whole tweens; RenderChain calls it for a chain's contents, in
// either direction.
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
      // The very end belongs to the last loop: with D = 2 and 3 loops, q = 6 gives 3, which is
      // clamped to 2 and shown at frac 1.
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
  // The number of loops completed by now; `kEps` lets a sum that falls a rounding error short
  // still count.
  const int64_t c = D > 0 ? static_cast<int64_t>(std::floor(q / D + kEps)) : 1;
  const bool finished = last > 0 && c >= last;
  const int64_t target = finished ? last : c;
  if (target - r.cycle > kMaxLoopsPerAdvance) r.cycle = static_cast<int>(target - kMaxLoopsPerAdvance);
  // Each loop passed is shown at its exact end. With D = 1, a step from 0.5 to 2.5 ends loops 0
  // and 1 here, and the render below shows loop 2 at 0.5.
  while (r.cycle < target) {
    Render(r, r.cycle, 1.0);
    if (r.ended) return;
    const bool final = finished && r.cycle + 1 == target;
    // The render after this loop is not reached once the tween is finished, so onFrame fires here
    // instead.
    if (final && !Fire(r, r.onFrame)) return;
    // Counted before onLoop runs, so a Finish called from it does not play this loop again.
    ++r.cycle;
    if (!Fire(r, r.onLoop)) return;
    if (!final && r.kind == kChain && r.mode != LoopMode::BackAndForth) {
      NextLoop(r);
      if (r.ended) return;
    }
  }
  if (finished) {
    if (nested) {
      // Done but not ended, because the chain may still play it backwards or in another loop.
      r.done = true;
      Fire(r, r.onDone);
    } else {
      auto done = r.onDone;
      // Ended before onDone runs, so the handle already reads as inactive there and a Stop or
      // Finish on it does nothing.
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
  // The max keeps Seek from taking this for a move backwards. A tween outside a chain is ended by
  // Seek itself, a nested one only by the line below.
  Seek(r, std::max(end, r.pos));
  if (nested && !r.ended) End(r);  // the chain no longer plays it
}

}  // namespace mw
