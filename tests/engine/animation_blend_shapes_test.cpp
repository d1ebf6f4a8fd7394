/*
 * Reads a set of two blend shapes from YAML, then checks deformation, clamping, the version
 * counter and load errors on that one object. Each step builds on the weights and deltas left by
 * the step before, so their order matters.
 */
#include "engine/animation/blend_shapes.h"
#include "engine/animation_fixture.h"

namespace mw {
namespace {

using test::AnimationTest;

TEST_F(AnimationTest, BlendShapesAddTheirWeightedDeltasToTheBase) {
  auto* set = world.CreateNode("SplitKey")->AddComponent<BlendShapeSet>();
  content.Read(*set, R"(
shapes:
  - {name: Tightened, weight: 100, deltas: [[0, -0.01, 0], [0, -0.02, 0]]}
  - {name: Bent, deltas: [[1, 0, 0]]}
)");
  ASSERT_TRUE(content.errors.empty()) << content.errors.front();
  ASSERT_EQ(set->count(), 2);
  EXPECT_EQ(set->IndexOf("Bent"), 1);
  EXPECT_EQ(set->IndexOf("Loose"), -1);
  EXPECT_EQ(set->shapeName(0), "Tightened");

  const std::vector<Vec3> base{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  // Half of Bent's delta moves the first vertex 0.5 in x, while Tightened at 100 adds its full
  // -0.01 in y.
  set->SetWeight(1, 50);
  // Both shapes add; a vertex past a shape's deltas keeps its base position.
  EXPECT_EQ(set->Deform(base), (std::vector<Vec3>{{0.5f, -0.01f, 0}, {1, 0.98f, 1}, {2, 2, 2}}));

  // The version moves only on a real change, so setting an equal weight leaves it alone.
  const uint64_t v = set->version();
  set->SetWeight(1, 50);
  set->SetWeight(0, 150);  // clamped to the 100 it already has
  EXPECT_EQ(set->version(), v);
  set->SetWeight(0, -5);
  EXPECT_EQ(set->GetWeight(0), 0);
  EXPECT_EQ(set->version(), v + 1);
  set->SetDeltas(1, {{0, 0, 2}});
  EXPECT_EQ(set->version(), v + 2);
  // Tightened is now at 0 and Bent still at 50, so half of the replaced delta remains: z = 1.
  EXPECT_EQ(set->Deform(base)[0], Vec3(0, 0, 1));

  EXPECT_THROW(set->SetWeight(2, 10), ScriptFailure);
  EXPECT_THROW(set->GetWeight(-1), ScriptFailure);

  content.Read(*set, "shapes: [{name: Over, weight: 120}, {weight: 5}]");
  EXPECT_EQ(content.errors, (std::vector<std::string>{"1: a blend-shape weight lies between 0 and 100",
                                                      "1: a blend shape needs 'name'"}));
}

}  // namespace
}  // namespace mw
