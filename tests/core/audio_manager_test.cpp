/*
 * Checks how the audio manager shares one voice source between single lines and repeating
 * reminders, and keeps effects on a source of their own. Each test builds a Speaker, calls the
 * manager, moves the world's clock by hand and compares the sources, flags and log lines. No test
 * waits in real time.
 */
#include "core/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/world.h"

namespace mw {
namespace {

struct Speaker {
  World w;
  World::Scope scope{w};
  AudioClip a, b;
  AudioManager* am;
  Speaker() {
    Log::SetDefaultEcho(false);
    a.assetName = "A";
    a.SetLength(3);
    b.assetName = "B";
    b.SetLength(2);
    am = w.CreateNode("Audio")->AddComponent<AudioManager>();
    // Drops whatever creating the manager logged, so Lines() holds only what the test caused.
    w.log().Clear();
  }
  // Advances in ticks of 0.01 s, so Run(0.1) is 10 ticks; lround keeps a product just under a
  // whole number from losing one.
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (auto& l : w.log().lines()) out.push_back(l.text);
    return out;
  }
  const AudioClip* Voice() { return am->audioSource->clip.tryGet(); }
};

TEST(AudioManager, SourcesExistFromCreation) {
  Speaker s;
  EXPECT_TRUE(s.am->audioSource);
  EXPECT_TRUE(s.am->sfxAudioSource);
  EXPECT_NE(s.am->audioSource.raw(), s.am->sfxAudioSource.raw());
}

TEST(AudioManager, AReminderReplaysWhateverTheVoiceSourceHolds) {
  Speaker s;
  s.am->PlayRepeatingReminder(&s.a, 0, 12);
  EXPECT_TRUE(s.am->reminderPlaying);
  s.Run(0.1);
  EXPECT_TRUE(s.am->audioSource->isPlaying());
  EXPECT_EQ(s.Voice(), &s.a);
  s.am->PlayAudio(&s.b);
  // The clock now stands at 12.1 s. B lasts 2 s and would have ended at 2.1 s, so a playing source
  // proves the replay due at 12 s. The replay adds no log line.
  s.Run(12.0);  // the next replay plays B
  EXPECT_EQ(s.Voice(), &s.b);
  EXPECT_TRUE(s.am->audioSource->isPlaying());
  s.am->StopRepeatingReminder();
  EXPECT_FALSE(s.am->reminderPlaying);
  EXPECT_FALSE(s.am->audioSource->isPlaying());
  s.Run(30);
  EXPECT_FALSE(s.am->audioSource->isPlaying());
  EXPECT_EQ(s.Lines(), (std::vector<std::string>{"Play Reminder", "Play", "Stop Reminder"}));
}

TEST(AudioManager, StopsAndEmptyClips) {
  Speaker s;
  s.am->StopRepeatingReminder();  // nothing running: no line, the voice plays on
  s.am->PlayAudio(&s.a);
  s.am->StopRepeatingReminder();
  EXPECT_TRUE(s.am->audioSource->isPlaying());
  s.am->StopAudio(nullptr);  // empty clip: logs and keeps playing
  EXPECT_TRUE(s.am->audioSource->isPlaying());
  EXPECT_TRUE(s.am->audioPlaying);
  // Four seconds outlast the 3 s of clip A.
  s.Run(4);  // ended by itself: the flag stays until StopAudio
  EXPECT_TRUE(s.am->audioPlaying);
  s.am->StopAudio(&s.b);
  EXPECT_FALSE(s.am->audioPlaying);
  s.am->StopAudio(&s.b);  // not playing: nothing
  s.am->PlayAudio(nullptr);
  s.am->PlaySFXAudio(nullptr);
  s.am->PlayRepeatingReminder(nullptr, 0, 10);
  EXPECT_FALSE(s.am->reminderPlaying);
  EXPECT_EQ(s.Lines(),
            (std::vector<std::string>{"Play", "Stop", "Sound: Audio not found", "Stop", "Play", "Sound not found",
                                      "SfxPlay", "Sound not found", "Play Reminder", "Sound not found"}));
  EXPECT_EQ(s.w.log().lines()[2].level, LogLevel::Warning);
}

TEST(AudioManager, TheStopFlagEndsTheReminderNextFrame) {
  Speaker s;
  s.am->PlayRepeatingReminder(&s.a, 0, 10);
  s.am->PlayRepeatingReminder(&s.b, 0, 10);  // a second schedule; one stop ends both
  s.am->stopreminder = true;
  // One tick is enough for the flag to be seen and cleared; the 20 s after it would have brought
  // replays from either schedule.
  s.Run(0.01);
  EXPECT_FALSE(s.am->stopreminder);
  EXPECT_FALSE(s.am->reminderPlaying);
  s.Run(20);
  EXPECT_FALSE(s.am->audioSource->isPlaying());
}

TEST(AudioManager, EffectsLeaveTheVoiceAlone) {
  Speaker s;
  s.am->PlayAudio(&s.a);
  s.am->PlaySFXAudio(&s.b);
  EXPECT_EQ(s.Voice(), &s.a);
  EXPECT_TRUE(s.am->sfxAudioSource->isPlaying());
  EXPECT_TRUE(s.am->audioSource->isPlaying());
}

}  // namespace
}  // namespace mw
