/*
 * Does the geometry behind meshes: boxes, smooth normals and a builder that appends vertices and
 * triangles. Vertices must be added before the triangles that index them, since Triangle reads
 * their normals to choose the winding; Take then computes the bounds and hands the mesh over.
 */
#include "engine/render/mesh.h"

namespace mw {

Bounds Bounds::Transformed(const Mat4& m) const {
  Bounds out;
  // An empty box holds huge inverted limits, which must not be transformed as corners.
  if (empty()) return out;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: 5 gives max.x, min.y, max.z.
    Vec3 c{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    out.Add(Vec3(m * Vec4(c, 1)));
  }
  return out;
}

void Mesh::ComputeBounds() {
  bounds = {};
  for (const Vec3& p : positions) bounds.Add(p);
}

void Mesh::ComputeNormals(std::span<const Vec3> positions, std::span<const uint32_t> indices,
                          std::vector<Vec3>& normals) {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // Area-weighted; the builder's winding makes the cross product point outwards.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float l = glm::length(n);
    // Vertices without a usable triangle get +Y instead of a division by zero.
    n = l > 1e-12f ? n / l : Vec3(0, 1, 0);
  }
}

uint32_t MeshBuilder::Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
  m_.positions.push_back(p);
  m_.normals.push_back(n);
  m_.uvs.push_back(uv);
  return static_cast<uint32_t>(m_.positions.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vec3& pa = m_.positions[a];
  const Vec3 cr = glm::cross(m_.positions[b] - pa, m_.positions[c] - pa);
  if (glm::dot(cr, cr) < 1e-20f) return;  // degenerate (at an axis or a pole)
  const Vec3 n = m_.normals[a] + m_.normals[b] + m_.normals[c];
  // Swapping two corners reverses the facing.
  if (glm::dot(cr, n) < 0) std::swap(b, c);
  m_.indices.insert(m_.indices.end(), {a, b, c});
}

void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

Mesh MeshBuilder::Take() {
  m_.ComputeBounds();
  Mesh out = std::move(m_);
  // Leaves the builder empty and ready for another mesh.
  m_ = {};
  return out;
}

}  // namespace mw
