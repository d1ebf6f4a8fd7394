#include <gtest/gtest.h>

#include "engine/content/asset_library.h"
#include "engine/content/scene_loader.h"
#include "engine/content_test_types.h"

namespace mw::test {
namespace {

// Starts loading the next scene as soon as it is created.
class Chain : public Component {
  MW_TYPE(Chain, Component)
  std::string next;
  MW_FIELD(next)
  static inline std::shared_ptr<LoadOperation> started;
  void OnCreate() override { started = SceneLoader(Fixtures()).LoadAsync(world(), next); }
};

// Ticks until the load is done, however long its files take to read.
void TickUntilDone(World& w, const LoadOperation& op) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!op.done() && std::chrono::steady_clock::now() < give_up) w.Tick(0.016);
}

TEST(SceneLoading, AsyncLoadSpreadsOverFramesAndKeepsKeptObjects) {
  Log::SetDefaultEcho(false);
  World world;
  SceneLoader loader(Fixtures());
  ASSERT_TRUE(loader.Load(world, "rig")->ok());
  Node* rig = world.Find("Rig");
  world.log().Clear();

  LoadOptions options;
  options.stepsPerFrame = 1;
  auto op = loader.LoadAsync(world, "rigged", options);
  int completions = 0;
  op->Completed.Add(nullptr, [&](const LoadOperation& o) {
    ++completions;
    EXPECT_TRUE(o.done());
  });
  std::vector<float> progress{op->progress()};
  bool awokeEarly = false;
  for (int frame = 0; frame < 1000 && !op->done(); ++frame) {
    world.Tick(0.016);
    progress.push_back(op->progress());
    if (!op->done() && !world.log().lines().empty()) awokeEarly = true;
  }
  ASSERT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(awokeEarly);  // no hook of the new scene runs before the load is done
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 1);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(std::set<float>(progress.begin(), progress.end()).size(), 4u);  // it rose over several frames

  // The old scene is gone, the kept rig stayed, and the new scene found it by path and name.
  EXPECT_EQ(world.Find("Scaffold"), nullptr);
  ASSERT_EQ(world.roots().size(), 2u);
  EXPECT_EQ(world.roots()[0], rig);
  auto* probe = world.Find("Bench")->GetComponent<Probe>();
  EXPECT_EQ(probe->target.get(), rig->child(0));
  EXPECT_EQ(probe->others[0].get(), rig->child(0));
  EXPECT_TRUE(world.log().Contains("create Workshop/Bench count=0 target=Rig/Hand"));
}

// A world made to repeat itself builds every asynchronous load a fixed number of steps a frame,
// whoever starts the load: it takes the frames a load with those steps asked for takes.
TEST(SceneLoading, AWorldsFixedStepsHoldForEveryLoad) {
  Log::SetDefaultEcho(false);
  const auto frames = [](WorldOptions worldOptions, LoadOptions options) {
    World world(worldOptions);
    auto op = SceneLoader(Fixtures()).LoadAsync(world, "bolted", options);
    int n = 0;
    for (; n < 1000 && !op->done(); ++n) world.Tick(0.016);
    EXPECT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
    return n;
  };
  LoadOptions oneStep;
  oneStep.stepsPerFrame = 1;
  const int asked = frames({}, oneStep);
  EXPECT_GT(asked, 4);
  EXPECT_EQ(frames({.loadStepsPerFrame = 1}, {}), asked);
  EXPECT_EQ(frames({.loadStepsPerFrame = 1}, {}), asked);
  // The load's own steps come first.
  LoadOptions threeSteps;
  threeSteps.stepsPerFrame = 3;
  EXPECT_EQ(frames({.loadStepsPerFrame = 1}, threeSteps), frames({}, threeSteps));
  EXPECT_LT(frames({}, threeSteps), asked);
}

TEST(SceneLoading, ALaterLoadReplacesOneInProgress) {
  Log::SetDefaultEcho(false);
  World world;
  SceneLoader loader(Fixtures());
  LoadOptions slow;
  slow.stepsPerFrame = 1;
  auto first = loader.LoadAsync(world, "bolted", slow);
  for (int i = 0; i < 5; ++i) world.Tick(0.016);
  ASSERT_FALSE(world.roots().empty());  // part of it is built
  auto second = loader.Load(world, "plant");
  EXPECT_TRUE(first->cancelled());
  EXPECT_FALSE(first->ok());
  EXPECT_TRUE(second->ok());
  EXPECT_EQ(world.Find("Bench"), nullptr);
  EXPECT_EQ(world.roots().size(), 2u);
}

TEST(SceneLoading, AHookMayStartTheNextLoad) {
  Log::SetDefaultEcho(false);
  World world;
  LoadOptions options;
  options.stepsPerFrame = 1;
  auto boot = SceneLoader(Fixtures()).LoadAsync(world, "boot", options);
  TickUntilDone(world, *boot);
  EXPECT_TRUE(boot->ok());  // it was complete when its hook asked for the next scene
  ASSERT_TRUE(Chain::started);
  TickUntilDone(world, *Chain::started);
  EXPECT_TRUE(Chain::started->ok());
  EXPECT_EQ(world.Find("Boot"), nullptr);
  EXPECT_NE(world.Find("Plant"), nullptr);
  Chain::started.reset();
}

TEST(SceneLoading, TwoWorldsShareNothing) {
  Log::SetDefaultEcho(false);
  World a, b;
  SceneLoader loader(Fixtures());
  ASSERT_TRUE(loader.Load(a, "plant")->ok());
  auto op = loader.LoadAsync(b, "plant");
  TickUntilDone(b, *op);
  ASSERT_TRUE(op->ok());

  auto* clipA = a.Get<AssetLibrary>().Find<Clip>("Intro");
  auto* clipB = b.Get<AssetLibrary>().Find<Clip>("Intro");
  ASSERT_TRUE(clipA && clipB);
  EXPECT_NE(clipA, clipB);
  EXPECT_EQ(clipA->next.get(), a.Get<AssetLibrary>().Find<Clip>("Outro"));  // assets refer to assets
  EXPECT_EQ(clipB->next.get(), b.Get<AssetLibrary>().Find<Clip>("Outro"));
  clipA->text = "changed";
  EXPECT_EQ(clipB->text, "Welcome to the plant.");
  EXPECT_EQ(a.Find("Belt")->GetComponent<Probe>()->clip.get(), clipA);
  EXPECT_EQ(b.Find("Belt")->GetComponent<Probe>()->clip.get(), clipB);

  // Unloading one world's scene tells only that world's assets.
  a.UnloadScene();
  EXPECT_EQ(clipA->unloads, 1);
  EXPECT_EQ(clipB->unloads, 0);
  EXPECT_TRUE(a.roots().empty());
  EXPECT_EQ(b.roots().size(), 2u);
}

}  // namespace
}  // namespace mw::test

MW_REGISTER(mw::test::Chain)
