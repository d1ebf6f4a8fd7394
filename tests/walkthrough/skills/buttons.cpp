// Buttons: the trainer starts the module with the start button that is shown to them.
#include "session/widgets/panel_widgets.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

bool PressShownStartButton(Body& body) {
  for (CustomButton* b : body.AllOf<CustomButton>()) {
    Node& n = b->node();
    if (!n.activeInHierarchy() || n.name() != "StartButton") continue;
    body.Shot("press-start");
    return body.trainee().Press(n);
  }
  return false;
}

}  // namespace mw::walkthrough
