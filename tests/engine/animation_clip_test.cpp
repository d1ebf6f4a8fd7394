/*
 * Follows animation clips from YAML text to moved nodes: first what the reader accepts and
 * rejects, then curve evaluation by itself, then ClipPlayer writing sampled values onto nodes
 * found by path below its own. Play picks a clip by its name in the player's list, and World::Tick
 * advances it, writes the pose and raises EventReached for the events it passes. The tests share
 * only the fixture, which is new for each test, so clips loaded in one are unknown in the next.
 */
#include "engine/animation/animator.h"
#include "engine/animation/blend_shapes.h"
#include "engine/animation/clip_player.h"
#include "engine/animation_fixture.h"

namespace mw {
namespace {

using test::AnimationTest;

// The curves end at different times, so a sample late in the clip also shows that a finished curve
// holds its last key. The panel built below has no child called Missing, and the player must pass
// over that curve.
constexpr const char* kDoorOpen = R"(
length: 1.5
curves:
  - {path: Door, property: rotation, keys: [[0, 0, 0, 0], [1.5, 0, 95, 0]]}
  - {path: Door/Latch, property: position, keys: [[0, 0, 0, 0], [0.5, 0, 0.02, 0]]}
  - {path: Gasket, property: blendShape, shape: Squeezed, keys: [[0, 0], [1, 100]]}
  - {path: Lamp, property: active, keys: [[0, false], [1.4, true]]}
  - {path: Missing, property: scale, keys: [[0, 2]]}
events:
  - {time: 1.4, name: Opened}
)";

TEST_F(AnimationTest, ContentNamesEveryAnimationType) {
  for (const char* name : {"AnimationClip", "AnimatorController", "Animator", "ClipPlayer", "BlendShapeSet"}) {
    const TypeInfo* t = TypeRegistry::Find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_TRUE(t->make) << name;
  }
  EXPECT_NE(TypeOf<Animator>().FindField("controller"), nullptr);
  EXPECT_NE(TypeOf<ClipPlayer>().FindAction("PlayDefault"), nullptr);
}

TEST_F(AnimationTest, ContentCurvesAndTheirErrors) {
  auto& ok = Clip("open", kDoorOpen);
  ASSERT_EQ(ok.curves.size(), 5u);
  EXPECT_EQ(ok.curves[2].shape, "Squeezed");
  EXPECT_EQ(ok.curves[3].property, CurveProperty::Active);
  EXPECT_EQ(ok.curves[4].keys[0].value, Vec4(2, 2, 2, 0));  // one scale value is uniform
  EXPECT_EQ(ok.events[0].name, "Opened");

  // Added directly because the Clip helper expects a load without errors.
  content.Add<AnimationClip>("bad", R"(
curves:
  - {path: A, property: colour, keys: [[0, 1]]}
  - {path: A, property: position, keys: [[0, 1, 2]]}
  - {path: A, property: scale, keys: [[1, 1], [0.5, 2]]}
  - {path: A, property: blendShape, keys: [[0, 1]]}
  - {path: A, property: position, keys: [[0, 0, 0, x]], ease: in}
events:
  - {time: 1}
)");
  EXPECT_EQ(content.errors,
            (std::vector<std::string>{
                "3: a curve's property is one of: position, rotation, quaternion, scale, blendShape, active",
                "4: a position key is [time, 3 values]",
                "5: keys must be in time order",
                "6: a blendShape curve needs 'shape'",
                "7: a curve has no 'ease' (it has: path, property, shape, interpolation, keys)",
                "7: expected a number in a position key",
                "9: a clip event needs 'name'",
            }));
}

TEST_F(AnimationTest, CurvesInterpolateAsTheySay) {
  // Linear reaches 1 a quarter of the way from 0 to 4, and times outside the keys hold the nearest
  // one. Step changes exactly at the key's time. Smooth eases with 3u^2 - 2u^3: at t = 0.5, u is
  // 0.25, which gives 0.15625 * 4 = 0.625.
  ClipCurve c{"", CurveProperty::Position, "", Interpolation::Linear, {{0, Vec4(0)}, {2, Vec4(4, 0, 0, 0)}}};
  struct Case {
    Interpolation interpolation;
    float t, x;
  } cases[] = {{Interpolation::Linear, -1, 0}, {Interpolation::Linear, 0.5f, 1}, {Interpolation::Linear, 3, 4},
               {Interpolation::Step, 1.9f, 0}, {Interpolation::Step, 2, 4},      {Interpolation::Smooth, 0.5f, 0.625f},
               {Interpolation::Smooth, 1, 2}};
  for (const auto& k : cases) {
    c.interpolation = k.interpolation;
    EXPECT_NEAR(c.Evaluate(k.t).x, k.x, 1e-5) << static_cast<int>(k.interpolation) << " at " << k.t;
  }
  // Rotation keys take the shorter arc, whatever hemisphere the quaternions lie in.
  auto& clip =
      Clip("turn", "curves: [{property: quaternion, keys: [[0, 0, 0, 0, 1], [1, 0, 0.9961947, 0, -0.0871557]]}]");
  // Keys and Vec4 hold x, y, z, w, but Quat's constructor takes w first. The second key is 190
  // degrees about y, the same turn as -170, so the shorter way passes through -85.
  const Vec4 mid = clip.curves[0].Evaluate(0.5f);
  EXPECT_TRUE(Near(Quat(mid.w, mid.x, mid.y, mid.z), EulerToQuat({0, -85, 0})));  // halfway to -170
  EXPECT_DOUBLE_EQ(clip.length(), 1.0);                                           // from the last key
}

TEST_F(AnimationTest, PlayerSamplesEveryPropertyOntoChildPaths) {
  Node* panel = world.CreateNode("Panel");
  Node* door = world.CreateNode("Door", panel);
  Node* latch = world.CreateNode("Latch", door);
  // An x that the curve does not have: position keys replace the whole position, so it must end at
  // 0.
  latch->SetLocalPosition({0.1f, 0, 0});
  auto* shapes = world.CreateNode("Gasket", panel)->AddComponent<BlendShapeSet>();
  shapes->AddShape("Squeezed");
  Node* lamp = world.CreateNode("Lamp", panel);
  auto* player = panel->AddComponent<ClipPlayer>();
  player->clips.push_back({"Open", &Clip("PanelOpen", kDoorOpen)});
  std::vector<std::string> heard;
  player->EventReached.Add(nullptr, [&](std::string e) { heard.push_back(e); });

  EXPECT_DOUBLE_EQ(player->ClipLength("Open"), 1.5);
  player->Play("Open");
  EXPECT_TRUE(player->isPlaying("Open"));
  // Half of 1.5 s: the door is at half of 95 degrees, the latch has held its last key since 0.5 s,
  // the gasket is at 75, and the lamp and event wait for 1.4 s.
  Run(0.75);
  EXPECT_FALSE(lamp->activeSelf());
  EXPECT_TRUE(Near(door->localRotation(), EulerToQuat({0, 47.5f, 0})));
  EXPECT_TRUE(Near(latch->localPosition(), {0, 0.02f, 0}));
  EXPECT_NEAR(shapes->GetWeight(0), 75, 1e-3);
  EXPECT_TRUE(heard.empty());
  Run(0.74);
  EXPECT_TRUE(player->isPlaying());
  Run(0.01);  // 1.5 s after the start
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(Near(door->localRotation(), EulerToQuat({0, 95, 0})));
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_EQ(heard, std::vector<std::string>{"Opened"});

  // A finished clip holds its pose without writing it again: others may move the door.
  door->SetLocalRotation(Quat(1, 0, 0, 0));
  Run(0.5);
  EXPECT_TRUE(Near(door->localRotation(), Quat(1, 0, 0, 0)));
}

// Each event fires once per pass of a looping clip, in order, however the frames fall.
TEST_F(AnimationTest, LoopingEventsFireOncePerPass) {
  auto& clip = Clip("beat", R"(
length: 1
loop: true
events: [{time: 0, name: start}, {time: 0.5, name: mid}, {time: 1, name: end}]
)");
  // The frames run from many per pass to one that spans two and a half passes, so a single tick
  // may owe several events.
  for (double dt : {0.01, 0.3, 0.7, 2.5}) {
    auto* player = world.CreateNode("metronome")->AddComponent<ClipPlayer>();
    player->clips.push_back({"beat", &clip});
    std::vector<std::string> heard;
    player->EventReached.Add(nullptr, [&](std::string e) { heard.push_back(e); });
    // Whole microseconds keep the comparisons at the pass boundaries exact.
    const int64_t start = world.timeUs();
    player->Play("beat");
    for (int i = 0; i < 12; ++i) world.Tick(dt);
    const int64_t elapsed = world.timeUs() - start;
    // Sorted by time, then by pass, so the end of one pass comes before the start of the next at
    // the same instant. With dt 0.3 the 3.6 s give 11 events, the last being mid at 3.5 s.
    std::vector<std::tuple<int64_t, int64_t, std::string>> expected;
    for (int64_t pass = 0; pass * 1'000'000 <= elapsed; ++pass)
      for (auto [at, name] : {std::pair{0, "start"}, {500'000, "mid"}, {1'000'000, "end"}})
        if (pass * 1'000'000 + at <= elapsed) expected.emplace_back(pass * 1'000'000 + at, pass, name);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names;
    names.reserve(expected.size());
    for (auto& e : expected) names.push_back(std::get<2>(e));
    EXPECT_EQ(heard, names) << "dt " << dt;
    // The handler refers to this iteration's heard, and the next iteration ticks the same world,
    // so the player has to go first.
    world.DestroyImmediate(&player->node());
  }
}

TEST_F(AnimationTest, PlayerByNameBackwardsAndWaitingItsLength) {
  Node* worker = world.CreateNode("Worker");
  auto* player = worker->AddComponent<ClipPlayer>();
  content.Read(*player, "{clips: [Walk, {name: Wave, clip: WaveHand}], defaultClip: Wave}");
  EXPECT_EQ(content.errors,
            (std::vector<std::string>{"1: no AnimationClip named 'Walk'", "1: no AnimationClip named 'WaveHand'"}));
  // Errors pile up in content, and the Clip helper below expects none.
  content.errors.clear();
  Clip("Walk", "curves: [{property: position, keys: [[0, 0, 0, 0], [2.5, 0, 0, 5]]}]");
  Clip("WaveHand", "{length: 0.5, loop: true}");
  content.Read(*player, "{clips: [Walk, {name: Wave, clip: WaveHand}], defaultClip: Wave}");
  EXPECT_TRUE(content.errors.empty());

  player->PlayDefault();
  EXPECT_EQ(player->currentClip(), "Wave");
  // Four full passes of 0.5 s, so the time is back at 0.
  Run(2.0);
  EXPECT_TRUE(player->isPlaying());  // loops
  EXPECT_NEAR(player->time(), 0.0, 1e-9);
  player->Play("Run");
  EXPECT_TRUE(world.log().Contains("ClipPlayer on 'Worker' has no clip 'Run'"));
  EXPECT_EQ(player->currentClip(), "Wave");

  // What a step does: play, wait the clip's length, and find it done.
  struct Step : Component {
    Routine Walk(ClipPlayer* p, bool* done) {
      p->Play("Walk");
      co_await WaitSeconds(p->ClipLength("Walk"));
      *done = !p->isPlaying();
    }
  };
  bool done = false;
  worker->AddComponent<Step>()->Walk(player, &done);
  // 150 frames. The wait and the clip end together, and done is true only if the player has
  // finished by the time the routine resumes.
  Run(2.5, 1.0 / 60);
  EXPECT_TRUE(done);
  EXPECT_TRUE(Near(worker->localPosition(), {0, 0, 5}));

  player->speed = -2;  // back from the end, twice as fast
  player->Play("Walk");
  // 0.6 s at double speed goes back 1.2 s from 2.5 s, and 1.3 / 2.5 of 5 is 2.6.
  Run(0.6);
  EXPECT_TRUE(Near(worker->localPosition(), {0, 0, 2.6f}));
  Run(0.65);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(Near(worker->localPosition(), {0, 0, 0}));
}

}  // namespace
}  // namespace mw
