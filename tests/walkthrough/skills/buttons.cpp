// Buttons: the trainer starts the module with the button shown to them that reads
// "Start module".
#include "walkthrough/seen.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

bool PressShownStartButton(Body& body) {
  for (const ShownPanel& p : ShownPanels(body))
    for (const ShownButton& b : p.buttons) {
      if (English(b.caption) != "Start module") continue;
      body.Shot("press-start");
      body.Note("press Start module");
      return body.trainee().Press(*b.node);
    }
  return false;
}

}  // namespace mw::walkthrough
