// The bottom basket's one-step walkthrough of the combined reactor sim, solo, as the menu makes
// it: its stages end once each however often their event comes (the device's own and a mirrored
// one), and it rests in its last internal step.
#include <gtest/gtest.h>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "sims/reactor/legacy/bottom_basket.h"
#include "walkthrough/trainee.h"

namespace mw::test {
namespace {

struct BasketBench : ScriptedHands {
  BasketBench() {
    const SceneLoader loader(MW_SOURCE_DIR "/content");
    auto load = loader.Load(w, "legacy-tours");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    EXPECT_TRUE(loader.MakeTemplate(w, "templates/reactor_legacy_tours.yaml", "BottomBasketTour").valid());
    Frames(2);
  }
  ~BasketBench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  Node& At(std::string_view path) {
    Node* n = walkthrough::Find(w, path);
    if (!n) throw std::runtime_error("no object " + std::string(path));
    return *n;
  }
  VandryReactor_Sim& sim() { return *At("BottomBasketTour/Sim").GetComponent<VandryReactor_Sim>(); }
  StepScriptBase* current() { return At("BottomBasketTour/Sim").GetComponent<StepManager>()->current(); }
  int step() { return current() ? current()->stepindex : -1; }
  int internal() { return current() ? current()->internalStepHandler()->currentStep() : -1; }
  template <class Pred>
  bool Until(Pred done, double seconds = 60) {
    for (int i = 0; i < static_cast<int>(seconds * 10) && !done(); ++i) Seconds(0.1);
    return done();
  }
  bool RayOn() { return sim().activateRay->isActivated(); }
  // A selection of the object's collider, as the pointer reports it.
  void Select(std::string_view path) {
    Node& n = At(path);
    PointerHitData hit;
    hit.collider = Ref<Collider>(n.GetComponent<Collider>());
    hit.target = Ref<Node>(&n);
    sim().straightPointer->Selected.Raise(hit);
  }
  // Presses a start panel's button once the ray is shown for it.
  void Press(std::string_view panel) {
    ASSERT_TRUE(Until([&] { return RayOn(); })) << panel;
    At(std::string("BottomBasketTour/") + std::string(panel) + "/Begin").GetComponent<UiButton>()->onClick.Raise();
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
  b.Select("BottomBasketTour/Basket");
  EXPECT_FALSE(b.sim().Reactor_BB->pulsing());
  b.Seconds(3);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step2);
  b.Select("BottomBasketTour/ReactorBand/Face");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step3; }, 5));

  // The reactor's wipe ends here and, mirrored, from another device: the stage ends once.
  ASSERT_TRUE(b.Until([&] { return b.At("BottomBasketTour/WipeBar").activeSelf(); }));
  b.sim().cloth->Grabbed.Raise(Ref<Interactor>());
  b.sim().cleaninganim->cleaning.Raise();
  b.sim().cleaninganim->OnCleaningFinishRPC();
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step4; }, 5));
  b.Seconds(1);
  EXPECT_FALSE(b.At("BottomBasketTour/Cloth").activeSelf());

  // Two selections of a half basket (a repeat, a mirrored copy) show the cross once: one
  // selection of the cross ends the stage, and the bolts come next.
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.sim().Half_BB_Right->pulsing(); }));
  b.Select("BottomBasketTour/Basket/Right");
  b.Select("BottomBasketTour/Basket/Left");
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }, 6));
  b.Select("BottomBasketTour/Basket/Cross");
  EXPECT_EQ(b.internal(), Bottom_Basket::Step5);
  b.Seconds(1);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step5);

  // A miss leaves the bolts glowing; the bolts end the stage.
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("BottomBasketTour/Basket/Cross");
  EXPECT_TRUE(b.sim().Bolts->pulsing());
  b.Select("BottomBasketTour/Basket/Bolts");
  ASSERT_EQ(b.internal(), Bottom_Basket::Step6);

  // The basket, selected twice, is lowered onto its seat and the stage ends once.
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("BottomBasketTour/Basket");
  b.Select("BottomBasketTour/Basket");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step7; }, 10));
  EXPECT_NEAR(b.At("BottomBasketTour/Basket").position().y, 2.98f, 1e-3f);
  b.Seconds(2);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step7);

  // The gauge into its gap, then the basket's wipe.
  ASSERT_TRUE(b.Until([&] { return b.sim().FeelerGauge->pulsing(); }, 30));
  b.sim().Gauge->Grabbed.Raise(Ref<Interactor>());
  ASSERT_TRUE(b.Until([&] { return b.At("BottomBasketTour/GaugeZone/Ghost").activeSelf(); }, 10));
  b.sim().Feeler->Snapped.Raise(Ref<Node>(&b.At("BottomBasketTour/Gauge")));
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step8; }, 5));

  // Put out for the wipe, the cloth (a free body since a hand let go of it after the reactor's
  // wipe) drops to the deck through the basket: the basket's time must not run out before the
  // cloth is taken.
  b.At("BottomBasketTour/Cloth").GetComponent<Body>()->SetKinematic(false);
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
  EXPECT_FALSE(b.At("BottomBasketTour/Cloth").activeSelf());
}

}  // namespace
}  // namespace mw::test
