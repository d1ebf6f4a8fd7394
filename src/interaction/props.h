/*
 * Declares components that turn grabs, contacts, gaze and snaps into copies, events or log lines.
 * Most of them keep their state per component; the copy count and the ColliderEntered event are
 * the exceptions, held in WorldLocal statics that instances have in common.
 */
#pragma once
// Small interaction props: an endless item supply, a grab-triggered copier, a collider relay, a
// gaze test, the example sim's motherboard and two snap-zone test aids.
#include <string>

#include "engine/content/scene_event.h"
#include "engine/content/template_name.h"
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/base_interactable.h"

namespace mw {

// Keeps one item waiting to be taken. levelItem first names the item placed in the scene and is
// then replaced by each new copy, while spawnPoint and Item say where and from what the copy is
// made.
class ItemSpawner : public Component {
  MW_TYPE(ItemSpawner, Component)
 public:
  Ref<Node> spawnPoint;
  MW_FIELD(spawnPoint)
  TemplateName Item;
  MW_FIELD(Item)
  Ref<Node> levelItem;
  MW_FIELD(levelItem)
  int maxItems = 999;
  MW_FIELD(maxItems)
  float spawnWaitTime = 3;
  MW_FIELD(spawnWaitTime)
  int currentItems = 0;
  // Belongs to the current levelItem and is looked up again by SetUp for each copy, so it must not
  // be kept across a spawn.
  Ref<Interactable> interactable;

 protected:
  void OnStart() override { SetUp(); }

 private:
  void SetUp();
  void OnItemGrabbed();
  Routine SpawnLater();
};

class InstantiateGameObj : public Component {
  MW_TYPE(InstantiateGameObj, Component)
 public:
  static inline WorldLocal<int> count;  // shared by every copier of the device
  TemplateName item;
  MW_FIELD(item)
  void ObjOnGrabbed();
  MW_ACTION(ObjOnGrabbed)
};

// Forwards the four physics callbacks as events. Only a trigger entry also goes out on the shared
// ColliderEntered, which carries the collider; the component's own events carry no argument.
class CustomBoxCollider : public Component {
  MW_TYPE(CustomBoxCollider, Component)
 public:
  static inline WorldLocal<Event<Collider&>> ColliderEntered;
  SceneEvent<> TriggerEntered;
  MW_FIELD(TriggerEntered)
  SceneEvent<> TriggerExited;
  MW_FIELD(TriggerExited)
  SceneEvent<> CollisionEntered;
  MW_FIELD(CollisionEntered)
  SceneEvent<> CollisionExited;
  MW_FIELD(CollisionExited)

 protected:
  void OnTriggerEnter(Collider& c) override;
  void OnTriggerLeave(Collider&) override { TriggerExited.Raise(); }
  void OnCollisionEnter(const Collision&) override { CollisionEntered.Raise(); }
  void OnCollisionLeave(const Collision&) override { CollisionExited.Raise(); }
};

class LookingAtTheCorretObj : public Component {
  MW_TYPE(LookingAtTheCorretObj, Component)
 public:
  Ref<Node> taget;
  MW_FIELD(taget)
  Ref<Node> Headset;
  MW_FIELD(Headset)
  Vec3 dirToTarget{0};
  // Cosine of the angle between the headset's forward direction and the target, from -1 behind to
  // 1 straight ahead.
  float Dot = 0;
  // Result of the latest LookingAtCorrectObj call, which OnUpdate makes before reading it.
  bool front = false;
  void LookingAtCorrectObj();
  MW_ACTION(LookingAtCorrectObj)

 protected:
  void OnUpdate() override;
};

// The example sim's motherboard: a relay without the drop check.
class Motherboard : public BaseInteractable {
  MW_TYPE(Motherboard, BaseInteractable)
 protected:
  // The empty overrides keep the BaseInteractable versions of both callbacks from running for this
  // type.
  void OnStart() override {}
  void OnUpdate() override {}
};

class snapObj : public Component {
  MW_TYPE(snapObj, Component)
 public:
  void Onsnap(Ref<SnapZone> zone);
  MW_ACTION(Onsnap)
};

class SnapZoneTest : public Component {
  MW_TYPE(SnapZoneTest, Component)
 public:
  Ref<SnapZone> snapZone;
  MW_FIELD(snapZone)

 protected:
  void OnStart() override;
};

}  // namespace mw
