/*
 * Announces the start of a sim locally and to the other devices of a session, and switches objects
 * and pointers on and off for the steps. The start control calls StartSim, which raises SimStarted
 * here and sends the remote call; the receivers raise the same event without sending anything on.
 */
#include "core/sim_script.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/ray_pointer.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw {

void SimScript::OnCreate() { sharedObjectView_ = Ref<SharedObjectView>(GetComponent<SharedObjectView>()); }

SharedObjectView* SimScript::sharedObjectView() const { return sharedObjectView_.tryGet(); }

void SimScript::StartSim() {
  // The local event comes first and does not depend on the network, so a sim without a session or
  // without a shared view still starts.
  SimStarted.Raise();
  Platform* p = Platform::Instance();
  if (p && p->multiplayerEnabled && sharedObjectView_) sharedObjectView_->Send("StartSimRPC", RemoteTarget::Others);
}

void SimScript::StartSimRPC() { SimStarted.Raise(); }

void SimScript::ShowObject(Ref<Node> obj) { obj->SetActive(true); }
void SimScript::HideObject(Ref<Node> obj) { obj->SetActive(false); }
void SimScript::HideObjects(const std::vector<Ref<Node>>& objs) {
  for (auto& o : objs) o->SetActive(false);
}

// Switches the pointer's whole node, so whatever else sits on or under that node goes with it.
void SimScript::SetPointer(const Ref<RayPointer>& p, bool on) { p->node().SetActive(on); }
void SimScript::EnableRightStraightPointer(bool on) { SetPointer(_rightStraightPointer, on); }
void SimScript::EnableLeftStraightPointer(bool on) { SetPointer(_leftStraightPointer, on); }
void SimScript::EnableBothStraightPointers(bool on) {
  SetPointer(_rightStraightPointer, on);
  SetPointer(_leftStraightPointer, on);
}
void SimScript::EnableRightCurvedPointer(bool on) { SetPointer(_rightCurvedPointer, on); }
void SimScript::EnableLeftCurvedtPointer(bool on) { SetPointer(_leftCurvedPointer, on); }
void SimScript::EnableBothCurvedPointers(bool on) {
  SetPointer(_rightCurvedPointer, on);
  SetPointer(_leftCurvedPointer, on);
}
// Curved pointers keep their state here.
void SimScript::CompleteSimulation() {
  EnableRightStraightPointer(false);
  EnableLeftStraightPointer(false);
}

void StartSim::OnSimStart() {
  Log& log = world().log();
  log.Info("OnStartSim");
  Platform* p = Platform::Instance();
  if (p && p->multiplayerEnabled) {
    // In a session the other roles stop here; their sims start through the remote call that the
    // trainer's StartSim sends.
    if (p->userRole.Get() != e_UserRole::trainer) return;
    _sim->StartSim();
    log.Info("StartSim");
  } else {
    log.Info("StartSim");
    _sim->StartSim();
  }
}

}  // namespace mw

MW_REGISTER(mw::SimScript)
MW_REGISTER(mw::StartSim)
