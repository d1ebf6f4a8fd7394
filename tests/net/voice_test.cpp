// Voice: a tone spoken on one device is heard on another, from the speaker's rig.
#include <cmath>
#include <numbers>

#include "engine/audio/audio_output.h"
#include "net_fixture.h"

namespace mw::test {
namespace {

// Amplitude of one frequency in a run of samples (Goertzel).
double AmplitudeAt(const std::vector<float>& s, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate, c = 2 * std::cos(w);
  double a = 0, b = 0;
  for (float v : s) {
    const double x = v + c * a - b;
    b = a;
    a = x;
  }
  return 2 * std::sqrt(std::max(a * a + b * b - c * a * b, 0.0)) / static_cast<double>(s.size());
}

TEST(Voice, AToneSpokenOnOneDeviceIsHeardOnAnotherFromTheSpeakersRig) {
  Log::SetDefaultEcho(false);
  SimRoom room;
  Device& speaker = room.Add("speaker", {.latencyMs = 30, .jitterMs = 15, .loss = 0.05});
  speaker.net.LobbyJoined.Add(nullptr, [&] { speaker.net.CreateRoom("VOICE1"); });
  room.Seconds(0.3);
  Device& listener = room.Add("listener", {.latencyMs = 30, .jitterMs = 15, .loss = 0.05});
  listener.net.LobbyJoined.Add(nullptr, [&] { listener.net.JoinRoom("VOICE1"); });
  room.Seconds(0.3);
  Node* rig = speaker.net.Instantiate("Rig", Vec3(2, 1.6f, 0));
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(listener.net.inRoom());
  ASSERT_TRUE(speaker.net.inRoom());
  auto out = AudioOutput::Loopback(listener.w.log(), kVoiceRate);
  ASSERT_TRUE(out->active());
  auto& voice = speaker.w.Get<VoiceChat>();
  room.Seconds(0.2);

  // Half a second of quiet, a second of 440 Hz, then quiet: only the tone is sent.
  std::vector<float> heard;
  double phase = 0;
  for (int f = 0; f < 100; ++f) {
    std::vector<float> frame(kVoiceFrame, 0.0f);
    if (f >= 25 && f < 75)
      for (float& v : frame)
        v = static_cast<float>(0.3 * std::sin(phase)), phase += 2 * std::numbers::pi * 440 / kVoiceRate;
    voice.PushSamples(frame.data(), frame.size());
    room.Step();
    out->Update(listener.w.Get<AudioSystem>(), ListenerPose{});
    std::vector<float> stereo = out->Render(kVoiceFrame);
    for (size_t i = 0; i < stereo.size(); i += 2) heard.push_back(0.5f * (stereo[i] + stereo[i + 1]));
  }
  EXPECT_GT(voice.framesSent(), 50u);  // the tone and the hang after it
  EXPECT_LT(voice.framesSent(), 75u);  // not the quiet before it
  EXPECT_FALSE(voice.recording());
  // In the middle of the tone, allowing for the link and the jitter buffer: 440 Hz stands out.
  const std::vector<float> middle(heard.begin() + kVoiceRate * 0.9, heard.begin() + kVoiceRate * 1.3);
  const std::vector<float> before(heard.begin() + kVoiceRate * 0.1, heard.begin() + kVoiceRate * 0.4);
  EXPECT_GT(AmplitudeAt(middle, 440, kVoiceRate), 0.02);
  EXPECT_GT(AmplitudeAt(middle, 440, kVoiceRate), 5 * AmplitudeAt(middle, 1320, kVoiceRate));
  EXPECT_LT(AmplitudeAt(before, 440, kVoiceRate), 0.002);
  ASSERT_NE(listener.w.Find("Rig"), nullptr);
  EXPECT_EQ(listener.w.Find("Rig")->GetComponent<VoiceOutput>()->speaker(), speaker.net.localNo());
}

TEST(Voice, TheJitterBufferPlaysInOrderConcealsAGapAndDropsWhatCameTooLate) {
  JitterBuffer b;
  const double frame = static_cast<double>(kVoiceFrame) / kVoiceRate;
  b.Add(10, {1}, 0.0);
  b.Add(12, {3}, 0.03);      // 11 is lost
  b.Add(11 - 2, {9}, 0.03);  // before the spurt's start: its turn has passed
  auto due = b.Take(JitterBuffer::kDelay + 2 * frame + 1e-9);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0].frame, net::Bytes{1});
  EXPECT_EQ(due[1].frame, net::Bytes{3});  // rebuilt from the copy its successor carries
  EXPECT_TRUE(due[1].recover);
  EXPECT_EQ(due[2].frame, net::Bytes{3});
  EXPECT_FALSE(due[2].recover);
  EXPECT_NEAR(due[2].at - due[0].at, 2 * frame, 1e-9);
  EXPECT_EQ(b.concealed(), 1);
  b.Add(11, {2}, 0.2);  // arrived after its turn
  EXPECT_TRUE(b.Take(1.0).empty() || b.concealed() > 1);
  EXPECT_FALSE(b.talking());  // the speaker went quiet
}

TEST(Voice, WithoutAMicrophoneTheDeviceListensOnly) {
  World w;
  auto& voice = w.Get<VoiceChat>();
  if (voice.UseMicrophone()) GTEST_SKIP() << "this machine has a microphone";
  EXPECT_TRUE(w.log().Contains("no microphone: this device listens only"));
}

}  // namespace
}  // namespace mw::test
