#pragma once
// What every cement-plant sim and step is built from: the sound set's shared clips, the moves
// and waits a step composes (teleport, play a clip and wait it out, wait), and the guard that
// lets a handler bound in the scene finish an internal step once, and only while it waits.
//
//   class S1_Walk : public CementStep<Sim_Walk> {
//     Routine Run(int step) {
//       TeleportPlayer(sim->SpawnLocation.tryGet());
//       co_await PlayAudioAndWait(sounds().S1_Intro, 1, false);
//       CompleteInternalStep();
//     }
//   };
#include <cstdint>
#include <string>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "core/step_script.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/content/asset.h"
#include "engine/scene/routine.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/player_rig.h"

namespace mw {

// The clips every cement-plant sound set carries; each sim's set adds its own steps' clips.
class TessaroSoundData : public Asset {
  MW_TYPE(TessaroSoundData, Asset)
 public:
  Ref<AudioClip> sfxConfirmation, sfxError, sfxBuzzer, sfxChime;
  MW_FIELD(sfxConfirmation)
  MW_FIELD(sfxError)
  MW_FIELD(sfxBuzzer)
  MW_FIELD(sfxChime)
  Ref<AudioClip> PPE_Intro, PPE_Explanation, PPE_Explanation2, PPE_Reminder, PPE_Outro;
  MW_FIELD(PPE_Intro)
  MW_FIELD(PPE_Explanation)
  MW_FIELD(PPE_Explanation2)
  MW_FIELD(PPE_Reminder)
  MW_FIELD(PPE_Outro)
  Ref<AudioClip> Q_Intro, Q_Task, Q_Confirmation, Q_EndModule;
  MW_FIELD(Q_Intro)
  MW_FIELD(Q_Task)
  MW_FIELD(Q_Confirmation)
  MW_FIELD(Q_EndModule)
};

// Hands the actions bound to it on to the running step of a step manager, so that a shared
// room or prop can name a sim's step without naming the sim's object.
class StepRelay : public Component, public ActionRouter {
  MW_TYPE(StepRelay, Component)
 public:
  Ref<StepManager> steps;
  MW_FIELD(steps)
  Lifetime* RouteAction(const TypeInfo& type) override {
    StepManager* m = steps.tryGet();
    return m ? m->RouteAction(type) : nullptr;
  }
};

namespace cement {

// Shows the teleporter, moves the rig onto the target turned to its heading, and hides the
// teleporter again; the rotation setting is off afterwards. In a session, at the crew's spot of
// this participant (CrewSpot, interaction/player_spawner.h).
void TeleportPlayer(RigTeleporter* teleporter, Node* target);
// The same with the teleporter's own rotation setting, switched on for the jump with `turning`:
// the one move every cement teleport makes.
void Jump(RigTeleporter* teleporter, Node* target, bool turning);

// Seconds to wait for a clip: its length plus `extraSeconds`, rounded down to whole seconds,
// in milliseconds. A missing clip counts as silent.
int64_t ClipWaitMs(const AudioClip* clip, double extraSeconds);

// Plays the clip on the voice source, or on the effects source with `effects`, and gives the
// wait for it (ClipWaitMs).
WaitMs PlayAudioAndWait(AudioManager* audio, const Ref<AudioClip>& clip, double extraSeconds, bool effects);

// Plays a clip of a legacy animation player and gives its length plus `extraSeconds`, rounded
// down to whole seconds.
WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& name, double extraSeconds);

}  // namespace cement

// A cement-plant step over sim class T, which has `teleporter`, `sounds` (a TessaroSoundData)
// and the base's `audioManager`.
template <class T>
class CementStep : public StepScript<T> {
 public:
  void OnEnter() override {
    StepScript<T>::OnEnter();
    this->InitializeInternalSteps();
  }

 protected:
  RigTeleporter* teleporter() const {
    T* s = this->sim.tryGet();
    if (!s) return nullptr;
    if (!s->teleporter) s->teleporter = Ref<RigTeleporter>(LocalTeleporter(World::Current()));
    return s->teleporter.tryGet();
  }
  AudioManager* audio() const {
    T* s = this->sim.tryGet();
    return s ? s->audioManager.tryGet() : nullptr;
  }
  // The sim's sound set; an empty one when the sim has none.
  const auto& sounds() const {
    using Set = std::remove_cvref_t<decltype(*this->sim->sounds.tryGet())>;
    static const Set kNone;
    T* s = this->sim.tryGet();
    const Set* set = s ? s->sounds.tryGet() : nullptr;
    return set ? *set : kNone;
  }

  void TeleportPlayer(Node* target) const { cement::TeleportPlayer(teleporter(), target); }
  WaitMs PlayAudioAndWait(const Ref<AudioClip>& clip, double extraSeconds, bool effects) const {
    return cement::PlayAudioAndWait(audio(), clip, extraSeconds, effects);
  }
  static WaitMs WaitForSeconds(double delay) { return WaitSeconds(delay); }
  void PlaySFX(const Ref<AudioClip>& clip) const {
    if (AudioManager* a = audio()) a->PlaySFXAudio(clip);
  }

  // Whether the step stands in `internalStep` now.
  bool In(int internalStep) const {
    const InternalStepsHandler* h = this->internalStepHandler();
    return h && h->currentStep() == internalStep;
  }
  // For a handler that ends an internal step: true the first time only, and only while the step
  // stands in `internalStep` (each is entered once), so a second event, or one that comes in
  // another internal step, does nothing.
  bool Claim(int internalStep) {
    if (!In(internalStep) || internalStep < 0 || internalStep >= 64) return false;
    const uint64_t bit = uint64_t{1} << internalStep;
    if (claimed_ & bit) return false;
    claimed_ |= bit;
    return true;
  }

 private:
  uint64_t claimed_ = 0;
};

}  // namespace mw
