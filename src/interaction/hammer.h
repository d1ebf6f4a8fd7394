#pragma once
// Hammer and nail: a nail that stands ready when its point meets a nailable surface, sinks by a
// share of its remaining travel with each hammer hit until the force it needs has been given,
// and is then finished and no longer grabbable.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/toolkit/interactable.h"

namespace mw {

// A surface that takes nails; the up axis of `surfaceNormal` points into it, against a nail
// that stands on it.
class ForceAffected : public Component {
  MW_TYPE(ForceAffected, Component)
 public:
  Ref<Node> surfaceNormal;
  MW_FIELD(surfaceNormal)
};

class ForceTaker : public Component {
  MW_TYPE(ForceTaker, Component)
 public:
  Ref<Node> itemDirection;  // up: the nail's axis, away from its tip
  MW_FIELD(itemDirection)
  Ref<Node> StartNail;
  MW_FIELD(StartNail)
  Ref<Node> EndNail;
  MW_FIELD(EndNail)
  bool shouldRotate = false;
  MW_FIELD(shouldRotate)
  float normalAngleThreshold = 10;
  MW_FIELD(normalAngleThreshold)
  float forceRequired = 25;
  MW_FIELD(forceRequired)
  Ref<Interactable> interactable;
  MW_FIELD(interactable)
  std::vector<Ref<AudioClip>> HitSound;
  MW_FIELD(HitSound)
  Ref<AudioSource> audioSource;

  SceneEvent<> OnReady;
  MW_FIELD(OnReady)
  SceneEvent<> OnUnReady;
  MW_FIELD(OnUnReady)
  SceneEvent<float> OnHit;
  MW_FIELD(OnHit)
  SceneEvent<> OnFinish;
  MW_FIELD(OnFinish)

  void Hit(float impulse);
  MW_ACTION(Hit)
  void Reset();
  MW_ACTION(Reset)
  void EnableHit() { canHit = true; }
  MW_ACTION(EnableHit)
  void DisableHit() { canHit = false; }
  MW_ACTION(DisableHit)

  bool ready() const { return isOnValidSurface; }
  bool done() const { return isDone; }
  float forceGiven() const { return forceAccumulated; }
  float travelLeft() const { return distanceLeft; }
  float lastHit() const { return lastImpulse; }

 protected:
  void OnCreate() override;
  void OnStart() override { Reset(); }
  void OnCollisionEnter(const Collision& c) override;

 private:
  float distanceToTravel = 0;
  float distanceLeft = 0;
  Ref<Body> rb;
  bool isOnValidSurface = false;
  float forceAccumulated = 0;
  bool canHit = true;
  float lastImpulse = 0;
  bool isDone = false;
  bool preventMultiHit = false;
};

// The hammer: its trigger hits a nail with the hammer's speed.
class ForceGiver : public Component {
  MW_TYPE(ForceGiver, Component)
 public:
  Ref<Node> nailTemplate;  // kept for scenes that name them; nothing reads them
  MW_FIELD(nailTemplate)
  Ref<Node> nailParent;
  MW_FIELD(nailParent)
  Ref<Body> rigidbody;
  Ref<Interactable> interactable;

 protected:
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace mw
