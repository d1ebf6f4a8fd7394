// The cement-plant mechanisms every cement sim stands on: the waits for clips, the reminder, the
// PPE kit, and the question and evaluation panels with their one answer per press.
#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "engine/content/asset_library.h"
#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/evaluation.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/question_panel.h"
#include "sims/cement/reminder_pulse.h"
#include "walkthrough/trainee.h"

namespace mw {
namespace {

// The sim type both reminders below are instantiated with. The fixture adds it to the Audio node
// and fills audioManager and KitManager before a test can start a reminder.
class KitSim : public SimScript {
 public:
  Ref<PPEKitManager> KitManager;
};
// The bool decides what a stop does to a clip that is already playing: false lets it finish, true
// cuts the voice.
class QuietReminder : public ReminderPulse<KitSim, false> {};
class VoiceCuttingReminder : public ReminderPulse<KitSim, true> {};

// Loads the cement fixture scene afresh for each test and counts what the panels and the kit
// raise. Members are destroyed in reverse order, so listener goes first, while the counters its
// handlers write to and the world still exist.
struct Mechanisms {
  World w;
  World::Scope scope{w};
  std::shared_ptr<LoadOperation> load;
  KitSim* sim = nullptr;
  // right, wrong and ended are fed by both the question panel and the evaluation panel, so a test
  // that reads them should drive just one of the two.
  int right = 0, wrong = 0, ended = 0, kitDone = 0, questionsSet = 0;
  Lifetime listener;

  Mechanisms() {
    Log::SetDefaultEcho(false);
    load = SceneLoader(std::filesystem::path(MW_SOURCE_DIR) / "tests/fixtures/cement").Load(w, "mechanisms");
    // Load errors are reported without stopping, so a broken fixture lists all of them; a fatal
    // ASSERT can't be used in a constructor.
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    sim = At("Audio").AddComponent<KitSim>();
    sim->audioManager = Ref<AudioManager>(At("Audio").GetComponent<AudioManager>());
    sim->KitManager = Ref<PPEKitManager>(At("Kit").GetComponent<PPEKitManager>());
    QuestionHandler::OnCorrectAnswered().Add(&listener, [this] { ++right; });
    QuestionHandler::OnWrongAnswered().Add(&listener, [this] { ++wrong; });
    QuestionHandler::OnEvaluationEnd().Add(&listener, [this] { ++ended; });
    EvaluationHandler::OnCorrectAnswered().Add(&listener, [this] { ++right; });
    EvaluationHandler::OnWrongAnswered().Add(&listener, [this] { ++wrong; });
    EvaluationHandler::OnEvaluationEnd().Add(&listener, [this] { ++ended; });
    EvaluationHandler::OnQuestionSet().Add(&listener, [this](Ref<AudioClip>) { ++questionsSet; });
    PPEKitManager::OnPPEObjectsRemoved().Add(&listener, [this] { ++kitDone; });
    // Five ticks, so the scripts active in the scene have had their first frames before the test
    // body begins.
    Run(0.05);
  }
  // Checked as each test ends, so a script that failed during some tick fails the test even when
  // its own expectations held.
  ~Mechanisms() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  Node& At(std::string_view path) { return walkthrough::Require(w, path); }
  // Ticks are 10 ms here. Rounding matters because 0.29 * 100 comes out just below 29 in floating
  // point, and a plain cast would lose a tick.
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
  // One source serves every reminder, so a clip left playing by one copy would be mistaken for the
  // next one's.
  AudioSource& voice() { return *sim->audioManager->audioSource; }
  Node& Item(std::string_view name) { return *At("Kit").FindDeep(name); }
  bool Pulsing(std::string_view item) { return Item(item).GetComponent<ObjectHighlighter>()->pulsing(); }
  AudioClip* Clip(const char* name) { return w.Get<AssetLibrary>().Find<AudioClip>(name); }
  const std::string& Text(std::string_view path) { return At(path).GetComponent<UiText>()->text; }
};

TEST(CementWaits, ClipWaitsRoundDownToWholeSecondsBeforeTurningIntoMilliseconds) {
  World w;
  World::Scope scope(w);
  struct Case {
    double clip, extra;
    int64_t ms;
  } cases[] = {{3.7, 0, 3000}, {3.7, 1, 4000}, {3.7, 2, 5000}, {0.4, 0, 0}, {4.6, 1, 5000}};
  // The fraction goes before the multiplication by 1000: 3.7 s with 1 s extra waits 4000 ms, not
  // 4700, and a 0.4 s clip gives no wait at all.
  for (const Case& c : cases) {
    AudioClip clip;
    clip.SetLength(c.clip);
    EXPECT_EQ(cement::ClipWaitMs(&clip, c.extra), c.ms) << c.clip << " + " << c.extra;
  }
  // The extra time is rounded down too, even with no clip: 1.5 s becomes 1000 ms.
  EXPECT_EQ(cement::ClipWaitMs(nullptr, 1.5), 1000) << "a missing clip is silent";
}

TEST(CementWaits, TeleportTurnsToTheTargetAndLeavesTheTeleporterHiddenWithRotationOff) {
  World w;
  World::Scope scope(w);
  Node* rig = w.CreateNode("Rig");
  Node* holder = w.CreateNode("Teleporter", rig);
  auto* t = holder->AddComponent<RigTeleporter>();
  // Off beforehand, so the turn to heading 90 shows that TeleportPlayer applies the target's
  // rotation regardless, and the last check that the flag is off again afterwards.
  t->applyRotation = false;
  Node* spot = w.CreateNode("Spot");
  spot->SetPosition({4, 0, 2});
  spot->SetRotation(EulerToQuat({0, 90, 0}));
  cement::TeleportPlayer(t, spot);
  EXPECT_NEAR(HeadingOf(rig->rotation()), 90, 0.01);
  EXPECT_NEAR(rig->position().x, 4, 1e-4);
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FALSE(t->applyRotation);
}

TEST(ReminderPulse, PlaysItsClipOnceAfterTheDelayThenPulsesUntilStopped) {
  Mechanisms m;
  auto* r = m.At("Kit").AddComponent<QuietReminder>();
  auto* helmet = m.Item("Helmet").GetComponent<ObjectHighlighter>();
  r->StartPulsing(m.sim, Ref<AudioClip>(m.Clip("Reminder")), Ref<ObjectHighlighter>(helmet), 5);
  // The checks at 4.9 s and 5.1 s bracket the 5 s delay.
  m.Run(4.9);
  EXPECT_FALSE(m.voice().isPlaying());
  m.Run(0.2);
  EXPECT_TRUE(m.voice().isPlaying());
  EXPECT_FALSE(helmet->pulsing()) << "the pulse waits for the clip";
  m.Run(2);
  EXPECT_TRUE(helmet->pulsing());
  m.Run(10);
  EXPECT_TRUE(helmet->pulsing()) << "no repeat, no end";
  r->StopPulsing();
  EXPECT_FALSE(helmet->pulsing());
}

TEST(ReminderPulse, AStopEndsWhatIsPendingAndOnlySomeCopiesCutTheVoice) {
  Mechanisms m;
  auto* quiet = m.At("Kit").AddComponent<QuietReminder>();
  auto* cutting = m.At("Kit").AddComponent<VoiceCuttingReminder>();
  auto* helmet = m.Item("Helmet").GetComponent<ObjectHighlighter>();
  const Ref<AudioClip> clip(m.Clip("Reminder"));

  // Stopped in the delay: nothing at all.
  quiet->StartPulsing(m.sim, clip, Ref<ObjectHighlighter>(helmet), 1);
  // Halfway through the 1 s delay; the 4 s after the stop run well past the moment the clip would
  // have begun.
  m.Run(0.5);
  quiet->StopPulsing();
  m.Run(4);
  EXPECT_FALSE(m.voice().isPlaying());
  EXPECT_FALSE(helmet->pulsing());

  // Stopped and started again: only the second start speaks, at its own delay.
  quiet->StartPulsing(m.sim, clip, Ref<ObjectHighlighter>(helmet), 1);
  m.Run(0.5);
  quiet->StopPulsing();
  quiet->StartPulsing(m.sim, clip, Ref<ObjectHighlighter>(helmet), 2);
  // Now 1.7 s after the first start and 1.2 s after the second. The first delay of 1 s would have
  // run out, the second of 2 s has not, so silence here proves the stop dropped the first wait.
  m.Run(1.2);
  EXPECT_FALSE(m.voice().isPlaying());
  m.Run(1);
  EXPECT_TRUE(m.voice().isPlaying());

  // Stopped while the clip plays: the quiet copy lets it finish, the other cuts it; neither pulses.
  quiet->StopPulsing();
  EXPECT_TRUE(m.voice().isPlaying());
  // Lets the quiet copy's clip run out, so that what plays next can only come from the cutting
  // copy.
  m.Run(3);
  cutting->StartPulsing(m.sim, clip, Ref<ObjectHighlighter>(helmet), 0.5);
  m.Run(1);
  // Fatal, because the cut checked below would pass for nothing if the voice were already silent.
  ASSERT_TRUE(m.voice().isPlaying());
  cutting->StopPulsing();
  EXPECT_FALSE(m.voice().isPlaying());
  m.Run(3);
  EXPECT_FALSE(helmet->pulsing());
}

TEST(ReminderPulse, PPERemindersPulseEveryItemAndStopThemAll) {
  Mechanisms m;
  auto* r = m.At("Kit").AddComponent<VoiceCuttingReminder>();
  m.Item("Gloves").GetComponent<PPEKitWearer>()->OnPPEUngrabbed();  // worn already: pulses all the same
  r->StartPPEPulsing(m.sim, Ref<AudioClip>(m.Clip("Reminder")), 1);
  m.Run(3.2);
  EXPECT_TRUE(m.Pulsing("Helmet"));
  EXPECT_TRUE(m.Pulsing("Boots"));
  r->StopPPEPulsing();
  for (const char* item : {"Helmet", "Gloves", "Boots"}) EXPECT_FALSE(m.Pulsing(item)) << item;
}

TEST(PPEKit, TheLastItemPutOnRaisesTheEventOnce) {
  Mechanisms m;
  auto* kit = m.At("Kit").GetComponent<PPEKitManager>();
  ASSERT_EQ(kit->GetPPEKitWearers().size(), 3u);
  EXPECT_EQ(kit->GetPPEKitWearers()[2]->node().name(), "Boots") << "in the container's order";
  m.Item("Boots").GetComponent<PPEKitWearer>()->OnPPEUngrabbed();
  EXPECT_FALSE(m.Item("Boots").activeSelf());
  PPEKitWearer::OnPPEObjectDisabled().Raise(Ref<Node>(&m.At("Audio")));  // not an item: nothing
  m.Item("Helmet").GetComponent<PPEKitWearer>()->OnPPEUngrabbed();
  // Three items less Boots and Helmet leave one. Had the Audio node been counted, this would be 0
  // and the event would have come too early.
  EXPECT_EQ(kit->objectCount(), 1);
  EXPECT_EQ(m.kitDone, 0);
  m.Item("Gloves").GetComponent<PPEKitWearer>()->OnPPEUngrabbed();
  EXPECT_EQ(kit->objectCount(), 0);
  EXPECT_EQ(m.kitDone, 1);
}

TEST(QuestionHandler, RightAnswersWalkTheListWrongOnesKeepTheQuestion) {
  Mechanisms m;
  auto* q = m.At("Panel").GetComponent<QuestionHandler>();
  // Shown before its first frame: the labels are bound on first use and keep what was loaded.
  q->ShowQuestion(1, 40, 1);
  EXPECT_EQ(m.Text("Panel/Question"), "Q1");
  m.Run(0.05);
  EXPECT_EQ(m.Text("Panel/Question"), "Q1") << "the first frame does not load question 0 over it";
  EXPECT_TRUE(m.At("Panel/Texts").activeSelf());
  EXPECT_FALSE(m.At("Panel/YesNo").activeSelf());
  EXPECT_EQ(m.Text("Panel/Texts/First/Label"), "A");
  // Before the eyes, 40 degrees to the right of where they look (yaw 90), at the offset.
  EXPECT_NEAR(HeadingOf(m.At("Panel").rotation()), 130, 0.1);
  EXPECT_NEAR(glm::distance(m.At("Panel").position(), Vec3(0, 1.6f, 0)), 0.1f, 1e-4);

  // Judged against the list's position (question 0), whatever was shown.
  q->GetAnswer(false);
  // False would be right for Q1, the question on show, but the list still stands at question 0,
  // whose answer is true.
  EXPECT_EQ(m.wrong, 1);
  EXPECT_TRUE(m.At("Panel").activeSelf());
  // An answer too soon after the previous one is ignored, so each test leaves half a second
  // between answers meant to count.
  m.Run(0.5);
  q->GetAnswer(true);
  EXPECT_EQ(m.right, 1);
  EXPECT_FALSE(m.At("Panel").activeSelf());
  q->GetAnswer(false);  // hidden: nothing counts
  EXPECT_EQ(m.right + m.wrong, 2);

  for (int i = 0; i < 2; ++i) {
    // A last argument of -1 shows the question at the list's own position, while the 1 passed
    // earlier named Q1 without moving the list.
    q->ShowQuestion(-1, 40, -1);
    m.Run(0.5);
    // False is right for Q1 and true for Q2, which is the last: the third right answer ends the
    // list and takes it back to question 0.
    q->GetAnswer(i == 0 ? false : true);
  }
  EXPECT_EQ(m.right, 3);
  EXPECT_EQ(m.ended, 1);
  EXPECT_EQ(q->_questionNumber, 0);
  EXPECT_EQ(m.Text("Panel/Question"), "Q0");
}

TEST(QuestionHandler, OnePokeGivesOneAnswer) {
  Mechanisms m;
  auto* q = m.At("Panel").GetComponent<QuestionHandler>();
  q->ShowQuestion(1, 40, -1);
  m.Run(0.5);
  q->GetAnswer(false);
  q->GetAnswer(true);  // the same poke, landing on the other option
  EXPECT_EQ(m.wrong, 1);
  EXPECT_EQ(m.right, 0);
  // 0.1 s is still within the pause that follows an answer; the further 0.5 s takes it past.
  m.Run(0.1);
  q->GetAnswer(true);
  EXPECT_EQ(m.right, 0) << "too soon after the last answer";
  m.Run(0.5);
  q->GetAnswer(true);
  EXPECT_EQ(m.right, 1);
}

// A panel shown before the eyes may open into the fixed scene (a rail, a fan's housing): what
// it opens into neither answers nor holds the button down against the hand's press.
TEST(QuestionHandler, APanelOpenedIntoARailStillTakesTheHandsPress) {
  Mechanisms m;
  auto* q = m.At("Panel").GetComponent<QuestionHandler>();
  q->ShowQuestion(1, 40, -1);
  m.Run(0.5);
  auto* rect = m.At("Panel/Texts/First").GetComponent<UiRect>();
  // Brings the button's box up to date before its centre is read to place the rail.
  rect->canvas()->Layout();
  const Vec3 face = m.At("Panel").rotation() * Vec3(0, 0, -1);
  Node* rail = m.w.CreateNode("Rail");
  // The 0.05 m shift is less than the box's smallest half size, 0.1 m, so the rail covers the
  // middle of the button whichever way the panel faces.
  rail->SetPosition(rect->canvas()->CanvasToWorld(rect->box().center()) + face * 0.05f);
  rail->AddComponent<CollisionBox>()->size = Vec3(0.5f, 0.2f, 0.2f);
  // The first opening was needed to learn where the button lies; closing and reopening makes the
  // panel open with the rail already in place.
  m.At("Panel").SetActive(false);
  m.Run(0.1);
  q->ShowQuestion(1, 40, -1);  // opens again where it stood, into the rail
  m.Run(0.5);
  EXPECT_EQ(m.right + m.wrong, 0) << "the rail answered";
  q->GetAnswer(true);  // the hand's press
  EXPECT_EQ(m.right, 1) << "the button is held down";
}

TEST(QuestionHandler, PassingAQuestionMovesOnWithoutAnAnswer) {
  Mechanisms m;
  auto* q = m.At("Panel").GetComponent<QuestionHandler>();
  q->ShowQuestion(1, 40, -1);
  q->PassQuestion();
  EXPECT_FALSE(m.At("Panel").activeSelf());
  // The list moves from 0 to 1 just as after a right answer, but neither counter changes.
  EXPECT_EQ(q->_questionNumber, 1);
  EXPECT_EQ(m.right + m.wrong, 0);
  q->ShowQuestion(1, 40, -1);
  EXPECT_EQ(m.Text("Panel/Question"), "Q1");
}

TEST(EvaluationHandler, CountsOneAnswerPerQuestionAndShowsTheScore) {
  Mechanisms m;
  auto* e = m.At("Board").GetComponent<EvaluationHandler>();
  e->StartEvaluation();
  m.Run(0.05);
  EXPECT_EQ(m.questionsSet, 1) << "question 0 is set once, not again at the first frame";
  for (bool answer : {true, false, false, true, true}) {  // right, wrong, right, right, wrong
    e->GetAnswer(answer);
    m.Run(0.5);
  }
  // One for the start and one after each answer but the last, which ends the evaluation instead.
  EXPECT_EQ(m.questionsSet, 5);
  EXPECT_EQ(e->score, 3);
  EXPECT_EQ(m.ended, 1);
  EXPECT_FALSE(m.At("Board").activeSelf());
  e->GetAnswer(true);  // after the end: nothing
  EXPECT_EQ(m.right + m.wrong, 5);
  // The end hid the board, so it is shown again before the score is put up in place of the
  // question screen.
  m.At("Board").SetActive(true);
  e->ShowScore();
  EXPECT_EQ(m.Text("Board/Score/Number"), "3");
  EXPECT_EQ(m.Text("Board/Score/Sentence"), "आपने 3/5 प्रश्नों का सही उत्तर दिया");
  EXPECT_FALSE(m.At("Board/Screen").activeSelf());

  // A second round on the same board must clear the score of 3 and begin again at E0.
  e->StartEvaluation();
  m.Run(0.05);
  EXPECT_EQ(e->score, 0);
  EXPECT_EQ(m.Text("Board/Screen/Question"), "E0");
  // Each is the opposite of the right answer, which the first round shows to be true, true, false,
  // true, false, so the score stays at 0.
  for (bool answer : {false, false, true, false, true}) {
    e->GetAnswer(answer);
    m.Run(0.5);
  }
  e->ShowScore();
  EXPECT_EQ(m.Text("Board/Score/Sentence"), "आपने 0/5 प्रश्नों का सही उत्तर दिया");
}

}  // namespace
}  // namespace mw
