#include "core/voice_over.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/world.h"

namespace mw {
namespace {

const Color kOn{0, 1, 0, 1}, kOff{0.2f, 0.2f, 0.2f, 1};

struct Booth {
  World w;
  World::Scope scope{w};
  AudioClip line, missing;
  VoiceOverList list;
  VoiceOverManager* vom;
  VoiceOverAvatarScript* avatar;
  UiImage* light;
  std::vector<int> finished;
  Booth() {
    Log::SetDefaultEcho(false);
    // 1 s at 300 samples a second: 30 buckets of 10 samples; the first sums to exactly 10,
    // the second to 11, the rest to 0.
    std::vector<float> samples(300, 0.0f);
    for (int i = 0; i < 10; ++i) samples[i] = 1.0f;
    for (int i = 10; i < 20; ++i) samples[i] = -1.1f;
    line.SetData(samples, 1, 300);
    missing.SetLength(0.5);
    list.audioFiles = {&line, nullptr};
    Node* root = w.CreateNode("Booth");
    root->SetActive(false);
    vom = root->AddComponent<VoiceOverManager>();
    vom->voiceOverList = &list;
    vom->notFound = &missing;
    Node* av = w.CreateNode("Avatar", root);
    av->AddComponent<AudioSource>();
    avatar = av->AddComponent<VoiceOverAvatarScript>();
    light = w.CreateNode("Light", av)->AddComponent<UiImage>();
    avatar->activityIndicator = light;
    avatar->Active = kOn;
    avatar->Inactive = kOff;
    root->SetActive(true);
    vom->OnVoiceOverFinished.Add(nullptr, [this](int n) { finished.push_back(n); });
  }
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
};

TEST(VoiceOver, TheLightFollowsTheLoudnessEnvelope) {
  Booth b;
  b.vom->PlayVoiceOver(0, 0);
  b.Run(0.01);
  ASSERT_EQ(b.avatar->envelope().size(), 30u);
  EXPECT_FLOAT_EQ(b.avatar->envelope()[0], 10.0f);
  EXPECT_NEAR(b.avatar->envelope()[1], 11.0f, 1e-4);
  b.Run(0.03);  // first bucket: exactly 10 is not loud
  EXPECT_EQ(b.light->color, kOff);
  b.Run(0.035);
  EXPECT_EQ(b.light->color, kOn);
  b.Run(1.5);
  EXPECT_EQ(b.light->color, kOff);
  EXPECT_EQ(b.finished, (std::vector<int>{0}));
  EXPECT_FALSE(b.avatar->isPlaying);
}

TEST(VoiceOver, MissingEntriesPlayTheNotFoundClipAtOnce) {
  Booth b;
  b.vom->PlayVoiceOver(2, 5);  // one past the end; the delay is not applied
  EXPECT_EQ(b.avatar->node().GetComponent<AudioSource>()->clip.tryGet(), &b.missing);
  b.Run(1);
  EXPECT_EQ(b.finished, (std::vector<int>{2}));
  b.vom->PlayVoiceOver(1, 0);  // an empty entry warns
  EXPECT_TRUE(b.w.log().Contains("Voice Over slot for index 1 is null"));
}

TEST(VoiceOver, RepeatingVoiceOversRepeatAfterTheirPauseUntilStopped) {
  Booth b;
  b.vom->PlayRepeatingVoiceOver(0, 2, 0);
  b.Run(1.2);  // played once
  EXPECT_EQ(b.w.log().Count("Playing a new sound"), 1);
  b.Run(2.0);  // 2 s after the end it plays again
  EXPECT_EQ(b.w.log().Count("Playing a new sound"), 2);
  b.Run(1.2);
  b.vom->StopVoiceOver();  // in the pause between two plays: ends the repetition
  b.Run(5);
  EXPECT_EQ(b.w.log().Count("Playing a new sound"), 2);
  EXPECT_TRUE(b.finished.empty());
}

}  // namespace
}  // namespace mw
