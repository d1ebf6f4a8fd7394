#include "engine/audio/clip_cache.h"

#include <fmt/format.h>

#include <cstdint>

namespace mw {

namespace {
// Raised whenever synthesis or its finishing changes what a cached file holds.
constexpr int kSpeechRecipe = 1;
constexpr int kEffectRecipe = 1;

const SpeechVoiceInfo kVoices[] = {
    {"en", "flite", "slt"},
    {"en-male", "flite", "rms"},
    {"hi", "espeak-ng", "hi"},
    {"hi-female", "espeak-ng", "hi+f3"},
};
}  // namespace

ClipOrigin OriginOf(const AudioClip& clip) {
  if (!clip.file.empty()) return ClipOrigin::File;
  if (clip.effect.kind != EffectKind::None) return ClipOrigin::Effect;
  if (clip.text.find_first_not_of(" \t\r\n") != std::string::npos) return ClipOrigin::Speech;
  return ClipOrigin::None;
}

const SpeechVoiceInfo& VoiceInfo(SpeechVoice voice) {
  const auto i = static_cast<size_t>(voice);
  return kVoices[i < std::size(kVoices) ? i : 0];
}

std::string HashHex(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

std::string CachedClipName(const AudioClip& clip) {
  switch (OriginOf(clip)) {
    case ClipOrigin::Speech: {
      const auto& v = VoiceInfo(clip.voice);
      // Fields are joined by a control byte that lines do not contain, so no two keys run together.
      return "speech-" +
             HashHex(fmt::format("{}\x1f{}\x1f{}\x1f{}", kSpeechRecipe, v.program, v.engineVoice, clip.text)) + ".wav";
    }
    case ClipOrigin::Effect: {
      const auto& e = clip.effect;
      return "effect-" +
             HashHex(fmt::format("{}\x1f{}\x1f{:.6g}\x1f{:.6g}\x1f{:.6g}", kEffectRecipe, static_cast<int>(e.kind),
                                 e.pitch, e.seconds(), e.volume)) +
             ".wav";
    }
    default:
      return {};
  }
}

}  // namespace mw
