/*
 * Turns a hand pose into the name of the animator parameter that HandController sets, and lists
 * the value names of both enums.
 */
#include "interaction/hand_types.h"

namespace mw {

namespace {
// Indexed by the enum's value, so the order must match GrabHandAnim: GrabPinch is 6 and reads
// entry 6.
constexpr const char* kPoseNames[kGrabHandAnimCount] = {
    "GrabGeneric",    "GrabPencil", "GrabPipe",      "GrabJournal",  "GrabSmall",
    "GrabCalculator", "GrabPinch",  "GrabPipeSmall", "GrabPipeWide", "GrabRect",
    "GrabMicrometer", "GrabFine",   "GrabPotato",    "GrabPoint",    "GrabSprayCan"};
}  // namespace

const char* GrabHandAnimName(GrabHandAnim a) {
  int i = static_cast<int>(a);
  // A value outside 0 to 14, such as 15, falls back to the generic pose.
  return i >= 0 && i < kGrabHandAnimCount ? kPoseNames[i] : "GrabGeneric";
}

MW_ENUM_NAMES(HandType, {"None", 0}, {"LeftHand", 1}, {"RightHand", 2})
MW_ENUM_NAMES(GrabHandAnim, {"GrabGeneric", 0}, {"GrabPencil", 1}, {"GrabPipe", 2}, {"GrabJournal", 3},
              {"GrabSmall", 4}, {"GrabCalculator", 5}, {"GrabPinch", 6}, {"GrabPipeSmall", 7}, {"GrabPipeWide", 8},
              {"GrabRect", 9}, {"GrabMicrometer", 10}, {"GrabFine", 11}, {"GrabPotato", 12}, {"GrabPoint", 13},
              {"GrabSprayCan", 14})

}  // namespace mw
