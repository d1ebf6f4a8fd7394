// Reactor module 4's securing step, worked by scripted hands: the film closes on its first loop
// point, and the three locking bars turn by touch, each once, whatever the order.
#include <gtest/gtest.h>

#include <cmath>

#include "core/step_manager.h"
#include "engine/animation/video_player.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "sim_bench.h"
#include "sims/reactor/module04/module4.h"

namespace mw::test {
namespace {

struct Module4Bench : SimBench {
  Module4Bench() : SimBench("reactor", "reactor_module04", "ReactorModule4") {}
  Vec3 Tracking(const Vec3& world) { return Vec3(glm::inverse(w.Get<XrInput>().trackingToWorld()) * Vec4(world, 1)); }
  StepScriptBase& Securing() { return *At("Sim").GetComponent<StepManager>()->step(6); }
  int internalStep() { return Securing().internalStepHandler()->currentStep(); }
  // Until the film is shown, as the step's lines end.
  void UntilTheFilm() {
    Node& screen = At("FilmScreen");
    for (int i = 0; i < 120 * 60 && !screen.activeSelf(); ++i) Frames(1);
    ASSERT_TRUE(screen.activeSelf()) << "the film is never shown";
  }
  // The hand down onto the middle of a bar and away again, from over it: reached for from across
  // the insert, it would brush the bars between.
  void Touch(Node& bar) {
    const Vec3 middle = bar.TransformPoint(bar.GetComponent<CollisionBox>()->center);
    MoveHand(Hand::Right, Tracking(middle + Vec3(0, 0.4f, 0)), 0.6f);
    MoveHand(Hand::Right, Tracking(middle), 0.6f);
    Seconds(0.2);
    MoveHand(Hand::Right, Tracking(middle + Vec3(0, 0.4f, 0)), 0.6f);
  }
  // The heading a bar points to, in degrees about the vertical, -180 to 180.
  float Yaw(Node& n) {
    const Vec3 f = n.rotation() * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

TEST(Module4, TheFilmClosesOnItsFirstLoopPointAndTheBarsTurnOnceEachByTouch) {
  Module4Bench b;
  StepScriptBase& s = b.Securing();
  s.StartStep();
  b.UntilTheFilm();
  ASSERT_EQ(b.internalStep(), 0);
  // The film loops twice in quick succession: only the first closes it.
  auto* film = b.At("FilmScreen").GetComponent<VideoPlayer>();
  film->loopPoint.Raise();
  b.Seconds(0.5);
  film->loopPoint.Raise();
  b.Seconds(1.0);
  EXPECT_FALSE(b.At("FilmScreen").activeSelf()) << "the panel closes 1 s after the loop point";
  b.Seconds(1.0);
  ASSERT_EQ(b.internalStep(), 1) << "one loop point ends the film, not the bars";
  b.Seconds(30);  // the instruction
  Node& bar1 = b.At("Bars/Bar1");
  Node& bar2 = b.At("Bars/Bar2");
  Node& bar3 = b.At("Bars/Bar3");
  for (Node* bar : {&bar1, &bar2, &bar3}) ASSERT_TRUE(bar->activeInHierarchy());
  EXPECT_FALSE(b.At("Insert/Bolts/HubBolt/Movable1").activeInHierarchy())
      << "the drive's bar gives way to the one turned by touch";

  // The second bar twice, then the third: the round is still open.
  b.Touch(bar2);
  b.Touch(bar2);
  b.Touch(bar3);
  b.Seconds(1.2);
  EXPECT_EQ(b.internalStep(), 1);
  EXPECT_NEAR(b.Yaw(bar2), 60, 0.5);
  EXPECT_NEAR(b.Yaw(bar3), 0, 0.5);
  EXPECT_NEAR(b.Yaw(bar1), 150, 0.5) << "an untouched bar stays open";
  b.Touch(bar1);
  b.Seconds(1.2);
  EXPECT_EQ(b.internalStep(), 2) << "the third distinct bar ends the round";
  EXPECT_NEAR(b.Yaw(bar1), 120, 0.5);
  EXPECT_FALSE(b.At("Bars/Arrow1").activeSelf());

  // The automatic bars turn, and the step ends.
  b.Seconds(10);
  const float autoYaw[] = {180, -60, -120};
  for (int i = 0; i < 3; ++i) {
    Node& bar = b.At("Insert/Bolts/HubBolt/Bar" + std::to_string(i + 1));
    const float d = std::remainder(b.Yaw(bar) - autoYaw[i], 360.0f);
    EXPECT_NEAR(d, 0, 0.5) << "automatic bar " << i + 1;
  }
}

}  // namespace
}  // namespace mw::test
