#pragma once
// The hands of a test, put into a real runtime's session by an OpenXR API layer of our own: the
// runtime draws, times and tracks the head; the layer answers for the controllers from a block
// of memory that the test writes and the player's process maps (a file named by MW_XR_HANDS).
// Poses are in OpenXR's convention (right-handed, +Y up, forward -Z), in the space the
// application locates its hands in (its stage or local space).
#include <cstdint>

namespace testhands {

struct Pose {
  float x = 0, y = 0, z = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

constexpr uint32_t kMagic = 0x6d776833;  // the layout below; bumped when it changes

struct Shared {
  uint32_t magic = kMagic;
  // Written by the test: each hand's aim and grip poses, and what its fingers press (0 to 1).
  // Hand 0 is the left, 1 the right.
  Pose aim[2], grip[2];
  float trigger[2] = {0, 0}, squeeze[2] = {0, 0};
  // Written by the layer: where the runtime puts the head (the view space), as last located by
  // the application, and how many frames it has ended.
  Pose head;
  uint32_t headLocated = 0;
  uint64_t frames = 0;
  // What the left eye was shown: the mean of its channels (0 to 255) along the middle row and
  // column of its last image; and, for the last picture that differed from the one before it
  // over more than half of them (the view jumped: a teleport, a new scene), where the head was
  // then and how many such jumps there were.
  uint32_t brightness = 0;
  Pose headAtJump;
  uint64_t jumps = 0;
};

}  // namespace testhands
