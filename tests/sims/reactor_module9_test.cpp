// Reactor module 9 on its own, solo, as the menu makes it in the reactor: the start, a pair of
// beams that glow by their looks, the count of the outer quench panels, the quench box put
// together and lowered, and the clean-up that ends the module.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/hands.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module09/module9.h"

namespace mw::test {
namespace {

struct Module9Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module9Bench(int from = 0) : SimBench("reactor", "reactor_module09", "ReactorModule9", from) {}
  VandryReactor_Module_9& sim() { return SimAs<VandryReactor_Module_9>(); }
};

// Lines whose step waits a fixed time or repeats them at a fixed rate must fit in it.
TEST(ReactorModule9, LinesFitTheWaitsTheStepsGiveThem) {
  Module9Bench b(1);
  const Module9_Sound& m9 = b.sim().m9();
  EXPECT_LT(m9.Standard_Quench_Tray_VO15_1->length(), 5.0) << "it runs on while the gasket appears";
  EXPECT_LT(m9.Standard_Quench_Tray_VO15->length(), 10.0) << "it repeats every 10 s";
  EXPECT_LT(m9.Standard_Quench_Tray_VO29_3->length(), 20.0) << "it repeats every 20 s";
  EXPECT_LT(b.sim().shared().DoRestVO->length(), 3.0);
}

TEST(ReactorModule9, SoloStartLandsOnTheTolmTrayAndTheIntroductionRunsByItself) {
  Module9Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  const Vec3 rig = b.sim().teleporter->rigNode()->position();
  const Vec3 spot = b.At("Spots/TrainerTray").position();
  EXPECT_LT(std::hypot(rig.x - spot.x, rig.z - spot.z), 0.05f);
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; }));
}

TEST(ReactorModule9, MainBeamsGlowByTheirLooksAndSnappedInOneFrameCompleteOnce) {
  Module9Bench b(2);
  ASSERT_TRUE(b.Offered("Beams/MainLeft") && b.Offered("Beams/MainRight"));
  ObjectHighlighter* glow = b.At("Beams/MainLeft/Part/Look").GetComponent<ObjectHighlighter>();
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->pulsing());
  EXPECT_TRUE(b.reminding());
  b.Zone("Beams/MainRight").Snap();
  b.Zone("Beams/MainLeft").Snap();
  EXPECT_FALSE(b.reminding()) << "the first snap stops the reminder";
  EXPECT_FALSE(glow->pulsing()) << "the snap stops the look's glow";
  EXPECT_FALSE(b.At("Beams/MainLeft/Zone/Ghost").activeSelf());
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0);
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1) << "one completion: the secondary beams, not the step after";
}

// A hand that closes on a beam in the middle of its section, or on a box half in the middle of
// its drum, is drawn with its palm on the top of the flange, not sunk inside the part.
TEST(ReactorModule9, AHandHoldingABeamOrABoxHalfIsDrawnOnItsFlange) {
  for (const auto& [from, part, piece] :
       {std::tuple{2, "Beams/MainLeft", "Section"}, std::tuple{6, "Manway/HalfRight", "Drum/Shell"}}) {
    SCOPED_TRACE(part);
    Module9Bench b(from);
    ASSERT_TRUE(b.Offered(part));
    Node& look = b.At(std::string(part) + "/Part/Look");
    Node& drawn = *look.Find(piece);
    const Bounds local = drawn.GetComponent<Shape>()->mesh()->bounds;
    const Vec3 middle = drawn.TransformPoint(local.center());
    const auto to = glm::inverse(b.w.Get<XrInput>().trackingToWorld());
    b.GrabAt(Hand::Right, Vec3(to * Vec4(middle, 1)));
    ASSERT_TRUE(b.Part(part).isGrabbed());
    Node* palm = nullptr;
    for (HandController* h : b.sim().teleporter->rigNode()->GetComponentsInChildren<HandController>(true))
      if (h->handType == HandType::RightHand) palm = h->handGfxContainer->FindDeep("Palm");
    ASSERT_NE(palm, nullptr);
    // The palm's middle in the drawn piece's own frame: over its top, within a hand's thickness.
    const Vec3 p = drawn.InverseTransformPoint(palm->position());
    EXPECT_GT(p.y, local.max.y) << "the palm is sunk " << local.max.y - p.y << " m into the " << piece;
    EXPECT_LT(p.y, local.max.y + 0.04f) << "the palm floats over the " << piece;
  }
}

TEST(ReactorModule9, OneOuterPanelKeepsTheRoundOpenTheSecondClosesIt) {
  Module9Bench b(4);
  ASSERT_TRUE(b.Offered("Panels/OuterLeft") && b.Offered("Panels/OuterRight"));
  b.Zone("Panels/OuterLeft").Snap();
  b.Seconds(3);
  EXPECT_EQ(b.internal(), 0);
  EXPECT_TRUE(b.Part("Panels/OuterRight").isGrabbable) << "the other panel is still to be placed";
  b.Zone("Panels/OuterRight").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 1);
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; }));
  for (const char* p : {"Panels/MiddleLeft", "Panels/MiddleRight", "Panels/ManwayPanel"})
    EXPECT_NEAR(b.At(p).position().y, 17.247f, 1e-3) << p;
}

TEST(ReactorModule9, TheBoxIsPutTogetherThenLoweredWithItsColliderOffWhileTheLinePlays) {
  Module9Bench b(6);
  ASSERT_TRUE(b.Offered("Manway/HalfLeft") && b.Offered("Manway/HalfRight"));
  b.Zone("Manway/HalfLeft").Snap();
  b.Zone("Manway/HalfRight").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(b.At("Manway/HalfLeft/Part").activeSelf());
  EXPECT_TRUE(b.At("Manway/Box/Part").activeSelf());
  b.Seconds(1.1);
  Collider& collider = *b.sim().QuenchManwayCombinedCollider;
  EXPECT_FALSE(collider.enabled()) << "no grab while the instruction plays";
  ASSERT_TRUE(b.Until([&] { return b.At("Manway/Box/Zone").activeSelf(); }));
  EXPECT_TRUE(collider.enabled());
  EXPECT_TRUE(b.At("Manway/Box/Zone/GhostLeft").activeSelf());
  EXPECT_TRUE(b.Part("Manway/Box").isGrabbable) << "the box was never switched off";
  b.Zone("Manway/Box").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 3);
  EXPECT_FALSE(b.At("Manway/Box/Zone/GhostLeft").activeSelf());
}

// The box taken as it comes up and let go a moment before its collider comes back: without it
// the box fell through the tray and came to rest on a deck below, out of everyone's reach, and
// the round waited for it for good. It waits on the bench instead, to be taken and lowered.
TEST(ReactorModule9, TheBoxLetGoWhileItsColliderIsOffWaitsOnTheBench) {
  Module9Bench b(6);
  ASSERT_TRUE(b.Offered("Manway/HalfLeft") && b.Offered("Manway/HalfRight"));
  b.Zone("Manway/HalfLeft").Snap();
  b.Zone("Manway/HalfRight").Snap();
  Node& box = b.At("Manway/Box/Part");
  ASSERT_TRUE(b.Until([&] { return box.activeInHierarchy(); }));
  const Vec3 bench = box.position();
  const auto tracking = [&](const Vec3& world) {
    return Vec3(glm::inverse(b.w.Get<XrInput>().trackingToWorld()) * Vec4(world, 1));
  };
  b.headPose().position = tracking(bench + Vec3(0, 0.6f, -0.5f));
  b.Frames(30);
  b.feed(Hand::Right).pose.position = tracking(bench + Vec3(0, 0.1f, 0));
  b.Frames(1);
  b.Grip(Hand::Right, true);
  ASSERT_TRUE(b.Part("Manway/Box").isGrabbed());
  Collider& collider = *b.sim().QuenchManwayCombinedCollider;
  ASSERT_TRUE(b.Until([&] { return !collider.enabled(); }, 2));
  // Lifted a little over the bench, and let go 0.6 s before the line ends.
  b.MoveHand(Hand::Right, tracking(bench + Vec3(0, 0.4f, 0)), 0.5f);
  b.Seconds(b.sim().m9().Standard_Quench_Tray_VO34->length() - 0.6 - 0.6);
  ASSERT_FALSE(collider.enabled());
  b.Grip(Hand::Right, false);
  ASSERT_TRUE(b.Until([&] { return collider.enabled(); }, 2));
  b.Seconds(3);
  EXPECT_LT(glm::distance(box.position(), bench), 0.05f) << "the box lies at " << box.position().y << " m";
  EXPECT_TRUE(b.Part("Manway/Box").isGrabbable);
  b.Zone("Manway/Box").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 3);
}

TEST(ReactorModule9, TheWipeLetsTheClothGoAndTheModuleEndsBeforeTheClosingLines) {
  Module9Bench b(7);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  Interactable& grip = *cloth.node().GetComponent<Interactable>();
  ASSERT_TRUE(b.Until([&] { return cloth.node().activeSelf() && grip.isGrabbable; }));
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  Node& handler = b.At("DirtHandler");
  EXPECT_TRUE(handler.activeSelf());
  ASSERT_EQ(SurfaceCleaner::dirtMat().size(), 2u);
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  EXPECT_FALSE(b.manager().running()) << "the last step is done: the module has completed";
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(handler.activeSelf());
  PersistentMenuHandler& menu = *b.sim().PersistentMenu;
  EXPECT_FALSE(menu.completionScreenActive()) << "the closing line comes first";
  ASSERT_TRUE(b.Until([&] { return menu.completionScreenActive(); }, 30));
}

}  // namespace
}  // namespace mw::test
