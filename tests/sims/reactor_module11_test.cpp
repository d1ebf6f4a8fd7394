// Reactor module 11 on its own, solo, as the menu makes it in the reactor: the start and the
// introduction, the beams' four-way completion, a place reported once, the cloth taken while it
// still moves, the wipes and their late reports, the gaskets' motion and the module's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/animation/tween.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module11/module11.h"

namespace mw::test {
namespace {

// Plays module 11 through its rounds of beams, panels, wipes and gaskets, with much of the
// checking done on timing: the tests let fixed stretches of time pass to land just before and just
// after a moment when something should change. Snaps, grabs and wipes are raised by hand, and
// internal() and step() tell how far the module has come. Parts are named without their common
// "Grid/" prefix in the bench's part and zone helpers, while At takes the full path.
struct Module11Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module11Bench(int from = 0) : SimBench("reactor", "reactor_module11", "ReactorModule11", from) {
    partsUnder = "Grid/";
  }
  VandryReactor_Module_11& sim() { return SimAs<VandryReactor_Module_11>(); }
  static bool Grabbable(InteractableEventSync& part) {
    // A part under a hidden parent counts as not grabbable even if its own flag is set, and the
    // interactable is tested before it is read.
    return part.node().activeInHierarchy() && part.interactable && part.interactable->isGrabbable;
  }
  // How opaque the ghost of a part's place is drawn now.
  float GhostAlpha(const std::string& part) {
    // The renderer may sit on a child of the ghost. Opacity is read from the material because a
    // ghost can be active and still not be seen.
    Renderer* r = At("Grid/" + part + "/Zone/Ghost").GetComponentInChildren<Renderer>();
    return LookOf(*r->material()).baseColor.a;
  }
  // Reports the wipe as finished without any wiping, and takes the full path of a node that
  // carries a SurfaceCleaner.
  void Wiped(const std::string& surface) { At(surface).GetComponent<SurfaceCleaner>()->CleaningDoneRPC({}); }
};

TEST(ReactorModule11, SoloStartTakesTheCrewInAndTheIntroductionEndsByItself) {
  Module11Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  EXPECT_EQ(b.sim().dirtMaterial->GetFloat("_Transtion1"), 0.0f);
  ASSERT_TRUE(b.Until([&] { return b.internal() == 1; })) << "the teleport line is said solo as well";
  EXPECT_LT(Flat(b.sim().teleporter->rigNode()->position(), b.At("Spots/TrainerReactor").position()), 0.05f);
  // The checklist belongs to step 1, so it has to be caught before the wait for step 2, by whose
  // start it is hidden again.
  ASSERT_TRUE(b.Until([&] { return b.sim().PersistentMenu->safetyChecklistPanel->activeInHierarchy(); }));
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; }));
  EXPECT_FALSE(b.sim().PersistentMenu->safetyChecklistPanel->activeInHierarchy()) << "back to the steps";
}

TEST(ReactorModule11, FourBeamsSnappedTogetherCompleteOnceASecondLater) {
  Module11Bench b(2);
  for (const char* beam : {"Beam1", "Beam2", "Beam3", "Beam4"}) ASSERT_TRUE(b.Offered(beam)) << beam;
  EXPECT_TRUE(b.reminding());
  EXPECT_GT(b.GhostAlpha("Beam1"), 0.0f) << "the places glow while they wait";
  // Three beams go in at 0 s and the fourth at 0.5 s, so the last beam's second ends at 1.5 s. The
  // checks fall at 1.4 s, where the first three are long settled and the count is still 0, and at
  // 1.6 s, where it is 1. Completing once per beam would push it further.
  for (const char* beam : {"Beam1", "Beam3", "Beam2"}) b.Zone(beam).Snap();
  EXPECT_FALSE(b.reminding()) << "the first snap silences the reminder";
  EXPECT_FALSE(b.Part("Beam1").isGrabbable);
  EXPECT_FALSE(b.Part("Beam1").node().GetComponent<CollisionBox>()->enabled());
  EXPECT_FALSE(b.Zone("Beam1").node().GetComponent<CollisionBox>()->enabled());
  b.Seconds(0.5);
  b.Zone("Beam4").Snap();
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0) << "the round waits for the last beam's second";
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1) << "exactly one completion: the closing line, not the next step";
  EXPECT_EQ(b.step(), 2);
  b.Seconds(1.5);
  EXPECT_EQ(b.GhostAlpha("Beam1"), 0.0f) << "a stopped ghost is not seen over its beam";
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }));
}

TEST(ReactorModule11, OuterPanelsThenTheOtherTwoArePlacedForThem) {
  Module11Bench b(3);
  ASSERT_TRUE(b.Offered("Outer1") && b.Offered("Outer2"));
  b.Zone("Outer2").Snap();
  // Longer than the second a beam takes to settle, so a count still at 0 means the round waits for
  // the other panel, not for time.
  b.Seconds(1.5);
  EXPECT_EQ(b.internal(), 0) << "one panel alone does not finish the round";
  b.Zone("Outer1").Snap();
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; }));
  for (const char* p : {"Grid/AutoOuter/Panel180", "Grid/AutoOuter/Panel270"}) {
    EXPECT_TRUE(b.At(p).activeSelf()) << p;
    EXPECT_FALSE(b.At(p).GetComponent<ObjectHighlighter>()->pulsing()) << p;
  }
}

// The inner places wait first and tidy up after: a placed panel keeps its grab and colliders for
// the second after its snap, and its grab until both are in; a panel taken out and put back
// within that second is reported once.
TEST(ReactorModule11, AnInnerPlaceIsReportedOnceAndThePanelKeepsItsGrabUntilBothAreIn) {
  Module11Bench b(4);
  ASSERT_TRUE(b.Offered("Inner1") && b.Offered("Inner2"));
  // Inner2 goes in at 0 s and Inner1 at 0.1 s, so their seconds end at 1.0 s and 1.1 s. The check
  // at 1.05 s falls between the two, and the one at 1.2 s after both.
  b.Zone("Inner2").Snap();
  b.Seconds(0.1);
  b.Zone("Inner1").Snap();
  EXPECT_TRUE(b.Part("Inner1").isGrabbable) << "the grab stays through the second after the snap";
  EXPECT_TRUE(b.Part("Inner1").node().GetComponent<CollisionBox>()->enabled());
  EXPECT_TRUE(b.At("Grid/Inner1/Zone/Ghost").activeSelf());
  b.Seconds(0.5);
  // Sent at 0.6 s, this repeat would have its own second end at 1.6 s. The last count is read at
  // 1.8 s, so a second completion would show by then.
  b.sim().inner_csg_panel_snapzones[0]->Snapped.RaiseMirrored(Ref<Node>(&b.Part("Inner1").node()));
  b.Seconds(0.45);
  EXPECT_EQ(b.internal(), 0);
  EXPECT_FALSE(b.Part("Inner2").node().GetComponent<CollisionBox>()->enabled()) << "its second has passed";
  EXPECT_TRUE(b.Part("Inner2").isGrabbable) << "the grab waits for the other place";
  b.Seconds(0.15);
  EXPECT_EQ(b.internal(), 1);
  EXPECT_FALSE(b.Part("Inner1").isGrabbable) << "both in: the completion takes the grab";
  EXPECT_FALSE(b.At("Grid/Inner1/Zone/Ghost").activeSelf());
  b.Seconds(0.6);
  EXPECT_EQ(b.internal(), 1) << "a second report of the same place completes nothing more";
  EXPECT_EQ(b.step(), 4);
  ASSERT_TRUE(b.Until([&] { return b.At("Grid/AutoInner/Panel180").activeSelf(); }));
  // The wait above ends as the panel appears, so 3.8 s and then 0.3 s more bracket the four
  // seconds from both sides.
  b.Seconds(3.8);
  EXPECT_EQ(b.step(), 4) << "the step ends four seconds after the rest appear";
  b.Seconds(0.3);
  EXPECT_EQ(b.step(), 5);
}

TEST(ReactorModule11, TheFirstClothIsTakenWhileItMovesAndTheWipeEndsItOnce) {
  Module11Bench b(5);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  ASSERT_TRUE(b.Until([&] { return b.Grabbable(cloth); }));
  Node& n = cloth.node();
  // Taken just before the grab. No hand moves the cloth in this test, so a later change could only
  // come from a motion left running.
  const Vec3 held = n.localPosition();
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(n.world().Get<Tweens>().CountOn(n), 0) << "the grab ends the cloth's own motion";
  // The cloth is caught while still growing. Ending its motion alone would leave it at a part
  // size, so the grab must also give it its full scale.
  EXPECT_EQ(n.localScale(), Vec3(1));
  b.Seconds(0.6);
  EXPECT_EQ(b.internal(), 1);
  EXPECT_EQ(n.localPosition(), held) << "nothing pulls the cloth out of the hand";
  // A wipe that ends before the dirt's materials are taken still ends the round.
  b.Wiped("SeamDirtHandler");
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(n.activeSelf());
  EXPECT_FALSE(b.At("SeamDirtHandler").activeSelf());
  b.Seconds(3.0);
  ASSERT_EQ(SurfaceCleaner::dirtMat().size(), b.sim().dirt_highlighters.size());
  // The finished round has hidden the surface, so it is shown again for a second report. A
  // listener still attached would raise the count past 2.
  b.At("SeamDirtHandler").SetActive(true);
  b.Wiped("SeamDirtHandler");
  b.At("SeamDirtHandler").SetActive(false);
  EXPECT_EQ(b.internal(), 2) << "a later wipe reaches nobody";
}

TEST(ReactorModule11, GasketsSettleIntoTheirOwnPlaceAndScaleInOrder) {
  Module11Bench b(5);
  Node& seam = b.At("Gaskets/Seam0");
  // An uneven scale, set before the gaskets start to move, tells growing back to the gasket's own
  // scale apart from growing to a plain 1.
  seam.SetLocalScale(Vec3(1.2f, 0.5f, 1.2f));
  const Vec3 place = seam.localPosition();
  ASSERT_TRUE(b.Until([&] { return b.Grabbable(*b.sim().cleaningCloth); }));
  b.sim().cleaningCloth->Grabbed.RaiseMirrored(Ref<Interactor>());
  b.Seconds(0.6);
  b.Wiped("SeamDirtHandler");
  ASSERT_EQ(b.internal(), 2);
  const char* order[] = {"Outer0", "Centre0", "Seam0", "Outer1", "Centre1", "Seam1"};
  std::vector<std::string> shown;
  ASSERT_TRUE(b.Until(
      [&] {
        // Gaskets already shown stay active on later polls, so each is recorded only at its first
        // sighting. The list built this way is then compared whole with the expected order.
        for (const char* g : order)
          if (b.At(std::string("Gaskets/") + g).activeSelf() && std::find(shown.begin(), shown.end(), g) == shown.end())
            shown.push_back(g);
        return shown.size() == 6;
      },
      200));
  EXPECT_EQ(shown, std::vector<std::string>(std::begin(order), std::end(order)));
  ASSERT_TRUE(b.Until([&] { return b.step() == 6; }, 60));
  EXPECT_EQ(seam.localScale(), Vec3(1.2f, 0.5f, 1.2f)) << "it grows to its own scale";
  EXPECT_LT(glm::length(seam.localPosition() - place), 1e-4f);
}

TEST(ReactorModule11, TheFinalWipeEndsTheModuleWithTheCompletionScreenBetweenItsLines) {
  Module11Bench b(6);
  for (const Ref<ObjectHighlighter>& d : b.sim().dirt_highlighters2) EXPECT_TRUE(d->node().activeSelf());
  InteractableEventSync& cloth = *b.sim().cloth_s5;
  // Appearing and becoming grabbable are waited for separately, since the check between them needs
  // the cloth visible but not yet free to take.
  ASSERT_TRUE(b.Until([&] { return cloth.node().activeInHierarchy(); }));
  EXPECT_FALSE(cloth.interactable->isGrabbable) << "not while it grows and the line is said";
  ASSERT_TRUE(b.Until([&] { return cloth.interactable->isGrabbable; }));
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  b.Seconds(3.5);
  b.Wiped("FinalCleaning/WipeArea");
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(b.At("FinalCleaning").activeSelf());
  EXPECT_FALSE(cloth.interactable->isGrabbable);
  for (const Ref<ObjectHighlighter>& d : b.sim().dirt_highlighters2) {
    EXPECT_FALSE(d->node().activeSelf());
    // Hiding a node does not by itself show that its highlight was stopped, so the pulse is
    // checked as well.
    EXPECT_FALSE(d->pulsing());
  }
  PersistentMenuHandler& menu = *b.sim().PersistentMenu;
  ASSERT_TRUE(b.Until([&] { return menu.completionScreenActive(); }, 30));
  // The step stays at 6 to the end, so the module's completion is read from the manager no longer
  // running. This check has to come while the last line is still ahead.
  EXPECT_EQ(b.step(), 6) << "the last line follows the completion screen";
  ASSERT_TRUE(b.Until([&] { return !b.manager().running(); }, 30)) << "the module completes";
}

}  // namespace
}  // namespace mw::test
