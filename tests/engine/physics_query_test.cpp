/*
 * Runs ray casts, sphere casts and sphere overlaps through a PhysicsWorld and compares names,
 * distances and points with values worked out by hand. Each test builds its own Column, which
 * stacks floor, crate, trigger zone and ball on one vertical line and ticks once. Later tests then
 * move or add nodes and query again without a tick, so a query has to see current transforms by
 * itself.
 */
#include "engine/physics_scene.h"
#include "engine/scene/world.h"

using namespace mw;
using namespace mw::test;

namespace {

// The name of what a ray hit, or "nothing".
std::string HitName(const std::optional<RayHit>& hit) { return hit ? hit->collider->name() : "nothing"; }

// A column of things under a ray from (0, 10, 0) straight down.
struct Column {
  World w;
  // Members are built in declaration order, so w must stay above scope and physics, which both
  // need it alive.
  World::Scope scope{w};
  PhysicsWorld& physics = w.Get<PhysicsWorld>();
  Node* floor = At(w, "floor", {0, -0.5f, 0});
  Node* crate = At(w, "crate", {0, 1, 0});
  Node* zone = At(w, "zone", {0, 3, 0});
  Node* ball = At(w, "ball", {0, 5, 0});
  Column() {
    Box(floor, {20, 1, 20});
    crate->SetLayer(1);
    Box(crate, {1, 1, 1});
    zone->SetLayer(2);
    Box(zone, {1, 1, 1}, true);
    Ball(ball, 0.5f);
    // Without gravity the ball stays at y = 5 through the tick below, and the expected distances
    // count on that.
    Dynamic(ball)->SetGravity(false);
    Steps(w, 1);
  }
  std::vector<std::string> Names(const std::vector<RayHit>& hits) {
    std::vector<std::string> out;
    out.reserve(hits.size());
    // Distances are rounded to tenths, so a hit at 4.5 on the ball reads "ball@45".
    for (auto& h : hits) out.push_back(h.collider->name() + "@" + std::to_string(int(std::lround(h.distance * 10))));
    return out;
  }
};

}  // namespace

TEST(PhysicsQuery, RayFindsTheFirstHitWithPointNormalDistanceAndBody) {
  Column c;
  // The direction has length 2, yet the distance expected is 10 - 5.5 = 4.5: it is measured in
  // world units, not in multiples of the direction.
  auto hit = c.physics.CastRay({0, 10, 0}, {0, -2, 0});
  if (!hit) FAIL() << "the ray down the column hits nothing";
  EXPECT_EQ(hit->collider, c.ball->GetComponent<Collider>());
  EXPECT_EQ(hit->body(), c.ball->GetComponent<Body>());
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3);
  EXPECT_NEAR(glm::distance(hit->point, Vec3(0, 5.5f, 0)), 0, 1e-3);
  EXPECT_NEAR(glm::distance(hit->normal, Vec3(0, 1, 0)), 0, 1e-3);
  EXPECT_FALSE(c.physics.CastRay({0, 10, 0}, {0, -1, 0}, 4).has_value());  // too short
  EXPECT_FALSE(c.physics.CastRay({0, 20, 0}, {1, 0, 0}).has_value());      // past everything
  EXPECT_FALSE(c.physics.CastRay({0, 10, 0}, {0, 0, 0}).has_value());      // no direction
  // A ray that starts within a collider doesn't report that collider, so the floor comes first.
  auto inside = c.physics.CastRay({0, 1, 0}, {0, -1, 0});                  // from inside the crate
  EXPECT_EQ(HitName(inside), "floor");
}

TEST(PhysicsQuery, FiltersByLayerAndTriggerAndSortsEveryHit) {
  Column c;
  using Names = std::vector<std::string>;
  EXPECT_EQ(c.Names(c.physics.CastRayAll({0, 10, 0}, {0, -1, 0})), (Names{"ball@45", "crate@85", "floor@100"}));
  EXPECT_EQ(c.Names(c.physics.CastRayAll({0, 10, 0}, {0, -1, 0}, kFarAway, {.triggers = true})),
            (Names{"ball@45", "zone@65", "crate@85", "floor@100"}));
  // Clears bit 0, the layer of the ball and floor, which never call SetLayer. The zone's layer
  // passes too, but as a trigger it stays out unless asked for.
  const uint32_t notDefault = ~1u;
  EXPECT_EQ(HitName(c.physics.CastRay({0, 10, 0}, {0, -1, 0}, kFarAway, {.layers = notDefault})), "crate");
  EXPECT_EQ(HitName(c.physics.CastRay({0, 10, 0}, {0, -1, 0}, kFarAway, {.layers = 1u << 2, .triggers = true})),
            "zone");
}

TEST(PhysicsQuery, SphereCastAndOverlap) {
  Column c;
  auto hit = c.physics.CastSphere({0, 10, 0}, 0.25f, {0, -1, 0});
  if (!hit) FAIL() << "the sphere down the column hits nothing";
  EXPECT_EQ(hit->collider->name(), "ball");
  // The distance is how far the sphere's centre travels, 10 - 5.5 - 0.25 = 4.25, while the point
  // lies on the ball's surface at 5.5.
  EXPECT_NEAR(hit->distance, 4.25f, 0.01f);
  EXPECT_NEAR(hit->point.y, 5.5f, 0.01f);
  auto names = [&](Vec3 p, float r, QueryFilter f = {}) {
    std::vector<std::string> out;
    for (Collider* col : c.physics.CollidersInSphere(p, r, f)) out.push_back(col->name());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names({0, 1, 0}, 0.1f), Names{"crate"});
  EXPECT_EQ(names({0, 3, 0}, 0.1f), Names{});
  EXPECT_EQ(names({0, 3, 0}, 0.1f, {.triggers = true}), Names{"zone"});
  // The sphere spans y from -0.25 to 0.75, so it reaches the floor's top at 0 and the crate's
  // underside at 0.5.
  EXPECT_EQ(names({0, 0.25f, 0}, 0.5f), (Names{"floor", "crate"}));
  EXPECT_EQ(names({0, 5, 0}, 0.1f), Names{"ball"});
}

TEST(PhysicsQuery, SeesNodesWhereTheyAreNowAtTheirScale) {
  Column c;
  c.crate->SetPosition({5, 1, 0});  // no step in between
  EXPECT_EQ(HitName(c.physics.CastRay({5, 10, 0}, {0, -1, 0})), "crate");
  EXPECT_EQ(c.physics.CastRay({0, 10, 0}, {0, -1, 0}, 6, {.layers = 1u << 1}), std::nullopt);

  struct Shape {
    const char* name;
    std::function<void(Node*)> add;
    Vec3 scale;
    float reach;  // along x from the node
  };
  // Reach is half the extent along x after scaling: the box gives 0.5 * 3 = 1.5 and the capsule 3
  // / 2 * 2 = 3, its height including the caps. The sphere stays round and takes the largest axis,
  // 0.5 * 2 = 1, though its x scale is 1.
  Shape shapes[] = {
      {"box", [](Node* n) { Box(n, {1, 1, 1}); }, {3, 1, 1}, 1.5f},
      {"sphere", [](Node* n) { Ball(n, 0.5f); }, {1, 2, 1}, 1},
      {"capsule",
       [](Node* n) {
         auto* cap = n->AddComponent<CollisionCapsule>();
         cap->direction = CapsuleAxis::X;
         cap->height = 3;
         cap->radius = 0.25f;
       },
       {2, 1, 1},
       3},
  };
  float y = 20;
  for (auto& sh : shapes) {
    Node* n = At(c.w, sh.name, {0, y, 0});
    n->SetLocalScale(sh.scale);
    sh.add(n);
    auto hit = c.physics.CastRay({10, y, 0}, {-1, 0, 0});
    if (!hit) FAIL() << sh.name << " is not hit";
    EXPECT_EQ(hit->collider->name(), sh.name);
    EXPECT_NEAR(hit->distance, 10 - sh.reach, 0.01f) << sh.name;
    // One zero axis is enough to take a shape out of the queries, again with no tick.
    n->SetLocalScale({1, 0, 1});
    EXPECT_FALSE(c.physics.CastRay({10, y, 0}, {-1, 0, 0}).has_value()) << sh.name;
    y += 5;
  }
}

TEST(PhysicsQuery, HitsTheChildColliderOfABody) {
  Column c;
  Node* cart = At(c.w, "cart", {0, 30, 0});
  // The cart has a body but no collider and the wheel the reverse, so the hit must find its body
  // on the parent.
  Kinematic(cart);
  Node* wheel = At(c.w, "wheel", {1, 30, 0}, cart);
  Ball(wheel, 0.5f);
  auto hit = c.physics.CastRay({1, 40, 0}, {0, -1, 0});
  if (!hit) FAIL() << "the wheel is not hit";
  EXPECT_EQ(hit->collider, wheel->GetComponent<Collider>());
  EXPECT_EQ(hit->body(), cart->GetComponent<Body>());
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
}
