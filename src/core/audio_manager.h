#pragma once
// The sim's audio service: one voice source (a new clip replaces the playing one), one
// effects source, and a repeating reminder that replays whatever the voice source holds.
#include "engine/audio/audio.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class AudioManager : public Component {
  MW_TYPE(AudioManager, Component)
  bool reminderPlaying = false;
  MW_FIELD(reminderPlaying)
  bool audioPlaying = false;
  MW_FIELD(audioPlaying)
  // When set, the next frame stops the reminder and clears the flag.
  bool stopreminder = false;
  MW_FIELD(stopreminder)
  Ref<AudioSource> audioSource;
  Ref<AudioSource> sfxAudioSource;
  Ref<AudioClip> sfxConfirmation, sfxError, sfxBuzzer, sfxChime;
  MW_FIELD(sfxConfirmation)
  MW_FIELD(sfxError)
  MW_FIELD(sfxBuzzer)
  MW_FIELD(sfxChime)

  void PlayAudio(Ref<AudioClip> clip);
  MW_ACTION(PlayAudio)
  void PlaySFXAudio(Ref<AudioClip> clip);
  MW_ACTION(PlaySFXAudio)
  void PlayRepeatingReminder(Ref<AudioClip> clip, float startTime, float repeatRate);
  void StopRepeatingReminder();
  MW_ACTION(StopRepeatingReminder)
  void StopAudio(Ref<AudioClip> clip);

 protected:
  // The sources exist from creation: a step may play in the same first frame.
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Replay();
};

// A stand-alone effects player with four named clips.
class SFXManager : public Component {
  MW_TYPE(SFXManager, Component)
  Ref<AudioSource> sfxAudioSource;
  Ref<AudioClip> sfxConfirmation, sfxError, sfxBuzzer, sfxChime;
  MW_FIELD(sfxConfirmation)
  MW_FIELD(sfxError)
  MW_FIELD(sfxBuzzer)
  MW_FIELD(sfxChime)

  void PlaySFXAudio(Ref<AudioClip> clip);
  MW_ACTION(PlaySFXAudio)
  void SFXConfirmation() { PlayOn(sfxConfirmation); }
  MW_ACTION(SFXConfirmation)
  void SFXError() { PlayOn(sfxError); }
  MW_ACTION(SFXError)
  void SFXBuzzer() { PlayOn(sfxBuzzer); }
  MW_ACTION(SFXBuzzer)
  void SFXChime() { PlayOn(sfxChime); }
  MW_ACTION(SFXChime)

 protected:
  void OnCreate() override;

 private:
  void PlayOn(const Ref<AudioClip>& clip);
};

}  // namespace mw
