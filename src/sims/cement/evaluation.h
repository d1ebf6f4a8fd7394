#pragma once
// The scored evaluation at the end of a cement-plant sim: a panel in front of the trainee asks a
// fixed list of two-answer questions, each with a picture and a spoken question, takes one answer
// per question, counts the right ones and shows the score. `Evaluation` is the touch button of
// its options.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/scene_event.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/ui/graphics.h"
#include "sims/cement/question_panel.h"

namespace mw {

struct EvaluationQuestion : Questions {
  Ref<Texture> _sprite;
  Ref<AudioClip> _voiceover;
  Texture* GetSprite() const { return _sprite.tryGet(); }
  const Ref<AudioClip>& GetVoiceOver() const { return _voiceover; }
};

template <>
struct FieldCodec<EvaluationQuestion> {
  static std::string Name() { return "evaluation question"; }
  static void Read(const YAML::Node& v, ReadContext& c, EvaluationQuestion& out);
};

class EvaluationData : public Asset {
  MW_TYPE(EvaluationData, Asset)
 public:
  std::vector<EvaluationQuestion> questions;
  MW_FIELD(questions)
};

class EvaluationHandler : public QuestionPanel {
  MW_TYPE(EvaluationHandler, QuestionPanel)
 public:
  // Per device, and kept across scene loads: listeners remove themselves.
  static inline WorldLocal<Event<>> OnCorrectAnswered;
  static inline WorldLocal<Event<>> OnWrongAnswered;
  static inline WorldLocal<Event<>> OnEvaluationEnd;
  // A question was loaded; with its spoken question.
  static inline WorldLocal<Event<Ref<AudioClip>>> OnQuestionSet;

  Ref<EvaluationData> _questionsObject;
  MW_FIELD(_questionsObject)
  Ref<UiText> scoreText;
  MW_FIELD(scoreText)
  Ref<UiText> scoreNumberText;
  MW_FIELD(scoreNumberText)
  Ref<UiText> scoreHeader;
  MW_FIELD(scoreHeader)
  Ref<UiImage> _image;
  MW_FIELD(_image)
  Ref<Node> _questionScreen;
  MW_FIELD(_questionScreen)
  Ref<Node> _scoreBoard;
  MW_FIELD(_scoreBoard)

  int32_t score = 0;

  EvaluationHandler() { _questionOffset = 0.9f; }

  // Shows the panel before the trainee from question 0, with the score at 0.
  void StartEvaluation();
  // The option buttons' action: one answer to the current question.
  void GetAnswer(bool answer);
  MW_ACTION(GetAnswer)
  void ShowScore();
  void ShowQuestion();
  void SetQuestion(int index);

  int questionCount() const { return CountOf(_questionsObject); }

 protected:
  void OnStart() override;

 private:
  const EvaluationQuestion* At(int index) const { return QuestionAt(_questionsObject, index); }
  int loaded_ = -1;
};

// A press button on a world-space panel: a collider entering its trigger from the front presses
// it, once, until every collider inside has left.
class Evaluation : public Component {
  MW_TYPE(Evaluation, Component)
 public:
  Ref<UiImage> buttonImage;
  MW_FIELD(buttonImage)
  Ref<UiText> buttonText;
  MW_FIELD(buttonText)
  Color normalImageColor{1, 1, 1, 1};
  Color pressedImageColor{0.6f, 0.6f, 0.6f, 1};
  MW_FIELD(pressedImageColor)
  Color normalTextColor{1, 1, 1, 1};
  Color pressedTextColor{1, 1, 1, 1};
  MW_FIELD(pressedTextColor)
  bool ChangeColorOnPress = false;
  MW_FIELD(ChangeColorOnPress)
  SceneEvent<> ButtonPressed;
  MW_FIELD(ButtonPressed)
  SceneEvent<> ButtonReleased;
  MW_FIELD(ButtonReleased)

  bool IsPresssed() const { return isPressed; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;

 private:
  void Tint(bool pressed);
  Ref<CollisionBox> buttonCollider;
  bool isPressed = false;
  int inside_ = 0;
  UiBox fitted_{};
  Mat4 fittedCanvas_{0};
};

}  // namespace mw
