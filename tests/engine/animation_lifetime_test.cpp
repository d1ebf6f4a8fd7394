// Objects, components and assets that go away while clips play on them.
#include "engine/animation/animator.h"
#include "engine/animation/blend_shapes.h"
#include "engine/animation/clip_player.h"
#include "engine/animation_fixture.h"

namespace mw {
namespace {

using test::AnimationTest;

constexpr const char* kTighten = R"(
loop: true
length: 1
curves:
  - {path: Bolt, property: position, keys: [[0, 0, 0, 0], [1, 0, -0.05, 0]]}
  - {path: Plate, property: blendShape, shape: Clamped, keys: [[0, 0], [1, 100]]}
events: [{time: 0.5, name: Half}]
)";

TEST_F(AnimationTest, TargetsAndAssetsDestroyedMidAnimation) {
  auto& clip = Clip("Tighten", kTighten);
  auto& ctrl = content.Add<AnimatorController>("Tightening", "states: [{name: Turn, clip: Tighten}]");
  Node* flange = world.CreateNode("Flange");
  Node* bolt = world.CreateNode("Bolt", flange);
  auto* shapes = world.CreateNode("Plate", flange)->AddComponent<BlendShapeSet>();
  shapes->AddShape("Clamped");
  auto* player = flange->AddComponent<ClipPlayer>();
  player->clips.push_back({"Tighten", &clip});
  player->Play("Tighten");
  auto* animator = flange->AddComponent<Animator>();
  animator->controller = &ctrl;
  Run(0.3);

  world.Destroy(bolt);
  world.Destroy(shapes);
  Run(0.5);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(animator->currentStateName(), "Turn");

  // The library replaces both assets: whoever held them lets go.
  content.Add<AnimationClip>("Tighten", "{}");
  content.Add<AnimatorController>("Tightening", "{}");
  Run(0.2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(animator->currentStateName(), "");
  EXPECT_EQ(player->ClipLength("Tighten"), 0);

  world.Destroy(flange);
  Run(0.1);
  EXPECT_EQ(world.Get<ClipSystem>().driverCount(), 0u);
}

TEST_F(AnimationTest, AnEventHandlerMayDestroyOrHideWhatPlaysIt) {
  auto& clip = Clip("Tighten", kTighten);
  std::vector<std::string> heard;
  std::vector<ClipPlayer*> players;
  for (const char* name : {"first", "second", "third"}) {
    auto* p = world.CreateNode(name)->AddComponent<ClipPlayer>();
    p->clips.push_back({"Tighten", &clip});
    p->Play("Tighten");
    players.push_back(p);
  }
  // The first destroys its own object at once, the second hides its own; the third plays on
  // and is still heard in the same frame.
  players[0]->EventReached.Add(nullptr, [&](std::string) {
    heard.push_back("first");
    world.DestroyImmediate(&players[0]->node());
  });
  players[1]->EventReached.Add(nullptr, [&](std::string) {
    heard.push_back("second");
    players[1]->node().SetActive(false);
  });
  players[2]->EventReached.Add(nullptr, [&](std::string) { heard.push_back("third"); });
  Run(0.6);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(world.Get<ClipSystem>().driverCount(), 1u);
  Run(1.0);
  EXPECT_EQ(heard.back(), "third");
  EXPECT_EQ(heard.size(), 4u);

  // An active curve that switches off the animated object itself ends its own playing.
  Node* lamp = world.CreateNode("Lamp");
  auto* blink = lamp->AddComponent<ClipPlayer>();
  blink->clips.push_back({"Off", &Clip("Off", "curves: [{property: active, keys: [[0, true], [0.2, false]]}]")});
  blink->Play("Off");
  Run(0.3);
  EXPECT_FALSE(lamp->activeSelf());
  EXPECT_EQ(world.Get<ClipSystem>().driverCount(), 1u);
}

}  // namespace
}  // namespace mw
