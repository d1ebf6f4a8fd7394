#pragma once
// The reactor scene's instruction boards: a page of text at a time, paged by next and previous
// buttons or by pointing the hand's ray at the object tagged "Next". Every page change is
// announced through the class's static events, so anything may follow a board without holding it.
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/graphics.h"

namespace mw {

using UIEvent = Event<int>;

// A board paged by its next and previous buttons. Its twin UI_Handler_Common behaves alike with
// static events of its own.
template <class Tag>
class PagedBoard : public Component {  // NOLINT(bugprone-crtp-constructor-accessibility): a tag, not a base
 public:
  static inline WorldLocal<UIEvent> UI_Next, UI_Previous, UI_Complete;

  Ref<Node> PreviousButton;
  std::vector<std::string> instructions;
  Ref<UiText> instText;
  int currentInstIdx = 0;

  void OnNextButtonClicked();
  void OnPreviousButtonClicked();

 protected:
  void OnCreate() override;
  void ShowPage();
};

class UI_Handler_Module3 : public PagedBoard<UI_Handler_Module3> {
  MW_TYPE(UI_Handler_Module3, Component)
 public:
  MW_FIELD(PreviousButton)
  MW_FIELD(instructions)
  MW_FIELD(instText)
  MW_ACTION(OnNextButtonClicked)
  MW_ACTION(OnPreviousButtonClicked)
};

class UI_Handler_Common : public PagedBoard<UI_Handler_Common> {
  MW_TYPE(UI_Handler_Common, Component)
 public:
  MW_FIELD(PreviousButton)
  MW_FIELD(instructions)
  MW_FIELD(instText)
  MW_ACTION(OnNextButtonClicked)
  MW_ACTION(OnPreviousButtonClicked)
};

// A board paged by pointing the straight pointer at the object tagged "Next".
class Module3_UI_Handler : public Component {
  MW_TYPE(Module3_UI_Handler, Component)
 public:
  static inline WorldLocal<UIEvent> UI_Next;

  Ref<UiText> instruct;
  MW_FIELD(instruct)
  std::vector<std::string> Instructions;
  MW_FIELD(Instructions)
  Ref<RayPointer> straightPointer;
  MW_FIELD(straightPointer)
  int count = 0;

  void ShowNext_Text(PointerHitData hit);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace mw
