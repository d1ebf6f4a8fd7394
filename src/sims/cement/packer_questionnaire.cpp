/*
 * Runs the packing plant's question board, in practice and as the graded questionnaire. The
 * manager holds the questions and the current number, the assigner paints the question at that
 * number, and the option handler judges each accepted press and raises world-wide events that the
 * work steps and the result screens hear. In practice a wrong option leaves the number alone; once
 * grading is on, every accepted press moves it on. Enabling the manager sets the number to 0, so a
 * caller shows the board first and picks its question afterwards.
 */
#include "sims/cement/packer_questionnaire.h"

#include <fmt/format.h>

#include "engine/animation/record_reader.h"
#include "engine/scene/node.h"
#include "session/widgets/vr_button.h"
#include "sims/cement/packing_plant.h"
#include "sims/cement/question_panel.h"

namespace mw {

void FieldCodec<packer::Questions>::Read(const YAML::Node& v, ReadContext& c, packer::Questions& out) {
  records::ReadMap(v, c, "a board question",
                   {{"_image", records::Into(c, out._image)},
                    {"_question", records::Into(c, out._question), true},
                    {"_option", records::Into(c, out._option)},
                    {"_grade", records::Into(c, out._grade)},
                    {"correctAnswer", records::Into(c, out.correctAnswer), true}});
}

// ---- the manager ----

void QuestionnaireManager::OnEnable() {
  _numberOfQuestions() = static_cast<int32_t>(QuestionArray.size());
  QuestionNumber = 0;
}

void QuestionnaireManager::SetQuestionNumber(StepNumber number) {
  QuestionNumber = static_cast<int32_t>(number);
  if (QuestionAssigner* a = assigner.tryGet()) a->SetQuestionAndOptionsText(QuestionNumber);
}

// Null outside the list: the assigner then leaves the board as it is, and the option handler drops
// the press. The pointer reaches into QuestionArray, so it must not be kept across a change to
// that list.
const packer::Questions* QuestionnaireManager::GetQuestion(int index) const {
  return index >= 0 && index < static_cast<int>(QuestionArray.size()) ? &QuestionArray[static_cast<size_t>(index)]
                                                                      : nullptr;
}

// ---- the board's widgets ----

void QuestionText::SetQuestion(const std::string& text) {
  if (UiText* t = _question.tryGet()) t->SetText(text);
}

const std::string& QuestionText::GetQuestion() const {
  static const std::string kNone;
  const UiText* t = _question.tryGet();
  return t ? t->text : kNone;
}

void QuestionText::SetImage(Texture* picture) {
  if (UiImage* i = _image.tryGet()) i->SetTexture(picture);
}

// Walks the labels, not the texts: with four labels and three texts, labels 0 to 2 are filled and
// label 3 is emptied and its box switched off, while texts beyond the last label are dropped. The
// box is sought on the label's parent, as Bind takes each label from an option's first child.
void QuestionText::SetOptions(const std::vector<std::string>& texts) {
  for (size_t i = 0; i < _options.size(); ++i) {
    UiText* label = _options[i].tryGet();
    if (!label) continue;
    const bool present = i < texts.size();
    label->SetText(present ? texts[i] : std::string());
    if (Node* parent = label->node().parent())
      if (auto* box = parent->GetComponent<CollisionBox>()) box->SetEnabled(present);
  }
}

// ---- the assigner ----

void QuestionAssigner::Bind() {
  // The flag is set before the look-ups, so a node that is missing now is not looked for again.
  // Binding on first use lets a step put up a question before OnStart has run.
  if (bound_) return;
  bound_ = true;
  _questionnaire = Ref<QuestionnaireManager>(node().GetComponent<QuestionnaireManager>());
  if (Node* q = _questionObj.tryGet()) _questionText._question = Ref<UiText>(q->GetComponent<UiText>());
  if (Node* options = _optionsObj.tryGet())
    for (Node* option : options->children())
      if (!option->children().empty())
        _questionText._options.emplace_back(option->children()[0]->GetComponent<UiText>());
  if (Node* i = _imageObj.tryGet()) _questionText._image = Ref<UiImage>(i->GetComponent<UiImage>());
}

void QuestionAssigner::OnStart() {
  // Read before Bind(), which sets the flag; read after it, the first question would never be put
  // up here.
  const bool first = !bound_;
  Bind();
  // A question put up before the first frame stays as it was put up.
  if (first)
    if (QuestionnaireManager* m = _questionnaire.tryGet()) SetQuestionAndOptionsText(m->QuestionNumber);
}

QuestionText& QuestionAssigner::GetQuestionText() {
  Bind();
  return _questionText;
}

void QuestionAssigner::SetQuestionAndOptionsText(int index) {
  Bind();
  QuestionnaireManager* m = _questionnaire.tryGet();
  const packer::Questions* q = m ? m->GetQuestion(index) : nullptr;
  // QuestionNumber belongs to the manager and may already stand past the end. With five questions,
  // moving on from number 4 gives 5, and question 4 stays on the board.
  if (!q) {
    world().log().Info("out of bounds");
    return;
  }
  _questionText.SetQuestion(q->GetQuestion());
  QuestionPanel::UpdateHindiPanel(_questionText._question.tryGet());
  _questionText.SetImage(q->GetImage());
}

void QuestionAssigner::NextQuestion() {
  Bind();
  if (QuestionnaireManager* m = _questionnaire.tryGet()) SetQuestionAndOptionsText(++m->QuestionNumber);
}

void QuestionAssigner::Restart() {
  Bind();
  if (QuestionnaireManager* m = _questionnaire.tryGet()) m->QuestionNumber = 0;
  SetQuestionAndOptionsText(0);
}

// ---- choosing an option ----

namespace {
// Seconds every option must stay let go of before the next press counts.
constexpr double kReleaseSeconds = 0.25;
}  // namespace

void OptionHandler::OnUpdate() {
  if (!holding_) return;
  for (VRButton* b : node().GetComponentsInChildren<VRButton>())
    if (b->IsPresssed()) {
      heldSince_ = world().time();
      return;
    }
  if (world().time() - heldSince_ >= kReleaseSeconds) holding_ = false;
}

void OptionHandler::OnOptionSelected(int optionNumber) {
  if (!node().activeInHierarchy() || holding_) return;
  QuestionnaireManager* m = _questionnaireManager.tryGet();
  QuestionAssigner* a = _questionAssigner.tryGet();
  const packer::Questions* q = m ? m->GetQuestion(m->QuestionNumber) : nullptr;
  if (!m || !a || !q) return;  // past the last question: nothing to answer
  holding_ = true;
  heldSince_ = world().time();
  _optionNumber = optionNumber;
  const bool right = optionNumber == q->GetCorrectAnswer();
  if (_isGraded()) {
    // The grade is counted before the end is raised, since the listener compares it with the pass
    // mark. With five questions the end comes at number 4; NextQuestion then makes it 5, where
    // GetQuestion gives null and presses are dropped until a retry.
    if (right) GradeCalculator::CalculateGrade();
    if (m->QuestionNumber >= static_cast<int>(m->QuestionArray.size()) - 1) OnEvaluationEnd().Raise();
    a->NextQuestion();
    return;
  }
  if (!right) {
    OnWrongOptionSelected().Raise();
    return;
  }
  OnCorrectOptionSelected().Raise();
  world().log().Info("Correct");
  a->NextQuestion();
}

// ---- the grade and the screens ----

void GradeCalculator::OnEnable() { OptionHandler::OnEvaluationEnd().Add(this, &GradeCalculator::OnEvaluationEnd); }
void GradeCalculator::OnDisable() { OptionHandler::OnEvaluationEnd().Remove(this, &GradeCalculator::OnEvaluationEnd); }

void EvaluationScreenManager::OnEnable() {
  OptionHandler::OnEvaluationEnd().Add(this, &EvaluationScreenManager::OptionHandler_OnEvaluationEnd);
}
void EvaluationScreenManager::OnDisable() {
  OptionHandler::OnEvaluationEnd().Remove(this, &EvaluationScreenManager::OptionHandler_OnEvaluationEnd);
}

void EvaluationScreenManager::OptionHandler_OnEvaluationEnd() {
  // The mark is rounded down: five questions give 5 / 2 = 2, so a grade of 2 passes.
  const bool passed = GradeCalculator::GetGrade() >= PassMark(QuestionnaireManager::GetNumberOfQuestions());
  if (Node* n = (passed ? _passScreenObj : _failScreenObj).tryGet()) n->SetActive(true);
  if (Node* n = _evaluationObj.tryGet()) n->SetActive(false);
}

void EvaluationScreenManager::OnDoneButtonClicked() {
  if (Node* n = _questionnaireObj.tryGet()) n->SetActive(false);
}

// The evaluation is shown before the restart, so question 0 is set last even if showing it touched
// the number. The grading switch stays on, which makes the second run count as well.
void EvaluationScreenManager::OnRetryButtonClicked() {
  if (Node* n = _evaluationObj.tryGet()) n->SetActive(true);
  if (Node* n = _failScreenObj.tryGet()) n->SetActive(false);
  if (QuestionAssigner* a = _questionAssigner.tryGet()) a->Restart();
  GradeCalculator::ResetGrade();
}

void EvaluationPassHandler::OnEnable() {
  if (UiText* t = _gradeText.tryGet())
    t->SetText(
        fmt::format("Grade: {} / {}", GradeCalculator::GetGrade(), QuestionnaireManager::GetNumberOfQuestions()));
  CloseLater();
}

Routine EvaluationPassHandler::CloseLater() {
  co_await WaitSeconds(secondsBeforeClosingScreen);
  if (Node* n = _questionnairePanel.tryGet()) n->SetActive(false);
}

// ---- showing the board ----

void QuestionnairePositioner::SpawnQuestionnaire(Node* questionnaireWarpPoint) {
  node().SetActive(true);
  if (!questionnaireWarpPoint) return;
  node().SetPosition(questionnaireWarpPoint->position());
  node().SetRotation(questionnaireWarpPoint->localRotation());
}

void QuestionnairePositioner::DespawnQuestionnaire() { node().SetActive(false); }

void FinalEvaluationStarter::OnEnable() {
  WrongWorkEthics::OnWorkEthicsEnd().Add(this, &FinalEvaluationStarter::WrongWorkEthics_OnWorkEthicsEnd);
}
void FinalEvaluationStarter::OnDisable() {
  WrongWorkEthics::OnWorkEthicsEnd().Remove(this, &FinalEvaluationStarter::WrongWorkEthics_OnWorkEthicsEnd);
}

// The graded run asks every question, from the first, as a retry does; showing the board resets
// its number, so the number is set after it is shown.
void FinalEvaluationStarter::WrongWorkEthics_OnWorkEthicsEnd(bool) {
  // Grading is not turned off when the questionnaire ends; Tessaro_Sim::OnCreate clears it for a
  // new run.
  OptionHandler::TurnOnGrading();
  if (QuestionnairePositioner* p = positioner.tryGet()) p->SpawnQuestionnaire(_position.tryGet());
  if (QuestionnaireManager* m = questionnaireManager.tryGet()) m->SetQuestionNumber(StepNumber::PackerJunctionBox);
}

void RandomQuestionAssigner::OnUpdate() {
  QuestionAssigner* assigner = _questionAssigner.tryGet();
  XrInput* input = world().Find<XrInput>();
  if (!assigner || !input) return;
  constexpr Key kKeys[] = {Key::Num1, Key::Num2, Key::Num3};
  for (int i = 0; i < 3; ++i)
    if (input->key(kKeys[i]).pressed) assigner->SetQuestionAndOptionsText(i);
}

// Takes the boxes of the direct children as they are at the start; deeper ones and children added
// later are left alone by the clear button.
void ClearBtnScript::OnStart() {
  _buttons.clear();
  for (Node* child : node().children())
    if (auto* box = child->GetComponent<CollisionBox>()) _buttons.emplace_back(box);
}

void ClearBtnScript::OnClearBtnClicked() {
  for (const Ref<CollisionBox>& b : _buttons)
    if (CollisionBox* box = b.tryGet()) box->SetEnabled(false);
}

}  // namespace mw

MW_REGISTER(mw::QuestionnaireManager)
MW_REGISTER(mw::QuestionAssigner)
MW_REGISTER(mw::OptionHandler)
MW_REGISTER(mw::GradeCalculator)
MW_REGISTER(mw::EvaluationScreenManager)
MW_REGISTER(mw::EvaluationPassHandler)
MW_REGISTER(mw::QuestionnairePositioner)
MW_REGISTER(mw::FinalEvaluationStarter)
MW_REGISTER(mw::RandomQuestionAssigner)
MW_REGISTER(mw::ClearBtnScript)
