/*
 * Runs a scored quiz of two-answer questions and the touch buttons of its panel. StartEvaluation
 * clears the score and loads question 0; each accepted GetAnswer then scores, raises the right or
 * wrong event and loads the next question, until the last answer hides the panel and raises
 * OnEvaluationEnd. ShowScore is a separate call, which leaves the listener free to speak first.
 * The buttons know nothing of the quiz: they count the colliders inside their trigger and raise
 * scene events.
 */
#include "sims/cement/evaluation.h"

#include "engine/animation/record_reader.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "session/widgets/vr_button.h"

namespace mw {

void FieldCodec<EvaluationQuestion>::Read(const YAML::Node& v, ReadContext& c, EvaluationQuestion& out) {
  records::ReadMap(v, c, "an evaluation question",
                   {{"_question", records::Into(c, out._question), true},
                    {"_correctAnswerText", records::Into(c, out._correctAnswerText)},
                    {"_wrongAnswerText", records::Into(c, out._wrongAnswerText)},
                    {"_answer", records::Into(c, out._answer), true},
                    {"_isTextOptions", records::Into(c, out._isTextOptions)},
                    {"_sprite", records::Into(c, out._sprite)},
                    {"_voiceover", records::Into(c, out._voiceover)}});
}

// ---- EvaluationHandler ----

void EvaluationHandler::OnStart() {
  Bind();
  // An evaluation started before this first frame has already loaded its question; loading again
  // would raise OnQuestionSet twice and repeat the spoken question.
  if (loaded_ < 0) SetQuestion(0);
}

void EvaluationHandler::SetQuestion(int index) {
  Bind();
  const EvaluationQuestion* q = At(index);
  // Without a question at this index the panel keeps what it shows, and loaded_ is unchanged.
  if (!q) return world().log().Warning("no evaluation question " + std::to_string(index));
  loaded_ = index;
  if (UiText* t = _questionText.tryGet()) t->SetText(q->GetQuestion());
  if (UiImage* i = _image.tryGet()) i->SetTexture(q->GetSprite());
  SetOptionsText(*q);
  UpdateHindiPanel(_questionText.tryGet());
  OnQuestionSet().Raise(q->GetVoiceOver());
}

void EvaluationHandler::ShowQuestion() { PlaceBeforeEyes(0); }

void EvaluationHandler::StartEvaluation() {
  ShowQuestion();
  finished_ = false;
  score = 0;
  if (Node* q = _questionScreen.tryGet()) q->SetActive(true);
  if (Node* b = _scoreBoard.tryGet()) b->SetActive(false);
  SetQuestion(0);
  _questionNumber = 0;
}

void EvaluationHandler::GetAnswer(bool answer) {
  const EvaluationQuestion* q = At(_questionNumber);
  // The press is taken only once a question is known to exist, so a call without one uses up no
  // press.
  if (!q || !TakePress()) return;
  if (answer == q->GetAnswer()) {
    OnCorrectAnswered().Raise();
    ++score;
  } else {
    OnWrongAnswered().Raise();
  }
  ++_questionNumber;
  // With 5 questions, the answer to number 4 raises the counter to 5, which ends the run;
  // SetQuestion is never asked for index 5.
  if (_questionNumber >= questionCount()) {
    world().log().Info("finished all questions");
    _questionNumber = 0;
    finished_ = true;
    // Hidden before the event goes out, so a listener that shows the panel again at once is not
    // overruled.
    node().SetActive(false);
    OnEvaluationEnd().Raise();
    return;
  }
  SetQuestion(_questionNumber);
}

// Swaps the question screen for the score board but does not activate the panel's own node, which
// the last answer hid; the caller does that. The score stays valid until the next StartEvaluation.
void EvaluationHandler::ShowScore() {
  if (Node* q = _questionScreen.tryGet()) q->SetActive(false);
  if (UiText* t = scoreNumberText.tryGet()) t->SetText(std::to_string(score));
  if (UiText* t = scoreText.tryGet())
    t->SetText("आपने " + std::to_string(score) + "/" + std::to_string(questionCount()) + " प्रश्नों का सही उत्तर दिया");
  UpdateHindiPanel(scoreText.tryGet());
  UpdateHindiPanel(scoreHeader.tryGet());
  if (Node* b = _scoreBoard.tryGet()) b->SetActive(true);
}

// ---- Evaluation ----

namespace {
// Another button's trigger, or a panel element, never presses one.
// What does not press a button: another button, and the fixed scene. A panel shown before the
// eyes may open into a rail or a housing, which would otherwise hold its button down for good and
// leave the panel deaf to the hand.
bool IsButton(const Collider& c) {
  const Node& n = c.node();
  // A collider without a body still counts as a hand when an Interactor sits on it or above it.
  return n.GetComponent<Evaluation>() || n.GetComponent<UiRect>() ||
         (!c.body() && !n.GetComponentInParent<Interactor>());
}
}  // namespace

void Evaluation::OnCreate() {
  buttonCollider = Ref<CollisionBox>(node().GetComponent<CollisionBox>());
  if (!buttonCollider) buttonCollider = Ref<CollisionBox>(node().AddComponent<CollisionBox>());
  buttonCollider->SetTrigger(true);
  if (ChangeColorOnPress) {
    // The colours found at creation are what a release restores.
    if (buttonImage) normalImageColor = buttonImage->color;
    if (buttonText) normalTextColor = buttonText->color;
  }
}

// The trigger follows the drawn rect: the panel lays itself out and moves.
void Evaluation::OnStart() { OnUpdate(); }

void Evaluation::OnUpdate() {
  auto* rect = node().GetComponent<UiRect>();
  auto* canvas = node().GetComponentInParent<Canvas>();
  if (!rect || !canvas || !buttonCollider) return;
  canvas->Layout();
  const Mat4& placed = canvas->node().localToWorld();
  // Both are compared because the rect can change within the canvas while the canvas itself moves.
  // The stored matrix starts as all zeros, which no placed canvas has, so the first pass always
  // fits.
  if (rect->box() == fitted_ && placed == fittedCanvas_) return;
  FitTriggerToRect(node(), *buttonCollider, 0.01f);
  fitted_ = rect->box();
  fittedCanvas_ = placed;
}

void Evaluation::Tint(bool pressed) {
  if (!ChangeColorOnPress) return;
  if (buttonImage) buttonImage->SetColor(pressed ? pressedImageColor : normalImageColor);
  if (buttonText) buttonText->SetColor(pressed ? pressedTextColor : normalTextColor);
}

void Evaluation::OnTriggerEnter(Collider& other) {
  if (IsButton(other)) return;
  world().log().Error("hand entered");
  // Counted before the front test, since a collider that came from behind also leaves later. Two
  // fingers give 1 (press), 2 (nothing), 1 (still held), 0 (release).
  ++inside_;
  if (isPressed || !EntersFromFront(node(), other)) return;
  isPressed = true;
  Tint(true);
  ButtonPressed.Raise();
}

void Evaluation::OnTriggerLeave(Collider& other) {
  if (IsButton(other)) return;
  world().log().Error("hand left " + node().name());
  if (--inside_ > 0) return;
  // A leave that arrives after OnDisable cleared the count would take it to -1, and the next press
  // would then be miscounted.
  inside_ = 0;
  isPressed = false;
  Tint(false);
  ButtonReleased.Raise();
}

// A hidden button holds no press: the next poke after it shows again presses it.
void Evaluation::OnDisable() {
  inside_ = 0;
  isPressed = false;
  if (ChangeColorOnPress && buttonImage) buttonImage->SetColor(normalImageColor);
}

}  // namespace mw

MW_REGISTER(mw::EvaluationData)
MW_REGISTER(mw::EvaluationHandler)
MW_REGISTER(mw::Evaluation)
