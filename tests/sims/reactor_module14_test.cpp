// Reactor module 14 on its own, solo, as the menu makes it in the reactor: the start straight up
// to the top deck, the nozzle's wipe and measuring, the inlet device's snap, the rope gasket laid
// on the flange face and the clean-up that rests on the completion screen.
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
#include "sims/reactor/module14/module14.h"

namespace mw::test {
namespace {

// The helpers raise events and read state directly, so a test can check what the module's
// listeners do without steering a hand to each part.
struct Module14Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module14Bench(int from = 0) : SimBench("reactor", "reactor_module14", "ReactorModule14", from) {}
  VandryReactor_Module14& sim() { return SimAs<VandryReactor_Module14>(); }
  AudioManager& audio() { return *sim().audioManager; }
  // The clip last put on the effects channel; cleared, so that the next one can be told apart.
  const AudioClip* TakeEffect() {
    // The clip is read before it is cleared, and an empty channel gives null. A second take with
    // nothing played in between therefore returns nullptr, which is how a test shows that a grab
    // was silent.
    const AudioClip* c = audio().sfxAudioSource->clip.tryGet();
    audio().sfxAudioSource->clip = {};
    return c;
  }
  // Raises the event itself with an empty interactor: no hand closes on the part and isGrabbable
  // is not consulted here, so a grab can be raised even after the part has been locked.
  void Grab(InteractableEventSync& part) { part.Grabbed.RaiseMirrored(Ref<Interactor>()); }
  Vec3 rig() { return sim().teleporter->rigNode()->position(); }
};

// Goes by each collider's own enabled flag, so a collider switched off is told apart from a part
// that is merely hidden.
int EnabledColliders(Node& n) {
  int count = 0;
  for (Collider* c : n.GetComponentsInChildren<Collider>(true)) count += c->enabled() ? 1 : 0;
  return count;
}

// The material list is asked of the class, not of one cleaner, so it tells which dirt the wiping
// is set to at this moment. Entries are compared by identity and in order. The size check comes
// first because the loop indexes both lists; when it fails it leaves only this helper, and the
// calling test goes on.
void ExpectDirtOf(const std::vector<Ref<ObjectHighlighter>>& dirt) {
  const auto& mats = SurfaceCleaner::dirtMat();
  ASSERT_EQ(mats.size(), dirt.size());
  for (size_t i = 0; i < mats.size(); ++i)
    EXPECT_EQ(mats[i].tryGet(), dirt[i]->node().GetComponent<Renderer>()->material());
}

TEST(ReactorModule14, SoloStartGoesUpToTheTopDeckAndTheIntroductionEndsByItself) {
  Module14Bench b;
  // Read straight after construction, before the test runs any time of its own.
  EXPECT_EQ(b.step(), 1) << "the solo start ends during its own entry";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  PersistentMenuHandler& menu = *b.sim().PersistentMenu;
  const Vec3 spot = b.At("Spots/TrainerTop").position();
  // Flat leaves height out, so this shows only that the rig stands over the right spot; the menu's
  // height is compared separately below.
  EXPECT_LT(Flat(b.rig(), spot), 0.05f);
  EXPECT_NEAR(menu.node().position().y, b.At("Spots/MenuTop").position().y, 1e-3) << "the menu went up too";
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; })) << "the introduction ends by itself";
}

// The bore is measured on the trainer's side of the nozzle, within a lean over the flange from
// where the trainer stands: whoever watches it stays where the step panel and the nozzle share
// the view, rather than walking round to the far side, where the panel is read with the nozzle
// behind them.
TEST(ReactorModule14, TheBoreIsMeasuredOnTheTrainersSideOfTheNozzle) {
  Module14Bench b;
  const Vec3 spot = b.At("Spots/TrainerTop").position();
  const Vec3 axis = b.At("Nozzle").position();
  for (const char* path : {"Measuring/Arrow", "Measuring/AcrossBore"}) {
    const Vec3 at = b.At(path).position();
    // Both limits must hold. With the axis 1.2 m from the spot, a point 0.9 m away passes, one at
    // 1.1 m fails the reach below, and one at 1.3 m fails both.
    EXPECT_LT(Flat(at, spot), Flat(axis, spot)) << path << " lies past the nozzle's axis";
    EXPECT_LT(Flat(at, spot), 1.0f) << path << " is " << Flat(at, spot) << " m from the trainer's spot";
  }
}

TEST(ReactorModule14, TheNozzleIsWipedWhereTheClothIsOfferedThenMeasuredWithBothTapes) {
  Module14Bench b(2);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  Node& handler = *b.sim().dirtHandler;
  ASSERT_TRUE(b.Until([&] { return cloth.node().activeSelf(); }));
  // This has to be read as soon as the cloth shows, while it is still growing; run more time first
  // and the scale may have passed the limit.
  EXPECT_LT(cloth.node().localScale().x, 0.5f) << "it grows in from its tiny start";
  // The reminder starts before the grab is allowed, so waiting for it lands in the stretch where
  // the cloth is visible but still locked.
  ASSERT_TRUE(b.Until([&] { return b.reminding(); }));
  EXPECT_FALSE(cloth.interactable->isGrabbable) << "no grab while the instruction is spoken";

  ASSERT_TRUE(b.Until([&] { return cloth.interactable->isGrabbable; }));
  EXPECT_TRUE(b.sim().ClothHighlighter1->pulsing());
  EXPECT_TRUE(handler.activeSelf()) << "the wiping area comes with the cloth";
  EXPECT_TRUE(b.sim().progressCircle->activeSelf());
  ExpectDirtOf(b.sim().DirtHighligters1);
  // Empties the channel of whatever played earlier, so that the clip read after the grab can only
  // have come since.
  b.TakeEffect();
  b.Grab(cloth);
  EXPECT_EQ(b.TakeEffect(), b.sim().grabbed_sfx.tryGet());
  EXPECT_EQ(b.internal(), 1);
  EXPECT_FALSE(b.reminding()) << "the grab stops the reminder";
  b.Grab(cloth);
  EXPECT_EQ(b.TakeEffect(), nullptr) << "both listeners went at the first grab";

  // Another device's wipe ended before this one listens: heard once it does.
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  // Still 1, because the end of wiping has not been acted on yet; the wait below gives the step up
  // to 1.5 s to pick it up without a second call.
  EXPECT_EQ(b.internal(), 1);
  ASSERT_TRUE(b.Until([&] { return b.internal() == 2; }, 1.5));
  EXPECT_FALSE(handler.activeSelf());
  EXPECT_FALSE(b.sim().progressCircle->activeSelf());
  EXPECT_FALSE(cloth.node().activeSelf());
  for (const Ref<ObjectHighlighter>& h : b.sim().DirtHighligters1) EXPECT_FALSE(h->pulsing());

  Node& tape2 = *b.sim().MeasureTape2;
  ASSERT_TRUE(b.Until([&] { return tape2.activeSelf(); }, 60));
  EXPECT_TRUE(b.sim().PointerArrow->activeSelf()) << "the arrow stays for both readings";
  EXPECT_FALSE(b.sim().measureTape->activeSelf());
  // Gives the second tape time to grow to its final size, which differs between x and z.
  b.Seconds(1.6);
  EXPECT_NEAR(tape2.localScale().x, 2.5f, 1e-3);
  EXPECT_NEAR(tape2.localScale().z, 2.3f, 1e-3);
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }, 60)) << "the measuring ends the step";
  EXPECT_FALSE(tape2.activeSelf());
  EXPECT_FALSE(b.sim().PointerArrow->activeSelf());
}

TEST(ReactorModule14, TheDeviceSnapCompletesInTheSameCallWithItsOneColliderOff) {
  Module14Bench b(3);
  InteractableEventSync& device = *b.sim().InletDeviceInteractable;
  SnapZone& zone = *b.At("Device/Zone").GetComponent<SnapZone>();
  ASSERT_TRUE(b.Until([&] { return device.node().activeSelf(); }));
  EXPECT_FALSE(device.interactable->isGrabbable) << "shown with grab off";
  // Waits for both conditions together, since the zone and the grab need not be switched on in the
  // same frame.
  ASSERT_TRUE(b.Until([&] { return zone.node().activeSelf() && device.interactable->isGrabbable; }));
  EXPECT_TRUE(b.sim().InletDeviceHighlighter->pulsing());
  // Counted before the snap, so that the zero expected afterwards means a collider was really
  // switched off.
  EXPECT_EQ(EnabledColliders(device.node()), 1) << "the device has one collider";
  b.TakeEffect();
  b.Grab(device);
  b.Grab(device);
  EXPECT_EQ(b.TakeEffect(), b.sim().grabbed_sfx.tryGet()) << "every grab before the snap sounds";

  // No time is run between the snap and the checks that follow, so whatever they expect must
  // happen inside this call.
  zone.Snap();
  EXPECT_EQ(b.internal(), 1) << "no wait before the completion";
  EXPECT_EQ(EnabledColliders(device.node()), 0);
  EXPECT_FALSE(device.interactable->isGrabbable);
  EXPECT_FALSE(b.sim().InletDeviceHighlighter->node().activeSelf());
  EXPECT_FALSE(b.sim().InletDeviceObjHighlighter->pulsing());
  EXPECT_FALSE(b.reminding());
  b.Grab(device);
  // Compared with the grab sound rather than with null: the channel was last emptied before the
  // snap, so it may hold another clip by now.
  EXPECT_NE(b.TakeEffect(), b.sim().grabbed_sfx.tryGet()) << "the grab sound went with the snap";
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; }, 30));
  EXPECT_TRUE(zone.isSnapped()) << "the device stays in the nozzle";
}

TEST(ReactorModule14, TheThreeGasketPiecesComeDownOntoTheFlangeFace) {
  Module14Bench b(4);
  // Nothing is grabbed or snapped here; the step has to play through to its end by itself, and the
  // pieces are inspected once it has.
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; }));
  const VandryReactor_Module14& s = b.sim();
  for (const ObjectHighlighter* piece :
       {&*s.GasketObjHighligter1, &*s.GasketObjHighligter2, &*s.GasketObjHighligter3}) {
    // The height comes from the step's own constant, so the test follows if that is changed.
    EXPECT_NEAR(piece->node().position().y, M14_S3_Gasket_Flange_Face::kGasketHeight, 1e-4);
    EXPECT_EQ(piece->node().localScale(), Vec3(1));
    EXPECT_FALSE(piece->pulsing());
  }
  for (const ObjectHighlighter* place : {&*s.GasketHighligter1, &*s.GasketHighligter2, &*s.GasketHighligter3})
    EXPECT_FALSE(place->node().activeSelf());
  EXPECT_TRUE(s.GasketDirt->activeSelf());
}

TEST(ReactorModule14, TheGasketWipeKeepsTheGrabSoundAndTheModuleRestsOnTheCompletionScreen) {
  Module14Bench b(5);
  InteractableEventSync& cloth = *b.sim().cleaningCloth2;
  Node& handler = *b.sim().dirtHandler2;
  ASSERT_TRUE(b.Until([&] { return cloth.node().GetComponent<Interactable>()->isGrabbable; }));
  EXPECT_TRUE(handler.activeSelf()) << "the wiping area comes with the cloth";
  EXPECT_TRUE(b.sim().progressCircle2->activeSelf());
  ExpectDirtOf(b.sim().DirtHighligters2);  // the gasket's dust, not the clean nozzle's
  b.Grab(cloth);
  EXPECT_EQ(b.internal(), 1);
  b.TakeEffect();
  b.Grab(cloth);
  // Unlike the first cloth, whose second grab is silent, this one keeps its sound listener while
  // the one that advances the step acts once.
  EXPECT_EQ(b.TakeEffect(), b.sim().grabbed_sfx.tryGet()) << "a later grab still sounds";
  EXPECT_EQ(b.internal(), 1) << "and does nothing else";

  for (const Ref<Node>& plane : b.sim().GasketDirtPlanes) EXPECT_TRUE(plane->activeSelf());
  // By the end of this wait the step listens for the end of wiping, so the call below moves
  // internal() to 2 at once. The dirt list is checked again to show that the wait has not changed
  // it.
  b.Seconds(1.1);
  ExpectDirtOf(b.sim().DirtHighligters2);
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(handler.activeSelf());
  for (const Ref<ObjectHighlighter>& h : b.sim().DirtHighligters2) EXPECT_TRUE(h->pulsing()) << "left pulsing";
  // Repeats the finished wipe: a listener left in place would push internal() past 2.
  handler.GetComponent<SurfaceCleaner>()->CleaningDoneRPC({});
  EXPECT_EQ(b.internal(), 2) << "a late end of wiping does nothing";

  // The 5 and 2 match the step this bench started from and the internal() value just checked.
  b.RestsOnTheCompletionScreen(*b.sim().PersistentMenu, 5, 2);
}

}  // namespace
}  // namespace mw::test
