#pragma once
// The sim: one per sim scene, on the sim's object beside its SharedObjectView. It offers its
// steps the sim events, the audio service and show/hide operations, and starts the sim on
// every device of a session.
#include <vector>

#include "core/audio_manager.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/node.h"

namespace mw {

class AudioManager;
class RayPointer;
class SharedObjectView;

class SimScript : public Component {
  MW_TYPE(SimScript, Component)
  Event<> SimStarted;
  Event<int> OnSimStepComplete;
  Event<> SimCompleted;

  Ref<AudioManager> audioManager;
  MW_FIELD(audioManager)

  void StartSim();
  MW_ACTION(StartSim)
  virtual void Init() {}

  void ShowObject(Ref<Node> obj);
  MW_ACTION(ShowObject)
  void HideObject(Ref<Node> obj);
  MW_ACTION(HideObject)
  void HideObjects(const std::vector<Ref<Node>>& objs);

  void EnableRightStraightPointer(bool on);
  MW_ACTION(EnableRightStraightPointer)
  void EnableLeftStraightPointer(bool on);
  MW_ACTION(EnableLeftStraightPointer)
  void EnableBothStraightPointers(bool on);
  MW_ACTION(EnableBothStraightPointers)
  void EnableRightCurvedPointer(bool on);
  MW_ACTION(EnableRightCurvedPointer)
  void EnableLeftCurvedtPointer(bool on);
  MW_ACTION(EnableLeftCurvedtPointer)
  void EnableBothCurvedPointers(bool on);
  MW_ACTION(EnableBothCurvedPointers)

  SharedObjectView* sharedObjectView() const;

 protected:
  virtual void StartSimRPC();
  MW_REMOTE(StartSimRPC)
  void OnCreate() override;
  void OnStart() override { HideAll(); }
  virtual void HideAll() {}
  virtual void CompleteSimulation();

  Ref<RayPointer> _rightStraightPointer, _leftStraightPointer, _rightCurvedPointer, _leftCurvedPointer;

 private:
  static void SetPointer(const Ref<RayPointer>& p, bool on);
  Ref<SharedObjectView> sharedObjectView_;
};

// The start control's target: starts the sim, in a session only from the trainer's device.
class StartSim : public Component {
  MW_TYPE(StartSim, Component)
  Ref<SimScript> _sim;
  MW_FIELD(_sim)

  void OnSimStart();
  MW_ACTION(OnSimStart)
};

}  // namespace mw
