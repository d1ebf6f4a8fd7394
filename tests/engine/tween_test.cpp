/*
 * Checks single tweens: easing curves, each kind of target, turning, loops, delays, stopping and
 * finishing, callbacks, and what ends a tween from outside. The tests start tweens through a
 * World's Tweens, tick the world with Advance, and compare values at moments where the result can
 * be worked out by hand. Linear easing is set where plain fractions are wanted; otherwise the
 * default QuadOut puts half time at 0.75 of the way. The last tests cover lifetime: targets,
 * owners, reused slots and whole worlds that go while handles to their tweens remain.
 */
#include "engine/animation/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/material.h"
#include "engine/scene/node.h"

namespace mw {
namespace {

constexpr float kTol = 1e-4f;

// Steps the world in many ticks instead of one jump, so per-frame callbacks run and frame order
// matters. The count is rounded because a division may land just below a whole number.
void Advance(World& w, double seconds, double dt = 0.01) {
  for (long i = std::lround(seconds / dt); i > 0; --i) w.Tick(dt);
}

void ExpectVec(const Vec3& got, const Vec3& want) {
  EXPECT_NEAR(got.x, want.x, kTol);
  EXPECT_NEAR(got.y, want.y, kTol);
  EXPECT_NEAR(got.z, want.z, kTol);
}

// Yaw of a rotation about +Y, in (-180, 180].
float Yaw(const Quat& q) {
  // Turns the +Z axis and reads its heading in the XZ plane, so 90 degrees points along +X and 350
  // reads as -10.
  Vec3 f = q * Vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// The scope is declared after the world, so it is closed before the world is destroyed.
struct TweenTest : ::testing::Test {
  World w;
  World::Scope scope{w};
  Tweens& tw = w.Get<Tweens>();
  Node* n = w.CreateNode("part");
};

TEST(Easing, CurvesAtChosenPoints) {
  struct Case {
    Curve e;
    double at25, at50;
  };
  // Sine easing covers a quarter turn over the whole time, so a quarter of the time is pi/8, or
  // 22.5 degrees.
  const double sin22 = std::sin(std::numbers::pi / 8);
  for (const Case& c :
       {Case{Curve::Linear, 0.25, 0.5}, Case{Curve::QuadIn, 0.0625, 0.25}, Case{Curve::QuadOut, 0.4375, 0.75},
        Case{Curve::QuadInOut, 0.125, 0.5}, Case{Curve::CubicIn, 0.015625, 0.125},
        Case{Curve::CubicOut, 0.578125, 0.875}, Case{Curve::CubicInOut, 0.0625, 0.5},
        Case{Curve::SineIn, 1 - std::cos(std::numbers::pi / 8), 1 - std::sqrt(0.5)},
        Case{Curve::SineOut, sin22, std::sqrt(0.5)}, Case{Curve::SineInOut, (1 - std::sqrt(0.5)) / 2, 0.5}}) {
    SCOPED_TRACE(static_cast<int>(c.e));
    EXPECT_NEAR(Eased(c.e, 0.25), c.at25, 1e-9);
    EXPECT_NEAR(Eased(c.e, 0.5), c.at50, 1e-9);
    // The ends are held to a few units in the last place, not 1e-9, because a finished tween has
    // to land on its target.
    EXPECT_DOUBLE_EQ(Eased(c.e, 0), 0);
    EXPECT_DOUBLE_EQ(Eased(c.e, 1), 1);
  }
}

TEST_F(TweenTest, EveryKindPassesHalfwayAndEndsOnItsTarget) {
  Node* parent = w.CreateNode("parent");
  parent->SetPosition({10, 0, 0});
  // The parent's scale and offset make world and local targets differ: world (12, 2, 0) is local
  // ((12 - 10) / 2, 2 / 2, 0) = (1, 1, 0).
  parent->SetLocalScale({2, 2, 2});
  n->SetParent(parent, false);
  Material mat;
  mat.SetFloat("_Transtion1", 1);
  mat.SetColor("_EmissionColor", {0, 0, 0, 1});
  float f = 0;
  Vec3 v{0};
  Color col;
  // Linear, so halfway is half the change; the default ease is checked on its own below.
  tw.Move(*n, {12, 2, 0}, 1).Easing(Curve::Linear);  // world: local (0,0,0) -> (1,1,0)
  tw.MaterialFloat(mat, "_Transtion1", 0, 1).Easing(Curve::Linear);
  tw.MaterialColor(mat, "_EmissionColor", {0, 1, 1, 1}, 1).Easing(Curve::Linear);
  tw.Value(2.f, 4.f, 1, [&](float x) { f = x; }).Easing(Curve::Linear);
  tw.Value(Vec3(0), Vec3(2, 4, 6), 1, [&](const Vec3& x) { v = x; }).Easing(Curve::Linear);
  tw.Value(Color{1, 0, 0, 0}, Color{0, 0, 1, 1}, 1, [&](const Color& x) { col = x; }).Easing(Curve::Linear);
  Advance(w, 0.5);
  ExpectVec(n->localPosition(), {0.5f, 0.5f, 0});
  EXPECT_NEAR(mat.GetFloat("_Transtion1"), 0.5f, kTol);
  EXPECT_NEAR(mat.GetColor("_EmissionColor").g, 0.5f, kTol);
  EXPECT_NEAR(f, 3, kTol);
  ExpectVec(v, {1, 2, 3});
  EXPECT_NEAR(col.r, 0.5f, kTol);
  EXPECT_NEAR(col.a, 0.5f, kTol);
  Advance(w, 0.5);
  ExpectVec(n->position(), {12, 2, 0});
  EXPECT_FLOAT_EQ(mat.GetFloat("_Transtion1"), 0);
  EXPECT_EQ(mat.GetColor("_EmissionColor"), (Color{0, 1, 1, 1}));
  EXPECT_FLOAT_EQ(f, 4);
  // Finished tweens leave the count without being stopped by hand.
  EXPECT_EQ(tw.activeCount(), 0);

  // Local targets, whole and on one axis, under the scaled parent; scale is local.
  tw.Move(*n, {1, 0, 0}, 1, Coords::Local);
  tw.Scale(*n, {3, 3, 3}, 1);
  Advance(w, 0.5);
  EXPECT_NEAR(n->localPosition().x, 1, kTol);
  // Scale goes from 1 to 3, so 0.75 of the way is 2.5.
  EXPECT_NEAR(n->localScale().x, 1 + 2 * 0.75f, kTol);
  EXPECT_NEAR(n->localPosition().y, 1 - 0.75f, kTol);  // QuadOut: 75% of the way at half time
  Advance(w, 0.5);
  ExpectVec(n->localPosition(), {1, 0, 0});
  // Local X of 1 under the doubled parent at 10 is world 12 again.
  ExpectVec(n->position(), {12, 0, 0});
  ExpectVec(n->localScale(), {3, 3, 3});
}

// Each tween may write just its own axis. One that wrote back the whole vector would undo the
// others' progress, or disturb Z position and X scale, which no tween here touches.
TEST_F(TweenTest, SingleAxisTweensOnOneObjectCompose) {
  n->SetPosition({5, 5, 5});
  n->SetLocalScale({0.96f, 1, 0});
  tw.MoveAxis(*n, Axis::X, 1, 1);
  tw.MoveAxis(*n, Axis::Y, 2, 2);
  tw.ScaleAxis(*n, Axis::Z, 1, 1);
  Advance(w, 1);
  Vec3 p = n->position();
  EXPECT_NEAR(p.x, 1, kTol);
  // Y goes from 5 to 2, so at 0.75 of the way it is 5 - 2.25 = 2.75, while the shorter X move has
  // already ended.
  EXPECT_NEAR(p.y, 5 - 3 * 0.75f, kTol);  // QuadOut at half of its 2 s
  EXPECT_FLOAT_EQ(p.z, 5);
  ExpectVec(n->localScale(), {0.96f, 1, 1});
  Advance(w, 1);
  ExpectVec(n->position(), {1, 2, 5});

  // A local-axis tween leaves the world-space offset of the parent alone.
  Node* parent = w.CreateNode("parent");
  parent->SetPosition({0, 9.7f, 0});
  Node* plate = w.CreateNode("plate", parent);
  tw.MoveAxis(*plate, Axis::Y, 0.0617f, 1, Coords::Local);
  // This target is in world space, but the parent is offset on Y alone, so the local Z comes out
  // the same.
  tw.MoveAxis(*plate, Axis::Z, -0.236f, 1);
  Advance(w, 1);
  ExpectVec(plate->localPosition(), {0, 0.0617f, -0.236f});
  EXPECT_NEAR(plate->position().y, 9.7617f, kTol);
}

TEST_F(TweenTest, TurnsTheShortWayOrThroughTheEulerAnglesGiven) {
  n->SetEulerAngles({0, 350, 0});
  tw.Turn(*n, {0, 10, 0}, 1).Easing(Curve::Linear);
  Advance(w, 0.25);
  // From 350 to 10 the short way is 20 degrees; a quarter of it is 5, which gives 355, read here
  // as -5.
  EXPECT_NEAR(Yaw(n->rotation()), -5, 0.01f);
  Advance(w, 0.25);
  EXPECT_NEAR(Yaw(n->rotation()), 0, 0.01f);  // through 0, not back through 180
  Advance(w, 0.5);
  EXPECT_NEAR(Yaw(n->rotation()), 10, 0.01f);

  // A target of 360 is the orientation 0: the short way does not move; the Euler way turns.
  Node* bar = w.CreateNode("bar");
  Node* wheel = w.CreateNode("wheel");
  tw.Turn(*bar, {0, 360, 0}, 1, Coords::Local).Easing(Curve::Linear);
  tw.Turn(*wheel, {0, 360, 0}, 1, Coords::Local, TurnMode::Euler).Easing(Curve::Linear);
  Advance(w, 0.5);
  EXPECT_LT(Angle(bar->localRotation(), Quat(1, 0, 0, 0)), 0.01f);
  // The sign is dropped because a half turn may read as 180 or -180.
  EXPECT_NEAR(std::abs(Yaw(wheel->localRotation())), 180, 0.01f);
  Advance(w, 0.25);
  // Three quarters of the full turn is 270, read as -90. It also shows that the wheel turns in the
  // positive direction, which the half turn could not.
  EXPECT_NEAR(Yaw(wheel->localRotation()), -90, 0.01f);

  // World and local differ under a turned parent.
  Node* parent = w.CreateNode("parent");
  parent->SetEulerAngles({0, 90, 0});
  Node* nut = w.CreateNode("nut", parent);
  tw.Turn(*nut, {0, 0, 180}, 1);
  Advance(w, 1);
  // Compared in world space: had the target been taken as local, the parent's 90 degree yaw would
  // still be in the result.
  EXPECT_LT(Angle(nut->rotation(), EulerToQuat({0, 0, 180})), 0.01f);
}

TEST_F(TweenTest, LoopModesAtChosenTimes) {
  struct Case {
    LoopMode mode;
    float at025, at125, at225, end;
  };
  // The figures for a move from 0 to 1. At 1.25 s BackAndForth is a quarter of the way down, at
  // 0.75, and at 2.25 s it is rising again; its third loop rises, so it ends at 1. Cumulative adds
  // 1 for each finished loop.
  for (const Case& c :
       {Case{LoopMode::Replay, 0.25f, 0.25f, 0.25f, 1}, Case{LoopMode::BackAndForth, 0.25f, 0.75f, 0.25f, 1},
        Case{LoopMode::Cumulative, 0.25f, 1.25f, 2.25f, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Node* m = w.CreateNode("m");
    int loopsSeen = 0, done = 0;
    TweenHandle t =
        tw.MoveAxis(*m, Axis::X, 1, 1).Easing(Curve::Linear).Repeat(3, c.mode).OnLoop([&] { ++loopsSeen; }).OnDone([&] {
          ++done;
        });
    Advance(w, 0.25);
    EXPECT_NEAR(m->position().x, c.at025, kTol);
    Advance(w, 1);
    EXPECT_NEAR(m->position().x, c.at125, kTol);
    EXPECT_EQ(loopsSeen, 1);
    Advance(w, 1);
    EXPECT_NEAR(m->position().x, c.at225, kTol);
    Advance(w, 0.75);
    EXPECT_NEAR(m->position().x, c.end, kTol);
    // The last loop is reported as well, so three loops give three calls, with OnDone once for the
    // whole tween.
    EXPECT_EQ(loopsSeen, 3);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.active());
  }
}

TEST_F(TweenTest, EndlessBackAndForthRisesForOneSecondAndFallsForOne) {
  TweenHandle t = tw.MoveAxis(*n, Axis::Y, 1, 1).Repeat(-1, LoopMode::BackAndForth);
  for (int i = 0; i < 5; ++i) {
    Advance(w, 0.5);
    EXPECT_NEAR(n->position().y, 0.75f, kTol);  // rising or falling, QuadOut mirrored
    Advance(w, 0.5);
    // Each turn of this loop is one 1 s pass: even ones rise to 1, odd ones fall back to 0.
    EXPECT_NEAR(n->position().y, i % 2 == 0 ? 1 : 0, kTol);
  }
  EXPECT_TRUE(t.playing());
  // Finishing an endless tween ends the loop it is in: here a falling one, so at the start.
  Advance(w, 0.5);
  // Five full passes and a half have run, so the sixth, a falling one, is the pass being ended.
  t.Finish();
  EXPECT_NEAR(n->position().y, 0, kTol);
  EXPECT_FALSE(t.active());
}

TEST_F(TweenTest, DelayHoldsTheStartAndStartValuesAreTakenWhenItEnds) {
  TweenHandle t = tw.MoveAxis(*n, Axis::X, 2, 1).After(0.5).Easing(Curve::Linear);
  Advance(w, 0.3);
  EXPECT_FLOAT_EQ(n->position().x, 0);
  // A tween waiting out its delay already counts as playing.
  EXPECT_TRUE(t.playing());
  n->SetPosition({1, 0, 0});  // moved during the delay: the tween starts from here
  Advance(w, 0.7);
  // 1 s has passed, 0.5 s of it after the delay: halfway from 1 to 2 is 1.5. A start value taken
  // when the tween was made would give 1.
  EXPECT_NEAR(n->position().x, 1.5f, kTol);
  Advance(w, 0.5);
  EXPECT_NEAR(n->position().x, 2, kTol);
}

TEST_F(TweenTest, MadeDuringAFrameItFirstAdvancesInTheNext) {
  struct Starter : Component {
    Routine Go(Tweens& tw, Node& n) {
      // The wait is over on the tenth 0.01 s tick, the last one of the first Advance below.
      co_await Wait(100);
      tw.MoveAxis(n, Axis::X, 1, 0.1).Easing(Curve::Linear);
      // Zero duration: nothing at once, the end at the next advance.
      tw.MoveAxis(n, Axis::Z, 3, 0).OnDone([this] { ++done; });
    }
    int done = 0;
  };
  auto* s = n->AddComponent<Starter>();
  s->Go(tw, *n);
  Advance(w, 0.1);  // the routine ran in this frame's routine phase
  ExpectVec(n->position(), {0, 0, 0});
  EXPECT_EQ(s->done, 0);
  // Five ticks are half of the 0.1 s move, so X is 0.5. Had the tween also advanced in the frame
  // that made it, X would read 0.6.
  Advance(w, 0.05);
  ExpectVec(n->position(), {0.5f, 0, 3});
  EXPECT_EQ(s->done, 1);
  // An endless zero-length tween also plays its one loop and ends.
  TweenHandle z = tw.ScaleAxis(*n, Axis::Y, 4, 0).Repeat(-1);
  w.Tick(0.01);
  EXPECT_FLOAT_EQ(n->localScale().y, 4);
  EXPECT_FALSE(z.active());
}

TEST_F(TweenTest, StopLeavesValuesQuietlyAndFinishJumpsToTheEnd) {
  int stoppedDone = 0, finishedDone = 0, loops = 0;
  Node* m = w.CreateNode("m");
  TweenHandle stopped = tw.MoveAxis(*n, Axis::X, 1, 1).OnDone([&] { ++stoppedDone; });
  TweenHandle finished =
      tw.MoveAxis(*m, Axis::X, 1, 1).Repeat(3, LoopMode::BackAndForth).OnLoop([&] { ++loops; }).OnDone([&] {
        ++finishedDone;
      });
  Advance(w, 0.5);
  stopped.Stop();
  // Finish is called in the first of three loops, yet all three are reported and OnDone runs once
  // before it returns.
  finished.Finish();
  EXPECT_NEAR(n->position().x, 0.75f, kTol);
  EXPECT_FLOAT_EQ(m->position().x, 1);  // three back-and-forth loops end at the target
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(finishedDone, 1);
  Advance(w, 1);
  EXPECT_NEAR(n->position().x, 0.75f, kTol);
  // Stop never calls OnDone, not even once the tween's full second has passed.
  EXPECT_EQ(stoppedDone, 0);
  EXPECT_FALSE(stopped.active());
  EXPECT_FALSE(finished.active());
  finished.Finish();  // again: nothing
  EXPECT_EQ(finishedDone, 1);
}

TEST_F(TweenTest, StopAllAndFinishAllActOnOneTargetAtOnce) {
  Material a, b;
  a.SetColor("_EmissionColor", {0, 0, 0, 1});
  b.SetColor("_EmissionColor", {0, 0, 0, 1});
  int done = 0;
  // The two tweens on this material last 0.25 s and 2 s, so FinishAll has to take each to its own
  // end whatever time it has left.
  tw.MaterialColor(a, "_EmissionColor", {0, 1, 1, 1}, 0.25).OnDone([&] { ++done; });
  tw.MaterialFloat(a, "_Opacity", 0.5f, 2).OnDone([&] { ++done; });
  tw.MaterialColor(b, "_EmissionColor", {0, 1, 1, 1}, 0.25);
  tw.MoveAxis(*n, Axis::Y, 1, 1);
  tw.Scale(*n, Vec3(2), 1);
  EXPECT_EQ(tw.CountOn(a), 2);
  // Finishing one made in this same frame, before its first advance, works too.
  tw.FinishAll(a);
  EXPECT_EQ(a.GetColor("_EmissionColor"), (Color{0, 1, 1, 1}));
  EXPECT_FLOAT_EQ(a.GetFloat("_Opacity"), 0.5f);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(tw.CountOn(a), 0);
  EXPECT_EQ(tw.CountOn(b), 1);
  // Lets the node's tweens move a little first, with Y at about 0.19, so StopAll is seen to hold a
  // value between start and target.
  w.Tick(0.1);
  tw.StopAll(*n);
  EXPECT_EQ(tw.CountOn(*n), 0);
  Vec3 p = n->position();
  Advance(w, 1);
  ExpectVec(n->position(), p);
  // Stopping the node's tweens left this material's tween running to its end.
  EXPECT_EQ(b.GetColor("_EmissionColor"), (Color{0, 1, 1, 1}));
}

TEST_F(TweenTest, CallbacksMayStopFinishOrDestroyAndAThrowEndsOnlyItsTween) {
  int frames = 0;
  TweenHandle counting = tw.MoveAxis(*n, Axis::X, 1, 1).OnFrame([&] { ++frames; });
  TweenHandle self;
  // The callback captures the handle variable by reference, so it finds the handle assigned here
  // by the time the first frame calls it.
  self = tw.MoveAxis(*n, Axis::Y, 1, 1).OnFrame([&] { self.Stop(); });
  Node* doomed = w.CreateNode("doomed");
  // The target goes from inside its own tween's callback, at the end of the first loop; the
  // endless tween must then end too.
  tw.MoveAxis(*doomed, Axis::Z, 1, 1).Repeat(-1).OnLoop([&] { w.DestroyImmediate(doomed); });
  TweenHandle failing = tw.MoveAxis(*n, Axis::Z, 1, 1).OnFrame([] { throw ScriptFailure("boom"); });
  int setterCalls = 0;
  TweenHandle failingSetter = tw.Value(0.f, 1.f, 1, [&](float) {
    ++setterCalls;
    throw ScriptFailure("bad setter");
  });
  Advance(w, 0.1);
  // Ten ticks, ten calls: the tweens that stop or throw beside it cost this one no frame.
  EXPECT_EQ(frames, 10);
  EXPECT_FALSE(self.active());
  EXPECT_FALSE(failing.active());
  EXPECT_FALSE(failingSetter.active());
  // The first throw ends the tween, so its setter is not called on the nine ticks that follow.
  EXPECT_EQ(setterCalls, 1);
  // One failure for the throwing callback and one for the throwing setter, each logged once.
  EXPECT_EQ(w.log().scriptFailures(), 2);
  EXPECT_TRUE(counting.active());
  // Brings the total to 1.1 s, past the 1 s mark where the doomed node is destroyed and the
  // counting tween ends.
  Advance(w, 1);
  EXPECT_EQ(w.Find("doomed"), nullptr);
  EXPECT_EQ(tw.activeCount(), 0);

  // A done callback that starts the next tween: the follow-up starts in the next frame.
  TweenHandle next;
  tw.MoveAxis(*n, Axis::X, 2, 0.5).OnDone([&] { next = tw.MoveAxis(*n, Axis::X, 3, 0.5); });
  Advance(w, 0.5);
  EXPECT_TRUE(next.active());
  // The follow-up was made in the frame that ended the first move, so it has not advanced and X is
  // still exactly 2.
  EXPECT_FLOAT_EQ(n->position().x, 2);
  Advance(w, 0.5);
  EXPECT_NEAR(n->position().x, 3, kTol);
}

// A step object whose routines and tweens end with its sim.
struct Sim : Component {};
struct Step : Lifetime {
  explicit Step(Sim& s) : sim(s.token()) {}
  // Ties whatever is bound to a Step to the Sim as well, so it can end when the Sim goes while the
  // Step itself still exists. The OwnersScope case depends on this.
  const Token* scopeToken() const override { return &sim; }
  Token sim;
};

TEST_F(TweenTest, EndsSilentlyWithItsTargetOrOwner) {
  enum class Gone { TargetNow, TargetAtFrameEnd, OwnerComponent, OwnersScope, MaterialInstance };
  for (Gone gone :
       {Gone::TargetNow, Gone::TargetAtFrameEnd, Gone::OwnerComponent, Gone::OwnersScope, Gone::MaterialInstance}) {
    SCOPED_TRACE(static_cast<int>(gone));
    Node* target = w.CreateNode("target");
    Node* simNode = w.CreateNode("sim");
    Sim* sim = simNode->AddComponent<Sim>();
    auto step = std::make_unique<Step>(*sim);
    Material shared;
    auto instance = Material::InstanceOf(shared);
    int calls = 0;
    auto count = [&] { ++calls; };
    // Both kinds outlast the first half second, so the tween is still running when its target or
    // owner goes.
    TweenHandle t = gone == Gone::MaterialInstance ? tw.MaterialFloat(*instance, "_Opacity", 1, 1)
                                                   : tw.Move(*target, Vec3(1), 1).Repeat(-1);
    t.BindTo(*step).OnDone(count).OnFrame(count).OnLoop(count);
    // A chain bound to the step whose content moves the target.
    TweenHandle held = tw.Chain().Repeat(-1).BindTo(*step);
    held.Then(tw.MoveAxis(*target, Axis::Y, 1, 1));
    Advance(w, 0.5);
    // Taken before anything is destroyed, so a callback fired by the destruction itself would also
    // be caught.
    int seen = calls;
    switch (gone) {
      case Gone::TargetNow:
        w.DestroyImmediate(target);
        break;
      case Gone::TargetAtFrameEnd:
        // The node itself goes at the end of the frame, but its tween must already be inactive at
        // the check below, before another tick.
        w.Destroy(target);
        break;
      case Gone::OwnerComponent:
        step.reset();
        break;
      case Gone::OwnersScope:
        w.DestroyImmediate(simNode);
        break;
      case Gone::MaterialInstance:
        instance.reset();
        break;
    }
    EXPECT_FALSE(t.active());
    Advance(w, 2);
    EXPECT_EQ(calls, seen);
    EXPECT_FALSE(t.active());
    const bool ownerGone = gone == Gone::OwnerComponent || gone == Gone::OwnersScope;
    // The chain is bound to the step and not to the node its content moves, so losing the target
    // does not end it.
    EXPECT_EQ(held.active(), !ownerGone);  // without its owner it ends; without its target it plays on
    held.Stop();
    // Both pointers may be dangling by now, so the world is asked by name first. Clearing what is
    // left also keeps an old "target" or "sim" from being found in the next case.
    if (w.Find("target")) w.DestroyImmediate(target);
    if (w.Find("sim")) w.DestroyImmediate(simNode);
  }
  EXPECT_EQ(w.log().scriptFailures(), 0);
}

TEST(TweenHandle, IsSafeAfterItsTweenEndedItsSlotWasReusedOrItsWorldWent) {
  // Declared outside the block so that the handles outlive the world whose tweens they name.
  TweenHandle old, reused, empty;
  {
    World w;
    World::Scope s(w);
    Tweens& tw = w.Get<Tweens>();
    Node* n = w.CreateNode("n");
    old = tw.MoveAxis(*n, Axis::X, 1, 0.1);
    Advance(w, 0.2);
    EXPECT_FALSE(old.active());
    reused = tw.MoveAxis(*n, Axis::X, 2, 1);  // takes the freed slot
    old.Stop();
    old.Finish();
    // Settings made through the old handle must be dropped. Were they to reach the tween now in
    // its slot, that one would loop without end and carry the failing callback.
    old.Easing(Curve::Linear).Repeat(-1).OnDone([] { FAIL(); });
    EXPECT_TRUE(reused.active());
    EXPECT_FALSE(old == reused);
    EXPECT_FALSE(empty.active());
    empty.Stop();
    reused.Pause();
    EXPECT_TRUE(reused.active());
    // A paused tween is still active but not playing, so the two answers differ here.
    EXPECT_FALSE(reused.playing());
    Advance(w, 0.5);
    // X is still 1, where the first tween left it: the second was paused before its first advance.
    EXPECT_FLOAT_EQ(n->position().x, 1);
    reused.Resume();
    EXPECT_TRUE(reused.playing());
  }
  // With the world destroyed, the handle reports an ended tween: inactive, Stop does nothing, and
  // duration is 0.
  EXPECT_FALSE(reused.active());
  reused.Stop();
  EXPECT_EQ(reused.duration(), 0);
}

}  // namespace
}  // namespace mw
