/*
 * Answers how long a clip is and hands out its samples, falling back to a declared, effect or
 * estimated length while data_ is empty.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace mw {

MW_ENUM_NAMES(SpeechVoice, {"en", 0}, {"en-male", 1}, {"hi", 2}, {"hi-female", 3})
MW_ENUM_NAMES(EffectKind, {"none", 0}, {"pop", 1}, {"placement", 2}, {"chime", 3}, {"blink", 4}, {"buzzer", 5},
              {"teleport", 6}, {"click", 7}, {"whoosh", 8})

double AudioClip::EstimateSpeechSeconds(std::string_view text) {
  int words = 0;
  bool inWord = false;
  for (char ch : text) {
    bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  if (words == 0) return 0;
  double s = words / kWordsPerSecond + kSpeechPauseSeconds;
  // Three words give 1.2 + 0.5 = 1.7 s. Taking off 1e-9 keeps a rounding error just above 17 from
  // being raised to 1.8.
  return std::ceil(s * 10.0 - 1e-9) / 10.0;
}

double AudioClip::length() const {
  if (!data_.empty()) return static_cast<double>(sampleCount()) / sampleRate_;
  if (length_ > 0) return length_;
  if (effect.kind != EffectKind::None) return effect.seconds();
  return EstimateSpeechSeconds(text);
}

size_t AudioClip::sampleCount() const {
  if (!data_.empty()) return data_.size() / static_cast<size_t>(std::max(channels_, 1));
  // length() calls back here only when there are samples, so the two do not recurse.
  return static_cast<size_t>(std::llround(length() * sampleRate_));
}

std::vector<float> AudioClip::GetData(size_t offset, size_t count) const {
  std::vector<float> out(count, 0.0f);
  // offset counts frames but count counts values: frame 100 of a stereo clip starts at value 200.
  size_t from = offset * static_cast<size_t>(std::max(channels_, 1));
  if (from < data_.size()) {
    size_t n = std::min(count, data_.size() - from);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin());
  }
  return out;
}

void AudioClip::SetData(std::vector<float> interleaved, int channels, int sampleRate) {
  channels_ = std::max(channels, 1);
  sampleRate_ = std::max(sampleRate, 1);
  data_ = std::move(interleaved);
  data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));  // whole frames only
  // AudioOutput compares this with the version it buffered and rebuilds its buffers on a change.
  ++dataVersion_;
}

}  // namespace mw
