#pragma once
// Described effects made from a few sine partials and shaped noise. Every effect is short and
// soft, and silent at its first and last sample so that starting or ending it never clicks.
#include <vector>

#include "engine/audio/audio.h"

namespace mw {

constexpr int kEffectSampleRate = 44100;
// Root-mean-square level of a finished spoken line. An effect at volume 1 is as loud; no
// clip peaks above kClipPeak.
constexpr double kLineLoudness = 0.14;
constexpr double kClipPeak = 0.9;

// The length an effect of this kind has when content gives none.
double EffectDefaultSeconds(EffectKind kind);

// Mono samples: round(seconds × rate) of them, at the effect's volume against a spoken line
// (held below kClipPeak), with no DC. Equal descriptions give equal samples. Kind None gives
// nothing.
std::vector<float> SynthesizeEffect(const SoundEffect& effect, int sampleRate = kEffectSampleRate);

}  // namespace mw
