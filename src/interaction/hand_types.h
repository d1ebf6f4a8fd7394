#pragma once
// The hands of the rig and the poses they take on what they hold.
#include "engine/content/types.h"

namespace mw {

enum class HandType : int32_t { None = 0, LeftHand = 1, RightHand = 2 };

// The names are also the hand animator's float parameters, so they are spelled as they stand.
enum class GrabHandAnim : int32_t {
  GrabGeneric = 0,
  GrabPencil = 1,
  GrabPipe = 2,
  GrabJournal = 3,
  GrabSmall = 4,
  GrabCalculator = 5,
  GrabPinch = 6,
  GrabPipeSmall = 7,
  GrabPipeWide = 8,
  GrabRect = 9,
  GrabMicrometer = 10,
  GrabFine = 11,
  GrabPotato = 12,
  GrabPoint = 13,
  GrabSprayCan = 14,
};
inline constexpr int kGrabHandAnimCount = 15;
const char* GrabHandAnimName(GrabHandAnim a);

}  // namespace mw
