#include <map>

#include "engine/animation/clip_player.h"
#include "engine/animation/video_player.h"
#include "kit/kit_fixture.h"

namespace mw {
namespace {

using test::Drawn;
using test::KitScene;
using test::Measure;

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetDefaultEcho(false); }
  void TearDown() override { EXPECT_EQ(world.log().scriptFailures(), 0); }
  World world;
  World::Scope scope{world};
  KitScene kit;
};

// Every template placed with its defaults: it draws something of a prop's size, within the
// triangle budget of one prop.
TEST_F(KitTest, EveryTemplatePlacesWithItsDefaults) {
  const std::vector<std::string> names = test::KitTemplates();
  ASSERT_GT(names.size(), 30u);
  // A screen needs a film to show: the kit's own lock-out film on its stage.
  const std::map<std::string, std::string> needs = {
      {"VideoScreen", "params: {clip: LockOutFilm, stage: LockOutStage, camera: FilmCamera}"}};
  std::string roots;
  for (const std::string& n : names) {
    auto it = needs.find(n);
    roots += "  - {template: " + n + (it == needs.end() ? "" : ", " + it->second) + "}\n";
  }
  ASSERT_TRUE(kit.Load(world, roots));
  // A prop fits in a room and stays light; a vehicle is its true length and more detailed, and
  // the plant seen from afar is its true size and no more detailed than a prop.
  struct Limits {
    float size;
    int triangles;
  };
  const std::map<std::string, Limits> vehicles = {{"CementTruck", {12.0f, 20000}},   {"PipeRackRun", {32.0f, 10000}},
                                                  {"ProcessColumn", {26.0f, 10000}}, {"StorageTank", {16.0f, 10000}},
                                                  {"FlareStack", {52.0f, 10000}},    {"SiteFence", {31.0f, 10000}}};
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    auto v = vehicles.find(n);
    const Limits limit = v == vehicles.end() ? Limits{8.0f, 10000} : v->second;
    Node* root = world.Find(n);
    ASSERT_NE(root, nullptr);
    const Drawn d = Measure(*root);
    ASSERT_GT(d.triangles, 0) << "draws nothing";
    EXPECT_GT(std::max({d.size().x, d.size().y, d.size().z}), 0.02f);
    EXPECT_LT(std::max({d.size().x, d.size().y, d.size().z}), limit.size);
    EXPECT_LE(d.triangles, limit.triangles);
    RecordProperty(n, static_cast<int>(d.triangles));
  }
}

// Sizes a fitter would check with a tape: each prop at its true scale, standing where it says.
TEST_F(KitTest, PropsHaveTheirTrueSizes) {
  struct Case {
    const char* yaml;  // one instance, named P
    Vec3 lo, hi;       // bounds of the overall size, metres
    bool onFloor;      // its lowest point is on Y = 0
  } cases[] = {
      {"{template: SafetyHelmet, name: P}", {0.24f, 0.12f, 0.27f}, {0.32f, 0.18f, 0.36f}, true},
      {"{template: SafetyBoots, name: P}", {0.22f, 0.17f, 0.28f}, {0.3f, 0.22f, 0.34f}, true},
      {"{template: Padlock, name: P}", {0.035f, 0.075f, 0.015f}, {0.05f, 0.1f, 0.03f}, true},
      {"{template: HexBolt, name: P, params: {diameter: 0.02, length: 0.1}}",
       {0.03f, 0.11f, 0.03f},
       {0.05f, 0.12f, 0.05f},
       true},
      {"{template: CementBag, name: P}", {0.39f, 0.115f, 0.59f}, {0.41f, 0.13f, 0.61f}, true},
      {"{template: Pallet, name: P}", {1.19f, 0.14f, 0.99f}, {1.21f, 0.15f, 1.01f}, true},
      {"{template: TrafficCone, name: P}", {0.35f, 0.68f, 0.35f}, {0.4f, 0.74f, 0.4f}, true},
      {"{template: IBeam, name: P, params: {length: 2.5}}", {0.149f, 0.299f, 2.49f}, {0.151f, 0.301f, 2.51f}, false},
      {"{template: RailingSection, name: P, params: {length: 3, posts: 3}}",
       {3, 1.1f, 0.04f},
       {3.2f, 1.16f, 0.2f},
       true},
      {"{template: ConveyorSection, name: P, params: {length: 6, idlers: 6, returns: 3}}",
       {5.9f, 1.0f, 1.1f},
       {6.1f, 1.25f, 1.4f},
       true},
      {"{template: Ladder, name: P, params: {height: 4.2, rungs: 14}}",
       {0.45f, 5.1f, 0.06f},
       {0.6f, 5.3f, 0.25f},
       true},
      {"{template: Person, name: P}", {0.4f, 1.75f, 0.2f}, {0.8f, 1.86f, 0.4f}, true},
      {"{template: Person, name: P, params: {helmet: false}}", {0.4f, 1.72f, 0.2f}, {0.8f, 1.78f, 0.4f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    World w;
    World::Scope s(w);
    ASSERT_TRUE(kit.Load(w, std::string("  - ") + c.yaml + "\n"));
    const Drawn d = Measure(*w.Find("P"));
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(d.size()[axis], c.lo[axis]) << "axis " << axis;
      EXPECT_LE(d.size()[axis], c.hi[axis]) << "axis " << axis;
    }
    if (c.onFloor) EXPECT_NEAR(d.min.y, 0, 0.006);
  }
}

// Repetition follows the parameters: a longer section gets its idlers along all of it, a taller
// ladder its rungs up all of it.
TEST_F(KitTest, RepeatedPartsFollowTheirParameters) {
  ASSERT_TRUE(kit.Load(world, R"(
  - {template: ConveyorSection, name: Belt, params: {length: 6, idlers: 6, returns: 3}}
  - {template: Ladder, name: Steps, position: [10, 0, 0], params: {height: 4.2, rungs: 14}}
)"));
  Node* belt = world.Find("Belt");
  std::vector<float> idlers;
  for (Node* c : belt->children())
    if (c->name().starts_with("Idler")) idlers.push_back(c->localPosition().x);
  ASSERT_EQ(idlers.size(), 6u);
  EXPECT_NEAR(idlers.front(), 0.5f, 1e-4);
  EXPECT_NEAR(idlers.back(), 5.5f, 1e-4);
  const Drawn wire = Measure(*belt->Find("PullCord/Wire"));
  EXPECT_NEAR(wire.max.x - wire.min.x, 5.74f, 0.01f) << "the pull cord runs the section's length";
  int rungs = 0;
  float top = 0;
  for (Node* c : world.Find("Steps")->children())
    if (c->name().starts_with("Rung")) ++rungs, top = std::max(top, c->localPosition().y);
  EXPECT_EQ(rungs, 14);
  EXPECT_NEAR(top, 4.2f, 1e-4);
}

// Every curve of every clip that a kit object plays finds the object it moves; a misspelt path
// would leave that joint or prop standing still.
TEST_F(KitTest, EveryClipReachesTheObjectsItMoves) {
  ASSERT_TRUE(kit.Load(world, R"(
  - {template: Person, name: Worker}
  - template: VideoScreen
    params: {clip: LockOutFilm, stage: FilmStage, camera: FilmCamera}
  - {template: LockOutStage, name: FilmStage, position: [0, -1000, 0]}
)"));
  int checked = 0;
  auto check = [&](const Node& root, const AnimationClip& clip) {
    for (const ClipCurve& c : clip.curves) {
      EXPECT_NE(root.Find(c.path), nullptr) << clip.assetName << ": " << c.path << " below " << root.path();
      ++checked;
    }
  };
  for (ClipPlayer* p : world.Find("Worker")->GetComponentsInChildren<ClipPlayer>())
    for (const NamedClip& c : p->clips) {
      ASSERT_TRUE(c.clip.valid()) << c.name;
      check(p->node(), *c.clip);
    }
  auto* video = world.Find("VideoScreen")->GetComponent<VideoPlayer>();
  check(*video->stage, *video->clip);
  EXPECT_GT(checked, 300);
}

// The figure's clips keep it on the floor: standing clips on its feet, the sleeper on the
// ground, none sunk into it; the sleeper wakes and ends up standing.
TEST_F(KitTest, TheFigureStaysOnTheFloorThroughItsClips) {
  ASSERT_TRUE(kit.Load(world, "  - {template: Person, name: Worker}\n"));
  Node* worker = world.Find("Worker");
  auto* body = worker->GetComponent<ClipPlayer>();
  for (const char* name : {"Idle", "Walk", "Wave", "Point", "Sleep", "SleepAndWake"}) {
    SCOPED_TRACE(name);
    body->Play(name);
    const double len = body->ClipLength(name);
    for (int step = 0; step * 0.1 <= len + 1e-9; ++step) {
      const double t = step * 0.1;
      world.Tick(step == 0 ? 0.01 : 0.1);
      const Drawn d = Measure(*worker);
      EXPECT_GT(d.min.y, -0.03) << "sunk into the floor at " << t;
      EXPECT_LT(d.min.y, 0.04) << "off the floor at " << t;
    }
  }
  body->Play("Sleep");
  world.Tick(0.5);
  EXPECT_LT(Measure(*worker).max.y, 1.1f) << "asleep on the floor";
  body->Play("SleepAndWake");
  for (int i = 0; i < 80; ++i) world.Tick(0.1);
  EXPECT_GT(Measure(*worker).max.y, 1.72f) << "awake and standing";
}

// Hand poses bend the fingers: a fist brings every fingertip back towards the wrist, pointing
// keeps the index out.
TEST_F(KitTest, HandPosesBendTheFingers) {
  ASSERT_TRUE(kit.Load(world, "  - {template: Hand, name: H}\n"));
  Node* hand = world.Find("H");
  auto* poses = hand->GetComponent<ClipPlayer>();
  auto reach = [&](const char* finger) { return glm::length(hand->Find(finger)->position() - hand->position()); };
  const char* index = "Index1/Index2/Index3";
  const char* middle = "Middle1/Middle2/Middle3";
  poses->Play("Open");
  world.Tick(0.5);
  const float openIndex = reach(index), openMiddle = reach(middle);
  poses->Play("Fist");
  world.Tick(0.5);
  EXPECT_LT(reach(index), openIndex - 0.04f);
  EXPECT_LT(reach(middle), openMiddle - 0.04f);
  poses->Play("Point");
  world.Tick(0.5);
  EXPECT_NEAR(reach(index), openIndex, 0.002f);
  EXPECT_LT(reach(middle), openMiddle - 0.04f);
}

}  // namespace
}  // namespace mw
