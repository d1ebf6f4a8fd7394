// Reactor module 8 on its own, solo, as the menu makes it in the reactor: the start and the
// checklist, the outer panels' pair completion, the split keys with the four driven home, and the
// clean-up that rests on the completion screen.
#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/surface_cleaner.h"
#include "sims/reactor/module08/module8.h"
#include "walkthrough/trainee.h"

namespace mw::test {
namespace {

struct Module8Bench : ScriptedHands {
  // The module from the step `from` on (0: from its start).
  explicit Module8Bench(int from = 0) {
    const SceneLoader loader(MW_SOURCE_DIR "/content");
    auto load = loader.Load(w, "reactor");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    EXPECT_TRUE(loader.MakeTemplate(w, "templates/reactor_module08.yaml", "ReactorModule8").valid());
    At("ReactorModule8/Sim").GetComponent<StepManager>()->initialStepindex = from;
    Frames(2);
  }
  ~Module8Bench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  Node& At(std::string_view path) {
    Node* n = walkthrough::Find(w, path);
    if (!n) throw std::runtime_error("no object " + std::string(path));
    return *n;
  }
  VandryReactor_Module8& sim() { return *At("ReactorModule8/Sim").GetComponent<VandryReactor_Module8>(); }
  StepScriptBase* current() { return At("ReactorModule8/Sim").GetComponent<StepManager>()->current(); }
  int step() { return current() ? current()->stepindex : -1; }
  int internal() { return current() ? current()->internalStepHandler()->currentStep() : -1; }
  SnapZone& Zone(const std::string& part) {
    return *At("ReactorModule8/Tray/" + part + "/Zone").GetComponent<SnapZone>();
  }
  Interactable& Part(const std::string& part) {
    return *At("ReactorModule8/Tray/" + part + "/Part").GetComponent<Interactable>();
  }
  bool reminding() { return sim().audioManager->reminderPlaying; }
  // Until the part's zone shows: the round is open.
  bool Offered(const std::string& part) {
    return Until([&] { return Zone(part).node().activeSelf() && Part(part).isGrabbable; });
  }
  // Where the rig's head stands, on the floor.
  Vec3 rig() { return sim().teleporter->rigNode()->position(); }
  template <class Pred>
  bool Until(Pred done, double seconds = 120) {
    for (int i = 0; i < static_cast<int>(seconds * 10) && !done(); ++i) Seconds(0.1);
    return done();
  }
};

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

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
  EXPECT_FALSE(b.At("ReactorModule8/StartBoard/StartButton").activeSelf());
  EXPECT_LT(Flat(b.rig(), b.At("ReactorModule8/Spots/TrainerReactor").position()), 0.05f);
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
  EXPECT_LT(Flat(b.rig(), b.At("ReactorModule8/Spots/ForSplitKeys").position()), 0.05f);
  ASSERT_TRUE(b.Offered("Key1") && b.Offered("Key2"));
  b.Zone("Key2").Snap();
  b.Seconds(1.5);
  EXPECT_EQ(b.internal(), 0) << "one key alone does not finish the round";
  EXPECT_FALSE(b.Part("Key2").GetComponent<CollisionBox>()->enabled());
  b.Zone("Key1").Snap();
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; })) << "the keys driven home end the step";
  const auto at = [&](const char* key) { return b.At(std::string("ReactorModule8/Tray/AutoKeys/") + key).position(); };
  EXPECT_NEAR(at("Left").x, 0, 1e-3);
  EXPECT_NEAR(at("Right").x, 0, 1e-3);
  EXPECT_NEAR(at("Forward").z, 0, 1e-3);
  EXPECT_NEAR(at("Backward").z, 0, 1e-3);
  EXPECT_NEAR(at("Left").z, 0.85, 1e-3) << "each key moves along one axis only";
  for (const Ref<ObjectHighlighter>& h : b.sim().AutoPlaceSplitkeyObjHighlighters) EXPECT_FALSE(h->pulsing());
}

TEST(ReactorModule8, TheWipeReleasesTheClothAndTheModuleRestsOnTheCompletionScreen) {
  Module8Bench b(5);
  Node& handler = b.At("ReactorModule8/DirtHandler");
  ASSERT_TRUE(b.Until([&] { return handler.activeSelf(); }));
  // The wiping area drives this tray's own dirt from the moment it shows.
  const auto& mats = SurfaceCleaner::dirtMat();
  ASSERT_EQ(mats.size(), b.sim().DirtHighligters.size());
  for (size_t i = 0; i < mats.size(); ++i)
    EXPECT_EQ(mats[i].tryGet(), b.sim().DirtHighligters[i]->node().GetComponent<Renderer>()->material());
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  b.Seconds(1.2);
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC();
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(handler.activeSelf());
  EXPECT_FALSE(cloth.interactable->isGrabbable);
  PersistentMenuHandler& menu = *b.sim().PersistentMenu;
  ASSERT_TRUE(b.Until([&] { return menu.completionScreenActive(); }, 30));
  b.Seconds(30);
  EXPECT_EQ(b.step(), 5) << "the last step stays entered";
  EXPECT_EQ(b.internal(), 2);
}

}  // namespace
}  // namespace mw::test
