#include "walkthrough/skills.h"

namespace mw::walkthrough {

const std::vector<Skill>& Skills() {
  // A held thing is dealt with before anything new is taken.
  static const std::vector<Skill> all = {
      PlaceHeldPart,        WipeDirt,        RubDirtPatch,   PutOnPPE,           LetGoOfTool,      BringCarriedTool,
      TakeHandedOver,       PushWithRod,     TakePart,       PullOutGlowingTool, TakeGlowingCloth, TakeGlowingTool,
      TakeGlowingRod,       TouchGlowingBar, AnswerQuestion, PressPanelButton,   PressShownStart,  SelectGlowing,
      OperateGlowingSwitch, TouchGlowing,
  };
  return all;
}

}  // namespace mw::walkthrough
