#pragma once
// Colliders: a box, a sphere, a capsule or a mesh on a node. The node's world scale (lossy)
// scales the shape; a collider with a zero-scaled axis touches nothing until it grows again.
//
// Fields are read when the collider wakes. At run time change them through the setters,
// which apply before the next physics step or query.
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class Body;
class PhysicsWorld;
struct ColliderRec;

class Collider : public Component {
  MW_TYPE(Collider, Component)
  bool isTrigger = false;  // reports overlaps and pushes nothing
  MW_FIELD(isTrigger)
  Vec3 center{0};  // in the node's local space
  MW_FIELD(center)

  ~Collider() override;
  void SetTrigger(bool on);
  void SetCenter(const Vec3& c);
  // The body this collider is part of: the nearest enabled body on its node or above. Null
  // for a static collider.
  Body* body() const;
  // Volume of the shape at a scale, for the centre of mass of a body.
  virtual float Volume(const Vec3& scale) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Rebuilds the shape before the next step (a setter changed it).
  void Changed();

 private:
  friend struct PhysicsImpl;
  ColliderRec* rec_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
};

class CollisionBox : public Collider {
  MW_TYPE(CollisionBox, Collider)
  Vec3 size{1};
  MW_FIELD(size)
  void SetSize(const Vec3& s);
  float Volume(const Vec3& scale) const override;
};

class CollisionSphere : public Collider {
  MW_TYPE(CollisionSphere, Collider)
  float radius = 0.5f;
  MW_FIELD(radius)
  void SetRadius(float r);
  float Volume(const Vec3& scale) const override;
};

enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

class CollisionCapsule : public Collider {
  MW_TYPE(CollisionCapsule, Collider)
  float radius = 0.5f;
  MW_FIELD(radius)
  float height = 2;  // end to end, caps included
  MW_FIELD(height)
  CapsuleAxis direction = CapsuleAxis::Y;
  MW_FIELD(direction)
  void SetRadius(float r);
  void SetHeight(float h);
  float Volume(const Vec3& scale) const override;
};

// A triangle list, or the convex hull of its vertices. Under a body the hull is always used:
// moving shapes are convex.
class CollisionMesh : public Collider {
  MW_TYPE(CollisionMesh, Collider)
  std::vector<Vec3> vertices;
  MW_FIELD(vertices)
  std::vector<int> indices;  // three per triangle; unused for a hull
  MW_FIELD(indices)
  bool convex = false;
  MW_FIELD(convex)
  void SetMesh(std::vector<Vec3> v, std::vector<int> i);
  float Volume(const Vec3& scale) const override;
};

// What a collision hook receives, seen from the receiving side.
struct Collision {
  Collider* collider = nullptr;  // this side's collider
  Collider* other = nullptr;
  Vec3 point{0};             // world space, where the two touch
  Vec3 normal{0};            // from the other collider toward this one
  Vec3 relativeVelocity{0};  // this side's velocity at the point minus the other's, as they met
};

}  // namespace mw
