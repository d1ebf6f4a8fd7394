// The module panel with the platform's step texts, the completion buttons, the tutorial board,
// the button row's re-press lock and the in-sim menu's screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/in_sim_menu.h"
#include "core/module_panel.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "session/cms_store.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"
#include "session/widgets/in_game_sim_list.h"
#include "session/widgets/vr_button.h"

namespace mw {
namespace {

using Lines = std::vector<std::string>;

// A device in a module scene: the session with its content store, the menu with four sims (the
// last not built), and a sim.
struct Scene {
  World w;
  // Declared after the world it is made from, so it is also destroyed before it.
  World::Scope scope{w};
  Platform* platform = nullptr;
  CmsStore* cms = nullptr;
  MainMenuManager* menu = nullptr;
  SimScript* sim = nullptr;
  // With session false no platform and no content store are made, and both pointers stay null; the
  // menu and the sim exist either way. The role and multiplayer arguments have no effect then.
  explicit Scene(bool session = true, e_UserRole role = e_UserRole::trainer, bool multiplayer = true) {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    if (session) {
      Node* s = w.CreateNode("Session");
      cms = w.CreateNode("Content", s)->AddComponent<CmsStore>();
      platform = s->AddComponent<Platform>();
      platform->userRole.Set(role);
      platform->multiplayerEnabled = multiplayer;
    }
    menu = w.CreateNode("Menu")->AddComponent<MainMenuManager>();
    menu->simNames = {"Module 3 - Bathtub Tolm tray", "Module 4 - Manway insert", "Module 5 - Quench ring",
                      "Module 6 - CSG panels"};
    // The four lists run in parallel by index. The last entry has a name but an empty scene and an
    // empty template, which is what makes the fourth sim one that cannot be started.
    menu->sceneNames = {"reactor", "reactor", "reactor", ""};
    const TemplateName t{"templates/reactor_sims.yaml", "ModuleSim"};
    menu->prefabs = {t, t, t, TemplateName{}};
    // Index 1 is "Module 4 - Manway insert", the module the panel tests expect unless they change
    // it.
    menu->selectedModuleIndex = 1;
    sim = w.CreateNode("Sim")->AddComponent<SimScript>();
  }
  // Runs at the end of each test that uses a Scene, so a script failure anywhere in the test fails
  // it even when its own checks pass.
  ~Scene() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  Ref<UiText> Label(const char* name, Node* parent) { return w.CreateNode(name, parent)->AddComponent<UiText>(); }
  // Compares whole lines, not parts of them: a text with one character more or less does not count
  // as logged.
  bool Logged(const std::string& text) const {
    auto& l = w.log().lines();
    return std::any_of(l.begin(), l.end(), [&](const LogLine& x) { return x.text == text; });
  }
};

struct Panel {
  ModulePanelHandler* handler = nullptr;
  UiSlider* slider = nullptr;
  explicit Panel(Scene& s) {
    Node* n = s.w.CreateNode("ModulePanel");
    // The node stays inactive until the handler's fields are filled in, so the panel first becomes
    // active with its labels, progress bar and sim in place.
    n->SetActive(false);
    handler = n->AddComponent<ModulePanelHandler>();
    handler->ModuleName = s.Label("ModuleName", n);
    handler->TopTitle = s.Label("TopTitle", n);
    handler->Introduction = s.Label("Introduction", n);
    handler->BottomTitle = s.Label("BottomTitle", n);
    handler->StepContent = s.Label("StepContent", n);
    handler->StepNumberProgressBar = s.Label("StepNumber", n);
    // Leaves text in two labels beforehand, so that finding them empty later proves the panel
    // clears them instead of never writing to them.
    handler->BottomTitle->text = handler->StepContent->text = "left over";
    Node* bar = s.w.CreateNode("Bar", n);
    slider = bar->AddComponent<UiSlider>();
    auto* progress = bar->AddComponent<DynamicStepProgressBar>();
    progress->slider = slider;
    handler->stepProgressBar = progress;
    handler->_sim = s.sim;
    n->SetActive(true);
  }
  std::string top() const { return handler->TopTitle->text; }
  std::string text() const { return handler->Introduction->text; }
};

TEST(ModulePanel, FollowsTheSimThroughTheModulesTexts) {
  Scene s;
  // The content is keyed from 1 while the menu counts from 0, so selected index 1 reads
  // cmsData[2].
  CmsModuleData& m = s.cms->cmsData[2];  // the second module of the list
  // Makes six entries, 0 to 5. Erasing 4 below leaves five with a gap, so the test can tell the
  // number of entries from the highest step.
  for (int i = 0; i < 6; ++i) m[i].content1 = "Do " + std::to_string(i);
  m[0].content0 = "Welcome <b>trainee</b>";
  m[3].content0 = "";  // an empty text counts as set
  m.erase(4);
  Panel p(s);
  // The bar starts at 0, so five entries give a maximum of 5 - 1 = 4, while the log line carries
  // the count itself.
  EXPECT_EQ(p.slider->maximum, 4);  // five entries
  EXPECT_TRUE(s.Logged("Madule Panel Handler SetMaxStep : 5"));
  EXPECT_EQ(p.top(), "Introduction");
  EXPECT_EQ(p.text(), "Welcome <b>trainee</b>");
  EXPECT_FALSE(p.handler->Introduction->richText);  // platform text is never read as tags
  EXPECT_EQ(p.handler->ModuleName->text, "Module 4 - Manway insert");
  EXPECT_EQ(p.handler->BottomTitle->text, "");
  EXPECT_EQ(p.handler->StepContent->text, "");

  // Empties the log so that the lines checked next can only come from this step change.
  s.w.log().Clear();
  s.sim->OnSimStepComplete.Raise(2);
  EXPECT_EQ(p.top(), "Step 2");
  EXPECT_EQ(p.text(), "Do 2");
  EXPECT_EQ(p.handler->StepNumberProgressBar->text, "Step 2");
  EXPECT_EQ(p.slider->value, 2);
  EXPECT_TRUE(s.Logged("data found"));
  EXPECT_TRUE(s.Logged("Now Updating Step: 2"));
  EXPECT_TRUE(s.Logged("Updating Content2"));

  // Step 3 has "Do 3" in content1 and an empty content0. The set content0 wins, so the title is
  // "Introduction" and the text is empty, not "Do 3".
  s.sim->OnSimStepComplete.Raise(3);
  EXPECT_EQ(p.top(), "Introduction");
  EXPECT_EQ(p.text(), "");

  // This is the erased entry. The panel still follows the step number in its title and does not
  // fall back to a neighbouring text.
  s.sim->OnSimStepComplete.Raise(4);  // no entry
  EXPECT_EQ(p.top(), "Step 4");
  EXPECT_EQ(p.text(), "Content not available");
}

// A trainee's sim can arrive before the room's module index: the panel then takes that module's
// name and texts, at the step it shows.
TEST(ModulePanel, TakesTheModuleOfAnIndexThatArrivesLater) {
  // The menu starts on index 1, which reads the "Old" texts in cmsData[2]; moving to index 2
  // switches to the "New" ones in cmsData[3].
  Scene s(true, e_UserRole::trainee);
  for (int i = 0; i < 3; ++i) {
    s.cms->cmsData[2][i].content1 = "Old " + std::to_string(i);
    s.cms->cmsData[3][i].content1 = "New " + std::to_string(i);
  }
  // A fourth entry makes the two modules differ in length, so the slider's maximum of 4 - 1 = 3
  // shows that the bar was set up again for the new module.
  s.cms->cmsData[3][3].content1 = "New 3";
  Panel p(s);
  s.sim->OnSimStepComplete.Raise(1);
  EXPECT_EQ(p.text(), "Old 1");
  // No step is raised after this change, so the new name and text come from the index alone, and
  // the title shows that step 1 was kept.
  s.menu->SetSelectedMouduleIndex(2);
  EXPECT_EQ(p.handler->ModuleName->text, "Module 5 - Quench ring");
  EXPECT_EQ(p.top(), "Step 1");
  EXPECT_EQ(p.text(), "New 1");
  EXPECT_EQ(p.slider->maximum, 3);  // four entries
  s.sim->OnSimStepComplete.Raise(2);
  EXPECT_EQ(p.text(), "New 2");
}

TEST(ModulePanel, WithoutContentEveryStepSaysSo) {
  // Covers two ways to have no texts: a content store that holds nothing, and no session and so no
  // store at all.
  for (bool session : {true, false}) {
    Scene s(session);
    Panel p(s);
    EXPECT_FALSE(s.Logged("Madule Panel Handler SetMaxStep : 0"));
    // Without an entry there is no content0, so even step 0 is titled by its number and not
    // "Introduction".
    EXPECT_EQ(p.top(), "Step 0");
    EXPECT_EQ(p.text(), "Content not available");
    s.sim->OnSimStepComplete.Raise(1);
    EXPECT_EQ(p.top(), "Step 1");
    EXPECT_EQ(p.text(), "Content not available");
  }
}

// Puts the sim list and the completion handler on one node and links them, since the handler takes
// its list from gameSimList.
struct Completion {
  CompletionPanelHandler* handler = nullptr;
  InGameSimList* list = nullptr;
  explicit Completion(Scene& s) {
    Node* n = s.w.CreateNode("CompletionPanel");
    list = n->AddComponent<InGameSimList>();
    handler = n->AddComponent<CompletionPanelHandler>();
    handler->gameSimList = list;
  }
};

TEST(CompletionPanel, TheTrainersButtonsActOnceAndOnlyForAStartableSim) {
  struct Case {
    const char* name;
    bool session;
    e_UserRole role;
    bool multiplayer;
    int selected;
    bool next;
    int switchedTo;  // -1: nothing happens and the button stays usable
  } cases[] = {
      {"trainer restarts", true, e_UserRole::trainer, true, 1, false, 1},
      {"trainer goes on", true, e_UserRole::trainer, true, 1, true, 2},
      {"trainee in a session", true, e_UserRole::trainee, true, 1, true, -1},
      {"trainee alone", true, e_UserRole::trainee, false, 1, true, 2},
      {"no session", false, e_UserRole::None, false, 0, true, 1},
      {"next is not built", true, e_UserRole::trainer, true, 2, true, -1},
      {"past the last", true, e_UserRole::trainer, true, 3, true, -1},
      {"nothing chosen", true, e_UserRole::trainer, true, -1, false, -1},
  };
  // A new Scene for each case keeps a used button or a changed index from reaching the next case.
  for (auto& c : cases) {
    Scene s(c.session, c.role, c.multiplayer);
    s.menu->selectedModuleIndex = c.selected;
    Completion panel(s);
    // Restart aims at the selected index and next at the one after it: from 1 they lead to 1 and
    // 2. From 2, next leads to the sim that is not built, and from 3 to an index past the list.
    auto press = [&] { c.next ? panel.handler->OnNextModuleClicked() : panel.handler->OnRestartClicked(); };
    press();
    // Restart from 1 leaves the index at 1, so the index alone cannot show that the press worked;
    // the handler's flag does.
    const bool used = c.next ? panel.handler->switchingToNext() : panel.handler->restarting();
    EXPECT_EQ(used, c.switchedTo != -1) << c.name;
    EXPECT_EQ(s.menu->selectedModuleIndex, c.switchedTo == -1 ? c.selected : c.switchedTo) << c.name;
    if (c.switchedTo == -1) continue;
    // Puts the index back to 0, from where another working press of next would move it to 1.
    s.menu->selectedModuleIndex = 0;
    press();  // the second press of the same button does nothing
    EXPECT_EQ(s.menu->selectedModuleIndex, 0) << c.name;
  }
}

TEST(VRTutorial, TwoPagesInOnePlace) {
  Scene s(false);
  Node* board = s.w.CreateNode("Tutorial");
  // The board is inactive while its two pages are assigned and placed, then one tick lets it
  // arrange them.
  board->SetActive(false);
  auto* t = board->AddComponent<VRTutorialPanelManager>();
  t->castingPanel = s.w.CreateNode("Casting", board);
  t->controllerPanel = s.w.CreateNode("Controller", board);
  t->castingPanel->SetLocalPosition({0, 0.1f, 0});
  // Placed 0.8 to the side of the other page, so equal positions afterwards mean that the board
  // has moved it.
  t->controllerPanel->SetLocalPosition({0.8f, 0.1f, 0});
  board->SetActive(true);
  s.w.Tick(0.02);
  EXPECT_EQ(t->controllerPanel->localPosition(), t->castingPanel->localPosition());
  EXPECT_FALSE(t->castingPanel->activeSelf());
  t->SwitchPanel();
  EXPECT_TRUE(t->castingPanel->activeSelf());
  EXPECT_FALSE(t->controllerPanel->activeSelf());
  t->SwitchPanel();
  EXPECT_FALSE(t->castingPanel->activeSelf());
  EXPECT_TRUE(t->controllerPanel->activeSelf());
}

TEST(InGameUI, ReleasesWithinASecondOfAClickAreIgnored) {
  Scene s(false);
  Node* row = s.w.CreateNode("Row");
  // The row is activated only after its three buttons exist, so they are there to be found.
  row->SetActive(false);
  std::vector<MyVRButton*> b;
  for (int i = 0; i < 3; ++i) {
    Node* n = s.w.CreateNode("Button", row);
    n->AddComponent<CollisionBox>();
    b.push_back(n->AddComponent<MyVRButton>());
  }
  auto* ui = row->AddComponent<InGameUI>();
  row->SetActive(true);
  std::vector<int> clicks;
  // The null first argument adds the listener without an owner. It captures clicks by reference,
  // so the vector has to live as long as the row can still raise the event.
  ui->OnButtonClick.Add(nullptr, [&](int32_t i) { clicks.push_back(i); });
  EXPECT_EQ(ui->found().size(), 3u);
  EXPECT_TRUE(s.Logged("Buttons Found: 3"));
  // Counts in ticks of 0.02 s: 0.5 s is 25 ticks and 0.52 s is 26.
  auto wait = [&](double seconds) {
    for (int i = 0; i < std::lround(seconds * 50); ++i) s.w.Tick(0.02);
  };
  auto click = [&](MyVRButton* button) {  // a press and its release
    button->TriggerEnterSimulate();
    button->TriggerExitSimulate();
  };
  // The first click is at 0 s, the ignored one at 0.5 s and the last at 1.02 s. The last comes
  // only 0.52 s after the ignored one and is still heard, so an ignored click does not start the
  // second anew.
  click(b[1]);
  wait(0.5);
  click(b[2]);  // locked
  wait(0.52);
  click(b[2]);  // heard again after a second
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
}

// The row's event is a new one when the row is made: a listener the content bound to it, or one
// added before, hears no click.
TEST(InGameUI, StartsWithAnEmptyClickEvent) {
  // Builds a bare world instead of a Scene, because the row comes from a fixture with a binding
  // already in its content.
  World w;
  World::Scope scope{w};
  Log::SetDefaultEcho(false);
  auto load = SceneLoader(std::filesystem::path(MW_SOURCE_DIR) / "tests/fixtures/ui").Load(w, "button_row");
  // Load errors are reported one by one as failures without ending the test, while the missing row
  // checked next does end it, since the pointer is used right after.
  for (auto& e : load->errors()) ADD_FAILURE() << e;
  Node* row = w.Find("Row");
  ASSERT_NE(row, nullptr);
  auto* ui = row->GetComponent<InGameUI>();
  auto* bar = row->GetComponent<UiSlider>();
  EXPECT_EQ(ui->found().size(), 2u);
  EXPECT_EQ(ui->OnButtonClick.bindingCount(), 0u);
  std::vector<int> clicks;
  ui->OnButtonClick.Add(nullptr, [&](int32_t i) { clicks.push_back(i); });
  // Clicks the button at index 1, so the value heard is the position in the row and not a count of
  // clicks.
  MyVRButton* second = ui->found()[1].tryGet();
  second->TriggerEnterSimulate();
  second->TriggerExitSimulate();
  EXPECT_EQ(clicks, std::vector<int>{1});
  // The slider sits on the row itself and would show the click's value of 1 if the content's own
  // binding had still been heard.
  EXPECT_EQ(bar->value, 0.0f) << "the content's binding was dropped";
}

// The in-sim menu with each panel and icon as an object of its own.
struct Menu {
  PersistentMenuHandler* m = nullptr;
  std::map<std::string, Node*> nodes;
  explicit Menu(Scene& s) {
    Node* root = s.w.CreateNode("PersistentMenu");
    // Inactive until the panels, icons and texts are assigned, so the menu picks its opening
    // screen with the references in place.
    root->SetActive(false);
    m = root->AddComponent<PersistentMenuHandler>();
    // Creates the node, assigns the menu's field and files the node under its name in one go. The
    // names are the ones shown() looks up, and at() throws if the two lists drift apart.
    auto make = [&](Ref<Node>& field, const char* name) { field = nodes[name] = s.w.CreateNode(name, root); };
    make(m->waitingPanel, "waiting");
    make(m->startSimPanel, "start");
    make(m->modulePanel, "module");
    make(m->safetyChecklistPanel, "checklist");
    make(m->simListPanel, "sims");
    make(m->CompletionPanel, "completion");
    make(m->vrTutorialPanel, "tutorial");
    make(m->safetyGuidelinesIcon, "checklistIcon");
    make(m->modulesIcon, "simsIcon");
    make(m->vrTutorialIcon, "tutorialIcon");
    m->inviteCode = s.w.CreateNode("code", root)->AddComponent<UiText>();
    m->waitingScreenContent = s.w.CreateNode("waitText", nodes["waiting"])->AddComponent<UiText>();
    m->waitingScreenContentTwo = s.w.CreateNode("waitText2", nodes["waiting"])->AddComponent<UiText>();
    // The start panel begins hidden, so it appears in shown() only after something has opened it.
    nodes["start"]->SetActive(false);
    root->SetActive(true);
    s.w.Tick(0.02);
  }
  // The objects shown, in a fixed order.
  std::string shown() const {
    std::string out;
    // The order of this list fixes the order of words in the result, so the expected strings have
    // to follow it, panels first and then icons.
    for (const char* n : {"waiting", "start", "module", "checklist", "sims", "completion", "tutorial", "checklistIcon",
                          "simsIcon", "tutorialIcon"})
      if (nodes.at(n)->activeSelf()) out += std::string(out.empty() ? "" : " ") + n;
    return out;
  }
};

TEST(PersistentMenu, ScreensShowTheirPanelAndHideTheirIcon) {
  Scene s;  // a session: the menu opens on the waiting screen
  s.menu->roomCode = "K7QPZ2";
  Menu menu(s);
  EXPECT_EQ(menu.shown(), "waiting simsIcon tutorialIcon");
  EXPECT_EQ(menu.m->inviteCode->text, "K7QPZ2");
  // The checklist was created without a position, so this value is one the menu gave it.
  EXPECT_EQ(menu.nodes["checklist"]->localPosition(), Vec3(1.239f, 0, -0.015f));
  // Each row acts on the state left by the one before, so rows cannot be moved or left out alone.
  // The start panel opened by the first row stays in every later one, and closing the tutorial
  // returns to the module panel first, but to the completion panel once that has been opened.
  struct Step {
    std::function<void()> act;
    const char* shown;
  } steps[] = {
      {[&] { menu.m->ReadyToStartSim(); }, "waiting start simsIcon tutorialIcon"},
      {[&] { menu.m->BackToSteps(); }, "start module checklistIcon simsIcon tutorialIcon"},
      {[&] { menu.m->SetSafetyChecklistPanel(false); }, "start checklist simsIcon tutorialIcon"},
      {[&] { menu.m->BackToSteps(); }, "start module checklistIcon simsIcon tutorialIcon"},
      {[&] { menu.m->OpenSimsScreen(); }, "start sims checklistIcon tutorialIcon"},
      {[&] { menu.m->OpenVRTutorialPanel(); }, "start tutorial checklistIcon simsIcon"},
      {[&] { menu.m->MinimzizeCurrentScreen(); }, "start module checklistIcon simsIcon tutorialIcon"},
      {[&] { menu.m->OpenCompletionScreen(); }, "start completion checklistIcon simsIcon tutorialIcon"},
      {[&] { menu.m->OpenVRTutorialPanel(); }, "start tutorial checklistIcon simsIcon"},
      {[&] { menu.m->MinimzizeCurrentScreen(); }, "start completion checklistIcon simsIcon tutorialIcon"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    // The actions capture menu by reference, so the table is only usable while the menu lives.
    steps[i].act();
    EXPECT_EQ(menu.shown(), steps[i].shown) << "step " << i;
  }
  EXPECT_TRUE(s.Logged("Opening Screen CompletionPanel"));
}

TEST(PersistentMenu, WaitingFlagHoldsUntilTheStepsAndTheTraineesText) {
  Scene s(true, e_UserRole::trainee);
  Menu menu(s);
  // A trainee gets a single line of text in a set size, and the second label is switched off at
  // its node.
  menu.m->UpdateWaitingScreenForTrainee();
  EXPECT_FALSE(menu.m->waitingScreenContentTwo->node().activeSelf());
  EXPECT_EQ(menu.m->waitingScreenContent->text, "Waiting for trainer to start the module.");
  EXPECT_EQ(menu.m->waitingScreenContent->fontSize, 60);
  // Leaving the sims screen returns to the waiting screen as long as the steps have not begun.
  // After BackToSteps the same two calls lead to the module panel.
  menu.m->OpenSimsScreen();
  menu.m->MinimzizeCurrentScreen();
  EXPECT_EQ(menu.shown(), "waiting simsIcon tutorialIcon");
  menu.m->BackToSteps();
  menu.m->OpenSimsScreen();
  menu.m->MinimzizeCurrentScreen();
  EXPECT_EQ(menu.shown(), "module checklistIcon simsIcon tutorialIcon");

  // A second world is opened while the first still exists; being declared later, it is closed
  // first. Without a session the menu opens straight on the module panel, and the invite code is
  // empty.
  Scene solo(false);
  Menu alone(solo);
  EXPECT_EQ(alone.shown(), "module simsIcon tutorialIcon");
  EXPECT_EQ(alone.m->inviteCode->text, "");
}

TEST(PersistentMenu, OnlyTheTrainerChangesTheModuleInASession) {
  struct Case {
    bool session;
    e_UserRole role;
    bool multiplayer;
    int after;
  } cases[] = {{true, e_UserRole::trainer, true, 2},
               {true, e_UserRole::trainee, true, 1},
               {true, e_UserRole::None, true, 1},
               {true, e_UserRole::trainee, false, 2},
               {false, e_UserRole::None, false, 2}};
  for (auto& c : cases) {
    Scene s(c.session, c.role, c.multiplayer);
    Menu menu(s);
    // The scene starts on index 1, so a refused change leaves 1 and an accepted one gives 2. In
    // multiplayer only the trainer is accepted, and a role of None is refused like a trainee;
    // alone or without a session the role does not matter.
    menu.m->ChangeModule(2);
    EXPECT_EQ(s.menu->selectedModuleIndex, c.after) << static_cast<int>(c.role) << c.session << c.multiplayer;
    // Checks that a refusal also starts nothing: the running index stays at -1 and the log line is
    // absent.
    EXPECT_EQ(s.menu->simIndex(), c.after == 2 ? 2 : -1);
    EXPECT_EQ(s.Logged("Change sim called from ChangeModule"), c.after == 2);
  }
}

}  // namespace
}  // namespace mw
