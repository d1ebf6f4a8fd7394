#pragma once
// The two-answer question panels of the cement-plant sims: the in-step question (QuestionHandler),
// which asks a sim's list of questions across its steps, and the scored evaluation
// (EvaluationHandler, evaluation.h). Both lay out yes/no or two text options, stand in front of
// the trainee when asked, and take one answer per press: a press that lands while the panel is
// hidden, after its list has ended, or while the finger that gave the last answer is still on
// the panel, counts for nothing.
#include <string>
#include <vector>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"

namespace mw {

// One question: its text, the two option texts (for text options), the right answer, and
// whether it has text options (else yes and no).
struct Questions {
  std::string _question, _correctAnswerText, _wrongAnswerText;
  bool _answer = false;
  bool _isTextOptions = false;

  const std::string& GetQuestion() const { return _question; }
  const std::string& GetCorrectAnswerText() const { return _correctAnswerText; }
  const std::string& GetWrongAnswerText() const { return _wrongAnswerText; }
  bool GetAnswer() const { return _answer; }
  bool IsTextOptions() const { return _isTextOptions; }
};

template <>
struct FieldCodec<Questions> {
  static std::string Name() { return "question"; }
  static void Read(const YAML::Node& v, ReadContext& c, Questions& out);
};

// What both panels share.
class QuestionPanel : public Component {
  MW_TYPE(QuestionPanel, Component)
 public:
  Ref<UiText> _questionText;
  MW_FIELD(_questionText)
  Ref<UiText> _correctOptionText;
  MW_FIELD(_correctOptionText)
  Ref<UiText> _wrongOptionText;
  MW_FIELD(_wrongOptionText)
  Ref<Node> yesNo;
  MW_FIELD(yesNo)
  Ref<Node> textOptions;
  MW_FIELD(textOptions)
  float _questionOffset = 0.1f;
  MW_FIELD(_questionOffset)
  // Shown from a wrong answer until the question is answered right or asked again: what the
  // buzzer says, drawn, for a trainee who does not hear it.
  Ref<Node> wrongNote;
  MW_FIELD(wrongNote)

  std::vector<Ref<CollisionBox>> yesNoOptionColliders, textOptionColliders;
  int32_t _questionNumber = 0;

  // Per device: a panel was just stood before the trainee's eyes (given) to be answered. What else
  // stands there (the in-sim menu, left where the trainee last arrived) makes way for it.
  static inline WorldLocal<Event<Ref<Node>, Pose>> OnPlacedBeforeEyes;

  // Lays out a question's options: yes and no, or the two texts.
  void SetOptionsText(const Questions& q);
  void ToggleOptionsActive(Node* objOn, const std::vector<Ref<CollisionBox>>& colOn, Node* objOff,
                           const std::vector<Ref<CollisionBox>>& colOff);
  // Lays the label's text out again (Hindi is shaped whenever a label is laid out).
  static void UpdateHindiPanel(UiText* text);
  void ShowWrongNote(bool shown);

 protected:
  // Takes the option colliders, once, on first use or at the first frame, whichever is first.
  void Bind();
  // Stands the panel `offset` metres in front of the eyes, turned `degrees` about the vertical
  // from where they look, and shows it.
  void PlaceBeforeEyes(float degrees);
  // Whether a press may count as an answer now; an accepted one holds further presses until
  // every option is let go of.
  bool TakePress();
  void OnUpdate() override;
  bool finished_ = false;
  // A list asset's question at `index`, or null past its ends or without a list; and its size.
  template <class List>
  static const typename decltype(List::questions)::value_type* QuestionAt(const Ref<List>& list, int index) {
    const List* l = list.tryGet();
    if (!l || index < 0 || index >= static_cast<int>(l->questions.size())) return nullptr;
    return &l->questions[static_cast<size_t>(index)];
  }
  template <class List>
  static int CountOf(const Ref<List>& list) {
    const List* l = list.tryGet();
    return l ? static_cast<int>(l->questions.size()) : 0;
  }

 private:
  bool bound_ = false;
  bool holding_ = false;
  double heldSince_ = 0;
};

class QuestionsObject : public Asset {
  MW_TYPE(QuestionsObject, Asset)
 public:
  std::vector<Questions> questions;
  MW_FIELD(questions)
};

class QuestionHandler : public QuestionPanel {
  MW_TYPE(QuestionHandler, QuestionPanel)
 public:
  // Per device, and kept across scene loads: listeners remove themselves.
  static inline WorldLocal<Event<>> OnCorrectAnswered;
  static inline WorldLocal<Event<>> OnWrongAnswered;
  static inline WorldLocal<Event<>> OnEvaluationEnd;

  Ref<QuestionsObject> _questionsObject;
  MW_FIELD(_questionsObject)

  // At a place: -1 keeps the loaded question; 0 or more loads that question's texts only.
  void ShowQuestion(Ref<Node> location, int index);
  // In front of the trainee, turned dir × angle degrees from where they look.
  void ShowQuestion(int dir, float angle, int index);
  // The option buttons' action: judges an answer to the current question.
  void GetAnswer(bool answer);
  MW_ACTION(GetAnswer)
  void SetQuestionText(int index);
  // Hides the panel and moves on past the current question as a right answer does, raising
  // nothing: a step whose task ended another way leaves the next step its own question.
  void PassQuestion();

  int questionCount() const { return CountOf(_questionsObject); }

 protected:
  void OnStart() override;

 private:
  const Questions* At(int index) const { return QuestionAt(_questionsObject, index); }
  void Show(int index);
  int loaded_ = -1;
};

}  // namespace mw
