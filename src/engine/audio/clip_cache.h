#pragma once
// What a clip's samples come from, and the name under which the build step caches what it
// synthesises: a hash of everything that shapes the sound, so that an edited line or effect
// gets a new file and an unchanged one is never made twice.
#include <string>
#include <string_view>

#include "engine/audio/audio.h"

namespace mw {

// A clip is a sound file if it names one, else an effect if it describes one, else a spoken
// line if it has text.
enum class ClipOrigin { None, File, Effect, Speech };
ClipOrigin OriginOf(const AudioClip& clip);

// The speech program and its own voice name for each of our voices.
struct SpeechVoiceInfo {
  std::string_view name;     // as content writes it
  std::string_view program;  // flite or espeak-ng
  std::string_view engineVoice;
};
const SpeechVoiceInfo& VoiceInfo(SpeechVoice voice);

// "speech-<hash>.wav" or "effect-<hash>.wav"; empty for files and silent clips.
std::string CachedClipName(const AudioClip& clip);

// 64-bit FNV-1a, as 16 hexadecimal digits.
std::string HashHex(std::string_view bytes);

}  // namespace mw
