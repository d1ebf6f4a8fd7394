/*
 * Turns a shape's measures into a mesh shared through the world's MeshLibrary. A Shape gathers its
 * fields into ShapeParams, whose key finds a mesh already built or has one made. The Shape then
 * holds that mesh until Changed drops it, and works out morph deltas from it on demand.
 */
#include "engine/render/shape.h"

#include <fmt/format.h>

#include <bit>

namespace mw {

MW_ENUM_NAMES(ShapeKind, {"box", 0}, {"plane", 1}, {"quad", 2}, {"cylinder", 3}, {"tube", 4}, {"sphere", 5},
              {"capsule", 6}, {"torus", 7}, {"lathe", 8}, {"extrude", 9}, {"sweep", 10})

namespace {
// Writes the exact bits, so close values never round to one key: 0.5 becomes "3f000000,". The
// comma is needed because the hex has no leading zeros.
void Put(std::string& k, float f) { fmt::format_to(std::back_inserter(k), "{:x},", std::bit_cast<uint32_t>(f)); }
void Put(std::string& k, const Vec2& v) {
  Put(k, v.x);
  Put(k, v.y);
}
void Put(std::string& k, const Vec3& v) {
  Put(k, v.x);
  Put(k, v.y);
  Put(k, v.z);
}
}  // namespace

// A measure left out here would let two different shapes share one mesh.
std::string ShapeParams::Key() const {
  std::string k = fmt::format("{}|{}|{}|{}|{}|", static_cast<int>(kind), bevelSegments, segments, rings, closed);
  for (float f : {radius, innerRadius, thickness, height, depth, bevel, arc, cornerRadius, inset, border}) Put(k, f);
  Put(k, size);
  Put(k, offset);
  // The letters p, h and w are not hex digits, so they mark where each list starts; without "h",
  // two holes of three points would read like one of six.
  k += "p";
  for (const Vec2& v : profile) Put(k, v);
  for (const auto& h : holes) {
    k += "h";
    for (const Vec2& v : h) Put(k, v);
  }
  k += "w";
  for (const Vec3& v : path) Put(k, v);
  return k;
}

std::shared_ptr<const Mesh> MeshLibrary::Get(const ShapeParams& p) {
  std::string key = p.Key();
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  // Built before the insert, so a build that throws leaves no entry behind.
  auto m = std::make_shared<const Mesh>(BuildShape(p));
  meshes_.emplace(std::move(key), m);
  return m;
}

ShapeParams Shape::params() const {
  ShapeParams p;
  p.kind = kind;
  p.size = size;
  p.radius = radius;
  p.innerRadius = innerRadius;
  p.thickness = thickness;
  p.height = height;
  p.depth = depth;
  p.bevel = bevel;
  p.bevelSegments = bevelSegments;
  p.segments = segments;
  p.rings = rings;
  p.arc = arc;
  p.profile = profile;
  p.holes = holes;
  p.path = path;
  p.closed = closed;
  p.cornerRadius = cornerRadius;
  p.inset = inset;
  p.border = border;
  p.offset = offset;
  return p;
}

// Leaves `morphs` alone, as ShapeParams does not carry them.
void Shape::SetParams(const ShapeParams& p) {
  kind = p.kind;
  size = p.size;
  radius = p.radius;
  innerRadius = p.innerRadius;
  thickness = p.thickness;
  height = p.height;
  depth = p.depth;
  bevel = p.bevel;
  bevelSegments = p.bevelSegments;
  segments = p.segments;
  rings = p.rings;
  arc = p.arc;
  profile = p.profile;
  holes = p.holes;
  path = p.path;
  closed = p.closed;
  cornerRadius = p.cornerRadius;
  inset = p.inset;
  border = p.border;
  offset = p.offset;
  Changed();
}

std::shared_ptr<const Mesh> Shape::mesh() {
  if (!mesh_) {
    mesh_ = world().Get<MeshLibrary>().Get(params());
    // Changed drops only the mesh, so the deltas made for the old vertices go here.
    deltas_.clear();
  }
  return mesh_;
}

const std::vector<Vec3>* Shape::MorphDeltas(std::string_view name) {
  // Comes before the lookup because mesh() may clear stale deltas; `mesh_` keeps the reference
  // valid.
  const Mesh& m = *mesh();
  for (auto& [n, d] : deltas_)
    if (n == name) return &d;
  for (const ShapeMorph& morph : morphs) {
    if (morph.name != name) continue;
    std::vector<Vec3> d(m.positions.size());
    // With y 0.2, scale 0.5 and no move the delta is -0.1, which lands the vertex at 0.1 at full
    // weight.
    for (size_t i = 0; i < d.size(); ++i) d[i] = m.positions[i] * (morph.scale - Vec3(1)) + morph.move;
    // The pointer leads into `deltas_`, so it holds only until another morph is added or the mesh
    // is fetched anew.
    return &deltas_.emplace_back(morph.name, std::move(d)).second;
  }
  return nullptr;
}

void FieldCodec<ShapeMorph>::Read(const YAML::Node& v, ReadContext& c, ShapeMorph& out) {
  // Keys left out keep the defaults: no move, scale 1.
  out = {};
  if (!v.IsMap()) return c.Error(v, "expected a morph {name, move, scale}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it->first.Scalar();
    if (key == "name")
      FieldCodec<std::string>::Read(it->second, c, out.name);
    else if (key == "move")
      FieldCodec<Vec3>::Read(it->second, c, out.move);
    else if (key == "scale")
      FieldCodec<Vec3>::Read(it->second, c, out.scale);
    else
      c.Error(it->first, "unknown morph key '" + key + "' (name, move, scale)");
  }
  if (out.name.empty()) c.Error(v, "a morph needs a name");
}

}  // namespace mw

MW_REGISTER(mw::Shape)
