#pragma once
// How loud a clip is over time, for whatever moves with a voice (a speaking avatar's mouth).
#include <vector>

#include "engine/audio/audio.h"

namespace mw {

// Root mean square of the samples (all channels) in consecutive buckets of
// 1 / bucketsPerSecond seconds; the last bucket may be shorter. A clip without samples gives
// zeros for its length.
std::vector<float> LoudnessEnvelope(const AudioClip& clip, double bucketsPerSecond);

}  // namespace mw
