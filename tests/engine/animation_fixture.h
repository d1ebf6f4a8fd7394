/*
 * Gives the animation tests a world, a content library and helpers that load clips, tick frames
 * and compare poses within a tolerance. A test also fails at teardown if a script failure was
 * logged while it ran.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/content_fixture.h"
#include "engine/scene/world.h"

namespace mw::test {

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetDefaultEcho(false); }
  void TearDown() override { EXPECT_EQ(world.log().scriptFailures(), 0); }
  // Ticks whole frames of `dt` for `seconds`.
  void Run(double seconds, double dt = 0.01) {
    for (int i = 0, n = static_cast<int>(std::llround(seconds / dt)); i < n; ++i) world.Tick(dt);
  }
  AnimationClip& Clip(const std::string& name, const std::string& yaml) {
    auto& c = content.Add<AnimationClip>(name, yaml);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(content.errors.empty()) << content.errors.front();
    return c;
  }
  static ::testing::AssertionResult Near(const Quat& a, const Quat& b, float degrees = 0.05f) {
    if (Angle(a, b) <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations " << Angle(a, b) << " degrees apart";
  }
  static ::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
  }

  // The order counts: scope needs a built world, and as members are destroyed in reverse, it
  // closes before the world goes.
  World world;
  World::Scope scope{world};
  TestContent content;
};

}  // namespace mw::test
