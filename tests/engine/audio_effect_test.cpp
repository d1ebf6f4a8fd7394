/*
 * Checks synthesised effects by measuring their samples, then the clip fields, cache names and
 * loudness envelopes built around them. Small helpers reduce a sample vector to its peak, its root
 * mean square or its sign changes, so the tests state properties of a sound and not exact
 * waveforms. The content tests read short YAML texts into clips and compare lengths, error lines
 * and cache names. The loudness tests use signals whose bucket values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "engine/audio/clip_cache.h"
#include "engine/audio/effect_synth.h"
#include "engine/audio/loudness.h"
#include "engine/content_fixture.h"

namespace mw {
namespace {

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}
// Needs at least one sample, since an empty vector would divide zero by zero.
double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// A tone changes sign twice a period, so for equal lengths the count grows with pitch. Zero counts
// as positive, so silence gives no crossings.
int Crossings(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

// A length of 0 asks for the kind's default length. The default volume of 0.6 is the same factor
// the loudness check below multiplies by, so the two have to change together.
std::vector<float> Synth(EffectKind kind, float length = 0, float pitch = 1, float volume = 0.6f) {
  SoundEffect e;
  e.kind = kind;
  e.length = length;
  e.pitch = pitch;
  e.volume = volume;
  return SynthesizeEffect(e);
}

TEST(EffectSynth, EveryKindIsShortSoftCentredAndSilentAtBothEnds) {
  // Whoosh is the upper bound, so a kind added after it goes unchecked until the bound moves.
  for (int k = 1; k <= static_cast<int>(EffectKind::Whoosh); ++k) {
    const auto kind = static_cast<EffectKind>(k);
    const auto s = Synth(kind);
    SCOPED_TRACE(k);
    const double seconds = EffectDefaultSeconds(kind);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, 1.0);
    // An assertion that stops the test, because the checks below index from both ends of the
    // samples.
    ASSERT_EQ(s.size(), static_cast<size_t>(std::llround(seconds * kEffectSampleRate)));
    // Somewhat below a spoken line, or at the peak limit for a sharp one.
    if (Peak(s) < kClipPeak - 1e-4)
      EXPECT_NEAR(Rms(s), 0.6 * kLineLoudness, 1e-4);
    else
      EXPECT_NEAR(Peak(s), kClipPeak, 1e-4);
    // The mean must be close to zero, meaning the wave carries no constant offset.
    EXPECT_LT(std::abs(std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size())), 1e-5);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_EQ(s.back(), 0.0f);
    // Fading in and out over milliseconds, not jumping: the first and last half millisecond stay low.
    for (size_t i = 0; i < 22; ++i) {
      // At 44100 samples a second, half a millisecond is about 22 samples, which is where the
      // loop's bound comes from.
      EXPECT_LT(std::abs(s[i]), 0.05f) << i;
      EXPECT_LT(std::abs(s[s.size() - 1 - i]), 0.05f) << i;
    }
  }
}

TEST(EffectSynth, FollowsLengthPitchAndVolume) {
  const auto chime = Synth(EffectKind::Chime, 0.5f);
  EXPECT_EQ(chime.size(), 22050u);
  const int low = Crossings(Synth(EffectKind::Blink, 0.3f, 1));
  const int high = Crossings(Synth(EffectKind::Blink, 0.3f, 2));
  // Both sounds last 0.3 s, so doubling the pitch should double the sign changes. The tolerance
  // leaves room for partial periods at the ends.
  EXPECT_NEAR(static_cast<double>(high) / low, 2.0, 0.1);

  // 1.2 is twice the helper's default of 0.6, so the level doubles. That holds only while the
  // buzzer stays under the peak limit, which a volume of 50 then runs into.
  EXPECT_NEAR(Rms(Synth(EffectKind::Buzzer, 0, 1, 1.2f)), 2 * Rms(Synth(EffectKind::Buzzer)), 1e-4);
  EXPECT_NEAR(Peak(Synth(EffectKind::Buzzer, 0, 1, 50)), kClipPeak, 1e-4);
  EXPECT_EQ(Peak(Synth(EffectKind::Buzzer, 0, 1, 0)), 0.0f);
  // Equal descriptions give equal samples, which the cache relies on; none gives nothing.
  EXPECT_EQ(Synth(EffectKind::Whoosh), Synth(EffectKind::Whoosh));
  EXPECT_TRUE(Synth(EffectKind::None, 1).empty());
}

TEST(ClipContent, VoiceAndEffectFieldsAndTheLengthsTheyGive) {
  test::TestContent content;
  auto& chime = content.Add<AudioClip>("chime", "effect: {kind: chime, length: 0.4}");
  auto& buzz = content.Add<AudioClip>("buzz", "effect: {kind: buzzer}");
  auto& padded = content.Add<AudioClip>("padded", "{length: 2, effect: {kind: pop}}");
  auto& hindi = content.Add<AudioClip>("hi", "{voice: hi, text: 'वाल्व बंद करें'}");
  EXPECT_TRUE(content.errors.empty());
  EXPECT_NEAR(chime.length(), 0.4, 1e-6);
  EXPECT_DOUBLE_EQ(buzz.length(), EffectDefaultSeconds(EffectKind::Buzzer));
  // The clip's declared 2 s wins over the length of the pop inside it.
  EXPECT_DOUBLE_EQ(padded.length(), 2.0);
  EXPECT_EQ(hindi.voice, SpeechVoice::Hindi);
  EXPECT_EQ(OriginOf(hindi), ClipOrigin::Speech);
  EXPECT_EQ(VoiceInfo(hindi.voice).program, "espeak-ng");
  EXPECT_EQ(VoiceInfo(SpeechVoice::English).program, "flite");

  // One wrong value does not end the reading: all three mistakes are reported, in order, each with
  // its line.
  content.Add<AudioClip>("bad", "{voice: fr, effect: {kind: gong, loud: 1}}");
  EXPECT_EQ(content.errors, (std::vector<std::string>{"1: 'fr' is not one of: en, en-male, hi, hi-female",
                                                      "1: 'gong' is not one of: none, pop, placement, chime, blink, "
                                                      "buzzer, teleport, click, whoosh",
                                                      "1: SoundEffect has no field 'loud'"}));
}

TEST(ClipContent, CacheNamesChangeWithWhatShapesTheSound) {
  test::TestContent content;
  // The YAML text doubles as the clip's name, so each variant is added under a name of its own.
  auto name = [&](const std::string& yaml) { return CachedClipName(content.Add<AudioClip>(yaml, yaml)); };
  const std::string line = name("text: Close the valve");
  EXPECT_EQ(line.rfind("speech-", 0), 0u);
  EXPECT_EQ(line, name("{text: Close the valve, length: 4}"));  // padding is not synthesis
  for (const char* other : {"text: Close the valve.", "{text: Close the valve, voice: en-male}"})
    EXPECT_NE(line, name(other)) << other;
  const std::string chime = name("effect: {kind: chime}");
  EXPECT_EQ(chime.rfind("effect-", 0), 0u);
  // Equal only while the chime's default is 0.9 s, so changing that default means changing this
  // line.
  EXPECT_EQ(chime, name("effect: {kind: chime, length: 0.9}"));  // the kind's own length, given
  for (const char* other : {"effect: {kind: chime, pitch: 1.1}", "effect: {kind: chime, volume: 0.3}",
                            "effect: {kind: pop}", "effect: {kind: chime, length: 0.5}"})
    EXPECT_NE(chime, name(other)) << other;
  EXPECT_EQ(name("{file: sounds/alarm.wav, text: Alarm}"), "");  // a file is read, not made
}

TEST(Loudness, RootMeanSquarePerBucket) {
  AudioClip clip;
  std::vector<float> s(8000, 0.0f);  // 1 s at 8 kHz: half a second of tone, then silence
  for (size_t i = 0; i < 4000; ++i) s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 400 * i / 8000.0));
  clip.SetData(s, 1, 8000);
  // Ten buckets a second at 8 kHz hold 800 samples each, which is 40 full periods of 400 Hz. Each
  // tone bucket therefore comes to the amplitude over the square root of two, about 0.354.
  const auto env = LoudnessEnvelope(clip, 10);
  ASSERT_EQ(env.size(), 10u);
  for (int b = 0; b < 5; ++b) EXPECT_NEAR(env[b], 0.5 / std::sqrt(2.0), 1e-3) << b;
  for (int b = 5; b < 10; ++b) EXPECT_EQ(env[b], 0.0f) << b;

  // Both channels count; a shorter last bucket still gets its own value.
  AudioClip stereo;
  // 3000 frames at 10 kHz last 0.3 s. At four buckets a second the first holds 2500 frames and the
  // second 500, and dividing the second by a full bucket would give about 0.11 in place of 0.25.
  stereo.SetData(std::vector<float>(size_t{2} * 3000, 0.25f), 2, 10000);
  EXPECT_EQ(LoudnessEnvelope(stereo, 4), (std::vector<float>{0.25f, 0.25f}));

  AudioClip unloaded;
  // With a length but no samples, 0.75 s at four a second still yields three buckets, all silent.
  unloaded.SetLength(0.75);
  EXPECT_EQ(LoudnessEnvelope(unloaded, 4), std::vector<float>(3, 0.0f));
}

}  // namespace
}  // namespace mw
