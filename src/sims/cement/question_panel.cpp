/*
 * Shows a two-answer question, stands its panel at a node or before the trainee's eyes, and judges
 * the presses. GetAnswer first asks TakePress whether a press counts. A wrong answer then shows
 * the note and leaves the panel up, while a right one hides it, moves _questionNumber on and
 * raises the events. OnUpdate lifts the hold that TakePress sets once the options have been let go
 * of. The texts on the panel follow loaded_, but answers are judged against _questionNumber.
 */
#include "sims/cement/question_panel.h"

#include <cmath>

#include "engine/animation/record_reader.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/xr/input.h"
#include "sims/cement/evaluation.h"

namespace mw {

void FieldCodec<Questions>::Read(const YAML::Node& v, ReadContext& c, Questions& out) {
  records::ReadMap(v, c, "a question",
                   {{"_question", records::Into(c, out._question), true},
                    {"_correctAnswerText", records::Into(c, out._correctAnswerText)},
                    {"_wrongAnswerText", records::Into(c, out._wrongAnswerText)},
                    {"_answer", records::Into(c, out._answer), true},
                    {"_isTextOptions", records::Into(c, out._isTextOptions)}});
}

// ---- QuestionPanel ----

namespace {
std::vector<Ref<CollisionBox>> BoxesUnder(Node* n) {
  std::vector<Ref<CollisionBox>> out;
  if (n)
    for (CollisionBox* b : n->GetComponentsInChildren<CollisionBox>(true)) out.emplace_back(b);
  return out;
}
// Seconds that every option must stay let go of before the next press counts.
constexpr double kReleaseSeconds = 0.25;
}  // namespace

// Called from every path that needs the boxes, since a question may be laid out before the first
// frame. The lists are filled once, so boxes added under the option nodes later are not switched.
void QuestionPanel::Bind() {
  if (bound_) return;
  bound_ = true;
  yesNoOptionColliders = BoxesUnder(yesNo.tryGet());
  textOptionColliders = BoxesUnder(textOptions.tryGet());
}

void QuestionPanel::ToggleOptionsActive(Node* objOn, const std::vector<Ref<CollisionBox>>& colOn, Node* objOff,
                                        const std::vector<Ref<CollisionBox>>& colOff) {
  if (objOn) objOn->SetActive(true);
  if (objOff) objOff->SetActive(false);
  // The boxes are switched as well as the nodes: those turned off when the other layout was shown
  // would otherwise stay dead when their own layout returns.
  for (const auto& c : colOn)
    if (CollisionBox* b = c.tryGet()) b->SetEnabled(true);
  for (const auto& c : colOff)
    if (CollisionBox* b = c.tryGet()) b->SetEnabled(false);
}

void QuestionPanel::SetOptionsText(const Questions& q) {
  Bind();
  if (!q.IsTextOptions()) {
    ToggleOptionsActive(yesNo.tryGet(), yesNoOptionColliders, textOptions.tryGet(), textOptionColliders);
    return;
  }
  ToggleOptionsActive(textOptions.tryGet(), textOptionColliders, yesNo.tryGet(), yesNoOptionColliders);
  if (UiText* t = _correctOptionText.tryGet()) t->SetText(q.GetCorrectAnswerText());
  if (UiText* t = _wrongOptionText.tryGet()) t->SetText(q.GetWrongAnswerText());
  UpdateHindiPanel(_correctOptionText.tryGet());
  UpdateHindiPanel(_wrongOptionText.tryGet());
}

void QuestionPanel::UpdateHindiPanel(UiText* text) {
  if (text) text->SetText(text->text);
}

void QuestionPanel::ShowWrongNote(bool shown) {
  if (Node* n = wrongNote.tryGet()) n->SetActive(shown);
}

void QuestionPanel::PlaceBeforeEyes(float degrees) {
  // The eyes the trainee looks through; a world without a tracked head uses its screen camera.
  XrInput& input = world().Get<XrInput>();
  Pose eyes = input.headWorld();
  if (!input.origin())
    if (Camera* cam = ScreenCamera(world())) eyes = {cam->node().position(), cam->node().rotation()};
  const Vec3 look = eyes.rotation * Vec3(0, 0, 1);
  // Only the heading is kept, so looking up or down does not tilt the panel. Looking along +x
  // gives atan2(1, 0) = 90°, and with degrees = -40 the panel stands at yaw 50.
  const float yaw = std::atan2(look.x, look.z) * 180.0f / 3.14159265f + degrees;
  const Quat turn = EulerToQuat({0, yaw, 0});
  // The offset turns with the panel and has no vertical part, so the panel stays at eye height: at
  // yaw 90 an offset of 0.1 puts it 0.1 further along x.
  node().SetPositionAndRotation(eyes.position + turn * Vec3(0, 0, _questionOffset), turn);
  node().SetActive(true);
  OnPlacedBeforeEyes.In(world()).Raise(Ref<Node>(&node()), eyes);
}

// A refused press changes nothing, so it does not prolong the hold. Right and wrong answers both
// start one.
bool QuestionPanel::TakePress() {
  if (!node().activeInHierarchy() || finished_ || holding_) return false;
  holding_ = true;
  heldSince_ = world().time();
  return true;
}

void QuestionPanel::OnUpdate() {
  if (!holding_) return;
  for (Evaluation* b : node().GetComponentsInChildren<Evaluation>())
    if (b->IsPresssed()) {
      // Any option still pressed restarts the wait: last seen pressed at 10.00 s, the panel takes
      // a press again from the first frame at or after 10.25 s.
      heldSince_ = world().time();
      return;
    }
  if (world().time() - heldSince_ >= kReleaseSeconds) holding_ = false;
}

// ---- QuestionHandler ----

void QuestionHandler::OnStart() {
  Bind();
  // A question already loaded by an earlier Show is kept.
  if (loaded_ < 0) SetQuestionText(0);
}

void QuestionHandler::SetQuestionText(int index) {
  Bind();
  const Questions* q = At(index);
  // An index outside the list leaves the texts and loaded_ as they were.
  if (!q) return world().log().Warning("no question " + std::to_string(index) + " on '" + node().name() + "'");
  loaded_ = index;
  if (UiText* t = _questionText.tryGet()) t->SetText(q->GetQuestion());
  SetOptionsText(*q);
  UpdateHindiPanel(_questionText.tryGet());
}

void QuestionHandler::Show(int index) {
  // Showing the panel again reopens a list that had ended, since TakePress refuses presses while
  // finished_ is set.
  finished_ = false;
  ShowWrongNote(false);
  if (index >= 0)
    SetQuestionText(index);
  else if (loaded_ < 0)
    SetQuestionText(_questionNumber);
}

void QuestionHandler::ShowQuestion(Ref<Node> location, int index) {
  if (Node* at = location.tryGet()) node().SetPositionAndRotation(at->position(), at->rotation());
  node().SetActive(true);
  Show(index);
}

void QuestionHandler::ShowQuestion(int dir, float angle, int index) {
  PlaceBeforeEyes(static_cast<float>(dir) * angle);
  Show(index);
}

void QuestionHandler::GetAnswer(bool answer) {
  const Questions* q = At(_questionNumber);
  // The question is looked up before TakePress, so a missing one does not start a hold.
  if (!q || !TakePress()) return;
  if (answer != q->GetAnswer()) {
    // Puts back the texts of the question being judged, in case ShowQuestion had loaded another
    // index.
    SetQuestionText(_questionNumber);
    ShowWrongNote(true);
    OnWrongAnswered().Raise();
    return;
  }
  ShowWrongNote(false);
  ++_questionNumber;
  // With three questions, the third right answer takes the number from 2 to 3, and it wraps to 0.
  // Listeners hear the right answer before the end of the list.
  if (_questionNumber >= questionCount()) {
    world().log().Info("finished all questions");
    _questionNumber = 0;
    finished_ = true;
    node().SetActive(false);
    SetQuestionText(0);  // what a later round is judged against
    OnCorrectAnswered().Raise();
    OnEvaluationEnd().Raise();
    return;
  }
  node().SetActive(false);
  // Loaded before the event is raised, because a listener may show the panel at once with index
  // -1, which keeps whatever is loaded.
  SetQuestionText(_questionNumber);
  OnCorrectAnswered().Raise();
}

void QuestionHandler::PassQuestion() {
  // A right answer has already hidden the panel and moved on, so a call after it must not skip a
  // second question.
  if (!node().activeSelf()) return;
  node().SetActive(false);
  if (++_questionNumber >= questionCount()) {
    _questionNumber = 0;
    finished_ = true;
  }
  SetQuestionText(_questionNumber);
}

}  // namespace mw

MW_REGISTER(mw::QuestionPanel)
MW_REGISTER(mw::QuestionsObject)
MW_REGISTER(mw::QuestionHandler)
