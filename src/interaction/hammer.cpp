/*
 * Turns contact into nail driving: a collision with a nailable surface makes the nail ready, and a
 * hammer's trigger passes its speed to Hit, which sinks the nail a step at a time. The travel is
 * measured once at creation, before Reset copies it at start. A grab or a direct Reset puts force,
 * travel and flags back to the beginning, so the nail must meet a surface again before hits count.
 */
#include "interaction/hammer.h"

#include <algorithm>
#include <random>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"

namespace mw {

namespace {
constexpr const char* kGuard = "ReleaseHitGuard";
}

void ForceTaker::OnCreate() {
  rb = Ref<Body>(GetComponent<Body>());
  audioSource = Ref<AudioSource>(node().AddComponent<AudioSource>());
  if (!interactable.valid()) interactable = Ref<Interactable>(GetComponent<Interactable>());
  distanceToTravel = glm::length(StartNail->position() - EndNail->position());
  if (Interactable* it = interactable.tryGet()) {
    static const char kGrab = 0;
    it->Grabbed.Add(
        this,
        [this](Ref<Interactor>) {
          world().log().Info("Nail was grabbed");
          Reset();
        },
        &kGrab);
  }
}

void ForceTaker::Reset() {
  forceAccumulated = 0;
  distanceLeft = distanceToTravel;
  isDone = false;
  preventMultiHit = false;
  // A timer left from before the reset would lift the guard of a later hit too early.
  CancelInvoke(kGuard);
  if (isOnValidSurface) {
    isOnValidSurface = false;
    OnUnReady.Raise();
  }
}

void ForceTaker::OnCollisionEnter(const Collision& c) {
  auto* surface = c.other->node().GetComponent<ForceAffected>();
  if (!surface) return;
  float angle =
      glm::degrees(std::acos(std::clamp(glm::dot(surface->surfaceNormal->up(), itemDirection->up()), -1.0f, 1.0f)));
  // With the default threshold of 10 the angle must exceed 170 degrees: a dot product of -0.99
  // gives about 172 and stands, -0.98 gives about 168.5 and does not.
  if (angle > 180 - normalAngleThreshold) {
    // Stand on the surface: its normal's frame turned half a turn about its own z axis.
    node().SetRotation(surface->surfaceNormal->rotation() * AngleAxis(180, Vec3(0, 0, 1)));
    isOnValidSurface = true;
    if (Body* b = rb.tryGet()) b->SetKinematic(true);
    OnReady.Raise();
  } else {
    if (Body* b = rb.tryGet()) b->SetKinematic(false);
    isOnValidSurface = false;
    OnUnReady.Raise();
  }
}

void ForceTaker::Hit(float impulse) {
  if (preventMultiHit || isDone || !isOnValidSurface || !canHit) return;
  if (forceAccumulated > forceRequired) return;
  const float forceLeft = forceRequired - forceAccumulated;
  const float added = std::min(impulse, forceLeft);
  forceAccumulated += added;
  // The share of the travel left equals the share of the force left, so depth grows evenly with
  // force. With 25 required and 0.05 to go, a hit of 10 sinks 0.02, then one of 5 sinks 0.03 * 5 /
  // 15 = 0.01. The last hit takes the whole rest, which also avoids dividing by 0 when no force is
  // required.
  const float sink = added >= forceLeft ? distanceLeft : distanceLeft * added / forceLeft;
  distanceLeft -= sink;
  Vec3 p = node().position();
  node().SetPosition(Vec3(p.x, p.y - sink, p.z));
  // The guard goes up before the handlers run, so a Hit called from one of them returns at once.
  preventMultiHit = true;
  lastImpulse = impulse;
  if (!HitSound.empty()) {
    std::uniform_int_distribution<size_t> pick(0, HitSound.size() - 1);
    if (AudioSource* s = audioSource.tryGet()) s->PlayOneShot(HitSound[pick(world().random())]);
  }
  Invoke(kGuard, [this] { preventMultiHit = false; }, 0.5);
  OnHit.Raise(impulse);
  if (forceAccumulated >= forceRequired) {
    if (Interactable* it = interactable.tryGet()) it->SetGrabbable(false);
    if (Body* b = rb.tryGet()) b->SetKinematic(true);
    isDone = true;
    OnFinish.Raise();
  }
}

void ForceGiver::OnCreate() {
  rigidbody = Ref<Body>(GetComponent<Body>());
  interactable = Ref<Interactable>(GetComponent<Interactable>());
}

void ForceGiver::OnTriggerEnter(Collider& other) {
  auto* nail = other.node().GetComponent<ForceTaker>();
  if (!nail) return;
  nail->Hit(rigidbody.valid() ? glm::length(rigidbody->velocity()) : 0.0f);
}

}  // namespace mw

MW_REGISTER(mw::ForceAffected)
MW_REGISTER(mw::ForceTaker)
MW_REGISTER(mw::ForceGiver)
