// Taking, carrying, placing and dropping things at the bench, and what the hands show meanwhile.
#include "engine/animation/animator.h"
#include "engine/toolkit/object_relations.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/base_interactable.h"
#include "interaction/hand_types.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

constexpr const char* kRightModel = "PlayerRig/RightHand/RightHandGfx/HandModel";

float Bend(Workshop& s, const char* joint) {
  return Angle(s.At(std::string(kRightModel) + "/Palm/" + joint).localRotation(), Quat(1, 0, 0, 0));
}

TEST(WorkshopBench, ThePipeIsTakenCarriedAndHungOnItsRackWithThePipeGrip) {
  Workshop s;
  Node& pipe = s.At("Bench/Pipe");
  Node& rack = s.At("Bench/PipeRack");
  auto& zone = s.Get<SnapZone>("Bench/PipeRack");
  auto& anim = s.Get<Animator>(kRightModel);
  int snaps = 0;
  Lifetime ears;  // ends the listeners below before what they write to
  zone.Snapped.Add(&ears, [&](Ref<Node> n) { snaps += n.raw() == &pipe; });

  s.StandAt(-1.1f, 0.2f);
  s.GrabAt(Hand::Right, pipe.position());
  ASSERT_EQ(s.hand(Hand::Right).grabbedObject(), pipe.GetComponent<Interactable>());
  s.Frames(2);
  EXPECT_EQ(anim.GetFloat("GrabPipe"), 1);
  EXPECT_NEAR(Bend(s, "Index1"), 58, 0.5f);  // the pipe pose, over the fist of the full grip

  // Up to the rack and let go a little off its hooks: it glides onto them.
  s.MoveHand(Hand::Right, rack.position() + Vec3(0.05f, 0.03f, -0.04f), 0.8f);
  s.Grip(Hand::Right, false);
  s.Seconds(0.5);
  EXPECT_EQ(snaps, 1);
  EXPECT_EQ(zone.snappedObject(), &pipe);
  EXPECT_LT(glm::length(pipe.position() - rack.position()), 0.002f);
  EXPECT_EQ(anim.GetFloat("GrabPipe"), 0);
  EXPECT_EQ(s.w.log().Count("Pipe"), 2);  // the two snap test aids
  s.Seconds(3);
  EXPECT_LT(glm::length(pipe.position() - rack.position()), 0.002f);
  EXPECT_FALSE(pipe.GetComponent<BaseInteractable>()->IsResetting());
}

TEST(WorkshopBench, TheFingersFollowTheGripAndTheTrigger) {
  Workshop s;
  auto& anim = s.Get<Animator>(kRightModel);
  s.feed(Hand::Right).grip = 0.6f;
  s.Frames(2);
  EXPECT_FLOAT_EQ(anim.GetFloat("Flex"), 0.6f);
  EXPECT_NEAR(Bend(s, "Middle1"), 0.6f * 88, 1.0f);
  s.feed(Hand::Right).grip = 0;
  s.Frames(2);
  EXPECT_EQ(anim.GetFloat("Flex"), 0);
  EXPECT_NEAR(Bend(s, "Middle1"), 0, 0.01f);
  s.feed(Hand::Right).trigger = 1;
  s.Frames(2);
  EXPECT_EQ(anim.GetFloat("Pinch"), 1);
  EXPECT_NEAR(Bend(s, "Index1"), 50, 0.5f);
  EXPECT_NEAR(Bend(s, "Ring1"), 0, 0.01f);  // the trigger moves only thumb and index
}

// Every pose the hands know bends the fingers its own way.
TEST(WorkshopBench, EachOfTheFifteenPosesShapesTheHandDifferently) {
  Workshop s;
  auto& anim = s.Get<Animator>(kRightModel);
  const char* joints[] = {"ThumbBase/Thumb1", "Index1", "Index1/Index2", "Middle1", "Ring1", "Pinky1"};
  std::vector<std::vector<float>> shapes;
  for (int i = 0; i < kGrabHandAnimCount; ++i) {
    const char* pose = GrabHandAnimName(static_cast<GrabHandAnim>(i));
    SCOPED_TRACE(pose);
    ASSERT_TRUE(anim.HasParameter(pose));
    anim.SetFloat(pose, 1);
    s.Frames(1);
    std::vector<float> shape;
    for (const char* j : joints) shape.push_back(Bend(s, j));
    EXPECT_GT(*std::max_element(shape.begin(), shape.end()), 9.0f);
    for (auto& other : shapes) {
      float d = 0;
      for (size_t k = 0; k < shape.size(); ++k) d = std::max(d, std::abs(shape[k] - other[k]));
      EXPECT_GT(d, 1.0f);
    }
    shapes.push_back(shape);
    anim.SetFloat(pose, 0);
  }
}

TEST(WorkshopBench, ADroppedSpannerComesBackToTheBench) {
  Workshop s;
  Node& spanner = s.At("Bench/Spanner");
  auto& item = s.Get<BaseInteractable>("Bench/Spanner");
  const Vec3 home = spanner.position();
  double preReset = -1, reset = -1, restoredAt = -1;
  Lifetime ears;  // ends the listeners below before what they write to
  item.PreResetEvent.Add(&ears, [&](BaseInteractable*) { preReset = s.w.time(); });
  item.ResetEvent.Add(&ears, [&](BaseInteractable*) { reset = s.w.time(); });

  Node& gfx = s.At("PlayerRig/RightHand/RightHandGfx");
  s.StandAt(-0.55f, 0.2f);
  s.GrabAt(Hand::Right, spanner.position());
  // The hand model sits on the spanner's right-hand grip while it holds it.
  EXPECT_EQ(gfx.parent(), &s.At("Bench/Spanner/RightGrip"));
  s.MoveHand(Hand::Right, {-0.55f, 1.1f, 0.25f});
  s.Grip(Hand::Right, false);
  const double released = s.w.time();
  EXPECT_EQ(gfx.parent(), &s.At("PlayerRig/RightHand"));
  for (int i = 0; i < 300 && reset < 0; ++i) {
    s.Frames(1);
    if (preReset > 0 && restoredAt < 0 && glm::length(spanner.position() - home) < 1e-4f) restoredAt = s.w.time();
  }
  ASSERT_GT(reset, 0);
  // It fell for about 0.4 s into the floor volume, was checked 0.5 s later, put back 0.1 s after
  // that and made grabbable again 1.5 s on.
  EXPECT_GT(preReset - released, 0.5);
  EXPECT_LT(preReset - released, 1.2);
  EXPECT_NEAR(restoredAt - preReset, 0.1, 1.5 * kFrame);
  EXPECT_NEAR(reset - preReset, 1.6, 1.5 * kFrame);
  EXPECT_TRUE(s.w.log().Contains("Spanner was reset."));
  auto* body = spanner.GetComponent<Body>();
  EXPECT_TRUE(body->isKinematic);
  EXPECT_TRUE(body->gravity);
  s.Seconds(1);
  EXPECT_LT(glm::length(spanner.position() - home), 1e-4f);
}

TEST(WorkshopBench, TheSpannerLiesInTheHandByItsOrientationHandle) {
  Workshop s;
  Node& spanner = s.At("Bench/Spanner");
  EXPECT_EQ(spanner.GetComponent<ObjectRelations>()->Count(), 2);
  s.StandAt(-0.55f, 0.2f);
  s.feed(Hand::Right).pose.rotation = AngleAxis(-30, {1, 0, 0});
  s.GrabAt(Hand::Right, spanner.position());
  s.MoveHand(Hand::Right, {-0.5f, 1.2f, 0.35f});
  s.Frames(10);
  Node& handle = s.At("Bench/Spanner/RightHandle");
  Node& hand = s.At("PlayerRig/RightHand");
  EXPECT_LT(glm::length(handle.position() - hand.position()), 0.01f);
  EXPECT_LT(Angle(handle.rotation(), hand.rotation()), 3.0f);
}

// What a step does to a part in the trainee's hand: the hand is free and its model is home.
TEST(WorkshopBench, HidingOrDestroyingAHeldSpannerFreesTheHandAndKeepsItsModel) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    Workshop s;
    Node& spanner = s.At("Bench/Spanner");
    Node& gfx = s.At("PlayerRig/RightHand/RightHandGfx");
    s.StandAt(-0.55f, 0.2f);
    s.GrabAt(Hand::Right, spanner.position());
    ASSERT_TRUE(s.hand(Hand::Right).isGrabbing());
    if (destroy)
      s.w.Destroy(&spanner);
    else
      spanner.SetActive(false);
    s.Frames(2);
    EXPECT_FALSE(s.hand(Hand::Right).isGrabbing());
    EXPECT_EQ(gfx.parent(), &s.At("PlayerRig/RightHand"));
    EXPECT_TRUE(gfx.activeInHierarchy());
    EXPECT_EQ(s.Get<Animator>(kRightModel).GetFloat("GrabGeneric"), 0);
  }
}

}  // namespace
}  // namespace mw::test
