// The manway insert's one-step walkthrough of the combined reactor sim, solo, as the menu makes
// it: the halves are offered one after the other, the stages that wait on a snap or on the film
// end once however often their event comes, only the locking bar's fourth stop counts, and the
// walkthrough rests in its last internal step with the cloth put out.
#include <gtest/gtest.h>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "legacy_tour_bench.h"
#include "sims/reactor/legacy/manway_tour.h"

namespace mw::test {
namespace {

struct ManwayBench : LegacyTourBench {
  ManwayBench() : LegacyTourBench("reactor_legacy_manway_tour", "ManwayTour") {}
  static bool Grippable(Node* n) {
    for (Collider* c : n->GetComponentsInChildren<Collider>())
      if (c->isActiveAndEnabled()) return true;
    return false;
  }
  // A snap as the zone reports it (the part is put in place at once).
  void SnapInto(SnapZone& z) { z.Snap(); }
};

TEST(LegacyManway, StagesEndOnceAndTheWalkthroughRestsWithTheCloth) {
  ManwayBench b;
  VandryReactor_Sim& s = b.sim();
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step1; }, 20));

  // The halves grow in; only the first can be taken until it is in its place.
  ASSERT_TRUE(b.Until([&] { return s.OHMaywayInsert1->pulsing(); }));
  EXPECT_NEAR(s.ManwayInsert1->localScale().x, 1.0f, 1e-4f);
  EXPECT_TRUE(b.Grippable(s.ManwayInsert1.tryGet()));
  EXPECT_FALSE(b.Grippable(s.ManwayInsert2.tryGet()));
  EXPECT_EQ(s.PreCutGasketMod4->parent(), s.ManwayInsert1->child(0)) << "the gasket rides the first half";
  b.SnapInto(*s.SZManwayInsert1);
  EXPECT_TRUE(b.Grippable(s.ManwayInsert2.tryGet()));
  EXPECT_TRUE(s.OHManwayInsert2->pulsing());
  b.SnapInto(*s.SZManwayInsert2);
  EXPECT_FALSE(b.Grippable(s.ManwayInsert1.tryGet()));
  EXPECT_FALSE(b.Grippable(s.ManwayInsert2.tryGet()));
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step4; }, 120));

  // The whole insert: what was put together rides under its mount; a second snap (taken out
  // and dropped in again, or mirrored) ends the stage only once.
  ASSERT_TRUE(b.Until([&] { return s.OHCompleteManwayInsert->pulsing(); }, 30));
  Node* mount = s.ManwayINsertGO->child(0);
  for (Node* n : {s.ManwayInsert1.tryGet(), s.ManwayInsert2.tryGet(), s.NUtsMod4GO.tryGet(), s.BoltsGo.tryGet(),
                  s.PreCutGasketMod4.tryGet()})
    EXPECT_EQ(n->parent(), mount) << n->name();
  b.SnapInto(*s.SZManwayInsertComplete);
  s.SZManwayInsertComplete->Snapped.Raise(Ref<Node>(s.ManwayINsertGO.tryGet()));
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step5; }, 20));
  b.Seconds(10);
  EXPECT_EQ(b.internal(), Module4::Step5);

  // The film plays as it is shown; its end is heard once, though a looping film passes it again.
  ASSERT_TRUE(b.Until([&] { return s.UIVideoPanelMOD4->activeSelf(); }, 40));
  EXPECT_TRUE(s.UIVideoLB->isPlaying());
  s.UIVideoLB->loopPoint.Raise();
  s.UIVideoLB->loopPoint.Raise();
  ASSERT_TRUE(b.Until([&] { return s.OHLockingBar3->pulsing(); }, 30));
  EXPECT_FALSE(s.UIVideoPanelMOD4->activeSelf());
  EXPECT_TRUE(b.Grippable(s.LockingBarJoint.tryGet()));

  // Any stop of the bar but the fourth does nothing; the fourth ends the stage 3 s later.
  RotaryDrive& bar = *s.LockingBarMovable1;
  bar.SetValue(45);
  EXPECT_EQ(bar.stepValue(), 2);
  b.Seconds(4);
  EXPECT_EQ(b.internal(), Module4::Step5);
  EXPECT_TRUE(s.OHLockingBar3->pulsing());
  bar.SetValue(90);
  EXPECT_FALSE(s.OHLockingBar3->pulsing());
  b.Seconds(2.5);
  EXPECT_EQ(b.internal(), Module4::Step5);
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step6; }, 2));
  EXPECT_FALSE(b.Grippable(s.LockingBarJoint.tryGet()));

  // The keys in order: the second one dropped in first is not counted.
  ASSERT_TRUE(b.Until([&] { return s.OHSP1->pulsing(); }, 30));
  b.SnapInto(*s.SZSplitkey2);
  EXPECT_FALSE(s.OHSP2->pulsing());
  s.SZSplitkey2->Unsnap();
  b.SnapInto(*s.SZSplitkey1);
  EXPECT_TRUE(s.OHSP2->pulsing());
  b.SnapInto(*s.SZSplitkey2);
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step7; }, 10));

  // The cloth is put out and the step stays where it is.
  ASSERT_TRUE(b.Until([&] { return s.ClothObj->activeSelf(); }, 20));
  const Vec3 at = s.ClothObj->position();
  EXPECT_NEAR(at.x, -0.509f, 1e-4f);
  EXPECT_NEAR(at.y, 10.428f, 1e-4f);
  EXPECT_NEAR(at.z, -0.718f, 1e-4f);
  b.Seconds(20);
  EXPECT_EQ(b.step(), 1);
  EXPECT_EQ(b.internal(), Module4::Step7);
}

// The whole insert taken up while the voice speaks, before what it carries is hung under it:
// the halves, the bolts and the hub come with it as they lay, so that once it is set down and
// lowered the hub sits over the manway on the tray, not where the carrying put it.
TEST(LegacyManway, InsertTakenUpEarlyStillCarriesTheHalvesAsTheyLay) {
  ManwayBench b;
  VandryReactor_Sim& s = b.sim();
  ASSERT_TRUE(b.Until([&] { return s.OHMaywayInsert1->pulsing(); }, 60));
  b.SnapInto(*s.SZManwayInsert1);
  b.SnapInto(*s.SZManwayInsert2);
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step4; }, 120));
  Node& hub = b.At("Bolts/Hub");
  const Vec3 hubFromHalf = hub.position() - s.ManwayInsert1->position();
  b.Seconds(0.5);
  s.ManwayINsertGO->SetPosition(s.ManwayINsertGO->position() + Vec3(0.3f, 0.4f, -0.2f));
  ASSERT_TRUE(b.Until([&] { return s.OHCompleteManwayInsert->pulsing(); }, 30));
  b.SnapInto(*s.SZManwayInsertComplete);
  ASSERT_TRUE(b.Until([&] { return b.internal() == Module4::Step5; }, 30));
  b.Seconds(4);  // the lowering
  const Vec3 at = hub.position();
  EXPECT_NEAR(at.x, 0, 1e-3f);
  EXPECT_NEAR(at.z, 0, 1e-3f);
  EXPECT_NEAR(at.y, 10.275f, 1e-3f) << "the hub rests on the tray's manway, whose floor is at 10.23";
  const Vec3 still = hub.position() - s.ManwayInsert1->position();
  EXPECT_LT(glm::length(still - hubFromHalf), 1e-3f);
}

}  // namespace
}  // namespace mw::test
