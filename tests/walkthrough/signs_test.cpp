// What the trainee takes for something just put up before it, where nothing glows: a tag that
// comes up behind a co-worker is new to it once the co-worker has stepped aside, however long
// they stood there; a lamp that stood there all along is not, though it was first looked over
// while something glowed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"
#include "kit/kit_fixture.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::test {
namespace {

// A body standing still at the origin, looking along +Z where the work is: it notes what it does;
// head and hand stay where they are (the test asks only what the trainee goes for).
class StillBody : public walkthrough::Body {
 public:
  explicit StillBody(World& w)
      : w_(w), input_(w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>())), trainee_(w, *input_), eyes_(w) {
    hand_ = w.CreateNode("Hand")->AddComponent<Interactor>();
    input_->SetHead(kEye);
    w.Tick(1.0 / 60);
  }
  World& world() override { return w_; }
  walkthrough::Trainee& trainee() override { return trainee_; }
  walkthrough::Style style() const override { return walkthrough::Style::Careful; }
  walkthrough::Sight& sight() override { return eyes_; }
  void MoveHandTo(const Vec3&) override {}
  void LookAt(const Vec3&) override { Step(1); }
  void Grip(float) override {}
  void Note(const std::string& act) override { acts.push_back(act); }
  void GiveUp(const std::string& why) override { ADD_FAILURE() << why; }
  void Step(int frames) override {
    for (int i = 0; i < frames; ++i) w_.Tick(1.0 / 60);
  }
  bool Speaking() override { return false; }
  Interactor* RightHand() override { return hand_; }
  void Shot(const std::string&) override {}
  uint64_t Chance(uint64_t) override { return 0; }

  static constexpr Vec3 kEye{0, 1.6f, 0};
  std::vector<std::string> acts;

 private:
  World& w_;
  ScriptedInput* input_;
  walkthrough::Trainee trainee_;
  walkthrough::Sight eyes_;
  Interactor* hand_ = nullptr;
};

// A tag 2.5 m ahead at waist height, put up later.
constexpr const char* kTagAhead = R"(
  - name: Tag
    active: false
    position: [0, 1.1, 2.5]
    components:
      - {type: Shape, kind: box, size: [0.3, 0.2, 0.02]}
      - {type: Renderer, materials: [SafetyGreen]}
)";

// A co-worker standing 1.2 m before the trainee, facing it, between it and the tag.
constexpr const char* kCoWorkerBefore = R"(
  - {template: Person, name: CoWorker, position: [0, 0, 1.2], rotation: [0, 180, 0]}
)";

TEST(TraineeSigns, ATagPutUpBehindACoWorkerIsTouchedOnceTheyStepAside) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  // A co-worker standing before the trainee from the start, and a tag put up behind them 2.5 m
  // ahead at waist height once the trainee has had its first look round.
  ASSERT_TRUE(kit.Load(w, std::string(kTagAhead) + kCoWorkerBefore));
  StillBody body(w);
  Node& tag = walkthrough::Require(w, "Tag");
  Node& coWorker = walkthrough::Require(w, "CoWorker");
  const auto touchNew = [&] {
    body.Step(1);
    return walkthrough::TouchNewlyShown(body);
  };
  const auto last = [&] { return body.acts.empty() ? std::string("nothing") : body.acts.back(); };
  EXPECT_FALSE(touchNew()) << "nothing has come up yet";
  body.Step(90);
  tag.SetActive(true);
  body.Step(30);
  ASSERT_FALSE(walkthrough::Sight(w).Unhidden(tag)) << "the co-worker does not stand in the way";
  EXPECT_FALSE(touchNew()) << "went for the tag through the co-worker: " << last();
  // The co-worker works on for most of a minute before stepping aside.
  body.Step(45 * 60);
  EXPECT_FALSE(touchNew()) << "went for the tag through the co-worker: " << last();
  coWorker.SetActive(false);
  ASSERT_TRUE(touchNew()) << "the tag, first seen now, is not taken for something new";
  ASSERT_EQ(body.acts.size(), 1u);
  EXPECT_EQ(body.acts[0], "touch Tag, just shown");
}

// The same tag, but the sim moves on to a new prompt while the co-worker still stands before it:
// found once they step aside, it is part of the step gone by (keys a step fitted out of sight,
// found in their seams at the clean-up), not something to touch.
TEST(TraineeSigns, WhatCameUpOutOfSightUnderAnEarlierPromptIsNotNew) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  ASSERT_TRUE(kit.Load(w, std::string(kTagAhead) + kCoWorkerBefore));
  Node* panel = w.CreateNode("Panel");
  panel->SetPosition(StillBody::kEye + Vec3(-1.2f, 0, 2));
  panel->AddComponent<Canvas>()->size = {0.8f, 0.5f};
  UiText* prompt = w.CreateNode("Text", panel)->AddComponent<UiText>();
  prompt->text = "Fit the keys of the support ring";
  StillBody body(w);
  const auto touchNew = [&] {
    body.Step(1);
    return walkthrough::TouchNewlyShown(body);
  };
  EXPECT_FALSE(touchNew()) << "nothing has come up yet";
  body.Step(90);
  walkthrough::Require(w, "Tag").SetActive(true);
  body.Step(30);
  EXPECT_FALSE(touchNew()) << "went for the tag through the co-worker";
  prompt->text = "Wipe the tray clean with the cloth";
  body.Step(40 * 60);
  EXPECT_FALSE(touchNew()) << "went for the tag through the co-worker";
  walkthrough::Require(w, "CoWorker").SetActive(false);
  EXPECT_FALSE(touchNew()) << "the tag put up under the last prompt is taken for new under this one";
  EXPECT_TRUE(body.acts.empty()) << body.acts.front();
}

// A lamp that stands in the room from the start, first looked over while something glows (the
// trainee busy with that), is scenery once the glow is done: what the trainee's hand goes to then is
// the basket put up since, not the lamp.
TEST(TraineeSigns, WhatStoodThereWhileSomethingGlowedIsNotTakenForNew) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  ASSERT_TRUE(kit.Load(w, R"(
  - name: Guard
    position: [0.8, 1.2, 2]
    components:
      - {type: Shape, kind: box, size: [0.4, 0.3, 0.05]}
      - {type: Renderer, materials: [PaintedSteelGrey]}
      - {type: ObjectHighlighter, highlightedColor: [1, 0.85, 0.1, 1]}
  - {template: FloodLight, name: Lamp, position: [-0.6, 2.2, 2.2], rotation: [30, 180, 0]}
  - name: Basket
    active: false
    position: [0, 0.9, 2.5]
    components:
      - {type: Shape, kind: box, size: [0.5, 0.3, 0.5]}
      - {type: Renderer, materials: [SafetyGreen]}
)"));
  StillBody body(w);
  auto& glow = *walkthrough::Require(w, "Guard").GetComponent<ObjectHighlighter>();
  const auto touchNew = [&] {
    body.Step(1);
    return walkthrough::TouchNewlyShown(body);
  };
  // Ticks while the eyes look on.
  const auto watch = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      body.Step(1);
      body.sight().Glowing();
    }
  };
  glow.StartPulse(-1, 1);
  watch(0.5);
  ASSERT_FALSE(body.sight().Glowing().empty()) << "the guard does not glow";
  EXPECT_FALSE(touchNew()) << "went for something while the guard glowed";
  watch(2);
  glow.StopPulse();
  watch(12);
  ASSERT_TRUE(body.sight().Glowing().empty()) << "the guard still glows";
  walkthrough::Require(w, "Basket").SetActive(true);
  watch(0.5);
  ASSERT_TRUE(touchNew()) << "the basket put up is not taken for something new";
  ASSERT_EQ(body.acts.size(), 1u);
  EXPECT_EQ(body.acts[0], "touch Basket, just shown");
}

// The trainee's hand is kept from touching at first (a question is put to it as the sim begins);
// meanwhile a tag is put up before it. Once the question is gone, the tag is new to it: its first
// look was as the sim began, not when its hand came free.
TEST(TraineeSigns, WhatCameUpWhileTheHandWasBusyIsNew) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  ASSERT_TRUE(kit.Load(w, kTagAhead));
  // A question with two answers, a metre and a half before the eyes.
  Node* question = w.CreateNode("Question");
  question->SetPosition(StillBody::kEye + Vec3(0.6f, 0, 1.5f));
  question->AddComponent<Canvas>()->size = {0.6f, 0.4f};
  w.CreateNode("Text", question)->AddComponent<UiText>()->text = "Is the belt stopped?";
  for (const char* answer : {"Yes", "No"}) {
    Node* b = w.CreateNode(answer, question);
    b->AddComponent<UiButton>();
    w.CreateNode("Caption", b)->AddComponent<UiText>()->text = answer;
  }
  StillBody body(w);
  ASSERT_TRUE(walkthrough::QuestionUp(body)) << "the question does not keep the hand from touching";
  Node& tag = walkthrough::Require(w, "Tag");
  const auto touchNew = [&] {
    body.Step(1);
    return walkthrough::TouchNewlyShown(body);
  };
  EXPECT_FALSE(touchNew()) << "touched something while a question was up";
  body.Step(90);
  tag.SetActive(true);
  body.Step(60);
  EXPECT_FALSE(touchNew()) << "touched something while a question was up";
  question->SetActive(false);
  ASSERT_TRUE(touchNew()) << "the tag put up while the question was up is taken for scenery";
  ASSERT_EQ(body.acts.size(), 1u);
  EXPECT_EQ(body.acts[0], "touch Tag, just shown");
}

// A careful trainee stands listening to the voice as the sim begins, its eyes open; a tag is put
// up meanwhile. When it next looks for something to do, the tag is new to it.
TEST(TraineeSigns, WhatCameUpWhileTheTraineeListenedIsNew) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  ASSERT_TRUE(kit.Load(w, kTagAhead));
  StillBody body(w);
  // What the walk does while the voice speaks: the eyes take in what is shown.
  const auto listen = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      body.Step(1);
      walkthrough::NoteWhatIsShown(body);
    }
  };
  listen(90);
  walkthrough::Require(w, "Tag").SetActive(true);
  listen(120);
  body.Step(1);
  ASSERT_TRUE(walkthrough::TouchNewlyShown(body)) << "the tag put up while the trainee listened is taken for scenery";
  ASSERT_EQ(body.acts.size(), 1u);
  EXPECT_EQ(body.acts[0], "touch Tag, just shown");
}

}  // namespace
}  // namespace mw::test
