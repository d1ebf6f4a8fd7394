/*
 * Cuts a clip's samples into equal spans of time and takes the root mean square of each.
 */
#include "engine/audio/loudness.h"

#include <cmath>

namespace mw {

std::vector<float> LoudnessEnvelope(const AudioClip& clip, double bucketsPerSecond) {
  if (bucketsPerSecond <= 0) return {};
  // The small subtraction keeps rounding noise from adding a bucket: 7.000000000000001 gives 7,
  // not 8.
  const auto buckets = static_cast<size_t>(std::ceil(clip.length() * bucketsPerSecond - 1e-9));
  std::vector<float> out(buckets, 0.0f);
  if (!clip.hasData()) return out;
  const size_t frames = clip.sampleCount();
  const auto channels = static_cast<size_t>(clip.channels());
  const std::vector<float> data = clip.GetData(0, frames * channels);
  for (size_t b = 0; b < buckets; ++b) {
    // Edges are computed from b, not summed, so rounding never piles up: 8000 Hz at 60 buckets
    // gives 0, 133, 267, 400.
    const auto from = static_cast<size_t>(std::llround(static_cast<double>(b) / bucketsPerSecond * clip.sampleRate()));
    const size_t to = std::min(
        frames, static_cast<size_t>(std::llround(static_cast<double>(b + 1) / bucketsPerSecond * clip.sampleRate())));
    // Buckets past the last sample stay zero.
    if (to <= from) continue;
    double sum = 0;
    for (size_t i = from * channels; i < to * channels; ++i) sum += static_cast<double>(data[i]) * data[i];
    out[b] = static_cast<float>(std::sqrt(sum / static_cast<double>((to - from) * channels)));
  }
  return out;
}

}  // namespace mw
