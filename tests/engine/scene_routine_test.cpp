/*
 * Tests coroutine routines that wait on the world's clock. Counter's routines write to a trace as
 * they pass each wait, and the tests tick the world by hand and compare the trace. Between them
 * they cover resuming, awaiting a child, and the ways a routine ends early: its owner or world is
 * destroyed, it fails, or its slot stops it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/world.h"

using namespace mw;

namespace {

// The trace pointer has no default and must be set before Run, Child or Parent starts. Wait counts
// milliseconds and WaitSeconds seconds, so Run's second wait ends at 100 + 250 = 350 ms.
struct Counter : Component {
  std::vector<std::string>* trace;
  Routine Run(int id) {
    trace->push_back("start " + std::to_string(id));
    co_await Wait(100);
    trace->push_back("after 100 " + std::to_string(id));
    co_await WaitSeconds(0.25);
    trace->push_back("after 350 " + std::to_string(id));
  }
  Routine Child() {
    co_await Wait(50);
    trace->push_back("child done");
  }
  Routine Parent() {
    co_await Child();
    trace->push_back("parent resumed");
  }
  Routine Fails() {
    co_await Wait(10);
    // Using an empty Ref is what makes this routine fail, 10 ms after its start.
    Ref<Node> none;
    none->SetActive(false);
  }
};

void Advance(World& w, double seconds, double dt = 0.01) {
  // Rounds the tick count, so a quotient just under a whole number does not lose a tick.
  for (long i = 0, n = std::lround(seconds / dt); i < n; ++i) w.Tick(dt);
}

}  // namespace

TEST(Routine, RunsEagerlyAndResumesOnTheWorldClock) {
  World w;
  World::Scope s(w);
  std::vector<std::string> trace;
  auto* c = w.CreateNode("a")->AddComponent<Counter>();
  c->trace = &trace;
  c->Run(1);
  EXPECT_EQ(trace, std::vector<std::string>{"start 1"});
  Advance(w, 0.09);
  EXPECT_EQ(trace.size(), 1u);
  Advance(w, 0.02);
  EXPECT_EQ(trace.back(), "after 100 1");
  Advance(w, 0.26);
  EXPECT_EQ(trace.back(), "after 350 1");
  EXPECT_EQ(w.pendingRoutines(), 0u);
}

TEST(Routine, AwaitedChildResumesParentAndZeroWaitDoesNotSuspend) {
  World w;
  World::Scope s(w);
  std::vector<std::string> trace;
  auto* c = w.CreateNode("a")->AddComponent<Counter>();
  c->trace = &trace;
  c->Parent();
  Advance(w, 0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"child done", "parent resumed"}));
  bool after = false;
  // Takes parameters instead of captures: the closure is a temporary, while parameters are copied
  // into the coroutine's frame.
  [](bool* f, Counter& self) -> Routine {
    co_await Wait(0);
    *f = true;
  }(&after, *c);
  EXPECT_TRUE(after);
}

TEST(Routine, DiesWithItsOwner) {
  World w;
  World::Scope s(w);
  std::vector<std::string> trace;
  auto* n = w.CreateNode("a");
  auto* c = n->AddComponent<Counter>();
  c->trace = &trace;
  c->Run(1);
  c->Parent();
  // Both routines are suspended here, one of them inside an awaited child; neither may trace again
  // or count as a failure.
  w.Destroy(n);
  Advance(w, 1);
  EXPECT_EQ(trace, std::vector<std::string>{"start 1"});
  EXPECT_EQ(w.pendingRoutines(), 0u);
  EXPECT_EQ(w.log().scriptFailures(), 0);
}

TEST(Routine, AFailureEndsOnlyThatRoutineAndIsLogged) {
  World w;
  World::Scope s(w);
  std::vector<std::string> trace;
  auto* c = w.CreateNode("a")->AddComponent<Counter>();
  c->trace = &trace;
  c->Fails();
  c->Run(2);
  Advance(w, 0.5);
  EXPECT_EQ(w.log().scriptFailures(), 1);
  EXPECT_EQ(trace.back(), "after 350 2");
}

TEST(Routine, DestroyedWorldFreesSuspendedFrames) {
  std::vector<std::string> trace;
  {
    World w;
    World::Scope s(w);
    auto* c = w.CreateNode("a")->AddComponent<Counter>();
    c->trace = &trace;
    c->Run(1);
    c->Parent();
  }
  EXPECT_EQ(trace.size(), 1u);  // and the sanitizer sees no leak
}

TEST(Routine, ASlotStopsTheRoutineItHolds) {
  World w;
  World::Scope s(w);
  std::vector<std::string> trace;
  auto* c = w.CreateNode("a")->AddComponent<Counter>();
  c->trace = &trace;
  RoutineSlot slot;
  slot.Start(c->Run(1));
  Advance(w, 0.15);
  // The argument is evaluated first, so "start 2" is traced before the slot ends run 1, which was
  // still waiting for its 350 ms mark.
  slot.Start(c->Run(2));  // ends run 1
  Advance(w, 0.5);
  slot.Start(c->Run(3));
  slot.Stop();
  Advance(w, 0.5);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"start 1", "after 100 1", "start 2", "after 100 2", "after 350 2", "start 3"}));
  EXPECT_EQ(w.pendingRoutines(), 0u);
}
