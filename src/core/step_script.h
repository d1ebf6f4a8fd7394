#pragma once
// Steps: one object per step per sim run, created by the step manager from its class name.
//
//   class LoosenBolts : public StepScript<ReactorSim> {
//     MW_TYPE(LoosenBolts, StepScriptBase)
//     MW_INTERNAL_STEPS(Intro, Loosen, Outro)
//     void OnEnter() override { StepScript::OnEnter(); InitializeInternalSteps(); }
//     void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override { Run(a.EnteredStepIndex); }
//     Routine Run(int step);  // switch (step) { case Intro: ... co_await ...; Complete(); }
//   };
//
// A step's routines, listeners and tweens are bound to the step and end with its sim.
#include <memory>
#include <vector>

#include "core/internal_steps.h"
#include "core/sim_script.h"
#include "engine/content/types.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace mw {

class StepScriptBase : public Lifetime {
  MW_TYPE(StepScriptBase, void)
  ~StepScriptBase() override;

  int stepindex = 0;
  Event<> StepCompleted;

  virtual void Init(SimScript* sim, int id);
  virtual void StartStep();
  virtual void EndStep();
  virtual void OnEnter() {}
  virtual void OnExit();
  virtual void Update() {}

  InternalStepsHandler* internalStepHandler() const { return _internalStepHandler.get(); }
  // Ends with the sim the step was given.
  const Token* scopeToken() const override { return simToken_ ? &simToken_ : nullptr; }

 protected:
  virtual void OnInternalStepEnter(InternalStepsHandler& sender, const EnterStepArgs& args) {}
  virtual void OnInternalStepComplete(InternalStepsHandler& sender, const CompleteStepArgs& args) {}
  // The values of the step's InternalStep enumeration (MW_INTERNAL_STEPS declares it).
  virtual std::vector<int> InternalStepValues() const { return {-1}; }
  void InitializeInternalSteps() { _internalStepHandler->Initialize(InternalStepValues()); }
  void CompleteInternalStep() { _internalStepHandler->CompleteInternalStep(); }
  // The world the step runs in (the sim's).
  World& world() const { return world_ ? *world_ : World::Current(); }
  Log& log() const { return world().log(); }

  std::unique_ptr<InternalStepsHandler> _internalStepHandler;

 private:
  // Subscription shims: the events pass the sender and args to the virtual hooks.
  void EnterHook(InternalStepsHandler& s, const EnterStepArgs& a);
  void CompleteHook(InternalStepsHandler& s, const CompleteStepArgs& a) { OnInternalStepComplete(s, a); }
  void EndHook() { EndStep(); }
  Token simToken_;
  World* world_ = nullptr;
};

// A step of sim class T: `sim` is the concrete sim.
template <class T>
class StepScript : public StepScriptBase {
 public:
  void Init(SimScript* s, int id) override {
    StepScriptBase::Init(s, id);
    T* t = dynamic_cast<T*>(s);
    if (s && !t) {
      log().Error(fmt::format("invalid type: step {} needs a sim of type {}, not {}",
                              typeInfo() ? typeInfo()->name : "?", T::kTypeName,
                              s->typeInfo() ? s->typeInfo()->name : "?"));
      return;
    }
    sim = Ref<T>(t);
  }

 protected:
  Ref<T> sim;
};

}  // namespace mw

// Declares the step's InternalStep enumeration: None = -1, then the named steps from 0.
#define MW_INTERNAL_STEPS(...)                                            \
 public:                                                                  \
  enum InternalStep : int { None = -1, __VA_ARGS__, kInternalStepCount }; \
                                                                          \
 protected:                                                               \
  std::vector<int> InternalStepValues() const override {                  \
    std::vector<int> v{None};                                             \
    for (int i = 0; i < kInternalStepCount; ++i) v.push_back(i);          \
    return v;                                                             \
  }                                                                       \
                                                                          \
 public:
