// The bottom basket's step lists of the combined reactor sim, solo, as the menu makes them: the
// checklist and the spots, the reactor wipe, the halves in either order, the basket's lift, the
// gauge's snap that ends its step once however often it comes, and the completion screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/animation/blend_shapes.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/body.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "interaction/player_rig.h"
#include "sim_bench.h"
#include "sims/reactor/legacy/basket_steps.h"

namespace mw::test {
namespace {

struct StepsBench : SimBench {
  explicit StepsBench(int first = -1) : SimBench("legacy-tours", "reactor_legacy_basket", "BottomBasket", first) {}
  VandryReactor_Sim& sim() { return SimAs<VandryReactor_Sim>(); }
  bool Shown(std::string_view path) { return At(path).activeInHierarchy(); }
  size_t LogIndex(const std::string& line) {
    const auto& lines = w.log().lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text == line) return i;
    return lines.size();
  }
  void Snap(SnapZoneSync* zone, std::string_view part) { zone->Snapped.Raise(Ref<Node>(&At(part))); }
};

TEST(LegacyBasketSteps, RunFromTheChecklistToTheCompletionScreen) {
  StepsBench b;
  VandryReactor_Sim& s = b.sim();
  ASSERT_EQ(b.step(), 1) << "the solo start ends at once";

  // The checklist: five numbered checks, a line feed after each of the first four.
  const std::string& text = BB_Step0::ChecklistText();
  EXPECT_EQ(text.size(), 485u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.rfind("5.<indent=5%>Scaffold", std::string::npos) != std::string::npos, true);

  // The solo player stands at the solo spot, whose mark then goes; the next step is entered
  // before the introduction logs its end.
  ASSERT_TRUE(b.Until([&] { return b.step() == 2; }));
  ASSERT_TRUE(s.playerRig);
  EXPECT_NEAR(glm::distance(s.playerRig->node().position(), b.At("Spots/Solo").position()), 0, 0.6f);
  EXPECT_FALSE(b.Shown("Spots/Solo"));
  EXPECT_LT(b.LogIndex("step0 end"), b.w.log().lines().size());

  // The reactor wipe: the preview goes when wiping starts, not when it ends.
  ASSERT_TRUE(b.Until([&] { return b.Shown("DirtPreview"); }));
  s.cloth->Grabbed.Raise(Ref<Interactor>());
  ASSERT_TRUE(b.Shown("ReactorWipe"));
  s.cleaninganim->started.Raise();
  EXPECT_FALSE(b.Shown("DirtPreview"));
  EXPECT_EQ(b.internal(), BB_Step1::InternalStepTwo);
  s.cleaninganim->cleaning.Raise();
  s.cleaninganim->OnCleaningFinishRPC({});  // the same end, from another device
  b.Seconds(2.9);
  EXPECT_EQ(b.step(), 2);
  ASSERT_TRUE(b.Until([&] { return b.step() == 3; }, 1));

  // The halves, right first: one snap counts one; the second ends the stage, once.
  ASSERT_TRUE(b.Until([&] { return s.SnapZone_BB_Right->Snapped.ListenerCount() > 0; }));
  auto* assembly = static_cast<BB_Step2*>(b.current());
  b.Snap(s.SnapZone_BB_Right.tryGet(), "HalfRight");
  EXPECT_EQ(assembly->snaps(), 1);
  EXPECT_FALSE(b.At("HalfRight").GetComponent<Interactable>()->isGrabbable);
  EXPECT_EQ(b.internal(), BB_Step2::InternalStepOne);
  b.Snap(s.SnapZone_BB_Left.tryGet(), "HalfLeft");
  EXPECT_EQ(b.internal(), BB_Step2::InternalStepTwo);

  // The whole basket lifts by (0, 0.35, 1) from where the scene had it, and cannot be taken.
  const Vec3 from = b.At("Basket").position();
  ASSERT_TRUE(b.Until([&] { return b.Shown("Basket/Cross"); }));
  EXPECT_NEAR(glm::distance(b.At("Basket").position(), from + Vec3(0, 0.35f, 1)), 0, 1e-3f);
  EXPECT_FALSE(b.At("Basket").GetComponent<Interactable>()->isGrabbable);
  ASSERT_TRUE(b.Until([&] { return b.internal() == BB_Step2::InternalStepThree; }, 3));
  ASSERT_TRUE(b.Until([&] { return s.SnapZone_BB_Full->Snapped.ListenerCount() > 0; }));
  b.Snap(s.SnapZone_BB_Full.tryGet(), "Basket");
  ASSERT_TRUE(b.Until([&] { return b.step() == 4; }));
  // The cross, the bolts and the nuts now go with the basket's meshes.
  EXPECT_EQ(b.At("Basket/Mesh/Bolts").parent(), &b.At("Basket/Mesh"));

  // The assembly onto its seat uncovers the dirt; then the gauge.
  ASSERT_TRUE(b.Until([&] { return b.Shown("Seat"); }));
  b.Snap(b.At("Seat").GetComponent<SnapZoneSync>(), "Basket");
  EXPECT_TRUE(b.Shown("BasketDirt/Left") && b.Shown("BasketDirt/Right"));
  ASSERT_TRUE(b.Until([&] { return s.BB_Feeler->Snapped.ListenerCount() > 0; }));
  s.Gauge->Grabbed.Raise(Ref<Interactor>());
  EXPECT_TRUE(b.Shown("GaugeZone"));
  // The gauge's snap ends its step once: the same snap again (a late mirrored copy, or the gauge
  // put back) does not say the gauge's line over the clean-up's.
  b.Snap(s.BB_Feeler.tryGet(), "Gauge");
  ASSERT_TRUE(b.Until([&] { return b.step() == 5; }, 30));
  EXPECT_FALSE(b.Shown("GaugeZone"));
  b.Snap(s.BB_Feeler.tryGet(), "Gauge");
  AudioSource& voice = *s.audioManager->audioSource;
  for (int i = 0; i < 60; ++i, b.Seconds(0.1))
    ASSERT_FALSE(voice.isPlaying() && voice.clip.tryGet() == s.shared().BB_16.tryGet())
        << "the gauge's line again, " << i / 10.0 << " s in";
  EXPECT_EQ(b.internal(), BB_Step4::InternalStepOne);

  // The basket wipe: the dirt's trigger comes on at the grab, the report opens the completion screen.
  ASSERT_TRUE(b.Until([&] { return s.cloth->Grabbed.ListenerCount() > 0; }));
  EXPECT_FALSE(b.At("BasketDirt").GetComponent<Collider>()->enabled());
  s.cloth->Grabbed.Raise(Ref<Interactor>());
  EXPECT_TRUE(b.At("BasketDirt").GetComponent<Collider>()->enabled());
  s.BBDirt->cleaningBB.Raise();
  EXPECT_FALSE(b.Shown("BasketDirt/Left"));
  ASSERT_TRUE(b.Until([&] { return b.current() == nullptr; }, 30));
  EXPECT_TRUE(s.PersistentMenu->completionScreenActive());
}

// The cloth, in the frame it is shown and still at the start of its appearance, is drawn as a rag
// on its tray, a hand's size, where it is taken: not a speck in the air over it.
TEST(LegacyBasketSteps, TheClothIsShownLyingOnItsTray) {
  StepsBench b;
  ASSERT_TRUE(b.Until([&] { return b.Shown("Cloth"); }));
  ASSERT_GT(b.At("Cloth/S_Cloth").GetComponent<BlendShapeSet>()->GetWeight(0), 90) << "already appeared";
  DrawnBox cloth;
  for (Node* n : {&b.At("Cloth/S_Cloth"), &b.At("Cloth/S_Cloth/Fold")}) {
    Shape* shape = n->GetComponent<Shape>();
    const BlendShapeSet* weights = BendingShapes(*n, shape);
    ASSERT_NE(weights, nullptr) << n->name() << " does not appear with the cloth";
    for (const Vec3& p : BentPositions(*shape->mesh(), *weights, shape)) {
      const Vec3 q(n->localToWorld() * Vec4(p, 1));
      cloth.min = glm::min(cloth.min, q), cloth.max = glm::max(cloth.max, q);
    }
  }
  const DrawnBox tray = Drawn(b.At("ToolTray"));
  EXPECT_GT(cloth.min.y, tray.max.y - 0.005f) << "sunk into the tray";
  EXPECT_LT(cloth.min.y, tray.max.y + 0.02f) << "over the tray, " << cloth.min.y - tray.max.y << " m up";
  EXPECT_TRUE(cloth.min.x > tray.min.x && cloth.max.x < tray.max.x && cloth.min.z > tray.min.z &&
              cloth.max.z < tray.max.z)
      << "beyond the tray's edges";
  EXPECT_GT(std::min(cloth.max.x - cloth.min.x, cloth.max.z - cloth.min.z), 0.1f) << "too small to be seen as a rag";
}

// Standing on the deck's spot and turned to the cloth as it is shown on its tray, the trainee has
// the step panel that says what to do with it whole in the picture with it: the tray stands far
// enough off that the panel over it is not cut off at the top.
TEST(LegacyBasketSteps, TheStepPanelIsInTheViewOfTheClothOnItsTray) {
  StepsBench b;
  const Vec3 eye = b.At("Spots/Solo").position() + Vec3(0, 1.7f, 0);
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuVessel").position());
  menu.SetRotation(b.At("Spots/MenuVessel").rotation());
  const Vec3 to = glm::normalize(Drawn(b.At("Cloth")).mid() - eye);
  const Quat look = AngleAxis(glm::degrees(std::atan2(to.x, to.z)), Vec3(0, 1, 0)) *
                    AngleAxis(glm::degrees(std::asin(-to.y)), Vec3(1, 0, 0));
  // The picture is 70 degrees tall and 16 by 9; a degree is kept clear of its edges.
  const float halfHeight = 34, halfWidth = glm::degrees(std::atan(16.0f / 9 * std::tan(glm::radians(35.0f)))) - 1;
  Node& panel = *menu.FindDeep("ModulePanel");
  const Vec2 size = panel.GetComponent<Canvas>()->size;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f}) {
      const Vec3 v = glm::inverse(look) * (Vec3(panel.localToWorld() * Vec4(x * size.x, y * size.y, 0, 1)) - eye);
      const float across = glm::degrees(std::atan2(v.x, v.z)), up = glm::degrees(std::atan2(v.y, v.z));
      EXPECT_TRUE(std::abs(across) < halfWidth && std::abs(up) < halfHeight)
          << "a corner of the step panel is " << across << " degrees across and " << up << " up the view";
    }
}

// The menu stays where the deck's spot has it for every step after: the basket's steps are worked
// over the ring, the grid's wipe from over the hub where the cloth is laid, and from there the
// step panel and the completion screen that follows it face the eyes, not stand edge-on beside them.
TEST(LegacyBasketSteps, TheStepPanelFacesTheTraineeAtTheBasket) {
  StepsBench b;
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuVessel").position());
  menu.SetRotation(b.At("Spots/MenuVessel").rotation());
  const Vec3 deck = b.At("Spots/Solo").position();
  for (const char* board : {"ModulePanel", "CompletionPanel"}) {
    Node& panel = *menu.FindDeep(board);
    const Vec3 middle(panel.localToWorld() * Vec4(0, 0, 0, 1));
    const Vec3 eye(0, deck.y + 1.7f, 0);  // standing over the hub, the cloth's place
    // A panel is read from its -Z side.
    const float turn =
        glm::degrees(std::acos(glm::clamp(glm::dot(-panel.forward(), glm::normalize(eye - middle)), -1.0f, 1.0f)));
    EXPECT_LT(turn, 60) << board << " is turned " << turn << " degrees from the eyes over the hub";
    EXPECT_LT(glm::length(eye - middle), 2.0f) << board << " is " << glm::length(eye - middle) << " m off";
  }
}

// Between steps the next one is read from where the last was done: at the ring's edge on the tray's
// side, where the basket is set down. Looked at from there, the step panel has the seated basket
// in view below it (a good part of its rim), not the wall beside the tray alone.
TEST(LegacyBasketSteps, TheSeatedBasketIsInViewWithTheStepPanel) {
  StepsBench b;
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuVessel").position());
  menu.SetRotation(b.At("Spots/MenuVessel").rotation());
  const Vec3 panel(menu.FindDeep("ModulePanel")->localToWorld() * Vec4(0, 0, 0, 1));
  const Vec3 seat = b.At("Seat").position();
  const float deck = b.At("Spots/Solo").position().y;
  for (const Vec2& at : {Vec2(-0.3f, -0.95f), Vec2(-0.8f, -0.85f)}) {
    const Vec3 eye(at.x, deck + 1.7f, at.y);
    const Vec3 to = panel - eye;
    const Quat look = AngleAxis(glm::degrees(std::atan2(to.x, to.z)), Vec3(0, 1, 0)) *
                      AngleAxis(-glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z))), Vec3(1, 0, 0));
    int seen = 0;
    constexpr int kAround = 48;
    for (int i = 0; i < kAround; ++i) {
      const float a = glm::radians(360.0f * static_cast<float>(i) / kAround);
      const Vec3 v = glm::inverse(look) * (seat + Vec3(0.9f * std::sin(a), 0.25f, 0.9f * std::cos(a)) - eye);
      seen += v.z > 0 && InFrame({glm::degrees(std::atan2(v.x, v.z)), glm::degrees(std::atan2(v.y, v.z))});
    }
    EXPECT_GE(seen, kAround / 6) << "from (" << at.x << ", " << at.y << ") the step panel's view holds " << seen
                                 << " of " << kAround << " points of the basket's rim";
  }
}

// While the whole basket is to be set in its zone it glows on its halves, not on the locating
// cross lying on them, which glowed on its own as it came in and is not what is taken.
TEST(LegacyBasketSteps, TheWholeBasketGlowsOnItsHalvesNotOnTheCrossLyingOnThem) {
  StepsBench b(3);
  VandryReactor_Sim& s = b.sim();
  ASSERT_TRUE(b.Until([&] { return s.SnapZone_BB_Right->Snapped.ListenerCount() > 0; }));
  b.Snap(s.SnapZone_BB_Right.tryGet(), "HalfRight");
  b.Snap(s.SnapZone_BB_Left.tryGet(), "HalfLeft");
  ASSERT_TRUE(b.Until([&] { return s.SnapZone_BB_Full->Snapped.ListenerCount() > 0; }, 60));
  const ObjectHighlighter* glow = s.OH_BB_Full.tryGet();
  ASSERT_TRUE(glow && glow->pulsing());
  const auto glows = [&](const char* part) {
    for (Material* m : b.At(part).GetComponent<Renderer>()->materials())
      for (const Ref<Material>& g : glow->highlightedMaterials())
        if (g.tryGet() == m) return true;
    return false;
  };
  EXPECT_TRUE(glows("Basket/Mesh/Left/Grid"));
  for (const char* cross : {"Basket/Cross", "Basket/Cross/Bar", "Basket/Cross/Hub"})
    EXPECT_FALSE(glows(cross)) << cross;
}

// The feeler gauge waits in its case on the tool tray, a step from the gap it goes into: whoever
// turns to it from the ring's edge has the step panel beside it, and whoever has put its blade
// into the gap reads the next step from there, near enough for its words and not at their face.
TEST(LegacyBasketSteps, TheGaugeWaitsOnTheTrayAStepFromItsGapWithThePanelInReadingReach) {
  StepsBench b;
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuVessel").position());
  menu.SetRotation(b.At("Spots/MenuVessel").rotation());
  const auto flat = [](const Vec3& a, const Vec3& c) { return std::hypot(a.x - c.x, a.z - c.z); };
  const DrawnBox tray = Drawn(b.At("ToolTray"));
  for (const char* laid : {"Gauge", "GaugeCase"}) {
    const DrawnBox on = Drawn(b.At(laid));
    EXPECT_NEAR(on.min.y, tray.max.y, 0.005f) << laid << " does not lie on the tray";
    const Vec3 mid = on.mid();
    EXPECT_TRUE(mid.x > tray.min.x && mid.x < tray.max.x && mid.z > tray.min.z && mid.z < tray.max.z)
        << laid << " is off the tray, at " << mid.x << ", " << mid.z;
  }
  const Vec3 gap = b.At("GaugeZone").position();
  EXPECT_LT(flat(Drawn(b.At("Gauge")).mid(), gap), 0.8f) << "the gauge is more than a step from its gap";
  const Vec3 panel(menu.FindDeep("ModulePanel")->localToWorld() * Vec4(0, 0, 0, 1));
  EXPECT_GT(flat(gap, panel), 0.8f) << "the step panel is at the face of whoever kneels at the gap";
  EXPECT_LT(flat(gap, panel), 1.6f) << "the step panel is " << flat(gap, panel) << " m from the gap";
}

// The basket's wipe: the dust lies on the seated basket's grid, just over it, and the progress
// bar the step puts out over the right half, leant down towards the deck, stands clear above the
// dust with all its edges: no corner of it dips into the dust it measures.
TEST(LegacyBasketSteps, TheWipesBarStandsClearOverTheDustOnTheSeatedGrid) {
  StepsBench b(5);
  ASSERT_TRUE(b.Until([&] { return b.Shown("WipeBar"); }, 30));
  b.At("Basket").SetPosition(b.At("Seat").position());  // where the seat holds it
  const Mat4 bar = b.At("WipeBar").localToWorld();
  const Vec2 size = b.At("WipeBar").GetComponent<Canvas>()->size;
  for (const char* half : {"Left", "Right"}) {
    SCOPED_TRACE(half);
    const DrawnBox grid = Drawn(b.At(std::string("Basket/Mesh/") + half + "/Grid"));
    const DrawnBox dust = Drawn(b.At(std::string("BasketDirt/") + half));
    EXPECT_GT(dust.min.y, grid.max.y) << "the dust is " << grid.max.y - dust.min.y << " m inside the grid";
    EXPECT_LT(dust.max.y, grid.max.y + 0.01f) << "the dust is " << dust.max.y - grid.max.y << " m over the grid";
    // Along each edge of the bar, where it passes over the dust.
    for (int e = 0; e < 4; ++e)
      for (int i = 0; i <= 20; ++i) {
        const float t = -0.5f + i / 20.0f;
        const Vec2 local = e < 2 ? Vec2(t, e == 0 ? -0.5f : 0.5f) : Vec2(e == 2 ? -0.5f : 0.5f, t);
        const Vec3 p(bar * Vec4(local * size, 0, 1));
        if (p.x < dust.min.x || p.x > dust.max.x || p.z < dust.min.z || p.z > dust.max.z) continue;
        EXPECT_GT(p.y, dust.max.y + 0.001f) << "the bar's edge meets the dust at " << p.x << ", " << p.y << ", " << p.z;
      }
  }
}

// A half let go over the ring falls through its open middle onto the deck under it, where no
// hand reaches: it goes back to where it was offered, and glows again there.
TEST(LegacyBasketSteps, AHalfDroppedThroughTheRingComesBackToWhereItWasOffered) {
  for (const char* name : {"HalfLeft", "HalfRight"}) {
    SCOPED_TRACE(name);
    StepsBench b(3);
    VandryReactor_Sim& s = b.sim();
    ASSERT_TRUE(b.Until([&] { return s.SnapZone_BB_Right->Snapped.ListenerCount() > 0; }));
    Node& half = b.At(name);
    const Vec3 offered = half.position();
    Body* body = half.GetComponent<Body>();
    body->SetKinematic(false);
    body->SetGravity(true);
    // Over the ring's middle, a hand's breadth above it.
    half.SetPosition(Vec3(offered.x * 0.3f, Drawn(b.At("SupportRing")).max.y + 0.1f, 0));
    b.Seconds(4);
    EXPECT_NEAR(glm::distance(half.position(), offered), 0, 0.01f) << "lies out of reach";
    EXPECT_TRUE(half.GetComponent<Interactable>()->isGrabbable);
    EXPECT_TRUE(half.GetComponent<ObjectHighlighter>()->pulsing()) << "no longer glows";
  }
}

// The seam's bolts and nuts are each drawn whole, driven home: every bolt's shank through both
// flanges of the seated basket with its head outside the right one, and a nut on every bolt's line
// outside the left one.
TEST(LegacyBasketSteps, TheSeamsBoltsPassBothFlangesWithANutOnEach) {
  StepsBench b;
  // Where they come in: the basket in its zone.
  b.At("Basket").SetPosition(b.At("BasketZone").position());
  const DrawnBox left = Drawn(b.At("Basket/Mesh/Left/Flange"));
  const DrawnBox right = Drawn(b.At("Basket/Mesh/Right/Flange"));
  std::vector<Vec3> lines;
  for (Node* bolt : b.At("Bolts/Mesh").children()) {
    SCOPED_TRACE(bolt->name());
    const std::string at = "Bolts/Mesh/" + bolt->name() + "/Look/";
    const DrawnBox shank = Drawn(b.At(at + "Shank"));
    const DrawnBox head = Drawn(b.At(at + "Head"));
    EXPECT_LT(shank.min.x, left.min.x) << "falls short of the left flange";
    EXPECT_GT(head.min.x, right.max.x - 1e-4f) << "head inside the right flange";
    EXPECT_GT(head.max.y - head.min.y, 1.5f * (shank.max.y - shank.min.y)) << "no head wider than its shank";
    EXPECT_TRUE(shank.mid(1) > left.min.y && shank.mid(1) < left.max.y) << "over or under the flanges";
    EXPECT_TRUE(shank.mid(2) > left.min.z && shank.mid(2) < left.max.z) << "beyond the seam's ends";
    lines.push_back(shank.mid());
  }
  EXPECT_GE(lines.size(), 4u);
  size_t nuts = 0;
  for (Node* nut : b.At("Nuts/Mesh").children()) {
    SCOPED_TRACE(nut->name());
    ++nuts;
    const DrawnBox hex = Drawn(*nut);
    EXPECT_LT(hex.max.x, left.min.x) << "inside the left flange";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Vec3& l) {
      return std::abs(l.y - hex.mid(1)) < 0.002f && std::abs(l.z - hex.mid(2)) < 0.002f;
    })) << "on no bolt's line";
  }
  EXPECT_EQ(nuts, lines.size());
}

// The basket held in its zone hangs clear over the outline of its seat on the ring, which shows
// under it where it is to be set down, instead of inside it.
TEST(LegacyBasketSteps, TheSeatsOutlineShowsUnderTheBasketHeldInItsZone) {
  StepsBench b;
  b.At("Basket").SetPosition(b.At("BasketZone").position());
  const DrawnBox held = Drawn(b.At("Basket/Mesh")), seat = Drawn(b.At("Seat/Ghost"));
  EXPECT_GT(held.min.y, seat.max.y + 0.02f) << "the seat's outline is inside the basket held over it";
}

// Seen from the deck, looking down into the basket: the grid's grating runs in straight bars
// across each half, its pattern laid flat (a metre on the floor is a metre of pattern, also at
// the seam's middle, where a pattern wound round the centre closes into spokes), and the gauge's
// outline at the rim shows its handle's length, not the end of a strip.
TEST(LegacyBasketSteps, TheBasketsGridAndTheGaugesOutlineReadFromAbove) {
  StepsBench b;
  for (const char* grid : {"Basket/Mesh/Left/Grid", "HalfLeft/Mesh/Grid", "HalfRight/Mesh/Grid"}) {
    SCOPED_TRACE(grid);
    const Mesh& m = *b.At(grid).GetComponent<Shape>()->mesh();
    std::vector<size_t> top;
    for (size_t i = 0; i < m.positions.size(); ++i)
      if (m.normals[i].y > 0.99f) top.push_back(i);
    ASSERT_GT(top.size(), 3u);
    float worst = 0;
    for (size_t i : top)
      for (size_t j : top) {
        const Vec2 along(m.positions[i].x - m.positions[j].x, m.positions[i].z - m.positions[j].z);
        worst = std::max(worst, std::abs(glm::length(m.uvs[i] - m.uvs[j]) - glm::length(along)));
      }
    EXPECT_LT(worst, 0.01f) << "the grating's pattern is not laid flat over the grid";
  }
  const DrawnBox ghost = Drawn(b.At("GaugeZone/Ghost"));
  EXPECT_GT(std::max(ghost.max.x - ghost.min.x, ghost.max.z - ghost.min.z), 0.08f)
      << "the gauge's outline is a sliver from above";
}

}  // namespace
}  // namespace mw::test
