#pragma once
// The physics of one world: its own Bullet world, stepped in the world's physics phase.
// Two worlds share nothing. A step in which nothing moved, woke or changed costs next to
// nothing: bodies at rest sleep, and moved nodes are taken from the world's list.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

class Body;
class Collider;
struct PhysicsImpl;

struct RayHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Body* body() const;  // the collider's body, or null
};

// Layers are a node's layer() (0 to 31); a mask has bit 1 << layer set for each layer wanted.
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kFarAway = 10000;  // metres: the reach of a query without a distance

struct QueryFilter {
  uint32_t layers = kAllLayers;
  bool triggers = false;  // include trigger colliders
};

class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& w);
  ~PhysicsWorld() override;

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  // The first collider along the ray, or nothing. Rays that start inside a collider do not
  // hit it.
  std::optional<RayHit> CastRay(const Vec3& origin, const Vec3& direction, float maxDistance = kFarAway,
                                QueryFilter filter = {});
  // Every collider along the ray, nearest first.
  std::vector<RayHit> CastRayAll(const Vec3& origin, const Vec3& direction, float maxDistance = kFarAway,
                                 QueryFilter filter = {});
  // The first collider that a sphere moved along the ray touches.
  std::optional<RayHit> CastSphere(const Vec3& origin, float radius, const Vec3& direction,
                                   float maxDistance = kFarAway, QueryFilter filter = {});
  // Every collider that touches the sphere, in the order they were made.
  std::vector<Collider*> CollidersInSphere(const Vec3& center, float radius, QueryFilter filter = {});

  void PhysicsStep(double dt) override;
  void Shutdown() override;

  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace mw
