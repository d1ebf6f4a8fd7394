// The Vesk tray's one-step walkthrough of the combined reactor sim, solo, as the menu makes it:
// each stage ends once however often its event comes (the device's own and a mirrored one), a
// selection of anything else changes nothing, and the walkthrough ends with the sim, the in-sim
// menu still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/desktop_input.h"
#include "legacy_tour_bench.h"
#include "sims/reactor/legacy/vesk_tour.h"

namespace mw::test {
namespace {

struct VeskBench : LegacyTourBench {
  VeskBench() : LegacyTourBench("reactor_legacy_vesk_tour", "VeskTrayTour") {
    sim().SimCompleted.Add(&ears, [this] { ++simEnds; });
  }
  bool ReachStep(int i, double seconds = 60) {
    return Until([&] { return internal() == i; }, seconds);
  }
  bool Glows(std::string_view path) { return At(path).GetComponent<ObjectHighlighter>()->pulsing(); }
  // Arms, then selects: the ray comes on when the stage listens.
  void SelectWhenArmed(std::string_view path) {
    ASSERT_TRUE(Until([&] { return RayOn(); })) << path;
    Select(path);
  }
  // A press of the board's Next by this device's own pointer.
  void PressBoardNext() {
    auto* board = At("Board/Panel").GetComponent<UI_Handler>();
    PointerHitData next;
    next.collider = Ref<Collider>(At("Board/Next").GetComponent<Collider>());
    next.target = Ref<Node>(&At("Board/Next"));
    board->straightPointer->Selected.Raise(next);
  }
  // The end of a blend-shape run raised again.
  void AnimEndAgain() { sim().bs->blendAnim.Raise(); }
  Lifetime ears;
  int simEnds = 0;
};

TEST(LegacyVeskTour, EachStageEndsOnceAndTheWalkthroughEndsWithTheSim) {
  VeskBench b;
  ASSERT_EQ(b.internal(), Vesk_Tray::Step0) << "the solo start ends at once";

  // Only the start panel starts it.
  b.SelectWhenArmed("Board/Next");
  EXPECT_EQ(b.internal(), Vesk_Tray::Step0);
  b.Select("StartPanel/Face");
  ASSERT_EQ(b.internal(), Vesk_Tray::Step1);
  EXPECT_FALSE(b.At("StartPanel").activeSelf());
  EXPECT_FALSE(b.At("Locomotion").activeSelf());

  // The board listens to this device's own pointer: four advances of its Next end the stage,
  // the fourth with its text still on the last check.
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.At("Board").activeSelf(); }));
  auto* board = b.At("Board/Panel").GetComponent<UI_Handler>();
  ASSERT_TRUE(board->straightPointer.valid());
  for (int i = 0; i < 3; ++i) b.PressBoardNext();
  EXPECT_EQ(b.internal(), Vesk_Tray::Step1);
  EXPECT_EQ(board->instruct->text, UI_Handler::Checks()[3]);
  b.PressBoardNext();
  ASSERT_EQ(b.internal(), Vesk_Tray::Step2);
  EXPECT_FALSE(b.At("Board").activeSelf());
  EXPECT_FALSE(b.RayOn()) << "the ray the board left on goes";

  // Anything selected puts the beams' glow out and ends nothing; the beams, selected twice (a
  // repeat, a mirrored copy), are lowered once and the closing plates come next.
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.Glows("MainBeams"); }));
  b.Select("Thermocouple/Mesh");
  EXPECT_FALSE(b.Glows("MainBeams"));
  EXPECT_TRUE(b.RayOn());
  b.Select("MainBeams/Mesh");
  b.Select("MainBeams/Mesh/Twin");
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step3, 2));
  EXPECT_FALSE(b.At("MainBeams/Mesh").GetComponent<Collider>()->enabled());

  // The beams, selected while the closing plates wait, do nothing; the plates end the stage
  // about a second after their selection, and the glue tape gasket goes on by itself.
  ASSERT_TRUE(b.Until([&] { return b.RayOn(); }));
  b.Select("MainBeams/Mesh");
  EXPECT_TRUE(b.Glows("ClosingPlates"));
  b.Select("ClosingPlates/Mesh");
  b.Seconds(0.5);
  EXPECT_EQ(b.internal(), Vesk_Tray::Step3);
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step4, 1));
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step5, 30));

  // The panels: both runs of the second group, and then the pre-cut gaskets.
  b.SelectWhenArmed("SidePanels/FaceRight");
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step6, 10));

  // The end of the first gaskets' last run comes again while its handler waits: the gaskets
  // round the manway still come once, and the rope gasket has its turn.
  const auto& parts = *b.sim().SM_Vesk_PreCutGasketParts;
  ASSERT_TRUE(b.Until([&] { return parts.GetWeight(0) == 0; }, 30));
  b.AnimEndAgain();
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step7, 10));
  b.Seconds(1.5);
  EXPECT_EQ(b.internal(), Vesk_Tray::Step7);
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step8, 30));

  // The thermocouple twice, the manway by itself, the seams' split sets (the wedge stays come
  // with them), and the beams' split sets: one selection, two runs, one end.
  b.SelectWhenArmed("Thermocouple/Mesh");
  b.Select("Thermocouple/Mesh");
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step9, 5));
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step10, 30));
  b.SelectWhenArmed("PanelSplitSets/FaceLeft");
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step11, 5));
  EXPECT_EQ(b.sim().SM_WedgeStayForPAnel->GetWeight(0), 0);
  b.SelectWhenArmed("BeamSplitSets/Face");
  b.Seconds(2.5);
  EXPECT_EQ(b.internal(), Vesk_Tray::Step11);
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step12, 2));
  b.Seconds(1);
  EXPECT_EQ(b.internal(), Vesk_Tray::Step12);

  // From the second scaffold, the ring's split sets; then back under the tray for the cloth.
  ASSERT_TRUE(b.Until([&] { return b.At("RingScaffold").activeSelf(); }));
  EXPECT_FALSE(b.At("Scaffold").activeSelf());
  b.SelectWhenArmed("RingSplitSets/Face");
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step13, 5));
  ASSERT_TRUE(b.Until([&] { return b.Glows("Cloth"); }));
  EXPECT_TRUE(b.At("Scaffold").activeSelf());
  EXPECT_FALSE(b.At("RingScaffold").activeSelf());
  const Vec3 cloth = b.At("Cloth").position();
  EXPECT_NEAR(glm::distance(cloth, Vec3(0, 10.3f, -0.3f)), 0, 1e-4f);
  b.sim().cloth->Grabbed.Raise(Ref<Interactor>());
  b.sim().cloth->Grabbed.Raise(Ref<Interactor>());
  ASSERT_EQ(b.internal(), Vesk_Tray::Step14);

  // A wipe that ends before the stage listens is lost; the next end, here and repeated, ends
  // the walkthrough once, with the sim.
  ASSERT_TRUE(b.Until([&] { return b.Glows("MainBeams"); }));
  b.sim().VeskPanelDirt->CleaningBeam.Raise();
  ASSERT_TRUE(b.Until([&] { return !b.Glows("MainBeams"); }, 4));
  EXPECT_EQ(b.internal(), Vesk_Tray::Step14);
  EXPECT_EQ(b.sim().VeskPanelDirt->matMainBeam_dirt.tryGet(),
            b.At("MainBeams/Mesh").GetComponent<Renderer>()->material());
  b.sim().VeskPanelDirt->CleaningBeam.Raise();
  b.Seconds(0.5);
  b.sim().VeskPanelDirt->CleaningBeam.Raise();
  ASSERT_TRUE(b.Until([&] { return b.current() == nullptr; }, 30));
  b.Seconds(5);
  EXPECT_EQ(b.simEnds, 1);
  EXPECT_FALSE(b.At("Cloth").activeSelf());
  EXPECT_TRUE(b.At("PersistentMenu").activeInHierarchy()) << "no completion screen takes the in-sim menu away";
}

// In the window the board is paged as it is read: the cursor on its Next and a click, four
// times. The hand waits below and beside the button, clear of it; the ray goes along the
// cursor all the same.
TEST(LegacyVeskTour, TheBoardIsPagedWithTheMouse) {
  VeskBench b;
  b.SelectWhenArmed("StartPanel/Face");
  ASSERT_EQ(b.internal(), Vesk_Tray::Step1);
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.At("Board").activeSelf(); }));
  // From here the window's mouse stands in for the scripted hands, and the world is ticked
  // directly: the bench's own frames feed the hands it no longer has.
  DesktopInput& desk = *b.w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>(1280, 720));
  b.w.Get<HandPointers>();
  auto seconds = [&](double s) {
    for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) b.w.Tick(1.0 / 60);
  };
  // The head turned until the button is under the cursor, in the middle of the window.
  const Vec3 next = b.At("Board/Next").position();
  float yaw = 0, pitch = 0;
  for (int i = 0; i < 4; ++i) {
    const Pose head = b.w.Get<XrInput>().headWorld();
    const Vec3 v = glm::inverse(head.rotation) * (next - head.position);
    yaw += glm::degrees(std::atan2(v.x, v.z));
    pitch -= glm::degrees(std::atan2(v.y, std::hypot(v.x, v.z)));
    desk.SetLook(yaw, pitch);
    seconds(1.0 / 60);
  }
  desk.Handle({.kind = DesktopEvent::Kind::Motion, .x = 640, .y = 360});
  auto* board = b.At("Board/Panel").GetComponent<UI_Handler>();
  for (int i = 1; i <= 4; ++i) {
    for (bool down : {true, false}) {
      desk.Handle({.kind = down ? DesktopEvent::Kind::ButtonDown : DesktopEvent::Kind::ButtonUp,
                   .button = DesktopEvent::kLeft,
                   .x = 640,
                   .y = 360});
      seconds(0.2);
    }
    EXPECT_EQ(board->count, i) << "the click on Next pages the board";
    seconds(1);
  }
  EXPECT_EQ(b.internal(), Vesk_Tray::Step2);
}

// The cloth taken the moment it comes, before it glows and the stage listens for the grab, is
// held already when the stage listens: that grab ends the stage, not one that never comes.
TEST(LegacyVeskTour, TheClothTakenBeforeItGlowsEndsItsStage) {
  VeskBench b;
  b.SelectWhenArmed("StartPanel/Face");
  ASSERT_EQ(b.internal(), Vesk_Tray::Step1);
  // The stages before it, passed over.
  while (b.internal() < Vesk_Tray::Step13) b.current()->internalStepHandler()->CompleteInternalStep();
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step13, 5));
  ASSERT_TRUE(b.Until([&] { return b.At("Cloth").activeSelf(); }, 30));
  EXPECT_FALSE(b.Glows("Cloth"));
  Node* hand = b.w.CreateNode("Hand");
  hand->SetPosition(b.At("Cloth").position());
  hand->AddComponent<Interactor>()->Grab(*b.At("Cloth").GetComponent<Interactable>());
  // Past the moment it begins to glow and the stage listens.
  b.Seconds(3);
  EXPECT_NE(b.internal(), Vesk_Tray::Step13) << "the stage waits for a grab that came before it listened";
  EXPECT_FALSE(b.Glows("Cloth"));
}

// In a session each device pages its own board; the other device's presses reach this one's
// selection pointer as selections of nothing it knows, and so do its copies of stages this one has
// left. Those kept from before the beams listen, and those that come while they glow, leave the
// glow on; its copy of a selection of the beams puts the glow out and ends the stage.
TEST(LegacyVeskTour, AnotherDevicesSelectionsLeaveTheBeamsGlowing) {
  VeskBench b;
  b.SelectWhenArmed("StartPanel/Face");
  ASSERT_EQ(b.internal(), Vesk_Tray::Step1);
  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.At("Board").activeSelf(); }));
  auto& selected = b.sim().straightPointer->Selected;
  PointerHitData nothing;
  for (int i = 0; i < 4; ++i) {
    b.PressBoardNext();
    selected.RaiseMirrored(nothing);
  }
  ASSERT_EQ(b.internal(), Vesk_Tray::Step2);
  EXPECT_EQ(selected.keptCount(), 4u);

  ASSERT_TRUE(b.Until([&] { return b.RayOn() && b.Glows("MainBeams"); }));
  b.Seconds(0.1);
  EXPECT_EQ(selected.keptCount(), 0u) << "the kept selections are handed to the beams' listener";
  EXPECT_TRUE(b.Glows("MainBeams"));
  selected.RaiseMirrored(nothing);
  EXPECT_TRUE(b.Glows("MainBeams"));
  Node& beams = b.At("MainBeams/Mesh");
  PointerHitData hit;
  hit.collider = Ref<Collider>(beams.GetComponent<Collider>());
  hit.target = Ref<Node>(&beams);
  selected.RaiseMirrored(hit);
  EXPECT_FALSE(b.Glows("MainBeams"));
  ASSERT_TRUE(b.ReachStep(Vesk_Tray::Step3, 2));
}

// The thermocouple goes through the right bay beside the manway's place, so that whoever checks
// it has the opening the manway cover comes into before them, rather than the shell by the wall.
TEST(LegacyVeskTour, TheThermocoupleGoesInBesideTheManwaysPlace) {
  VeskBench b;
  const DrawnBox manway = Drawn(b.At("Manway/Mesh"));
  const Vec3 rod = b.At("Thermocouple").position();
  const float off = glm::length(Vec2(std::max({manway.min.x - rod.x, rod.x - manway.max.x, 0.0f}),
                                     std::max({manway.min.z - rod.z, rod.z - manway.max.z, 0.0f})));
  EXPECT_LE(off, 0.7f) << "the thermocouple goes in " << off << " m from the manway's place";
}

}  // namespace
}  // namespace mw::test
