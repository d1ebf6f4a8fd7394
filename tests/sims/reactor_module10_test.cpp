// Reactor module 10 on its own, solo, as the menu makes it in the reactor: the start, the legs
// (a leg placed while the highlights come up still counts), the segments and the joined ring with
// its fittings placed for the crew, the U-bolts, and the clean-up that rests on the completion
// screen.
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
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module10/module10.h"

namespace mw::test {
namespace {

// Plays module 10 one step per test: a bench is built at the module's start or directly at the
// step in question, parts are snapped or events raised by hand, and the two counters are read
// back. internal() is read straight after the action that should raise it, while step() is mostly
// waited for, because motions and spoken lines lie between a finished round and the next step.
// Each test builds its own bench, so none depends on what another left behind.
struct Module10Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module10Bench(int from = 0) : SimBench("reactor", "reactor_module10", "ReactorModule10", from) {}
  VandryReactor_Module_10& sim() { return SimAs<VandryReactor_Module_10>(); }
  Vec3 rig() { return sim().teleporter->rigNode()->position(); }
};

TEST(ReactorModule10, ChecklistHasItsFiveItemsAtDoubleLineHeight) {
  // The tags are part of what is compared: each item closes its indent and sets the 200% line
  // height again before the line break, and the last has no break after it.
  EXPECT_EQ(M10_S0_Introduction::ChecklistText(),
            "<line-height=200%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=200%>\n"
            "2.<indent=5%>All support rings are level and clean.</indent><line-height=200%>\n"
            "3.<indent=5%>Reactor internal diameter has been verified.</indent><line-height=200%>\n"
            "4.<indent=5%>Ladder and cables are not tangled and cannot interfere when hoisting.</indent>"
            "<line-height=200%>\n"
            "5.<indent=5%>Scaffold is closed, safe for free movement and clear from any parts or debris.</indent>"
            "<line-height=200%>");
}

TEST(ReactorModule10, SoloStartGoesStraightToTheRingWithTheDirtReset) {
  Module10Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  EXPECT_LT(Flat(b.rig(), b.At("Spots/TrainerReactor").position()), 0.05f);
  // The property is looked up by a string the compiler does not check, so it has to match the
  // module's spelling letter for letter.
  EXPECT_EQ(b.sim().dirtMaterial->GetFloat("_Transtion1"), 0.0f);
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; })) << "the introduction ends by itself";
}

// Put down inside the ring, the trainer has the step panel whole in the view they arrive with,
// where the introduction is read before anything comes up.
TEST(ReactorModule10, TheStepPanelIsWholeInTheViewTheTrainerArrivesWith) {
  Module10Bench b;
  Node& spot = b.At("Spots/TrainerReactor");
  const Vec3 eye = spot.position() + Vec3(0, 1.6f, 0);
  Node& board = *b.At("PersistentMenu").FindDeep("ModulePanel");
  const Vec2 size = board.GetComponent<Canvas>()->size;
  const Mat4 m = board.localToWorld();
  // Half offsets times the panel's size give its corners in its own plane, so x = -0.5, y = 0.5 is
  // one upper or lower corner on the -x side. The matrix then adds the panel's scale, turn and
  // place, with w = 1 so that the translation counts.
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f}) {
      const Vec2 v = InView(eye, HeadingOf(spot.rotation()), Vec3(m * Vec4(x * size.x, y * size.y, 0, 1)));
      EXPECT_TRUE(InFrame(v)) << "a corner of the step panel is " << v.x << " degrees across and " << v.y
                              << " up the view";
    }
}

// The legs listen from the moment they can be taken: one placed while the highlights come up is
// counted, and the reminder is not started after it.
TEST(ReactorModule10, ALegPlacedAsTheHighlightsComeUpCountsAndStopsThePrompting) {
  Module10Bench b(2);
  // Read before the legs are offered, since their scale changes as they come up.
  EXPECT_EQ(b.Part("Legs/Left").node().localScale(), Vec3(0)) << "the legs wait at zero scale";
  ASSERT_TRUE(b.Offered("Legs/Left"));
  EXPECT_FALSE(b.reminding()) << "the blinking sound is still playing";
  b.Zone("Legs/Left").Snap();
  // No reminder was playing before the snap either, so a check made at once would prove nothing.
  // The five seconds give one that was still to come the time to start.
  b.Seconds(5);
  EXPECT_FALSE(b.reminding()) << "a leg is placed: no prompting starts";
  EXPECT_FALSE(b.Part("Legs/Left").isGrabbable);
  EXPECT_FALSE(b.At("Legs/Left/Zone/Ghost").activeSelf());
  // The split keys belong to the pair: one leg leaves them hidden, the second brings them on.
  EXPECT_FALSE(b.At("Legs/SplitKeys").activeSelf());
  b.Zone("Legs/Right").Snap();
  EXPECT_EQ(b.internal(), 1) << "the second leg completes at once";
  EXPECT_TRUE(b.At("Legs/SplitKeys").activeSelf());
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }));
}

TEST(ReactorModule10, SegmentsInAnyOrderThenTheJoinedRingAndItsFittingsGoHome) {
  Module10Bench b(3);
  for (const char* s : {"Left", "Middle", "Right"}) ASSERT_TRUE(b.Offered(std::string("Ring/") + s));
  EXPECT_TRUE(b.reminding());
  // Middle, right, left is not the order the segments are listed in, so a round that counted on a
  // fixed order would fail here.
  b.Zone("Ring/Middle").Snap();
  EXPECT_FALSE(b.reminding()) << "the first segment stops the reminder";
  b.Zone("Ring/Right").Snap();
  EXPECT_EQ(b.internal(), 0);
  b.Zone("Ring/Left").Snap();
  EXPECT_EQ(b.internal(), 1) << "the third segment completes";
  EXPECT_FALSE(b.Part("Ring/Left").node().activeSelf()) << "the joined ring takes over";
  Node& joined = b.At("Ring/Joined");
  EXPECT_TRUE(joined.activeSelf());
  EXPECT_TRUE(joined.GetComponent<CollisionBox>()->enabled()) << "its own collider comes on with it";
  InteractableEventSync& ring = *b.sim().M10QuenchRingParentInteractable;
  // The joined ring is visible before it can be taken, hence a wait here where its appearance was
  // checked at once.
  ASSERT_TRUE(b.Until([&] { return ring.interactable->isGrabbable; }));
  for (const Ref<CollisionBox>& c : b.sim().ParentRingColliders) EXPECT_TRUE(c->enabled());
  // This zone stands beside the ring instead of under a part as "<part>/Zone", so it is fetched by
  // its path.
  b.At("Ring/JoinedZone").GetComponent<SnapZone>()->Snap();
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(ring.interactable->isGrabbable);
  EXPECT_FALSE(joined.GetComponent<CollisionBox>()->enabled());
  EXPECT_FALSE(b.At("Ring/JoinedZone/GhostMiddle").activeSelf());
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; })) << "the fittings go in and the step ends";
  // The fittings' groups belong at the world origin, so a group's distance from home is simply the
  // length of its position: one left 0.3 too high gives 0.3 and fails. For the gaskets only the
  // height is checked.
  EXPECT_NEAR(b.sim().M10QuenchGaskets->position().y, 0, 1e-3);
  for (const Ref<Node>& g : b.sim().M10GroupBolts) EXPECT_LT(glm::length(g->position()), 1e-3f);
  for (const Ref<Node>& g : b.sim().M10GroupNuts) EXPECT_LT(glm::length(g->position()), 1e-3f);
  for (const Ref<Node>& n : b.sim().M10Nuts) {
    EXPECT_TRUE(n->activeSelf());
    EXPECT_EQ(n->localScale(), Vec3(1));
    EXPECT_FALSE(n->GetComponent<ObjectHighlighter>()->pulsing());
  }
}

TEST(ReactorModule10, EitherUBoltFirstOnlyTheLeftIsLetGoOf) {
  // Both orders run on a fresh bench, as the step cannot be played twice on one.
  for (const bool leftFirst : {true, false}) {
    SCOPED_TRACE(leftFirst ? "left first" : "right first");
    Module10Bench b(4);
    for (const Ref<Collider>& c : b.sim().SupportColliders) EXPECT_FALSE(c->enabled());
    ASSERT_TRUE(b.Offered("UBolts/Left") && b.Offered("UBolts/Right"));
    EXPECT_TRUE(b.reminding());
    b.Zone(leftFirst ? "UBolts/Left" : "UBolts/Right").Snap();
    EXPECT_FALSE(b.reminding());
    EXPECT_EQ(b.internal(), 0);
    b.Zone(leftFirst ? "UBolts/Right" : "UBolts/Left").Snap();
    EXPECT_EQ(b.internal(), 1);
    // With the right bolt first, the left goes in last, so its zone must let go within the very
    // snap that completes the round.
    EXPECT_FALSE(b.Zone("UBolts/Left").isSnapped()) << "the left zone lets go";
    EXPECT_TRUE(b.Zone("UBolts/Right").isSnapped());
    EXPECT_TRUE(b.At("UBolts/Left/Zone/Ghost").activeSelf()) << "the ghosts stay, still";
    ASSERT_TRUE(b.Until([&] { return b.step() == 5; }));
  }
}

TEST(ReactorModule10, TheWipeHidesTheDirtAndTheModuleRestsOnTheCompletionScreen) {
  Module10Bench b(5);
  Node& handler = b.At("DirtHandler");
  ASSERT_TRUE(b.Until([&] { return handler.activeSelf(); }));
  // The wiping area drives the ring's own dirt from the moment it shows.
  const auto& mats = SurfaceCleaner::dirtMat();
  // The sizes are asserted first because the loop uses one index for both lists. Materials are
  // compared by identity: wiping an equal copy would leave the ring's own dirt unchanged.
  ASSERT_EQ(mats.size(), b.sim().DirtHiglighter.size());
  for (size_t i = 0; i < mats.size(); ++i)
    EXPECT_EQ(mats[i].tryGet(), b.sim().DirtHiglighter[i]->node().GetComponent<Renderer>()->material());
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  // The event is raised with an empty interactor, so whatever listens to it has to manage without
  // a hand.
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  b.Seconds(1);
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(cloth.interactable->isGrabbable);
  EXPECT_FALSE(handler.activeSelf());
  for (const Ref<ObjectHighlighter>& h : b.sim().DirtHiglighter) EXPECT_FALSE(h->node().activeSelf());
  // 5 and 2 are the step this bench started from and the internal step just reached.
  b.RestsOnTheCompletionScreen(*b.sim().PersistentMenu, 5, 2);
}

}  // namespace
}  // namespace mw::test
