// The truck-loading sim made as the menu makes it and run through its panels and the scene's
// events: the checks ask the bay's questions in order, the key rides in the left hand to the key
// board and back, handlers act once and only while their internal step waits for them, the
// truck turns for loading and back, and the score is the answers given.
#include "sims/cement/truck_loading.h"

#include <gtest/gtest.h>

#include "cement_bench.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/render/renderer.h"
#include "engine/scene/math.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/xr/desktop_input.h"
#include "sims/cement/conveyor_maintenance.h"

namespace mw::test {
namespace {

struct Truck : CementBench {
  Truck() : CementBench("truck-loading", "truck_loading", "TruckLoading") {
    Seconds(0.1);
    // The test answers through the panels' actions. With no one in the rig its head is on the
    // floor, and so is every panel shown before it: the floors and the truck must press nothing.
    for (const char* solid : {"Bay", "TruckLoading/TruckBayLocation/Truck"})
      for (Collider* c : At(solid).GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
  }
  Sim_Truck_Loading& sim() { return *At("TruckLoading/Sim").GetComponent<Sim_Truck_Loading>(); }
  Node& question() { return At("TruckLoading/TruckQuestion"); }
  QuestionHandler& asker() { return *question().GetComponent<QuestionHandler>(); }
  std::string Asked() { return question().FindDeep("QuestionText")->GetComponent<UiText>()->text; }
  float Yaw(std::string_view path) { return QuatToEuler(At(path).localRotation()).y; }
  void Answer(bool answer, std::string_view about) {
    ASSERT_TRUE(Until([&] { return question().activeSelf(); }, 60)) << "in step " << step();
    EXPECT_NE(Asked().find(about), std::string::npos) << Asked();
    Seconds(0.5);
    asker().GetAnswer(answer);
  }
  void Grab(Node& n) { n.GetComponent<Interactable>()->Grabbed.Raise(Ref<Interactor>()); }
  void Touch(std::string_view path) { At(path).GetComponent<Interactable>()->Touched.Raise(Ref<Interactor>()); }
  void BringTo(std::string_view ghost, Node& key) {
    At(ghost).GetComponent<ObjectTrigger>()->Entered.Raise(Ref<Node>(&key));
  }
};

TEST(TruckLoading, RunsFromThePPECheckToTheScoreWithEachHandlerActingOnceInItsOwnWait) {
  Truck t;
  ASSERT_EQ(t.step(), 0);
  // While the voice speaks, the in-sim menu's module panel gives its words: a trainee who does
  // not hear them knows the step waits for the voice.
  Node& listening = *t.At("TruckLoading").FindDeep("Listening");
  auto caption = [&] { return listening.GetComponent<UiText>()->text; };
  ASSERT_TRUE(t.Until([&] { return listening.activeInHierarchy(); }, 5));
  EXPECT_NE(caption().find("Listen: Welcome to the PPE room."), std::string::npos) << caption();
  // It fits on the panel with the rest: nothing is pushed off its edge.
  Node& modulePanel = *listening.parent();
  modulePanel.GetComponent<Canvas>()->Layout();
  const UiBox whole = modulePanel.GetComponent<UiRect>()->box();
  for (const char* row : {"Introduction", "Listening", "ProgressRow"})
    EXPECT_TRUE(whole.Covers(modulePanel.FindDeep(row)->GetComponent<UiRect>()->box(), 1)) << row;
  EXPECT_NEAR(std::abs(t.Yaw("TruckLoading/TruckBayLocation")), 180, 0.1) << "the truck stands cab to the dock";
  t.PutOnThePPE(60);  // after both explanations
  ASSERT_TRUE(t.Until([&] { return t.step() == 1; }, 30));

  // The wheel chocks: the arrow shows from the task on; a wrong answer keeps the question, and
  // the panel says it was not right (the buzzer, drawn) until the next question.
  Node& wrongNote = *t.question().FindDeep("WrongNote");
  ASSERT_TRUE(t.Until([&] { return t.question().activeSelf(); }, 60));
  t.Seconds(1);
  EXPECT_FALSE(listening.activeInHierarchy()) << "the voice is quiet while the question waits";
  t.Answer(false, "chocked");
  EXPECT_TRUE(t.At("TruckLoading/TruckBayLocation/ArrowWheelChocks").activeSelf());
  t.Seconds(1);
  EXPECT_TRUE(t.question().activeSelf());
  EXPECT_TRUE(wrongNote.activeInHierarchy());
  EXPECT_NE(caption().find("Look again."), std::string::npos) << "the wrong answer's line: " << caption();
  t.asker().GetAnswer(true);
  ASSERT_TRUE(t.Until([&] { return t.step() == 2; }, 40));
  EXPECT_FALSE(t.At("TruckLoading/TruckBayLocation/ArrowWheelChocks").activeSelf());
  ASSERT_TRUE(t.Until([&] { return t.question().activeSelf(); }, 60));
  EXPECT_FALSE(wrongNote.activeInHierarchy());
  t.Answer(true, "engine");
  ASSERT_TRUE(t.Until([&] { return t.step() == 3; }, 40));

  // The key: a snap before the key board opens does nothing; the grab puts the key in the left
  // hand, and a second grab is surplus.
  Node& key = t.At("TruckLoading/TruckBayLocation/Ignition/Key");
  Node* ignition = key.parent();
  ASSERT_TRUE(t.Until([&] { return key.GetComponent<Collider>()->enabled(); }, 30));
  // The steps remind by voice alone: what is offered does not pulse.
  t.Seconds(0.2);
  for (ObjectHighlighter* h : t.At("TruckLoading").GetComponentsInChildren<ObjectHighlighter>(true))
    EXPECT_FALSE(h->pulsing()) << h->node().name();
  t.BringTo("TruckLoading/KeyStore/LockedHook/Ghost_S_Key", key);
  EXPECT_TRUE(key.activeSelf());
  t.Grab(key);
  t.Grab(key);
  Node* hand = t.sim().LeftHandNode();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(key.parent(), hand);
  EXPECT_NEAR(glm::length(key.localPosition() - Vec3(-0.0295f, -0.0123f, 0.0347f)), 0, 1e-4f);
  EXPECT_FALSE(key.GetComponent<Interactable>()->isGrabbable) << "carried, not held";
  EXPECT_EQ(t.sim().keyParent.tryGet(), ignition);
  ASSERT_TRUE(t.Until([&] { return t.internalStep() == TruckKeyStep::StoreKeys; }, 5));
  ASSERT_TRUE(t.Until(
      [&] { return t.At("TruckLoading/KeyStore/LockedHook/Ghost_S_Key").GetComponent<Collider>()->enabled(); }, 30));
  t.BringTo("TruckLoading/KeyStore/LockedHook/Ghost_S_Key", key);
  t.BringTo("TruckLoading/KeyStore/LockedHook/Ghost_S_Key", key);
  EXPECT_FALSE(key.activeSelf());
  EXPECT_EQ(t.At("TruckLoading/KeyStore/LockedHook/Ghost_S_Key").GetComponent<Renderer>()->sharedMaterial(),
            key.GetComponent<Renderer>()->sharedMaterial())
      << "the outline now shows the key";
  ASSERT_TRUE(t.Until([&] { return t.internalStep() == TruckKeyStep::CheckDriver; }, 10));
  t.Grab(key);  // taken again in another wait: nothing
  EXPECT_EQ(t.internalStep(), TruckKeyStep::CheckDriver);
  ASSERT_TRUE(t.Until([&] { return t.question().activeSelf(); }, 30));
  EXPECT_TRUE(t.At("TruckLoading/Driver").activeSelf()) << "the driver stands where the question asks about";
  t.Answer(false, "driver");
  ASSERT_TRUE(t.Until([&] { return t.step() == 4; }, 40));
  EXPECT_NEAR(t.Yaw("TruckLoading/TruckBayLocation"), 0, 0.1) << "turned tail to the dock for loading";

  // The tongue plate can be taken only once its explanation is over.
  Collider& plate = *t.At("TruckLoading/TonguePlate").GetComponent<Collider>();
  ASSERT_TRUE(t.Until([&] { return plate.enabled(); }, 40));
  t.Grab(t.At("TruckLoading/TonguePlate"));
  t.Grab(t.At("TruckLoading/TonguePlate"));
  t.Answer(true, "tongue plate");
  ASSERT_TRUE(t.Until([&] { return t.step() == 5; }, 40));
  EXPECT_FALSE(t.At("TruckLoading/TonguePlate").activeSelf());

  t.Answer(true, "guards");
  ASSERT_TRUE(t.Until([&] { return t.step() == 6; }, 40));
  // Two questions in one step, the second from the boom's end.
  t.Answer(true, "this station");
  ASSERT_TRUE(t.Until([&] { return t.internalStep() == S6_TL::CheckSecondButton; }, 20));
  t.Answer(true, "second station");
  ASSERT_TRUE(t.Until([&] { return t.step() == 7; }, 40));
  t.Answer(true, "pull cord");
  ASSERT_TRUE(t.Until([&] { return t.step() == 8; }, 40));

  // The boom's position and the jammed bag: one touch each, while shown.
  Node& marker = t.At("TruckLoading/BoomPositionMarker");
  ASSERT_TRUE(t.Until([&] { return marker.activeSelf(); }, 30));
  t.Touch("TruckLoading/BoomPositionMarker");
  t.Touch("TruckLoading/BoomPositionMarker");
  EXPECT_FALSE(marker.activeSelf());
  ASSERT_TRUE(t.Until([&] { return t.step() == 9; }, 30));
  t.Touch("TruckLoading/JammedBag");  // not yet shown: nothing
  EXPECT_EQ(t.internalStep(), TruckObserveStep::Intro);
  ASSERT_TRUE(t.Until([&] { return t.At("TruckLoading/JammedBag").activeSelf(); }, 30));
  t.Touch("TruckLoading/JammedBag");
  ASSERT_TRUE(t.Until([&] { return t.step() == 10; }, 30));
  EXPECT_NEAR(std::abs(t.Yaw("TruckLoading/TruckBayLocation")), 180, 0.1);

  // The last step puts the first key back where it hung, and hands over the second.
  EXPECT_EQ(key.parent(), ignition);
  EXPECT_LT(glm::length(key.localPosition()), 1e-4f);
  Node& key1 = t.At("TruckLoading/KeyStore/LockedHook/Key_1");
  ASSERT_TRUE(t.Until([&] { return key1.GetComponent<Collider>()->enabled(); }, 30));
  t.Grab(key1);
  EXPECT_EQ(key1.parent(), hand);
  ASSERT_TRUE(t.Until(
      [&] { return t.At("TruckLoading/KeyStore/ReleasedHook/Ghost_S_Key (1)").GetComponent<Collider>()->enabled(); },
      30));
  t.BringTo("TruckLoading/KeyStore/ReleasedHook/Ghost_S_Key (1)", key1);
  Node& removal = t.At("TruckLoading/TruckBayLocation/ChockRemoval");
  ASSERT_TRUE(t.Until([&] { return removal.activeSelf(); }, 30));
  t.Touch("TruckLoading/TruckBayLocation/ChockRemoval");
  EXPECT_FALSE(t.At("TruckLoading/TruckBayLocation/WheelChocks").activeSelf());
  ASSERT_TRUE(t.Until([&] { return t.step() == 11; }, 30));

  // The evaluation: right, right, wrong, right, right.
  Node& evaluation = t.At("TruckLoading/TruckEvaluationPanel");
  ASSERT_TRUE(t.Until([&] { return evaluation.activeSelf(); }, 40));
  auto& e = *evaluation.GetComponent<EvaluationHandler>();
  for (bool answer : {false, true, false, false, true}) {
    t.Seconds(0.5);
    e.GetAnswer(answer);
  }
  ASSERT_TRUE(t.Until([&] { return t.At("TruckLoading/TruckEvaluationPanel/ScoreBoard").activeSelf(); }, 20));
  EXPECT_EQ(evaluation.FindDeep("ScoreNumber")->GetComponent<UiText>()->text, "4");
  ASSERT_TRUE(t.Until([&] { return !t.steps().running(); }, 20)) << "the sim ends after its closing chime";
}

// In the window, as a person does: from where the PPE check puts the trainee, turn to the vest on
// its stand and to the boots on their low bench, walk up, crouching for the boots, with the cursor
// on each: from an arm's reach on the hand is on it, and a press takes it.
TEST(TruckLoading, InTheWindowTheVestAndTheBootsAreTakenWhereTheyAreSeen) {
  Truck t;
  Node& room = t.At("TruckLoading/PPERoom");
  Collider& vest = *room.FindDeep("PPEVest")->GetComponent<Collider>();
  ASSERT_TRUE(t.Until([&] { return !vest.enabled(); }, 5)) << "the items wait for the explanation";
  ASSERT_TRUE(t.Until([&] { return vest.enabled(); }, 60)) << "the items are offered after it";
  WindowTrainee me(t, "TruckLoading/PPERoom/WarpPoint");
  for (const char* name : {"PPEVest", "PPEBoots"}) {
    Node& item = *room.FindDeep(name);
    std::string on;
    const float from = me.Approach(item, on);
    EXPECT_EQ(from, 0) << name << ": " << from << " m from the eyes the hand is not on it but on " << on;
    EXPECT_LT(glm::distance(me.eyes(), WindowTrainee::Centre(item)), 0.9f) << name << ": the body does not get there";
    EXPECT_TRUE(me.Take(item)) << name << " is not taken";
    me.Button(false);
    t.Seconds(1);
  }
}

TEST(TruckLoading, TheLocksHelperTellsOnceAtTheThirdRelease) {
  World w;
  World::Scope scope{w};
  auto& helper = *w.CreateNode("Helper")->AddComponent<LocksHelper_M5>();
  int told = 0;
  LocksHelper_M5::OnAllLocksGrabbed().Add(nullptr, [&] { ++told; });
  std::vector<Node*> tools;
  tools.reserve(4);
  for (int i = 0; i < 4; ++i) tools.push_back(w.CreateNode("Tool"));
  for (Node* tool : tools) helper.OnObjectUnGrabbed(Ref<Node>(tool));
  LocksHelper_M5::OnAllLocksGrabbed().RemoveAll(nullptr);
  EXPECT_EQ(told, 1);
  for (Node* tool : tools) EXPECT_FALSE(tool->activeSelf());
}

}  // namespace
}  // namespace mw::test
