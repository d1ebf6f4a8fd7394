/*
 * Loads the "trace" scene from the fixture directory, raises the event on its start control, ticks
 * the world and judges the run by which log lines appear and in what order. YamlSim keeps the
 * world and the load operation together, so each test gets a fresh scene. Nothing runs until Press
 * is called; after that only Run moves time on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/step_manager.h"
#include "engine/content/scene_event.h"
#include "engine/content/scene_loader.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

// A control that content wires to the start of the sim.
class PressButton : public Component {
  MW_TYPE(PressButton, Component)
  SceneEvent<> pressed;
  MW_FIELD(pressed)
};

std::filesystem::path SimFixtures() { return std::filesystem::path(MW_SOURCE_DIR) / "tests/fixtures/sims"; }

struct YamlSim {
  World w;
  std::shared_ptr<LoadOperation> op;
  YamlSim() {
    Log::SetDefaultEcho(false);
    op = SceneLoader(SimFixtures()).Load(w, "trace");
  }
  void Press() {
    World::Scope s(w);
    w.Find("Start")->GetComponent<PressButton>()->pressed.Raise();
  }
  void Run(double seconds) {
    // Rounds to whole 10 ms frames, so floating-point error in the product cannot drop a tick:
    // 0.13 s is 13 ticks.
    for (int i = 0; i < std::lround(seconds * 100); ++i) w.Tick(0.01);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& l : w.log().lines()) out.push_back(l.text);
    return out;
  }
};

TEST(YamlSim, RunsItsStepsToSimCompletedInOneCallStackOrder) {
  YamlSim s;
  ASSERT_TRUE(s.op->ok()) << ::testing::PrintToString(s.op->errors());
  auto* sim = s.w.Find("Sim")->GetComponent<SimScript>();
  ASSERT_TRUE(sim->audioManager);
  EXPECT_EQ(sim->audioManager->sfxChime->assetName, "chime");
  int completed = 0;
  sim->SimCompleted.Add(nullptr, [&] { ++completed; });
  s.Run(0.5);
  EXPECT_FALSE(s.w.log().Contains("0: enter"));  // waits for the start control
  s.Press();
  s.Press();  // a second press in the run is ignored
  s.Run(3);
  EXPECT_EQ(completed, 1);
  auto lines = s.Lines();
  // Index of the first line equal to the text, or lines.size() when there is none, so a missing
  // left-hand line fails EXPECT_LT.
  auto at = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) - lines.begin(); };
  EXPECT_LT(at("OnStartSim"), at("0: enter"));
  EXPECT_LT(at("StepComplete"), at("1: enter"));
  EXPECT_LT(at("1: in 0 from -1"), at("0: after last"));  // the finished step goes on only then
  EXPECT_LT(at("All Steps Completed"), at("1: after last"));
  EXPECT_EQ(s.w.log().Count("0: enter"), 1);
  EXPECT_EQ(s.w.log().Count("0: poked"), 2);  // both presses reach the running step object
  EXPECT_EQ(s.w.log().Count("1: poked"), 0);
  EXPECT_EQ(s.w.log().scriptFailures(), 0);
}

TEST(YamlSim, UnloadingInAnyWaitIsClean) {
  // The unload falls 5, 13, 21, 70 or 160 ticks after the press. The 3 s that follow give a
  // routine that outlived its scene time to resume and log a failure.
  for (double at : {0.05, 0.13, 0.21, 0.7, 1.6}) {
    YamlSim s;
    ASSERT_TRUE(s.op->ok());
    s.Press();
    s.Run(at);
    {
      World::Scope scope(s.w);
      s.w.UnloadScene();
    }
    s.Run(3);
    EXPECT_EQ(s.w.log().scriptFailures(), 0) << at;
    EXPECT_EQ(s.w.pendingRoutines(), 0u) << at;
    EXPECT_EQ(s.w.nodeCount(), 0u) << at;
  }
}

}  // namespace
}  // namespace mw

MW_REGISTER(mw::PressButton)
