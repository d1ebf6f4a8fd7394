#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/audio_output.h"
#include "engine/content_fixture.h"

namespace mw {
namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 0.02;

struct Channel {
  std::vector<float> s;
  double Rms() const {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
  }
  // Frequency from sign changes, which a single tone makes twice a period.
  double Hz() const {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / 2.0 / (static_cast<double>(s.size()) / kRate);
  }
  // Amplitude of one frequency (Goertzel), so that a mix shows each of its tones.
  double At(double hz) const {
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    double a = 0, b = 0;
    for (float v : s) {
      const double x = v + c * a - b;
      b = a;
      a = x;
    }
    return 2 * std::sqrt(std::max(a * a + b * b - c * a * b, 0.0)) / static_cast<double>(s.size());
  }
};

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    ASSERT_TRUE(out->active());
  }
  // A tone at `hz`, switching to `hz2` halfway when given.
  AudioClip& Tone(const std::string& name, double hz, double seconds, int rate = 44100, double hz2 = 0) {
    auto& clip = content.Add<AudioClip>(name);
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      s[i] = static_cast<float>(0.5 * std::sin(phase));
      phase += 2 * std::numbers::pi * (hz2 > 0 && i >= s.size() / 2 ? hz2 : hz) / rate;
    }
    clip.SetData(s, 1, rate);
    return clip;
  }
  AudioSource* Source(AudioClip& clip, Vec3 at = Vec3(0), float spatial = 0) {
    Node* n = world.CreateNode("speaker");
    n->SetPosition(at);
    auto* s = n->AddComponent<AudioSource>();
    s->clip = &clip;
    s->spatialBlend = spatial;
    return s;
  }
  // Runs the world for `seconds` and returns what the output made of it, left and right.
  std::pair<Channel, Channel> Run(double seconds) {
    Channel l, r;
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
      world.Tick(kFrame);
      out->Update(world.Get<AudioSystem>(), listener);
      const auto block = out->Render(static_cast<int>(kFrame * kRate));
      for (size_t k = 0; k < block.size(); k += 2) {
        l.s.push_back(block[k]);
        r.s.push_back(block[k + 1]);
      }
    }
    return {l, r};
  }
  // The same, after a frame in which gains glide to new values.
  std::pair<Channel, Channel> Settled(double seconds) {
    Run(kFrame);
    return Run(seconds);
  }

  World world;
  World::Scope scope{world};
  test::TestContent content;
  ListenerPose listener;
  std::unique_ptr<AudioOutput> out = AudioOutput::Loopback(world.log(), kRate);
};

TEST_F(Loopback, AToneSoundsAtItsPitchUntilTheSourceStopsOrTheClipEnds) {
  auto* a = Source(Tone("a440", 440, 2.0));
  a->Play();
  auto [l, r] = Run(0.5);
  EXPECT_NEAR(l.Hz(), 440, 5);
  EXPECT_NEAR(l.Rms(), r.Rms(), 1e-3);  // heard flat: the same on both sides
  EXPECT_GT(l.Rms(), 0.1);
  EXPECT_EQ(out->streamCount(), 1u);

  a->Stop();
  EXPECT_LT(Settled(0.1).first.Rms(), 1e-4);
  EXPECT_EQ(out->streamCount(), 0u);

  // A pitch of 2 plays twice as high; a clip's end is silence, with no stream left behind.
  auto* b = Source(Tone("short", 300, 0.3, 22050));
  b->pitch = 2;
  b->Play();
  EXPECT_NEAR(Run(0.1).first.Hz(), 600, 10);
  Run(0.1);
  EXPECT_LT(Run(0.2).first.Rms(), 1e-4);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(out->streamCount(), 0u);
  EXPECT_EQ(out->seekCount(), 0);  // steady playback never needed re-aligning
}

TEST_F(Loopback, TwoVoicesMix) {
  auto* a = Source(Tone("a", 440, 2.0));
  auto* b = Source(Tone("b", 660, 2.0));
  a->volume = 0.5f;
  a->Play();
  b->PlayOneShot(&Tone("c", 990, 2.0), 0.8f);  // a one-shot beside another source's clip
  auto [l, r] = Run(0.4);
  // Each tone at its level (0.5) times its volume, within what resampling takes off, and
  // heard flat: alike on both sides.
  EXPECT_NEAR(l.At(440), 0.25, 0.0125);
  EXPECT_NEAR(l.At(990), 0.40, 0.02);
  EXPECT_LT(l.At(660), 0.001);
  EXPECT_NEAR(r.At(440), l.At(440), 1e-3);
  b->Play();
  auto [l2, r2] = Run(0.4);
  EXPECT_NEAR(l2.At(660), 0.5, 0.025);
  EXPECT_NEAR(l2.At(440), 0.25, 0.0125);
  EXPECT_EQ(out->streamCount(), 3u);
}

TEST_F(Loopback, PlacedSourcesPanByWhereTheyAreFromTheHead) {
  auto& tone = Tone("a", 440, 3.0);
  auto* s = Source(tone, {3, 1.6f, 0}, 1);
  s->loop = true;
  s->Play();
  listener.position = {0, 1.6f, 0};
  auto balance = [&] {
    auto [l, r] = Settled(0.2);
    return r.Rms() / std::max(l.Rms(), 1e-9);
  };
  EXPECT_GT(balance(), 2.0);  // on the right of a head facing +Z
  listener.rotation = AngleAxis(180, {0, 1, 0});
  EXPECT_LT(balance(), 0.5);  // turned round, it is on the left
  listener.rotation = AngleAxis(90, {0, 1, 0});
  EXPECT_NEAR(balance(), 1.0, 0.1);  // turned to face it
  s->node().SetPosition({-3, 1.6f, 0});
  EXPECT_NEAR(balance(), 1.0, 0.1);  // straight behind

  // Full volume within minDistance, fading to silence at maxDistance.
  listener.rotation = Quat(1, 0, 0, 0);
  s->node().SetPosition({0, 1.6f, 0.5f});
  const double near = Settled(0.2).first.Rms();
  s->node().SetPosition({0, 1.6f, 250.5f});
  EXPECT_NEAR(Settled(0.2).first.Rms() / near, 0.5, 0.05);
  s->node().SetPosition({0, 1.6f, 600});
  EXPECT_LT(Settled(0.2).first.Rms(), 1e-4);
}

TEST_F(Loopback, PlaybackFollowsTheWorldsClipTime) {
  auto& clip = Tone("two-part", 440, 2.0, 44100, 880);  // 440 Hz for a second, then 880 Hz
  auto* s = Source(clip);
  s->Play();
  EXPECT_NEAR(Run(0.4).first.Hz(), 440, 5);
  s->SetTime(1.2);
  EXPECT_NEAR(Settled(0.3).first.Hz(), 880, 8);
  EXPECT_EQ(out->seekCount(), 1);

  // Paused: silent, and it goes on from where it was, not from where the device would be.
  s->SetTime(0.5);
  Run(kFrame);
  s->Pause();
  EXPECT_LT(Run(1.0).first.Rms(), 1e-4);
  s->Resume();
  EXPECT_NEAR(Settled(0.3).first.Hz(), 440, 5);

  // Samples that arrive while the clip plays (a loader finishing) sound from the world's time.
  auto& late = content.Add<AudioClip>("late");
  late.SetLength(2.0);
  auto* t = Source(late);
  s->Stop();
  t->Play();
  EXPECT_LT(Run(1.1).first.Rms(), 1e-4);
  late.SetData(clip.GetData(0, clip.sampleCount()), 1, clip.sampleRate());
  EXPECT_NEAR(Run(0.3).first.Hz(), 880, 8);
}

TEST(AudioOutput, WithoutADeviceWarnsOnceAndTheWorldRunsAsBefore) {
  Log::SetDefaultEcho(false);
  World world;
  World::Scope scope{world};
  AudioOutput out(world.log(), "no such sound device");
  EXPECT_FALSE(out.active());
  AudioClip clip;
  clip.SetLength(1);
  auto* s = world.CreateNode("speaker")->AddComponent<AudioSource>();
  s->clip = &clip;
  s->Play();
  for (int i = 0; i < 50; ++i) {
    world.Tick(0.01);
    out.Update(world.Get<AudioSystem>(), {});
  }
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5, 1e-9);
  ASSERT_EQ(world.log().lines().size(), 1u);
  EXPECT_EQ(world.log().lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(world.log().lines()[0].text, "no sound device 'no such sound device': everything runs as before, unheard");
}

}  // namespace
}  // namespace mw
