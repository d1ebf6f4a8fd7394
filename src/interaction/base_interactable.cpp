/*
 * Passes on the grabs and touches of an Interactable as events of its own and brings a dropped
 * object back to its start. OnUpdate's height test and OutOfReachTrigger both lead to Dropped,
 * which starts ResetCheck, which in turn hands over to HandleResetT. _isResetting marks the whole
 * span and keeps a second reset from starting. Both routines wait between steps, so they look up
 * their references again after a wait.
 */
#include "interaction/base_interactable.h"

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"

namespace mw {

void BaseInteractable::OnCreate() {
  world().log().Info(fmt::format("value for do reset{} is {}", node().name(), _doReset ? "True" : "False"));
  _originalParent = Ref<Node>(node().parent());
  _initialPos = node().localPosition();
  _initialRot = node().localRotation();
  _initialWorldPosition = node().position();
  _initialWorldRotation = node().rotation();
  _initialScale = node().localScale() == Vec3(0) ? Vec3(1) : node().localScale();
  interactableObj = Ref<Interactable>(node().GetComponentInChildren<Interactable>());
  highlighter = Ref<ObjectHighlighter>(GetComponent<ObjectHighlighter>());
  Interactable* it = interactableObj.tryGet();
  // Without an Interactable nothing is relayed, but the reset still works: the later steps check
  // the reference first.
  if (!it) return;
  // Only the addresses of these four matter, as a distinct key for each subscription; their values
  // are never read.
  static const char kGrab = 0, kUngrab = 0, kTouch = 0, kUntouch = 0;
  it->Grabbed.Add(this, [this](Ref<Interactor>) { OnGrabbed.Raise(); }, &kGrab);
  it->Ungrabbed.Add(this, [this](Ref<Interactor>) { OnUngrabbed.Raise(); }, &kUngrab);
  it->Touched.Add(this, [this](Ref<Interactor>) { OnTouched.Raise(); }, &kTouch);
  it->Untouched.Add(this, [this](Ref<Interactor>) { OnUntouched.Raise(); }, &kUntouch);
}

void BaseInteractable::OnUpdate() {
  // True in every update while the object lies low; Dropped ignores the repeats.
  if (node().position().y < 0.1f) Dropped();
}

void BaseInteractable::Dropped() {
  if (_doReset && !_isResetting) ResetCheck();
}

void BaseInteractable::StopBody() {
  if (Body* b = interactableObj.valid() ? interactableObj->body() : nullptr) {
    b->SetVelocity(Vec3(0));
    b->SetAngularVelocity(Vec3(0));
  }
}

Routine BaseInteractable::ResetCheck() {
  _isResetting = true;
  co_await WaitSeconds(_resetDelay);
  StopBody();
  // Someone may have picked it up during the delay. The reset is then given up and the flag
  // cleared, so that the next drop can start one.
  if (interactableObj.valid() && interactableObj->isGrabbed()) {
    _isResetting = false;
    co_return;
  }
  co_await HandleResetT();
}

// With the default delay, ResetEvent follows a drop by about 0.5 + 0.1 + 1.5 = 2.1 seconds.
Routine BaseInteractable::HandleResetT() {
  // The starting pose is stored relative to this parent, so it must be back in place before
  // SetToOriginalPosition.
  node().SetParent(_originalParent.tryGet(), true);
  // The glow goes while the object travels back; one that glowed as it fell, still waited for
  // where it was offered, glows there again once it can be taken.
  ObjectHighlighter* h = highlighter.tryGet();
  const bool glowed = h && h->pulsing();
  if (h) h->StopPulse();
  PreResetEvent.Raise(this);
  co_await WaitSeconds(0.1);
  SetToOriginalPosition();
  co_await WaitSeconds(1.5);
  if (Interactable* it = interactableObj.tryGet()) it->SetGrabbable(true);
  if (glowed && (h = highlighter.tryGet()) && !h->pulsing()) h->RestartPulse();
  _isResetting = false;
  world().log().Info(fmt::format("{0} was reset.", node().name()));
  ResetEvent.Raise(this);
}

// The reset point is a world pose and wins over the stored one, which is local to the current
// parent.
void BaseInteractable::SetToOriginalPosition() {
  if (Node* at = _resetLocation.tryGet()) {
    node().SetPositionAndRotation(at->position(), at->rotation());
  } else {
    node().SetLocalPosition(_initialPos);
    node().SetLocalRotation(_initialRot);
  }
  if (Body* b = interactableObj.valid() ? interactableObj->body() : nullptr) {
    b->SetGravity(true);
    // Left kinematic, the object rests where it was put, and OutOfReachTrigger passes it over.
    b->SetKinematic(true);
    b->SetVelocity(Vec3(0));
    b->SetAngularVelocity(Vec3(0));
  }
}

// The collider may belong to a child, so the item is sought on the body's node. Held and kinematic
// objects are left alone.
void OutOfReachTrigger::OnTriggerEnter(Collider& other) {
  Body* rb = other.body();
  if (!rb) return;
  auto* item = rb->node().GetComponent<BaseInteractable>();
  if (!item) return;
  if (item->interactableObj.valid() && item->interactableObj->isGrabbed()) return;
  if (rb->isKinematic) return;
  item->Dropped();
}

void CheckGrabbed::checkGrabbed(Ref<Component> c) {
  if (c->node().CompareTag("Cloth")) world().log().Info("yuss");
}

}  // namespace mw

MW_REGISTER(mw::BaseInteractable)
MW_REGISTER(mw::OutOfReachTrigger)
MW_REGISTER(mw::CheckGrabbed)
