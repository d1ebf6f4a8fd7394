#pragma once
// The PPE check that opens every cement-plant sim: the trainee is brought to the PPE room, hears
// what to wear, and puts on every item of the kit by taking it and letting go of it; when the
// last is on the step closes with a final clip. Each sim's step (one line over this) names its
// warp point and reminder helper and how its opening differs.
#include "engine/physics/collider.h"
#include "sims/cement/cement_step.h"
#include "sims/cement/ppe_kit.h"
#include "sims/cement/reminder_pulse.h"

namespace mw {

template <class Sim>
class PPECheckStep : public CementStep<Sim> {
 public:
  MW_INTERNAL_STEPS(Intro, Outro)

  // How the opening runs after the teleport: a wait before the items are switched off and the
  // kit is listened to, and one after; and whether a second explanation follows the first.
  // A sim may also listen to the kit only once the items can be taken, remind after another
  // delay, leave a reminder that is playing to run on at the end, and wait longer before the
  // closing clip.
  struct Opening {
    int waitBeforeMs = 0;
    int waitAfterMs = 1000;
    bool secondExplanation = false;
    bool listenAfterClips = false;
    float reminderDelay = 5;
    bool stopVoiceAtEnd = true;
    double waitBeforeOutro = 1;
  };

  // Lets the kit's items be taken, or not.
  void SetPPEInteractions(bool v) {
    Sim* s = this->sim.tryGet();
    PPEKitManager* kit = s ? s->KitManager.tryGet() : nullptr;
    if (!kit) return;
    for (const Ref<PPEKitWearer>& item : kit->GetPPEKitWearers())
      if (PPEKitWearer* w = item.tryGet())
        if (auto* box = w->node().template GetComponent<CollisionBox>()) box->SetEnabled(v);
  }
  // Bound in the scene to each item's release: a chime for every item put on, the last too
  // (whose release has already ended the Intro).
  void OnPPEObjectUngrabbed() { this->PlayAudioAndWait(this->sounds().sfxChime, 0, true); }
  void PPEKitManager_OnPPEObjectsRemoved() {
    if (!this->Claim(Intro)) return;
    if (!opening().stopVoiceAtEnd) {
      this->log().Info("all ppe objects removed");
      PPEKitManager::OnPPEObjectsRemoved().Remove(this, &PPECheckStep::PPEKitManager_OnPPEObjectsRemoved);
      this->CompleteInternalStep();
      return;
    }
    this->CompleteInternalStep();
    this->log().Info("all ppe objects removed");
    if (AudioManager* a = this->audio()) {
      a->StopAudio(this->sounds().PPE_Explanation);
      a->StopAudio(this->sounds().PPE_Intro);
    }
    PPEKitManager::OnPPEObjectsRemoved().Remove(this, &PPECheckStep::PPEKitManager_OnPPEObjectsRemoved);
  }

 protected:
  virtual Node* WarpPoint() const = 0;
  virtual ReminderPulseHelper* Reminder() const = 0;
  virtual Opening opening() const { return {}; }

  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }

 private:
  Routine Run(int step) {
    const auto& sounds = this->sounds();
    if (step == Intro) {
      const Opening o = opening();
      this->TeleportPlayer(WarpPoint());
      co_await Wait(o.waitBeforeMs);
      SetPPEInteractions(false);
      if (!o.listenAfterClips)
        PPEKitManager::OnPPEObjectsRemoved().Add(this, &PPECheckStep::PPEKitManager_OnPPEObjectsRemoved);
      co_await Wait(o.waitAfterMs);
      co_await this->PlayAudioAndWait(sounds.PPE_Intro, 0, false);
      co_await this->PlayAudioAndWait(sounds.PPE_Explanation, 0, false);
      if (o.secondExplanation) co_await this->PlayAudioAndWait(sounds.PPE_Explanation2, 0, false);
      if (!this->In(Intro)) co_return;  // every item already on
      if (o.listenAfterClips) {
        if (ReminderPulseHelper* r = Reminder())
          r->BeginPPEReminder(this->sim.tryGet(), KitOf(), sounds.PPE_Reminder, o.reminderDelay);
        SetPPEInteractions(true);
        PPEKitManager::OnPPEObjectsRemoved().Add(this, &PPECheckStep::PPEKitManager_OnPPEObjectsRemoved);
        co_return;
      }
      SetPPEInteractions(true);
      if (ReminderPulseHelper* r = Reminder())
        r->BeginPPEReminder(this->sim.tryGet(), KitOf(), sounds.PPE_Reminder, o.reminderDelay);
    } else if (step == Outro) {
      if (ReminderPulseHelper* r = Reminder()) r->StopPPEPulsing();
      co_await this->WaitForSeconds(opening().waitBeforeOutro);
      co_await this->PlayAudioAndWait(sounds.PPE_Outro, 1, false);
      this->CompleteInternalStep();
    }
  }
  PPEKitManager* KitOf() const {
    Sim* s = this->sim.tryGet();
    return s ? s->KitManager.tryGet() : nullptr;
  }
};

}  // namespace mw
