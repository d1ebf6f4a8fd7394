// The packing plant made as the menu makes it: the questionnaire board in practice and graded
// use (the graded run asks every question and totals them, a fail retries from the first), one
// press per poke, the jam's trigger, which takes the rod only once a step waits for it, and the
// junction box's closing lines heard out, each station's question opened beside its work at a
// reading distance clear of the step's board and the menu, neither of which hides any of the
// work, the jam's question clear of the menu
// at the belt, a hand kept on the glowing conveyor guard counted once the guard step listens, the
// jam's bag to push the one that lies crooked, the loader's bags waiting print up, the one on
// offer on top, the step panel read past the packer from where its bags are hung, and each
// step's intro board read a degree tall where the step has the trainee.
#include "sims/cement/packing_plant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cement_bench.h"
#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/pointer.h"
#include "engine/xr/scripted_input.h"
#include "interaction/player_rig.h"
#include "sim_bench.h"
#include "sims/cement/question_panel.h"

namespace mw::test {
namespace {

struct Packing : CementBench {
  // With `alone`, the sim runs only that step, put after its own list and started first.
  explicit Packing(std::unique_ptr<StepScriptBase> alone = nullptr)
      : CementBench("packing-plant", "packing_plant", "PackingPlant") {
    if (alone) {
      StepManager& m = *At("PackingPlant/Sim").GetComponent<StepManager>();
      alone->Init(At("PackingPlant/Sim").GetComponent<Tessaro_Sim>(), m.GetStepCount());
      m.initialStepindex = m.GetStepCount();
      m.AddStep(std::move(alone));
    }
    Seconds(0.1);
  }
  Node& board() { return At("PackingPlant/Questionnaire"); }
  QuestionnaireManager& manager() { return *board().GetComponent<QuestionnaireManager>(); }
  OptionHandler& options() { return *board().GetComponent<OptionHandler>(); }
  std::string Question() { return board().FindDeep("Question")->GetComponent<UiText>()->text; }
  // One option chosen, and the board let go of.
  void Choose(int option) {
    options().OnOptionSelected(option);
    Seconds(0.5);
  }
  // The right option of the question shown, or a wrong one.
  int Option(bool right) {
    const int correct = manager().GetQuestion(manager().QuestionNumber)->GetCorrectAnswer();
    return right ? correct : (correct + 1) % 4;
  }
  // What the work-ethics step does at its end: the board on, then the graded run asked for.
  void StartGraded() {
    board().SetActive(true);
    WrongWorkEthics::OnWorkEthicsEnd().Raise(true);
    Seconds(0.1);
  }
};

TEST(PackingPlant, PracticeKeepsAWrongAnswersQuestionAndOnePokeIsOnePress) {
  Packing p;
  int right = 0, wrong = 0;
  Lifetime listener;
  OptionHandler::OnCorrectOptionSelected().Add(&listener, [&] { ++right; });
  OptionHandler::OnWrongOptionSelected().Add(&listener, [&] { ++wrong; });
  p.board().SetActive(true);
  p.manager().SetQuestionNumber(StepNumber::NozzleDustCleaningSystem);
  p.Seconds(0.1);
  EXPECT_NE(p.Question().find("nozzle"), std::string::npos) << "set before the board's first frame";
  p.Choose(p.Option(false));
  EXPECT_EQ(wrong, 1);
  EXPECT_EQ(p.manager().QuestionNumber, 2);
  // Two presses of one poke: the second does not answer the next question.
  p.options().OnOptionSelected(p.Option(true));
  p.options().OnOptionSelected(p.Option(true));
  p.Seconds(0.5);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(p.manager().QuestionNumber, 3);
  EXPECT_EQ(GradeCalculator::GetGrade(), 0) << "practice counts nothing";
}

TEST(PackingPlant, TheGradedRunAsksEveryQuestionAndAFailRetriesFromTheFirst) {
  struct Case {
    int rightOnes;
    bool passes;
  };
  for (const Case c : {Case{5, true}, Case{2, true}, Case{1, false}}) {
    Packing p;
    p.StartGraded();
    EXPECT_EQ(p.manager().QuestionNumber, 0);
    EXPECT_NE(p.Question().find("junction box"), std::string::npos);
    for (int q = 0; q < 5; ++q) p.Choose(p.Option(q < c.rightOnes));
    Node& pass = p.At("PackingPlant/Questionnaire/PassScreen");
    Node& fail = p.At("PackingPlant/Questionnaire/FailScreen");
    EXPECT_EQ(pass.activeSelf(), c.passes) << c.rightOnes << " right";
    EXPECT_EQ(fail.activeSelf(), !c.passes) << c.rightOnes << " right";
    EXPECT_FALSE(p.At("PackingPlant/Questionnaire/Evaluation").activeSelf());
    if (c.passes) {
      EXPECT_EQ(pass.FindDeep("Grade")->GetComponent<UiText>()->text, "Grade: " + std::to_string(c.rightOnes) + " / 5");
      p.Seconds(7);
      EXPECT_FALSE(p.board().activeSelf()) << "the pass screen closes the board by itself";
      continue;
    }
    p.Choose(0);  // a press on the hidden question part counts for nothing
    p.board().GetComponent<EvaluationScreenManager>()->OnRetryButtonClicked();
    EXPECT_EQ(p.manager().QuestionNumber, 0);
    EXPECT_EQ(GradeCalculator::GetGrade(), 0);
    for (int q = 0; q < 5; ++q) p.Choose(p.Option(true));
    EXPECT_TRUE(pass.activeSelf());
    EXPECT_EQ(pass.FindDeep("Grade")->GetComponent<UiText>()->text, "Grade: 5 / 5");
  }
}

TEST(PackingPlant, TheKeyboardAidShowsAQuestionWithoutMovingTheQuestionnaireOn) {
  Packing p;
  auto* keys = p.w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
  auto* aid = p.board().AddComponent<RandomQuestionAssigner>();
  aid->_questionAssigner = Ref<QuestionAssigner>(p.board().GetComponentInChildren<QuestionAssigner>(true));
  p.board().SetActive(true);
  p.Seconds(0.1);
  const std::string first = p.Question();
  const int number = p.manager().QuestionNumber;
  keys->SetKey(Key::Num2, true);
  p.Seconds(0.1);
  EXPECT_NE(p.Question(), first) << "key 2 shows question 1";
  const std::string second = p.Question();
  keys->SetKey(Key::Num2, false);
  keys->SetKey(Key::Num1, true);
  p.Seconds(0.1);
  EXPECT_EQ(p.Question(), first) << "key 1 shows question 0";
  EXPECT_EQ(p.manager().QuestionNumber, number);
  EXPECT_NE(second, first);
}

// The five bags the loading step offers one at a time stand on their table each clear of the
// next, not inside it: a bag pressed on is that bag, and each is seen whole.
TEST(PackingPlant, TheBagsOnTheTableStandClearOfEachOther) {
  Packing p;
  Node& bags = p.At("PackingPlant/Loader/Bags");
  auto box = [](Node& bag) {
    const CollisionBox& c = *bag.FindDeep("Sack")->GetComponent<CollisionBox>();
    return Bounds{c.center - c.size * 0.5f, c.center + c.size * 0.5f}.Transformed(c.node().localToWorld());
  };
  ASSERT_EQ(bags.children().size(), 5u);
  for (size_t i = 1; i < bags.children().size(); ++i) {
    const Bounds a = box(*bags.children()[i - 1]), b = box(*bags.children()[i]);
    EXPECT_FALSE(glm::all(glm::lessThan(a.min, b.max)) && glm::all(glm::lessThan(b.min, a.max)))
        << bags.children()[i - 1]->name() << " stands inside " << bags.children()[i]->name();
  }
}

// Each bag waits with its printed face turned up to a trainee standing at the operator's place,
// and with nothing of the bags still to come over it, so that the one on offer is seen as a cement
// sack from where it is taken.
TEST(PackingPlant, EachBagWaitsPrintUpOnTopOfTheOnesStillToCome) {
  Packing p;
  const Vec3 eyes = p.At("PackingPlant/Stations/LoaderSpot").position() + Vec3(0, 1.6f, 0);
  const std::vector<Node*>& bags = p.At("PackingPlant/Loader/Bags").children();
  for (size_t i = 0; i < bags.size(); ++i) {
    Node& print = *bags[i]->FindDeep("Band");
    const float facing = glm::dot(print.up(), glm::normalize(eyes - print.position()));
    EXPECT_GT(facing, 0.25f) << bags[i]->name() << "'s print is turned from the eyes (" << facing << ")";
    const DrawnBox mine = Drawn(*bags[i]);
    for (size_t later = i + 1; later < bags.size(); ++later) {
      const DrawnBox next = Drawn(*bags[later]);
      const bool over = next.min.x < mine.max.x && mine.min.x < next.max.x && next.min.z < mine.max.z &&
                        mine.min.z < next.max.z && next.min.y > mine.min.y;
      EXPECT_FALSE(over) << bags[later]->name() << " lies over " << bags[i]->name() << ", offered before it";
    }
  }
}

// The loader takes empty sacks and the belt carries filled ones. A trainee who has lost sight of
// the bag it let go of looks for one drawn as the hook's ghost is: the bag on the table, never a
// filled sack on the belt across the hall.
TEST(PackingPlant, TheLoadersBagsAreDrawnAsTheirGhostsAndNotAsTheFilledSacksOnTheBelt) {
  Packing p;
  auto size = [&](const std::string& path) { return p.At("PackingPlant/" + path).GetComponent<Shape>()->size; };
  const Vec3 empty = size("Loader/Bags/Bag0/Sack/Sack");
  EXPECT_TRUE(empty == size("Loader/Carousel/HookMarker0/Sack/Body")) << "the hook's ghost is not drawn as its bag";
  for (const char* filled : {"BagConveyor/Jam/Bag1/Sack", "S_JammedBag/Sack"}) {
    const Vec3 on = size(filled);
    EXPECT_FALSE(empty == on) << "the bag for the loader is drawn as " << filled << " on the belt: " << on.x << " × "
                              << on.y << " × " << on.z << " m";
  }
}

// In the window, from the operator's place where the loading step puts the trainee: the bag on
// offer first is in the view they arrive with (facing the hooks, the head at its start pitch)
// and taken without a step, and every other bag is walked up to along the table and has the
// hand on it from an arm's reach on. A table end between the spot and the bags stops the body
// out of reach of them.
TEST(PackingPlant, InTheWindowTheBagsAreTakenFromTheOperatorsPlace) {
  Packing p(std::make_unique<CementBagsLoadingOperationStep>());
  Node& first = p.At("PackingPlant/Loader/Bags/Bag0");
  ASSERT_TRUE(p.Until([&] { return first.GetComponent<Interactable>()->isGrabbable; }, 60));
  {
    WindowTrainee me(p, "PackingPlant/Stations/LoaderSpot");
    me.desk.SetLook(0, DesktopInput::kStartPitch);
    p.Seconds(1.0 / 60);
    Node& sack = *first.FindDeep("Sack");
    const Pose head = p.w.Get<XrInput>().headWorld();
    const Vec3 v = glm::inverse(head.rotation) * (WindowTrainee::Centre(sack) - head.position);
    const float halfHeight = DesktopInput::kFieldOfView * 0.5f - 5;  // clear of the frame's edge
    const float halfWidth = glm::degrees(std::atan(me.desk.aspect() * me.desk.tanHalfHeight())) - 5;
    EXPECT_LT(std::abs(glm::degrees(std::atan2(v.x, v.z))), halfWidth) << "the bag on offer is not in view";
    EXPECT_LT(std::abs(glm::degrees(std::atan2(v.y, v.z))), halfHeight) << "the bag on offer is not in view";
    me.Face(WindowTrainee::Centre(sack));
    EXPECT_EQ(me.hand->touchedObject(), first.GetComponent<Interactable>())
        << glm::distance(me.eyes(), WindowTrainee::Centre(sack)) << " m from the eyes the hand is not on it";
    EXPECT_TRUE(me.Take(first)) << "the bag on offer is not taken";
    me.Button(false);
  }
  // The later bags, each as it is offered once the one before hangs: from the spot again.
  Node* hung = &first;
  for (Node* bag : p.At("PackingPlant/Loader/Bags").children()) {
    if (bag == &first) continue;
    hung->SetActive(false);
    hung = bag;
    for (Collider* c : bag->GetComponentsInChildren<Collider>(true)) c->SetEnabled(true);
    WindowTrainee me(p, "PackingPlant/Stations/LoaderSpot");
    Node& sack = *bag->FindDeep("Sack");
    std::string on;
    const float from = me.Approach(sack, on);
    EXPECT_EQ(from, 0) << bag->name() << ": " << from << " m from the eyes the hand is not on it but on " << on;
    EXPECT_LT(glm::distance(me.eyes(), WindowTrainee::Centre(sack)), 0.9f)
        << bag->name() << ": the body does not get there";
    p.w.Destroy(me.rig.tryGet());
    p.Seconds(2.0 / 60);
  }
}

// The loader's instruction panel reads from the operator's place: turned to the eyes there, in
// the view of eyes turned to the bag on offer, and each line the loading step writes on it at
// least a degree tall.
TEST(PackingPlant, TheLoadersInstructionsReadFromTheOperatorsPlace) {
  Packing p;
  Node& panel = p.At("PackingPlant/InstructionPanel");
  UiText& line = *p.At("PackingPlant/InstructionPanel/Content").GetComponent<UiText>();
  const Vec3 eyes = p.At("PackingPlant/Stations/LoaderSpot").position() + Vec3(0, 1.6f, 0);
  const float turned = glm::degrees(std::acos(glm::dot(-panel.forward(), glm::normalize(eyes - panel.position()))));
  EXPECT_LT(turned, 25) << "the panel is turned " << turned << " degrees from the eyes";
  // Seen with the bag on offer by eyes turned to it, not above or behind where the hands work.
  const Vec3 bag = WindowTrainee::Centre(*p.At("PackingPlant/Loader/Bags/Bag0").FindDeep("Sack"));
  const Vec3 look = glm::normalize(bag - eyes), to = glm::normalize(panel.position() - eyes);
  const float apart = glm::degrees(std::acos(glm::clamp(glm::dot(look, to), -1.0f, 1.0f)));
  EXPECT_LT(apart, 30) << "the panel stands " << apart << " degrees from the bag on offer";
  const SoundData& sd = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>()->sounds;
  for (const std::string& text : {sd.T_NowInFrontOfYou, sd.T_FirstPleasePickUp, sd.T_VeryGoodNow,
                                  sd.T_ExcellentNowRepeat, sd.T_GreatTheNextStep}) {
    line.SetText(text);
    const float tall = line.shownSize() / panel.GetComponent<Canvas>()->pixelsPerMetre * line.node().lossyScale().y;
    const float degrees = glm::degrees(2 * std::atan(tall / 2 / glm::distance(line.node().position(), eyes)));
    EXPECT_GE(degrees, 1) << "\"" << text << "\" is " << degrees << " degrees tall from the eyes";
  }
}

// Each step's intro board, put up at its marker, reads from where the step has the trainee: its
// title, sub-heading and text each a degree tall there. At the loader that is where the bags are
// hung, a step short of the first hook: brought in, the board stands to their right beyond it.
TEST(PackingPlant, EachIntroBoardReadsADegreeTallWhereItIsRead) {
  Packing p;
  auto& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  Node& panel = p.At("PackingPlant/IntroPanel");
  const auto at = [&](const std::string& spot) {
    return p.At("PackingPlant/Stations/" + spot).position() + Vec3(0, 1.6f, 0);
  };
  const Vec3 hook = p.At("PackingPlant/Loader/Carousel/HookMarker0").position(), loader = at("LoaderSpot");
  const Vec3 hanging = Vec3(hook.x, loader.y, hook.z) + glm::normalize((loader - hook) * Vec3(1, 0, 1)) * 0.25f;
  const struct {
    const IntroPanelData& data;
    const Ref<Node>& marker;
    const char* where;
    Vec3 eyes;
  } stations[] = {{sim.PBJintroData, sim.PJBintroWarpPoint, "the junction box", at("JunctionSpot")},
                  {sim.SFintroData, sim.SFintroWarpPoint, "the suction fan", at("FanSpot")},
                  {sim.CBintroData, sim.CBintroWarpPoint, "the pull cord", at("CordSpot")},
                  {sim.PPGintroData, sim.PPGintroWarpPoint, "the guards", at("GuardSpot")},
                  {sim.CBPintroData, sim.CBLintroWarpPoint, "the first hook", hanging},
                  {sim.VCSintroData, sim.VCSintroWarpPoint, "the belt", at("BeltSpot")},
                  {sim.JMintroData, sim.JMintroWarpPoint, "the jam", at("BeltSpot")},
                  {sim.WWEintroData, sim.WWEintroWarpPoint, "the slides", at("SlidesSpot")}};
  for (const auto& s : stations) {
    sim.introCanvasManager->Show(s.data, s.marker);
    panel.GetComponent<Canvas>()->MarkDirty();
    p.Seconds(0.1);
    for (const char* label : {"StepName", "Heading", "Intro"}) {
      UiText& line = *p.At(std::string("PackingPlant/IntroPanel/") + label).GetComponent<UiText>();
      const float tall = line.shownSize() / panel.GetComponent<Canvas>()->pixelsPerMetre * line.node().lossyScale().y;
      const float off = glm::distance(line.node().position(), s.eyes);
      const float degrees = glm::degrees(2 * std::atan(tall / 2 / off));
      EXPECT_GE(degrees, 1) << "at " << s.where << " the intro board's " << label << " \"" << line.text << "\" is "
                            << degrees << " degrees tall, " << off << " m from the eyes";
    }
  }
}

// A bag taken and let go of before it hangs glows again where it lies, and where it goes back to
// if it falls to the floor, as the bag the step waits for, until it is taken again.
TEST(PackingPlant, ABagLetGoOfBeforeItHangsGlowsAgainBackOnTheTable) {
  Packing p(std::make_unique<CementBagsLoadingOperationStep>());
  Node& first = p.At("PackingPlant/Loader/Bags/Bag0");
  ASSERT_TRUE(p.Until([&] { return first.GetComponent<Interactable>()->isGrabbable; }, 60));
  auto* glow = first.GetComponent<ObjectHighlighter>();
  auto* item = first.GetComponent<BaseInteractable>();
  ASSERT_TRUE(glow && item);
  EXPECT_TRUE(glow->pulsing()) << "the bag on offer does not glow";
  {
    WindowTrainee me(p, "PackingPlant/Stations/LoaderSpot");
    me.desk.SetLook(0, DesktopInput::kStartPitch);
    p.Seconds(1.0 / 60);
    me.Face(WindowTrainee::Centre(*first.FindDeep("Sack")));
    ASSERT_TRUE(me.Take(first)) << "the bag on offer is not taken";
    EXPECT_FALSE(glow->pulsing()) << "the bag in hand still glows";
    me.Button(false);
    p.Seconds(0.2);
    EXPECT_TRUE(glow->pulsing()) << "the bag let go of short of its hook does not glow";
    item->Dropped();  // as a bag that fell to the floor
    p.Seconds(2.5);
    EXPECT_TRUE(glow->pulsing()) << "the bag back on the table no longer glows";
    me.Face(WindowTrainee::Centre(*first.FindDeep("Sack")));
    ASSERT_TRUE(me.Take(first)) << "the bag back on the table is not taken again";
    EXPECT_FALSE(glow->pulsing()) << "the bag taken again still glows";
    me.Button(false);
  }
}

// Each bag hung on a hook goes round with the packer as it turns to the next hook: after the five
// are on, each still hangs at its own hook, not in the air where it was hung, inside the next.
TEST(PackingPlant, TheHungBagsGoRoundWithThePacker) {
  Packing p(std::make_unique<CementBagsLoadingOperationStep>());
  Tessaro_Sim& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  ASSERT_GE(sim.CementBags.size(), 5u);
  ASSERT_GE(sim.snapZones.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    Interactable& bag = *sim.CementBags[i]->node().GetComponent<Interactable>();
    ASSERT_TRUE(p.Until([&] { return bag.isGrabbable; }, 60)) << "bag " << i << " is never offered";
    sim.CementBags[i]->OnGrabbed.Raise();  // taken up
    Node& hook = sim.snapZones[i]->node();
    ASSERT_TRUE(p.Until([&] { return hook.activeSelf(); }, 30)) << "hook " << i << " is never shown";
    p.Seconds(0.1);
    sim.snapZones[i]->Snap();
    p.Seconds(3.5);  // hung, and the packer turned on
  }
  for (size_t i = 0; i < 5; ++i) {
    const float off = glm::distance(sim.CementBags[i]->node().position(), sim.snapZones[i]->node().position());
    EXPECT_LT(off, 0.05f) << "bag " << i << " hangs " << off << " m from its hook";
  }
}

// A sack is put on a spout at the chest: from a step back off the packer, standing, each hook's
// ghost, where its sack will hang, is looked at no steeper than 45 degrees down, so that what the
// hands hang shows the packer and not the floor at the feet.
TEST(PackingPlant, EachSackIsHungAtTheChest) {
  Packing p;
  const Vec3 axis = p.At("PackingPlant/Loader").position();
  for (int i = 0; i < 5; ++i) {
    Node& ghost = p.At("PackingPlant/Loader/Carousel/HookMarker" + std::to_string(i));
    const Vec3 at = Drawn(ghost).mid();
    Vec3 out = at - axis;
    out.y = 0;
    const Vec3 eyes = Vec3(at.x, axis.y + 1.6f, at.z) + glm::normalize(out) * 0.4f;
    const float down = glm::degrees(std::atan2(eyes.y - at.y, Flat(eyes, at)));
    EXPECT_LT(down, 45) << ghost.name() << " is looked at " << down << " degrees down, from " << at.y - axis.y
                        << " m up";
  }
}

// The loading step and the jam's step bring the trainee on turned as they last looked: at the
// belt, back along the line at the guard's intro board, still up as the loading starts; at the
// loader, from where the last bag is hung, at the loader's intro board on the packer's free side;
// at the jam, at the jammed bag or turned on to the question that opens to the right of it; at
// the pull switch, at the padlock locked on it.
// Brought on with that heading, what the next step works on is in the view they land with: the
// packer, the hook its first bag hangs on and the loader's board; the jammed bag, the rod and the
// belt's board; the pull switch with its lever, and turned on to the question, the padlock on its
// shelf too; back at the jam, the jammed bag, the rod and the board of its clearing.
TEST(PackingPlant, EachStepBroughtOnTurnedAsTheTraineeLookedLandsFacingItsWork) {
  Packing p;
  const auto centre = [&](const std::string& path) {
    Node& n = p.At("PackingPlant/" + path);
    const DrawnBox box = Drawn(n);
    return box.min.x <= box.max.x ? box.mid() : n.position();
  };
  // Where the eyes are as the hands work: a step back off the conveyor guard they touched, toward
  // the walkway; over the sack they hang on the front hook, on the operator's side of it.
  const auto off = [&](const std::string& from, const std::string& toward, float by) {
    const Vec3 at = centre(from), spot = p.At("PackingPlant/" + toward).position();
    Vec3 back = spot - at;
    back.y = 0;
    return Vec3(at.x, spot.y + 1.6f, at.z) + glm::normalize(back) * by;
  };
  const Vec3 belt = off("BagConveyor/Guard", "Stations/BeltSpot", 0.7f);
  const Vec3 hanging = off("Loader/Carousel/HookMarker0", "Stations/LoaderSpot", 0.25f);
  const Vec3 jam = p.At("PackingPlant/Stations/BeltSpot").position() + Vec3(0, 1.6f, 0);
  const Vec3 locking = p.At("PackingPlant/Stations/VCSSpot").position() + Vec3(0, 1.6f, 0);
  struct Move {
    Vec3 eyes;
    std::string lookedAt, to;
    std::vector<std::string> seen;
    float then = 0;  // degrees turned on to the right after looking
  };
  for (const Move& m :
       {Move{belt,
             "Stations/GuardPanel",
             "Stations/LoaderSpot",
             {"Loader/Carousel/Column", "Loader/Carousel/HookMarker0", "Stations/LoaderPanel"}},
        Move{hanging,
             "Stations/LoaderPanel",
             "Stations/BeltSpot",
             {"S_JammedBag", "S_LiftingRod", "Stations/BeltPanel"}},
        Move{jam, "S_JammedBag", "Stations/VCSSpot", {"VCS/Lever", "VCS/Name"}},
        Move{jam, "S_JammedBag", "Stations/VCSSpot", {"VCS/Lever", "VCS/Name", "VCS/Padlock"}, 40},
        Move{locking, "VCS/LockSnapped", "Stations/BeltSpot", {"S_JammedBag", "S_LiftingRod", "Stations/JamPanel"}}}) {
    const Vec3 to = centre(m.lookedAt) - m.eyes;
    const float heading = glm::degrees(std::atan2(to.x, to.z)) + m.then;
    const Vec3 eye = p.At("PackingPlant/" + m.to).position() + Vec3(0, 1.6f, 0);
    for (const std::string& work : m.seen) {
      // Ahead of the eyes: a place behind them is more than 90 degrees across.
      const Vec2 v = InView(eye, heading, centre(work));
      EXPECT_TRUE(InFrame(v)) << "brought to " << m.to << " turned " << heading << " degrees, as at " << m.lookedAt
                              << ": " << work << " is " << v.x << " degrees across and " << v.y << " up the view";
    }
  }
}

// Where a bag is hung, the trainee reads the step panel of the menu put at the loader: near
// enough, turned to the eyes, and with nothing of the packer (its column, its ring, the bags hung
// on it as it turns) between the eyes and the panel.
TEST(PackingPlant, TheStepPanelReadsFromWhereTheBagsAreHungPastThePacker) {
  Packing p(std::make_unique<CementBagsLoadingOperationStep>());
  Tessaro_Sim& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  ASSERT_GE(sim.CementBags.size(), 5u);
  Node& menu = p.At("PackingPlant/PersistentMenu");
  const Node& place = p.At("PackingPlant/MenuPlaces/AtLoader");
  menu.SetPositionAndRotation(place.position(), place.rotation());
  Node& board = *menu.FindDeep("ModulePanel");
  const Vec2 size = board.GetComponent<Canvas>()->size;
  const Vec3 spot = p.At("PackingPlant/Stations/LoaderSpot").position();
  for (size_t i = 0; i < 5; ++i) {
    Interactable& bag = *sim.CementBags[i]->node().GetComponent<Interactable>();
    ASSERT_TRUE(p.Until([&] { return bag.isGrabbable; }, 60)) << "bag " << i << " is never offered";
    sim.CementBags[i]->OnGrabbed.Raise();
    Node& hook = sim.snapZones[i]->node();
    ASSERT_TRUE(p.Until([&] { return hook.activeSelf(); }, 30)) << "hook " << i << " is never shown";
    // A step short of the hook, toward the operator's place, standing.
    Vec3 back = spot - hook.position();
    back.y = 0;
    const Vec3 eyes = hook.position() + glm::normalize(back) * 0.4f + Vec3(0, spot.y + 1.6f - hook.position().y, 0);
    p.Seconds(0.1);
    sim.snapZones[i]->Snap();
    p.Seconds(3.5);  // hung, and the packer turned on to the next hook
    const Mat4 m = board.localToWorld();
    const Vec3 middle(m * Vec4(0, 0, 0, 1));
    EXPECT_LT(glm::distance(middle, eyes), 1.5f) << "bag " << i << ": the step panel is far from the eyes";
    const float turned =
        glm::degrees(std::acos(glm::clamp(glm::dot(-board.forward(), glm::normalize(eyes - middle)), -1.0f, 1.0f)));
    EXPECT_LT(turned, 25) << "bag " << i << ": the step panel is turned " << turned << " degrees from the eyes";
    // Each piece of the packer drawn, by the box round its own mesh.
    std::vector<std::pair<std::string, DrawnBox>> pieces;
    const std::function<void(Node&)> gather = [&](Node& n) {
      if (!n.activeInHierarchy()) return;
      if (auto* shape = n.GetComponent<Shape>(); shape && n.GetComponent<Renderer>()) {
        DrawnBox box;
        for (const Vec3& v : shape->mesh()->positions) {
          const Vec3 q(n.localToWorld() * Vec4(v, 1));
          box.min = glm::min(box.min, q), box.max = glm::max(box.max, q);
        }
        pieces.push_back({n.name(), box});
      }
      for (Node* c : n.children()) gather(*c);
    };
    gather(p.At("PackingPlant/Loader"));
    for (const Vec2 f : {Vec2(0, 0), Vec2(-0.4f, -0.4f), Vec2(0.4f, -0.4f), Vec2(-0.4f, 0.4f), Vec2(0.4f, 0.4f)}) {
      const Vec3 at(m * Vec4(f.x * size.x, f.y * size.y, 0, 1));
      for (const auto& [name, box] : pieces)
        EXPECT_FALSE(Crosses(box, eyes, at))
            << "bag " << i << ": " << name << " stands between the eyes and the step panel";
    }
  }
}

// At the belt the jam's question opens before the eyes of a trainee who has stepped up to the
// jam, turned to the right of where they look, as every in-step question does: the in-sim menu
// standing there is not in it, so that what the eyes and the hand point at on the question is
// the question, not a board of the menu behind or through it.
TEST(PackingPlant, AtTheBeltTheJamQuestionOpensClearOfTheMenu) {
  Packing p(std::make_unique<JammingVCSOperation>());
  ASSERT_TRUE(p.Until([&] { return p.internalStep() == JammingVCSOperation::JammedStepAndMCQ; }, 60));
  // Where the menu stands for a trainee brought to the belt.
  Node& menu = p.At("PackingPlant/PersistentMenu");
  const Node& place = p.At("PackingPlant/MenuPlaces/AtBelt");
  menu.SetPosition(place.position());
  menu.SetRotation(place.rotation());
  auto* question = p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>()->QuestionHandler.tryGet();
  ASSERT_NE(question, nullptr);
  Canvas* panel = question->node().GetComponent<Canvas>();
  for (Node* bag : {&p.At("PackingPlant/S_JammedBag"), &p.At("PackingPlant/BagConveyor/Jam/Bag2")}) {
    WindowTrainee me(p, "PackingPlant/Stations/BeltSpot");
    std::string on;
    me.Approach(*bag, on);
    question->ShowQuestion(1, 40, -1);  // as the step asks it, before the eyes as they are now
    p.Seconds(0.1);
    panel->Layout();
    int buttons = 0;
    for (UiButton* b : question->node().GetComponentsInChildren<UiButton>()) {
      if (!b->node().activeInHierarchy()) continue;
      ++buttons;
      const Vec3 at = panel->CanvasToWorld(b->node().GetComponent<UiRect>()->box().center());
      for (const Vec3& from : {me.eyes(), me.hand->node().position()}) {
        const std::optional<UiHit> hit = UiRaycast(p.w, from, glm::normalize(at - from));
        ASSERT_TRUE(hit) << "at " << bag->name() << ", pointing at " << b->node().name() << " meets nothing";
        EXPECT_EQ(hit->canvas, panel) << "at " << bag->name() << ", pointing at " << b->node().name() << " meets "
                                      << hit->element->node().name() << " of " << hit->canvas->node().name();
      }
    }
    EXPECT_GT(buttons, 0) << "no option shown";
    p.w.Destroy(me.rig.tryGet());
    p.Seconds(2.0 / 60);
  }
}

// Each station that asks a question, as the trainee stands there looking at its work (at the belt
// stepped up to the jam that glows as it is asked): the question opens beside the work at a reading
// distance, each of its lines at least a degree tall, and neither hides nor is hidden by the step's
// board or the menu's boards standing there; nor does it stand before the work, nor do those boards
// before any of it (the pull cord runs the conveyor's length across the view).
TEST(PackingPlant, EachQuestionOpensBesideTheWorkClearOfTheStepsBoardAndTheMenu) {
  struct Station {
    const char *spot, *work, *menuAt, *boardAt;
    int question;
    float stepUp = 0;  // metres across the floor from the work the eyes are walked up to; 0: on the spot
  };
  for (const Station& s :
       {Station{"Stations/JunctionSpot", "Junction/Box", "MenuPlaces/AtJunction", "Stations/JunctionPanel", 0},
        Station{"Stations/FanSpot", "Fan/Housing/CleaningDoor", "MenuPlaces/AtFan", "Stations/FanPanel", 1},
        Station{"Stations/CordSpot", "CordConveyor/LooseCord", "MenuPlaces/AtCord", "Stations/CordPanel", 2},
        Station{"Stations/BeltSpot", "S_JammedBag", "MenuPlaces/AtBelt", "Stations/BeltPanel", 3, 0.85f}}) {
    Packing p;
    p.w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>(1280, 720));
    Node& intro = p.At("PackingPlant/IntroPanel");
    const Node& board = p.At(std::string("PackingPlant/") + s.boardAt);
    intro.SetActive(true);
    intro.SetPositionAndRotation(board.position(), board.rotation());
    // Brought to the spot, looking at the work: the menu stands where it does for them there.
    const Vec3 work = Drawn(p.At(std::string("PackingPlant/") + s.work)).mid();
    const Vec3 spot = p.At(std::string("PackingPlant/") + s.spot).position();
    RigTeleporter* rig = LocalTeleporter(p.w);
    ASSERT_NE(rig, nullptr);
    rig->TeleportTo(spot, glm::degrees(std::atan2(work.x - spot.x, work.z - spot.z)));
    p.Seconds(0.1);
    Node& menu = p.At("PackingPlant/PersistentMenu");
    const Node& place = p.At(std::string("PackingPlant/") + s.menuAt);
    ASSERT_LT(glm::distance(menu.position(), place.position()), 0.01f) << s.spot << ": the menu is not at " << s.menuAt;
    if (s.stepUp > 0) {
      Node& origin = *rig->rigNode();
      Vec3 to = work - p.w.Get<XrInput>().headWorld().position;
      to.y = 0;
      origin.SetPosition(origin.position() + to - glm::normalize(to) * s.stepUp);
      p.Seconds(0.1);
    }
    auto* question = p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>()->QuestionHandler.tryGet();
    ASSERT_NE(question, nullptr);
    question->ShowQuestion(1, 40, s.question);  // as the steps ask it
    p.Seconds(0.1);
    const Vec3 eyes = p.w.Get<XrInput>().headWorld().position;
    const Canvas& asked = *question->node().GetComponent<Canvas>();
    const std::string at = std::string("at ") + s.spot;
    const float off = glm::distance(question->node().position(), eyes);
    EXPECT_TRUE(off >= 0.7f && off <= 1.2f) << at << ": the question opens " << off << " m from the eyes";
    for (UiText* t : question->node().GetComponentsInChildren<UiText>()) {
      if (t->text.empty()) continue;
      const float tall = t->shownSize() / asked.pixelsPerMetre * t->node().lossyScale().y;
      const float deg = glm::degrees(2 * std::atan(tall / 2 / glm::distance(t->node().position(), eyes)));
      EXPECT_GE(deg, 1) << at << ": " << t->node().name() << " on the question stands " << deg << " degrees tall";
    }
    // Whether `front` stands between the eyes and `point`, or within `behind` metres behind it
    // (where a hand's ray from lower down meets it first).
    const auto hides = [&](const Canvas& front, const Vec3& point, float behind = 0) {
      const Vec3 to = point - eyes;
      Vec2 on;
      float d;
      return front.RayToCanvas(eyes, glm::normalize(to), on, d) && front.box().Contains(on) &&
             d < glm::length(to) + behind;
    };
    const auto points = [](const Canvas& c) {
      std::vector<Vec3> out;
      const UiBox box = c.box();
      for (float fx : {0.05f, 0.5f, 0.95f})
        for (float fy : {0.05f, 0.5f, 0.95f}) out.push_back(c.CanvasToWorld(box.min + box.size() * Vec2(fx, fy)));
      return out;
    };
    std::vector<const Canvas*> boards = {intro.GetComponent<Canvas>()};
    for (const char* name : {"ModulePanel", "SideIcons"}) boards.push_back(menu.FindDeep(name)->GetComponent<Canvas>());
    for (const Canvas* b : boards) {
      ASSERT_TRUE(b->isActiveAndEnabled()) << at << ": " << b->node().name() << " is not shown";
      int hidden = 0, over = 0;
      for (const Vec3& q : points(*b)) hidden += hides(asked, q);
      for (const Vec3& q : points(asked)) over += hides(*b, q, 0.3f);
      EXPECT_EQ(hidden, 0) << at << ": the question hides " << hidden << " of 9 points of " << b->node().name();
      EXPECT_EQ(over, 0) << at << ": " << b->node().name() << " stands over " << over << " of 9 points of the question";
    }
    EXPECT_FALSE(hides(asked, work)) << at << ": the question stands before " << s.work;
    // The work as it is drawn, every point of its mesh.
    std::vector<Vec3> drawn;
    const std::function<void(Node&)> gather = [&](Node& n) {
      if (!n.activeInHierarchy()) return;
      if (auto* shape = n.GetComponent<Shape>(); shape && n.GetComponent<Renderer>())
        for (const Vec3& v : shape->mesh()->positions) drawn.push_back(Vec3(n.localToWorld() * Vec4(v, 1)));
      for (Node* c : n.children()) gather(*c);
    };
    gather(p.At(std::string("PackingPlant/") + s.work));
    ASSERT_FALSE(drawn.empty()) << at << ": " << s.work << " draws nothing";
    for (const Canvas* b : boards) {
      int before = 0;
      for (const Vec3& q : drawn) before += hides(*b, q);
      EXPECT_EQ(before, 0) << at << ": " << b->node().name() << " stands before " << before << " of " << drawn.size()
                           << " points of " << s.work;
    }
  }
}

// The conveyor guard glows while its voice still speaks, and the step listens for its touch only
// after it: a hand put on the glowing guard meanwhile and kept there has touched it once the step
// listens, while one taken off again before then has not.
TEST(PackingPlant, AHandOnTheGlowingConveyorGuardCountsOnceTheStepListens) {
  for (const bool kept : {true, false}) {
    Packing p(std::make_unique<ProxyBasedPackerGuard>());
    auto& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
    ASSERT_TRUE(p.Until([&] { return p.internalStep() == ProxyBasedPackerGuard::TouchFirst; }, 30));
    Node& packer = p.At("PackingPlant/Packer/Guard");
    packer.GetComponent<Interactable>()->Touched.Raise(Ref<Interactor>());
    ASSERT_TRUE(p.Until([&] { return p.internalStep() == ProxyBasedPackerGuard::TouchLast; }, 3));
    auto* glow = p.At("PackingPlant/BagConveyor/Guard").GetComponent<ObjectHighlighter>();
    ASSERT_TRUE(p.Until([&] { return glow->pulsing(); }, 10)) << "the conveyor guard does not glow";
    AudioSource& voice = *sim.audioManager->audioSource;
    ASSERT_TRUE(p.Until([&] { return voice.clip.tryGet() == sim.sounds->PBP_Touch2.tryGet(); }, 1));
    Node* hand = p.w.CreateNode("Hand");
    hand->SetPosition(p.At("PackingPlant/BagConveyor/Guard").position());
    hand->AddComponent<Interactor>();
    p.Seconds(0.5);
    EXPECT_EQ(p.internalStep(), ProxyBasedPackerGuard::TouchLast) << "counted before the voice has ended";
    if (!kept) {
      hand->SetPosition(hand->position() + Vec3(0, 1, 0));
      p.Seconds(0.1);
    }
    p.Seconds(sim.sounds->PBP_Touch2->length() + 1);
    if (kept)
      EXPECT_EQ(p.internalStep(), ProxyBasedPackerGuard::Outro) << "the hand on the guard is not counted";
    else
      EXPECT_EQ(p.internalStep(), ProxyBasedPackerGuard::TouchLast) << "a touch ended before the step listened counts";
  }
}

TEST(PackingPlant, TheJamTakesTheRodOnlyWhileAStepWaitsForIt) {
  Packing p;
  // The padlock of the pull-switch step is out of reach until that step hands it over.
  for (const char* lock : {"Padlock", "LockSnapped", "LockGhostSnap"})
    EXPECT_FALSE(p.At(std::string("PackingPlant/VCS/") + lock).activeSelf()) << lock;
  Node& bag = p.At("PackingPlant/S_JammedBag");
  const Vec3 jammed = bag.position();
  Node& rod = p.At("PackingPlant/S_LiftingRod");
  auto* jam = p.At("PackingPlant/JamTrigger").GetComponent<AttachedWithRod>();
  Collider& rodBox = *rod.GetComponent<Collider>();
  // Early contact: nobody listens, so the bag stays jammed and can still be cleared.
  static_cast<Component*>(jam)->OnTriggerEnter(rodBox);
  p.Seconds(1);
  EXPECT_EQ(bag.position(), jammed);
  EXPECT_TRUE(bag.GetComponent<CollisionBox>()->enabled());
  int touched = 0;
  Lifetime listener;
  AttachedWithRod::OnBagTouched().Add(&listener, [&] { ++touched; });
  // Another object only logs.
  static_cast<Component*>(jam)->OnTriggerEnter(*p.At("PackingPlant/Packer/Guard").GetComponent<Collider>());
  EXPECT_EQ(touched, 0);
  static_cast<Component*>(jam)->OnTriggerEnter(rodBox);
  EXPECT_EQ(touched, 1);
  EXPECT_FALSE(bag.GetComponent<CollisionBox>()->enabled());
  p.Seconds(1);
  EXPECT_LT(glm::length(bag.position() - p.At("PackingPlant/GoodPosition").position()), 1e-3f);
}

// Of the bags shown pulsing as the jam, the one the rod clears is the one a person sees to push:
// it alone lies crooked, and the others lie on the belt as it will lie once pushed back into line.
TEST(PackingPlant, TheBagToPushIsTheOneShownOutOfLine) {
  Packing p;
  const Tessaro_Sim& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  const Node* jammed = sim.JammedBag.tryGet();
  const Node* good = sim.GoodBag.tryGet();
  ASSERT_TRUE(jammed && good);
  const auto degrees = [](Quat a, Quat b) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::degrees(glm::angle(glm::normalize(b * glm::inverse(a))));
  };
  EXPECT_GT(degrees(jammed->rotation(), good->rotation()), 20) << "the jammed bag lies in line already";
  int shown = 0, cleared = 0;
  for (const Ref<ObjectHighlighter>& h : sim.JammedBags) {
    ASSERT_NE(h.tryGet(), nullptr);
    const Node& bag = h.tryGet()->node();
    ++shown;
    if (&bag == jammed) {
      ++cleared;
      continue;
    }
    EXPECT_LT(degrees(bag.rotation(), good->rotation()), 5) << bag.name() << " lies crooked as the jammed bag does";
    EXPECT_NEAR(bag.position().y, good->position().y, 0.02f) << bag.name() << " is not on the belt";
  }
  EXPECT_EQ(cleared, 1) << "the bag the rod clears is not shown as the jam";
  EXPECT_GE(shown, 2);
}

// The junction box's closing lines are each heard out: the right answer's outro speaks its praise
// whole, then the box's outro, and only then does the next step begin.
TEST(PackingPlant, TheJunctionBoxOutroWaitsOutBothOfItsLines) {
  Packing p(std::make_unique<PackerJunctionBoxStep>());
  StepManager& steps = *p.At("PackingPlant/Sim").GetComponent<StepManager>();
  auto& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  const SoundData& sd = *sim.sounds;
  AudioSource& voice = *sim.audioManager->audioSource;
  ASSERT_TRUE(p.Until([&] { return p.internalStep() == PackerJunctionBoxStep::MCQ; }, 90));
  QuestionHandler::OnCorrectAnswered().Raise();
  ASSERT_EQ(p.internalStep(), PackerJunctionBoxStep::Outro);
  ASSERT_EQ(voice.clip.tryGet(), sd.VeryGoodThereAre.tryGet());
  const double praise = sd.VeryGoodThereAre->length(), outro = sd.PJBOutro->length();
  p.Seconds(praise - 0.2);
  EXPECT_EQ(voice.clip.tryGet(), sd.VeryGoodThereAre.tryGet()) << "the praise is not cut";
  EXPECT_TRUE(voice.isPlaying());
  ASSERT_TRUE(p.Until([&] { return voice.clip.tryGet() == sd.PJBOutro.tryGet(); }, 3));
  p.Seconds(std::trunc(outro) - 0.2);
  EXPECT_EQ(voice.clip.tryGet(), sd.PJBOutro.tryGet()) << "the box's outro is not cut";
  EXPECT_TRUE(steps.current()) << "the step waits its outro out";
  ASSERT_TRUE(p.Until([&] { return !steps.current(); }, 1));
}

// The suction fan asked on the board: the door opens, the board shows the nozzle question where
// the fan's board stands, a wrong option keeps it, the right one takes it down and the step ends
// with the door closed.
TEST(PackingPlant, TheBoardVariantOfTheSuctionFanAsksTheNozzleQuestion) {
  Packing p(std::make_unique<NozzleDustCleaningSuction>());
  StepManager& steps = *p.At("PackingPlant/Sim").GetComponent<StepManager>();
  Node& door = p.At("PackingPlant/Fan/Housing/CleaningDoor");
  const Quat closed = door.rotation();
  ASSERT_TRUE(steps.current());
  for (int i = 0; i < 60 * 30 && !p.board().activeSelf(); ++i) p.Seconds(1.0 / 60);
  ASSERT_TRUE(p.board().activeSelf());
  EXPECT_GT(glm::length(door.rotation() - closed), 0.1f) << "open while the board asks";
  EXPECT_LT(glm::length(p.board().position() - p.At("PackingPlant/Stations/FanBoard").position()), 1e-4f);
  EXPECT_EQ(p.manager().QuestionNumber, 2) << "showing the board does not lose its question";
  EXPECT_NE(p.Question().find("nozzle"), std::string::npos);
  p.Choose(p.Option(false));
  EXPECT_TRUE(p.board().activeSelf());
  p.Choose(p.Option(true));
  EXPECT_FALSE(p.board().activeSelf());
  for (int i = 0; i < 60 * 10 && steps.current(); ++i) p.Seconds(1.0 / 60);
  EXPECT_FALSE(steps.current()) << "the list ends with the step";
  EXPECT_LT(glm::length(door.rotation() - closed), 1e-4f);
}

// The trainee is brought to the slides turned as they last looked at the belt. However that is,
// the slide board on its stand stands before the eyes, its face to them, and the step's intro
// board and the menu stand beside it as they do for eyes turned as the spot is, turned to them; a
// later landing turns them on from where they stand, not twice.
TEST(PackingPlant, TheSlidesStandBeforeTheTraineeHoweverTheyAreBroughtThere) {
  Packing p;
  p.PutOnThePPE(40);
  ASSERT_TRUE(p.Until([&] { return p.step() == 1; }, 60));
  RigTeleporter* rig = LocalTeleporter(p.w);
  ASSERT_NE(rig, nullptr);
  const Node* head = rig->head.tryGet();
  ASSERT_NE(head, nullptr);
  auto& sim = *p.At("PackingPlant/Sim").GetComponent<Tessaro_Sim>();
  Node& intro = p.At("PackingPlant/IntroPanel");
  Node& menu = p.At("PackingPlant/PersistentMenu");
  const Vec3 spot = p.At("PackingPlant/Stations/SlidesSpot").position();
  float aside[2] = {0, 0};
  for (const float heading : {0.0f, 90.0f, 200.0f, -60.0f, -150.0f}) {
    // As the step begins: its intro board put up at its marker, then the trainee brought there.
    sim.introCanvasManager->Show(sim.WWEintroData, sim.WWEintroWarpPoint);
    rig->TeleportTo(spot, heading);
    p.Seconds(0.1);
    const Vec3 eyes = head->position(), ahead = head->forward();
    const auto bearing = [&](const Vec3& at) {
      const Vec3 to = at - eyes;
      return std::remainder(glm::degrees(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z)), 360.0f);
    };
    const auto across = [&](const Node& n) { return bearing(n.position()); };
    const auto facing = [&](const Node& n) { return glm::dot(n.forward(), glm::normalize(n.position() - eyes)); };
    Node& slides = p.At("PackingPlant/Slides");
    EXPECT_LT(std::abs(across(slides)), 10)
        << "landed at " << heading << ": the slides stand " << across(slides) << " degrees to the side";
    EXPECT_GT(facing(slides), 0.97f) << "landed at " << heading << ": the slides are turned from the eyes";
    EXPECT_LT(
        glm::distance(p.At("PackingPlant/SlidesStand").position() * Vec3(1, 0, 1), slides.position() * Vec3(1, 0, 1)),
        0.1f)
        << "landed at " << heading << ": the slides stand off their stand";
    // Beside it as for eyes landed turned as the spot is, the first landing here.
    for (int i = 0; i < 2; ++i) {
      Node& beside = i ? menu : intro;
      if (heading == 0) aside[i] = across(beside);
      EXPECT_NEAR(across(beside), aside[i], 2) << "landed at " << heading << ": " << beside.name();
      EXPECT_GT(facing(beside), 0.7f) << "landed at " << heading << ": " << beside.name() << " is turned away";
    }
    // Close enough to the board that, turned to read either, the trainee still has in sight what
    // it does next, ten degrees inside the view's edge: the intro board beside the Next button,
    // the menu beside the start button.
    // (Laid out as shown: neither board is up yet.)
    const auto middle = [&](const std::string& board, const std::string& button) {
      Node& n = p.At("PackingPlant/" + board);
      n.SetActive(true);
      Canvas& c = *n.GetComponent<Canvas>();
      c.MarkDirty();
      const Vec3 at =
          c.CanvasToWorld(p.At("PackingPlant/" + board + "/" + button).GetComponent<UiRect>()->box().center());
      n.SetActive(false);
      return at;
    };
    const Vec3 next = middle("Slides", "Row/Next"), start = middle("EvaluationButton", "Row/Start");
    const auto apart = [&](const Node& a, const Vec3& b) {
      return std::abs(std::remainder(across(a) - bearing(b), 360.0f));
    };
    EXPECT_LT(apart(intro, next), 35) << "landed at " << heading << ": the intro board stands " << apart(intro, next)
                                      << " degrees from the Next button";
    EXPECT_LT(apart(menu, start), 35) << "landed at " << heading << ": the menu stands " << apart(menu, start)
                                      << " degrees from the start button";
  }
}

}  // namespace
}  // namespace mw::test
