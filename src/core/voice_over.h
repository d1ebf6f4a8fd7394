/*
 * Splits the work between an asset that holds the clips, an avatar component that plays one clip
 * at a time, and a manager that adds numbers, repetition and stopping on top. The manager drives
 * the avatar by calls and hears back through an event; callers in turn listen to the manager's
 * own.
 */
#pragma once
// A stand-alone voice-over player: numbered clips from a table, spoken through an avatar
// whose activity light flickers with the loudness of the speech.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/ui/graphics.h"

namespace mw {

class VoiceOverList : public Asset {
  MW_TYPE(VoiceOverList, Asset)
  std::vector<Ref<AudioClip>> audioFiles;
  MW_FIELD(audioFiles)
};

class VoiceOverAvatarScript : public Component {
  MW_TYPE(VoiceOverAvatarScript, Component)
  Ref<UiImage> activityIndicator;
  MW_FIELD(activityIndicator)
  Ref<AudioSource> audioSource;
  Color Active, Inactive;
  MW_FIELD(Active)
  MW_FIELD(Inactive)
  bool isPlaying = false;
  // Raised when a clip has run out, not when StopSound or a new clip cuts it off.
  SceneEvent<> OnFinished;
  MW_FIELD(OnFinished)

  void PlaySound(Ref<AudioClip> clip);
  MW_ACTION(PlaySound)
  void PlayDelayed(Ref<AudioClip> clip, float delay);
  void StopSound();
  MW_ACTION(StopSound)

  const std::vector<float>& envelope() const { return resultSampleArray; }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void ResetPlayer();
  void ClipEnded();
  void Light(bool active);
  Routine SoundActivity();
  Routine DelaySound(Ref<AudioClip> clip, float delay);
  Routine Playing();

  RoutineSlot soundActivity, delaySound, playing;
  // Sum of absolute sample values per 1/30 second of the clip; empty for a null clip or one
  // shorter than a bucket.
  std::vector<float> resultSampleArray;
  int samplesPerSecond = 30;
};

class VoiceOverManager : public Component {
  MW_TYPE(VoiceOverManager, Component)
  Ref<VoiceOverList> voiceOverList;
  MW_FIELD(voiceOverList)
  Ref<AudioClip> notFound;
  MW_FIELD(notFound)
  SceneEvent<int> OnVoiceOverFinished;
  MW_FIELD(OnVoiceOverFinished)

  void PlayVoiceOver(int number, float delay);
  // `repeatDelay` is the pause in seconds between the end of one pass and the next, `playDelay`
  // the wait before the first.
  void PlayRepeatingVoiceOver(int number, float repeatDelay, float playDelay);
  // Also ends a repetition during the pause between two passes; OnVoiceOverFinished is not raised.
  void StopVoiceOver();
  MW_ACTION(StopVoiceOver)
  void SetPosition(Ref<Node> target);
  MW_ACTION(SetPosition)

  VoiceOverAvatarScript* avatarScript() const { return avatar.tryGet(); }

 protected:
  void OnCreate() override;

 private:
  void AvatarFinished();
  Routine RepeatAfterDelay();

  // Copied from the list in OnCreate; without a list it stays empty and each number plays
  // `notFound`.
  std::vector<Ref<AudioClip>> audioFiles;
  Ref<VoiceOverAvatarScript> avatar;
  int currentlyPlaying = -1;
  bool isRepeating = false;
  float repeatDelay = 0;
  RoutineSlot rDelay;
};

// Plays the whole table in turn, three seconds apart.
class VoiceOverTester : public Component {
  MW_TYPE(VoiceOverTester, Component)
  Ref<VoiceOverManager> voManager;
  MW_FIELD(voManager)

 protected:
  void OnStart() override { Turn(0); }

 private:
  Routine Turn(int number);
  void Done(int number);
};

}  // namespace mw
