// Hammer and nail, the cloth on the dirty plate, and the bench's smaller props.
#include "engine/content/asset_library.h"
#include "engine/render/material.h"
#include "interaction/hammer.h"
#include "interaction/interactable_detector.h"
#include "interaction/props.h"
#include "interaction/surface_cleaner.h"
#include "interaction/trigger_zones.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

struct Nailing {
  Workshop s;
  Node& nail = s.At("Bench/Nail");
  ForceTaker& taker = s.Get<ForceTaker>("Bench/Nail");
  Node& block = s.At("Bench/Block");
  std::vector<float> hits;
  int ready = 0, finished = 0;
  Lifetime ears;  // ends the listeners before what they count

  Nailing() {
    taker.OnHit.Add(&ears, [this](float v) { hits.push_back(v); });
    taker.OnReady.Add(&ears, [this] { ++ready; });
    taker.OnFinish.Add(&ears, [this] { ++finished; });
    s.StandAt(0.75f, 0.35f);
  }
  // Stands the nail point down on the block's face and lets go of it.
  void SetNail() {
    s.GrabAt(Hand::Left, nail.position());
    Vec3 over = block.position() + Vec3(0, 0.12f, 0);
    s.MoveHand(Hand::Left, over, 0.5f);
    s.MoveHand(Hand::Left, over - Vec3(0, 0.06f, 0), 0.2f);
    s.Grip(Hand::Left, false);
    s.MoveHand(Hand::Left, {0.5f, 1.2f, 0.5f});
  }
  // One blow: the hammer's head comes down on the nail's head at `speed`.
  void Blow(float speed) {
    Vec3 head = s.At("Bench/Hammer/Head").position();
    Vec3 toHead = head - s.At("PlayerRig/RightHand").position();
    Vec3 top = nail.position() + Vec3(0, 0.04f, 0);
    s.MoveHand(Hand::Right, top + Vec3(0, 0.2f, 0) - toHead, 0.8f);
    s.Frames(5);
    s.MoveHand(Hand::Right, top + Vec3(0, 0.0f, 0) - toHead, speed);
    s.MoveHand(Hand::Right, top + Vec3(0, 0.2f, 0) - toHead, 1.0f);
  }
};

TEST(WorkshopHammer, ANailStoodOnTheBlockIsDrivenHomeBlowByBlow) {
  Nailing n;
  n.SetNail();
  ASSERT_EQ(n.ready, 1);
  EXPECT_TRUE(n.taker.ready());
  EXPECT_TRUE(n.nail.GetComponent<Body>()->isKinematic);
  EXPECT_GT(glm::dot(n.nail.up(), Vec3(0, 1, 0)), 0.9999f);  // stood upright on the face
  const float start = n.nail.position().y;

  n.s.GrabAt(Hand::Right, n.s.At("Bench/Hammer").position());
  n.Blow(5);
  ASSERT_EQ(n.hits.size(), 1u);
  // 25 to give and 5 cm to go: each newton of the blow sinks it 2 mm.
  const float first = n.hits[0];
  EXPECT_GT(first, 3.0f);
  EXPECT_NEAR(start - n.nail.position().y, 0.05f * std::min(first, 25.0f) / 25, 1e-5f);
  EXPECT_NEAR(n.taker.travelLeft(), 0.05f - (start - n.nail.position().y), 1e-6f);
  for (int i = 0; i < 12 && !n.taker.done(); ++i) {
    n.s.Seconds(0.5);
    n.Blow(5);
  }
  EXPECT_EQ(n.finished, 1);
  EXPECT_NEAR(start - n.nail.position().y, 0.05f, 1e-5f);  // exactly home on the last blow
  EXPECT_FLOAT_EQ(n.taker.forceGiven(), 25);
  EXPECT_FALSE(n.nail.GetComponent<Interactable>()->isGrabbable);
  n.s.Grip(Hand::Right, false);
}

TEST(WorkshopHammer, BlowsTooQuickOrOnALooseNailCountForNothing) {
  Nailing n;
  ForceTaker& t = n.taker;
  t.Hit(5);  // loose on the bench
  EXPECT_TRUE(n.hits.empty());
  n.SetNail();
  const float start = n.nail.position().y;
  t.Hit(5);
  EXPECT_NEAR(start - n.nail.position().y, 0.01f, 1e-6f);
  n.s.Seconds(0.3);
  t.Hit(5);  // still guarded
  n.s.Seconds(0.3);
  t.Hit(5);
  EXPECT_EQ(n.hits.size(), 2u);
  EXPECT_NEAR(start - n.nail.position().y, 0.02f, 1e-6f);
  // Picked up again, it starts over: its force and travel, not its place.
  n.s.GrabAt(Hand::Left, n.nail.position());
  EXPECT_FLOAT_EQ(t.forceGiven(), 0);
  EXPECT_NEAR(t.travelLeft(), 0.05f, 1e-6f);
  EXPECT_TRUE(n.s.w.log().Contains("Nail was grabbed"));
}

TEST(WorkshopWipe, TheClothWipesThePlateCleanInEighteenCountedSteps) {
  Workshop s;
  auto& cleaner = s.Get<SurfaceCleaner>("Bench/DirtyPlate/Dirt");
  auto& circle = s.Get<ProgressCircle>("Bench/DirtyPlate/PlateProgress");
  Material& dirt = *s.w.Get<AssetLibrary>().Find<Material>("PlateDirt");
  Node& plate = s.At("Bench/DirtyPlate");
  // A step listens once, as the clean-up steps do.
  struct Step : Lifetime {
    int heard = 0;
    float at = 0;
    SurfaceCleaner* c = nullptr;
    void Done() {
      ++heard;
      at = c->timeCleaned();
      SurfaceCleaner::CleaningDone().Remove(this, &Step::Done);
    }
  } step;
  step.c = &cleaner;
  SurfaceCleaner::CleaningDone().Add(&step, &Step::Done);

  s.StandAt(0.1f, 0.25f);
  s.GrabAt(Hand::Right, s.At("Bench/Cloth").position());
  const Vec3 on = plate.position() + Vec3(0, 0.025f, 0);
  s.MoveHand(Hand::Right, on, 0.5f);
  s.Frames(5);
  EXPECT_TRUE(cleaner.clothInRange());
  // Held still on the plate it adds nothing after the step it came in with.
  const float still = cleaner.timeCleaned();
  s.Seconds(0.5);
  EXPECT_FLOAT_EQ(cleaner.timeCleaned(), still);
  // Wiping back and forth at 1 m/s, 20 cm strokes.
  for (int i = 0; i < 30 && step.heard == 0; ++i) s.MoveHand(Hand::Right, on + Vec3(i % 2 ? -0.1f : 0.1f, 0, 0), 1.0f);
  ASSERT_EQ(step.heard, 1);
  EXPECT_NEAR(step.at, 0.2f + 18 * 0.06f, 1e-4f);  // 1.28: the first count at or above 1.25
  EXPECT_GE(dirt.GetFloat("_Transtion1"), 1.0f);
  s.Seconds(1.2);
  EXPECT_EQ(circle.text(), "100%");
  EXPECT_FLOAT_EQ(circle.fillAmount(), 1);
  EXPECT_TRUE(s.w.log().Contains("Cleaning Complete!"));
  EXPECT_TRUE(s.w.log().Contains("yuss"));  // the cloth is tagged as one
}

TEST(WorkshopWipe, TheGreaseSpotClearsAfterFiveSecondsOfClothOnIt) {
  Workshop s;
  auto& spot = s.Get<Cleaning>("Bench/GreaseSpot");
  int cleaned = 0;
  Lifetime ears;  // ends the listeners below before what they write to
  spot.cleaning.Add(&ears, [&] { ++cleaned; });
  s.StandAt(0.0f, 0.25f);
  s.GrabAt(Hand::Right, s.At("Bench/Cloth").position());
  s.MoveHand(Hand::Right, s.At("Bench/GreaseSpot").position() + Vec3(0, 0.02f, 0), 0.5f);
  s.Seconds(2.5);
  EXPECT_NEAR(spot.SliderFiller, (5 - spot.timeleft) / 5, 1e-6f);
  EXPECT_NEAR(spot.SliderFiller, 0.55f, 0.1f);
  UiSlider& bar = *s.At("Bench/GreaseSpot/Countdown").GetComponent<UiSlider>();
  EXPECT_EQ(spot.fillAmount.tryGet(), &bar);
  EXPECT_FLOAT_EQ(bar.value, spot.SliderFiller) << "the countdown shows on its bar";
  s.MoveHand(Hand::Right, {0, 1.2f, 0.4f});  // taken off, the count pauses
  float paused = spot.timeleft;
  s.Seconds(1);
  EXPECT_FLOAT_EQ(spot.timeleft, paused);
  s.MoveHand(Hand::Right, s.At("Bench/GreaseSpot").position() + Vec3(0, 0.02f, 0), 1.0f);
  s.Seconds(3);
  EXPECT_EQ(cleaned, 1);
  EXPECT_FALSE(s.At("Bench/GreaseSpot/Stain").activeSelf());
  EXPECT_TRUE(s.w.log().Contains("Timeleft"));
}

TEST(WorkshopProps, TheBoltBoxHandsOutANewBoltThreeSecondsAfterEachIsTaken) {
  Workshop s;
  Node& point = s.At("Bench/BoltBox/SpawnPoint");
  s.StandAt(-1.3f, 0.25f);
  std::vector<Node*> taken;
  for (Hand h : {Hand::Right, Hand::Left}) {
    Node* bolt = point.children().back();
    s.GrabAt(h, bolt->position());
    ASSERT_EQ(s.hand(h).grabbedObject(), bolt->GetComponent<Interactable>());
    taken.push_back(bolt);
    s.Seconds(2.5);
    EXPECT_EQ(point.childCount(), static_cast<int>(taken.size()));
    s.Seconds(1);
    ASSERT_EQ(point.childCount(), static_cast<int>(taken.size()) + 1);
    Node* made = point.children().back();
    EXPECT_EQ(made->name(), "Bolt");
    EXPECT_TRUE(made->GetComponent<Body>()->isKinematic);  // waits in the box
    s.MoveHand(h, s.feed(h).pose.position + Vec3(0, 0.3f, -0.2f));
  }
  // Dropped, the taken bolts come back to the box as well.
  s.Grip(Hand::Right, false);
  s.Grip(Hand::Left, false);
  s.Seconds(3);
  for (Node* b : taken) EXPECT_EQ(b->parent(), &point);
  EXPECT_EQ(s.Get<ItemSpawner>("Bench/BoltBox").currentItems, 2);
}

TEST(WorkshopProps, TheTrayTakesTheGaugeOnceItLiesStillAndTheCopierMakesTwoAtMost) {
  Workshop s;
  auto& tray = s.Get<TableTrigger>("Bench/Tray");
  auto& label = s.Get<TableTriggerExampleScene>("Bench/Tray");
  int entered = 0;
  Lifetime ears;  // ends the listeners below before what they write to
  tray.EnteredEvent.Add(&ears, [&](const Arguments&) { ++entered; });
  Node& gauge = s.At("Bench/Gauge");
  s.StandAt(1.15f, 0.25f);
  s.GrabAt(Hand::Right, gauge.position());
  s.MoveHand(Hand::Right, s.At("Bench/Tray").position() + Vec3(0, 0.02f, 0), 0.5f);
  s.Frames(10);
  EXPECT_EQ(entered, 0);  // held: not yet
  s.Grip(Hand::Right, false);
  s.Seconds(1.5);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(label.DebugText->text, "\n Item Entered is: Gauge");
  EXPECT_EQ(label.DebugText.tryGet(), s.At("Bench/Tray/Seen/Notes").GetComponent<UiText>()) << "on the tray's board";
  // Picked up again: the copier's second copy, then none.
  s.GrabAt(Hand::Right, gauge.position());
  s.Grip(Hand::Right, false);
  s.Grip(Hand::Right, true);
  s.Frames(5);
  EXPECT_EQ(InstantiateGameObj::count(), 2);
  int copies = 0;
  for (Node* r : s.w.roots()) copies += r->name() == "SpareGauge";
  EXPECT_EQ(copies, 2);
  EXPECT_LT(glm::length(s.w.Find("SpareGauge")->position() - Vec3(3, 1, -7)), 1e-4f);
}

TEST(WorkshopProps, TheDrawerSpotsTheSpannerOnceAndForgetsItAfterItLeaves) {
  Workshop s;
  auto& drawer = s.Get<InteractableDetector>("Bench/ToolDrawer");
  auto& label = s.Get<InteractableDetectorExample>("Bench/ToolDrawer");
  int seen = 0;
  Lifetime ears;  // ends the listeners below before what they write to
  drawer.ItemDetectedEvent.Add(&ears,
                               [&](InteractableDetector*, const ItemDetectedArgs& a) { seen += a.GoodLocation; });
  s.StandAt(-0.55f, 0.25f);
  s.GrabAt(Hand::Right, s.At("Bench/Spanner").position());
  s.MoveHand(Hand::Right, s.At("Bench/ToolDrawer").position(), 0.5f);
  s.Seconds(0.5);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(label.DebugText->text, "\n Detected Item is: Spanner");
  EXPECT_EQ(label.DebugText.tryGet(), s.At("Bench/ToolDrawer/Seen/Notes").GetComponent<UiText>());
  s.MoveHand(Hand::Right, {-0.55f, 1.3f, 0.3f}, 1.0f);
  s.Seconds(0.4);
  EXPECT_EQ(drawer.DetectedItem(), nullptr);
  s.MoveHand(Hand::Right, s.At("Bench/ToolDrawer").position(), 1.0f);
  s.Frames(3);
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace mw::test
