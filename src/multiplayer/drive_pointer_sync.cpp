/*
 * Passes the events of drives, pointers and blend shape runs on to the other devices in a session.
 * A local event is first raised here through a mirrored event, which returns a mark, and that mark
 * travels with the remote call. The handlers for pointers and blend shapes read the mark back and
 * raise the same event as a peer's. Number and order of the values sent are a contract between
 * both ends, since the mark is looked for after them.
 */
#include "multiplayer/drive_pointer_sync.h"

#include "engine/animation/blend_shapes.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/drive.h"
#include "multiplayer/interaction_sync.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

// ---- RotaryDriveSync ----

const std::array<RotaryDriveSync::Kind, 7> RotaryDriveSync::kKinds{{
    {&Drive::ValueChanged, &RotaryDriveSync::isValueChangedActive, &RotaryDriveSync::ValueChanged, "OnValueChangedRPC"},
    {&Drive::StepValueChanged, &RotaryDriveSync::isStepValueChangedActive, &RotaryDriveSync::StepValueChanged,
     "OnStepValueChangedRPC"},
    {&Drive::NormalizedValueChanged, &RotaryDriveSync::isNormalizedValueChangedActive,
     &RotaryDriveSync::NormalizedValueChanged, "OnNormalizedValueChangedRPC"},
    {&Drive::InitialTargetReached, &RotaryDriveSync::isInitialTargetReachedActive,
     &RotaryDriveSync::InitialTargetReached, "OnInitialTargetReachedRPC"},
    {&Drive::TargetValueReached, &RotaryDriveSync::isTargetValueReachedActive, &RotaryDriveSync::TargetValueReached,
     "OnTargetValueReachedRPC"},
    {&Drive::StartedMoving, &RotaryDriveSync::isStartedMovingActive, &RotaryDriveSync::StartedMoving,
     "OnStartedMovingRPC"},
    {&Drive::StoppedMoving, &RotaryDriveSync::isStoppedMovingActive, &RotaryDriveSync::StoppedMoving,
     "OnStoppedMovingRPC"},
}};

void RotaryDriveSync::OnCreate() {
  // Done before the drive is looked up, so the events have their owner even on an object without a
  // drive.
  for (auto& k : kKinds) (this->*k.event).SetOwner(this);
  rotaryDrive = GetComponent<Drive>();
  Drive* d = rotaryDrive.tryGet();
  if (!d) return;
  // The handler keeps a reference to `k`, which holds because the table is static and outlives
  // every subscription.
  for (const Kind& k : kKinds)
    (d->*k.source).Add(this, [this, &k](float v) {
      // Read at each raise, so a kind can be switched while running; one switched off neither
      // raises its event here nor reaches the peers.
      if (!(this->*k.active)) return;
      const PeerMark mark = (this->*k.event).RaiseOwn(v);
      if (InSession()) SendMarked(GetComponent<SharedObjectView>(), k.call, net::Values{v}, mark);
    });
}

void RotaryDriveSync::OnDestroy() {
  if (Drive* d = rotaryDrive.tryGet())
    for (const Kind& k : kKinds) (d->*k.source).RemoveAll(this);
}

// ---- PointerEventSync ----

net::Values PointerRecordToWire(const PointerHitData& d) {
  // Eight values: the target's view id, three for the point, three for the normal and the
  // distance. PointerRecordFromWire reads them by position, and FromPeer looks for the mark at
  // index 8, so a value added here must be added in both.
  return {ViewIdOf(d.target.tryGet()), d.point.x, d.point.y, d.point.z, d.normal.x, d.normal.y, d.normal.z, d.distance};
}

PointerHitData PointerRecordFromWire(World& w, const RemoteArgs& a) {
  PointerHitData d;
  // When the id matches no shared object here, target and collider stay empty, while point, normal
  // and distance are still filled in.
  if (Node* n = FindSharedObject(w, a.Int(0))) {
    d.target = n;
    d.collider = n->GetComponent<Collider>();
  }
  d.point = {a.Float(1), a.Float(2), a.Float(3)};
  d.normal = {a.Float(4), a.Float(5), a.Float(6)};
  d.distance = a.Float(7);
  return d;
}

void PointerEventSync::OnCreate() {
  for (auto* e : {&Activated, &Deactivated, &Entered, &Exited, &Selected}) e->SetOwner(this);
  Follow(GetComponent<RayPointer>());
}

// Lets go of the former pointer before taking the new one, so following the same pointer twice
// does not double the events. Null only lets go, which is how OnDestroy uses it.
void PointerEventSync::Follow(RayPointer* p) {
  if (RayPointer* was = pointer.tryGet()) {
    was->Activated.RemoveAll(this);
    was->Deactivated.RemoveAll(this);
    was->Entered.RemoveAll(this);
    was->Exited.RemoveAll(this);
    was->Selected.RemoveAll(this);
  }
  pointer = Ref<RayPointer>(p);
  if (!p) return;
  p->Activated.Add(this, [this](PointerHitData d) { Local(Activated, "OnActivatedRPC", d); });
  p->Deactivated.Add(this, [this](PointerHitData d) { Local(Deactivated, "OnDeactivatedRPC", d); });
  p->Entered.Add(this, [this](PointerHitData d) { Local(Entered, "OnEnteredRPC", d); });
  p->Exited.Add(this, [this](PointerHitData d) { Local(Exited, "OnExitedRPC", d); });
  p->Selected.Add(this, [this](PointerHitData d) { Local(Selected, "OnSelectedRPC", d); });
}

void PointerEventSync::OnDestroy() { Follow(nullptr); }

void PointerEventSync::Local(MirroredEvent<PointerHitData>& e, const char* call, const PointerHitData& d) {
  // Raised before sending, because the call carries the mark this returns.
  const PeerMark mark = e.RaiseOwn(d);
  if (InSession()) SendMarked(GetComponent<SharedObjectView>(), call, PointerRecordToWire(d), mark);
}

void PointerEventSync::FromPeer(MirroredEvent<PointerHitData>& e, const RemoteArgs& a) {
  e.RaiseFromPeer(PeerMark::From(a.values, 8), PointerRecordFromWire(world(), a));
}

// ---- BlendShapes ----

int32_t BlendShapes::Begin() {
  // Numbers the runs begun within one step, starting again at 1 in a new step. Two runs begun in
  // the same step get 1 and 2, and runs_ stays at 2, the latest.
  const StepMark now = StepNow(world());
  if (!(now == runsIn_)) runsIn_ = now, runs_ = 0;
  return ++runs_;
}

// Fades the weight from 100 to 0 in about a second: at 0.02 s a frame it drops by 2. The first
// wait keeps the full weight for one frame. The reference is taken by value because the routine
// goes on after its caller has returned.
Routine BlendShapes::ResetBlendshapes(Ref<BlendShapeSet> renderer, int32_t Index) {
  // Taken before the first wait, so the number belongs to the step in which the run began, not the
  // one in which it ends.
  const int32_t run = Begin();
  float value = 100;
  renderer->SetWeight(Index, value);
  co_await NextFrame{};
  for (;;) {
    value -= 100 * static_cast<float>(world().deltaTime());
    if (value < 0) break;
    renderer->SetWeight(Index, value);
    co_await NextFrame{};
  }
  // The loop ends before writing a value below 0, so the exact end is set here.
  renderer->SetWeight(Index, 0);
  Finished(run);
}

// The same course upward, from 0 to exactly 100, ending with the same event.
Routine BlendShapes::ResetBlendshapesReverse(Ref<BlendShapeSet> renderer, int32_t Index) {
  const int32_t run = Begin();
  float value = 0;
  renderer->SetWeight(Index, value);
  co_await NextFrame{};
  for (;;) {
    value += 100 * static_cast<float>(world().deltaTime());
    if (value > 100) break;
    renderer->SetWeight(Index, value);
    co_await NextFrame{};
  }
  renderer->SetWeight(Index, 100);
  Finished(run);
}

void BlendShapes::Finished(int32_t run) {
  const PeerMark mark = blendAnim.RaiseOwn();
  if (InSession()) SendMarked(GetComponent<SharedObjectView>(), "blendAnimRPC", {run}, mark);
}

void BlendShapes::blendAnimRPC(const RemoteArgs& a) {
  // The run number is optional: with it the mark is looked for at index 1, without it at index 0.
  const auto* run = a.values.empty() ? nullptr : std::get_if<int32_t>(&a.values[0]);
  const PeerMark mark = PeerMark::From(a.values, run ? 1 : 0);
  // Where this device has begun runs of its own in the same internal step, only the end of the
  // one it began last is the one waited for: an earlier one's comes late, a later one's is of a
  // run not begun here.
  if (run && mark.at.known() && mark.at == StepNow(world()) && mark.at == runsIn_ && *run != runs_) return;
  blendAnim.RaiseFromPeer(mark);
}

}  // namespace mw

MW_REGISTER(mw::RotaryDriveSync)
MW_REGISTER(mw::PointerEventSync)
MW_REGISTER(mw::BlendShapes)
