// The reactor's shared pieces that a walk through a module does not show by itself: the exact
// checklist text, the instruction boards' paging, and a start press that comes before anyone
// listens.
#include <gtest/gtest.h>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/instruction_boards.h"
#include "sims/reactor/module03/module3.h"

namespace mw::test {
namespace {

TEST(ReactorChecklist, ModuleThreeReadsAsOneRichText) {
  const std::string want =
      "<line-height=150%>1.<indent=5%>Orientation is marked on the wall.</indent><line-height=150%>\n"
      "2.<indent=5%>All support rings are level and clean.</indent><line-height=150%>\n"
      "3.<indent=5%>Reactor internal diameter has been verified.</indent><line-height=150%>\n"
      "4.<indent=5%>Ladder and cables are not tangled and cannot interfere when hoisting.</indent><line-height=150%>\n"
      "5.<indent=5%>Scaffold is closed, safe for free movement and clear from any parts or debris.</indent>"
      "<line-height=150%>";
  EXPECT_EQ(M3_S0_Introduction::ChecklistText(), want);
  EXPECT_EQ(reactor::ChecklistText({"a", "b"}, 200),
            "<line-height=200%>1.<indent=5%>a</indent><line-height=200%>\n2.<indent=5%>b</indent><line-height=200%>");
}

struct Board {
  World w;
  World::Scope scope{w};
  UI_Handler_Module3* board = nullptr;
  Node* previous = nullptr;
  UiText* text = nullptr;
  std::vector<std::string> events;
  Lifetime ears;
  Board() {
    Log::SetDefaultEcho(false);
    Node* n = w.CreateNode("Board");
    n->SetActive(false);  // made as content makes it: its fields first
    previous = w.CreateNode("Previous");
    text = w.CreateNode("Page")->AddComponent<UiText>();
    board = n->AddComponent<UI_Handler_Module3>();
    board->PreviousButton = Ref<Node>(previous);
    board->instText = Ref<UiText>(text);
    board->instructions = {"page 0", "page 1", "page 2"};
    n->SetActive(true);
    auto note = [this](const char* what) {
      return [this, what](int i) { events.push_back(what + std::to_string(i)); };
    };
    UI_Handler_Module3::UI_Next().Add(&ears, note("next "));
    UI_Handler_Module3::UI_Previous().Add(&ears, note("previous "));
    UI_Handler_Module3::UI_Complete().Add(&ears, note("complete "));
    w.Tick(1.0 / 60);
  }
};

TEST(InstructionBoard, PagesForwardToCompletionAndBack) {
  Board b;
  EXPECT_EQ(b.text->text, "page 0");
  EXPECT_FALSE(b.previous->activeSelf());
  b.board->OnPreviousButtonClicked();  // on the first page: nothing
  for (int i = 0; i < 3; ++i) b.board->OnNextButtonClicked();
  EXPECT_EQ(b.text->text, "page 2");
  EXPECT_EQ(b.events, (std::vector<std::string>{"next 1", "next 2", "complete 3"}));
  b.board->OnPreviousButtonClicked();
  EXPECT_EQ(b.text->text, "page 2");
  EXPECT_EQ(b.events.back(), "previous 2");
  b.board->OnPreviousButtonClicked();
  b.board->OnPreviousButtonClicked();
  EXPECT_EQ(b.text->text, "page 0");
  EXPECT_FALSE(b.previous->activeSelf());
}

// Paged past the end more than once, going back shows the last page, not one beyond it.
TEST(InstructionBoard, BackFromFarPastTheEndShowsTheLastPage) {
  Board b;
  for (int i = 0; i < 5; ++i) b.board->OnNextButtonClicked();
  b.events.clear();
  b.board->OnPreviousButtonClicked();
  EXPECT_EQ(b.text->text, "page 2");
  EXPECT_EQ(b.events, (std::vector<std::string>{"previous 2"}));
  b.board->OnPreviousButtonClicked();
  EXPECT_EQ(b.text->text, "page 1");
}

// The trainer may press start while a device still waits to listen: a press that the trainer's
// own start step heard is kept for the listener, once, also on a trainee's device whose button is
// never shown; one made while the trainer's step did not listen yet is not remembered.
TEST(StartButton, APressThatItsSendersStepHeardIsKeptForTheListenerAndNoOther) {
  Log::SetDefaultEcho(false);
  for (bool heardThere : {true, false}) {
    SCOPED_TRACE(heardThere ? "heard on the trainer's device" : "pressed during the trainer's wait");
    World w;
    World::Scope scope(w);
    Node* n = w.CreateNode("StartButton");
    n->SetActive(false);
    auto* button = n->AddComponent<CustomButton>();
    const RemoteArgs press{{int32_t{0}, int32_t{0}, heardThere}};  // start step, its internal step 0
    button->RPC_OnPointerDown(press);                              // another device's press reaches the hidden button
    Lifetime step;
    int heard = 0;
    button->OnButtonDown.Add(&step, [&] { ++heard; });
    EXPECT_EQ(heard, 0);  // handed over in the next frame
    w.Tick(1.0 / 60);
    w.Tick(1.0 / 60);
    EXPECT_EQ(heard, heardThere ? 1 : 0);
    button->RPC_OnPointerDown(press);
    EXPECT_EQ(heard, heardThere ? 2 : 1);  // with a listener here, at once
  }
}

}  // namespace
}  // namespace mw::test
