#pragma once
// A joint ties the body on its node to a connected body, or to the world where the anchor
// was when the joint woke. The joint's frame sits at `anchor` in the node's local space with
// the node's axes; a joint rests where the two bodies stood when it woke.
#include "engine/content/types.h"
#include "engine/physics/body.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class PhysicsWorld;
struct JointRec;

class Joint : public Component {
  MW_TYPE(Joint, Component)
  Ref<Body> connectedBody;  // empty: held to the world
  MW_FIELD(connectedBody)
  Vec3 anchor{0};
  MW_FIELD(anchor)
  ~Joint() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend struct PhysicsImpl;
  JointRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
};

enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

// Each of the six axes locked, limited or free, in the joint frame. Angular limits apply to
// the body's turn relative to the connected body, taken about x, then y, then z; the y limit
// stays within ±89 degrees.
class SixAxisJoint : public Joint {
  MW_TYPE(SixAxisJoint, Joint)
  JointMotion linearX = JointMotion::Locked;
  MW_FIELD(linearX)
  JointMotion linearY = JointMotion::Locked;
  MW_FIELD(linearY)
  JointMotion linearZ = JointMotion::Locked;
  MW_FIELD(linearZ)
  float linearRange = 0;  // metres either way, for limited linear axes
  MW_FIELD(linearRange)
  JointMotion angularX = JointMotion::Free;
  MW_FIELD(angularX)
  JointMotion angularY = JointMotion::Free;
  MW_FIELD(angularY)
  JointMotion angularZ = JointMotion::Free;
  MW_FIELD(angularZ)
  float lowXLimit = 0;  // degrees
  MW_FIELD(lowXLimit)
  float highXLimit = 0;
  MW_FIELD(highXLimit)
  float yLimit = 0;  // either way
  MW_FIELD(yLimit)
  float zLimit = 0;
  MW_FIELD(zLimit)
  void SetAngularLimits(float lowX, float highX, float y, float z);
};

}  // namespace mw
