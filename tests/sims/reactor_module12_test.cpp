// Reactor module 12 on its own, solo, as the menu makes it in the reactor: the introduction heard
// after the teleport, the beams counted once per zone, the hung panels seated by their parent's
// move, the securing motions ending where the parts belong, and the clean-up resting on the
// completion screen.
#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module12/module12.h"

namespace mw::test {
namespace {

struct Module12Bench : SimBench {
  // The module from the step `from` on (0: from its start).
  explicit Module12Bench(int from = 0) : SimBench("reactor", "reactor_module12", "ReactorModule12", from) {}
  VandryReactor_Module12& sim() { return SimAs<VandryReactor_Module12>(); }
  const AudioClip* voice() { return sim().audioManager->audioSource->clip.tryGet(); }
};

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

TEST(ReactorModule12, TheIntroductionIsSpokenAfterTheTeleportLineNotOverIt) {
  Module12Bench b;
  ASSERT_EQ(b.step(), 1) << "the solo start ends at once";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  const AudioClip* teleport = b.sim().teleport_vo.tryGet();
  ASSERT_NE(teleport, nullptr);
  EXPECT_EQ(b.voice(), teleport);
  EXPECT_LE(teleport->length(), 2.0) << "the teleport line is short";
  b.Seconds(teleport->length() * 1.2 + 0.2);
  EXPECT_EQ(b.voice(), b.sim().m12().Standard_Vesk_Tray_VO1.tryGet()) << "the introduction follows it";
  EXPECT_LT(std::abs(b.sim().teleporter->rigNode()->position().y - 22.445f), 0.05f) << "on the walk boards";
  // The menu comes up to the tray by its position; it keeps the turn it had in the lobby.
  ASSERT_NE(b.sim().SafetyGuidelineMenu.tryGet(), nullptr);
  const Node& menu = *b.sim().SafetyGuidelineMenu.tryGet();
  ExpectNear(menu.position(), b.At("Spots/MenuTray").position(), "the menu at the tray");
  const Quat lobby = b.At("Spots/MenuLobby").rotation();
  EXPECT_GT(std::abs(glm::dot(menu.rotation(), lobby)), 0.9999f) << "the menu turned as in the lobby";
}

TEST(ReactorModule12, EachBeamZoneCountsOnceAndShowsItsInstalledBeam) {
  Module12Bench b(2);
  ASSERT_TRUE(b.Offered("Tray/MainBeam0") && b.Offered("Tray/MainBeam1"));
  EXPECT_TRUE(b.sim().audioManager->reminderPlaying);
  auto& zone1 = *b.At("Tray/MainBeam1/Zone").GetComponent<SnapZoneSync>();
  b.Zone("Tray/MainBeam1").Snap();
  zone1.Snapped.RaiseMirrored(Ref<Node>(&b.At("Tray/MainBeam1/Part")));  // a late copy from a peer
  b.Seconds(0.5);
  EXPECT_EQ(b.internal(), 0) << "one zone alone does not finish the beams";
  EXPECT_FALSE(b.sim().audioManager->reminderPlaying);
  EXPECT_TRUE(b.At("Tray/InstalledBeam1").activeSelf());
  EXPECT_FALSE(b.At("Tray/MainBeam1/Part").activeSelf());
  EXPECT_FALSE(b.At("Tray/MainBeam1/Zone/Ghost").activeSelf());
  b.Zone("Tray/MainBeam0").Snap();
  EXPECT_EQ(b.internal(), 1) << "the second zone completes the round on the spot";
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }));
  ExpectNear(b.At("Tray/ClosingPlates").position(), Vec3(0, 22.403f, 0), "the closing plates sit on the flanges");
  ExpectNear(b.At("Tray/TapeGasket").position(), Vec3(0, 22.397f, 0), "the tape gasket on the ring");
}

TEST(ReactorModule12, HungPanelsAndTheirGasketsComeDownOntoTheirSeats) {
  Module12Bench b(3);
  Node& panel = b.At("VeskPanels/PanelM1");
  Node& gasket = b.At("PrecutGaskets/Gasket1");
  const Vec3 seat = panel.position(), gasketSeat = gasket.position();
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; }));
  ExpectNear(panel.position(), seat + Vec3(0, 1.35f, 0), "hung 1.35 up");
  ExpectNear(gasket.position(), gasketSeat + Vec3(0, 1.35f, 0), "the gasket on its seam");
  ASSERT_TRUE(b.Offered("Tray/Outer0") && b.Offered("Tray/Outer1"));
  b.Zone("Tray/Outer0").Snap();
  b.Zone("Tray/Outer1").Snap();
  EXPECT_FALSE(b.Part("Tray/Outer0").enabled()) << "a placed panel cannot be taken out again";
  ASSERT_TRUE(b.Until([&] { return b.internal() == 3; }));
  ExpectNear(panel.position(), seat, "the panel is seated in the tray");
  ExpectNear(gasket.position(), gasketSeat, "and its gasket with it");
  ExpectNear(b.At("Tray/AutoOuter/PanelL0").position(), Vec3(-1.215f, 22.411f, -1.365f), "the other outer panels");
}

TEST(ReactorModule12, SecuringPartsEndWhereTheyBelongAndTheRingComesBackSquare) {
  Module12Bench b(5);
  const Vec3 wedge = b.At("Securing/AutoWedges/Wedge0").position();
  const Vec3 beamKey = b.At("Securing/AutoBeamKeysMinus/Key1").position();
  const char* rounds[] = {"Wedge", "PanelKey", "BeamKey", "RingKey"};
  for (int r = 0; r < 4; ++r) {
    const std::string a = std::string("Securing/") + rounds[r] + "0", c = std::string("Securing/") + rounds[r] + "1";
    ASSERT_TRUE(b.Offered(a) && b.Offered(c)) << rounds[r];
    b.Zone(c).Snap();
    b.Zone(a).Snap();
    EXPECT_TRUE(b.Part(a).isGrabbable) << "a placed part keeps its grab";
    EXPECT_EQ(b.internal(), 2 * r + 1) << rounds[r];
  }
  ExpectNear(b.At("Securing/AutoWedges/Wedge0").position(), wedge, "the wedge stay is home");
  ExpectNear(b.At("Securing/AutoBeamKeysMinus/Key1").position(), beamKey, "the beam key is home");
  ASSERT_TRUE(b.Until([&] { return b.step() == 6; }));
  Node& ring = b.At("Securing/AutoRingKeys");
  EXPECT_LT(Angle(ring.localRotation(), Quat(1, 0, 0, 0)), 0.01f) << "the ring's keys turned back in";
  EXPECT_EQ(b.At("Securing/AutoRingKeys/Key3").localScale(), Vec3(1));
  EXPECT_TRUE(b.Until([&] { return std::abs(b.sim().teleporter->rigNode()->position().y - 22.445f) < 0.05f; }, 5))
      << "back on the boards for the clean-up";
}

// On the scaffold deck under the tray the crew stand on its floor with their heads clear of the
// beams' undersides (so that their eyes see across under them), and the ring's keys wait on the
// bench between knee and shoulder. The deck is reached by position only: the trainer comes down
// still facing along the tray to the ladder's side, as the beams' keys were watched going in, and
// has both keys on the bench ahead.
TEST(ReactorModule12, TheCrewUnderTheTrayStandsClearOfTheBeamsWithTheKeysAtHand) {
  Module12Bench b;
  const float beams = std::min(Drawn(b.At("Tray/InstalledBeam0")).min.y, Drawn(b.At("Tray/InstalledBeam1")).min.y);
  Node& floor = b.Object("Environment/Surfaces11/Below/Floor");
  const float deck = floor.position().y + 0.5f * floor.GetComponent<CollisionBox>()->size.y;
  for (const char* spot : {"Spots/TrainerDeck", "Spots/TraineeDeck0", "Spots/TraineeDeck1", "Spots/TraineeDeck2"}) {
    const float feet = b.At(spot).position().y;
    EXPECT_NEAR(feet, deck, 0.01f) << spot << " is not on the deck";
    EXPECT_LT(feet + 1.85f, beams) << spot << ": a head there is in the beams";
  }
  constexpr float kFromTheBoards = -45;  // degrees: the heading brought down from the boards
  const Vec3 trainer = b.At("Spots/TrainerDeck").position();
  for (const char* key : {"Securing/RingKey0/Part", "Securing/RingKey1/Part"}) {
    const Vec3 at = b.At(key).position();
    const float up = at.y - deck;
    EXPECT_GE(up, 0.5f) << key << " lies below the knee";
    EXPECT_LE(up, 1.45f) << key << " waits above the shoulder";
    const float bearing = glm::degrees(std::atan2(at.x - trainer.x, at.z - trainer.z));
    EXPECT_LT(std::abs(std::remainder(bearing - kFromTheBoards, 360.0f)), 35.0f)
        << key << " is out of the view the trainer comes down to the deck with";
  }
}

// A ring key let go of over the other key's place, from the deck below, falls; it comes back to
// the bench it was taken from, to be taken again, instead of lying far down the vessel.
TEST(ReactorModule12, ARingKeyLetGoOfShortOfItsPlaceGoesBackToTheBench) {
  Module12Bench b(5);
  const char* rounds[] = {"Wedge", "PanelKey", "BeamKey"};
  for (const char* r : rounds) {
    const std::string a = std::string("Securing/") + r + "0", c = std::string("Securing/") + r + "1";
    ASSERT_TRUE(b.Offered(a) && b.Offered(c)) << r;
    b.Zone(a).Snap();
    b.Zone(c).Snap();
  }
  ASSERT_TRUE(b.Offered("Securing/RingKey0") && b.Offered("Securing/RingKey1"));
  b.Seconds(3);  // grown in
  Node& stray = b.Part("Securing/RingKey1").node();
  const Vec3 waited = stray.position();
  Body* body = stray.GetComponent<Body>();
  ASSERT_TRUE(body);
  body->SetKinematic(false);
  body->SetGravity(true);
  stray.SetPosition(b.At("Securing/RingKey0/Zone").position() + Vec3(0, 0.05f, 0));
  EXPECT_TRUE(b.Until([&] { return glm::length(stray.position() - waited) < 0.01f; }, 8))
      << "lies at (" << stray.position().x << ", " << stray.position().y << ", " << stray.position().z << ")";
  b.Seconds(2);
  EXPECT_LT(glm::length(stray.position() - waited), 0.01f) << "does not stay on the bench";
  EXPECT_TRUE(b.Part("Securing/RingKey1").isGrabbable);
  EXPECT_EQ(b.internal(), 6);
}

TEST(ReactorModule12, TheCleanUpRestsOnTheCompletionScreen) {
  Module12Bench b(6);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  ASSERT_TRUE(b.Until([&] { return cloth.node().GetComponent<ObjectHighlighter>()->pulsing(); }));
  EXPECT_TRUE(cloth.interactable->isGrabbable);
  cloth.Grabbed.RaiseMirrored(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 1);
  EXPECT_TRUE(b.At("DirtHandler").activeSelf());
  ASSERT_EQ(SurfaceCleaner::dirtMat().size(), 2u) << "the two grit patches are the cleaner's";
  b.At("DirtHandler").GetComponent<SurfaceCleaner>()->Cleaned.RaiseMirrored();
  b.Frames(2);
  EXPECT_EQ(b.internal(), 2);
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(b.At("DirtHandler").activeSelf());
  b.Seconds(40);
  EXPECT_EQ(b.step(), 6) << "the module rests on its last internal step";
  EXPECT_EQ(b.internal(), 2);
  EXPECT_TRUE(b.At("PersistentMenu/CompletionPanel").activeSelf());
}

}  // namespace
}  // namespace mw::test
