// From the sim list into a sim on one's own and back: the entry loads the sim's scene and makes
// its template there, and the in-sim exit brings the trainee back to the list.
#include "menu_fixture.h"

namespace mw::test {
namespace {

TEST(MenuSimStart, AnEntryStartsItsSimOnItsOwnAndTheExitComesBackToTheList) {
  LocalPlatformFixture lp{"menu-start"};
  MenuDevice d(Scratch("menu-start-device"), lp.base(), e_LoginType::Username, false);
  // The fitter's bay stands in for a sim of this build at the list's third entry.
  d.menu->sceneNames[2] = "menu-panels";
  d.menu->prefabs[2] = {"templates/in_sim_menu.yaml", "BayVisit"};
  d.Fill("MainMenu/LoginPanel/UserName", "ben");
  d.Fill("MainMenu/LoginPanel/Password", Secrets::kTraineePassword);
  ASSERT_TRUE(d.Press("MainMenu/LoginPanel/SignIn"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::simList)) << d.Error();
  Node& entry = *d.At("MainMenu/SimListPanel/List/Rows").children()[1]->children()[0];
  ASSERT_TRUE(d.trainee->Press(entry));
  ASSERT_TRUE(d.trainee->Until([&] { return d.menu->activeSim.valid(); }, 10)) << d.LogText();
  EXPECT_EQ(d.menu->selectedModuleIndex, 2);
  EXPECT_EQ(d.platform->GetCurrentModuleIndex(), 2);
  EXPECT_FALSE(d.At("MainMenu/SimListPanel").activeSelf()) << "the menu's screens stay out of the sim";
  EXPECT_FALSE(d.At("MainMenu/BottomBar").activeSelf()) << "and so does its bar";
  EXPECT_NE(walkthrough::Find(d.w, "Bay"), nullptr);

  // The in-sim menu's exit: back at the menu, on the list of the mode, with no second menu.
  d.trainee->Seconds(0.5);
  ASSERT_TRUE(d.Press("PersistentMenu/SideIcons/ExitSlot/ExitIcon"));
  // A sim asked for on the way back, by a button touched while the sim's scene still stands,
  // takes nobody anywhere.
  d.menu->ChangeSim(2);
  // The list opens once the menu's scene is in, on a worker thread's time (see below).
  ASSERT_TRUE(d.trainee->Until([&] { return d.menu->screen() == e_ScreenNames::simList; }, 60));
  EXPECT_TRUE(d.At("MainMenu/BottomBar").activeSelf());
  // Once the menu scene is in again, its own copy of the menu has given way to the kept one.
  auto menus = [&] {
    int n = 0;
    for (Node* r : d.w.roots()) n += r->name() == "MainMenu" && !r->destroyed();
    return n;
  };
  // The scenes change on a worker thread's time, which a busy machine stretches.
  ASSERT_TRUE(d.trainee->Until([&] { return walkthrough::Find(d.w, "Hall") && !walkthrough::Find(d.w, "Bay"); }, 60));
  EXPECT_TRUE(d.trainee->Until([&] { return menus() == 1; }, 10)) << menus() << " menus";
  d.trainee->Seconds(1);
  EXPECT_EQ(menus(), 1);
  EXPECT_EQ(d.menu, MainMenuManager::Instance());
}

}  // namespace
}  // namespace mw::test
