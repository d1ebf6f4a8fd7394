/*
 * Checks the events of an internal step sequencer by recording them as text in the order they are
 * heard. The listener is attached before Initialize, because that call can already raise the first
 * enter or even the end. A table varies the values and the number of completions, and a second
 * test completes a step from inside its own enter handler.
 */
#include "core/internal_steps.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"

namespace mw {
namespace {

// Listens to a sequencer and writes what it hears.
struct Listener : Lifetime {
  std::vector<std::string> heard;
  void Enter(InternalStepsHandler&, const EnterStepArgs& a) {
    heard.push_back(fmt::format("enter {} {}", a.EnteredStepIndex, a.PreviousStepIndex));
  }
  void Complete(InternalStepsHandler&, const CompleteStepArgs& a) {
    heard.push_back(fmt::format("complete {}", a.CompletedStepIndex));
  }
  void End() { heard.push_back("end"); }
  void Attach(InternalStepsHandler& h) {
    h.EnterStepEvent.Add(this, &Listener::Enter);
    h.CompleteStepEvent.Add(this, &Listener::Complete);
    h.AllInternalStepsCompleteEvent.Add(this, &Listener::End);
  }
};

TEST(InternalSteps, Sequences) {
  Log::SetDefaultEcho(false);
  struct Case {
    const char* name;
    std::vector<int> values;
    int completions;
    std::vector<std::string> heard;
    // Expected count of the sequencer's own log line. It matches the number of "end" entries in
    // heard, so {-1, 0} completed twice expects 2.
    int allCompleteLogs;
  };
  std::vector<Case> cases = {
      {"none and three, given in declaration order",
       {-1, 0, 1, 2},
       3,
       {"enter 0 -1", "complete 0", "enter 1 0", "complete 1", "enter 2 1", "complete 2", "end"},
       1},
      {"none and one", {-1, 0}, 1, {"enter 0 -1", "complete 0", "end"}, 1},
      {"only none", {-1}, 0, {}, 0},
      {"empty", {}, 0, {}, 0},
      {"one value that is not none ends at once", {0}, 0, {"end"}, 1},
      {"two completions of one internal step advance twice",
       {-1, 0, 1, 2},
       2,
       {"enter 0 -1", "complete 0", "enter 1 0", "complete 1", "enter 2 1"},
       0},
      {"a completion after the end raises past the end",
       {-1, 0},
       2,
       {"enter 0 -1", "complete 0", "end", "complete 1", "end"},
       2},
  };
  for (auto& c : cases) {
    // A fresh world for each case keeps the log count from carrying over.
    World w;
    World::Scope s(w);
    InternalStepsHandler h;
    Listener l;
    l.Attach(h);
    h.Initialize(c.values);
    for (int i = 0; i < c.completions; ++i) h.CompleteInternalStep();
    EXPECT_EQ(l.heard, c.heard) << c.name;
    EXPECT_EQ(w.log().Count("AllInternalstepcomplete"), c.allCompleteLogs) << c.name;
  }
}

TEST(InternalSteps, CompletionComesBeforeTheNextEnterInsideOneCall) {
  World w;
  World::Scope s(w);
  InternalStepsHandler h;
  Listener l;
  l.Attach(h);
  // A step that completes inside its own enter handler enters the next from inside it.
  h.EnterStepEvent.Add(&l, [&](InternalStepsHandler& hh, const EnterStepArgs& a) {
    if (a.EnteredStepIndex == 0) hh.CompleteInternalStep();
  });
  // The listener was added first, so it notes "enter 0 -1" before the second handler completes
  // step 0. That handler acts on index 0 alone, so the nesting stops at step 1 and no end is
  // heard.
  h.Initialize({-1, 0, 1});
  EXPECT_EQ(l.heard, (std::vector<std::string>{"enter 0 -1", "complete 0", "enter 1 0"}));
}

}  // namespace
}  // namespace mw
