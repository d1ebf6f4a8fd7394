#include "walkthrough/skills.h"

namespace mw::walkthrough {

const std::vector<Skill>& Skills() {
  // A held thing is dealt with before anything new is taken.
  static const std::vector<Skill> all = {
      PlaceHeldPart,   WipeDirt,       PutOnPPE,           LetGoOfTool,          BringCarriedTool, TakeHandedOver,
      PushWithRod,     TakePart,       PullOutGlowingTool, TakeGlowingCloth,     TakeGlowingTool,  TakeGlowingRod,
      TouchGlowingBar, AnswerQuestion, PressPanelButton,   OperateGlowingSwitch, TouchGlowing,
  };
  return all;
}

}  // namespace mw::walkthrough
