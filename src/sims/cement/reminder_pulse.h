#pragma once
// The cement-plant reminder: while a step waits for the trainee it reminds once. After a delay
// it plays a reminder clip on the voice source and, when the clip has ended, makes the object to
// use pulse (or every PPE item) until the step stops it. Each sim has its own copy, typed to the
// sim (ReminderPulse<Sim>); the copies differ only in whether a stop also silences the voice.
#include <memory>

#include "core/object_highlighter.h"
#include "core/sim_script.h"
#include "engine/audio/audio.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace mw {

class PPEKitManager;

class ReminderPulseHelper : public Component {
  MW_TYPE(ReminderPulseHelper, Component)
 public:
  // Stops every pending object reminder and, where the copy does so, the voice source, then the
  // stored highlighter's pulse.
  void StopPulsing();
  // Stops every pending PPE reminder and the pulse of every kit item, worn or not.
  void StopPPEPulsing();

  // What StartPulsing and StartPPEPulsing of every copy do, given the sim's kit.
  void BeginObjectReminder(SimScript* sim, PPEKitManager* kit, Ref<AudioClip> clip, Ref<ObjectHighlighter> highlighter,
                           float delay);
  void BeginPPEReminder(SimScript* sim, PPEKitManager* kit, Ref<AudioClip> clip, float delay);

  bool hasStopped = false;
  float delayInSeconds = 0;

 protected:
  explicit ReminderPulseHelper(bool stopsVoice = true) : stopsVoice_(stopsVoice) {}

  Ref<SimScript> sim_;
  Ref<PPEKitManager> kit_;
  Ref<AudioClip> clip;
  Ref<ObjectHighlighter> highlighter;

 private:
  Routine PulseObject();
  Routine PulsePPEObjects();
  void PlayClip();

  const bool stopsVoice_;
  std::unique_ptr<Lifetime> objectRoutines_, ppeRoutines_;
};

// One sim's copy: StartPulsing and StartPPEPulsing take that sim, whose `KitManager` holds the kit.
template <class Sim, bool StopsVoice = true>
class ReminderPulse : public ReminderPulseHelper {
 public:
  ReminderPulse() : ReminderPulseHelper(StopsVoice) {}
  void StartPulsing(Sim* sim, Ref<AudioClip> clip, Ref<ObjectHighlighter> highlighter, float delayInSeconds) {
    BeginObjectReminder(sim, KitOf(sim), std::move(clip), std::move(highlighter), delayInSeconds);
  }
  void StartPPEPulsing(Sim* sim, Ref<AudioClip> clip, float delayInSeconds) {
    BeginPPEReminder(sim, KitOf(sim), std::move(clip), delayInSeconds);
  }

 private:
  static PPEKitManager* KitOf(Sim* sim) { return sim ? sim->KitManager.tryGet() : nullptr; }
};

}  // namespace mw
