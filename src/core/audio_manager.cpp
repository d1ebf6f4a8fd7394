/*
 * Plays clips for the sim through engine audio sources. A play call logs, refuses an empty clip
 * with a warning, then puts the clip on a source and starts it. Speech and the reminder share one
 * source, so starting either changes what the other would play, while effects have a source of
 * their own. The sources are set in OnCreate, and the play methods use them without a check, so
 * creation must come first.
 */
#include "core/audio_manager.h"

#include "engine/audio/audio.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

namespace {
const char* kReplay = "Replay";
}

void AudioManager::OnCreate() {
  audioSource = node().AddComponent<AudioSource>();
  sfxAudioSource = node().AddComponent<AudioSource>();
}

void AudioManager::OnUpdate() {
  if (stopreminder) {
    // Cleared before the call, so one setting of the flag gives one attempt to stop, even when
    // StopRepeatingReminder returns early.
    stopreminder = false;
    StopRepeatingReminder();
  }
}

void AudioManager::PlayAudio(Ref<AudioClip> clip) {
  Log& log = world().log();
  log.Info("Play");
  if (!clip) return log.Warning("Sound not found");
  audioSource->clip = clip;
  audioSource->Play();
  audioPlaying = true;
}

void AudioManager::PlaySFXAudio(Ref<AudioClip> clip) {
  Log& log = world().log();
  log.Info("SfxPlay");
  if (!clip) return log.Warning("Sound not found");
  sfxAudioSource->clip = clip;
  sfxAudioSource->Play();
}

void AudioManager::PlayRepeatingReminder(Ref<AudioClip> clip, float startTime, float repeatRate) {
  Log& log = world().log();
  log.Info("Play Reminder");
  if (!clip) return log.Warning("Sound not found");
  audioSource->clip = clip;
  // A rate at or below zero would replay every frame; such a reminder plays once.
  if (repeatRate > 0)
    InvokeRepeating(kReplay, [this] { Replay(); }, startTime, repeatRate);
  else
    Invoke(kReplay, [this] { Replay(); }, startTime);
  reminderPlaying = true;
}

void AudioManager::Replay() { audioSource->Play(); }

void AudioManager::StopRepeatingReminder() {
  if (!reminderPlaying) return;
  world().log().Info("Stop Reminder");
  if (!audioSource->clip) return;
  audioSource->Stop();
  reminderPlaying = false;
  // Both the repeating and the one-time reminder are scheduled under this name, so one cancel
  // covers either.
  CancelInvoke(kReplay);
}

void AudioManager::StopAudio(Ref<AudioClip> clip) {
  if (!audioPlaying) return;
  Log& log = world().log();
  log.Info("Stop");
  // The clip is only tested for being present; it is not compared with the one playing.
  if (!clip) return log.Warning("Sound: " + node().name() + " not found");
  audioSource->Stop();
  audioPlaying = false;
}

void SFXManager::OnCreate() {
  sfxAudioSource = GetComponent<AudioSource>();
  // A source already on the node is reused, and one is added only when there is none.
  if (!sfxAudioSource) sfxAudioSource = node().AddComponent<AudioSource>();
}

void SFXManager::PlaySFXAudio(Ref<AudioClip> clip) {
  Log& log = world().log();
  log.Info("SfxPlay");
  if (!clip) return log.Warning("Sound not found");
  PlayOn(clip);
}

void SFXManager::PlayOn(const Ref<AudioClip>& clip) {
  sfxAudioSource->clip = clip;
  sfxAudioSource->Play();
}

}  // namespace mw

MW_REGISTER(mw::AudioManager)
MW_REGISTER(mw::SFXManager)
