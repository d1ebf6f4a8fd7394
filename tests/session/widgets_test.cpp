// Touch buttons pressed by real colliders, the scroll view's buttons, the keyboard, the mirrored
// pointer button and the in-sim list of sims.
#include <gtest/gtest.h>

#include "engine/physics/body.h"
#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/ui/ui_system.h"
#include "multiplayer/sent_calls.h"
#include "multiplayer/shared_object_view.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"
#include "session/widgets/in_game_sim_list.h"
#include "session/widgets/panel_widgets.h"
#include "session/widgets/vr_button.h"

namespace mw {
namespace {

// A world with a button facing +Z at the origin (its front is the −Z side) and fingertips that
// move through it a physics step at a time.
struct Bench {
  World w;
  World::Scope scope{w};
  std::vector<std::string> heard;
  Bench() {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
  }
  ~Bench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  // A fingertip: a small sphere on a hand that moves it.
  Node* Finger(const char* name, Vec3 at) {
    Node* n = w.CreateNode(name);
    n->SetPosition(at);
    n->AddComponent<CollisionSphere>()->radius = 0.008f;
    n->AddComponent<Body>()->isKinematic = true;
    return n;
  }
  // At 5 mm a step, as a fingertip at 0.25 m/s.
  void MoveTo(Node* n, Vec3 to, int steps = 40) {
    const Vec3 from = n->position();
    for (int i = 1; i <= steps; ++i) {
      n->SetPosition(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      w.Tick(0.02);
    }
  }
  template <class B>
  void Listen(B* b) {
    b->ButtonPressed.Add(nullptr, [this] { heard.push_back("pressed"); });
    b->ButtonReleased.Add(nullptr, [this] { heard.push_back("released"); });
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  test::SentCalls* Transport() {
    auto t = std::make_unique<test::SentCalls>();
    test::SentCalls* raw = t.get();
    w.Attach<RemoteTransport>(std::move(t));
    return raw;
  }
  Platform* Session(e_UserRole role) {
    auto* p = w.CreateNode("Session")->AddComponent<Platform>();
    p->userRole.Set(role);
    return p;
  }
};

using Lines = std::vector<std::string>;

TEST(VRButton, FrontPressesEveryEntryBackOnlyReleases) {
  Bench b;
  Node* n = b.w.CreateNode("Button");
  n->SetActive(false);  // fields first, as content sets them
  n->AddComponent<CollisionBox>()->size = {0.1f, 0.1f, 0.02f};
  auto* image = n->AddComponent<UiImage>();
  image->color = {0.2f, 0.2f, 0.2f, 1};
  auto* button = n->AddComponent<VRButton>();
  button->buttonImage = image;
  button->ChangeColorOnPress = true;
  button->pressedImageColor = {1, 0.7f, 0, 1};
  n->SetActive(true);
  b.Listen(button);
  EXPECT_TRUE(n->GetComponent<Collider>()->isTrigger);

  Node* index = b.Finger("Index", {0.01f, 0, -0.2f});
  Node* middle = b.Finger("Middle", {-0.02f, 0, -0.2f});
  b.MoveTo(index, {0.01f, 0, 0});
  EXPECT_TRUE(button->IsPresssed());
  EXPECT_EQ(image->color.g, 0.7f);
  b.MoveTo(middle, {-0.02f, 0, 0});  // a second finger presses again
  EXPECT_EQ(b.Take(), (Lines{"pressed", "pressed"}));
  b.MoveTo(index, {0.01f, 0, -0.2f});  // the first to leave releases
  EXPECT_EQ(b.Take(), Lines{"released"});
  EXPECT_FALSE(button->IsPresssed());
  EXPECT_EQ(image->color.g, 0.2f);
  b.MoveTo(middle, {-0.02f, 0, -0.2f});
  EXPECT_EQ(b.Take(), Lines{"released"});

  Node* back = b.Finger("Back", {0, 0, 0.2f});
  b.MoveTo(back, {0, 0, 0});
  EXPECT_TRUE(b.Take().empty());
  EXPECT_FALSE(button->IsPresssed());
  b.MoveTo(back, {0, 0, 0.2f});
  EXPECT_EQ(b.Take(), Lines{"released"});
}

TEST(MyVRButton, PressLastsUntilTheLastColliderLeavesAndIsMirrored) {
  Bench b;
  test::SentCalls* s = b.Transport();
  b.Session(e_UserRole::trainee);
  Node* n = b.w.CreateNode("Button");
  n->AddComponent<SharedObjectView>();
  auto* button = n->AddComponent<MyVRButton>();
  n->GetComponent<CollisionBox>()->SetSize({0.1f, 0.1f, 0.02f});
  b.Listen(button);
  Node* index = b.Finger("Index", {0.01f, 0, -0.2f});
  Node* middle = b.Finger("Middle", {-0.02f, 0, -0.2f});
  b.MoveTo(index, {0.01f, 0, 0});
  b.MoveTo(middle, {-0.02f, 0, 0});
  EXPECT_EQ(b.Take(), Lines{"pressed"});
  EXPECT_EQ(button->colliderCount(), 2);
  b.MoveTo(index, {0.01f, 0, -0.2f});
  EXPECT_TRUE(b.Take().empty());
  b.MoveTo(middle, {-0.02f, 0, -0.2f});
  EXPECT_EQ(b.Take(), Lines{"released"});
  EXPECT_EQ(s->calls, (Lines{"TriggerEnterSimulate", "TriggerEnterSimulate", "TriggerExitSimulate"}));

  // From behind, as a wall the panel stands against: no press, and its leaving neither
  // releases nor is sent. A release from another device finds nothing pressed either.
  s->calls.clear();
  Node* back = b.Finger("Back", {0, 0, 0.2f});
  b.MoveTo(back, {0, 0, 0});
  b.MoveTo(back, {0, 0, 0.2f});
  EXPECT_TRUE(b.Take().empty());
  EXPECT_TRUE(s->calls.empty());
  button->TriggerExitSimulate();
  EXPECT_TRUE(b.Take().empty());
  // Scenery never presses: a floor the panel is moved into from the front, and out again.
  Node* floor = b.w.CreateNode("Floor");
  floor->SetPosition({0, 0, -0.2f});
  floor->AddComponent<CollisionBox>()->size = {0.3f, 0.3f, 0.02f};
  b.MoveTo(floor, {0, 0, 0});
  b.MoveTo(floor, {0, 0, -0.2f});
  EXPECT_TRUE(b.Take().empty());
  EXPECT_TRUE(s->calls.empty());
  // Nor does a part that the hands take, carried through the panel: only the hand presses.
  Node* part = b.Finger("Panel", {0, 0, -0.2f});
  part->AddComponent<Interactable>();
  b.MoveTo(part, {0, 0, 0});
  b.MoveTo(part, {0, 0, -0.2f});
  EXPECT_TRUE(b.Take().empty());
  EXPECT_TRUE(s->calls.empty());
  // A press from another device is released by that device's release.
  button->TriggerEnterSimulate();
  button->TriggerExitSimulate();
  EXPECT_EQ(b.Take(), (Lines{"pressed", "released"}));
}

TEST(MyVRButton, WithoutMultiColliderPressAPressLastsSevenTenths) {
  Bench b;  // solo: nothing is sent
  Node* n = b.w.CreateNode("Button");
  n->AddComponent<CollisionBox>()->size = {0.1f, 0.1f, 0.02f};
  auto* button = n->AddComponent<MyVRButton>();
  button->MultiColliderPress = false;
  b.Listen(button);
  Node* index = b.Finger("Index", {0, 0, -0.2f});
  b.MoveTo(index, {0, 0, 0});
  EXPECT_EQ(b.Take(), Lines{"pressed"});
  for (int i = 0; i < 30; ++i) b.w.Tick(0.02);  // 0.6 s: still pressed, the finger stays in
  EXPECT_TRUE(button->IsPresssed());
  for (int i = 0; i < 10; ++i) b.w.Tick(0.02);
  EXPECT_EQ(b.Take(), Lines{"released"});
  b.MoveTo(index, {0, 0, -0.2f});  // leaving adds nothing in this mode
  EXPECT_TRUE(b.Take().empty());
}

TEST(VRScrollView, ButtonsStepByOneChildAndStopAtTheEnds) {
  Bench b;
  Node* root = b.w.CreateNode("Panel");
  root->AddComponent<Canvas>()->size = {0.4f, 0.2f};
  auto* view = b.w.CreateNode("View", root);
  view->AddComponent<UiRect>()->size = {400, 200};
  auto* sv = view->AddComponent<UiScrollView>();
  Node* content = b.w.CreateNode("Content", view);
  auto* rect = content->AddComponent<UiRect>();
  rect->size = {400, 800};
  sv->content = rect;
  for (int i = 0; i < 4; ++i) b.w.CreateNode("Row", content)->AddComponent<UiRect>()->size = {400, 200};
  auto makeButton = [&](const char* name) {
    Node* n = b.w.CreateNode(name);
    n->AddComponent<CollisionBox>();  // the four overlap: one button's trigger presses no other
    return n->AddComponent<VRButton>();
  };
  auto* scroll = root->AddComponent<VRScrollView>();
  scroll->scrollUpButton = makeButton("Up");
  scroll->scrollDownButton = makeButton("Down");
  scroll->minScrollButton = makeButton("Top");
  scroll->maxScrollButton = makeButton("Bottom");
  b.w.Tick(0.02);
  root->GetComponent<Canvas>()->Layout();
  EXPECT_FLOAT_EQ(scroll->position(), 1);
  scroll->scrollDownButton->ButtonPressed.Raise();
  EXPECT_FLOAT_EQ(scroll->position(), 0.75f);
  scroll->scrollUpButton->ButtonPressed.Raise();
  scroll->scrollUpButton->ButtonPressed.Raise();
  EXPECT_FLOAT_EQ(scroll->position(), 1);
  scroll->maxScrollButton->ButtonPressed.Raise();
  EXPECT_FLOAT_EQ(scroll->position(), 0);
  scroll->scrollDownButton->ButtonPressed.Raise();
  EXPECT_FLOAT_EQ(scroll->position(), 0);
  scroll->minScrollButton->ButtonPressed.Raise();
  EXPECT_FLOAT_EQ(scroll->position(), 1);
}

TEST(Keyboard, TypesIntoTheLastSelectedFieldAndSwapsKeySets) {
  Bench b;
  auto* field = b.w.CreateNode("Code")->AddComponent<UiInputField>();
  Node* board = b.w.CreateNode("Keyboard");
  auto* keys = board->AddComponent<Keyboard>();
  keys->capitalLetters = b.w.CreateNode("Capitals", board);
  keys->smallLetters = b.w.CreateNode("Small", board);
  keys->OnButtonClick("x");  // no field yet
  field->Focus();
  b.w.Tick(0.02);
  b.w.Get<UiSystem>().ClearFocus();  // pressing a key selects nothing else
  b.w.Tick(0.02);
  ASSERT_EQ(keys->field(), field);
  keys->OnBackspace();  // empty: nothing happens
  for (const char* k : {"A", "B", "7"}) keys->OnButtonClick(k);
  EXPECT_EQ(field->text, "AB7");
  keys->OnBackspace();
  keys->OnButtonClick("é");
  keys->OnBackspace();
  EXPECT_EQ(field->text, "AB");
  keys->OnCapsLock();
  EXPECT_TRUE(keys->capitalLetters->activeSelf());
  EXPECT_FALSE(keys->smallLetters->activeSelf());
  keys->OnCapsLock();
  EXPECT_FALSE(keys->capitalLetters->activeSelf());
  EXPECT_TRUE(keys->smallLetters->activeSelf());
}

TEST(CustomButton, PressRaisesOnceAndIsKeptForLateJoinersInASession) {
  for (bool session : {false, true}) {
    Bench b;
    test::SentCalls* s = nullptr;
    if (session) s = b.Transport();
    Node* n = b.w.CreateNode("Start");
    auto* view = n->AddComponent<SharedObjectView>();
    auto* button = n->AddComponent<CustomButton>();
    int downs = 0;
    button->OnButtonDown.Add(nullptr, [&] { ++downs; });
    button->PointerDown(UiPointerEvent{});
    EXPECT_EQ(downs, 1);
    if (s) EXPECT_EQ(s->calls, Lines{"RPC_OnPointerDown kept"});
    EXPECT_TRUE(view->Receive("RPC_OnPointerDown"));
    EXPECT_EQ(downs, 2);
  }
}

TEST(UIPanel, TextsAndTheErrorPanelsClose) {
  Bench b;
  Node* n = b.w.CreateNode("Panel");
  auto* panel = n->AddComponent<UIPanelWithIcon>();
  panel->headerText = b.w.CreateNode("Header", n)->AddComponent<UiText>();
  panel->instructionTitleText = b.w.CreateNode("Title", n)->AddComponent<UiText>();
  panel->instructionContentText = b.w.CreateNode("Content", n)->AddComponent<UiText>();
  panel->UpdateHeader("Conveyor");
  panel->UpdateInstruction("Isolate", "Lock the isolator");
  EXPECT_EQ(panel->instructionTitleText->text, "Isolate");
  panel->UpdateInstruction("Hang your tag");
  EXPECT_EQ(panel->instructionTitleText->text, "");
  EXPECT_EQ(panel->instructionContentText->text, "Hang your tag");
  EXPECT_EQ(panel->headerText->text, "Conveyor");
  Node* close = b.w.CreateNode("Close", n);
  close->AddComponent<CloseErrorPanel>()->Run();
  EXPECT_FALSE(close->activeSelf());
}

// A menu with three sims, the last of them not built yet.
struct SimListBench : Bench {
  MainMenuManager* menu = nullptr;
  InGameSimList* list = nullptr;
  SimListBench() {
    menu = w.CreateNode("Menu")->AddComponent<MainMenuManager>();
    menu->simNames = {"Module 3", "Module 4", "Module 5"};
    menu->sceneNames = {"reactor", "reactor", ""};
    const TemplateName sim{"templates/reactor_sims.yaml", "ModuleSim"};
    menu->prefabs = {sim, sim, TemplateName{}};
    Node* n = w.CreateNode("SimList");
    n->AddComponent<SharedObjectView>();
    list = n->AddComponent<InGameSimList>();
  }
};

TEST(InGameSimList, OneSwitchPerListAndNothingForAnEntryThatCannotStart) {
  SimListBench b;
  for (int bad : {-1, 2, 3}) {
    b.list->OnRequestSimSwitch(bad);
    EXPECT_FALSE(b.list->requested()) << bad;
  }
  EXPECT_EQ(b.menu->selectedModuleIndex, -1);
  b.list->OnRequestSimSwitch(1);
  EXPECT_TRUE(b.list->requested());
  EXPECT_EQ(b.menu->selectedModuleIndex, 1);
  b.list->OnRequestSimSwitch(0);  // the list is used up
  EXPECT_EQ(b.menu->selectedModuleIndex, 1);
  int changes = 0;
  for (auto& l : b.w.log().lines()) changes += l.text == "Change sim called from OnRequestSimSwitch";
  EXPECT_EQ(changes, 1);
}

TEST(InGameSimList, ExitTellsTheOthersFirstAndOnlyOnce) {
  SimListBench b;
  b.list->OnExitToMainMenu();  // solo without a session: nothing
  EXPECT_FALSE(b.list->requested());
  test::SentCalls* s = b.Transport();
  b.Session(e_UserRole::trainee);
  b.list->OnExitToMainMenu();
  b.list->OnExitToMainMenu();
  EXPECT_EQ(s->calls, Lines{"OnExitToMainMenuRPC kept"});
  b.list->OnRequestSimSwitch(0);  // an exit uses the list up too
  EXPECT_EQ(b.menu->selectedModuleIndex, -1);
}

}  // namespace
}  // namespace mw
