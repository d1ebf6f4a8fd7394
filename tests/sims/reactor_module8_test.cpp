// Reactor module 8 on its own, solo, as the menu makes it in the reactor: the start and the
// checklist, the outer panels' pair completion, the split keys with the four driven home, and the
// clean-up, whose wiping area lies over the grit, that rests on the completion screen.
#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/ui/canvas.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module08/module8.h"

namespace mw::test {
namespace {

struct Module8Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module8Bench(int from = 0) : SimBench("reactor", "reactor_module08", "ReactorModule8", from) {
    partsUnder = "Tray/";
  }
  VandryReactor_Module8& sim() { return SimAs<VandryReactor_Module8>(); }
  // Where the rig's head stands, on the floor.
  Vec3 rig() { return sim().teleporter->rigNode()->position(); }
};

TEST(ReactorModule8, ChecklistHasItsFiveItemsAtDoubleLineHeight) {
  EXPECT_EQ(M8_S0_Introduction::ChecklistText(),
            "<line-height=200%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=200%>\n"
            "2.<indent=5%>All support rings are level and clean.</indent><line-height=200%>\n"
            "3.<indent=5%>Reactor internal diameter has been verified.</indent><line-height=200%>\n"
            "4.<indent=5%>Ladder and cables are not tangled and cannot interfere when hoisting.</indent>"
            "<line-height=200%>\n"
            "5.<indent=5%>Scaffold is closed, safe for free movement and clear from any parts or debris.</indent>"
            "<line-height=200%>");
}

TEST(ReactorModule8, SoloStartGoesStraightIntoTheReactorWithTheDirtReset) {
  Module8Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  EXPECT_LT(Flat(b.rig(), b.At("Spots/TrainerReactor").position()), 0.05f);
  EXPECT_EQ(b.sim().dirtMaterial->GetFloat("_Transtion1"), 0.0f);
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; })) << "the introduction ends by itself";
}

TEST(ReactorModule8, OuterPanelsSnappedInOneFrameCompleteTheRoundOnceASecondLater) {
  Module8Bench b(2);
  ASSERT_TRUE(b.Offered("Outer1"));
  EXPECT_EQ(b.Part("Outer1").node().localScale(), Vec3(1)) << "the panel has grown in";
  EXPECT_TRUE(b.reminding());
  b.Zone("Outer1").Snap();
  b.Zone("Outer2").Snap();
  EXPECT_FALSE(b.reminding()) << "the first snap stops the reminder";
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0);
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1) << "exactly one completion: the closing line, not the next step";
  EXPECT_EQ(b.step(), 2);
  EXPECT_FALSE(b.reminding()) << "the second panel is placed without a reminder";
  EXPECT_TRUE(b.Zone("Outer1").isSnapped()) << "the panels stay in their zones";
}

TEST(ReactorModule8, TwoKeysPlacedThenTheOtherFourSlideOntoTheSeams) {
  Module8Bench b(4);
  for (const Ref<Collider>& c : b.sim().M8DisableColliders) EXPECT_FALSE(c->enabled());
  EXPECT_LT(Flat(b.rig(), b.At("Spots/ForSplitKeys").position()), 0.05f);
  ASSERT_TRUE(b.Offered("Key1") && b.Offered("Key2"));
  b.Zone("Key2").Snap();
  b.Seconds(1.5);
  EXPECT_EQ(b.internal(), 0) << "one key alone does not finish the round";
  EXPECT_FALSE(b.Part("Key2").GetComponent<CollisionBox>()->enabled());
  b.Zone("Key1").Snap();
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; })) << "the keys driven home end the step";
  const auto at = [&](const char* key) { return b.At(std::string("Tray/AutoKeys/") + key).position(); };
  EXPECT_NEAR(at("Left").x, 0, 1e-3);
  EXPECT_NEAR(at("Right").x, 0, 1e-3);
  EXPECT_NEAR(at("Forward").z, 0, 1e-3);
  EXPECT_NEAR(at("Backward").z, 0, 1e-3);
  EXPECT_NEAR(at("Left").z, 0.85, 1e-3) << "each key moves along one axis only";
  for (const Ref<ObjectHighlighter>& h : b.sim().AutoPlaceSplitkeyObjHighlighters) EXPECT_FALSE(h->pulsing());
}

TEST(ReactorModule8, TheWipeReleasesTheClothAndTheModuleRestsOnTheCompletionScreen) {
  Module8Bench b(5);
  Node& handler = b.At("DirtHandler");
  ASSERT_TRUE(b.Until([&] { return handler.activeSelf(); }));
  // The wiping area drives this tray's own dirt from the moment it shows.
  const auto& mats = SurfaceCleaner::dirtMat();
  ASSERT_EQ(mats.size(), b.sim().DirtHighligters.size());
  for (size_t i = 0; i < mats.size(); ++i)
    EXPECT_EQ(mats[i].tryGet(), b.sim().DirtHighligters[i]->node().GetComponent<Renderer>()->material());
  // And lies over that dirt, on the panel as it sits in its zone: a cloth rubbed on the grit wipes it.
  Node& panel = b.At("Tray/Middle1/Part");
  panel.SetPosition(b.At("Tray/Middle1/Zone").position());
  panel.SetLocalScale(Vec3(1));
  const Vec3 grit = Drawn(b.At("Tray/Middle1/Part/Look/Grit")).mid();
  const Vec3 half = handler.GetComponent<CollisionBox>()->size * 0.5f;
  for (int axis : {0, 1, 2})
    EXPECT_LT(std::abs(grit[axis] - handler.position()[axis]), half[axis])
        << "the grit lies " << grit[axis] - handler.position()[axis] << " m off the wiping area along axis " << axis;
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  b.Seconds(1.2);
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(handler.activeSelf());
  EXPECT_FALSE(cloth.interactable->isGrabbable);
  b.RestsOnTheCompletionScreen(*b.sim().PersistentMenu, 5, 2);
}

// The grit lies well short of the menu at the keys' spot, which stands ahead over the manway: lying
// under its edge, the crew ends the wipe with the panel over its head and reads what follows from
// under it.
TEST(ReactorModule8, TheGritLiesClearOfTheMenuAtTheKeys) {
  Module8Bench b(5);
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuSplitKeys").position());
  menu.SetRotation(b.At("Spots/MenuSplitKeys").rotation());
  Node& panel = *menu.FindDeep("CompletionPanel");
  Node& gritty = b.At("Tray/Middle1/Part");  // as it sits in its zone
  gritty.SetPosition(b.At("Tray/Middle1/Zone").position());
  gritty.SetLocalScale(Vec3(1));
  const float grit =
      FlatFromBoard(panel, panel.GetComponent<Canvas>()->size.x, Drawn(b.At("Tray/Middle1/Part/Look/Grit")).mid());
  EXPECT_GE(grit, 0.8f) << "the grit lies " << grit << " m from the completion panel";
}

}  // namespace
}  // namespace mw::test
