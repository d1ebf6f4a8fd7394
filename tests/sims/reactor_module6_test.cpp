// Reactor module 6 on its own, solo, as the menu makes it in the reactor: the panel pairs placed
// in any order, the parents lowered to their places, the gasket seats' wipe with the cloth in the
// hand, the gaskets and the passage where they belong, and the clean-up that rests on the
// completion screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/audio_manager.h"
#include "core/in_sim_menu.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/ui/graphics.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module06/module6.h"

namespace mw::test {
namespace {

struct Module6Bench : SimBench {
  Module6Bench() : SimBench("reactor", "reactor_module06", "ReactorModule6") {}
  bool Until(const std::function<bool()>& done, double seconds = 400) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }
  // Until both parts of a pair can be taken and their zones show.
  void UntilOffered(std::string_view a, std::string_view b) {
    ASSERT_TRUE(Until([&] {
      return Part(a).isGrabbable && Part(b).isGrabbable && Zone(a).node().activeInHierarchy() &&
             Zone(b).node().activeInHierarchy();
    }));
  }
  void PlacePair(std::string_view a, std::string_view b) {
    UntilOffered(a, b);
    Zone(a).Snap();
    Zone(b).Snap();
  }
  // Takes a glowing cloth with the right hand, as a trainee does.
  Interactor* TakeCloth(std::string_view cloth) {
    Node& c = At(cloth);
    Grip(Hand::Right, false);
    EXPECT_TRUE(Until([&] {
      const auto* glow = c.GetComponent<ObjectHighlighter>();
      return c.GetComponent<Interactable>()->isGrabbable && glow && glow->pulsing();
    }));
    const Mat4 toTracking = glm::inverse(w.Get<XrInput>().trackingToWorld());
    GrabAt(Hand::Right, Vec3(toTracking * Vec4(c.position(), 1)));
    Interactor* hand = c.GetComponent<Interactable>()->grabbingInteractor();
    EXPECT_NE(hand, nullptr) << "the hand holds " << cloth;
    return hand;
  }
  void Wiped(std::string_view handler) {
    ASSERT_TRUE(Until([&] { return At(handler).activeInHierarchy(); }));
    At(handler).GetComponent<SurfaceCleaner>()->Cleaned.Raise();
  }
  void RunToGaskets() {
    PlacePair("Grid/OuterLeft", "Grid/OuterRight");
    PlacePair("Grid/InnerRight", "Grid/InnerLeft");
    ASSERT_TRUE(Until([&] { return step() == 4; }));
  }
};

TEST(ReactorModule6, SoloStartTakesEveryoneToTheGridAndShowsItsChecklist) {
  Module6Bench b;
  EXPECT_EQ(b.step(), 1) << "solo play starts without the start button";
  EXPECT_FALSE(b.At("StartBoard/StartButton").activeSelf());
  Node& checklist = b.At("PersistentMenu/SafetyChecklistPanel");
  ASSERT_TRUE(b.Until([&] { return checklist.activeInHierarchy(); }));
  EXPECT_NE(b.At("PersistentMenu/SafetyChecklistPanel/ChecklistText")
                .GetComponent<UiText>()
                ->text.find("thermocouple nozzle"),
            std::string::npos);
  b.Seconds(5.9);
  EXPECT_TRUE(checklist.activeInHierarchy()) << "open for six seconds";
  b.Seconds(0.2);
  EXPECT_FALSE(checklist.activeInHierarchy());
  EXPECT_TRUE(b.At("PersistentMenu/ModulePanel").activeInHierarchy()) << "back to the steps";
}

// Whichever panel comes second completes the pair, once, a second and a half after its snap;
// a placed panel keeps its grab for half a second, and the reminder runs until the pair is done.
TEST(ReactorModule6, OuterPanelsCompleteOnceWhicheverComesLast) {
  struct Case {
    const char* first;
    const char* second;
    double gap;
  };
  for (const Case& c : {Case{"Grid/OuterLeft", "Grid/OuterRight", 2.0}, Case{"Grid/OuterRight", "Grid/OuterLeft", 2.0},
                        Case{"Grid/OuterLeft", "Grid/OuterRight", 0.0}}) {
    SCOPED_TRACE(std::string(c.first) + " first, gap " + std::to_string(c.gap));
    Module6Bench b;
    b.UntilOffered(c.first, c.second);
    b.Zone(c.first).Snap();
    b.Seconds(0.4);
    EXPECT_TRUE(b.Part(c.first).isGrabbable);
    b.Seconds(0.2);
    EXPECT_FALSE(b.Part(c.first).isGrabbable);
    b.Seconds(c.gap);
    b.Zone(c.second).Snap();
    b.Seconds(1.4);
    EXPECT_EQ(b.internal(), 0);
    EXPECT_TRUE(b.reminding());
    b.Seconds(0.2);
    EXPECT_EQ(b.step(), 2);
    EXPECT_EQ(b.internal(), 1) << "the automatic placement follows, entered once";
    EXPECT_FALSE(b.reminding());
    EXPECT_EQ(b.w.log().Count("object snapped"), 2);
    // The rest of the ring comes down with its parent, which ends at world Y 0.
    ASSERT_TRUE(b.Until([&] { return b.step() == 3; }));
    EXPECT_FLOAT_EQ(b.At("Grid/AutoOuter").position().y, 0.0f);
    EXPECT_NEAR(b.At("Grid/AutoOuter/Panel90").position().y, 11.535f, 1e-4);
    EXPECT_TRUE(b.Zone(c.first).isSnapped()) << "the panels stay in their zones";
  }
}

TEST(ReactorModule6, TheSeatWipeTakesTheClothOutOfTheHandAndTheGasketsLieOnTheirSeats) {
  Module6Bench b;
  b.RunToGaskets();
  ASSERT_TRUE(b.Until([&] { return b.At("Grid/AutoInner").position().y == 0.0f; }, 1));
  Interactor* hand = b.TakeCloth("Cloth");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(b.internal(), 1);
  b.Wiped("SeatDirtHandler");
  // The cleaner's list holds exactly this wipe's patches.
  std::vector<const Material*> want;
  want.reserve(4);
  for (int i = 0; i < 4; ++i)
    want.push_back(b.At("SeatDirt/Dirt" + std::to_string(i)).GetComponent<Renderer>()->material());
  std::vector<const Material*> have;
  for (const Ref<Material>& m : SurfaceCleaner::dirtMat()) have.push_back(m.tryGet());
  EXPECT_EQ(have, want);
  b.Frames(1);
  EXPECT_EQ(b.internal(), 2);
  EXPECT_EQ(hand->grabbedObject(), nullptr) << "let go before the cloth goes";
  EXPECT_FALSE(b.At("Cloth").activeSelf());
  b.At("SeatDirtHandler").GetComponent<SurfaceCleaner>()->Cleaned.Raise();
  b.Frames(1);
  EXPECT_EQ(b.internal(), 2) << "a later wipe finds no listener";

  ASSERT_TRUE(b.Until([&] { return b.step() == 5; }));
  struct Laid {
    const char* gasket;
    float y;
    Vec3 scale;
  };
  for (const Laid& g : {Laid{"Wall1", 11.5f, {1, 2, 1}}, Laid{"Wall2", 11.6f, {1, 2, 1}},
                        Laid{"Middle1", 11.593f, {2.5f, 1, 2.5f}}, Laid{"Middle2", 11.627f, {2.5f, 1, 2.5f}},
                        Laid{"Manway1", 11.585f, {1, 1, 1}}, Laid{"Manway2", 11.629f, {1, 1, 1}},
                        Laid{"CSG1", 11.564f, {1, 0.5f, 1}}, Laid{"CSG2", 11.612f, {1, 0.5f, 1}}}) {
    Node& n = b.At(std::string("Gaskets/") + g.gasket);
    EXPECT_NEAR(n.position().y, g.y, 1e-4) << g.gasket;
    EXPECT_NEAR(glm::length(n.localScale() - g.scale), 0.0f, 1e-4) << g.gasket;
  }
  for (const char* seat : {"SeatWall", "SeatMiddle", "SeatManway", "SeatCSG"})
    EXPECT_FALSE(b.At(std::string("Gaskets/") + seat).activeSelf()) << seat;
}

// Let go of over the crate it came up on (a crew member whose turn went over), the cloth lies on
// the rags where the next one sees it, not down among them on the crate's floor.
TEST(ReactorModule6, AClothLetGoOverItsCrateLiesOnTheRags) {
  Module6Bench b;
  b.RunToGaskets();
  ASSERT_NE(b.TakeCloth("Cloth"), nullptr);
  b.Grip(Hand::Right, false);
  b.Frames(120);
  const float top = b.At("RagCrate/Rags").position().y + 0.035f;
  EXPECT_GT(b.At("Cloth").position().y, top - 0.01f) << "the cloth sank into the crate";
  EXPECT_LT(b.At("Cloth").position().y, top + 0.1f) << "the cloth stays up over the crate";
}

TEST(ReactorModule6, ThePassageKeysInEitherOrderThenTheCleanUpRestsOnTheCompletionScreen) {
  Module6Bench b;
  b.RunToGaskets();
  b.TakeCloth("Cloth");
  b.Wiped("SeatDirtHandler");
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; }));
  b.UntilOffered("Passage/Key1", "Passage/Key2");
  b.Zone("Passage/Key2").Snap();
  b.Seconds(0.5);
  b.Zone("Passage/Key1").Snap();
  EXPECT_FALSE(b.Part("Passage/Key1").isGrabbable);
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0);
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1);
  EXPECT_FALSE(b.reminding());
  ASSERT_TRUE(b.Until([&] { return b.step() == 6; }));
  for (int i = 0; i < 4; ++i) {
    Node& nut = b.At("Passage/Nut" + std::to_string(i));
    EXPECT_NEAR(nut.position().y, 12.0891f, 1e-4);
    EXPECT_NEAR(glm::length(glm::eulerAngles(nut.rotation()) - glm::eulerAngles(Quat(glm::radians(Vec3(0, 180, 0))))),
                0.0f, 1e-3);
    EXPECT_NEAR(b.At("Passage/Stud" + std::to_string(i)).position().y, 12.0197f, 1e-4);
  }
  EXPECT_NEAR(b.At("Passage/CPanel2").position().y, 11.6535f, 1e-4);
  EXPECT_NEAR(glm::length(b.At("Passage/AutoKey1").position() - Vec3(-1.331f, 11.6755f, -0.1486f)), 0.0f, 1e-4);
  // Every key driven in beside the block sits on a C-gasket, between the sleeve and the collar,
  // not in the air over the grid.
  const Vec3 axis = b.At("Passage/Nozzle").position();
  for (const char* key : {"Passage/Key1/Part", "Passage/Key2/Part", "Passage/AutoKey0", "Passage/AutoKey1"}) {
    const DrawnBox k = Drawn(b.At(key));
    const float r = Flat(k.mid(), axis);
    bool sits = false;
    for (const char* gasket : {"Passage/CGasket0", "Passage/CGasket1"}) {
      const Shape& ring = *b.At(gasket).GetComponent<Shape>();
      const float gap = k.min.y - Drawn(b.At(gasket)).max.y;
      sits = sits || (r > ring.innerRadius && r < ring.radius && gap > -0.002f && gap < 0.004f);
    }
    EXPECT_TRUE(sits) << key << " is " << r << " m from the nozzle's axis, on no C-gasket";
  }

  bool completed = false;
  Lifetime ears;
  b.At("Sim").GetComponent<VandryReactor_Module_6>()->SimCompleted.Add(&ears, [&] { completed = true; });
  Interactor* hand = b.TakeCloth("FinalCloth");
  ASSERT_NE(hand, nullptr);
  b.Wiped("BoardDirtHandler");
  b.Frames(1);
  EXPECT_EQ(hand->grabbedObject(), nullptr);
  auto* menu = b.At("PersistentMenu").GetComponent<PersistentMenuHandler>();
  ASSERT_TRUE(b.Until([&] { return menu->completionScreenActive(); }, 30));
  b.Seconds(30);
  EXPECT_EQ(b.step(), 6);
  EXPECT_EQ(b.internal(), 2) << "the module rests on the completion screen";
  EXPECT_FALSE(completed);
}

// Each wipe is worked where what it needs is seen together: the seat dirt on the ring beside the
// crate its cloth comes up on, within a reach and a step of it, and the boards' debris a stride
// and more across the floor from the step panel, so that the completion screen that opens as the
// wipe ends is read whole from where it was wiped, not from under it.
TEST(ReactorModule6, EachWipeLiesByItsClothAndAStrideFromTheStepPanel) {
  Module6Bench b;
  const auto flat = [](const Vec3& p, const Vec3& q) { return std::hypot(p.x - q.x, p.z - q.z); };
  const Vec3 cloth = b.At("Cloth").position();
  for (int i = 0; i < 4; ++i) {
    const std::string dirt = "SeatDirt/Dirt" + std::to_string(i);
    EXPECT_LT(flat(b.At(dirt).position(), cloth), 1.2f) << dirt << " lies away from the cloth";
  }
  const Vec3 panel = b.At("Spots/MenuGrid").position();
  for (int i = 0; i < 3; ++i) {
    const std::string dirt = "BoardDirt/Dirt" + std::to_string(i);
    EXPECT_GT(flat(b.At(dirt).position(), panel), 1.5f) << dirt << " lies under the step panel";
  }
}

// The passage's keys are the last work before the clean-up, and the clean-up's cloth comes up where
// one standing at the passage turns to it with the step panel that says what to do in the same view,
// not behind them: near the panel's line of sight, below it.
TEST(ReactorModule6, TheFinalClothComesUpUnderTheStepPanelSeenFromThePassage) {
  Module6Bench b;
  // One who has keyed the passage stands a stride in from it towards the vessel's axis.
  const Vec3 passage = b.At("Passage/Nozzle").position();
  const Vec3 floor = b.At("Spots/TrainerGrid").position();
  const float in = 1 - 0.65f / std::hypot(passage.x, passage.z);
  const Vec3 eye(passage.x * in, floor.y + 1.6f, passage.z * in);
  const Vec3 toCloth = glm::normalize(b.At("FinalCloth").position() - eye);
  const Vec3 toPanel = glm::normalize(b.At("Spots/MenuGrid").position() - eye);
  EXPECT_LT(glm::degrees(std::acos(glm::dot(toCloth, toPanel))), 35.0f)
      << "the final cloth and the step panel are not in one view from the passage";
  EXPECT_LT(toCloth.y, toPanel.y) << "the final cloth comes up over the step panel";
}

}  // namespace
}  // namespace mw::test
