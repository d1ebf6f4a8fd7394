/*
 * Runs tween chains on a World's clock and checks where their items fall in time, how whole chains
 * repeat, and how they finish, stop or refuse an item. The fixture supplies a world, its Tweens
 * and one node; Advance ticks the world in small steps, and Note makes callbacks that append a
 * label and the world time to a shared trace. Values are thus checked at chosen moments, and
 * callbacks by order and time together. Where no easing is set, the figures follow QuadOut, which
 * is 0.75 of the way at half time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/tween.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"

namespace mw {
namespace {

constexpr float kTol = 1e-4f;
const Color kCyan{0, 1, 1, 1};

// Rounding the tick count keeps a quotient that lands just under a whole number from losing a
// tick: 0.5 s at 0.01 gives 50.
void Advance(World& w, double seconds, double dt = 0.01) {
  for (long i = std::lround(seconds / dt); i > 0; --i) w.Tick(dt);
}

struct ChainTest : ::testing::Test {
  World w;
  World::Scope scope{w};
  Tweens& tw = w.Get<Tweens>();
  Node* n = w.CreateNode("part");
  std::vector<std::string> trace;
  // The label is copied into the callback, which runs long after this returns. Time is read when
  // it runs and written in hundredths of a second, so "call 100" means 1 s.
  std::function<void()> Note(std::string what) {
    return [this, what] { trace.push_back(what + " " + std::to_string(std::lround(w.time() * 100))); };
  }
};

TEST_F(ChainTest, ThenWithAtWaitsAndCallsPlaceTheirItems) {
  auto lin = [](TweenHandle t) { return t.Easing(Curve::Linear); };
  TweenHandle c = tw.Chain();
  c.Then(lin(tw.MoveAxis(*n, Axis::X, 1, 1)))            // 0 to 1
      .With(lin(tw.MoveAxis(*n, Axis::Y, 1, 0.5)))       // with the item added last: 0 to 0.5
      .ThenCall(Note("call"))                            // at 1
      .ThenWait(0.5)                                     // the chain now ends at 1.5
      .Then(lin(tw.MoveAxis(*n, Axis::X, 3, 1)))         // 1.5 to 2.5, from where X then is
      .At(0.25, lin(tw.ScaleAxis(*n, Axis::Z, 2, 0.5)))  // 0.25 to 0.75
      .With(lin(tw.MoveAxis(*n, Axis::Z, 5, 0.25)))      // with the inserted one: 0.25 to 0.5
      .CallAt(2, Note("at"))
      .OnDone(Note("done"));
  // 1 s of X, the 0.5 s wait and 1 s of X again; the items put in at 0.25 and the call at 2 end
  // earlier and add nothing.
  EXPECT_DOUBLE_EQ(c.duration(), 2.5);
  EXPECT_EQ(tw.activeCount(), 1);  // its contents are the chain's
  Advance(w, 0.5);
  EXPECT_NEAR(n->position().x, 0.5f, kTol);
  EXPECT_NEAR(n->position().y, 1, kTol);
  EXPECT_NEAR(n->position().z, 5, kTol);
  // Z scale runs from 1 to 2 between 0.25 and 0.75, so it is halfway here.
  EXPECT_NEAR(n->localScale().z, 1.5f, kTol);
  Advance(w, 0.75);
  EXPECT_NEAR(n->position().x, 1, kTol);  // in the pause
  EXPECT_NEAR(n->localScale().z, 2, kTol);
  Advance(w, 0.75);
  // 2 s is halfway through the second X move, which started from 1: 1 + (3 - 1) / 2 = 2.
  EXPECT_NEAR(n->position().x, 2, kTol);
  Advance(w, 0.5);
  EXPECT_NEAR(n->position().x, 3, kTol);
  EXPECT_EQ(trace, (std::vector<std::string>{"call 100", "at 200", "done 250"}));
  EXPECT_FALSE(c.active());
}

// The highlighter's pulse: every material from its own colour to cyan, all together, back and
// forth without end.
TEST_F(ChainTest, EndlessBackAndForthPulseRisesInOneSecondAndFallsInOne) {
  Material a, b;
  const Color ownA{0, 0, 0, 1}, ownB{0.2f, 0, 0, 1};
  TweenHandle pulse = tw.Chain().Repeat(-1, LoopMode::BackAndForth).OnLoop(Note("loop"));
  for (auto [m, own] : {std::pair{&a, ownA}, std::pair{&b, ownB}}) {
    m->SetColor("_EmissionColor", own);
    // With on the still empty chain starts at 0, and the second material joins it there, so one
    // pass lasts 1 s and not 2.
    pulse.With(tw.MaterialColor(*m, "_EmissionColor", kCyan, 1));
  }
  for (int second = 0; second < 4; ++second) {
    const bool rising = second % 2 == 0;
    Advance(w, 0.5);
    EXPECT_NEAR(a.GetColor("_EmissionColor").g, 0.75f, kTol);  // QuadOut, mirrored on the way down
    // Red goes from 0.2 to 0, so at 0.75 of the way a quarter of it is left: 0.05.
    EXPECT_NEAR(b.GetColor("_EmissionColor").r, 0.2f * 0.25f, kTol);
    Advance(w, 0.5);
    // Compared exactly: at the end of a pass the colour must be the end value itself, with no
    // error gathered over 100 ticks.
    EXPECT_EQ(a.GetColor("_EmissionColor"), rising ? kCyan : ownA);
    EXPECT_EQ(b.GetColor("_EmissionColor"), rising ? kCyan : ownB);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"loop 100", "loop 200", "loop 300", "loop 400"}));
  // Stops partway up the fifth pass, where green is about 0.51, so a jump to either end would
  // show.
  Advance(w, 0.3);
  const Color held = a.GetColor("_EmissionColor");
  pulse.Stop();
  Advance(w, 1);
  EXPECT_EQ(a.GetColor("_EmissionColor"), held);
  EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(ChainTest, ReplayRewindsEachLoopAndCumulativeGoesOn) {
  for (LoopMode mode : {LoopMode::Replay, LoopMode::Cumulative}) {
    SCOPED_TRACE(static_cast<int>(mode));
    trace.clear();
    // The earlier mode leaves X at its final value; both modes must start from 0 for the figures
    // below to hold.
    n->SetPosition({0, 0, 0});
    TweenHandle c = tw.Chain().Repeat(2, mode);
    c.Then(tw.MoveAxis(*n, Axis::X, 1, 1).Easing(Curve::Linear))
        .Then(tw.MoveAxis(*n, Axis::X, 2, 1).Easing(Curve::Linear))
        .ThenCall(Note("end of pass"));
    Advance(w, 1.5);
    EXPECT_NEAR(n->position().x, 1.5f, kTol);
    Advance(w, 1);
    // 2.5 s is 0.5 s into the second pass. Replay starts it again from 0, giving 0.5; Cumulative
    // adds the 2 gained by the first pass, giving 2.5.
    EXPECT_NEAR(n->position().x, mode == LoopMode::Replay ? 0.5f : 2.5f, kTol);
    Advance(w, 1.5);
    EXPECT_NEAR(n->position().x, mode == LoopMode::Replay ? 2 : 4, kTol);
    EXPECT_FALSE(c.active());
    // World time runs on from one mode to the next, so the expected stamps count from this chain's
    // start, 4 s ago.
    const long t0 = std::lround(w.time() * 100) - 400;
    EXPECT_EQ(trace, (std::vector<std::string>{"end of pass " + std::to_string(t0 + 200),
                                               "end of pass " + std::to_string(t0 + 400)}));
  }
}

TEST_F(ChainTest, FinishPlaysToTheEndAndStopEndsQuietly) {
  Node* m = w.CreateNode("m");
  TweenHandle inner;
  auto build = [&](Node& target) {
    TweenHandle c = tw.Chain().OnDone(Note("chain done " + target.name()));
    inner = tw.MoveAxis(target, Axis::Y, 2, 1).OnDone(Note("inner done " + target.name()));
    c.Then(tw.MoveAxis(target, Axis::X, 1, 1)).ThenCall(Note("call " + target.name())).Then(inner);
    return c;
  };
  TweenHandle finished = build(*n);
  // The next build overwrites inner, so the first chain's handle is saved here.
  TweenHandle finishedInner = inner;
  TweenHandle stopped = build(*m);
  Advance(w, 0.5);
  finished.Finish();
  stopped.Stop();
  // Finish runs the outstanding callbacks in chain order, all stamped 50, even for the Y move that
  // had not begun. The stopped chain adds no entry.
  EXPECT_EQ(trace, (std::vector<std::string>{"call part 50", "inner done part 50", "chain done part 50"}));
  EXPECT_NEAR(n->position().x, 1, kTol);
  EXPECT_NEAR(n->position().y, 2, kTol);
  EXPECT_FALSE(finished.active());
  EXPECT_FALSE(finishedInner.active());  // contents end with their chain
  EXPECT_FALSE(inner.active());
  const Vec3 p = m->position();
  // Longer than the 2 s the stopped chain would have lasted, so anything still playing would move
  // m or add to the trace.
  Advance(w, 3);
  EXPECT_EQ(m->position(), p);
  EXPECT_EQ(trace.size(), 3u);

  // Stopping one tween inside a running chain leaves the rest playing.
  TweenHandle c = tw.Chain();
  TweenHandle x = tw.MoveAxis(*m, Axis::X, 5, 1), y = tw.MoveAxis(*m, Axis::Y, 5, 1);
  c.Then(x).With(y);
  Advance(w, 0.5);
  x.Stop();
  const float xAt = m->position().x;
  Advance(w, 0.5);
  EXPECT_FLOAT_EQ(m->position().x, xAt);
  EXPECT_NEAR(m->position().y, 5, kTol);
}

TEST_F(ChainTest, MisuseIsAScriptFailureAndEndedTweensAddNothing) {
  TweenHandle c = tw.Chain(), other = tw.Chain();
  TweenHandle t = tw.MoveAxis(*n, Axis::X, 1, 1);
  // A plain tween cannot take items; only a chain can.
  EXPECT_THROW(t.Then(tw.MoveAxis(*n, Axis::Y, 1, 1)), ScriptFailure);
  EXPECT_THROW(t.ThenWait(1), ScriptFailure);
  c.Then(t);
  // A tween belongs to one chain at most, and c already has this one.
  EXPECT_THROW(other.Then(t), ScriptFailure);
  EXPECT_THROW(c.With(c), ScriptFailure);
  other.Then(c);
  EXPECT_THROW(c.Then(other), ScriptFailure);  // would hold itself
  TweenHandle ended = tw.MoveAxis(*n, Axis::Z, 1, 1);
  ended.Stop();
  TweenHandle lone = tw.Chain();
  lone.Then(ended);
  EXPECT_DOUBLE_EQ(lone.duration(), 0);
  // Just the 1 s of c, which holds t: the refused additions left no time behind.
  EXPECT_DOUBLE_EQ(other.duration(), 1);
  World elsewhere;
  // A chain made by another world's Tweens cannot be taken in here.
  TweenHandle foreign = elsewhere.Get<Tweens>().Chain();
  EXPECT_THROW(c.Then(foreign), ScriptFailure);
}

}  // namespace
}  // namespace mw
