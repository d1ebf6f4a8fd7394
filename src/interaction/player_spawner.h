#pragma once
// Puts the local player's rig in place when a sim scene starts and publishes it; in a session
// each device makes its own rig over the room, and MyPlayerActivator leaves the copies of the
// other participants' rigs inert.
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class PlayerSpawner : public Component {
  MW_TYPE(PlayerSpawner, Component)
 public:
  // The most recently created one.
  static PlayerSpawner* Instance();
  // The rig template, the same name in content and in the room.
  static constexpr const char* kRigTemplate = "templates/player_rig.yaml#PlayerRig";

  Ref<Node> localPlayer;
  Ref<Node> SoloPlayerRig;  // a setting nothing reads
  MW_FIELD(SoloPlayerRig)
  Ref<Node> SpawnPosition;  // a setting nothing reads: the spawner's own pose is the spawn pose
  MW_FIELD(SpawnPosition)

  void Spawn();

 protected:
  void OnCreate() override;
  // In a session the rig the others see stands where the device's own rig stands, whatever
  // moved it (a step's teleport, a walk, a turn): the head and hands it streams are its own
  // rig's tracked poses under it.
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  Node* MakeLocal();
};

class MyPlayerActivator : public Component {
  MW_TYPE(MyPlayerActivator, Component)
 public:
  Ref<Node> InputSystem, Input, Locomotors, Pointers, CameraProcessor, LeftInteractorInternal, RightInteractorInternal;
  MW_FIELD(InputSystem)
  MW_FIELD(Input)
  MW_FIELD(Locomotors)
  MW_FIELD(Pointers)
  MW_FIELD(CameraProcessor)
  MW_FIELD(LeftInteractorInternal)
  MW_FIELD(RightInteractorInternal)

  void ActivateAll();
  // Whether this copy of the rig is another device's: it follows that device, not this one.
  bool remote() const { return remote_; }

 protected:
  void OnCreate() override;

 private:
  void MakeInert();
  bool remote_ = false;
};

}  // namespace mw
