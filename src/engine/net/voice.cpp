/*
 * Carries speech from the microphone to the audio sources of the other devices in a room.
 * Network() runs the sending half: it gathers samples, and SendFrames() cuts them into frames,
 * judges their loudness, encodes and sends. Arriving packets wait in a JitterBuffer per sender
 * until Animate() takes those nearly due, decodes them in order and writes them to the VoiceOutput
 * whose speaker is that sender. Arrival, playing and ring times all come from the world's clock,
 * so they compare directly. VoiceOutput joins VoiceChat's list in OnStart and must leave it in
 * OnDestroy, as the list holds plain pointers.
 */
#include "engine/net/voice.h"

#include <opus/opus.h>

#include <algorithm>
#include <cmath>

#include "engine/net/net_client.h"
#include "engine/net/voice_mic.h"
#include "engine/scene/node.h"

namespace mw {

VoiceEncoder::VoiceEncoder() {
  int err = 0;
  OpusEncoder* e = opus_encoder_create(kVoiceRate, 1, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK) return;
  opus_encoder_ctl(e, OPUS_SET_BITRATE(16000));
  // Decode's recover mode rests on this: a packet can then carry a copy of the frame before it.
  // Opus spends bits on that copy only when the expected loss, set below, is above zero.
  opus_encoder_ctl(e, OPUS_SET_INBAND_FEC(1));
  opus_encoder_ctl(e, OPUS_SET_PACKET_LOSS_PERC(5));
  enc_ = e;
}
VoiceEncoder::~VoiceEncoder() { opus_encoder_destroy(static_cast<OpusEncoder*>(enc_)); }

net::Bytes VoiceEncoder::Encode(const float* frame) {
  if (!enc_) return {};
  // At 16000 bit/s a 20 ms frame averages 40 bytes, so 400 leaves room for peaks.
  net::Bytes out(400);
  const int n = opus_encode_float(static_cast<OpusEncoder*>(enc_), frame, kVoiceFrame, out.data(),
                                  static_cast<opus_int32>(out.size()));
  if (n <= 0) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

VoiceDecoder::VoiceDecoder() {
  int err = 0;
  OpusDecoder* d = opus_decoder_create(kVoiceRate, 1, &err);
  if (err == OPUS_OK) dec_ = d;
}
VoiceDecoder::~VoiceDecoder() { opus_decoder_destroy(static_cast<OpusDecoder*>(dec_)); }

// The result always has kVoiceFrame samples, silence at worst. The decoder keeps state between
// calls, so each speaker needs its own and frames must come in playing order.
std::vector<float> VoiceDecoder::Decode(const net::Bytes& packet, bool recover) {
  std::vector<float> out(kVoiceFrame, 0.0f);
  if (!dec_) return out;
  auto* d = static_cast<OpusDecoder*>(dec_);
  const int fec = recover ? 1 : 0;
  int n = packet.empty() ? -1
                         : opus_decode_float(d, packet.data(), static_cast<opus_int32>(packet.size()), out.data(),
                                             kVoiceFrame, fec);
  if (n != kVoiceFrame) n = opus_decode_float(d, nullptr, 0, out.data(), kVoiceFrame, 0);  // concealed
  if (n != kVoiceFrame) std::fill(out.begin(), out.end(), 0.0f);
  return out;
}

void JitterBuffer::Add(uint16_t seq, net::Bytes frame, double now) {
  lastArrival_ = now;
  // The signed 16-bit difference keeps the order across the counter's wrap: seq 2 against nextSeq_
  // 65534 gives 4, four frames ahead.
  const int d = static_cast<int16_t>(seq - nextSeq_);
  if (!started_ || d > 50) {  // a new spurt, or a stream that skipped far ahead
    started_ = true;
    nextSeq_ = seq;
    // The first frame fixes the timetable: arriving at 10.00 s it plays at 10.06, and the
    // following turns come every 20 ms whenever their packets arrive.
    nextAt_ = now + kDelay;
    pending_.clear();
  } else if (d < 0) {
    return;  // its turn has passed
  }
  if (pending_.size() < 64) pending_[seq] = std::move(frame);
}

std::vector<JitterBuffer::Due> JitterBuffer::Take(double now) {
  std::vector<Due> out;
  while (started_ && nextAt_ <= now) {
    auto it = pending_.find(nextSeq_);
    if (it != pending_.end()) {
      out.push_back({nextAt_, std::move(it->second)});
      pending_.erase(it);
    } else if (pending_.empty() && now - lastArrival_ > kSpurtGap) {
      started_ = false;  // the speaker stopped
      break;
    } else if (auto next = pending_.find(static_cast<uint16_t>(nextSeq_ + 1)); next != pending_.end()) {
      // Copied, not moved: the same packet is needed again on its own turn, the next one.
      out.push_back({nextAt_, next->second, true});
      ++concealed_;
    } else {
      out.push_back({nextAt_, {}});
      ++concealed_;
    }
    ++nextSeq_;
    nextAt_ += static_cast<double>(kVoiceFrame) / kVoiceRate;
  }
  return out;
}

VoiceChat::VoiceChat(World& w) : world_(w) {}
VoiceChat::~VoiceChat() = default;

bool VoiceChat::UseMicrophone() {
  mic_ = Mic::Open(kVoiceRate);
  if (!mic_) world_.log().Info("no microphone: this device listens only");
  return mic_ != nullptr;
}

void VoiceChat::PushSamples(const float* samples, size_t count) {
  pending_.insert(pending_.end(), samples, samples + count);
}

void VoiceChat::Network() {
  if (!hooked_) {
    hooked_ = true;
    world_.Get<NetClient>().VoiceArrived.Add(nullptr, [this](net::PeerNo from, uint16_t seq, const net::Bytes& b) {
      auto& l = listeners_[from];
      if (!l) l = std::make_unique<Listener>();
      l->buffer.Add(seq, b, world_.time());
    });
  }
  if (mic_) mic_->Read(pending_);
  SendFrames();
}

void VoiceChat::SendFrames() {
  auto* net = world_.Find<NetClient>();
  size_t at = 0;
  for (; pending_.size() - at >= kVoiceFrame; at += kVoiceFrame) {
    const float* f = pending_.data() + at;
    double sum = 0;
    for (int i = 0; i < kVoiceFrame; ++i) sum += static_cast<double>(f[i]) * f[i];
    // A loud frame keeps the voice active through the next 15 quiet ones (300 ms), so soft word
    // endings are not cut off; the 16th ends it.
    if (std::sqrt(sum / kVoiceFrame) > kActivation) {
      active_ = true;
      hang_ = kHangFrames;
    } else if (hang_ > 0) {
      --hang_;
    } else {
      active_ = false;
    }
    // Frames that cannot be sent are still used up, so speech from before joining a room is not
    // sent late. Testing after the activity update keeps recording() current outside a room too.
    if (!recording() || !net || !net->inRoom() || net->offline()) continue;
    net::Bytes b = encoder_.Encode(f);
    if (!b.empty()) net->SendVoice(seq_++, std::move(b)), ++sent_;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

VoiceOutput* VoiceChat::OutputOf(net::PeerNo speaker) const {
  for (VoiceOutput* o : outputs_)
    if (o->speaker() == speaker) return o;
  return nullptr;
}

void VoiceChat::Animate(double) {
  const double now = world_.time();
  // Frames are written a little ahead of the play position, so that each is in place in time.
  constexpr double kAhead = 0.04;
  for (auto& [from, l] : listeners_) {
    VoiceOutput* out = OutputOf(from);
    for (auto& due : l->buffer.Take(now + kAhead)) {
      // Decoded even without an output, so that the decoder's state follows the stream for one
      // that appears later.
      const std::vector<float> pcm = l->decoder.Decode(due.frame, due.recover);
      if (out) out->Write(due.at, pcm);
    }
  }
  for (VoiceOutput* o : outputs_) o->Advance(now);
}

void VoiceChat::Shutdown() {
  outputs_.clear();
  listeners_.clear();
  mic_.reset();
}

// Outside a room the recorder alone decides; inside one, the first view on this node with a
// network id must also belong to this device.
bool VoiceView::isRecording() const {
  if (!recorder_ || !recorder_->recording()) return false;
  auto* net = world().Find<NetClient>();
  if (!net || !net->inRoom()) return true;
  for (auto& c : node().components())
    if (auto* v = dynamic_cast<NetView*>(c.get()); v && v->netId()) return net->IsMine(v->netId());
  return true;
}

net::PeerNo VoiceOutput::speaker() const {
  auto* net = world().Find<NetClient>();
  if (!net) return 0;
  for (const Node* n = &node(); n; n = n->parent())
    for (auto& c : n->components())
      if (auto* v = dynamic_cast<NetView*>(c.get()); v && v->netId()) return net->OwnerOf(v->netId());
  return 0;
}

void VoiceOutput::OnStart() {
  auto* source = GetComponent<AudioSource>();
  if (!source) return world().log().Warning("VoiceOutput needs an AudioSource on '" + node().name() + "'");
  ring_.assign(static_cast<size_t>(kRingSeconds * kVoiceRate), 0.0f);
  clip_ = std::make_unique<AudioClip>();
  clip_->assetName = "voice of " + node().name();
  clip_->SetData(ring_, 1, kVoiceRate);
  source->loop = true;
  source->SetClip(Ref<AudioClip>(clip_.get()));
  source->Play();
  // Ties sample 0 of the ring to the start of playback; Write and Advance derive their positions
  // from it.
  startedAt_ = world().time();
  clearedTo_ = 0;
  world().Get<VoiceChat>().outputs_.push_back(this);
}

void VoiceOutput::OnDestroy() {
  if (auto* v = world().Find<VoiceChat>()) std::erase(v->outputs_, this);
  if (auto* source = GetComponent<AudioSource>()) source->Stop();
}

void VoiceOutput::Write(double at, const std::vector<float>& samples) {
  if (ring_.empty()) return;
  const auto n = static_cast<int64_t>(ring_.size());
  // Positions count samples since the start and do not wrap; only the ring index does. A frame due
  // at 1.5 s starts at 72000, index 24000 of the 48000.
  const auto start = static_cast<int64_t>(std::llround((at - startedAt_) * kVoiceRate));
  const auto now = static_cast<int64_t>(std::llround((world().time() - startedAt_) * kVoiceRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    const int64_t p = start + static_cast<int64_t>(i);
    if (p < now || p >= now + n) continue;  // played already, or a whole ring ahead
    ring_[static_cast<size_t>(p % n)] = samples[i];
    level_ = std::max(level_, std::abs(samples[i]));
  }
  levelAt_ = world().time();
  dirty_ = true;
}

void VoiceOutput::Advance(double now) {
  if (ring_.empty()) return;
  // What has been played is silenced, so that it does not sound again a ring later.
  const auto n = static_cast<int64_t>(ring_.size());
  // Silencing stays one frame behind the clock. During the first 20 ms this is negative and the
  // loop does nothing; after a long stall the loop's start is raised so that it covers one ring at
  // most.
  const auto played = static_cast<int64_t>(std::llround((now - startedAt_) * kVoiceRate)) - kVoiceFrame;
  for (int64_t p = std::max(clearedTo_, played - n); p < played; ++p) {
    float& s = ring_[static_cast<size_t>(p % n)];
    if (s != 0) s = 0, dirty_ = true;
  }
  clearedTo_ = std::max(clearedTo_, played);
  if (now - levelAt_ > 1.0) level_ = 0;
  if (dirty_) clip_->SetData(ring_, 1, kVoiceRate);
  dirty_ = false;
}

}  // namespace mw

MW_REGISTER(mw::VoiceView)
MW_REGISTER(mw::VoiceOutput)
