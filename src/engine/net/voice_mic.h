#pragma once
// The default microphone through OpenAL capture; VoiceChat's only use of the sound device.
#include <memory>
#include <vector>

#include "engine/net/voice.h"

namespace mw {

struct VoiceChat::Mic {
  // Null when the device has no microphone.
  static std::unique_ptr<Mic> Open(int rate);
  ~Mic();
  // Appends what was captured since the last call, mono in -1..1.
  void Read(std::vector<float>& out);
  void* device = nullptr;  // ALCdevice
};

}  // namespace mw
