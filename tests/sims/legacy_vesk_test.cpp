// The Vesk tray's steps on the combined reactor sim, solo, as the menu makes them: each step is
// entered directly, and its stages are driven by the events the interaction layer raises (a
// snap, a repeated or mirrored snap, the end of a blend-shape run, the end of a wipe).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/step_manager.h"
#include "engine/animation/animator.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/ui/canvas.h"
#include "engine/xr/desktop_input.h"
#include "interaction/hands.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/legacy/vesk_steps.h"

namespace mw::test {
namespace {

struct VeskBench : SimBench {
  // Starts the list at `first` (0 is the start step).
  explicit VeskBench(int first) : SimBench("legacy-tours", "reactor_legacy_vesk", "VeskTray", first) {}
  VandryReactor_Sim& sim() { return SimAs<VandryReactor_Sim>(); }
  // The zone reports its part in place, as the snap zone's mirroring does on every device.
  void Snap(const std::vector<Ref<SnapZoneSync>>& zones, size_t i,
            const std::vector<Ref<InteractableEventSync>>& parts) {
    zones[i]->Snapped.Raise(Ref<Node>(&parts[i]->node()));
  }
  static bool Grabbable(const Ref<InteractableEventSync>& p) {
    Interactable* i = p->node().GetComponent<Interactable>();
    return i && i->isGrabbable;
  }
  // Shown, grab on and glowing: the part is there to be taken.
  static bool Offered(const Ref<InteractableEventSync>& p, const ObjectHighlighter* glow) {
    return p->node().activeInHierarchy() && Grabbable(p) && glow && glow->pulsing();
  }
  static bool ColliderOn(Node& n) {
    Collider* c = n.GetComponentInChildren<Collider>(true);
    return c && c->enabled();
  }
  int Logged(std::string_view line) { return w.log().Count(line); }
  // Both main beams laid, and the side panels offered with their voice heard out.
  bool AtTheSidePanels() {
    VandryReactor_Sim& s = sim();
    if (!Until([&] { return Offered(s.Interactable_MainBeams[1], s.OH_MainBeam2.tryGet()); })) return false;
    for (const char* beam : {"Tray/MainBeam0", "Tray/MainBeam1"}) Zone(beam).Snap();
    if (!Until([&] { return step() == 4 && internal() == VT_Step3::InternalStepTwo; }, 400)) return false;
    Seconds(3);
    return true;
  }
  // Once the second of a securing group is offered, both are put in their places.
  bool Secure(const std::vector<Ref<InteractableEventSync>>& parts, const std::vector<Ref<SnapZoneSync>>& zones,
              const ObjectHighlighter* glow) {
    if (!Until([&] { return Offered(parts[1], glow); })) return false;
    Snap(zones, 0, parts);
    Snap(zones, 1, parts);
    return true;
  }
  // The wedge stays and the keys between and along the panels in, and the ring keys offered and
  // grown in, for the crew under the tray.
  bool AtTheRingKeys() {
    VandryReactor_Sim& s = sim();
    if (!Secure(s.Interactable_WedgeStay, s.SnapZone_WedgeStay, s.OH_WedgeStaay2.tryGet()) ||
        !Secure(s.Interactable_SplitKeys_BetweenVeskPanels, s.SnapZone_SplitKeys_BetweenVeskPanels,
                s.OH_SplitKeys_BetweenVeskPanels[1].tryGet()) ||
        !Secure(s.Interactable_SplitKeys_AlongVeskPanels, s.SnapZone_SplitKeys_AlongVeskPanels,
                s.OH_SplitKeys_AlongVeskPanels[1].tryGet()))
      return false;
    const auto& keys = s.Interactable_SplitKeys_AtSupportRing;
    if (!Until([&] { return Offered(keys[1], s.OH_SplitKeys_AtSupportRing[1].tryGet()); })) return false;
    Seconds(3);  // grown in
    return true;
  }
};

TEST(LegacyVeskTray, TheSafetyChecklistIsTheFiveItemsInOneLineEach) {
  const std::string t = VeskSafetyChecklist();
  EXPECT_EQ(t.size(), 485u);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 4);
  EXPECT_NE(t.front(), '\n');
  EXPECT_NE(t.back(), '\n');
  EXPECT_EQ(
      t.rfind("<line-height=150%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=150%>\n2.", 0),
      0u);
}

// Beam 2 before beam 1, the first placement repeated (a mirrored copy): the stage ends on the
// second beam, once; the closing plates end only after their second blend-shape run.
TEST(LegacyVeskTray, MainBeamsInEitherOrderEndTheStageOnceAndThePlatesWaitForTheirSecondRun) {
  VeskBench b(2);
  VandryReactor_Sim& s = b.sim();
  ASSERT_EQ(b.step(), 2);
  ASSERT_TRUE(b.Until([&] { return b.Offered(s.Interactable_MainBeams[0], s.OH_MainBeam1.tryGet()); }));
  b.Snap(s.SnapZone_MainBeams, 1, s.Interactable_MainBeams);
  b.Snap(s.SnapZone_MainBeams, 1, s.Interactable_MainBeams);
  EXPECT_EQ(b.internal(), VT_Step1::InternalStepOne) << "one beam waits for the other";
  EXPECT_FALSE(b.Grabbable(s.Interactable_MainBeams[1]));
  EXPECT_FALSE(s.OH_MainBeam2->pulsing());
  b.Seconds(5);
  EXPECT_EQ(b.internal(), VT_Step1::InternalStepOne) << "no timeout";
  b.Snap(s.SnapZone_MainBeams, 0, s.Interactable_MainBeams);
  ASSERT_EQ(b.internal(), VT_Step1::InternalStepTwo);
  b.Snap(s.SnapZone_MainBeams, 0, s.Interactable_MainBeams);
  EXPECT_EQ(b.internal(), VT_Step1::InternalStepTwo);
  EXPECT_FALSE(VeskBench::ColliderOn(s.Interactable_MainBeams[0]->node()));

  // The plates' first run ends before anyone listens; the chime and the stage wait for the second.
  ASSERT_TRUE(b.Until([&] { return s.OH_ClosingPlates->pulsing(); }));
  BlendShapeSet& plates = *s.SM_Vesk_ClosingGates;
  ASSERT_TRUE(b.Until([&] { return plates.GetWeight(1) == 0; }, 3));
  EXPECT_EQ(b.internal(), VT_Step1::InternalStepTwo);
  ASSERT_TRUE(b.Until([&] { return b.internal() == VT_Step1::InternalStepThree; }, 5));
  EXPECT_EQ(plates.GetWeight(0), 0);
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }));
}

// Each group ends on its second part in either order; the wedge stays wait at the hip straight
// over their places. A wedge stay goes dead (grab and every
// collider off) at its snap; a split key keeps its colliders until its group is done.
TEST(LegacyVeskTray, SecuringGroupsEndOnTheirSecondPartAndTheScaffoldGoesDownBeforeTheRingKeys) {
  VeskBench b(5);
  VandryReactor_Sim& s = b.sim();
  ASSERT_EQ(b.step(), 5);
  // The wedge stays hang at the hip straight over their places, so that each is taken standing
  // and let straight down into its place.
  const float floor = b.At("Spots/TrainerTray").position().y;
  auto overTheirPlaces = [&](const std::vector<Ref<InteractableEventSync>>& parts,
                             const std::vector<Ref<SnapZoneSync>>& zones) {
    for (size_t i = 0; i < 2; ++i) {
      const Vec3 part = parts[i]->node().position(), place = zones[i]->node().position();
      const std::string what = parts[i]->node().parent()->name();
      EXPECT_LT(glm::length(Vec2(part.x - place.x, part.z - place.z)), 0.01f) << what << " is not over its place";
      EXPECT_GE(part.y - floor, 0.5f) << what << " lies below the knee";
      EXPECT_LE(part.y - floor, 1.45f) << what << " hangs above the shoulder";
    }
  };
  ASSERT_TRUE(b.Until([&] { return b.Offered(s.Interactable_WedgeStay[1], s.OH_WedgeStaay2.tryGet()); }));
  overTheirPlaces(s.Interactable_WedgeStay, s.SnapZone_WedgeStay);
  b.Snap(s.SnapZone_WedgeStay, 1, s.Interactable_WedgeStay);
  EXPECT_FALSE(VeskBench::ColliderOn(s.Interactable_WedgeStay[1]->node()));
  EXPECT_FALSE(VeskBench::ColliderOn(s.SnapZone_WedgeStay[1]->node()));
  b.Snap(s.SnapZone_WedgeStay, 1, s.Interactable_WedgeStay);
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepOne);
  b.Snap(s.SnapZone_WedgeStay, 0, s.Interactable_WedgeStay);
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepTwo);
  EXPECT_EQ(b.Logged("Snapped wedge1"), 1);

  // The rest of the wedge stays come down to the world origin.
  ASSERT_TRUE(b.Until([&] { return b.internal() == VT_Step4::InternalStepThree; }));
  EXPECT_NEAR(s.GO_WedgeStayAll->position().y, 0, 1e-4f);

  ASSERT_TRUE(b.Until([&] {
    return b.Offered(s.Interactable_SplitKeys_BetweenVeskPanels[0], s.OH_SplitKeys_BetweenVeskPanels[0].tryGet());
  }));
  b.Snap(s.SnapZone_SplitKeys_BetweenVeskPanels, 0, s.Interactable_SplitKeys_BetweenVeskPanels);
  EXPECT_FALSE(b.Grabbable(s.Interactable_SplitKeys_BetweenVeskPanels[0]));
  EXPECT_TRUE(VeskBench::ColliderOn(s.Interactable_SplitKeys_BetweenVeskPanels[0]->node()));
  b.Snap(s.SnapZone_SplitKeys_BetweenVeskPanels, 1, s.Interactable_SplitKeys_BetweenVeskPanels);
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepFour);
  EXPECT_FALSE(VeskBench::ColliderOn(s.Interactable_SplitKeys_BetweenVeskPanels[0]->node()));

  ASSERT_TRUE(b.Until([&] {
    return b.Offered(s.Interactable_SplitKeys_AlongVeskPanels[1], s.OH_SplitKeys_AlongVeskPanels[1].tryGet());
  }));
  b.Snap(s.SnapZone_SplitKeys_AlongVeskPanels, 1, s.Interactable_SplitKeys_AlongVeskPanels);
  b.Snap(s.SnapZone_SplitKeys_AlongVeskPanels, 0, s.Interactable_SplitKeys_AlongVeskPanels);
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepFive);

  // The scaffold goes down a metre and the floors change before the crew is taken under the tray.
  ASSERT_TRUE(b.Until(
      [&] { return b.Offered(s.Interactable_SplitKeys_AtSupportRing[0], s.OH_SplitKeys_AtSupportRing[0].tryGet()); }));
  EXPECT_NEAR(s.GO_Scaffold->localPosition().y, -1, 1e-5f);
  EXPECT_TRUE(s.SurfaceColliderTwo->activeSelf());
  EXPECT_FALSE(s.SurfaceColliderOne->activeSelf());
  b.Snap(s.SnapZone_SplitKeys_AtSupportRing, 0, s.Interactable_SplitKeys_AtSupportRing);
  b.Snap(s.SnapZone_SplitKeys_AtSupportRing, 1, s.Interactable_SplitKeys_AtSupportRing);
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepSix);
  ASSERT_TRUE(b.Until([&] { return b.step() == 6; }));
}

// A ring key let go of over the other key's place, from the deck below, falls; it comes back to
// the bench it was taken from, to be taken again, instead of lying at the wall or down the vessel.
TEST(LegacyVeskTray, ARingKeyLetGoOfShortOfItsPlaceGoesBackToTheBench) {
  VeskBench b(5);
  VandryReactor_Sim& s = b.sim();
  ASSERT_TRUE(b.AtTheRingKeys());
  const auto& keys = s.Interactable_SplitKeys_AtSupportRing;
  Node& stray = keys[1]->node();
  const Vec3 waited = stray.position();
  Body* body = stray.GetComponent<Body>();
  ASSERT_TRUE(body);
  body->SetKinematic(false);
  body->SetGravity(true);
  stray.SetPosition(s.SnapZone_SplitKeys_AtSupportRing[0]->node().position() + Vec3(0, 0.05f, 0));
  EXPECT_TRUE(b.Until([&] { return glm::length(stray.position() - waited) < 0.01f; }, 8))
      << "lies at (" << stray.position().x << ", " << stray.position().y << ", " << stray.position().z << ")";
  b.Seconds(2);
  EXPECT_LT(glm::length(stray.position() - waited), 0.01f) << "does not stay on the bench";
  EXPECT_TRUE(VeskBench::Grabbable(keys[1]));
  EXPECT_EQ(b.internal(), VT_Step4::InternalStepFive);
}

// From the deck a ring key is carried up to its place under the ring: the hand stops at the
// underside of the place, the key hanging from it. Let go of there, or a little low of it toward
// the tray's middle, it goes into its place.
TEST(LegacyVeskTray, ARingKeyLetGoOfJustUnderItsPlaceGoesIn) {
  const struct {
    const char* what;
    float below, in;  // under the place, and toward the tray's axis
  } releases[] = {
      {"its top against the underside of its place", 0.135f, 0},
      {"a little low, toward the tray's middle", 0.15f, 0.06f},
  };
  for (const auto& r : releases) {
    VeskBench b(5);
    VandryReactor_Sim& s = b.sim();
    ASSERT_TRUE(b.AtTheRingKeys());
    const auto& keys = s.Interactable_SplitKeys_AtSupportRing;
    for (size_t i = 0; i < 2; ++i) {
      Node& key = keys[i]->node();
      const Vec3 place = s.SnapZone_SplitKeys_AtSupportRing[i]->node().position();
      const Vec3 in = glm::normalize(Vec3(-place.x, 0, -place.z));
      Body* body = key.GetComponent<Body>();
      ASSERT_TRUE(body);
      body->SetKinematic(false);
      body->SetGravity(true);
      key.SetPosition(place - Vec3(0, r.below, 0) + in * r.in);
      b.Frames(2);
      key.GetComponent<Interactable>()->Ungrabbed.Raise(Ref<Interactor>());
      b.Seconds(1);
      EXPECT_LT(glm::length(key.position() - place), 0.01f)
          << r.what << ": key " << i << " lies at (" << key.position().x << ", " << key.position().y << ", "
          << key.position().z << ")";
    }
    EXPECT_EQ(b.internal(), VT_Step4::InternalStepSix) << r.what;
  }
}

// A main beam let down out of sight under its walk board goes into its seat when it is let go:
// a little low, toward the middle bay or out under the side panel's edge; it does not fall down
// the vessel and go back to its trestles.
TEST(LegacyVeskTray, AMainBeamLetGoUnderItsWalkBoardGoesIntoItsSeat) {
  const struct {
    const char* what;
    Vec3 from;  // from the seat
  } releases[] = {
      {"on its seat", {0, -0.1f, 0}},
      {"a quarter metre low", {0, -0.25f, 0.3f}},
      {"toward the middle bay", {0.3f, 0, -0.4f}},
      {"out under the side panel's edge", {-0.35f, -0.05f, 0}},
  };
  for (const auto& r : releases) {
    VeskBench b(2);
    VandryReactor_Sim& s = b.sim();
    ASSERT_TRUE(b.Until([&] { return b.Offered(s.Interactable_MainBeams[0], s.OH_MainBeam1.tryGet()); }));
    Node& beam = s.Interactable_MainBeams[0]->node();
    const Vec3 seat = s.SnapZone_MainBeams[0]->node().position();
    Body* body = beam.GetComponent<Body>();
    ASSERT_TRUE(body);
    // Carried there and let go of: it falls as it will unless its seat takes it.
    body->SetKinematic(false);
    body->SetGravity(true);
    beam.SetPosition(seat + r.from);
    b.Frames(2);
    beam.GetComponent<Interactable>()->Ungrabbed.Raise(Ref<Interactor>());
    b.Seconds(3);
    EXPECT_LT(glm::length(beam.position() - seat), 0.01f) << r.what << ": lies at (" << beam.position().x << ", "
                                                          << beam.position().y << ", " << beam.position().z << ")";
    EXPECT_FALSE(s.OH_MainBeam1->pulsing()) << r.what;
  }
}

SurfaceLook LookIn(Node& n) { return LookOf(*n.GetComponentInChildren<Renderer>(false)->material()); }

// The split keys along the beams go into the beams under the walk boards: the boards leave each
// key's place open, so that its outline is seen from where the crew stands on them, and the key
// let down into it rather than into a board.
TEST(LegacyVeskTray, TheKeysAlongTheBeamsHaveTheirPlacesInSightOfTheWalkBoards) {
  VeskBench b(5);
  VandryReactor_Sim& s = b.sim();
  // The wedge stays and the keys between the panels, in.
  ASSERT_TRUE(b.Until([&] { return b.Offered(s.Interactable_WedgeStay[1], s.OH_WedgeStaay2.tryGet()); }));
  for (size_t i : {0, 1}) b.Snap(s.SnapZone_WedgeStay, i, s.Interactable_WedgeStay);
  ASSERT_TRUE(b.Until([&] {
    return b.Offered(s.Interactable_SplitKeys_BetweenVeskPanels[1], s.OH_SplitKeys_BetweenVeskPanels[1].tryGet());
  }));
  for (size_t i : {0, 1}) b.Snap(s.SnapZone_SplitKeys_BetweenVeskPanels, i, s.Interactable_SplitKeys_BetweenVeskPanels);
  ASSERT_TRUE(b.Until([&] {
    return b.Offered(s.Interactable_SplitKeys_AlongVeskPanels[1], s.OH_SplitKeys_AlongVeskPanels[1].tryGet());
  }));
  std::vector<DrawnBox> boards;
  for (Node* board : b.At("WalkBoards").children()) boards.push_back(Drawn(*board));
  ASSERT_FALSE(boards.empty());
  for (const char* key : {"Securing/BeamKey0", "Securing/BeamKey1"}) {
    Node& ghost = b.At(std::string(key) + "/Zone/Ghost");
    ASSERT_TRUE(ghost.activeInHierarchy()) << key;
    const DrawnBox place = Drawn(ghost);
    const Vec3 middle = (place.min + place.max) * 0.5f;
    for (const char* spot : {"Spots/TraineeTray0", "Spots/TraineeTray1", "Spots/TraineeTray2", "Spots/TrainerTray"}) {
      const Vec3 eye = b.At(spot).position() + Vec3(0, 1.7f, 0);
      for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_FALSE(Crosses(boards[i], eye, middle)) << "from " << spot << " a walk board covers the place of " << key;
    }
  }
}

// On the scaffold deck under the tray, once it is lowered, the crew stand on its floor with their
// heads clear of the beams' undersides, the ring's keys wait between knee and shoulder, and the
// places the keys go to under the ring are in sight past the beams: both from where one alone is
// put, at least one from each trainee's spot.
TEST(LegacyVeskTray, UnderTheTrayTheCrewSeesTheRingKeysPlacesPastTheBeams) {
  VeskBench b(5);
  std::vector<DrawnBox> beams;
  for (const char* beam : {"Tray/MainBeam0/Zone/Ghost", "Tray/MainBeam1/Zone/Ghost"})
    beams.push_back(Drawn(b.At(beam)));
  Node& floor = b.At("ScaffoldDeckFloor");
  const float deck = floor.position().y + 0.5f * floor.GetComponent<CollisionBox>()->size.y;
  std::vector<Vec3> places;
  for (const char* key : {"Securing/RingKey0", "Securing/RingKey1"}) {
    places.push_back(Drawn(b.At(std::string(key) + "/Zone/Ghost")).mid());
    const float up = b.At(std::string(key) + "/Part").position().y - deck;
    EXPECT_GE(up, 0.5f) << key << " lies below the knee";
    EXPECT_LE(up, 1.45f) << key << " waits above the shoulder";
  }
  for (const char* spot : {"Spots/TrainerDeck", "Spots/TraineeDeck0", "Spots/TraineeDeck1", "Spots/TraineeDeck2"}) {
    const Vec3 feet = b.At(spot).position();
    EXPECT_NEAR(feet.y, deck, 0.01f) << spot << " is not on the deck";
    for (const DrawnBox& beam : beams) EXPECT_LT(feet.y + 1.85f, beam.min.y) << spot << ": a head there is in a beam";
    const Vec3 eye = feet + Vec3(0, 1.7f, 0);
    int seen = 0;
    for (const Vec3& place : places) seen += !Crosses(beams[0], eye, place) && !Crosses(beams[1], eye, place);
    EXPECT_GE(seen, std::string(spot) == "Spots/TrainerDeck" ? 2 : 1)
        << "from " << spot << " a beam hides the keys' places";
  }
  // Each place is within a standing reach of a trainee's spot, its underside in sight, so that in a
  // session a key goes in without a step from where the crew is put.
  for (size_t i = 0; i < places.size(); ++i) {
    const Vec3 underside = places[i] - Vec3(0, 0.09f, 0);
    float nearest = 1e9f;
    for (const char* spot : {"Spots/TraineeDeck0", "Spots/TraineeDeck1", "Spots/TraineeDeck2"}) {
      const Vec3 eye = b.At(spot).position() + Vec3(0, 1.7f, 0);
      if (!Crosses(beams[0], eye, underside) && !Crosses(beams[1], eye, underside))
        nearest = std::min(nearest, glm::length(underside - eye));
    }
    EXPECT_LE(nearest, 1.0f) << "the place of ring key " << i << " is " << nearest << " m from the nearest crew's eyes";
  }
}

// When the crew is to take the two side panels, each reads as its steel (the placed panel's
// colour and shine, half see-through) and not as the green see-through ghost of its place;
// nothing hangs between a crew member's eyes and either panel; each hangs at the hip over the
// middle bay, clear of the crew and not under the menu; and each outline goes once its
// part is in, the beams' too, so that a placed part is not drawn green through its ghost.
TEST(LegacyVeskTray, TheSidePanelsWaitInSightAsSteelAndEachOutlineGoesOnceItsPartIsIn) {
  VeskBench b(2);
  VandryReactor_Sim& s = b.sim();
  ASSERT_TRUE(b.Until([&] { return b.Offered(s.Interactable_MainBeams[1], s.OH_MainBeam2.tryGet()); }));
  for (const char* beam : {"Tray/MainBeam0", "Tray/MainBeam1"}) {
    ASSERT_TRUE(b.At(std::string(beam) + "/Zone/Ghost").activeInHierarchy()) << beam;
    b.Zone(beam).Snap();
    EXPECT_FALSE(b.At(std::string(beam) + "/Zone/Ghost").activeInHierarchy()) << beam;
  }
  ASSERT_TRUE(b.Until([&] { return b.step() == 4 && b.internal() == VT_Step3::InternalStepTwo; }, 400));
  b.Seconds(3);  // the shown panels have grown to their size

  const SurfaceLook steel = LookOf(*s.Mat_VeskTray);
  const char* panels[] = {"Tray/Outer0", "Tray/Outer1"};
  for (const char* name : panels) {
    const SurfaceLook part = LookIn(b.Part(name).node()), ghost = LookIn(b.At(std::string(name) + "/Zone/Ghost"));
    ASSERT_TRUE(b.At(std::string(name) + "/Zone/Ghost").activeInHierarchy()) << name;
    ASSERT_GT(ghost.baseColor.g, ghost.baseColor.r + 0.3f) << "the ghost is green";
    EXPECT_GE(part.baseColor.a, ghost.baseColor.a + 0.15f) << name << " is as see-through as its ghost";
    EXPECT_LT(glm::length(Vec3(part.baseColor) - Vec3(steel.baseColor)), 0.05f) << name << " is not its steel's colour";
    EXPECT_NEAR(part.metallic, steel.metallic, 0.05f) << name << " does not shine as steel";
  }
  const DrawnBox hanging = Drawn(b.At("Tray/MiddleBay"));
  for (const char* spot : {"Spots/TraineeTray0", "Spots/TraineeTray1", "Spots/TraineeTray2", "Spots/TrainerTray"}) {
    const Vec3 eye = b.At(spot).position() + Vec3(0, 1.7f, 0);
    for (const char* name : panels) {
      const DrawnBox p = Drawn(b.Part(name).node());
      for (const Vec3& to :
           {(p.min + p.max) * 0.5f, p.min, p.max, Vec3(p.min.x, p.max.y, p.max.z), Vec3(p.max.x, p.max.y, p.min.z)})
        EXPECT_FALSE(Crosses(hanging, eye, to)) << "from " << spot << " the middle bay hangs in front of " << name;
    }
  }

  // Each hangs between knee and shoulder height of the crew on the walk boards, over the middle
  // bay and clear of everyone standing on the boards beside it, and not under the menu's boards:
  // it is taken from the walk board without going under the menu, which from there does not hide
  // its middle.
  const float floor = b.At("Spots/TrainerTray").position().y;
  Node& menu = *s.SafetyGuidelineMenu;  // where the introduction put it, over the tray
  menu.SetPosition(s.MenuPositionTwo->position());
  menu.SetRotation(s.MenuPositionTwo->rotation());
  std::vector<DrawnBox> boards;
  std::vector<std::pair<Vec3, Vec3>> feet;  // each board's two ends across the floor
  for (const char* board : {"ModulePanel", "SideIcons"}) {
    Node* n = menu.FindDeep(board);
    ASSERT_TRUE(n && n->GetComponent<Canvas>()) << board;
    const Vec2 size = n->GetComponent<Canvas>()->size * 0.5f;
    DrawnBox e;
    for (float x : {-size.x, size.x})
      for (float y : {-size.y, size.y}) {
        const Vec3 corner = n->position() + n->right() * x + n->up() * y;
        e.min = glm::min(e.min, corner);
        e.max = glm::max(e.max, corner);
      }
    boards.push_back(e);
    feet.emplace_back(n->position() - n->right() * size.x, n->position() + n->right() * size.x);
  }
  const std::pair<const char*, const char*> beside[] = {{"Tray/Outer0", "Spots/TraineeTray0"},
                                                        {"Tray/Outer1", "Spots/TrainerTray"}};
  const char* crew[] = {"Spots/TraineeTray0", "Spots/TraineeTray1", "Spots/TraineeTray2", "Spots/TrainerTray"};
  constexpr float kBody = 0.2f;  // half a standing body's width
  for (const auto& [name, spot] : beside) {
    const DrawnBox p = Drawn(b.Part(name).node());
    EXPECT_GE(p.min.y - floor, 0.5f) << name << " lies below the knee";
    EXPECT_LE(p.max.y - floor, 1.45f) << name << " hangs above the shoulder";
    for (const char* stand : crew) {
      const Vec3 at = b.At(stand).position();
      const Vec2 off(std::max({p.min.x - at.x, at.x - p.max.x, 0.0f}),
                     std::max({p.min.z - at.z, at.z - p.max.z, 0.0f}));
      EXPECT_GE(glm::length(off), kBody) << name << " hangs in the way of the one standing on " << stand;
    }
    for (const auto& [left, right] : feet) {
      bool under = false;
      for (float t = 0; t <= 1 && !under; t += 0.05f) {
        const Vec3 foot = glm::mix(left, right, t);
        under = foot.x > p.min.x && foot.x < p.max.x && foot.z > p.min.z && foot.z < p.max.z;
      }
      EXPECT_FALSE(under) << name << " hangs under the menu's boards";
    }
    const Vec3 eye = b.At(spot).position() + Vec3(0, 1.7f, 0);
    for (const DrawnBox& board : boards)
      EXPECT_FALSE(Crosses(board, eye, (p.min + p.max) * 0.5f)) << "from " << spot << " the menu hides " << name;
  }

  for (const char* name : panels) {
    b.Zone(name).Snap();
    EXPECT_FALSE(b.At(std::string(name) + "/Zone/Ghost").activeInHierarchy()) << name;
  }
  EXPECT_EQ(b.internal(), VT_Step3::InternalStepThree);
}

// A side panel let go over the other panel's outline lies there on the walk boards' floor, in
// sight and glowing, and stays on top when the other panel goes in under it; then it can still
// be taken to its own outline.
TEST(LegacyVeskTray, ASidePanelLetGoOverTheOtherOutlineStaysOnTopWhenTheOtherGoesIn) {
  VeskBench b(2);
  VandryReactor_Sim& s = b.sim();
  ASSERT_TRUE(b.AtTheSidePanels());

  // Let go of 0.1 m over the middle of the other outline, as a hand opens: it falls as it will.
  Node& stray = b.Part("Tray/Outer1").node();
  const DrawnBox other = Drawn(b.At("Tray/Outer0/Zone/Ghost")), own = Drawn(stray);
  Body* body = stray.GetComponent<Body>();
  ASSERT_TRUE(body);
  body->SetKinematic(false);
  body->SetGravity(true);
  const Vec3 across = (other.min + other.max - own.min - own.max) * 0.5f;
  stray.SetPosition(stray.position() + Vec3(across.x, other.max.y - own.min.y + 0.1f, across.z));
  b.Seconds(2);
  const DrawnBox lying = Drawn(stray);
  EXPECT_GT(lying.min.y, other.max.y - 0.001f) << "sank into the other outline";
  EXPECT_LT(lying.min.y, other.max.y + 0.1f) << "hangs in the air";
  EXPECT_LT(glm::length((lying.min + lying.max - other.min - other.max) * 0.5f), 0.3f)
      << "slid away from where it fell";

  b.Zone("Tray/Outer0").Snap();
  b.Seconds(1);
  const DrawnBox placed = Drawn(b.Part("Tray/Outer0").node()), after = Drawn(stray);
  EXPECT_GE(after.min.y, placed.max.y) << "buried under the panel placed";
  EXPECT_TRUE(b.Offered(s.Interactable_VeskPanels[1], s.OH_VeskPanel2.tryGet()));
  EXPECT_TRUE(b.At("Tray/Outer1/Zone/Ghost").activeInHierarchy());
  b.Zone("Tray/Outer1").Snap();
  EXPECT_EQ(b.internal(), VT_Step3::InternalStepThree);
}

// A side panel let go of anywhere over the tray, from the hip or a standing reach, thrown or
// slid along, comes to rest on the walk boards' floor, in reach and still glowing, to be taken
// again; it does not fall through the tray and down the vessel.
TEST(LegacyVeskTray, ASidePanelLetGoOfOverTheTrayLandsOnItsFloor) {
  struct Release {
    const char* what;
    Vec3 at, velocity;
  };
  const Release releases[] = {
      {"from the hip over its outline", {1.593f, 11.11f, -0.489f}, {0, 0, 0}},
      {"from a standing reach over the opening between the beams", {0, 11.25f, 0}, {0, 0, 0}},
      {"over the vessel by the wall", {1.4f, 10.85f, 0.5f}, {0, 0, 0}},
      {"thrown down onto its outline", {1.593f, 10.6f, -0.489f}, {0, -4, 0}},
      {"slid along the floor", {1.593f, 10.26f, -0.489f}, {-1.5f, 0, 0}},
      {"thrown at the wall", {1.593f, 10.6f, -0.489f}, {0, 0, -6}},
  };
  for (const Release& r : releases) {
    VeskBench b(2);
    VandryReactor_Sim& s = b.sim();
    ASSERT_TRUE(b.AtTheSidePanels());
    const Vec3 floorAt = b.At("WalkBoardsFloor").position();
    const float floor = floorAt.y + 0.5f * b.At("WalkBoardsFloor").GetComponent<CollisionBox>()->size.y;
    Node& panel = b.Part("Tray/Outer1").node();
    Body* body = panel.GetComponent<Body>();
    ASSERT_TRUE(body);
    // Let go of as a hand opens: it falls as it will.
    body->SetKinematic(false);
    body->SetGravity(true);
    panel.SetPosition(r.at);
    b.Frames(1);
    body->SetVelocity(r.velocity);
    float lowest = 1e9f;
    for (int i = 0; i < 40; ++i) {
      b.Seconds(0.1);
      lowest = std::min(lowest, Drawn(panel).min.y);
    }
    const DrawnBox lying = Drawn(panel);
    EXPECT_GT(lowest, floor - 0.05f) << r.what << ": fell through the tray";
    EXPECT_LT(lying.max.y, floor + 0.1f) << r.what << ": hangs in the air";
    EXPECT_LT(Flat(lying.mid(), floorAt), 1.95f) << r.what << ": lies outside the vessel";
    EXPECT_TRUE(b.Offered(s.Interactable_VeskPanels[1], s.OH_VeskPanel2.tryGet())) << r.what;
  }
}

// After the wipe the step ends at once; the completion screen opens only after the closing line.
TEST(LegacyVeskTray, TheCleanUpEndsAtTheWipeAndOpensTheCompletionScreenAfterTheClosingLine) {
  VeskBench b(7);
  VandryReactor_Sim& s = b.sim();
  ASSERT_EQ(b.step(), 7);
  ASSERT_TRUE(b.Until([&] { return b.Offered(s.cleaningCloth, reactor::HighlighterOn(&s.cleaningCloth->node())); }));
  s.cleaningCloth->Grabbed.Raise(Ref<Interactor>());
  ASSERT_EQ(b.internal(), VT_Step6::CleanDirt);
  ASSERT_TRUE(b.Until([&] { return s.dirtHandler->activeSelf(); }, 5));
  for (SurfaceCleaner* c : reactor::WipeSurfaces(s.dirtHandler.tryGet())) {
    reactor::CleanedOf(*c).Raise();
    reactor::CleanedOf(*c).Raise();
  }
  EXPECT_FALSE(b.manager().running()) << "the last step has ended";
  EXPECT_FALSE(s.cleaningCloth->node().activeSelf());
  EXPECT_FALSE(s.dirtHandler->activeSelf());
  PersistentMenuHandler& menu = *s.PersistentMenu;
  b.Seconds(1.5);
  EXPECT_FALSE(menu.CompletionPanel->activeSelf());
  ASSERT_TRUE(b.Until([&] { return menu.CompletionPanel->activeSelf(); }, 15));
}

// A wedge stay or split key put in its place is seen to be in: its ghost, drawn over it in the
// same shape, goes as the zone takes it, and comes back if the part is let out again.
TEST(LegacyVeskTray, APartPutInItsPlaceTakesTheGhostThereAway) {
  VeskBench b(5);
  const struct {
    const char* group[2];
  } stages[] = {{{"Securing/Wedge0", "Securing/Wedge1"}},
                {{"Securing/PanelKey0", "Securing/PanelKey1"}},
                {{"Securing/BeamKey0", "Securing/BeamKey1"}},
                {{"Securing/RingKey0", "Securing/RingKey1"}}};
  for (const auto& stage : stages) {
    for (const char* part : stage.group) ASSERT_TRUE(b.SimBench::Offered(part)) << part;
    Node& first = b.At(std::string(stage.group[0]) + "/Zone/Ghost");
    EXPECT_TRUE(first.activeInHierarchy()) << stage.group[0] << ": no ghost to show its place";
    if (std::string_view(stage.group[0]) == "Securing/PanelKey0") {
      b.Zone(stage.group[0]).Snap();
      EXPECT_FALSE(first.activeSelf()) << stage.group[0] << " in, its ghost still drawn over it";
      b.Zone(stage.group[0]).Unsnap();
      EXPECT_TRUE(first.activeSelf()) << stage.group[0] << " out again, its place not shown";
    }
    for (const char* part : stage.group) {
      b.Zone(part).Snap();
      EXPECT_FALSE(b.At(std::string(part) + "/Zone/Ghost").activeSelf())
          << part << " in, its ghost still drawn over it";
    }
  }
  EXPECT_TRUE(b.Until([&] { return b.step() == 6; }));
}

// In the window a part let go of on the walk boards, beside its place, is taken again as it is
// seen: the cursor on it, the hand comes down onto it from above and stops on the first thing
// under the cursor (the part, else the boards), and what the hand closes on comes up with it.
TEST(LegacyVeskTray, APartLetGoOfOnTheBoardsBesideItsPlaceIsTakenAgainWithTheMouse) {
  const struct {
    const char* part;
    Vec3 stand;   // where the trainee stands on the boards, facing +Z
    Vec3 short_;  // from its place to where it is let go of
  } cases[] = {
      {"Securing/Wedge0", {-1.3f, 10.245f, -0.75f}, {0, 0, -0.2f}},
      {"Securing/PanelKey0", {-1.0f, 10.245f, 0.2f}, {0, 0, -0.2f}},
  };
  for (const auto& c : cases) {
    VeskBench b(5);
    VandryReactor_Sim& s = b.sim();
    if (std::string_view(c.part) == "Securing/PanelKey0")
      ASSERT_TRUE(b.Secure(s.Interactable_WedgeStay, s.SnapZone_WedgeStay, s.OH_WedgeStaay2.tryGet()));
    Node& part = b.At(std::string(c.part) + "/Part");
    Interactable& grab = *part.GetComponent<Interactable>();
    ASSERT_TRUE(b.Until([&] { return part.activeInHierarchy() && grab.isGrabbable; }));
    b.Seconds(3);  // grown in
    XrInput& in = b.w.Get<XrInput>();
    // The window's rig, standing on the boards near the place.
    const std::pair<Vec3, Quat> at{c.stand, Quat(1, 0, 0, 0)};
    Node* rig = SceneLoader(MW_SOURCE_DIR "/content")
                    .MakeTemplate(b.w, "templates/player_rig.yaml", "PlayerRig", nullptr, &at)
                    .tryGet();
    ASSERT_TRUE(rig);
    in.SetOrigin(rig);
    DesktopInput& desk = *in.SetSource(std::make_unique<DesktopInput>(1280, 720));
    b.w.Get<HandPointers>();
    auto seconds = [&](double t) {
      for (int i = 0; i < static_cast<int>(std::lround(t * 60)); ++i) b.w.Tick(1.0 / 60);
    };
    // The head turned, a little at a time, until `at` is under the cursor in the window's middle.
    float yaw = 0, pitch = 0;
    auto look = [&](const Vec3& at) {
      for (int i = 0; i < 90; ++i) {
        const Pose head = in.headWorld();
        const Vec3 v = glm::inverse(head.rotation) * (at - head.position);
        yaw += std::clamp(glm::degrees(std::atan2(v.x, v.z)), -2.0f, 2.0f);
        pitch -= std::clamp(glm::degrees(std::atan2(v.y, std::hypot(v.x, v.z))), -2.0f, 2.0f);
        desk.SetLook(yaw, pitch);
        seconds(1.0 / 60);
      }
      seconds(0.2);
    };
    auto mouse = [&](bool down) {
      desk.Handle({.kind = down ? DesktopEvent::Kind::ButtonDown : DesktopEvent::Kind::ButtonUp,
                   .button = DesktopEvent::kLeft,
                   .x = 640,
                   .y = 360});
      seconds(0.2);
    };
    desk.Handle({.kind = DesktopEvent::Kind::Motion, .x = 640, .y = 360});
    // Crouched, for the boards to be in reach.
    desk.Handle({.kind = DesktopEvent::Kind::KeyDown, .key = Key::C});
    desk.Handle({.kind = DesktopEvent::Kind::KeyUp, .key = Key::C});
    seconds(0.1);
    ASSERT_TRUE(desk.crouching());
    const Vec3 place = b.At(std::string(c.part) + "/Zone").position();
    const float floorTop = 10.245f;
    // Taken where it waits, brought down onto the boards short of its place and let go of.
    look(part.position());
    mouse(true);
    ASSERT_TRUE(grab.isGrabbed()) << c.part << " is not taken where it waits, at " << part.position().y
                                  << " by the hand at " << in.handWorld(Hand::Right).position.y;
    look(place + c.short_);
    seconds(0.5);
    mouse(false);
    seconds(2);
    ASSERT_FALSE(grab.isGrabbed());
    ASSERT_LT(part.position().y, floorTop + 0.1f) << c.part << " does not lie on the boards";
    ASSERT_GT(glm::length(part.position() - place), 0.05f) << c.part << " went into its place";
    const Vec3 lay = part.position();
    // Taken again from above, and lifted: it comes up with the hand.
    look(lay);
    mouse(true);
    EXPECT_TRUE(grab.isGrabbed()) << c.part << " lying at " << lay.x << ", " << lay.y << ", " << lay.z
                                  << " is not taken by the hand at " << in.handWorld(Hand::Right).position.x << ", "
                                  << in.handWorld(Hand::Right).position.y << ", "
                                  << in.handWorld(Hand::Right).position.z;
    // The hand shows that it holds it: shaped round what it took.
    const Animator* hand = nullptr;
    for (HandController* h : rig->GetComponentsInChildren<HandController>(true))
      if (h->handType == HandType::RightHand) hand = h->node().GetComponentInChildren<Animator>();
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->GetFloat("GrabGeneric"), 1.0f) << "the hand holding " << c.part << " is not shaped round it";
    look(lay + Vec3(0, 0.8f, 0));
    seconds(0.5);
    EXPECT_GT(part.position().y, floorTop + 0.25f)
        << c.part << " stays at " << part.position().y << " while the hand goes up to "
        << in.handWorld(Hand::Right).position.y;
    // Standing up with it, it comes along.
    desk.Handle({.kind = DesktopEvent::Kind::KeyDown, .key = Key::C});
    desk.Handle({.kind = DesktopEvent::Kind::KeyUp, .key = Key::C});
    seconds(1);
    EXPECT_TRUE(grab.isGrabbed());
    EXPECT_LT(glm::length(part.position() - in.handWorld(Hand::Right).position), 0.15f);
    mouse(false);
  }
}

}  // namespace
}  // namespace mw::test
