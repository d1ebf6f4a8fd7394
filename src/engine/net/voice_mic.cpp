/*
 * Captures 16-bit mono sound through OpenAL and hands it over as floats: Open starts the device,
 * Read takes what is there without waiting, and the destructor stops and closes it.
 */
#include "engine/net/voice_mic.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace mw {

std::unique_ptr<VoiceChat::Mic> VoiceChat::Mic::Open(int rate) {
  // The capture buffer holds half a second, so Read must run more often than that to lose nothing.
  ALCdevice* d = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(rate), AL_FORMAT_MONO16, rate / 2);
  if (!d) return nullptr;
  alcCaptureStart(d);
  auto m = std::make_unique<Mic>();
  m->device = d;
  return m;
}

VoiceChat::Mic::~Mic() {
  auto* d = static_cast<ALCdevice*>(device);
  alcCaptureStop(d);
  alcCaptureCloseDevice(d);
}

void VoiceChat::Mic::Read(std::vector<float>& out) {
  auto* d = static_cast<ALCdevice*>(device);
  ALCint n = 0;
  alcGetIntegerv(d, ALC_CAPTURE_SAMPLES, 1, &n);
  if (n <= 0) return;
  std::vector<int16_t> pcm(static_cast<size_t>(n));
  alcCaptureSamples(d, pcm.data(), n);
  for (int16_t s : pcm) out.push_back(static_cast<float>(s) / 32768.0f);
}

}  // namespace mw
