#pragma once
// Puts the local player's rig in place when a sim scene starts and publishes it; in a session
// each device makes its own rig over the room, and MyPlayerActivator leaves the copies of the
// other participants' rigs inert.
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

// Where this device's participant stands when a step brings the trainee to `target`, a point
// the steps of every device of a session bring their own rig to (a cement sim's warp point, a
// tour's stop): the participant who opened the room stands on it, each of the others on a place
// of their own beside it, in the order they joined (to its right, its left, a step back between
// the first three, further out, behind, ahead to the sides), turned to the work ahead of the point. A place counts
// where there is floor at the point's height, nothing stands, and the way from the point is
// open; a point with no such place keeps the whole crew on it. Where the places beside a point are
// where its work is carried (a table's side), the point's own CrewPlace children name the crew's
// places instead, in order. Alone, the point itself.
struct Spot {
  Vec3 position{0};
  float heading = 0;  // degrees about the vertical
};
Spot CrewSpot(World& w, const Node& target, const Node* rig);
// The same for participant `n` (0: the one on the point).
Spot CrewSpot(World& w, const Node& target, const Node* rig, int n);

// Marks a child of a point the steps bring every device's rig to as a place of the crew's there
// (see CrewSpot): the participants other than the first stand on these, in order, turned to the
// work as on the places found about the point.
class CrewPlace : public Component {
  MW_TYPE(CrewPlace, Component)
};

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
