// The conveyor walkway made as the menu makes it, answered through its panels: the stops ask the
// walk's questions in order, touching the loose deck plate ends its stop and leaves the next stop
// its own question, handlers hear only what their step waits for, and the score is the answers.
#include "sims/cement/conveyor_walkway.h"

#include <gtest/gtest.h>

#include <optional>

#include "cement_bench.h"
#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/ui/graphics.h"
#include "engine/xr/desktop_input.h"

namespace mw::test {
namespace {

struct Walkway : CementBench {
  Walkway() : CementBench("conveyor-walkway", "conveyor_walkway", "ConveyorWalkway") { Seconds(0.1); }
  Node& question() { return At("ConveyorWalkway/WalkwayQuestion"); }
  QuestionHandler& asker() { return *question().GetComponent<QuestionHandler>(); }
  Node& evaluation() { return At("ConveyorWalkway/WalkwayEvaluation"); }
  std::string Shown(Node& panel, std::string_view label) { return panel.FindDeep(label)->GetComponent<UiText>()->text; }
  // Answers the question shown, once the stop asks it.
  void Answer(bool answer) {
    ASSERT_TRUE(Until([&] { return question().activeSelf(); }, 40)) << "in step " << step();
    Seconds(0.5);
    asker().GetAnswer(answer);
  }
};

// The PPE room is every cement sim's first step: where its check puts the trainee, standing at the
// bench, each item laid on the bench is within a standing reach (the desktop hand's, from the
// eyes), so that the first thing the trainee does is take one, not look for where to stand. The
// vest on its stand and the boots on their low bench are a step and a crouch away.
TEST(ConveyorWalkway, ThePPECheckPutsTheTraineeWithinReachOfTheKitOnTheBench) {
  Walkway s;
  Node& room = s.At("ConveyorWalkway/PPERoom");
  ASSERT_NE(room.FindDeep("PPEHelmet"), nullptr);
  Collider& offered = *room.FindDeep("PPEHelmet")->GetComponent<Collider>();
  ASSERT_TRUE(s.Until([&] { return offered.enabled(); }, 40)) << "the items are offered after the explanation";
  const Vec3 eyes = s.At("ConveyorWalkway/PPERoom/WarpPoint").position() + Vec3(0, DesktopInput::kStandingHeight, 0);
  PhysicsWorld& physics = *s.w.Find<PhysicsWorld>();
  for (const char* name : {"PPEHelmet", "PPEGoggles", "PPEMask", "PPEEarMuffs", "PPEGloves"}) {
    Node& target = *room.FindDeep(name);
    const std::optional<RayHit> hit = physics.CastRay(eyes, glm::normalize(target.position() - eyes));
    ASSERT_TRUE(hit) << name;
    EXPECT_TRUE(hit->collider->node().IsChildOf(&target)) << name << ": the eyes see " << hit->collider->node().name();
    EXPECT_LE(hit->distance, DesktopInput::kReach) << name << " is out of a standing reach";
  }
}

TEST(ConveyorWalkway, TheStopsAskTheirQuestionsInOrderAndTheScoreIsTheAnswersGiven) {
  Walkway s;
  ASSERT_EQ(s.step(), 0);
  EXPECT_FALSE(s.At("ConveyorWalkway/ClimberWorker").activeSelf());
  EXPECT_FALSE(s.At("ConveyorWalkway/StraightCord").activeSelf());
  s.PutOnThePPE(40);
  AudioManager& audio = *s.At("ConveyorWalkway/SimAudio").GetComponent<AudioManager>();
  EXPECT_TRUE(audio.sfxAudioSource->isPlaying()) << "the last item put on chimes too";
  EXPECT_EQ(s.internalStep(), 1) << "the last item ends the PPE check's intro";
  ASSERT_TRUE(s.Until([&] { return s.step() == 1; }, 20));

  // Stop 1: a wrong answer keeps the question; the right one wakes the worker.
  s.Answer(true);
  EXPECT_TRUE(s.question().activeSelf());
  EXPECT_NE(s.Shown(s.question(), "QuestionText").find("sleep"), std::string::npos);
  s.Seconds(1);
  s.asker().GetAnswer(false);
  EXPECT_FALSE(s.At("ConveyorWalkway/Prohibition").activeSelf());
  ASSERT_TRUE(s.Until([&] { return s.step() == 2; }, 40));
  EXPECT_FALSE(s.At("ConveyorWalkway/SleepingWorker").activeSelf());

  for (int stop = 2; stop <= 3; ++stop) {
    s.Answer(stop == 2);  // the clinker's right answer is its first option, the railing's is no
    ASSERT_TRUE(s.Until([&] { return s.step() == stop + 1; }, 40)) << "stop " << stop;
  }

  // Stop 4: the deck plate touched while its question is up ends the stop; a second touch and a
  // late answer do nothing, and the next stop asks its own question.
  ASSERT_TRUE(s.Until([&] { return s.question().activeSelf(); }, 40));
  Interactable& plate = *s.At("ConveyorWalkway/LooseDeckPlate").GetComponent<Interactable>();
  plate.Touched.Raise(Ref<Interactor>());
  plate.Touched.Raise(Ref<Interactor>());
  EXPECT_FALSE(s.question().activeSelf());
  EXPECT_EQ(s.asker()._questionNumber, 4);
  s.asker().GetAnswer(false);
  ASSERT_TRUE(s.Until([&] { return s.step() == 5; }, 40));
  EXPECT_FALSE(s.At("ConveyorWalkway/LooseDeckPlate").GetComponent<Collider>()->enabled());
  EXPECT_LT(glm::length(s.At("ConveyorWalkway/LooseDeckPlate").position()), 1e-4f) << "moved out of sight";
  plate.Touched.Raise(Ref<Interactor>());  // in another step: nothing
  ASSERT_TRUE(s.Until([&] { return s.question().activeSelf(); }, 40));
  EXPECT_NE(s.Shown(s.question(), "QuestionText").find("pull cord"), std::string::npos);
  s.Seconds(0.5);
  s.asker().GetAnswer(true);
  ASSERT_TRUE(s.Until([&] { return s.step() == 6; }, 40));
  EXPECT_TRUE(s.At("ConveyorWalkway/StraightCord").activeSelf());
  EXPECT_FALSE(s.At("ConveyorWalkway/LooseCord").activeSelf());

  // The evaluation: right, wrong, right, right, wrong.
  ASSERT_TRUE(s.Until([&] { return s.step() == 7 && s.evaluation().activeSelf(); }, 120));
  auto& e = *s.evaluation().GetComponent<EvaluationHandler>();
  for (bool answer : {true, true, false, true, false}) {
    ASSERT_TRUE(s.evaluation().activeSelf());
    s.Seconds(0.5);
    e.GetAnswer(answer);
  }
  ASSERT_TRUE(s.Until([&] { return s.At("ConveyorWalkway/WalkwayEvaluation/ScoreBoard").activeSelf(); }, 20));
  EXPECT_EQ(s.Shown(s.evaluation(), "ScoreNumber"), "3");
  EXPECT_EQ(s.Shown(s.evaluation(), "ScoreSentence"), "आपने 3/5 प्रश्नों का सही उत्तर दिया");
  ASSERT_TRUE(s.Until([&] { return !s.steps().running(); }, 20)) << "the sim ends after its last line";
}

}  // namespace
}  // namespace mw::test
