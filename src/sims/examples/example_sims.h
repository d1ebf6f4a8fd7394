#pragma once
// Small sims that show how the step engine is used: a three-step assembly training (a CPU and a
// RAM module on a motherboard), a sim that exercises internal steps and a step that ends itself,
// and the empty starting points for a new sim and its steps.
#include <string>

#include "core/object_highlighter.h"
#include "core/sim_script.h"
#include "core/step_script.h"
#include "engine/audio/audio.h"
#include "engine/content/asset.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/base_interactable.h"
#include "multiplayer/interaction_sync.h"

namespace mw {

class PCBuilderSoundData : public Asset {
  MW_TYPE(PCBuilderSoundData, Asset)
 public:
  Ref<AudioClip> FirstWeWill, GoodJobTheCPU, GoodJobTheRam, HeyThereWelcome, NextWeWill, PickupTheRam, PlaceItOn;
  MW_FIELD(FirstWeWill)
  MW_FIELD(GoodJobTheCPU)
  MW_FIELD(GoodJobTheRam)
  MW_FIELD(HeyThereWelcome)
  MW_FIELD(NextWeWill)
  MW_FIELD(PickupTheRam)
  MW_FIELD(PlaceItOn)
};

class ExampleProjectSimScript : public SimScript {
  MW_TYPE(ExampleProjectSimScript, SimScript)
 public:
  Ref<BaseInteractable> MotherBoard;
  MW_FIELD(MotherBoard)
  Ref<SnapZoneSync> CPUSlot;
  MW_FIELD(CPUSlot)
  Ref<SnapZoneSync> RAMSlot;
  MW_FIELD(RAMSlot)
  Ref<InteractableEventSync> CPU;
  MW_FIELD(CPU)
  Ref<InteractableEventSync> RAM;
  MW_FIELD(RAM)
  Ref<InteractableEventSync> SimStartGameobject;
  MW_FIELD(SimStartGameobject)
  Ref<Node> TrainerPosition;
  MW_FIELD(TrainerPosition)
  Ref<Node> TraineePosition;
  MW_FIELD(TraineePosition)
  Ref<PCBuilderSoundData> sounds;
  MW_FIELD(sounds)
  Ref<RigTeleporter> teleporter;
  Ref<Node> CPUSlotHighlightMesh;
  MW_FIELD(CPUSlotHighlightMesh)
  Ref<Node> RAMSlotHighlightMesh;
  MW_FIELD(RAMSlotHighlightMesh)
  Ref<ObjectHighlighter> RAMHighlighter;
  MW_FIELD(RAMHighlighter)
  Ref<ObjectHighlighter> CPUHighlighter;
  MW_FIELD(CPUHighlighter)

 protected:
  void OnCreate() override;
  void OnStart() override {}  // the base's hiding does not happen
};

// Moves the rig to a target with the sim's teleporter, shown for the jump only.
void TeleportWith(RigTeleporter* teleporter, Node* target);

class ExampleStepOne : public StepScript<ExampleProjectSimScript> {
  MW_TYPE(ExampleStepOne, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void Teleporter(Node* target);
  void onSimStart(Ref<Interactor> by);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Welcome();
};

class ExampleStepTwo : public StepScript<ExampleProjectSimScript> {
  MW_TYPE(ExampleStepTwo, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCPU, SnapCPU, Outro)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  void OnCPUGrabbed(Ref<Interactor> by);
  void OnCPUSnapped(Ref<Node> part);
};

class ExampleStepThree : public StepScript<ExampleProjectSimScript> {
  MW_TYPE(ExampleStepThree, StepScriptBase)
  MW_INTERNAL_STEPS(GrabRAM, SnapRAM, Outro)
 public:
  void OnEnter() override;
  void Teleporter(Node* target);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  void OnRAMGrabbed(Ref<Interactor> by);
  void OnRAMSnapped(Ref<Node> part);
};

// A sim with nothing of its own, and two steps that try out internal steps.
class DemoSim : public SimScript {
  MW_TYPE(DemoSim, SimScript)
};

class Step1 : public StepScript<DemoSim> {
  MW_TYPE(Step1, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne, InternalStepTwo)
 public:
  void OnEnter() override;
  void OnExit() override;
  // Walks `object` along x a tenth at a time until it reaches 5, then ends the step.
  Routine MoveAlong(Ref<Node> object);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

class Step2 : public StepScript<DemoSim> {
  MW_TYPE(Step2, StepScriptBase)
 public:
  void OnEnter() override;
  void OnExit() override;
  Routine MoveAlong(Ref<Node> object);  // along y

 private:
  Routine EndLater();
};

// The starting point of a new module and its steps.
class Sim_NewModule : public SimScript {
  MW_TYPE(Sim_NewModule, SimScript)
 protected:
  void OnStart() override {}
};

class S1_Step1 : public StepScript<Sim_NewModule> {
  MW_TYPE(S1_Step1, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

class S2_Step2 : public StepScript<Sim_NewModule> {
  MW_TYPE(S2_Step2, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run();
};

// Empty starting points: a sim with one object field, a component, an asset, a sim manager.
class NewSim : public SimScript {
  MW_TYPE(NewSim, SimScript)
 public:
  Ref<Node> GO;
  MW_FIELD(GO)
};
class NewBehaviourScript : public Component {
  MW_TYPE(NewBehaviourScript, Component)
};
class MyScriptableObjectClass : public Asset {
  MW_TYPE(MyScriptableObjectClass, Asset)
};
class SimManager : public Component {
  MW_TYPE(SimManager, Component)
 public:
  struct ModuleClass {
    std::string Name = "Modul1";
    ModuleClass() = default;
    explicit ModuleClass(std::string name) : Name(std::move(name)) {}
    void Init(const std::string& name) { Name = name; }
  };
};

}  // namespace mw
