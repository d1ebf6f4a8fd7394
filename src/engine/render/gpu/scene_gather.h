#pragma once
// What one view draws, read from the world: renderers with their meshes, lights, particles
// and the fade; and the merged meshes of static renderers.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gpu/resources.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"

namespace mw {
class BlendShapeSet;
class Shape;
}  // namespace mw

namespace mw::gpu {

struct DrawItem {
  Renderer* renderer = nullptr;
  std::shared_ptr<const Mesh> mesh;
  const BlendShapeSet* shapes = nullptr;
  Shape* shape = nullptr;  // when the mesh is a Shape, whose morphs fill blend shapes given no deltas
  Mat4 model{1};
  Bounds bounds;
  std::vector<Material*> materials;
  int layer = 0;
  bool batched = false;  // drawn as part of a static batch
  // What its shadow depends on (place, mesh, bending, materials and their cut-offs), and
  // whether it has changed lately: a moving caster is drawn over the kept map of the still ones.
  uint64_t casterState = 0;
  bool moving = false;
};

struct PointLightInfo {
  Vec4 posRange;
  Vec3 color;
};

struct Scene {
  std::vector<DrawItem> items;
  bool hasSun = false, sunShadows = false;
  Vec3 sunDir{0, -1, 0}, sunColor{0};
  Vec3 sky{0}, ground{0};
  std::vector<PointLightInfo> points;  // the nearest few
  std::vector<Particles*> particles;
  const ViewFade* fade = nullptr;
};

uint64_t Mix(uint64_t h, uint64_t v);

void Gather(World& w, const Vec3& eye, Scene& out);
// Whether a camera's mask leaves out a layer.
bool Masked(int layers, int layer);

struct DrawGroup {
  GpuMesh* mesh = nullptr;
  const Material* material = nullptr;
  bool receiveShadows = true, transparent = false;
  std::vector<Mat4> models;
  Vec3 centre{0};
  float distance = 0;  // from the eye to the nearest of its boxes
  Bounds bounds;       // what all of its copies cover, for the lamps that reach it
  size_t order = 0;
};

// Static renderers merged into one mesh per material, layer and 16-metre cell, rebuilt when
// one joins, changes material or goes. A static renderer that moves leaves the batches and is
// drawn on its own until it has rested for kRestingUpdates updates, so a static group that is
// lifted into place now and then costs two rebuilds, not one every frame it moves.
class StaticBatches {
 public:
  void Update(Scene& scene, Resources& res);
  size_t size() const { return batches_.size(); }
  void Release();
  struct Batch {
    Material* material = nullptr;
    int layer = 0;
    bool cast = true, receive = true;
    glm::ivec3 cell{0};
    std::shared_ptr<Mesh> mesh;
    GpuMesh gpu;
  };
  const std::vector<Batch>& batches() const { return batches_; }
  static constexpr int kRestingUpdates = 60;

 private:
  struct Seen {
    uint64_t version = 0;
    int resting = kRestingUpdates;  // updates since it last moved; new ones count as resting
    uint64_t pass = 0;
  };
  std::unordered_map<const Renderer*, Seen> seen_;
  uint64_t pass_ = 0;
  std::vector<Batch> batches_;
  std::vector<Token> alive_;  // of the materials batched
  uint64_t signature_ = 0;
};

// Groups of draws seen through `planes`: opaque ones by mesh and material (instanced), see-through
// ones one by one. The shadow pass takes only what casts shadows: the still casters (the static
// batches among them), the moving ones, or all.
enum class Casters { All, Still, Moving };
void CollectGroups(const Scene& scene, StaticBatches& batches, Resources& res, const Vec4* planes, bool shadowPass,
                   int layers, const Vec3& eye, std::vector<DrawGroup>& opaque,
                   std::vector<DrawGroup>* transparent = nullptr, int* visible = nullptr, int* culled = nullptr,
                   Casters casters = Casters::All);

}  // namespace mw::gpu
