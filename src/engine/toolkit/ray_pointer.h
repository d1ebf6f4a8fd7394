#pragma once
// A hand's pointer: a ray along its object's forward axis, straight or falling in a curve, that
// reports what it points at. It works while its object is active; the hand's trigger selects.
//
//   Activated / Deactivated   the pointer was switched on or off (with what it points at)
//   Entered / Exited          the ray came onto an object or left it
//   HoverChanged              every frame the ray rests on an object
//   Selected                  the trigger was pressed (an empty record when it points at nothing)
#include <vector>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/xr/input.h"

namespace mw {

class Collider;

// What a pointer's ray hit. Empty (`target` unset) when it hit nothing.
struct PointerHitData {
  Ref<Node> target;  // the object of the collider hit
  Ref<Collider> collider;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  bool hit() const { return target.valid(); }
  // The same object, however the ray moved over it.
  bool SameTarget(const PointerHitData& o) const { return target.raw() == o.target.raw(); }
};

// A record as another device sends it: {target: object, point: [x, y, z], normal: [...], distance: d}.
template <>
struct FieldCodec<PointerHitData> {
  static std::string Name() { return "pointer record {target, point, normal, distance}"; }
  static void Read(const YAML::Node& v, ReadContext& c, PointerHitData& out);
};

// The drawn line of a pointer: the points of its ray, and whether it ends on something.
class PointerRenderer : public Component {
  MW_TYPE(PointerRenderer, Component)
 public:
  std::vector<Vec3> points;  // world space, from the hand outward
  bool hitting = false;
  bool visible = false;
};

class RayPointer;

// The pointers active in a world, for what draws them.
class ActiveRayPointers : public WorldSystem {
 public:
  explicit ActiveRayPointers(World&) {}
  const std::vector<RayPointer*>& list() const { return list_; }
  void Add(RayPointer* p);
  void Remove(RayPointer* p);

 private:
  std::vector<RayPointer*> list_;
};

class RayPointer : public Component {
  MW_TYPE(RayPointer, Component)
 public:
  bool curved = false;
  MW_FIELD(curved)
  float maxLength = 10.0f;  // metres along the ray (a curve: along its path)
  MW_FIELD(maxLength)
  float launchSpeed = 7;  // metres a second a curve starts with; it falls at 9.81
  MW_FIELD(launchSpeed)
  Hand hand = Hand::Right;  // whose trigger selects
  MW_FIELD(hand)
  Ref<PointerRenderer> pointerRenderer;  // default: the one on the same object
  MW_FIELD(pointerRenderer)

  SceneEvent<PointerHitData> Activated;
  MW_FIELD(Activated)
  SceneEvent<PointerHitData> Deactivated;
  MW_FIELD(Deactivated)
  SceneEvent<PointerHitData> Entered;
  MW_FIELD(Entered)
  SceneEvent<PointerHitData> Exited;
  MW_FIELD(Exited)
  SceneEvent<PointerHitData> HoverChanged;
  MW_FIELD(HoverChanged)
  SceneEvent<PointerHitData> Selected;
  MW_FIELD(Selected)

  // What the ray points at now.
  const PointerHitData& hitData() const { return hit_; }
  // Casts the ray at once, as every frame does.
  PointerHitData Cast(std::vector<Vec3>* path = nullptr) const;
  // Selects what the ray points at now, as the trigger does.
  void Select();
  MW_ACTION(Select)

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void Track();
  PointerHitData hit_;
};

}  // namespace mw
