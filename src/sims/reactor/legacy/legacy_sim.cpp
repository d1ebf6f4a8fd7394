#include "sims/reactor/legacy/legacy_sim.h"

#include "engine/physics/physics.h"
#include "interaction/player_rig.h"

namespace mw {

using namespace reactor;

void VandryReactor_Sim::OnStart() {
  ReactorModuleSim::OnStart();
  BindRig();
  if (SwitchAction* a = activateRay.tryGet()) {
    a->ValueChanged.Add(this, &VandryReactor_Sim::ShowRay);
    ShowRay(a->isActivated());
  }
}

RayPointer* VandryReactor_Sim::BindRig() {
  if (!playerRig) TakeRig();
  PlayerRig* rig = playerRig.tryGet();
  RayPointer* ray = rig ? rig->rightStraightPointer() : nullptr;
  if (PointerEventSync* p = straightPointer.tryGet(); p && ray && p->pointer.tryGet() != ray) p->Follow(ray);
  // The board listens to this device's own pointer (it wakes when first shown, after this).
  if (UI_Handler* board = Vesk_Tray_UI_Next.tryGet(); board && ray && !board->straightPointer)
    board->straightPointer = Ref<RayPointer>(ray);
  return ray;
}

void VandryReactor_Sim::ShowRay(bool on) {
  // The rig may have come after the scene started.
  if (RayPointer* ray = BindRig()) ray->node().SetActive(on);
}

void Start::OnEnter() { InitializeInternalSteps(); }

void Start::OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) {
  if (a.EnteredStepIndex != InternalStepOne) return;
  VandryReactor_Sim& s = *sim;
  // No wait before the start button listens: in solo play the next step has begun by then.
  reactor::StartStep(*this, s,
                     {.menu = s.SafetyGuidelineMenu.tryGet(),
                      .menuPose = s.MenuPositionOne.tryGet(),
                      .soloSpot = s.BB_TraineePos1.tryGet(),
                      .trainerSpot = s.TrainerLobbySpawnTansform.tryGet(),
                      .traineeSpots = &s.SpawnPointsForLobby,
                      .startButton = s.StartButtonForTrainer.tryGet(),
                      .persistentMenu = s.PersistentMenu.tryGet(),
                      .waitMs = 0,
                      .positionOnly = true});
}

void LegacyTour::Chime() { Effect(*sim, sim->shared().BB_Chime); }

void LegacyTour::Ray(bool on) {
  if (SwitchAction* r = sim->activateRay.tryGet()) r->Receive(on);
}

void LegacyTour::Remind(const Ref<AudioClip>& clip, float start) {
  StartReminder(*sim, clip, start, ReminderEvery(clip));
}

bool PutsGlowOut(VandryReactor_Sim& s, bool accepted) {
  return accepted || !s.straightPointer->Selected.raisingMirrored();
}

Routine PutAwayCloth(StepScriptBase& step, VandryReactor_Sim& sim) {
  Hide(sim.ClothInteractionUIFill);
  co_await Wait(1000);
  ReleaseFromHand(sim.cloth.tryGet());
  // Let go of, it is carried no more: it rests wherever it is shown next (a cloth left falling
  // would drop through the work, come back to its tray and be taken before it is asked for).
  if (Node* c = sim.ClothObj.tryGet())
    if (Body* b = c->GetComponentInChildren<Body>()) {
      b->SetVelocity(Vec3(0));
      b->SetAngularVelocity(Vec3(0));
      b->SetKinematic(true);
    }
  co_await Wait(1000);
  Hide(sim.ClothObj);
}

void Start::OnStartPressed() { reactor::StartPressed(*this, sim->StartButtonForTrainer.tryGet()); }

void Start::OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) {
  if (a.CompletedStepIndex == InternalStepOne)
    StartCompleted(sim->StartButtonForTrainer.tryGet(), sim->PersistentMenu.tryGet());
}

}  // namespace mw

MW_REGISTER(mw::VandryReactor_Sim)
MW_REGISTER(mw::Bathtub_Vesk_Tray_Sim)
MW_REGISTER(mw::Start)
