/*
 * Checks the step engine from the start of a sim to its end by comparing log lines. A sim and a
 * step manager share one node, and the steps, which the manager makes from class names, log each
 * enter, completion and exit. Since all of this goes to the one world log, the tests can check the
 * order of nested calls as well as the result. Further tests cover bad step lists, a sim destroyed
 * in the middle of a wait, and who may start a sim alone or in a shared session.
 */
#include <gtest/gtest.h>

#include "core/step_manager.h"
#include "engine/scene/world.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw {
namespace {

// A sim whose steps write what they do into the world's log.
class TraceSim : public SimScript {
  MW_TYPE(TraceSim, SimScript)
};
// Gives ForeignStep a sim type that TraceSim does not satisfy.
class OtherSim : public SimScript {
  MW_TYPE(OtherSim, SimScript)
};

// Intro waits 100 ms; Act completes inside its own enter; Outro completes and goes on.
class TraceStep : public StepScript<TraceSim> {
  MW_TYPE(TraceStep, StepScriptBase)
  MW_INTERNAL_STEPS(Intro, Act, Outro)
  void OnEnter() override {
    StepScript::OnEnter();
    Say("enter");
    // Comes last because it enters the first internal step within the call. Made earlier, it would
    // log "in 0 from -1" ahead of "enter".
    InitializeInternalSteps();
  }
  void OnExit() override {
    Say("exit");
    StepScript::OnExit();
  }
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override {
    Say(fmt::format("in {} from {}", a.EnteredStepIndex, a.PreviousStepIndex));
    // Starts the routine without waiting for it. It runs to its first wait inside this call, so
    // Act, which has no wait, completes and enters Outro before this handler returns.
    Run(a.EnteredStepIndex);
  }
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override {
    Say(fmt::format("done {}", a.CompletedStepIndex));
  }
  Routine Run(int s) {
    switch (s) {
      case Intro:
        co_await Wait(100);
        CompleteInternalStep();
        break;
      case Act:
        CompleteInternalStep();
        break;
      case Outro:
        co_await Wait(50);
        // Completes the last internal step, so the whole step exits and the next one is entered
        // before this call returns. The line after it is therefore logged once the next step is
        // already waiting.
        CompleteInternalStep();
        Say("after last");
        co_await Wait(1000);
        // Still logged a second after the step has exited, because leaving a step does not end its
        // routines; destroying the sim does.
        Say("late");
        break;
    }
  }
  void Say(const std::string& s) { log().Info(fmt::format("{}: {}", stepindex, s)); }
  // A scene-bound handler.
  void Poke() { Say("poked"); }
  MW_ACTION(Poke)
};

// A step that needs another sim class.
class ForeignStep : public StepScript<OtherSim> {
  MW_TYPE(ForeignStep, StepScriptBase)
  MW_INTERNAL_STEPS(Only)
  bool hasSim() const { return static_cast<bool>(sim); }
};

// Builds a world with one sim and its step manager. The pointers refer to objects in that world,
// and root, sim and manager must not be used once the root is destroyed.
struct Rig {
  World world;
  Node* root;
  TraceSim* sim;
  StepManager* manager;
  std::vector<std::string> trace;
  explicit Rig(std::vector<std::string> steps, int initial = 0, bool automatic = true) {
    World::Scope s(world);
    root = world.CreateNode("Sim");
    // Stays inactive until the manager has its sim, step names and start index, because activation
    // is what sets it to work on them.
    root->SetActive(false);
    sim = root->AddComponent<TraceSim>();
    manager = root->AddComponent<StepManager>();
    manager->_sim = sim;
    manager->_steps = std::move(steps);
    manager->initialStepindex = initial;
    manager->StartAutomatically = automatic;
    root->SetActive(true);
    // Added after activation, which is early enough because TraceStep needs at least 150 ms to
    // complete. The lambdas capture this, so a Rig must stay where it was built.
    sim->OnSimStepComplete.Add(nullptr, [this](int k) { world.log().Info(fmt::format("sim step {}", k)); });
    sim->SimCompleted.Add(nullptr, [this] { world.log().Info("sim completed"); });
  }
  void Run(double seconds) {
    // Drops any part of a tick: 0.05 gives 5 ticks of 10 ms, and 0.057 gives 5 as well.
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) world.Tick(0.01);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& l : world.log().lines()) out.push_back(l.text);
    return out;
  }
};

TEST(StepEngine, OneStepChangeRunsOnOneCallStack) {
  Log::SetDefaultEcho(false);
  Rig r({"TraceStep", "TraceStep"});
  // Each step takes about 150 ms, so the second ends near 0.3 s and its "late" line comes a second
  // after that. Three seconds cover it all.
  r.Run(3);
  std::vector<std::string> want = {
      "0: enter", "0: in 0 from -1", "0: done 0", "0: in 1 from 0", "0: done 1", "0: in 2 from 1",
      // the last completion ends the step, starts the next and runs it to its first wait
      "0: done 2", "AllInternalstepcomplete", "0: exit", "StepComplete", "sim step 0", "1: enter", "1: in 0 from -1",
      // only then does the finished step's routine go on
      "0: after last", "1: done 0", "1: in 1 from 0", "1: done 1", "1: in 2 from 1", "1: done 2",
      "AllInternalstepcomplete", "1: exit", "StepComplete", "sim completed", "All Steps Completed", "1: after last",
      "0: late", "1: late"};
  EXPECT_EQ(r.Lines(), want);
}

TEST(StepEngine, InitialIndexEmptySlotsAndRange) {
  Log::SetDefaultEcho(false);
  {
    // Starts at index 2 of 4. Step 2 reports "sim step 2", while step 3 is the last and ends the
    // sim instead.
    Rig r({"TraceStep", "TraceStep", "TraceStep", "TraceStep"}, 2);
    r.Run(3);
    EXPECT_EQ(r.world.log().Count("sim step 2"), 1);
    EXPECT_EQ(r.world.log().Count("sim step 3"), 0);  // never the last index
    EXPECT_EQ(r.world.log().Count("0: enter"), 0);
    EXPECT_TRUE(r.world.log().Contains("All Steps Completed"));
  }
  {
    // An unknown name in the middle stops the run there: step 0 completes, but step 2 is not
    // entered and the sim does not count as completed.
    Rig r({"TraceStep", "NoSuchStep", "TraceStep"});
    r.Run(3);
    EXPECT_TRUE(r.world.log().Contains("no step class named 'NoSuchStep'"));
    EXPECT_TRUE(r.world.log().Contains("sim step 0"));
    EXPECT_FALSE(r.world.log().Contains("sim completed"));
    EXPECT_EQ(r.world.log().Count("2: enter"), 0);
  }
  {
    Rig r({"TraceStep"}, 5);
    r.Run(1);
    EXPECT_TRUE(r.world.log().Contains("step index 5 out of range (0 to 0)"));
  }
  {
    Rig r({"TraceStep", ""});
    r.Run(1);
    EXPECT_EQ(r.manager->GetStepCount(), 0);
  }
}

TEST(StepEngine, WaitsForSimStartedAndIgnoresASecondStart) {
  Log::SetDefaultEcho(false);
  Rig r({"TraceStep"}, 0, false);
  r.Run(1);
  EXPECT_FALSE(r.world.log().Contains("0: enter"));
  {
    // The scope opened in the Rig's constructor has ended, so a direct call into the sim opens its
    // own.
    World::Scope s(r.world);
    r.sim->StartSim();
  }
  // Leaves step 0 inside its first 100 ms wait, where a restart would show as a second "0: enter".
  r.Run(0.05);
  {
    World::Scope s(r.world);
    r.sim->SimStarted.Raise();  // the remote start after the local one
  }
  r.Run(3);
  EXPECT_EQ(r.world.log().Count("0: enter"), 1);
  EXPECT_EQ(r.world.log().Count("sim completed"), 1);
}

TEST(StepEngine, AStepOfAnotherSimClassIsATypeError) {
  Log::SetDefaultEcho(false);
  Rig r({"ForeignStep"});
  // No tick is needed, since the type is checked while the Rig is being built.
  EXPECT_TRUE(r.world.log().Contains("invalid type: step ForeignStep needs a sim of type OtherSim, not TraceSim"));
  EXPECT_FALSE(static_cast<ForeignStep*>(r.manager->step(0))->hasSim());
}

TEST(StepEngine, DestroyingTheSimInAnyWaitEndsItsRoutines) {
  Log::SetDefaultEcho(false);
  // The times fall in different waits: Intro of step 0, its Outro, Intro of step 1 while step 0
  // waits to log "late", and finally the two long waits after both steps have ended.
  for (double at : {0.05, 0.12, 0.2, 0.6}) {
    Rig r({"TraceStep", "TraceStep"});
    r.Run(at);
    r.world.Destroy(r.root);
    r.Run(3);
    EXPECT_EQ(r.world.log().scriptFailures(), 0) << at;
    EXPECT_FALSE(r.world.log().Contains("0: late")) << at;
    EXPECT_EQ(r.world.pendingRoutines(), 0u) << at;
  }
}

// Records the remote calls a device sends.
struct FakeTransport : RemoteTransport {
  explicit FakeTransport(std::vector<std::string>& sent) : sent(sent) {}
  std::vector<std::string>& sent;
  void SendCall(SharedObjectView& v, const Node&, const std::string& call, RemoteTarget, bool buffered,
                const YAML::Node&) override {
    // Also logs the call, so that its place among the other lines can be checked. World::Current()
    // needs a World::Scope to be open.
    World::Current().log().Info("sent " + call);
    sent.push_back(call);
  }
};

TEST(StartSim, SoloTrainerAndTrainee) {
  Log::SetDefaultEcho(false);
  struct Case {
    bool session, multiplayer;
    e_UserRole role;
    std::vector<std::string> lines;
  };
  // Without multiplayer a trainee starts the sim just as a solo user does. With it, the trainer
  // starts locally before the call is sent, and a trainee's own request goes no further than its
  // first line.
  std::vector<Case> cases = {
      {false, false, e_UserRole::None, {"OnStartSim", "StartSim", "started"}},
      {true, false, e_UserRole::trainee, {"OnStartSim", "StartSim", "started"}},
      {true, true, e_UserRole::trainer, {"OnStartSim", "started", "sent StartSimRPC", "StartSim"}},
      {true, true, e_UserRole::trainee, {"OnStartSim"}},
  };
  for (auto& c : cases) {
    World w;
    World::Scope s(w);
    std::vector<std::string> sent;
    w.Attach<RemoteTransport>(std::make_unique<FakeTransport>(sent));
    if (c.session) {
      auto* p = w.CreateNode("Session")->AddComponent<Platform>();
      p->multiplayerEnabled = c.multiplayer;
      p->userRole.Set(c.role);
    }
    Node* n = w.CreateNode("Sim");
    n->AddComponent<SharedObjectView>();
    auto* sim = n->AddComponent<TraceSim>();
    auto* start = n->AddComponent<StartSim>();
    start->_sim = sim;
    sim->SimStarted.Add(nullptr, [&] { w.log().Info("started"); });
    // Drops what the setup logged, so the comparison begins with OnSimStart.
    w.log().Clear();
    start->OnSimStart();
    std::vector<std::string> got;
    for (auto& l : w.log().lines()) got.push_back(l.text);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(StartSim, RemoteStartRaisesSimStartedOnly) {
  Log::SetDefaultEcho(false);
  World w;
  World::Scope s(w);
  Node* n = w.CreateNode("Sim");
  auto* view = n->AddComponent<SharedObjectView>();
  auto* sim = n->AddComponent<TraceSim>();
  int started = 0;
  sim->SimStarted.Add(nullptr, [&] { ++started; });
  // Plays the part of a call arriving from another device. The node has no StartSim component, so
  // the sim itself has to answer it.
  EXPECT_TRUE(view->Receive("StartSimRPC"));
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace mw

// The rigs give steps as strings, so a step class must be registered to be found by its name. The
// names are written in full because these lines stand outside the namespace.
MW_REGISTER(mw::TraceSim)
MW_REGISTER(mw::OtherSim)
MW_REGISTER(mw::TraceStep)
MW_REGISTER(mw::ForeignStep)
