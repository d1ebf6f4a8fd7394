// The bottom basket's one-step walkthrough of the combined reactor sim, solo, as the menu makes
// it: its stages end once each however often their event comes (the device's own and a mirrored
// one), and it rests in its last internal step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/step_manager.h"
#include "engine/animation/blend_shapes.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/shape.h"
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

// In a session each device takes its own cloth, and the first wipe to end ends the stage on all:
// another device's grab and end of the wipe may come before this one's stage listens for either
// (it is late, still speaking), or while it does. Wherever they come, the stage ends once.
enum class When { WhileItSpeaks, AsItListensForTheCloth, WhileItListens, Never };
struct WipeOrder {
  const char* name;
  When othersGrab, othersEnd;
  bool ownGrab;  // this device's trainee takes the cloth once its stage asks for it
};

void WipeInThatOrder(const WipeOrder& c) {
  BasketBench b;
  b.Press("ScenePanel");
  b.Press("BasketPanel");
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("ReactorBand/Face");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step3; }, 5));
  VandryReactor_Sim& s = b.sim();
  auto arrive = [&](When now) {
    if (c.othersGrab == now) s.cloth->Grabbed.RaiseMirrored(Ref<Interactor>());
    if (c.othersEnd == now) s.cleaninganim->OnCleaningFinishRPC({});
  };
  arrive(When::WhileItSpeaks);
  // The cloth is listened for after the stage's line; a kept grab is handed over a frame later.
  ASSERT_TRUE(b.Until([&] { return s.cloth->Grabbed.ListenerCount() > 0; }, 30));
  arrive(When::AsItListensForTheCloth);
  ASSERT_TRUE(b.Until([&] { return b.At("WipeBar").activeSelf(); }));
  if (c.ownGrab) s.cloth->Grabbed.Raise(Ref<Interactor>());
  arrive(When::WhileItListens);
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step4; }, 5));
  // What else comes of the wipe afterwards ends nothing more.
  s.cleaninganim->OnCleaningFinishRPC({});
  b.Seconds(3);
  EXPECT_EQ(b.internal(), Bottom_Basket::Step4);
  EXPECT_FALSE(b.At("Cloth").activeSelf());
}

TEST(LegacyBottomBasket, TheReactorsWipeEndsOnEveryDeviceWhateverOrderItsEndsComeIn) {
  const WipeOrder orders[] = {
      {"another's grab and end, both while it speaks", When::WhileItSpeaks, When::WhileItSpeaks, false},
      {"another's grab while it speaks, its end as the stage listens", When::WhileItSpeaks,
       When::AsItListensForTheCloth, false},
      {"another's grab and end while it listens", When::WhileItListens, When::WhileItListens, false},
      {"another's end while it speaks, then its own grab", When::Never, When::WhileItSpeaks, true},
      {"its own grab, then another's end", When::Never, When::WhileItListens, true},
  };
  for (const WipeOrder& c : orders) {
    SCOPED_TRACE(c.name);
    WipeInThatOrder(c);
  }
}

// The dust wiped at the end is seen from the deck: on each half's grid, not inside it, and
// within its rim, not hanging in the air beyond it.
TEST(LegacyBottomBasket, TheBasketsDustLiesOnItsGridWithinItsRim) {
  BasketBench b;
  for (const std::string half : {"Basket/Right", "Basket/Left"}) {
    const DrawnBox grid = Drawn(b.At(half + "/Mesh")), dust = Drawn(b.At(half + "/Dust"));
    const float rim = 0.5f * (grid.max.z - grid.min.z);  // the half's edge runs the whole diameter
    EXPECT_GT(dust.min.y, grid.max.y) << half << ": the dust is " << grid.max.y - dust.min.y
                                      << " m under the grid's top";
    for (const float x : {dust.min.x, dust.max.x})
      for (const float z : {dust.min.z, dust.max.z})
        EXPECT_LT(glm::length(Vec2(x, z)), rim)
            << half << ": the dust reaches " << glm::length(Vec2(x, z)) << " m from the axis, the rim " << rim << " m";
  }
}

// The tool table stands beside the basket's seat: no piece of it, top or leg, reaches over the
// rim's circle, which the basket passes through as it hangs and stands on once it is seated.
TEST(LegacyBottomBasket, TheToolTableStandsClearOfTheBasketsRim) {
  BasketBench b;
  const DrawnBox wall = Drawn(b.At("Basket/Right/Wall"));
  const float rim = 0.5f * (wall.max.z - wall.min.z);
  Node& table = b.At("ToolTray");
  std::vector<Node*> pieces{&table};
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (Node* c : pieces[i]->children()) pieces.push_back(c);
  for (Node* piece : pieces) {
    if (!piece->GetComponent<Renderer>()) continue;
    const DrawnBox box = Drawn(*piece);
    // The point of the piece's plan nearest the vessel's axis.
    const Vec2 nearest(std::clamp(0.0f, box.min.x, box.max.x), std::clamp(0.0f, box.min.z, box.max.z));
    EXPECT_GT(glm::length(nearest), rim + 0.02f)
        << piece->name() << " comes " << glm::length(nearest) << " m from the axis, the rim is " << rim << " m";
  }
}

// The gap is checked a little past the tool table from the deck's spot: whoever kneels there, come
// from the table, has the basket before them rather than the shell. The guide lugs stand round
// the shell a quarter apart, and none of them under the feet of whoever stands on the spot.
TEST(LegacyBottomBasket, TheGaugesGapLiesPastTheToolTableAndNoLugStandsOnTheSpot) {
  BasketBench b;
  const auto bearing = [](const Vec3& p) { return glm::degrees(std::atan2(p.x, p.z)); };
  const Vec3 spot = b.At("Spots/BasketDeck").position();
  const float table = bearing(b.At("ToolTray").position()), gap = bearing(b.At("GaugeZone").position());
  // Round the vessel the way from the spot to the table, and on past it.
  const float fromSpot = std::remainder(table - bearing(spot), 360.0f);
  const float past = std::remainder(gap - table, 360.0f);
  EXPECT_GT(past * fromSpot, 0.0f) << "the gap, at " << gap << " degrees, is on the spot's side of the table at "
                                   << table;
  EXPECT_GT(std::abs(past), 20.0f) << "the gap is only " << past << " degrees round from the table";
  for (const char* lug : {"GuideLug", "GuideLugBehind", "GuideLugAcross", "GuideLugLeft"}) {
    // The plate's nearest point to the spot, in the plate's own plan.
    const Node& plate = b.At(lug);
    const Vec3 half = 0.5f * plate.GetComponent<Shape>()->size;
    const Vec3 q(plate.worldToLocal() * Vec4(spot, 1));
    const Vec2 off(q.x - std::clamp(q.x, -half.x, half.x), q.z - std::clamp(q.z, -half.z, half.z));
    EXPECT_GT(glm::length(off), 0.25f) << lug << " stands " << glm::length(off) << " m from the deck's spot";
  }
}

// The cloth is on the tool table from the start, as a folded rag lying on its top, so that the
// deck's spot looks at the grime on the wall with what wipes it beside it; the reactor's wipe
// only opens it out.
TEST(LegacyBottomBasket, TheClothLiesFoldedOnTheToolTableBeforeTheWipe) {
  BasketBench b;
  DrawnBox rag;
  std::vector<Node*> pieces{&b.At("Cloth/S_Cloth")};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (Node* c : pieces[i]->children()) pieces.push_back(c);
    auto* shape = pieces[i]->GetComponent<Shape>();
    const BlendShapeSet* bent = shape ? BendingShapes(*pieces[i], shape) : nullptr;
    if (!shape || !pieces[i]->GetComponent<Renderer>()) continue;
    const Mat4& m = pieces[i]->localToWorld();
    for (const Vec3& p : bent ? BentPositions(*shape->mesh(), *bent, shape) : shape->mesh()->positions) {
      rag.min = glm::min(rag.min, Vec3(m * Vec4(p, 1)));
      rag.max = glm::max(rag.max, Vec3(m * Vec4(p, 1)));
    }
  }
  const DrawnBox top = Drawn(b.At("ToolTray"));
  EXPECT_GT(std::min(rag.max.x - rag.min.x, rag.max.z - rag.min.z), 0.1f)
      << "the cloth is drawn " << rag.max.x - rag.min.x << " by " << rag.max.z - rag.min.z << " m";
  EXPECT_NEAR(rag.min.y, top.max.y, 0.02f) << "the cloth lies " << rag.min.y - top.max.y << " m over the table";
}

// The menu waits in the lobby while the crew is at the start panels there and goes down to the
// deck with them, where it is the way back once the walkthrough rests.
TEST(LegacyBottomBasket, TheMenuGoesDownToTheDeckWithTheCrew) {
  BasketBench b;
  Node& menu = b.At("PersistentMenu");
  const auto near = [&](std::string_view place) {
    return glm::distance(menu.position(), b.At(std::string(place)).position()) < 1e-3f;
  };
  EXPECT_TRUE(near("Spots/MenuLobby"));
  b.Press("ScenePanel");
  b.Press("BasketPanel");
  ASSERT_EQ(b.internal(), Bottom_Basket::Step2);
  EXPECT_TRUE(near("Spots/MenuLobby")) << "the menu left the lobby with the start panels";
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("ReactorBand/Face");
  ASSERT_TRUE(b.Until([&] { return b.internal() == Bottom_Basket::Step3; }, 5));
  EXPECT_TRUE(near("Spots/MenuDeck")) << "the menu stayed up in the lobby";
}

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
  b.sim().cleaninganim->OnCleaningFinishRPC({});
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

  // The gauge into its gap, then the basket's wipe. Let go of over the deck before its gap
  // shows, it falls and goes back into its case, still to be taken.
  ASSERT_TRUE(b.Until([&] { return b.sim().FeelerGauge->pulsing(); }, 30));
  b.sim().Gauge->Grabbed.Raise(Ref<Interactor>());
  Node& gauge = b.At("Gauge");
  const Vec3 laid = gauge.position();
  gauge.SetPosition(laid + Vec3(0, -0.3f, 0.45f));
  gauge.GetComponent<Body>()->SetKinematic(false);
  b.Seconds(0.3);
  EXPECT_LT(gauge.position().y, laid.y - 0.35f) << "the gauge let go of does not fall";
  EXPECT_TRUE(b.Until([&] { return glm::distance(gauge.position(), laid) < 1e-3f; }, 5))
      << "the gauge dropped on the deck lies at " << gauge.position().x << ", " << gauge.position().y << ", "
      << gauge.position().z;
  EXPECT_TRUE(gauge.GetComponent<Body>()->isKinematic);
  ASSERT_TRUE(b.Until([&] { return b.At("GaugeZone/Seat/Ghost").activeSelf(); }, 10));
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
