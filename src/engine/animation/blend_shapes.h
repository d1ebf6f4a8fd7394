#pragma once
// Named blend shapes of a mesh, weighted 0 to 100 and added to the base shape:
// deformed vertex = base + sum of (weight / 100) x delta, over every shape.
//
//   BlendShapeSet:
//     shapes:
//       - {name: Tightened, weight: 100}
//       - {name: Bent, deltas: [[0, 0.01, 0], [0, 0.02, 0]]}
//
// Deltas are per vertex of the base mesh; a shape given none moves nothing until the mesh
// builder supplies them.
#include <span>
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

struct BlendShape {
  std::string name;
  float weight = 0;
  std::vector<Vec3> deltas;
};

template <>
struct FieldCodec<BlendShape> {
  static std::string Name() { return "blend shape {name, weight, deltas}"; }
  static void Read(const YAML::Node& v, ReadContext& c, BlendShape& out);
};

class BlendShapeSet : public Component {
  MW_TYPE(BlendShapeSet, Component)
 public:
  int count() const { return static_cast<int>(shapes_.size()); }
  // -1 when there is no shape of that name.
  int IndexOf(std::string_view name) const;
  const std::string& shapeName(int index) const;
  // An index out of range is a script failure.
  float GetWeight(int index) const;
  // Clamped to 0..100.
  void SetWeight(int index, float weight);
  // Adds a shape and returns its index.
  int AddShape(std::string name, std::vector<Vec3> deltas = {});
  void SetDeltas(int index, std::vector<Vec3> deltas);
  const std::vector<Vec3>& deltas(int index) const;

  // The base positions with every weighted shape added; deltas beyond the base are ignored.
  std::vector<Vec3> Deform(std::span<const Vec3> base) const;
  void Deform(std::span<const Vec3> base, std::vector<Vec3>& out) const;
  // Changes whenever a weight or a delta list does, so a drawer rebuilds only then.
  uint64_t version() const { return version_; }

 private:
  const BlendShape& At(int index) const;
  std::vector<BlendShape> shapes_;
  MW_FIELD_AS(shapes_, "shapes")
  uint64_t version_ = 0;
};

struct Mesh;
class Node;
class Shape;

// The blend shapes that bend what `n` draws with `shape` (its mesh source when that is a Shape,
// else null): its own set, or, for a part of a mesh of several parts (a shape with morphs and no
// set of its own), the nearest set above it whose shapes are all morphs, which it follows by
// name. Null when nothing bends it.
const BlendShapeSet* BendingShapes(const Node& n, const Shape* shape);
// The positions of `base` as drawn under `shapes`: every weighted shape added, a shape content
// gave no deltas taking those of the Shape's morph of the same name.
std::vector<Vec3> BentPositions(const Mesh& base, const BlendShapeSet& shapes, Shape* shape);

}  // namespace mw
