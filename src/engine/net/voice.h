#pragma once
// Voice between the devices of a room: Opus frames of 20 ms, sent only while the speaker's voice
// is active, played on each listener through a jitter buffer that hides a lost frame, from the
// speaker's avatar.
//
//   auto& voice = world.Get<VoiceChat>();
//   voice.UseMicrophone();        // else listen only (one log line)
//   voice.transmit = true;        // the primary recorder's switch
//   // on each rig: VoiceOutput beside an AudioSource and the rig's shared view
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/net/wire.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

inline constexpr int kVoiceRate = 48000;
inline constexpr int kVoiceFrame = kVoiceRate / 50;  // 20 ms

// Opus at speech settings; one instance per speaker.
class VoiceEncoder {
 public:
  VoiceEncoder();
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  // One frame of kVoiceFrame samples in -1..1; empty on failure.
  net::Bytes Encode(const float* frame);

 private:
  void* enc_ = nullptr;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  // One frame; an empty packet, or one that does not decode, is concealed from what came before.
  // With `recover`, the packet is the next frame's and the lost one is rebuilt from the copy it
  // carries (Opus in-band error correction).
  std::vector<float> Decode(const net::Bytes& packet, bool recover = false);

 private:
  void* dec_ = nullptr;
};

// One speaker's frames as they arrive, handed out in order at their playing times: a frame that
// is missing when its turn comes is concealed, one that arrives after its turn is dropped.
class JitterBuffer {
 public:
  static constexpr double kDelay = 0.06;    // held back behind the first frame of a spurt
  static constexpr double kSpurtGap = 0.2;  // this long without frames ends a spurt

  void Add(uint16_t seq, net::Bytes frame, double now);
  // Frames due by `now`, in order, each with its playing time. A lost frame whose successor is
  // in comes as that one with `recover` set; empty bytes mark a frame lost outright.
  struct Due {
    double at;
    net::Bytes frame;
    bool recover = false;
  };
  std::vector<Due> Take(double now);
  bool talking() const { return started_; }
  int concealed() const { return concealed_; }

 private:
  bool started_ = false;
  uint16_t nextSeq_ = 0;
  double nextAt_ = 0;
  double lastArrival_ = 0;
  std::map<int32_t, net::Bytes> frames_;  // by sequence unwrapped relative to nextSeq_
  std::map<uint16_t, net::Bytes> pending_;
  int concealed_ = 0;
};

class VoiceOutput;
class VoiceChat;

// The voice part of a rig, on its root beside the rig's shared view: the recorder the rig speaks
// through (the device's voice service, handed to it by the rig) and whether its user's speech is
// being sent now, which the speaker icon shows. Only the copy of the device that owns the rig
// records; the others' copies never do.
class VoiceView : public Component {
  MW_TYPE(VoiceView, Component)
 public:
  void UseRecorder(VoiceChat* recorder) { recorder_ = recorder; }
  VoiceChat* RecorderInUse() const { return recorder_; }
  bool isRecording() const;

 private:
  VoiceChat* recorder_ = nullptr;
};

// The device's voice service: microphone (or samples handed in), voice activation, sending,
// and the listeners' buffers.
class VoiceChat : public WorldSystem {
 public:
  static constexpr float kActivation = 0.01f;  // RMS of a frame that counts as speech (-40 dBFS)
  static constexpr int kHangFrames = 15;       // speech goes on this many quiet frames longer

  explicit VoiceChat(World& w);
  ~VoiceChat() override;

  // Opens the default microphone; false (one log line) without one: this device listens only.
  bool UseMicrophone();
  // Samples from elsewhere (tests, a file): mono at kVoiceRate, sent as the microphone's are.
  void PushSamples(const float* samples, size_t count);

  bool transmit = true;
  // Speech is being sent now (the voice icon's state).
  bool recording() const { return transmit && active_; }
  uint64_t framesSent() const { return sent_; }

  void Network() override;
  void Animate(double dt) override;
  void Shutdown() override;

 private:
  friend class VoiceOutput;
  struct Mic;
  struct Listener {
    JitterBuffer buffer;
    VoiceDecoder decoder;
  };
  void SendFrames();
  VoiceOutput* OutputOf(net::PeerNo speaker) const;

  World& world_;
  std::unique_ptr<Mic> mic_;
  VoiceEncoder encoder_;
  std::vector<float> pending_;
  bool active_ = false;
  int hang_ = 0;
  uint16_t seq_ = 0;
  uint64_t sent_ = 0;
  bool hooked_ = false;
  std::map<net::PeerNo, std::unique_ptr<Listener>> listeners_;
  std::vector<VoiceOutput*> outputs_;
};

// Where a participant's voice is heard: on its rig, beside an AudioSource (placed in space) and
// the rig's shared view, whose owner is the speaker. The voice plays through a looping clip that
// the jitter buffer writes ahead of the play position.
class VoiceOutput : public Component {
  MW_TYPE(VoiceOutput, Component)
 public:
  static constexpr double kRingSeconds = 1.0;

  // The participant heard here: the owner of the shared view on this object or above it.
  net::PeerNo speaker() const;
  // Peak level written in the last second (for meters and tests).
  float level() const { return level_; }
  const AudioClip* clip() const { return clip_.get(); }

  void OnStart() override;
  void OnDestroy() override;

 private:
  friend class VoiceChat;
  void Write(double at, const std::vector<float>& samples);
  void Advance(double now);
  std::unique_ptr<AudioClip> clip_;
  std::vector<float> ring_;
  double startedAt_ = 0;
  int64_t clearedTo_ = 0;  // ring positions before this (in samples since start) are silent again
  bool dirty_ = false;
  float level_ = 0;
  double levelAt_ = 0;
};

}  // namespace mw
