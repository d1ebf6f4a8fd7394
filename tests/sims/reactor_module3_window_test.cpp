// Module 3's clamps at the window, as a person there does it: from where the introduction leaves
// them, walking to each clamp with the cursor on it, taking it, crouching to lay it in its outline
// at the tray's edge, and a clamp let go short of its outline coming back to be taken again.
#include <gtest/gtest.h>

#include <string>

#include "cement_bench.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/player_spawner.h"
#include "session/platform.h"

namespace mw::test {
namespace {

// The main menu's choice of module 3: the vessel as the modules before it left it.
struct Module3Chosen : MenuLink {
  int32_t ChosenModuleIndex() const override { return 2; }
  std::string RoomCodeOfSession() const override { return {}; }
  void BackToMainMenu() override {}
};

TEST(Module3AtTheWindow, EachClampIsWalkedToTakenAndLaidInItsOutline) {
  Module3Chosen chosen;
  CementBench b("reactor", "reactor_module03", "ReactorModule3");
  auto* session = b.w.CreateNode("Session")->AddComponent<Platform>();
  session->multiplayerEnabled = false;
  session->SetMenu(&chosen);
  b.steps().initialStepindex = 5;  // securing the panels
  WindowTrainee me(b, "ReactorModule3/Spots/TrainerReactor");
  auto group = [](const std::string& clamp) { return "ReactorModule3/Tray/" + clamp; };
  Interactable& first = *b.At(group("OuterLeftClamp") + "/Part").GetComponent<Interactable>();
  ASSERT_TRUE(b.Until([&] { return first.isGrabbable && first.node().activeInHierarchy(); }, 90));
  // Where the introduction's teleport leaves a trainee on their own.
  Node& spot = b.At("ReactorModule3/Spots/TrainerReactor");
  for (Node* rig : {me.rig.raw(), PlayerSpawner::Instance()->localPlayer.raw()}) {
    rig->SetPosition(spot.position());
    rig->SetRotation(spot.rotation());
  }
  b.Seconds(0.1);
  auto crouch = [&](bool down) {
    if (me.desk.crouching() == down) return;
    me.Key(Key::C, true);
    b.Seconds(1.0 / 60);
    me.Key(Key::C, false);
  };

  // Let go over the deck, short of its outline, the first clamp falls under the tray, out of sight
  // and reach, and comes back to where it waited.
  Node& dropped = first.node();
  const Vec3 waited = dropped.position();
  std::string on;
  me.Approach(dropped, on);
  ASSERT_TRUE(me.Take(dropped));
  me.Face(me.eyes() + Vec3(0, -1, 0.3f));
  me.Button(false);
  b.Seconds(3);
  EXPECT_LT(glm::distance(dropped.position(), waited), 0.01f) << "the dropped clamp lies at " << dropped.position().y;

  for (const char* name : {"OuterLeftClamp", "InnerLeftClamp", "InnerRightClamp"}) {
    Node& part = b.At(group(name) + "/Part");
    const Vec3 place = b.At(group(name) + "/Zone").position();
    crouch(false);
    const float from = me.Approach(part, on);
    EXPECT_EQ(from, 0) << name << ": " << from << " m from the eyes the hand is not on it but on " << on;
    EXPECT_LT(glm::distance(me.eyes(), WindowTrainee::Centre(part)), 0.9f) << name << ": the body does not get there";
    ASSERT_TRUE(me.Take(part)) << name << " is not taken";
    // The outline lies at the tray's edge, by the wall, knee high: out of a standing reach.
    crouch(true);
    for (int i = 0; i < 30; ++i) me.Face(place);
    me.Button(false);
    b.Seconds(1);
    // The last of the round ends it as it snaps, and the round lets go of the clamps at once: that
    // one stays where its glide into place had got to, a few centimetres short.
    const bool last = std::string(name) == "InnerRightClamp";
    EXPECT_LT(glm::distance(part.position(), place), last ? 0.1f : 0.01f) << name << " is not laid in its outline";
  }
  EXPECT_TRUE(b.Until([&] { return b.step() == 6; }, 60)) << "the step ends when the rest are fitted";
}

}  // namespace
}  // namespace mw::test
