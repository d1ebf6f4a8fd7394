// The in-sim Help in a sim as the menu makes it: its board lays out and draws one of its two
// pages, and its button turns to the other, however often it is closed and opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "core/desktop_text.h"
#include "core/in_sim_menu.h"
#include "core/module_panel.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

TEST(InSimHelp, TheHelpOpensOnOnePageAndTurnsToTheOther) {
  SimBench b("reactor", "reactor_module03", "ReactorModule3");
  auto& menu = *b.At("PersistentMenu").GetComponent<PersistentMenuHandler>();
  Node& casting = b.At("PersistentMenu/VRTutorialPanel/CastingPage");
  Node& controller = b.At("PersistentMenu/VRTutorialPanel/ControllerPage");
  Canvas& board = *b.At("PersistentMenu/VRTutorialPanel").GetComponent<Canvas>();
  // The pages the board lays out and draws, as a person sees them.
  auto pages = [&] {
    int drawn = 0;
    for (Node* page : {&casting, &controller}) {
      bool laid = false;
      for (const UiRect* r : board.elements()) laid = laid || r->node().IsChildOf(page);
      drawn += laid;
    }
    return drawn;
  };
  for (int round = 0; round < 2; ++round) {
    menu.OpenVRTutorialPanel();
    b.Frames(2);
    EXPECT_EQ(pages(), 1) << "round " << round << ": the help shows both its pages, one over the other";
    b.At("PersistentMenu/VRTutorialPanel").GetComponent<VRTutorialPanelManager>()->SwitchPanel();
    b.Frames(1);
    EXPECT_EQ(pages(), 1) << "round " << round << ", the other page";
    menu.BackToSteps();
    b.Frames(1);
  }
}

// In the window nothing the in-sim Help says speaks of a headset the trainee is not wearing: each
// of its texts, or the text it shows in the window instead.
TEST(InSimHelp, InTheWindowItSpeaksOfNoHeadset) {
  SimBench b("reactor", "reactor_module03", "ReactorModule3");
  for (const UiText* t : b.At("PersistentMenu/VRTutorialPanel").GetComponentsInChildren<UiText>(true)) {
    const DesktopText* inWindow = t->node().GetComponent<DesktopText>();
    std::string shown = inWindow && !inWindow->text.empty() ? inWindow->text : t->text;
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(shown.find("headset"), std::string::npos) << t->node().name() << " shows in the window: " << shown;
  }
}

}  // namespace
}  // namespace mw::test
