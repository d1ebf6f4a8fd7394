/*
 * Runs the delayed reminders as routines: wait, play the clip, wait out its length, start the
 * pulse. Each Begin call stores its arguments and binds a routine to a lifetime, which the
 * matching Stop call destroys. Both kinds of reminder share the clip, the delay and hasStopped, so
 * the latest Begin decides which clip a routine still waiting will play.
 */
#include "sims/cement/reminder_pulse.h"

#include "core/audio_manager.h"
#include "sims/cement/ppe_kit.h"

namespace mw {

void ReminderPulseHelper::BeginObjectReminder(SimScript* sim, PPEKitManager* kit, Ref<AudioClip> c,
                                              Ref<ObjectHighlighter> h, float delay) {
  sim_ = Ref<SimScript>(sim);
  kit_ = Ref<PPEKitManager>(kit);
  clip = std::move(c);
  highlighter = std::move(h);
  delayInSeconds = delay;
  hasStopped = false;
  // StopPulsing drops the lifetime, so the next reminder needs a new one. Without a stop in
  // between, a second call adds a routine beside the first.
  if (!objectRoutines_) objectRoutines_ = std::make_unique<Lifetime>();
  PulseObject().BindTo(*objectRoutines_);
}

void ReminderPulseHelper::BeginPPEReminder(SimScript* sim, PPEKitManager* kit, Ref<AudioClip> c, float delay) {
  sim_ = Ref<SimScript>(sim);
  kit_ = Ref<PPEKitManager>(kit);
  clip = std::move(c);
  delayInSeconds = delay;
  hasStopped = false;
  if (!ppeRoutines_) ppeRoutines_ = std::make_unique<Lifetime>();
  PulsePPEObjects().BindTo(*ppeRoutines_);
}

void ReminderPulseHelper::StopPulsing() {
  hasStopped = true;
  objectRoutines_.reset();
  if (stopsVoice_)
    if (SimScript* s = sim_.tryGet())
      if (AudioManager* a = s->audioManager.tryGet()) a->StopAudio(clip);
  if (ObjectHighlighter* h = highlighter.tryGet()) h->StopPulse();
}

void ReminderPulseHelper::StopPPEPulsing() {
  // The voice is left to play on here, whatever stopsVoice_ says; only StopPulsing may silence it.
  hasStopped = true;
  ppeRoutines_.reset();
  if (PPEKitManager* kit = kit_.tryGet())
    for (const Ref<PPEKitWearer>& item : kit->GetPPEKitWearers())
      if (PPEKitWearer* w = item.tryGet())
        if (ObjectHighlighter* h = w->Highlighter.tryGet()) h->StopPulse();
}

void ReminderPulseHelper::PlayClip() {
  if (SimScript* s = sim_.tryGet())
    if (AudioManager* a = s->audioManager.tryGet()) a->PlayAudio(clip);
}

Routine ReminderPulseHelper::PulseObject() {
  co_await WaitSeconds(delayInSeconds);
  if (hasStopped) co_return;
  PlayClip();
  // With a delay of 15 and a clip of 4 seconds the pulse starts after about 19 seconds; without a
  // clip it starts right after the delay.
  co_await WaitSeconds(clip ? clip->length() : 0.0);
  if (hasStopped) co_return;
  if (ObjectHighlighter* h = highlighter.tryGet()) h->StartPulse(-1, 1);
}

Routine ReminderPulseHelper::PulsePPEObjects() {
  co_await WaitSeconds(delayInSeconds);
  if (hasStopped) co_return;
  PlayClip();
  co_await WaitSeconds(clip ? clip->length() : 0.0);
  if (hasStopped) co_return;
  if (PPEKitManager* kit = kit_.tryGet())
    for (const Ref<PPEKitWearer>& item : kit->GetPPEKitWearers())
      if (PPEKitWearer* w = item.tryGet())
        if (ObjectHighlighter* h = w->Highlighter.tryGet()) h->StartPulse(-1, 1);
}

}  // namespace mw

MW_REGISTER(mw::ReminderPulseHelper)
