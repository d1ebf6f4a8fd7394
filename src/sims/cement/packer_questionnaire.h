#pragma once
// The packing plant's multiple-choice board. One question per packing-plant topic, in the order
// StepNumber names. In practice a step puts its own question up; a wrong option leaves it, the
// right one moves on, and the step hears both. Once the work-ethics slides end, the board runs as
// the graded questionnaire: every option chosen counts once, right ones add to the grade, and
// after the last question a pass or fail screen follows, with a retry from the first question.
// The grade stays on the device.
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"

namespace mw {

enum class StepNumber : int {
  PackerJunctionBox = 0,
  ConveyorBeltSuctionFan = 1,
  NozzleDustCleaningSystem = 2,
  ConveyorPullCord = 3,
  CementLoadingOperationVCS = 4,
};

namespace packer {

// One question of the board. The option labels are the board's own; `_option` only records them.
struct Questions {
  Ref<Texture> _image;
  std::string _question;
  std::vector<std::string> _option;
  int32_t _grade = 0;
  int32_t correctAnswer = 4;

  const std::string& GetQuestion() const { return _question; }
  const std::vector<std::string>& GetOptions() const { return _option; }
  Texture* GetImage() const { return _image.tryGet(); }
  const std::string* GetOption(int index) const {
    return index >= 0 && index < static_cast<int>(_option.size()) ? &_option[static_cast<size_t>(index)] : nullptr;
  }
  int32_t GetGrade() const { return _grade; }
  int32_t GetCorrectAnswer() const { return correctAnswer; }
};

}  // namespace packer

template <>
struct FieldCodec<packer::Questions> {
  static std::string Name() { return "board question"; }
  static void Read(const YAML::Node& v, ReadContext& c, packer::Questions& out);
};

class QuestionAssigner;

class QuestionnaireManager : public Component {
  MW_TYPE(QuestionnaireManager, Component)
 public:
  std::vector<packer::Questions> QuestionArray;
  MW_FIELD(QuestionArray)
  Ref<QuestionAssigner> assigner;
  MW_FIELD(assigner)
  int32_t QuestionNumber = 0;
  // The question count of the board last enabled.
  static inline WorldLocal<int32_t> _numberOfQuestions;

  void SetQuestionNumber(StepNumber number);
  static int32_t GetNumberOfQuestions() { return _numberOfQuestions(); }
  const packer::Questions* GetQuestion(int index) const;
  const std::vector<packer::Questions>& GetAllQuestions() const { return QuestionArray; }
  void IncrementQuestionNumber() { ++QuestionNumber; }

 protected:
  void OnEnable() override;
};

// The board's widgets: the question label, one label per option, the picture.
class QuestionText {
 public:
  Ref<UiText> _question;
  std::vector<Ref<UiText>> _options;
  Ref<UiImage> _image;

  void SetQuestion(const std::string& text);
  const std::string& GetQuestion() const;
  void SetImage(Texture* picture);
  // Option i shows text i; only options with a text can be pressed.
  void SetOptions(const std::vector<std::string>& texts);
};

class QuestionAssigner : public Component {
  MW_TYPE(QuestionAssigner, Component)
 public:
  Ref<QuestionnaireManager> _questionnaire;
  Ref<Node> _questionObj, _optionsObj, _imageObj;
  MW_FIELD(_questionObj)
  MW_FIELD(_optionsObj)
  MW_FIELD(_imageObj)

  // Shows question `index`; at or past the count it logs "out of bounds" and changes nothing.
  void SetQuestionAndOptionsText(int index);
  void NextQuestion();
  void Restart();
  QuestionText& GetQuestionText();

 protected:
  void OnStart() override;

 private:
  // Takes the manager and the widgets once, on first use or at the first frame.
  void Bind();
  bool bound_ = false;
  QuestionText _questionText;
};

class OptionHandler : public Component {
  MW_TYPE(OptionHandler, Component)
 public:
  static inline WorldLocal<Event<>> OnEvaluationEnd;
  static inline WorldLocal<Event<>> OnCorrectOptionSelected;
  static inline WorldLocal<Event<>> OnWrongOptionSelected;
  // The grading switch, shared by every option handler; off at the start of every run.
  static inline WorldLocal<bool> _isGraded;

  Ref<QuestionnaireManager> _questionnaireManager;
  MW_FIELD(_questionnaireManager)
  Ref<QuestionAssigner> _questionAssigner;
  MW_FIELD(_questionAssigner)
  int32_t _optionNumber = 0;

  static void TurnOnGrading() { _isGraded() = true; }
  // An option's press, bound in the scene to each option with its own number. One poke is one
  // press: after a press, further presses count only once every option has been let go of.
  void OnOptionSelected(int optionNumber);
  MW_ACTION(OnOptionSelected)

 protected:
  void OnUpdate() override;

 private:
  bool holding_ = false;
  double heldSince_ = 0;
};

class GradeCalculator : public Component {
  MW_TYPE(GradeCalculator, Component)
 public:
  static inline WorldLocal<int32_t> grade;
  static void CalculateGrade() { ++grade(); }
  static void ResetGrade() { grade() = 0; }
  static int32_t GetGrade() { return grade(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnEvaluationEnd() {}
};

class EvaluationScreenManager : public Component {
  MW_TYPE(EvaluationScreenManager, Component)
 public:
  Ref<Node> _evaluationObj, _questionnaireObj, _passScreenObj, _failScreenObj;
  MW_FIELD(_evaluationObj)
  MW_FIELD(_questionnaireObj)
  MW_FIELD(_passScreenObj)
  MW_FIELD(_failScreenObj)
  Ref<QuestionAssigner> _questionAssigner;
  MW_FIELD(_questionAssigner)

  void OnDoneButtonClicked();
  MW_ACTION(OnDoneButtonClicked)
  void OnRetryButtonClicked();
  MW_ACTION(OnRetryButtonClicked)
  // Half the questions, rounded down.
  static int PassMark(int questions) { return questions / 2; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OptionHandler_OnEvaluationEnd();
};

class EvaluationPassHandler : public Component {
  MW_TYPE(EvaluationPassHandler, Component)
 public:
  Ref<Node> _questionnairePanel;
  MW_FIELD(_questionnairePanel)
  Ref<UiText> _gradeText;
  MW_FIELD(_gradeText)
  int32_t secondsBeforeClosingScreen = 5;
  MW_FIELD(secondsBeforeClosingScreen)

 protected:
  void OnEnable() override;

 private:
  Routine CloseLater();
};

class QuestionnairePositioner : public Component {
  MW_TYPE(QuestionnairePositioner, Component)
 public:
  void SpawnQuestionnaire(Node* questionnaireWarpPoint);
  void DespawnQuestionnaire();
};

class FinalEvaluationStarter : public Component {
  MW_TYPE(FinalEvaluationStarter, Component)
 public:
  Ref<QuestionnairePositioner> positioner;
  MW_FIELD(positioner)
  Ref<QuestionnaireManager> questionnaireManager;
  MW_FIELD(questionnaireManager)
  Ref<Node> _position;
  MW_FIELD(_position)

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void WrongWorkEthics_OnWorkEthicsEnd(bool isGraded);
};

// A test aid at the keyboard: keys 1, 2 and 3 show questions 0, 1 and 2 on the board, leaving the
// questionnaire's own question number as it is.
class RandomQuestionAssigner : public Component {
  MW_TYPE(RandomQuestionAssigner, Component)
 public:
  Ref<QuestionAssigner> _questionAssigner;
  MW_FIELD(_questionAssigner)

 protected:
  void OnUpdate() override;
};

class ClearBtnScript : public Component {
  MW_TYPE(ClearBtnScript, Component)
 public:
  std::vector<Ref<CollisionBox>> _buttons;
  void OnClearBtnClicked();
  MW_ACTION(OnClearBtnClicked)

 protected:
  void OnStart() override;
};

}  // namespace mw
