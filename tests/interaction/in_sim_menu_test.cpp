// The in-sim menu of the content, worked as a trainee does: a hand's ray clicks a side icon and
// an entry of the sim list, a fingertip pokes a button.
#include "core/in_sim_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/pointer.h"
#include "session/main_menu_manager.h"
#include "session/widgets/vr_button.h"

namespace mw::test {
namespace {

struct MenuBay : ScriptedHands {
  std::shared_ptr<LoadOperation> load;
  UiPointer pointer{w};

  // `more`: built entries added to the scene's sim list before the in-sim list is made.
  explicit MenuBay(int more = 0) {
    setenv("MW_CONTENT", MW_SOURCE_DIR "/content", 0);  // the sim list's entries are templates
    load = SceneLoader(MW_SOURCE_DIR "/content").Load(w, "menu-panels");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    if (MainMenuManager* menu = MainMenuManager::Instance(); menu && more > 0) {
      menu->prefabs.resize(menu->simNames.size());
      for (int i = 0; i < more; ++i) {
        menu->simNames.push_back("Bay visit " + std::to_string(i + 1));
        menu->sceneNames.push_back("menu-panels");
        menu->prefabs.push_back(menu->prefabs.front());
      }
    }
    headPose().position = {0, 1.6f, 0};
    feed(Hand::Left).pose.position = {-0.25f, 1.0f, 0.2f};
    feed(Hand::Right).pose.position = {0.25f, 1.0f, 0.2f};
    Tick(2);
  }
  ~MenuBay() { EXPECT_EQ(w.log().scriptFailures(), 0); }

  // Frames as the player runs them: the right hand's aim works the panels.
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      const Pose aim = w.Get<XrInput>().aimWorld(Hand::Right);
      pointer.Update(aim.position, aim.forward(), w.Get<XrInput>().hand(Hand::Right).trigger.held);
    }
  }
  Node& Find(std::string_view name) {
    for (Node* r : w.roots())
      if (Node* n = r->name() == name ? r : r->FindDeep(name)) return *n;
    throw std::runtime_error("no object " + std::string(name));
  }
  static Vec3 Centre(Node& element) {
    auto* canvas = element.GetComponentInParent<Canvas>();
    canvas->Layout();
    const UiBox& b = element.GetComponent<UiRect>()->box();
    return canvas->CanvasToWorld((b.min + b.max) * 0.5f);
  }
  // Points the right hand at an element and pulls the trigger.
  void RayClick(Node& element) {
    const Vec3 from = feed(Hand::Right).pose.position;
    feed(Hand::Right).pose.rotation = glm::quatLookAtLH(glm::normalize(Centre(element) - from), Vec3(0, 1, 0));
    Tick(3);
    feed(Hand::Right).trigger = 1;
    Tick(2);
    feed(Hand::Right).trigger = 0;
    Tick(2);
  }
  // Pokes an element with the right index fingertip, straight in through its face and out again.
  void Poke(Node& element) {
    feed(Hand::Right).pose.rotation = Quat(1, 0, 0, 0);
    Tick(1);
    Node& tip = *Find("RightHand").FindDeep("Index3");
    const Vec3 tipOffset = tip.TransformPoint(Vec3(0, 0, 0.021f)) - Find("RightHand").position();
    const Vec3 face = Centre(element);
    const Vec3 in = element.GetComponentInParent<Canvas>()->node().forward();
    MoveHand(Hand::Right, face - in * 0.08f - tipOffset, 1.0f);
    MoveHand(Hand::Right, face + in * 0.01f - tipOffset, 0.25f);
    MoveHand(Hand::Right, face - in * 0.08f - tipOffset, 0.25f);
    Tick(4);  // a physics step or two, for the last finger's exit
  }
  bool Shown(std::string_view name) { return Find(name).activeInHierarchy(); }
};

TEST(InSimMenu, OpensOnTheStepsAndIsWorkedByRayAndFingertip) {
  MenuBay bay;
  EXPECT_TRUE(bay.Shown("ModulePanel"));
  EXPECT_FALSE(bay.Shown("SafetyIcon"));  // until the module starts
  EXPECT_EQ(bay.Find("TopTitle").GetComponent<UiText>()->text, "Step 0");
  EXPECT_EQ(bay.Find("Introduction").GetComponent<UiText>()->text, "Content not available");

  bay.RayClick(bay.Find("ModulesIcon"));
  ASSERT_TRUE(bay.Shown("SimListPanel"));
  EXPECT_FALSE(bay.Shown("ModulePanel"));
  EXPECT_FALSE(bay.Shown("ModulesIcon"));
  EXPECT_EQ(bay.Find("SimRows").childCount(), 2);
  EXPECT_EQ(bay.Find("Sim5").FindDeep("Title")->GetComponent<UiText>()->text, "Module 8 · Tolm tray");

  bay.Poke(bay.Find("SimListBack"));
  EXPECT_TRUE(bay.Shown("ModulePanel"));
  EXPECT_FALSE(bay.Shown("SimListPanel"));

  // The help opens on one page, and the button turns to the other: never both at once.
  bay.RayClick(bay.Find("TutorialIcon"));
  EXPECT_TRUE(bay.Shown("VRTutorialPanel"));
  EXPECT_TRUE(bay.Shown("ControllerPage"));
  EXPECT_FALSE(bay.Shown("CastingPage")) << "the help opened with both its pages";
  bay.Poke(bay.Find("TutorialNextPage"));
  EXPECT_TRUE(bay.Shown("CastingPage"));
  EXPECT_FALSE(bay.Shown("ControllerPage"));
}

TEST(InSimMenu, AnEntryThatIsNotBuiltIgnoresTheRayAndABuiltOneSwitches) {
  MenuBay bay;
  bay.RayClick(bay.Find("ModulesIcon"));
  MainMenuManager* menu = MainMenuManager::Instance();
  ASSERT_NE(menu, nullptr);
  bay.RayClick(bay.Find("Sim4"));
  EXPECT_EQ(menu->selectedModuleIndex, -1);
  bay.RayClick(bay.Find("Sim2"));
  EXPECT_EQ(menu->selectedModuleIndex, 2);
}

// A list longer than the panel runs on below its foot: an entry there takes no ray until the
// thumb-stick, pointing at the list, has brought it into view.
TEST(InSimMenu, TheSimListScrollsToTheEntriesBelowThePanelsFoot) {
  MenuBay bay(9);  // 15 entries, five rows of three
  bay.RayClick(bay.Find("ModulesIcon"));
  ASSERT_EQ(bay.Find("SimRows").childCount(), 5);
  MainMenuManager* menu = MainMenuManager::Instance();
  ASSERT_NE(menu, nullptr);
  bay.RayClick(bay.Find("Sim14"));
  EXPECT_EQ(menu->selectedModuleIndex, -1) << "an entry hidden below the panel's foot took the ray";

  bay.RayClick(bay.Find("SimListView"));  // aims at the list; a press there does nothing
  for (int i = 0; i < 120; ++i) {
    bay.pointer.Scroll({0, -1}, 1.0 / 60);
    bay.Tick(1);
  }
  bay.RayClick(bay.Find("Sim14"));
  EXPECT_EQ(menu->selectedModuleIndex, 14);
}

}  // namespace
}  // namespace mw::test
