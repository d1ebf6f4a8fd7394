// The bottom basket's one-step walkthrough of the combined reactor sim, solo, as the menu makes
// it: its stages end once each however often their event comes (the device's own and a mirrored
// one), and it rests in its last internal step.
#include <gtest/gtest.h>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "legacy_tour_bench.h"
#include "sims/reactor/legacy/bottom_basket.h"

namespace mw::test {
namespace {

struct BasketBench : LegacyTourBench {
  BasketBench() : LegacyTourBench("reactor_legacy_tours", "BottomBasketTour") {}
  // Presses a start panel's button once the ray is shown for it.
  void Press(std::string_view panel) {
    ASSERT_TRUE(Until([&] { return RayOn(); })) << panel;
    At(std::string(panel) + "/Begin").GetComponent<UiButton>()->onClick.Raise();
  }
};

TEST(LegacyBottomBasket, EachStageEndsOnceAndTheWalkthroughRestsAtItsEnd) {
  BasketBench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  b.Press("ScenePanel");
  ASSERT_EQ(b.internal(), Bottom_Basket::Step1);
  EXPECT_FALSE(b.RayOn());
  b.Press("BasketPanel");
  ASSERT_EQ(b.internal(), Bottom_Basket::Step2);

  // Anything but the reactor stops its glow and ends nothing; the reactor then still does.
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("Basket");
  EXPECT_FALSE(b.sim().Reactor_BB->pulsing());
  b.Seconds(3);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step2);
  b.Select("ReactorBand/Face");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step3; }, 5));

  // The reactor's wipe ends here and, mirrored, from another device: the stage ends once.
  ASSERT_TRUE(b.Until([&] { return b.At("WipeBar").activeSelf(); }));
  b.sim().cloth->Grabbed.Raise(Ref<Interactor>());
  b.sim().cleaninganim->cleaning.Raise();
  b.sim().cleaninganim->OnCleaningFinishRPC();
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step4; }, 5));
  b.Seconds(1);
  EXPECT_FALSE(b.At("Cloth").activeSelf());

  // Two selections of a half basket (a repeat, a mirrored copy) show the cross once: one
  // selection of the cross ends the stage, and the bolts come next.
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.sim().Half_BB_Right->pulsing(); }));
  b.Select("Basket/Right");
  b.Select("Basket/Left");
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }, 6));
  b.Select("Basket/Cross");
  EXPECT_EQ(b.internal(), Bottom_Basket::Step5);
  b.Seconds(1);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step5);

  // A miss leaves the bolts glowing; the bolts end the stage.
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("Basket/Cross");
  EXPECT_TRUE(b.sim().Bolts->pulsing());
  b.Select("Basket/Bolts");
  ASSERT_EQ(b.internal(), Bottom_Basket::Step6);

  // Another device's copy of the bolts' selection, kept since this one left their stage, leaves
  // the basket glowing; the basket, selected twice, is lowered onto its seat and the stage ends
  // once.
  PointerHitData bolts;
  bolts.collider = Ref<Collider>(b.At("Basket/Bolts").GetComponent<Collider>());
  bolts.target = Ref<Node>(&b.At("Basket/Bolts"));
  b.sim().straightPointer->Selected.RaiseMirrored(bolts);
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Seconds(0.1);
  EXPECT_EQ(b.sim().straightPointer->Selected.keptCount(), 0u);
  EXPECT_TRUE(b.sim().BB->pulsing());
  b.Select("Basket");
  b.Select("Basket");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step7; }, 10));
  EXPECT_NEAR(b.At("Basket").position().y, 2.98f, 1e-3f);
  b.Seconds(2);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step7);

  // The gauge into its gap, then the basket's wipe.
  ASSERT_TRUE(b.Until([&] { return b.sim().FeelerGauge->pulsing(); }, 30));
  b.sim().Gauge->Grabbed.Raise(Ref<Interactor>());
  ASSERT_TRUE(b.Until([&] { return b.At("GaugeZone/Ghost").activeSelf(); }, 10));
  b.sim().Feeler->Snapped.Raise(Ref<Node>(&b.At("Gauge")));
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step8; }, 5));

  // Put out for the wipe, the cloth (a free body since a hand let go of it after the reactor's
  // wipe) drops to the deck through the basket: the basket's time must not run out before the
  // cloth is taken.
  b.At("Cloth").GetComponent<Body>()->SetKinematic(false);
  ASSERT_TRUE(b.Until([&] { return b.sim().Cloth->pulsing(); }, 30));
  b.Seconds(6);
  EXPECT_GT(b.sim().BBDirt->timeleft, 4.5f);
  // The wipe's end, twice (the cloth back in the trigger after the end raises it again): the
  // stage ends once and the walkthrough rests in its last internal step.
  b.sim().cloth->Grabbed.Raise(Ref<Interactor>());
  b.sim().BBDirt->cleaningBB.Raise();
  b.sim().BBDirt->cleaningBB.Raise();
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step9; }, 5));
  b.Seconds(10);
  EXPECT_EQ(b.step(), 1);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step9);
  EXPECT_FALSE(b.At("Cloth").activeSelf());
}

}  // namespace
}  // namespace mw::test
