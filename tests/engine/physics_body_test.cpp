#include "engine/physics/physics.h"
#include "engine/physics_scene.h"
#include "engine/scene/world.h"

using namespace mw;
using namespace mw::test;

TEST(PhysicsBody, FallsOntoTheFloorAndSleeps) {
  World w;
  World::Scope s(w);
  Box(At(w, "floor", {0, -0.5f, 0}), {10, 1, 10});
  Node* ball = At(w, "ball", {0, 2, 0});
  Ball(ball, 0.25f);
  auto* body = Dynamic(ball);
  Steps(w, 200);
  EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
  EXPECT_TRUE(body->sleeping());
}
