// Module 3's clamps and split keys at the window, as a person there does it: from where the
// introduction leaves them, walking to each part with the cursor on it, taking it, crouching to
// lay it in its outline at the tray's edge or on the seam, and a clamp let go short of its outline
// coming back to be taken again.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cement_bench.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/player_spawner.h"
#include "session/platform.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

// Module 3 from the step `index` on, alone, at the window: the trainee stands where the
// introduction's teleport leaves a trainee on their own once the part `first` may be taken.
struct Module3Window {
  ChosenModule chosen{2};  // the main menu's choice of module 3
  CementBench b{"reactor", "reactor_module03", "ReactorModule3"};
  std::unique_ptr<WindowTrainee> me;

  Module3Window(int index, const std::string& first) {
    auto* session = b.w.CreateNode("Session")->AddComponent<Platform>();
    session->multiplayerEnabled = false;
    session->SetMenu(&chosen);
    b.steps().initialStepindex = index;
    me = std::make_unique<WindowTrainee>(b, "ReactorModule3/Spots/TrainerReactor");
    Interactable& part = *b.At(Group(first) + "/Part").GetComponent<Interactable>();
    if (!b.Until([&] { return part.isGrabbable && part.node().activeInHierarchy(); }, 120))
      throw std::runtime_error(first + " never comes to be taken");
    Node& spot = b.At("ReactorModule3/Spots/TrainerReactor");
    for (Node* rig : {me->rig.raw(), PlayerSpawner::Instance()->localPlayer.raw()}) {
      rig->SetPosition(spot.position());
      rig->SetRotation(spot.rotation());
    }
    b.Seconds(0.1);
  }
  static std::string Group(const std::string& part) { return "ReactorModule3/Tray/" + part; }
  void Crouch(bool down) {
    if (me->desk.crouching() == down) return;
    me->Key(Key::C, true);
    b.Seconds(1.0 / 60);
    me->Key(Key::C, false);
  }
};

TEST(Module3AtTheWindow, EachClampIsWalkedToTakenAndLaidInItsOutline) {
  Module3Window m(5, "OuterLeftClamp");  // securing the panels
  CementBench& b = m.b;
  WindowTrainee& me = *m.me;
  auto group = &Module3Window::Group;
  Interactable& first = *b.At(group("OuterLeftClamp") + "/Part").GetComponent<Interactable>();
  auto crouch = [&](bool down) { m.Crouch(down); };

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
    // one too lies in its outline, not where its glide into place had begun.
    EXPECT_LT(glm::distance(part.position(), place), 0.01f)
        << name << " is not laid in its outline but " << glm::distance(part.position(), place) << " m off";
  }
  EXPECT_TRUE(b.Until([&] { return b.step() == 6; }, 60)) << "the step ends when the rest are fitted";
}

// The keys between the panels wait over the seam where the wedge stays have just glowed, each
// straight over its own outline: a key and its outline are seen together, and the key goes in
// pushed straight down, as the step's text says. The keys beside the clamps go in as the clamps did.
TEST(Module3AtTheWindow, EachSplitKeyIsTakenWhereItWaitsAndPushedIntoItsSlot) {
  Module3Window m(6, "RightKey");  // tightening the panels
  CementBench& b = m.b;
  WindowTrainee& me = *m.me;
  std::string on;
  struct Round {
    std::vector<std::string> keys;
    bool straightDown;
  };
  for (const Round& round : {Round{{"RightKey", "CenterKey", "LeftKey"}, true},
                             Round{{"InnerLeftKey", "InnerRightKey", "OuterLeftKey"}, false}}) {
    Interactable& first = *b.At(Module3Window::Group(round.keys[0]) + "/Part").GetComponent<Interactable>();
    ASSERT_TRUE(b.Until([&] { return first.isGrabbable && first.node().activeInHierarchy(); }, 90))
        << round.keys[0] << " never comes to be taken";
    for (const std::string& name : round.keys) {
      Node& part = b.At(Module3Window::Group(name) + "/Part");
      const Vec3 place = b.At(Module3Window::Group(name) + "/Zone").position();
      const Vec3 below = WindowTrainee::Centre(part) - Vec3(0, 0.55f, 0);
      m.Crouch(false);
      const float from = me.Approach(part, on);
      EXPECT_EQ(from, 0) << name << ": " << from << " m from the eyes the hand is not on it but on " << on;
      ASSERT_TRUE(me.Take(part)) << name << " is not taken from "
                                 << glm::distance(me.eyes(), WindowTrainee::Centre(part)) << " m, the eyes at "
                                 << me.eyes().x << " " << me.eyes().y << " " << me.eyes().z << " on "
                                 << (me.hand->touchedObject() ? me.hand->touchedObject()->node().name() : "nothing");
      // The seam is knee high, like the tray's edge: crouched, the hand reaches it.
      m.Crouch(true);
      for (int i = 0; i < 30; ++i) me.Face(round.straightDown ? below : place);
      me.Button(false);
      b.Seconds(1);
      EXPECT_LT(glm::distance(part.position(), place), 0.01f)
          << name << " is not in its slot but " << glm::distance(part.position(), place) << " m off";
    }
  }
  EXPECT_TRUE(b.Until([&] { return b.step() == 7; }, 60)) << "the step ends when the rest are driven home";
}

}  // namespace
}  // namespace mw::test
