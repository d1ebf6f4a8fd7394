/*
 * Walks the scene's node tree and reports which drawn meshes reach into the boxes given as panels.
 * Each mesh is carried into a panel's own frame, where the box is axis-aligned, and its triangles
 * are cut to that box; the extent of what remains becomes the overlap's size and place. Cheap
 * bounds tests on the whole mesh and then on each triangle come before the cutting. The panels'
 * inverse transforms must be ready before the walk starts, as they are looked up by panel index.
 */
#include "surfaces/panel_overlaps.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw::surfaces {
namespace {

// The mesh an object is drawn with, as the drawing side finds it; null when it draws nothing.
std::shared_ptr<const Mesh> DrawnMesh(const Node& n, int layers) {
  // The range is tested first because shifting a 32-bit value by a negative count or by 32 or more
  // is undefined.
  if (n.layer() < 0 || n.layer() >= 32 || !((static_cast<unsigned>(layers) >> n.layer()) & 1u)) return nullptr;
  const Renderer* renderer = nullptr;
  MeshSource* source = nullptr;
  for (const auto& c : n.components()) {
    if (!c->enabled() || !c->created()) continue;
    if (auto* r = dynamic_cast<const Renderer*>(c.get())) renderer = r;
    if (auto* s = dynamic_cast<MeshSource*>(c.get())) source = s;
  }
  if (!renderer || !source) return nullptr;
  std::shared_ptr<const Mesh> mesh = source->mesh();
  return mesh && !mesh->indices.empty() ? mesh : nullptr;
}

// The panel's depth as a box in its own frame.
struct Box {
  Vec3 min, max;
};

// Width and height are centred on the panel's origin, while depth runs from nearZ to farZ: a size
// of 2 by 1 spans x -1..1 and y -0.5..0.5.
Box BoxOf(const Panel& p) { return {Vec3(-p.size * 0.5f, p.nearZ), Vec3(p.size * 0.5f, p.farZ)}; }

// What of a convex polygon lies inside the box, one face of it at a time.
std::vector<Vec3> Clip(std::vector<Vec3> poly, const Box& box) {
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      const float limit = side < 0 ? box.min[axis] : box.max[axis];
      std::vector<Vec3> out;
      for (size_t i = 0; i < poly.size(); ++i) {
        const Vec3 p = poly[i], q = poly[(i + 1) % poly.size()];
        const float dp = side * (limit - p[axis]), dq = side * (limit - q[axis]);  // >= 0 inside
        if (dp >= 0) out.push_back(p);
        // An edge that changes sides adds its crossing point. With limit 1 on the max side, p at 0
        // and q at 2 give dp 1 and dq -1, so the cut is halfway, at 1. Differing signs also keep
        // the divisor from being zero.
        if ((dp >= 0) != (dq >= 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
      }
      poly = std::move(out);
      if (poly.empty()) return poly;
    }
  return poly;
}

bool Apart(const Vec3& amin, const Vec3& amax, const Box& b) {
  // Strict comparisons: boxes that only touch are not apart.
  return glm::any(glm::lessThan(amax, b.min)) || glm::any(glm::lessThan(b.max, amin));
}

// The extent of the mesh's triangles inside the panel's box, in the panel's frame; false when
// none reaches into it.
bool Inside(const Mesh& mesh, const Mat4& toPanel, const Box& box, Vec3& min, Vec3& max) {
  Vec3 bmin(1e30f), bmax(-1e30f);
  // The bits of k pick each corner, so 5 is max x, min y, max z. All eight are needed, since a
  // rotation can make any of them the extreme.
  for (int k = 0; k < 8; ++k) {
    const Vec3 c((k & 1) ? mesh.bounds.max.x : mesh.bounds.min.x, (k & 2) ? mesh.bounds.max.y : mesh.bounds.min.y,
                 (k & 4) ? mesh.bounds.max.z : mesh.bounds.min.z);
    const Vec3 p(toPanel * Vec4(c, 1));
    bmin = glm::min(bmin, p), bmax = glm::max(bmax, p);
  }
  // A mesh with empty bounds can't be ruled out here, so its triangles decide.
  if (!mesh.bounds.empty() && Apart(bmin, bmax, box)) return false;
  bool found = false;
  min = Vec3(1e30f), max = Vec3(-1e30f);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::vector<Vec3> tri(3);
    for (int k = 0; k < 3; ++k) tri[k] = Vec3(toPanel * Vec4(mesh.positions[mesh.indices[i + k]], 1));
    const Vec3 tmin = glm::min(glm::min(tri[0], tri[1]), tri[2]), tmax = glm::max(glm::max(tri[0], tri[1]), tri[2]);
    if (Apart(tmin, tmax, box)) continue;
    for (const Vec3& p : Clip(std::move(tri), box)) {
      min = glm::min(min, p), max = glm::max(max, p);
      found = true;
    }
  }
  return found;
}

struct Finder {
  const std::vector<Panel>& panels;
  std::vector<Mat4> fromWorld;
  int layers;
  const std::function<bool(const Node&)>& leaveOut;
  std::vector<PanelOverlap> found;

  void Visit(const Node& n) {
    // Returning here also skips everything below the node.
    if (!n.activeInHierarchy() || (leaveOut && leaveOut(n))) return;
    if (std::shared_ptr<const Mesh> mesh = DrawnMesh(n, layers))
      for (size_t i = 0; i < panels.size(); ++i) {
        PanelOverlap o;
        if (!Inside(*mesh, fromWorld[i] * n.localToWorld(), BoxOf(panels[i]), o.min, o.max)) continue;
        o.object = n.path();
        o.panel = panels[i].name;
        // The middle of the extent, which need not lie on the mesh itself.
        o.at = Vec3(panels[i].toWorld * Vec4((o.min + o.max) * 0.5f, 1));
        found.push_back(std::move(o));
      }
    for (const Node* c : n.children()) Visit(*c);
  }
};

}  // namespace

std::string PanelOverlap::ToString() const {
  char line[256];
  const Vec3 size = max - min;
  std::snprintf(line, sizeof line, " through %s: %.3f × %.3f m, x %.3f..%.3f y %.3f..%.3f of its middle, %.0f mm deep",
                panel.c_str(), size.x, size.y, min.x, max.x, min.y, max.y, size.z * 1000);
  return object + line;
}

int ScreenLayers(World& world) {
  // All bits set, so without a matching camera every layer counts; with several, the last one
  // found wins.
  int layers = -1;
  for (Node* r : world.roots())
    for (Camera* c : r->GetComponentsInChildren<Camera>())
      if (c->enabled() && !c->target.valid()) layers = c->layers;
  return layers;
}

std::vector<PanelOverlap> FindThroughPanels(World& world, const std::vector<Panel>& panels, int layers,
                                            const std::function<bool(const Node&)>& leaveOut) {
  Finder f{panels, {}, layers, leaveOut, {}};
  for (const Panel& p : panels) f.fromWorld.push_back(glm::inverse(p.toWorld));
  for (const Node* r : world.roots()) f.Visit(*r);
  return f.found;
}

}  // namespace mw::surfaces
