// The in-sim menu where a reactor module ends, seen by its crew: from the spot each of the four
// comes back to, the end panel's Main menu button is pointed at from the panel's front (a ray
// from behind passes through a panel), and the panels the menu shows there stay inside the
// vessel's shell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/in_sim_menu.h"
#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "interaction/player_rig.h"
#include "sim_bench.h"
#include "sims/reactor/common/reactor_sim.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw::test {
namespace {

struct EndPose {
  const char* file;
  const char* root;
  const char* menu;                 // the spot the menu stands at
  std::vector<std::string> crew;    // the trainer's spot and the trainees'
  std::vector<std::string> panels;  // the menu's panels shown there
  const char* turnedAs = nullptr;   // where the menu is moved by its position alone: whose turn it keeps
};

constexpr float kShellInside = 2.0f;  // the vessel's inner radius
constexpr float kEyes = 1.6f;         // over the floor a spot stands on

const EndPose kEnds[] = {
    {"reactor_module03",
     "ReactorModule3",
     "Spots/MenuReactor",
     {"Spots/TrainerReactor", "Spots/TraineeReactor0", "Spots/TraineeReactor1", "Spots/TraineeReactor2"},
     {"CompletionPanel", "SideIcons", "SafetyChecklistPanel"}},
    {"reactor_module09",
     "ReactorModule9",
     "Spots/MenuTray",
     {"Spots/TrainerTray", "Spots/TraineeTray0", "Spots/TraineeTray1", "Spots/TraineeTray2"},
     {"CompletionPanel", "SideIcons", "SafetyChecklistPanel"}},
    {"reactor_module12",
     "ReactorModule12",
     "Spots/MenuTray",
     {"Spots/TrainerTray", "Spots/TraineeTray0", "Spots/TraineeTray1", "Spots/TraineeTray2"},
     {"CompletionPanel", "SideIcons"},
     "Spots/MenuLobby"},
    {"reactor_module14",
     "ReactorModule14",
     "Spots/MenuTop",
     {"Spots/TrainerTop", "Spots/TraineeTop0", "Spots/TraineeTop1", "Spots/TraineeTop2"},
     {"CompletionPanel", "SideIcons"}},
};

bool Within(const Node* n, const Node& outer) {
  for (; n; n = n->parent())
    if (n == &outer) return true;
  return false;
}

TEST(ReactorEndPanel, EveryoneOfTheCrewPointsAtMainMenuFromThePanelsFront) {
  for (const EndPose& end : kEnds) {
    SCOPED_TRACE(end.file);
    SimBench b("reactor", end.file, end.root);
    Node& menu = b.At("PersistentMenu");
    reactor::PlaceAt(&menu, &b.At(end.menu));
    if (end.turnedAs) menu.SetRotation(b.At(end.turnedAs).rotation());
    menu.GetComponent<PersistentMenuHandler>()->OpenCompletionScreen();
    b.Frames(1);

    Node& button = b.At("PersistentMenu/CompletionPanel/CompletionButtons/MainMenuButton");
    Canvas& panel = *b.At("PersistentMenu/CompletionPanel").GetComponent<Canvas>();
    panel.Layout();
    const Vec3 target = panel.CanvasToWorld(button.GetComponent<UiRect>()->box().center());
    for (const std::string& spot : end.crew) {
      const Vec3 eyes = b.At(spot).position() + Vec3(0, kEyes, 0);
      Vec2 at;
      float distance = 0;
      if (!panel.RayToCanvas(eyes, target - eyes, at, distance)) {
        ADD_FAILURE() << spot << " sees the panel from behind";
        continue;
      }
      const UiRect* hit = panel.HitTest(at);
      EXPECT_TRUE(hit && Within(&hit->node(), button)) << spot;
    }

    for (const std::string& name : end.panels) {
      Node& shown = b.At("PersistentMenu/" + name);
      const Canvas& c = *shown.GetComponent<Canvas>();
      for (float side : {-0.5f, 0.5f}) {
        const Vec3 edge = c.CanvasToWorld({c.units().x * side, 0});
        EXPECT_LT(std::hypot(edge.x, edge.z), kShellInside - 0.05f) << name << "'s edge in the shell";
      }
    }
  }
}

// Put on the walk boards of module 12's tray for its last step while leaning 2.5 m from the middle
// of the play area, the trainee stands up and steps back to the middle, whichever way that is:
// the vessel's shell holds the head, as any wall does, instead of letting it out to fall to the
// yard 22 m below.
TEST(ReactorVessel, AStepInTheRoomTakesNobodyThroughTheShell) {
  SimBench b("reactor", "reactor_module12", "ReactorModule12", 6);
  // The module's own surfaces only, as the menu leaves them when it starts module 12.
  ModuleEnvironmentManager* environment = ModuleEnvironmentManager::instance().tryGet();
  ASSERT_NE(environment, nullptr);
  environment->HideAllCollider();
  environment->SurfaceColliders.at(11)->SetActive(true);
  b.Seconds(15);  // the step's own teleport, and the surfaces it walks on
  RigTeleporter* teleporter = LocalTeleporter(b.w);
  ASSERT_NE(teleporter, nullptr);
  Node& head = *teleporter->head;
  Node& spot = b.At("Spots/TrainerTray");
  for (int way = 0; way < 8; ++way) {
    SCOPED_TRACE("leaning towards " + std::to_string(way * 45) + " degrees");
    const float a = glm::radians(45.0f * static_cast<float>(way));
    const Vec3 lean{2.5f * std::sin(a), 1.4f, 2.5f * std::cos(a)};
    b.headPose().position = lean;
    b.Frames(1);
    teleporter->TeleportToPosition(Ref<Node>(&spot));
    b.Frames(1);
    ASSERT_LT(Flat(head.position(), spot.position()), 0.05f);
    for (int i = 0; i < 90; ++i) {
      const float t = static_cast<float>(i + 1) / 90;
      b.headPose().position = {lean.x * (1 - t), 1.4f + 0.3f * t, lean.z * (1 - t)};
      b.Frames(1);
      ASSERT_LT(std::hypot(head.position().x, head.position().z), kShellInside) << "frame " << i;
    }
    b.Seconds(2);
    EXPECT_GT(head.position().y, spot.position().y + 1) << "the trainee fell";
  }
}

}  // namespace
}  // namespace mw::test
