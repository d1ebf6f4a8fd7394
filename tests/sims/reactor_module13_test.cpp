// Reactor module 13 on its own, solo, as the menu makes it in the reactor: the checklist text, the
// secondary beams' pair completion, the centre panel that keeps its grab and ghost, the wipe that
// shows with the cloth and is heard even when it ends before the step listens, the filter element
// that cannot be taken while it turns, and the close that rests on the completion screen.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "session/platform.h"
#include "sim_bench.h"
#include "sims/reactor/module13/module13.h"

namespace mw::test {
namespace {

struct Module13Bench : SimBench {
  // The module from the step `from` on (0: from its start); as a trainee of a session, or solo.
  explicit Module13Bench(int from = 0, bool trainee = false)
      : SimBench("reactor", "reactor_module13", "ReactorModule13", from, [trainee](World& w) {
          if (!trainee) return;
          auto* p = w.CreateNode("Session")->AddComponent<Platform>();
          p->multiplayerEnabled = true;
          p->userRole.Set(e_UserRole::trainee);
        }) {}
  VandryReactor_Module_13& sim() { return SimAs<VandryReactor_Module_13>(); }
};

TEST(ReactorModule13, ChecklistIsItsFiveItemsInFourLines) {
  const std::string text = M13_S0_Introduction::ChecklistText();
  EXPECT_EQ(text.size(), 485u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.rfind("<line-height=200%>1.<indent=5%>Orientation is marked on the wall.</indent>", 0), 0u);
  EXPECT_NE(text.back(), '\n');
}

TEST(ReactorModule13, SoloStartGoesStraightIntoTheReactor) {
  Module13Bench b;
  EXPECT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; })) << "the introduction ends by itself";
  const Vec3 rig = b.sim().teleporter->rigNode()->position();
  const Vec3 spot = b.At("Spots/TrainerReactor").position();
  EXPECT_LT(std::hypot(rig.x - spot.x, rig.z - spot.z), 0.05f) << "solo stands where the trainer does";
}

// A trainee hears the teleport announced before going to the lobby, and listens for the start
// five seconds after arriving; a press that the trainer's start step heard before then is kept
// for the start step.
TEST(ReactorModule13, ATraineeIsAnnouncedToTheLobbyAndKeepsAnEarlyStart) {
  Module13Bench b(0, true);
  CustomButton& start = *b.sim().StartButtonForTrainer;
  const Vec3 spot = b.At("Spots/TraineeLobby0").position();
  const auto atSpot = [&] {
    const Vec3 rig = b.sim().teleporter->rigNode()->position();
    return std::hypot(rig.x - spot.x, rig.z - spot.z) < 0.05f;
  };
  EXPECT_FALSE(start.node().activeSelf());
  EXPECT_FALSE(atSpot()) << "the announcement comes first";
  const double announced = reactor::LengthSeconds(b.sim().teleport_vo) * 1.2;
  b.Seconds(announced - 0.2);
  EXPECT_FALSE(atSpot());
  b.Seconds(0.4);
  EXPECT_TRUE(atSpot());
  // The trainer starts, its own start step listening, while this device does not listen yet.
  start.RPC_OnPointerDown(RemoteArgs{{int32_t{0}, int32_t{0}, true}});
  b.Seconds(4);
  EXPECT_EQ(b.step(), 0);
  ASSERT_TRUE(b.Until([&] { return b.step() == 1; }, 3)) << "the kept press starts the module";
}

// Each secondary beam, waiting or in its place, is drawn along X about its own object, and where it
// sits it spans its bay: the side bays' from the main beam's flange to the seat ring, the centre
// bay's between the two main beams' flanges.
TEST(ReactorModule13, TheSecondaryBeamsSpanTheirBaysAboutTheirPlaces) {
  Module13Bench b;
  struct Beam {
    const char *drawn, *place;  // a beam, and where it sits once placed
    float inner, outer;         // the bay's edges: |X| of a main beam's flange, then the seat ring's
                                // radius (a side bay) or the other flange's |X| (the centre bay)
  };
  for (const Beam& beam : {Beam{"Beams/Left/Part", "Beams/Left/Zone", 0.65f, 1.995f},
                           Beam{"Beams/Right/Part", "Beams/Right/Zone", 0.65f, 1.995f},
                           Beam{"Beams/Left/Zone/Ghost", "Beams/Left/Zone", 0.65f, 1.995f},
                           Beam{"Beams/Right/Zone/Ghost", "Beams/Right/Zone", 0.65f, 1.995f},
                           Beam{"Beams/Auto/Beam0", "Beams/AutoPlaces/Beam0", 0, 0.55f},
                           Beam{"Beams/AutoPlaces/Beam1", "Beams/AutoPlaces/Beam1", 0, 0.55f}}) {
    Node& n = b.At(beam.drawn);
    const DrawnBox box = Drawn(n);
    EXPECT_NEAR(box.mid(0), n.position().x, 0.01f) << beam.drawn << " is drawn off its object along the beam";
    const Vec3 at = b.At(beam.place).position();
    const float half = (box.max.x - box.min.x) * 0.5f;
    const float x = std::abs(at.x);
    if (beam.inner > 0) {
      EXPECT_GE(x - half, beam.inner) << beam.drawn << " reaches over the main beam";
      EXPECT_LE(std::hypot(x + half, at.z), beam.outer) << beam.drawn << " reaches into the wall";
    } else {
      EXPECT_LE(x + half, beam.outer) << beam.drawn << " reaches over a main beam";
    }
  }
}

TEST(ReactorModule13, BothBeamsSnappedAtOnceCompleteTheirTaskOnceASecondLater) {
  Module13Bench b(2);
  ASSERT_TRUE(b.Offered("Beams/Left") && b.Offered("Beams/Right"));
  EXPECT_TRUE(b.reminding());
  b.Zone("Beams/Right").Snap();
  b.Seconds(2);
  EXPECT_EQ(b.internal(), 0) << "one beam alone does not finish the task";
  EXPECT_TRUE(b.reminding()) << "the reminder goes on until the second beam";
  EXPECT_FALSE(b.Part("Beams/Right").isGrabbable);
  EXPECT_FALSE(b.Part("Beams/Right").node().GetComponent<CollisionBox>()->enabled());
  EXPECT_FALSE(b.At("Beams/Right/Zone/Ghost").activeSelf());
  b.Zone("Beams/Left").Snap();
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0);
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1) << "exactly one completion, a second after the later snap";
  EXPECT_FALSE(b.reminding());
  // The centre bay's beams come down on their parent to the level of the hand-placed ones.
  ASSERT_TRUE(b.Until([&] { return b.internal() == 2; }));
  b.Seconds(3);
  EXPECT_NEAR(b.At("Beams/Auto/Beam0").position().y, b.At("Beams/Left/Zone").position().y, 1e-3);
}

TEST(ReactorModule13, TheCentrePanelKeepsItsGrabAndItsGhostOnceSnapped) {
  Module13Bench b(3);
  ASSERT_TRUE(b.Offered("Tray/Left") && b.Offered("Tray/Right"));
  b.Zone("Tray/Left").Snap();
  b.Zone("Tray/Right").Snap();
  ASSERT_TRUE(b.Until([&] { return b.internal() == 3; }));
  // The frame that hung from the hoist and the other panels are down at the tray's level.
  EXPECT_NEAR(b.At("Tray/Frame0").position().y, 23.851f, 1e-3);
  EXPECT_NEAR(b.At("Tray/Panels").position().y, 23.846f, 1e-3);
  ASSERT_TRUE(b.Offered("Tray/Centre"));
  EXPECT_FALSE(b.reminding()) << "the centre panel has no reminder";
  b.Zone("Tray/Centre").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 4);
  EXPECT_TRUE(b.Part("Tray/Centre").isGrabbable);
  EXPECT_TRUE(b.At("Tray/Centre/Zone/Ghost").activeInHierarchy());
  EXPECT_FALSE(b.Part("Tray/Centre").node().GetComponent<CollisionBox>()->enabled());
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; })) << "the outro ends the step";
}

TEST(ReactorModule13, TheWipeShowsWithTheClothAndAnEarlyEndIsHeardAndTheElementWaitsUntilUpright) {
  Module13Bench b(5);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  Interactable& rag = *cloth.node().GetComponent<Interactable>();
  Node& handler = b.At("DirtHandler");
  ASSERT_TRUE(b.Until([&] { return cloth.node().activeSelf() && rag.isGrabbable; }));
  EXPECT_TRUE(handler.activeSelf()) << "the wiping area comes with the cloth";
  EXPECT_TRUE(b.sim().progressCircle->activeSelf());
  const auto& mats = SurfaceCleaner::dirtMat();
  ASSERT_EQ(mats.size(), b.sim().DirtPanelM13.size()) << "it wipes this tray's dirt";
  for (size_t i = 0; i < mats.size(); ++i)
    EXPECT_EQ(mats[i].tryGet(), b.sim().DirtPanelM13[i]->node().GetComponent<Renderer>()->material());
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  // Rubbed to its end at once, before the step listens, and then held still.
  SurfaceCleaner& surface = *handler.GetComponent<SurfaceCleaner>();
  Node& rubbing = cloth.node();
  for (int i = 0; i < 120 && surface.timeCleaned() < surface.transitionDuration; ++i) {
    rubbing.SetPosition(handler.position() + Vec3(0.3f * static_cast<float>(i % 3 - 1), 0, 0));
    b.Frames(1);
  }
  ASSERT_GE(surface.timeCleaned(), surface.transitionDuration);
  EXPECT_GE(mats[0]->GetFloat("_Transtion1"), 1.0f);
  EXPECT_EQ(b.internal(), 1);
  ASSERT_TRUE(b.Until([&] { return b.internal() == 2; }, 2.5)) << "the finished wipe is heard once the step listens";
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(rag.isGrabbable);
  EXPECT_FALSE(handler.activeSelf());

  Interactable& element = b.Part("Elements/Element");
  ASSERT_TRUE(b.Until([&] { return element.node().activeSelf(); }));
  EXPECT_NEAR(b.At("Elements/Gaskets").position().y, 23.853f, 1e-3) << "the element gaskets are down first";
  EXPECT_FALSE(element.isGrabbable);
  EXPECT_FALSE(element.node().GetComponent<CollisionBox>()->enabled()) << "it cannot be taken while it turns";
  ASSERT_TRUE(b.Offered("Elements/Element"));
  EXPECT_TRUE(element.node().GetComponent<CollisionBox>()->enabled());
  const Vec3 up = element.node().rotation() * Vec3(-1, 0, 0);
  EXPECT_NEAR(up.y, 1.0f, 1e-3) << "the element stands upright before it is offered";
  EXPECT_TRUE(b.reminding());
  b.Zone("Elements/Element").Snap();
  b.Seconds(1.1);
  EXPECT_EQ(b.internal(), 4);
  EXPECT_FALSE(b.reminding());
}

TEST(ReactorModule13, TheModuleRestsOnTheCompletionScreen) {
  Module13Bench b(6);
  b.RestsOnTheCompletionScreen(*b.sim().PersistentMenu, 6, 0, 60);
}

}  // namespace
}  // namespace mw::test
