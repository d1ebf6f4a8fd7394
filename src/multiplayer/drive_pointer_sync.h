#pragma once
// Mirroring of a drive's value events, a pointer's events and a blend-shape run's end, in the way
// of interaction_sync.h: raised here, then sent to the other devices of a session, whose copies
// only raise them again.
#include <array>
#include <cstdint>

#include "engine/content/types.h"
#include "engine/net/mirrored_event.h"
#include "engine/net/remote_call.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/toolkit/ray_pointer.h"

namespace mw {

class Drive;
class BlendShapeSet;

class RotaryDriveSync : public Component {
  MW_TYPE(RotaryDriveSync, Component)
 public:
  Ref<Drive> rotaryDrive;  // the drive of the same object
  // Per event: whether this device's drive raises and sends it (what arrives is raised anyway).
  bool isValueChangedActive = true;
  MW_FIELD(isValueChangedActive)
  MirroredEvent<float> ValueChanged;
  MW_FIELD(ValueChanged)
  bool isStepValueChangedActive = true;
  MW_FIELD(isStepValueChangedActive)
  MirroredEvent<float> StepValueChanged;
  MW_FIELD(StepValueChanged)
  bool isNormalizedValueChangedActive = true;
  MW_FIELD(isNormalizedValueChangedActive)
  MirroredEvent<float> NormalizedValueChanged;
  MW_FIELD(NormalizedValueChanged)
  bool isInitialTargetReachedActive = true;
  MW_FIELD(isInitialTargetReachedActive)
  MirroredEvent<float> InitialTargetReached;
  MW_FIELD(InitialTargetReached)
  bool isTargetValueReachedActive = true;
  MW_FIELD(isTargetValueReachedActive)
  MirroredEvent<float> TargetValueReached;
  MW_FIELD(TargetValueReached)
  bool isStartedMovingActive = true;
  MW_FIELD(isStartedMovingActive)
  MirroredEvent<float> StartedMoving;
  MW_FIELD(StartedMoving)
  bool isStoppedMovingActive = true;
  MW_FIELD(isStoppedMovingActive)
  MirroredEvent<float> StoppedMoving;
  MW_FIELD(StoppedMoving)

  void OnValueChangedRPC(const RemoteArgs& a) { ValueChanged.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0)); }
  MW_REMOTE(OnValueChangedRPC)
  void OnStepValueChangedRPC(const RemoteArgs& a) {
    StepValueChanged.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0));
  }
  MW_REMOTE(OnStepValueChangedRPC)
  void OnNormalizedValueChangedRPC(const RemoteArgs& a) {
    NormalizedValueChanged.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0));
  }
  MW_REMOTE(OnNormalizedValueChangedRPC)
  void OnInitialTargetReachedRPC(const RemoteArgs& a) {
    InitialTargetReached.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0));
  }
  MW_REMOTE(OnInitialTargetReachedRPC)
  void OnTargetValueReachedRPC(const RemoteArgs& a) {
    TargetValueReached.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0));
  }
  MW_REMOTE(OnTargetValueReachedRPC)
  void OnStartedMovingRPC(const RemoteArgs& a) { StartedMoving.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0)); }
  MW_REMOTE(OnStartedMovingRPC)
  void OnStoppedMovingRPC(const RemoteArgs& a) { StoppedMoving.RaiseFromPeer(PeerMark::From(a.values, 1), a.Float(0)); }
  MW_REMOTE(OnStoppedMovingRPC)

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Kind {
    SceneEvent<float> Drive::* source;
    bool RotaryDriveSync::* active;
    MirroredEvent<float> RotaryDriveSync::* event;
    const char* call;
  };
  static const std::array<Kind, 7> kKinds;
};

// A pointer record crosses as [hit object's view id (0: none or unshared), point x y z,
// normal x y z, distance]; the receiver finds its own copy of the hit object by that id.
net::Values PointerRecordToWire(const PointerHitData& d);
PointerHitData PointerRecordFromWire(World& w, const RemoteArgs& a);

class PointerEventSync : public Component {
  MW_TYPE(PointerEventSync, Component)
 public:
  Ref<RayPointer> pointer;  // the pointer of the same object
  MirroredEvent<PointerHitData> Activated;
  MW_FIELD(Activated)
  MirroredEvent<PointerHitData> Deactivated;
  MW_FIELD(Deactivated)
  MirroredEvent<PointerHitData> Entered;
  MW_FIELD(Entered)
  MirroredEvent<PointerHitData> Exited;
  MW_FIELD(Exited)
  SceneEvent<PointerHitData> HoverChanged;  // for listeners; the pointer's hover is not mirrored
  MW_FIELD(HoverChanged)
  MirroredEvent<PointerHitData> Selected;
  MW_FIELD(Selected)

  void OnActivatedRPC(const RemoteArgs& a) { FromPeer(Activated, a); }
  MW_REMOTE(OnActivatedRPC)
  void OnDeactivatedRPC(const RemoteArgs& a) { FromPeer(Deactivated, a); }
  MW_REMOTE(OnDeactivatedRPC)
  void OnEnteredRPC(const RemoteArgs& a) { FromPeer(Entered, a); }
  MW_REMOTE(OnEnteredRPC)
  void OnExitedRPC(const RemoteArgs& a) { FromPeer(Exited, a); }
  MW_REMOTE(OnExitedRPC)
  void OnSelectedRPC(const RemoteArgs& a) { FromPeer(Selected, a); }
  MW_REMOTE(OnSelectedRPC)

  // Mirrors another pointer's events from now on (a rig's pointer that comes after the scene):
  // the one it followed is let go of. Null: none.
  void Follow(RayPointer* p);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Local(MirroredEvent<PointerHitData>& e, const char* call, const PointerHitData& d);
  void FromPeer(MirroredEvent<PointerHitData>& e, const RemoteArgs& a);
};

// One-shot blend-shape runs: forwards from 100 to 0 or backwards from 0 to 100 at 100 a second.
// `blendAnim` is raised at the end of each run, and on the other devices of a session by the
// run's call; they do not animate anything themselves. The call names the run by its place among
// the runs begun in the sender's internal step: a device that has begun another run since in the
// same internal step (the sender's end is of an earlier one, come late) does not raise it, so that
// what waits for the end of the run it began last is not ended by the end of another.
class BlendShapes : public Component {
  MW_TYPE(BlendShapes, Component)
 public:
  MirroredEvent<> blendAnim;

  void CallCoroutine(Ref<BlendShapeSet> renderer, int32_t Index) { ResetBlendshapes(renderer, Index); }
  void CallReverseCoroutine(Ref<BlendShapeSet> renderer, int32_t Index) { ResetBlendshapesReverse(renderer, Index); }
  Routine ResetBlendshapes(Ref<BlendShapeSet> renderer, int32_t Index);
  Routine ResetBlendshapesReverse(Ref<BlendShapeSet> renderer, int32_t Index);

  // The run's place in its internal step, then the sender's step mark.
  void blendAnimRPC(const RemoteArgs& a);
  MW_REMOTE(blendAnimRPC)

 protected:
  // Each device runs its own animations and hears their ends itself: a peer's end that finds no
  // listener here is not kept.
  void OnCreate() override {
    blendAnim.SetOwner(this);
    blendAnim.SetKeepsEarly(false);
  }

 private:
  // A run begun: its place among the runs of the internal step this device is in.
  int32_t Begin();
  void Finished(int32_t run);
  StepMark runsIn_;
  int32_t runs_ = 0;
};

}  // namespace mw
