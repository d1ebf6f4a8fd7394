#pragma once
// Triangle meshes as the drawing side takes them: positions, normals and texture coordinates
// per vertex, three indices per triangle. Texture coordinates are in metres along the surface,
// so a pattern tiles at the same size on every object.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/scene/math.h"

namespace mw {

// An axis-aligned box; empty until something is added.
struct Bounds {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{-std::numeric_limits<float>::max()};

  bool empty() const { return min.x > max.x; }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return empty() ? Vec3(0) : max - min; }
  void Add(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Add(const Bounds& b) {
    if (b.empty()) return;
    Add(b.min);
    Add(b.max);
  }
  // The box that holds this one after `m`.
  Bounds Transformed(const Mat4& m) const;
};

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  Bounds bounds;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  void ComputeBounds();
  // Smooth normals from the triangles (for positions deformed at run time).
  static void ComputeNormals(std::span<const Vec3> positions, std::span<const uint32_t> indices,
                             std::vector<Vec3>& normals);
};

// A component that gives its node a mesh to draw (a Shape, a text block, a figure). The
// drawing side asks each frame and uploads a mesh once per distinct pointer.
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  // Null when there is nothing to draw.
  virtual std::shared_ptr<const Mesh> mesh() = 0;
};

// Appends vertices and triangles. Triangles are turned to face the way their normals point,
// so builders need not track winding.
class MeshBuilder {
 public:
  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // a-b-c-d around
  Mesh& mesh() { return m_; }
  Mesh Take();

 private:
  Mesh m_;
};

}  // namespace mw
