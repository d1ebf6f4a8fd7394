/*
 * Plays numbered voice clips: the manager looks a number up in its table and hands the clip to the
 * avatar, which runs two routines beside the sound, one flickering the light from a precomputed
 * loudness envelope and one polling for the end. The end travels back through OnFinished to the
 * manager, which either reports the number or waits and plays it again. A forced stop raises
 * neither event.
 */
#include "core/voice_over.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

namespace {
// Goes with the avatar's samplesPerSecond: the light shows one envelope bucket per tick and so
// keeps step with the clip.
constexpr double kTick = 1.0 / 30.0;
}

void VoiceOverAvatarScript::OnCreate() { audioSource = GetComponent<AudioSource>(); }

void VoiceOverAvatarScript::OnStart() { Light(false); }

void VoiceOverAvatarScript::Light(bool active) {
  if (UiImage* img = activityIndicator.tryGet()) img->SetColor(active ? Active : Inactive);
}

void VoiceOverAvatarScript::PlaySound(Ref<AudioClip> clip) {
  world().log().Info("Playing a new sound");
  // Has to come before isPlaying is set, because it clears the flag. It also ends the old polling
  // routine, which would otherwise go on beside the new one.
  ResetPlayer();
  isPlaying = true;
  audioSource->clip = clip;
  // The loudness envelope, computed once before the clip starts.
  resultSampleArray.clear();
  if (AudioClip* c = clip.tryGet()) {
    std::vector<float> data = c->GetData(0, c->sampleCount() * static_cast<size_t>(c->channels()));
    size_t count = data.size();
    auto buckets = static_cast<size_t>(c->length() * samplesPerSecond);
    if (buckets > 0) {
      // The remainder of the division is left out: 100000 values in 60 buckets give 1666 each, and
      // the last 40 are ignored. With fewer values than buckets `per` is 0 and the envelope stays
      // all zero.
      size_t per = count / buckets;
      resultSampleArray.assign(buckets, 0.0f);
      for (size_t b = 0; b < buckets && per > 0; ++b)
        for (size_t i = 0; i < per; ++i) resultSampleArray[b] += std::abs(data[b * per + i]);
    }
  }
  audioSource->Play();
  playing.Start(Playing());
  soundActivity.Start(SoundActivity());
}

void VoiceOverAvatarScript::PlayDelayed(Ref<AudioClip> clip, float delay) {
  world().log().Info("Request Delayed Sound");
  // Set before the wait, so that a stop during the delay finds a sound in progress and cancels it.
  isPlaying = true;
  delaySound.Start(DelaySound(clip, delay));
}

Routine VoiceOverAvatarScript::DelaySound(Ref<AudioClip> clip, float delay) {
  world().log().Info("Delayed Sound Play");
  co_await WaitSeconds(delay);
  PlaySound(clip);
}

void VoiceOverAvatarScript::StopSound() {
  isPlaying = false;
  audioSource->Stop();
  ResetPlayer();
}

// Ends everything without raising OnFinished: once the polling routine is stopped, ClipEnded is
// not reached.
void VoiceOverAvatarScript::ResetPlayer() {
  world().log().Info("Reset Audio Player");
  soundActivity.Stop();
  Light(false);
  isPlaying = false;
  delaySound.Stop();
  playing.Stop();
  if (audioSource->isPlaying()) audioSource->Stop();
}

void VoiceOverAvatarScript::ClipEnded() {
  world().log().Info("Audio Finished Called");
  soundActivity.Stop();
  Light(false);
  isPlaying = false;
  OnFinished.Raise();
}

Routine VoiceOverAvatarScript::SoundActivity() {
  co_await WaitSeconds(kTick);
  for (size_t i = 0; i < resultSampleArray.size(); ++i) {
    // A bucket is a sum, not a mean, so its level grows with the samples in it: at 1470 samples,
    // 10 is a mean amplitude of about 0.007.
    Light(resultSampleArray[i] > 10.0f);
    co_await WaitSeconds(kTick);
  }
}

Routine VoiceOverAvatarScript::Playing() {
  co_await WaitSeconds(kTick);
  for (;;) {
    bool on = audioSource->isPlaying();
    world().log().Info(std::string("Playing Status: ") + (on ? "True" : "False"));
    if (!on) {
      ClipEnded();
      co_return;
    }
    co_await WaitSeconds(kTick);
  }
}

void VoiceOverManager::OnCreate() {
  if (voiceOverList) audioFiles = voiceOverList->audioFiles;
  avatar = node().GetComponentInChildren<VoiceOverAvatarScript>();
}

void VoiceOverManager::PlayVoiceOver(int number, float delay) {
  world().log().Info("VOM: Play VO " + std::to_string(number));
  rDelay.Stop();
  currentlyPlaying = number;
  bool inTable = number != -1 && number >= 0 && number < static_cast<int>(audioFiles.size());
  if (inTable && audioFiles[number]) {
    // Meant for one clip: AvatarFinished and StopVoiceOver take the listener off again.
    avatar->OnFinished.Add(this, &VoiceOverManager::AvatarFinished);
    avatar->PlayDelayed(audioFiles[number], delay);
    return;
  }
  if (inTable) world().log().Warning("Voice Over slot for index " + std::to_string(number) + " is null");
  // The fallback clip is not repeated, so a number outside the table ends in a single
  // OnVoiceOverFinished that carries that number.
  isRepeating = false;
  avatar->PlaySound(notFound);
  avatar->OnFinished.Add(this, &VoiceOverManager::AvatarFinished);
}

void VoiceOverManager::PlayRepeatingVoiceOver(int number, float pause, float playDelay) {
  world().log().Info("Repeating Voice Over Reqeusted");
  rDelay.Stop();
  isRepeating = true;
  repeatDelay = pause;
  PlayVoiceOver(number, playDelay);
}

void VoiceOverManager::StopVoiceOver() {
  world().log().Info("Force Stopped Voice Over");
  if (!avatar->isPlaying) {
    // Between two repetitions: the stop ends the repetition too.
    if (isRepeating) {
      isRepeating = false;
      rDelay.Stop();
    }
    return;
  }
  isRepeating = false;
  rDelay.Stop();
  avatar->OnFinished.Remove(this, &VoiceOverManager::AvatarFinished);
  avatar->StopSound();
}

void VoiceOverManager::SetPosition(Ref<Node> target) {
  node().SetPositionAndRotation(target->position(), target->rotation());
}

void VoiceOverManager::AvatarFinished() {
  world().log().Info("Avatar reported Finished");
  avatar->OnFinished.Remove(this, &VoiceOverManager::AvatarFinished);
  if (!isRepeating)
    OnVoiceOverFinished.Raise(currentlyPlaying);
  else
    rDelay.Start(RepeatAfterDelay());
}

Routine VoiceOverManager::RepeatAfterDelay() {
  co_await WaitSeconds(repeatDelay);
  PlayRepeatingVoiceOver(currentlyPlaying, repeatDelay, 0);
}

// Turn and Done chain each other: the listener is put on for one number, and its report starts the
// next.
Routine VoiceOverTester::Turn(int number) {
  world().log().Info("Playing VO: " + std::to_string(number));
  co_await WaitSeconds(3);
  voManager->OnVoiceOverFinished.Add(this, &VoiceOverTester::Done);
  voManager->PlayVoiceOver(number, 0);
}

void VoiceOverTester::Done(int number) {
  world().log().Info("Vo Manager reports done");
  voManager->OnVoiceOverFinished.Remove(this, &VoiceOverTester::Done);
  Turn(number + 1);
}

}  // namespace mw

MW_REGISTER(mw::VoiceOverList)
MW_REGISTER(mw::VoiceOverAvatarScript)
MW_REGISTER(mw::VoiceOverManager)
MW_REGISTER(mw::VoiceOverTester)
