/*
 * Checks what templates turn into once a scene is loaded: parameters and arithmetic, overrides,
 * rows and rings of copies, and names that resolve within their own copy. All tests load the same
 * scene and start from its Bench, working out the expected numbers from each copy's index.
 */
#include <gtest/gtest.h>

#include "engine/content/scene_loader.h"
#include "engine/content_test_types.h"

namespace mw::test {
namespace {

// Compares each axis with a small tolerance, because positions that went through float arithmetic
// or a rotation are rarely exact.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

class BoltedScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    auto op = SceneLoader(Fixtures()).Load(world, "bolted");
    ASSERT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
    bench = world.Find("Bench");
  }
  World world;
  Node* bench = nullptr;
};

TEST_F(BoltedScene, InstanceTakesParamsArithmeticAndOverrides) {
  Node* single = bench->Find("Single");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->localPosition(), Vec3(1, 0, 0));
  auto* probe = single->GetComponent<Probe>();
  EXPECT_EQ(probe->label, "single");
  // The length is 0.2, which is also the height of Head below: 0.2 * 0.5 + 1 = 1.1.
  EXPECT_FLOAT_EQ(probe->level, 1.1f);  // ${length * 0.5 + 1}
  EXPECT_EQ(probe->target.get(), bench);
  ExpectNear(single->Find("Head")->localPosition(), Vec3(0, 0.2f, 0));
  EXPECT_FLOAT_EQ(single->Find("Head")->GetComponent<Sensor>()->range, 42);  // overridden
  Node* shank = single->Find("Shank");
  EXPECT_FALSE(shank->activeSelf());
  // Names inside a template resolve within its instance first, though the scene has many Heads.
  EXPECT_EQ(shank->GetComponent<Probe>()->target.get(), single->Find("Head"));
  EXPECT_EQ(shank->GetComponent<Probe>()->label, "single-shank");
}

TEST_F(BoltedScene, RowRepeatsWithIndex) {
  for (int i = 0; i < 3; ++i) {
    Node* bolt = bench->Find("Bolt_" + std::to_string(i));
    ASSERT_NE(bolt, nullptr) << i;
    ExpectNear(bolt->localPosition(), Vec3(0.5f * i, 0, 0));
    // Length grows by 0.1 a copy. For i = 2 it is 0.3, so the level is 0.3 * 0.5 + 1 = 1.15.
    EXPECT_FLOAT_EQ(bolt->GetComponent<Probe>()->level, 0.1f * (i + 1) * 0.5f + 1);
    EXPECT_FLOAT_EQ(bolt->Find("Head")->GetComponent<Sensor>()->range, (i + 1) * 1.0f);
    EXPECT_FALSE(bolt->GetComponent<Probe>()->target);  // the default: no target
  }
  // Indices start at 0, so a row of three ends at Bolt_2.
  EXPECT_EQ(bench->Find("Bolt_3"), nullptr);
}

TEST_F(BoltedScene, NestedTemplateRingPlacesAndTurnsCopies) {
  Node* flange = bench->Find("Flange");
  ASSERT_NE(flange, nullptr);
  ASSERT_EQ(flange->childCount(), 6);
  for (int i = 0; i < 6; ++i) {
    Node* bolt = flange->child(i);
    EXPECT_EQ(bolt->name(), "Bolt" + std::to_string(i));
    Quat turn = AngleAxis(60.0f * i, Vec3(0, 1, 0));
    // Copies start on the Z axis and go round Y in steps of 360 / 6 = 60 degrees. Bolt3 is turned
    // by 180 and lands at (0, 0, -0.5).
    ExpectNear(bolt->localPosition(), turn * Vec3(0, 0, 0.5f));
    EXPECT_NEAR(Angle(bolt->localRotation(), turn), 0, 1e-2);
    EXPECT_EQ(bolt->GetComponent<Probe>()->label, "flange-bolt-" + std::to_string(i));
    ExpectNear(bolt->Find("Head")->localPosition(), Vec3(0, 0.1f + i * 0.01f, 0));
  }
  // Every copy's own Shank found its own Head.
  Node* head3 = world.Find("Bench")->Find("Flange/Bolt3/Head");
  EXPECT_EQ(bench->Find("Flange/Bolt3/Shank")->GetComponent<Probe>()->sensor.get(), head3->GetComponent<Sensor>());
}

}  // namespace
}  // namespace mw::test
