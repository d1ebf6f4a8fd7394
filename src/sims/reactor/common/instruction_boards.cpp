/*
 * Moves a board through its instruction texts and raises a static event carrying the new index or
 * count. The paged board keeps its place in currentInstIdx: the button handlers change it, pick
 * the event and call ShowPage for the text. The pointer board keeps a running count instead and
 * listens to its pointer from creation until it is destroyed.
 */
#include "sims/reactor/common/instruction_boards.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace mw {

template <class Tag>
void PagedBoard<Tag>::OnCreate() {
  if (Node* b = PreviousButton.tryGet()) b->SetActive(false);
  currentInstIdx = 0;
  ShowPage();
}

template <class Tag>
void PagedBoard<Tag>::ShowPage() {
  // This test has to come first: on an empty list, size() - 1 below would wrap round to a huge
  // number.
  if (instructions.empty()) return;
  const size_t i = std::min(static_cast<size_t>(std::max(0, currentInstIdx)), instructions.size() - 1);
  if (UiText* t = instText.tryGet()) t->SetText(instructions[i]);
}

template <class Tag>
void PagedBoard<Tag>::OnNextButtonClicked() {
  if (Node* b = PreviousButton.tryGet()) b->SetActive(true);
  ++currentInstIdx;
  if (currentInstIdx < static_cast<int>(instructions.size())) {
    world().log().Info("UINext Fired");
    ShowPage();
    UI_Next().Raise(currentInstIdx);
  } else {
    // The index still moves past the last page here: with 3 pages, the third press raises
    // UI_Complete with 3 and the text stays.
    world().log().Info("UIComplete Fired");
    UI_Complete().Raise(currentInstIdx);
  }
}

template <class Tag>
void PagedBoard<Tag>::OnPreviousButtonClicked() {
  --currentInstIdx;
  if (currentInstIdx < 0) {
    currentInstIdx = 0;
    return;
  }
  // Paged past the end more than once: back to the last page, not to one that does not exist.
  const int last = static_cast<int>(instructions.size()) - 1;
  if (currentInstIdx > last) currentInstIdx = std::max(0, last);
  if (currentInstIdx == 0)
    if (Node* b = PreviousButton.tryGet()) b->SetActive(false);
  world().log().Info("UIPrevious Fired");
  ShowPage();
  UI_Previous().Raise(currentInstIdx);
}

template class PagedBoard<UI_Handler_Module3>;
template class PagedBoard<UI_Handler_Common>;

void Module3_UI_Handler::OnCreate() {
  count = 0;
  Instructions = {"Check the orientation of the installed Vesk tray main beams",
                  "Check the spacing of the installed Vesk tray main beams"};
  if (UiText* t = instruct.tryGet()) t->SetText(Instructions[0]);
  if (RayPointer* p = straightPointer.tryGet()) p->Selected.Add(this, &Module3_UI_Handler::ShowNext_Text);
}

void Module3_UI_Handler::OnDestroy() {
  if (RayPointer* p = straightPointer.tryGet()) p->Selected.Remove(this, &Module3_UI_Handler::ShowNext_Text);
}

void Module3_UI_Handler::ShowNext_Text(PointerHitData hit) {
  Node* target = hit.target.tryGet();
  if (!target || !target->CompareTag("Next")) return;
  ++count;
  // There are two texts, so the first selection alone changes the board; later ones still raise
  // UI_Next with 2, 3 and so on.
  if (count <= 1)
    if (UiText* t = instruct.tryGet()) t->SetText(Instructions[static_cast<size_t>(count)]);
  UI_Next().Raise(count);
}

}  // namespace mw

MW_REGISTER(mw::UI_Handler_Module3)
MW_REGISTER(mw::UI_Handler_Common)
MW_REGISTER(mw::Module3_UI_Handler)
