/*
 * Runs bodies through whole falls, pushes and throws and compares where they end up with the
 * motion worked out by hand. Each test builds a small scene in its own World, advances it in steps
 * of 0.02 s, and reads positions, velocities and the contact events that a Recorder gathered.
 * Taking the events empties the recorder, so a later check sees only what came since. Tolerances
 * leave room for stepwise motion; exact comparisons mark what physics must not touch at all. The
 * last test creates the components from content instead of code.
 */
#include <functional>

#include "engine/physics_scene.h"
#include "engine/scene/world.h"

using namespace mw;
using namespace mw::test;
using Events = std::vector<std::string>;

namespace {

// A box as a hull of its corners, as a plate's outline is made.
void Hull(Node* n, Vec3 size) {
  std::vector<Vec3> corners;
  // The three bits of i choose the side on x, y and z: i = 5 is binary 101 and gives +x, -y, +z.
  // Eight values give eight corners.
  for (int i = 0; i < 8; ++i) corners.push_back(0.5f * size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  // No indices are given, since a hull needs only the points.
  n->AddComponent<CollisionMesh>()->SetMesh(corners, {});
}

// Takes the height of the surface. The box is 1 thick, so its centre lies half a metre lower: a
// top of -2 puts the node at -2.5.
Node* Floor(World& w, float top = 0) {
  Node* n = At(w, "floor", {0, top - 0.5f, 0});
  Box(n, {20, 1, 20});
  return n;
}

}  // namespace

TEST(PhysicsBody, FallsOntoTheFloorReportingTheImpactThenSleeps) {
  World w;
  World::Scope s(w);
  auto* floorLog = Floor(w)->AddComponent<Recorder>();
  Node* ball = At(w, "ball", {0, 2, 0});
  Ball(ball, 0.25f);
  auto* body = Dynamic(ball);
  auto* ballLog = ball->AddComponent<Recorder>();
  Steps(w, 200);
  EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
  EXPECT_TRUE(body->sleeping());
  EXPECT_EQ(floorLog->Take(), Events{"hit ball"});
  EXPECT_EQ(ballLog->Take(), Events{"hit floor"});

  // The centre falls from 2 to 0.25, the ball's radius, so 1.75 m, which gives about 5.86 m/s. One
  // step of gravity changes the speed by 0.2, hence the tolerance of 0.4.
  const float impact = std::sqrt(2 * 9.81f * 1.75f);
  const Collision& hit = ballLog->lastHit;
  // Each side is told of the contact from its own view: the collider is the listener's own, the
  // normal points towards it, and the velocity is its own minus the other's. The floor therefore
  // sees the same numbers with the opposite sign.
  EXPECT_EQ(hit.collider, ball->GetComponent<Collider>());
  EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 1, 0)), 0, 0.01f);
  EXPECT_NEAR(hit.point.y, 0, 0.1f);
  EXPECT_NEAR(hit.relativeVelocity.y, -impact, 0.4f);
  EXPECT_NEAR(floorLog->lastHit.normal.y, -1, 0.01f);
  EXPECT_NEAR(floorLog->lastHit.relativeVelocity.y, impact, 0.4f);

  ball->SetPosition({0, 3, 0});  // lifted off: the contact ends and the ball wakes
  Steps(w, 2);
  EXPECT_EQ(ballLog->Take(), Events{"part floor"});
  EXPECT_FALSE(body->sleeping());
  EXPECT_LT(ball->position().y, 3);
}

TEST(PhysicsBody, KinematicFollowsItsNodePushesAndSwitchesAtRunTime) {
  World w;
  World::Scope s(w);
  Floor(w);
  Node* crate = At(w, "crate", {0, 0.25f, 0});
  Box(crate, {0.5f, 0.5f, 0.5f});
  Dynamic(crate);
  auto* crateLog = crate->AddComponent<Recorder>();
  Node* paddle = At(w, "paddle", {-2, 0.5f, 0});
  Box(paddle, {0.2f, 1, 1});
  auto* body = Kinematic(paddle);
  Steps(w, 150);  // the crate settles and sleeps
  for (int i = 0; i < 50; ++i) {
    paddle->SetPosition(paddle->position() + Vec3(0.04f, 0, 0));  // 2 m/s
    w.Tick(0.02);
  }
  EXPECT_NEAR(paddle->position().y, 0.5f, 1e-6);  // gravity does not move it
  // The paddle goes from -2 to 0 and its face is 0.1 ahead, so the crate, 0.25 from centre to
  // side, must be near 0.35 or further.
  EXPECT_GT(crate->position().x, 0.3f);
  EXPECT_EQ(crateLog->Take(), (Events{"hit floor", "hit paddle"}));  // body against body
  EXPECT_GT(crateLog->lastHit.normal.x, 0.9f);
  // The crate stood still and the paddle moved at 2 m/s: 0 - 2 = -2.
  EXPECT_NEAR(crateLog->lastHit.relativeVelocity.x, -2, 0.2f);

  paddle->SetPosition({5, 3, 0});
  // Half a second as a dynamic body drops it by about 1.2 m, from 3 to roughly 1.8, still clear of
  // the floor.
  body->SetKinematic(false);
  Steps(w, 25);
  float y = paddle->position().y;
  EXPECT_LT(y, 2.3f);
  body->SetKinematic(true);
  Steps(w, 25);
  // Compared exactly: once kinematic again, the body stops where it is and keeps none of its
  // falling speed.
  EXPECT_EQ(paddle->position().y, y);
  EXPECT_EQ(body->velocity(), Vec3(0));
}

TEST(PhysicsBody, HeldInAKinematicHandThenThrown) {
  World w;
  World::Scope s(w);
  Floor(w);
  Node* hand = At(w, "hand", {0, 1, 0});
  Kinematic(hand);
  Node* cup = At(w, "cup", {1, 0.1f, 0});
  Box(cup, {0.2f, 0.2f, 0.2f});
  Body* body = Dynamic(cup);
  Steps(w, 100);
  body->SetKinematic(true);  // grabbed
  cup->SetParent(hand);
  cup->SetLocalPosition({0, -0.2f, 0});
  for (int i = 0; i < 10; ++i) {
    hand->SetPosition(hand->position() + Vec3(0, 0.05f, 0));
    w.Tick(0.02);
  }
  // The hand rose ten times 0.05, from 1 to 1.5, and the cup hangs 0.2 below it. The body must
  // follow its parent and not pull the node back.
  EXPECT_NEAR(glm::distance(cup->position(), Vec3(0, 1.3f, 0)), 0, 1e-5);
  cup->SetParent(nullptr);  // released with a throw
  body->SetKinematic(false);
  body->SetVelocity({2, 3, 0});
  w.Tick(0.02);
  EXPECT_NEAR(body->velocity().x, 2, 0.01f);
  // One step after the throw only gravity has acted: 3 - 0.196 = 2.804.
  EXPECT_NEAR(body->velocity().y, 3 - 9.81f * 0.02f, 0.01f);
  Steps(w, 100);
  EXPECT_NEAR(cup->position().y, 0.1f, 0.02f);
  // From a height of 1.3 the throw takes about 0.89 s to come down, which at 2 m/s is some 1.77 m.
  EXPECT_GT(cup->position().x, 1.5f);
}

struct SettingCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(Body&)> setup;
  std::function<void(Node&, Body&)> check;  // after one second in the air
};

class PhysicsBodySettings : public testing::TestWithParam<SettingCase> {};

TEST_P(PhysicsBodySettings, ShapeTheFlight) {
  World w;
  World::Scope s(w);
  Node* n = At(w, "ball", {0, 5, 0});
  Ball(n, 0.2f);
  Body* b = Dynamic(n);
  // Applied before the first step, so the settings hold for the whole flight. There is no floor,
  // and nothing else disturbs the motion.
  GetParam().setup(*b);
  Steps(w, 50);
  GetParam().check(*n, *b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBodySettings,
    testing::Values(SettingCase{"Gravity", [](Body&) {},
                                [](Node& n, Body&) { EXPECT_NEAR(n.position().y, 5 - 0.5f * 9.81f, 0.15f); }},
                    SettingCase{"NoGravity", [](Body& b) { b.SetGravity(false); },
                                [](Node& n, Body&) { EXPECT_EQ(n.position().y, 5); }},
                    SettingCase{"FrozenHeight",
                                [](Body& b) {
                                  // Gravity stays on, so the height can stay at exactly 5 only if
                                  // the lock holds, while x remains free to move.
                                  b.SetLocks({false, true, false}, {});
                                  b.SetVelocity({1, 0, 0});
                                },
                                [](Node& n, Body&) {
                                  EXPECT_EQ(n.position().y, 5);
                                  EXPECT_NEAR(n.position().x, 1, 0.01f);
                                }},
                    SettingCase{"Drag",
                                [](Body& b) {
                                  b.SetGravity(false);
                                  b.SetDrag(1);
                                  b.SetVelocity({1, 0, 0});
                                },
                                [](Node& n, Body& b) {
                                  // With a drag of 1 the speed falls to 1/e, about 0.37, in one
                                  // second, and the way covered is 1 - 0.37 = 0.63 m.
                                  EXPECT_NEAR(b.velocity().x, std::exp(-1.0f), 0.01f);
                                  EXPECT_NEAR(n.position().x, 1 - std::exp(-1.0f), 0.02f);
                                }},
                    SettingCase{"FrozenRotation",
                                [](Body& b) {
                                  // All three axes are locked, so the spin set next must have no
                                  // effect.
                                  b.SetLocks({}, {true, true, true});
                                  b.SetAngularVelocity({0, 5, 0});
                                },
                                [](Node& n, Body&) { EXPECT_LT(Tilt(n), 0.01f); }},
                    SettingCase{"Spin",
                                [](Body& b) {
                                  b.SetGravity(false);
                                  // With nothing to slow it, one radian per second for one second
                                  // is a turn of 57.3 degrees.
                                  b.SetAngularDrag(0);
                                  b.SetAngularVelocity({0, 1, 0});
                                },
                                [](Node& n, Body&) { EXPECT_NEAR(Tilt(n), glm::degrees(1.0f), 0.5f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBody, ChildCollidersFormOneBodyAroundTheirCentreOfMass) {
  World w;
  World::Scope s(w);
  Floor(w);
  Node* bench = At(w, "bench", {0, 2, 0});
  auto* benchLog = bench->AddComponent<Recorder>();
  Dynamic(bench);
  // The positions are in world space, so the legs are level with the bench's node. They join after
  // the body was made and must still become part of it.
  Node* left = At(w, "left", {-1, 2, 0}, bench);
  Node* right = At(w, "right", {1, 2, 0}, bench);
  for (Node* leg : {left, right}) Box(leg, {0.5f, 0.5f, 0.5f});
  auto* leftLog = left->AddComponent<Recorder>();
  Steps(w, 150);
  EXPECT_NEAR(bench->position().y, 0.25f, 0.02f);
  EXPECT_LT(Tilt(*bench), 1);
  // The body's node hears of the contacts of both legs, a leg only of its own.
  EXPECT_EQ(benchLog->Take(), (Events{"hit floor", "hit floor"}));
  EXPECT_EQ(leftLog->Take(), Events{"hit floor"});
  EXPECT_EQ(left->GetComponent<Collider>()->body(), bench->GetComponent<Body>());

  // A body turns about the middle of its shapes, not about its node.
  Node* wheel = At(w, "wheel", {0, 5, 0});
  auto* box = Box(wheel, {1, 1, 1});
  // Moves the shape, and with it the centre of mass, 2 m away from the node.
  box->SetCenter({2, 0, 0});
  Body* b = Dynamic(wheel);
  b->SetGravity(false);
  b->SetAngularDrag(0);
  b->SetAngularVelocity({0, 2, 0});
  Steps(w, 50);
  // The box's centre stays at (2, 5, 0) while the node circles it. After 2 radians at a radius of
  // 2 the node is about 3.4 m from its start.
  EXPECT_NEAR(glm::distance(wheel->TransformPoint(box->center), Vec3(2, 5, 0)), 0, 0.01f);
  EXPECT_GT(glm::distance(wheel->position(), Vec3(0, 5, 0)), 1);
}

// Hidden with its colliders (the body's hook first), a body leaves nothing to rebuild behind it.
TEST(PhysicsBody, ABodyHiddenWithItsCollidersCanBeShownAgain) {
  World w;
  World::Scope s(w);
  Floor(w);
  Node* crate = At(w, "crate", {0, 1, 0});
  // The body is added before the box, which gives the order of hooks this test is about.
  Dynamic(crate);
  Box(crate, {0.3f, 0.3f, 0.3f});
  Steps(w, 5);
  crate->SetActive(false);
  Steps(w, 3);
  // The sphere reaches down to the floor's surface at 0 and spans the place of the crate, so a
  // collider left behind would make it 2.
  EXPECT_TRUE(w.Get<PhysicsWorld>().CollidersInSphere({0, 1, 0}, 1).size() == 1);  // the floor
  crate->SetActive(true);
  Steps(w, 100);
  EXPECT_NEAR(crate->position().y, 0.15f, 0.02f);
}

TEST(PhysicsBody, ASleepingBodyWakesWhenItsSupportGoesOrMoves) {
  World w;
  World::Scope s(w);
  Node* low = Floor(w, -2);
  Node* shelf = At(w, "shelf", {0, -0.5f, 0});
  auto* shelfBox = Box(shelf, {2, 1, 2});
  Node* ball = At(w, "ball", {0, 0.25f, 0});
  Ball(ball, 0.25f);
  auto* body = Dynamic(ball);
  Steps(w, 150);
  ASSERT_TRUE(body->sleeping());
  // Only the shelf changes here, nothing touches the ball. Without being woken it would stay
  // asleep in the air; awake, it falls to the lower floor at -2 and rests 0.25 above it.
  shelfBox->SetEnabled(false);
  Steps(w, 150);
  EXPECT_NEAR(ball->position().y, -1.75f, 0.02f);
  ASSERT_TRUE(body->sleeping());
  // The floor is 20 wide, so it now spans 20 to 40 on x and is no longer under the ball.
  low->SetPosition({30, -2.5f, 0});
  Steps(w, 30);
  EXPECT_LT(ball->position().y, -2.5f);
}

TEST(PhysicsBody, MeshesMakeFloorsAndHulls) {
  World w;
  World::Scope s(w);
  auto* ground = At(w, "ground", {0, 0, 0})->AddComponent<CollisionMesh>();
  // Two triangles share the four corners, both wound to face up: for the first, (10, 0, 10) x (10,
  // 0, 0) = (0, 100, 0).
  ground->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  Node* cube = At(w, "cube", {0, 2, 0});
  std::vector<Vec3> corners;
  corners.reserve(8);
  for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  cube->AddComponent<CollisionMesh>()->SetMesh(corners, {});  // under a body: its hull
  auto* body = Dynamic(cube);
  Node* broken = At(w, "broken", {3, 2, 0});
  // Index 7 with three vertices: the mesh is reported and gets no shape, while the rest of the
  // scene runs on.
  broken->AddComponent<CollisionMesh>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  Steps(w, 150);
  EXPECT_NEAR(cube->position().y, 0.5f, 0.02f);
  EXPECT_LT(Tilt(*cube), 1);
  EXPECT_TRUE(body->sleeping());
  EXPECT_TRUE(w.log().Contains("mesh collider on 'broken' has an index out of range"));
  // The ray starts above the broken triangle and would pass through its inside, at 0.2, 0.2 from
  // its corner, so hitting the ground proves that it has no collider.
  const auto down = w.Get<PhysicsWorld>().CastRay({3.2f, 5, 0.2f}, {0, -1, 0});
  // FAIL leaves the test, so the empty result is not dereferenced below.
  if (!down) FAIL() << "the ray past the broken mesh hits nothing";
  EXPECT_EQ(down->collider->name(), "ground");
}

// A plate a centimetre thick, on a board three centimetres thick: one that is not continuous
// sinks through the board as it slides; a continuous one lands
// on it from the hip or thrown at it, slides along it without sinking, and falls off its edge.
TEST(PhysicsBody, AContinuousPlateLandsAndSlidesOnAThinBoard) {
  struct Case {
    const char* what;
    bool continuous;
    Vec3 at, velocity;
    bool staysOn;
  };
  const Case cases[] = {
      {"sliding", false, {-0.6f, 0.006f, 0}, {1.5f, 0, 0}, false},
      {"sliding, continuous", true, {-0.6f, 0.006f, 0}, {1.5f, 0, 0}, true},
      {"dropped from the hip, continuous", true, {0, 0.9f, 0}, {0, 0, 0}, true},
      {"thrown down, continuous", true, {0, 0.3f, 0}, {0, -12, 0}, true},
      {"thrown across and down, continuous", true, {-0.6f, 0.5f, 0}, {1.5f, -6, 0}, true},
      {"sliding off the edge, continuous", true, {0.5f, 0.006f, 0}, {4, 0, 0}, false},
  };
  for (const Case& c : cases) {
    World w;
    World::Scope s(w);
    // Half of 0.033 is 0.0165, so the board's top lies at 0. The plate rests with its centre at
    // 0.005, and a start at 0.006 is a millimetre above that.
    Box(At(w, "board", {0, -0.0165f, 0}), {2, 0.033f, 2});
    auto* under = At(w, "under", {0, -1, 0})->AddComponent<Recorder>();
    // A trigger 1 m down that notes whatever gets past the board, through it or over the edge.
    Box(&under->node(), {8, 0.5f, 8}, true);
    Node* plate = At(w, "plate", c.at);
    Hull(plate, {0.8f, 0.01f, 0.6f});
    Body* body = Dynamic(plate, 25);
    body->continuous = c.continuous;
    Steps(w, 1);
    // At 12 m/s a plate covers 0.24 m in one step, about seven times the board's thickness, so
    // checks made only at the end of a step could miss the board.
    body->SetVelocity(c.velocity);
    float lowest = plate->position().y;
    for (int i = 0; i < 100; ++i) {
      Steps(w, 1);
      // Followed over all steps, since a plate that dips into the board and is pushed out again
      // would look right at the end.
      lowest = std::min(lowest, plate->position().y);
    }
    if (c.staysOn) {
      EXPECT_NEAR(plate->position().y, 0.005f, 0.005f) << c.what;
      EXPECT_GT(lowest, -0.002f) << c.what << ": passed into the board";
      EXPECT_TRUE(under->Take().empty()) << c.what << ": fell past the board";
    } else {
      EXPECT_LT(plate->position().y, -1) << c.what << ": the board held it";
      const Events passed = under->Take();
      EXPECT_TRUE(!passed.empty() && passed[0] == "enter plate") << c.what << ": not seen by the trigger below";
    }
  }
}

TEST(PhysicsBody, TwoWorldsShareNothing) {
  World a, b;
  Node* balls[2];
  World* worlds[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    World::Scope s(*worlds[i]);
    balls[i] = At(*worlds[i], "ball", {0, 5, 0});
    Ball(balls[i], 0.5f);
    Dynamic(balls[i]);
  }
  {
    // Only the first world is stepped, so the other ball must still be at exactly 5.
    World::Scope s(a);
    Steps(a, 25);
  }
  EXPECT_LT(balls[0]->position().y, 4);
  EXPECT_EQ(balls[1]->position().y, 5);
  EXPECT_NE(&a.Get<PhysicsWorld>(), &b.Get<PhysicsWorld>());
  {
    World::Scope s(b);
    Steps(b, 25);
  }
  // Equal steps from equal starts must give equal results, although one world ran after the other;
  // state shared between them could show up as a difference.
  EXPECT_EQ(balls[0]->position(), balls[1]->position());  // the same run, to the bit
}

TEST(PhysicsBody, ContentCreatesEveryComponentAndSetsItsFields) {
  struct Errors : ReadContext {
    std::vector<std::string> errors;
    // Keeps the message without its line, as the test expects none.
    void Error(const YAML::Node& at, const std::string& what) override { errors.push_back(what); }
    Node* ResolveNode(const YAML::Node&) override { return nullptr; }
    Component* ResolveComponent(const YAML::Node&, const TypeInfo&) override { return nullptr; }
    Asset* ResolveAsset(const YAML::Node&, const TypeInfo&) override { return nullptr; }
  } ctx;
  YAML::Node doc = YAML::Load(R"(
CollisionBox: {isTrigger: true, center: [0, 1, 0], size: [1, 2, 3]}
CollisionSphere: {radius: 0.25}
CollisionCapsule: {radius: 0.1, height: 1, direction: X}
CollisionMesh: {vertices: [[0, 0, 0], [1, 0, 0], [0, 0, 1]], indices: [0, 1, 2], convex: true}
Body: {mass: 3, isKinematic: true, gravity: false, drag: 1, angularDrag: 2, lockPosition: [false, true, false], lockRotation: [true, true, true]}
SixAxisJoint: {anchor: [0, 1, 0], linearX: Free, angularX: Limited, lowXLimit: -30, highXLimit: 30, yLimit: 20, zLimit: 10, linearRange: 0.5}
)");
  // The keys are type names, so each entry goes the way content does: find the type, make the
  // object, fill its fields.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const TypeInfo* t = TypeRegistry::Find(it->first.Scalar());
    ASSERT_NE(t, nullptr) << it->first.Scalar();
    ASSERT_TRUE(t->make);
    auto obj = t->make();
    ReadRecord(it->second, ctx, *obj, *t);
  }
  EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  EXPECT_EQ(TypeRegistry::Find("Collider")->make, nullptr);  // abstract
  // The loop dropped its objects, so two are made and read again to look at fields given by an
  // enumerator's name.
  auto capsule = TypeRegistry::Find("CollisionCapsule")->make();
  ReadRecord(doc["CollisionCapsule"], ctx, *capsule, TypeOf<CollisionCapsule>());
  EXPECT_EQ(dynamic_cast<CollisionCapsule&>(*capsule).direction, CapsuleAxis::X);
  auto joint = TypeRegistry::Find("SixAxisJoint")->make();
  ReadRecord(doc["SixAxisJoint"], ctx, *joint, TypeOf<SixAxisJoint>());
  EXPECT_EQ(dynamic_cast<SixAxisJoint&>(*joint).angularX, JointMotion::Limited);
}
