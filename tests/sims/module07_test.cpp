// Reactor module 7 on its own, solo, as the menu makes it in the reactor, worked through by its
// snap zones: the introduction's last line, the beams' pair closing on the second snap, the
// corner panels' and keys' pairs a second after the later snap, where the automatic stages leave
// the parts, the height at which each part is offered, and the clean-up's materials and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/ui/canvas.h"
#include "interaction/player_rig.h"
#include "interaction/surface_cleaner.h"
#include "sim_bench.h"
#include "sims/reactor/module07/module7.h"

namespace mw::test {
namespace {

// The placement rounds, each a pair of zones, in the order the steps offer them.
constexpr const char* kRounds[][2] = {{"MainBeamLeft", "MainBeamRight"},
                                      {"VeskPanels/LeftCorner", "VeskPanels/RightCorner"},
                                      {"Securing/WedgeStayLeft", "Securing/WedgeStayRight"},
                                      {"Securing/KeyPanelsLeft", "Securing/KeyPanelsRight"},
                                      {"Securing/KeyBeamLeft", "Securing/KeyBeamRight"},
                                      {"Securing/KeyRingLeft", "Securing/KeyRingRight"}};

// The window's rig, made before the sim, which takes it when the scene starts: the reactor's scene
// alone brings none, and without it the steps' teleports move nothing.
void MakeRig(World& w) {
  SceneLoader(MW_SOURCE_DIR "/content").MakeTemplate(w, "templates/player_rig.yaml", "PlayerRig");
}

struct Module7Bench : SimBench {
  explicit Module7Bench(const std::function<void(World&)>& before = {})
      : SimBench("reactor", "reactor_module07", "ReactorModule7", -1, before) {}
  VandryReactor_Module7& sim() { return SimAs<VandryReactor_Module7>(); }
  // Until the part can be taken and its zone shows and listens, at most `seconds`.
  void UntilOffered(std::string_view path, double seconds = 120) {
    for (long i = 0, n = std::lround(seconds / 0.25); i < n; ++i) {
      if (Part(path).isGrabbable && Zone(path).node().activeInHierarchy() &&
          At(std::string(path) + "/Zone/Ghost").activeSelf())
        break;
      Seconds(0.25);
    }
    ASSERT_TRUE(Part(path).isGrabbable) << path << " is never offered";
    Seconds(0.5);  // the listeners come as the round's last action
  }
  void UntilStep(int s, int in = 0, double seconds = 200) {
    for (long i = 0, n = std::lround(seconds / 0.1); i < n && !(step() == s && internal() == in); ++i) Seconds(0.1);
    ASSERT_EQ(step(), s);
    ASSERT_EQ(internal(), in);
  }
  float Y(std::string_view path) { return At(path).position().y; }
  // Every placement round done by its zones, in order, up to the clean-up.
  void WorkToCleanUp() {
    for (auto& pair : kRounds) {
      UntilOffered(pair[1], 200);
      Zone(pair[0]).Snap();
      Zone(pair[1]).Snap();
    }
    UntilStep(6);
  }
};

TEST(ReactorModule7, TheIntroductionsLastLineIsHeardInFullBeforeTheBeamsStep) {
  Module7Bench b;
  const AudioClip* vo3 = b.sim().m7().Standard_Vesk_Tray_VO3.tryGet();
  ASSERT_TRUE(vo3);
  AudioSource* voice = b.sim().audioManager->audioSource.tryGet();
  ASSERT_TRUE(voice);
  double heard = 0;
  for (int i = 0; i < 60 * 120 && b.step() < 2; ++i) {
    if (voice->clip.tryGet() == vo3) heard = std::max(heard, voice->time());
    b.Frames(1);
  }
  ASSERT_EQ(b.step(), 2);
  EXPECT_GE(heard, vo3->length() - 0.05) << "the line is cut by the beams' first line";
  EXPECT_TRUE(b.sim().SurfaceColliderTwo->activeSelf());
  EXPECT_FALSE(b.sim().SurfaceColliderOne->activeSelf());
  // The clean-up's grit is not drawn over the open bay before the panel it lies on is there.
  ASSERT_EQ(b.sim().DirtPanelM7.size(), 4u);
  for (const Ref<ObjectHighlighter>& dirt : b.sim().DirtPanelM7)
    EXPECT_FALSE(dirt->node().activeInHierarchy()) << dirt->node().name() << " lies on nothing";
}

TEST(ReactorModule7, PairsCloseOnTheirLaterSnapAndTheAutomaticStagesSetEverythingInPlace) {
  Module7Bench b;
  b.UntilStep(2);

  // The beams: the second snap closes the round at once, whichever beam it is.
  b.UntilOffered("MainBeamRight");
  b.Zone("MainBeamRight").Snap();
  EXPECT_FALSE(b.Part("MainBeamRight").isGrabbable);
  EXPECT_EQ(b.internal(), 0);
  b.Zone("MainBeamLeft").Snap();
  EXPECT_EQ(b.internal(), 1) << "the beams' round has no wait";

  // The corner panels: a second after the later snap.
  b.UntilStep(4);
  b.UntilOffered("VeskPanels/LeftCorner");
  b.Zone("VeskPanels/LeftCorner").Snap();
  EXPECT_FALSE(b.Part("VeskPanels/LeftCorner").isGrabbable) << "grab goes at the snap, before the flag";
  b.Seconds(0.5);
  b.Zone("VeskPanels/RightCorner").Snap();
  b.Seconds(0.9);
  EXPECT_EQ(b.internal(), 0);
  b.Seconds(0.2);
  EXPECT_EQ(b.internal(), 1);

  // The four securing rounds, right side first each time. The tool box their keys wait on comes
  // with them, once the panels it stands on are in.
  EXPECT_FALSE(b.At("ToolBox").activeInHierarchy());
  b.UntilStep(5);
  EXPECT_TRUE(b.At("ToolBox").activeInHierarchy());
  const char* rounds[4][2] = {{"Securing/WedgeStayLeft", "Securing/WedgeStayRight"},
                              {"Securing/KeyPanelsLeft", "Securing/KeyPanelsRight"},
                              {"Securing/KeyBeamLeft", "Securing/KeyBeamRight"},
                              {"Securing/KeyRingLeft", "Securing/KeyRingRight"}};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(rounds[r][0]);
    b.UntilStep(5, 2 * r);
    b.UntilOffered(rounds[r][1]);
    b.Zone(rounds[r][1]).Snap();
    b.Seconds(1.1);
    EXPECT_EQ(b.internal(), 2 * r) << "one side alone";
    b.Zone(rounds[r][0]).Snap();
    b.Seconds(0.8);
    EXPECT_EQ(b.internal(), 2 * r);
    b.Seconds(0.4);
    EXPECT_EQ(b.internal(), 2 * r + 1);
  }
  b.UntilStep(6);

  // Where the automatic stages left things: tweens on different axes of one object compose.
  EXPECT_NEAR(b.Y("ClosingPlates"), 16.211f, 1e-3);
  EXPECT_NEAR(b.At("ClosingPlates").localScale().x, 0.93f, 1e-3);
  EXPECT_NEAR(b.At("ClosingPlates").localScale().z, 1.0f, 1e-3);
  EXPECT_NEAR(b.Y("TapeGasket"), 16.208f, 1e-3);
  EXPECT_NEAR(b.Y("VeskPanels/AutoCorners"), 16.364f, 1e-3);
  EXPECT_NEAR(b.Y("VeskPanels/AutoPanels"), 16.398f, 1e-3);
  Node& gaskets = *b.sim().AutoPlacedPreCutGasket;
  EXPECT_EQ(gaskets.parent(), &b.At("VeskPanels/AutoPanels")) << "the gaskets went down with the panels";
  for (Node* g : gaskets.children())
    EXPECT_NEAR(g->position().y, 16.212f, 2e-3) << g->name() << " on the seam of the laid panels";
  EXPECT_NEAR(b.Y("RopeGasket"), 16.219f, 1e-3);
  for (const Ref<ObjectHighlighter>& dirt : b.sim().DirtPanelM7) {
    EXPECT_TRUE(dirt->node().activeInHierarchy());
    EXPECT_NEAR(dirt->node().position().y, 16.214f, 1e-3) << dirt->node().name() << " on the laid panel";
  }
  EXPECT_NEAR(b.At("RopeGasket").localScale().y, 1.0f, 1e-3);
  EXPECT_NEAR(b.At("Securing/WedgeStays").position().x, -0.083f, 1e-3);
  EXPECT_NEAR(b.Y("Securing/WedgeStays/Wedge0"), 16.29f, 1e-3);
  EXPECT_NEAR(b.At("Securing/KeysPanels").position().z, 0.112f, 1e-3);
  EXPECT_NEAR(b.Y("Securing/KeysPanels/Key0"), 16.29f, 1e-3);
  EXPECT_NEAR(b.At("Securing/KeysBeamLeft").position().z, 0.59f, 1e-3);
  EXPECT_NEAR(b.At("Securing/KeysBeamRight").position().z, -0.59f, 1e-3);
  EXPECT_NEAR(b.Y("Securing/KeysBeamRight/Key3"), 16.233f, 1e-3);
  const Quat ring = b.At("Securing/KeysRing").rotation();
  EXPECT_NEAR(std::abs(ring.w), 1.0f, 1e-4) << "the ring's keys turned into place";
  for (const char* h :
       {"Securing/WedgeStayLeft/Zone/Ghost", "Securing/KeysRingPlace", "RopeGasketPlace", "PanelsPlace"})
    EXPECT_FALSE(b.At(h).activeSelf()) << h;
}

TEST(ReactorModule7, TheCleanUpWipesOnlyItsOwnDirtAndClosesAfterItsLine) {
  Module7Bench b;
  b.WorkToCleanUp();
  ASSERT_EQ(b.step(), 6);
  Material stray;
  SurfaceCleaner::dirtMat().emplace_back(&stray);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  // A grab before the cloth listens completes nothing.
  cloth.Grabbed.Raise(Ref<Interactor>());
  EXPECT_EQ(b.internal(), 0);
  for (int i = 0; i < 60 * 60 && cloth.Grabbed.ListenerCount() < 2; ++i) b.Frames(1);
  EXPECT_TRUE(cloth.node().GetComponent<Interactable>()->isGrabbable);
  EXPECT_NEAR(b.sim().Scaffolding->position().y, 9.72f, 1e-3) << "the scaffold is up again";
  EXPECT_TRUE(b.sim().SurfaceColliderTwo->activeSelf());
  cloth.Grabbed.Raise(Ref<Interactor>());
  ASSERT_EQ(b.internal(), 1);
  b.Seconds(2.1);
  ASSERT_EQ(SurfaceCleaner::dirtMat().size(), 4u) << "exactly this module's dirt";
  for (const auto& m : SurfaceCleaner::dirtMat()) EXPECT_NE(m.tryGet(), &stray);
  SurfaceCleaner* surface = b.sim().dirtHandler->GetComponent<SurfaceCleaner>();
  ASSERT_TRUE(surface);
  surface->Cleaned.Raise();
  EXPECT_EQ(b.step(), -1) << "the module ends with the wipe";
  EXPECT_FALSE(cloth.node().activeSelf());
  EXPECT_FALSE(b.sim().dirtHandler->activeSelf());
  PersistentMenuHandler& menu = *b.sim().PersistentMenu;
  const double line = b.sim().m7().Standard_Vesk_Tray_VO29->length();
  b.Seconds(1.0 + line - 0.2);
  EXPECT_FALSE(menu.CompletionPanel->activeSelf()) << "not before the line is over";
  b.Seconds(0.4);
  EXPECT_TRUE(menu.CompletionPanel->activeSelf());
}

// The grit the clean-up wipes lies a stride or more from the menu on the boards, across the floor,
// so that the wipe ends where the completion panel that follows is read whole, not from half a
// metre with its text running out of the view.
TEST(ReactorModule7, TheGritLiesAStrideFromTheMenuOnTheBoards) {
  Module7Bench b;
  Node& menu = b.At("PersistentMenu");
  menu.SetPosition(b.At("Spots/MenuDeck").position());
  menu.SetRotation(b.At("Spots/MenuDeck").rotation());
  Node& panel = *menu.FindDeep("CompletionPanel");
  const float width = panel.GetComponent<Canvas>()->size.x;
  ASSERT_EQ(b.sim().DirtPanelM7.size(), 4u);
  for (const auto& dirt : b.sim().DirtPanelM7) {
    const float apart = FlatFromBoard(panel, width, Drawn(dirt->node()).mid());
    EXPECT_GE(apart, 1.0f) << dirt->node().name() << " lies " << apart << " m from the completion panel";
  }
}

// The trestles the beams wait on stand on the walk boards for the beams, and are cleared away
// while the crew watches the gasketing, so that they are not underfoot and before the eyes when
// the crew comes back for the corner panels and the keys.
TEST(ReactorModule7, TheBeamsTrestlesAreClearedAwayOnceTheBeamsAreIn) {
  Module7Bench b;
  Node& trestles = b.At("BeamTrestles");
  ASSERT_EQ(trestles.children().size(), 4u);
  b.UntilOffered("MainBeamLeft");
  EXPECT_TRUE(trestles.activeInHierarchy()) << "the beams wait on them";
  b.Zone("MainBeamLeft").Snap();
  b.Zone("MainBeamRight").Snap();
  b.UntilOffered("VeskPanels/LeftCorner", 200);
  EXPECT_FALSE(trestles.activeInHierarchy()) << "still on the boards when the crew is back from the gallery";
}

// Each round's wedge stays or keys wait on stands of their own, which come with that round's parts
// and are cleared off the tray once they are in: no stand stands empty about the tray, before its
// round among the seams being fitted or after it beside those just fitted, and none is left for
// the clean-up.
TEST(ReactorModule7, TheKeysRestsStandOnlyWhileTheirRoundsAreOffered) {
  Module7Bench b;
  Node& rests = b.At("ToolBox/Rests");
  ASSERT_EQ(rests.children().size(), 8u);
  // The rest a part waits on: the one it stands over.
  const auto restUnder = [&](const Vec3& at) {
    Node* best = nullptr;
    for (Node* r : rests.children())
      if (!best || Flat(r->position(), at) < Flat(best->position(), at)) best = r;
    return best;
  };
  for (auto& pair : kRounds) {
    const bool securing = std::string(pair[0]).rfind("Securing/", 0) == 0;
    std::vector<Node*> used;
    for (const char* side : pair)
      if (securing) used.push_back(restUnder(b.At(std::string(side) + "/Part").position()));
    // Nor before: a stand set out ahead of its part stands empty through the round's opening lines.
    for (int i = 0; securing && i < 2000 && !b.At(std::string(pair[0]) + "/Part").activeInHierarchy(); ++i) {
      for (Node* r : used)
        ASSERT_FALSE(r->activeInHierarchy()) << pair[0] << ": " << r->name() << " out before its part";
      b.Seconds(0.1);
    }
    b.UntilOffered(pair[1], 200);
    for (Node* r : rests.children()) {
      const bool in = std::find(used.begin(), used.end(), r) != used.end();
      EXPECT_EQ(r->activeInHierarchy(), in)
          << pair[0] << ": " << r->name() << (in ? " is not out for the part that waits on it" : " stands empty");
    }
    b.Zone(pair[0]).Snap();
    b.Zone(pair[1]).Snap();
    if (!securing) continue;
    b.Seconds(1.5);
    for (Node* r : used)
      EXPECT_FALSE(r->activeSelf()) << pair[0] << ": " << r->name() << " left by the seam fitted from it";
  }
  b.UntilStep(6);
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  for (int i = 0; i < 60 * 60 && cloth.Grabbed.ListenerCount() < 2; ++i) b.Frames(1);
  EXPECT_FALSE(rests.activeInHierarchy()) << "still on the tray when the cloth is offered";
}

// Each stand is one turned piece from its foot on the panel up under its dish, not a dish held up
// on a post of its own: so it reads as set down on the tray, not as a tray held out in the air.
TEST(ReactorModule7, EachKeyStandIsOnePieceFromItsFootToItsDish) {
  Module7Bench b;
  for (Node* rest : b.At("ToolBox/Rests").children()) {
    const DrawnBox face = Drawn(*rest->FindDeep("Plate"));
    bool borne = false;
    for (Node* piece : rest->children()) {
      if (piece->name() == "Plate") continue;
      const DrawnBox d = Drawn(*piece);
      borne = borne ||
              (d.min.y < rest->position().y + 0.002f && d.max.y > face.min.y - 0.002f && d.min.x < face.min.x + 0.01f &&
               d.max.x > face.max.x - 0.01f && d.min.z < face.min.z + 0.01f && d.max.z > face.max.z - 0.01f);
    }
    EXPECT_TRUE(borne) << rest->name() << ": no one piece reaches from its foot up under the whole of its dish";
  }
}

// The walk boards laid again for the clean-up lie on the beams clear of every key and wedge stay
// that the securing set: none pokes up through a board under the crew's feet.
TEST(ReactorModule7, TheWalkBoardsLaidForTheCleanUpLieClearOfTheKeys) {
  Module7Bench b;
  b.WorkToCleanUp();
  InteractableEventSync& cloth = *b.sim().cleaningCloth;
  for (int i = 0; i < 60 * 60 && cloth.Grabbed.ListenerCount() < 2; ++i) b.Frames(1);
  std::vector<DrawnBox> boards;
  for (Node* n : b.At("Floors/Deck").children())
    if (n->name().rfind("Board", 0) == 0) boards.push_back(Drawn(*n));
  ASSERT_EQ(boards.size(), 2u);
  for (const char* group : {"Securing/WedgeStays", "Securing/KeysPanels", "Securing/KeysBeamLeft",
                            "Securing/KeysBeamRight", "Securing/KeysRing"})
    for (Node* part : b.At(group).children()) {
      const DrawnBox p = Drawn(*part);
      for (const DrawnBox& board : boards) {
        const bool through = p.min.x < board.max.x && p.max.x > board.min.x && p.min.z < board.max.z &&
                             p.max.z > board.min.z && p.max.y > board.min.y;
        EXPECT_FALSE(through) << group << "/" << part->name() << " reaches " << p.max.y - board.min.y
                              << " m into a walk board, at " << p.mid().x << ", " << p.mid().z;
      }
    }
}

// Where the automatic stages set the wedge stays and keys, each has its see-through copy in the
// stage's destination highlight, of its size and exactly where it comes to lie, not a mark or a
// line that a fitter cannot tell a key from.
TEST(ReactorModule7, EveryPartSetByTheSecuringStagesComesDownIntoACopyOfItself) {
  Module7Bench b;
  b.WorkToCleanUp();
  const std::pair<const char*, const char*> stages[] = {{"Securing/WedgeStays", "Securing/WedgeStaysPlace"},
                                                        {"Securing/KeysPanels", "Securing/KeysPanelsPlace"},
                                                        {"Securing/KeysBeamLeft", "Securing/KeysBeamsPlace"},
                                                        {"Securing/KeysBeamRight", "Securing/KeysBeamsPlace"},
                                                        {"Securing/KeysRing", "Securing/KeysRingPlace"}};
  for (const auto& [group, place] : stages) {
    std::vector<DrawnBox> ghosts;
    for (Node* g : b.At(place).children()) ghosts.push_back(Drawn(*g));
    for (Node* part : b.At(group).children()) {
      const DrawnBox at = Drawn(*part);
      const bool copied = std::any_of(ghosts.begin(), ghosts.end(), [&](const DrawnBox& g) {
        return glm::length(g.min - at.min) < 0.004f && glm::length(g.max - at.max) < 0.004f;
      });
      EXPECT_TRUE(copied) << group << "/" << part->name() << " lies at " << at.mid().x << ", " << at.mid().y << ", "
                          << at.mid().z << " with no copy of itself in " << place;
    }
  }
}

// As each automatic stage's highlight comes on, the set it shows is where it goes: every wedge stay
// or key the stage fits stands in its seam within a finger's breadth of its copy, and the two the
// crew fitted lie in copies of their own. A part of the set hanging over the tray away from any
// copy, or one already home outside the highlight, is a loose part waiting to be taken to one
// who watches the rest being fitted.
TEST(ReactorModule7, EachAutomaticStageShowsItsWholeSetWhereItGoes) {
  Module7Bench b;
  struct Stage {
    int round;  // in kRounds
    std::vector<const char*> groups;
    const char* place;
  };
  const Stage stages[] = {{2, {"Securing/WedgeStays"}, "Securing/WedgeStaysPlace"},
                          {3, {"Securing/KeysPanels"}, "Securing/KeysPanelsPlace"},
                          {4, {"Securing/KeysBeamLeft", "Securing/KeysBeamRight"}, "Securing/KeysBeamsPlace"},
                          {5, {"Securing/KeysRing"}, "Securing/KeysRingPlace"}};
  const auto nearestCopy = [&](const char* place, const DrawnBox& at) {
    float best = 1e9f;
    for (Node* g : b.At(place).children()) best = std::min(best, glm::length(Drawn(*g).mid() - at.mid()));
    return best;
  };
  int r = 0;
  for (const Stage& s : stages) {
    for (; r <= s.round; ++r) {
      b.UntilOffered(kRounds[r][1], 200);
      b.Zone(kRounds[r][0]).Snap();
      b.Zone(kRounds[r][1]).Snap();
    }
    for (int i = 0; i < 400 && !b.At(s.place).activeInHierarchy(); ++i) b.Seconds(0.05);
    ASSERT_TRUE(b.At(s.place).activeInHierarchy()) << s.place << " never comes on";
    for (const char* group : s.groups)
      for (Node* part : b.At(group).children())
        EXPECT_LE(nearestCopy(s.place, Drawn(*part)), 0.03f)
            << group << "/" << part->name() << " is not in its seam as " << s.place << " comes on";
    for (const char* fitted : kRounds[s.round])
      EXPECT_LE(nearestCopy(s.place, Drawn(b.At(std::string(fitted) + "/Part"))), 0.004f)
          << fitted << ", fitted by the crew, lies outside " << s.place;
  }
}

// The outline each round of keys shows is of that round's key: no piece of it is of the size of a
// piece of the keys already home in the seams fitted before, which would read as more keys of
// the kind to take, lying about the tray.
TEST(ReactorModule7, EachRoundsKeyOutlineDiffersFromTheKeysAlreadyHome) {
  Module7Bench b;
  // The crew's part and the set fitted for them, round by round.
  const std::pair<const char*, const char*> sets[] = {{"Securing/KeyPanelsLeft", "Securing/KeysPanels"},
                                                      {"Securing/KeyBeamLeft", "Securing/KeysBeamLeft"},
                                                      {"Securing/KeyRingLeft", "Securing/KeysRing"}};
  const std::function<void(Node&, std::vector<Vec3>&)> sizes = [&](Node& n, std::vector<Vec3>& out) {
    if (auto* shape = n.GetComponent<Shape>(); shape && n.GetComponent<Renderer>())
      out.push_back(shape->mesh()->bounds.max - shape->mesh()->bounds.min);
    for (Node* c : n.children()) sizes(*c, out);
  };
  std::vector<Vec3> home;
  for (const auto& [part, set] : sets) {
    std::vector<Vec3> outline;
    sizes(b.At(std::string(part) + "/Zone/Ghost"), outline);
    ASSERT_FALSE(outline.empty()) << part << " shows no outline";
    for (const Vec3& o : outline)
      for (const Vec3& h : home)
        EXPECT_GT(glm::length(o - h), 0.0015f) << "a piece of the outline of " << part << " is of the size of one of "
                                               << "a key already home, " << h.x << " x " << h.y << " x " << h.z;
    sizes(b.At(std::string(part) + "/Part"), home);
    sizes(b.At(set), home);
  }
}

// What is drawn, shown now, inside the body of one standing at `feet`, from the waist to the top
// of the head: its names. What waits at the thigh to be taken is not in it.
void DrawnInTheBody(Node& n, const Vec3& feet, std::vector<std::string>& out) {
  if (!n.activeSelf()) return;
  if (n.GetComponent<Shape>() && n.GetComponent<Renderer>()) {
    const DrawnBox box = Drawn(n);
    const Vec3 lo = feet + Vec3(-0.15f, 0.9f, -0.15f), hi = feet + Vec3(0.15f, 1.9f, 0.15f);
    if (box.min.x < hi.x && box.max.x > lo.x && box.min.y < hi.y && box.max.y > lo.y && box.min.z < hi.z &&
        box.max.z > lo.z)
      out.push_back(n.name());
  }
  for (Node* c : n.children()) DrawnInTheBody(*c, feet, out);
}

// Degrees that the longest side of what `n` draws spans from eyes at `eye`.
float Spans(Node& n, const Vec3& eye) {
  const DrawnBox box = Drawn(n);
  const Vec3 size = box.max - box.min;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  Vec3 from = box.mid(), to = box.mid();
  from[axis] = box.min[axis], to[axis] = box.max[axis];
  return glm::degrees(
      std::acos(glm::clamp(glm::dot(glm::normalize(from - eye), glm::normalize(to - eye)), -1.0f, 1.0f)));
}

// Each part the crew places is offered between the knee and the shoulder of one standing where the
// step has brought the rig, so that it is taken in sight and set at the feet, and large enough
// from there to be told for what it is (a key from a wedge stay, a key from a bolt): none lies at
// the shins on a deck under the tray, nor hangs over the head. Nothing stands in the body of any of the
// crew on the spots of that floor: not the gallery the gasketing was watched from, nor the panels
// hung for it, which wait over the heads of the crew laying the corner panels.
TEST(ReactorModule7, EveryPartIsOfferedBetweenKneeAndShoulderOverTheFloorTheCrewIsBroughtTo) {
  Module7Bench b(MakeRig);
  for (auto& pair : kRounds) {
    b.UntilOffered(pair[1], 200);
    // The feet are on the spot the rig was brought to (the rig itself rides a little above it).
    const Vec3 rig = b.sim().playerRig->node().position();
    const Node* spot = nullptr;
    for (const Node* s : b.At("Spots").children())
      if (std::hypot(s->position().x - rig.x, s->position().z - rig.z) < 0.05f) spot = s;
    ASSERT_TRUE(spot) << "the rig stands on no spot of the module when " << pair[1] << " is offered";
    const float feet = spot->position().y;
    for (const char* part : pair) {
      const float up = b.Y(std::string(part) + "/Part") - feet;
      EXPECT_GE(up, 0.45f) << part << " waits " << up << " m over the feet, below the knee";
      EXPECT_LE(up, 1.45f) << part << " waits " << up << " m over the feet, above the shoulder";
      const float spans = Spans(b.At(std::string(part) + "/Part"), spot->position() + Vec3(0, 1.6f, 0));
      EXPECT_GT(spans, 2.5f) << part << " spans " << spans << " degrees from the eyes on " << spot->name()
                             << ", too small to name";
    }
    for (const Node* s : b.At("Spots").children()) {
      if (std::abs(s->position().y - feet) > 0.01f) continue;
      std::vector<std::string> there;
      DrawnInTheBody(b.Object("ReactorModule7"), s->position(), there);
      EXPECT_TRUE(there.empty()) << "when " << pair[1] << " is offered, " << there.front()
                                 << " stands in the body of one on " << s->name();
    }
    b.Zone(pair[0]).Snap();
    b.Zone(pair[1]).Snap();
  }
  b.UntilStep(6);
}

// The menu goes with the crew: on the gallery for the gasketing, on the boards for the corner
// panels, on the finished tray while the support ring's keys go in, and back on the boards for the
// clean-up, each time where that place puts it, whatever the step before left it at.
TEST(ReactorModule7, TheMenuStandsBesideTheWorkWhereverTheCrewIsBrought) {
  Module7Bench b(MakeRig);
  Node& menu = b.At("PersistentMenu");
  const auto expectAt = [&](const char* place, const char* when) {
    EXPECT_LT(glm::length(menu.position() - b.At(place).position()), 1e-3f)
        << when << ": the menu stands at " << menu.position().x << ", " << menu.position().y << ", "
        << menu.position().z << ", not at " << place;
  };
  for (int r = 0; r < 6; ++r) {
    b.UntilOffered(kRounds[r][1], 200);
    if (r == 0) {
      b.Zone(kRounds[r][0]).Snap();
      b.Zone(kRounds[r][1]).Snap();
      b.UntilStep(3);
      b.Seconds(3);
      expectAt("Spots/MenuGallery", "the gasketing");
      continue;
    }
    if (r == 1) expectAt("Spots/MenuDeck", "the corner panels");
    if (r == 5) expectAt("Spots/MenuTray", "the support ring's keys");
    b.Zone(kRounds[r][0]).Snap();
    b.Zone(kRounds[r][1]).Snap();
  }
  b.UntilStep(6);
  b.Seconds(3);
  expectAt("Spots/MenuDeck", "the clean-up");
}

}  // namespace
}  // namespace mw::test
