#include "walkthrough/skills.h"

namespace mw::walkthrough {

#define MW_SKILL(s) {#s, s}

const std::vector<NamedSkill>& Skills() {
  // A held thing is dealt with before anything new is taken.
  // clang-format off
  static const std::vector<NamedSkill> all = {
      MW_SKILL(LetGoOfVanished),
      MW_SKILL(PlaceHeldPart),
      MW_SKILL(WipeDirt),
      MW_SKILL(WipeMarkedDirt),
      MW_SKILL(RubDirtPatch),
      MW_SKILL(PutOnPPE),
      MW_SKILL(LetGoOfTool),
      MW_SKILL(BringCarriedTool),
      MW_SKILL(TakeHandedOver),
      MW_SKILL(PushWithRod),
      MW_SKILL(TakePart),
      MW_SKILL(PullOutGlowingTool),
      MW_SKILL(TakeGlowingCloth),
      MW_SKILL(TakeGlowingTool),
      MW_SKILL(TakeGlowingRod),
      MW_SKILL(TurnGlowingHandle),
      MW_SKILL(TouchGlowingBar),
      MW_SKILL(AnswerQuestion),
      MW_SKILL(PressPanelButton),
      MW_SKILL(PressShownStart),
      MW_SKILL(SelectGlowing),
      MW_SKILL(SelectBoardNext),  // nothing glows while a board of checks is read
      MW_SKILL(OperateGlowingSwitch),
      MW_SKILL(TouchGlowing),
  };
  // clang-format on
  return all;
}

#undef MW_SKILL

}  // namespace mw::walkthrough
