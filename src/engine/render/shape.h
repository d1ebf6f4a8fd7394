#pragma once
// Meshes described by shape. Content gives the kind and its measures, and equal shapes share
// one mesh within a world:
//
//   - {type: Shape, kind: box, size: [0.4, 0.02, 0.3], bevel: 0.004}
//   - {type: Shape, kind: cylinder, radius: 0.012, height: 0.008, segments: 6}   # a hexagon head
//   - {type: Shape, kind: extrude, profile: [[-0.1, -0.15], ...], holes: [[...]], depth: 3}
//   - {type: Shape, kind: sweep, radius: 0.024, path: [[0, 1, 0], [2, 1, 0], [2, 1, 2]], cornerRadius: 0.1}
//
// Axes: a box, cylinder, tube, capsule, sphere and lathe stand on Y and are centred on the
// origin; a torus lies in the XZ plane; an extrusion runs along Z; a plane faces +Y and a quad
// faces -Z. Texture coordinates run in metres, except on a quad (a sign or a screen), where they
// run 0 to 1. `offset` moves the mesh within its node.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/types.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

enum class ShapeKind { Box, Plane, Quad, Cylinder, Tube, Sphere, Capsule, Torus, Lathe, Extrude, Sweep };

struct ShapeParams {
  ShapeKind kind = ShapeKind::Box;
  Vec3 size{1, 1, 1};        // box; plane and quad use two of them
  float radius = 0.5f;       // cylinder, tube (outer), sphere, capsule, torus (to the tube's centre), sweep
  float innerRadius = 0.4f;  // tube
  float thickness = 0.1f;    // torus: radius of its tube
  float height = 1;          // cylinder, tube, capsule (overall)
  float depth = 0.1f;        // extrude
  float bevel = 0;           // box, cylinder, tube: rounded edges of this radius
  int bevelSegments = 1;
  int segments = 24;                     // around
  int rings = 12;                        // sphere and capsule from pole to pole, torus around its tube
  float arc = 360;                       // degrees revolved: cylinder, tube, torus, lathe
  std::vector<Vec2> profile;             // lathe: (radius, y) from bottom to top; extrude, sweep: the outline
  std::vector<std::vector<Vec2>> holes;  // extrude
  std::vector<Vec3> path;                // sweep
  bool closed = false;                   // sweep: the path is a loop
  float cornerRadius = 0;                // sweep: rounds the path's corners
  // Extrude and tube, drawn flat (a plate with square edges): `inset` shrinks the outline by so
  // much all round, and `border` leaves only a band of that width inside the outline and round
  // its holes. A perforated plate is drawn as its field, inset, within a solid border.
  float inset = 0;
  float border = 0;
  Vec3 offset{0, 0, 0};

  // Equal keys mean equal meshes.
  std::string Key() const;
};

// Builds the mesh of a shape; a shape that cannot be built (an empty profile, a crossed
// outline) is reported as a ScriptFailure naming what is wrong.
Mesh BuildShape(const ShapeParams& p);

// Triangulates a simple polygon with holes (outline counter-clockwise or not). Indices refer
// to the outline's points followed by each hole's in turn. Empty when it cannot be done.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes);

// The meshes of a world's shapes, one per distinct key.
class MeshLibrary : public WorldSystem {
 public:
  explicit MeshLibrary(World&) {}
  std::shared_ptr<const Mesh> Get(const ShapeParams& p);
  size_t size() const { return meshes_.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const Mesh>> meshes_;
};

// A blend shape that the shape itself supplies: at full weight every vertex moves by `move` and
// is scaled by `scale` about the node's origin, so a key slides home or a gasket squashes as its
// BlendShapeSet weight falls from 100 to 0. Content: `morphs: [{name: Tightened, move: [0, 0, 0.05]}]`.
struct ShapeMorph {
  std::string name;
  Vec3 move{0, 0, 0};
  Vec3 scale{1, 1, 1};
};

template <>
struct FieldCodec<ShapeMorph> {
  static std::string Name() { return "shape morph {name, move, scale}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ShapeMorph& out);
};

class Shape : public Component, public MeshSource {
  MW_TYPE(Shape, Component)
 public:
  ShapeKind kind = ShapeKind::Box;
  MW_FIELD(kind)
  Vec3 size{1, 1, 1};
  MW_FIELD(size)
  float radius = 0.5f;
  MW_FIELD(radius)
  float innerRadius = 0.4f;
  MW_FIELD(innerRadius)
  float thickness = 0.1f;
  MW_FIELD(thickness)
  float height = 1;
  MW_FIELD(height)
  float depth = 0.1f;
  MW_FIELD(depth)
  float bevel = 0;
  MW_FIELD(bevel)
  int bevelSegments = 1;
  MW_FIELD(bevelSegments)
  int segments = 24;
  MW_FIELD(segments)
  int rings = 12;
  MW_FIELD(rings)
  float arc = 360;
  MW_FIELD(arc)
  std::vector<Vec2> profile;
  MW_FIELD(profile)
  std::vector<std::vector<Vec2>> holes;
  MW_FIELD(holes)
  std::vector<Vec3> path;
  MW_FIELD(path)
  bool closed = false;
  MW_FIELD(closed)
  float cornerRadius = 0;
  MW_FIELD(cornerRadius)
  float inset = 0;
  MW_FIELD(inset)
  float border = 0;
  MW_FIELD(border)
  Vec3 offset{0, 0, 0};
  MW_FIELD(offset)
  std::vector<ShapeMorph> morphs;
  MW_FIELD(morphs)

  ShapeParams params() const;
  // Takes every measure of `p`; the mesh is rebuilt on next use.
  void SetParams(const ShapeParams& p);
  // After changing the fields directly.
  void Changed() { mesh_.reset(); }
  std::shared_ptr<const Mesh> mesh() override;
  // Per-vertex deltas of the morph of that name for this mesh; null when there is none.
  const std::vector<Vec3>* MorphDeltas(std::string_view name);

 private:
  std::shared_ptr<const Mesh> mesh_;
  std::vector<std::pair<std::string, std::vector<Vec3>>> deltas_;  // of mesh_
};

}  // namespace mw
