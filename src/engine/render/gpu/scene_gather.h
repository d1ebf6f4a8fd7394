#pragma once
// What one view draws, read from the world: renderers with their meshes, lights, particles
// and the fade; and the merged meshes of static renderers.
#include <memory>
#include <tuple>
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
  double time = 0;  // the world's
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

// Renderers at rest merged into one mesh per material, layer and 16-metre cell. A static renderer
// rests from the start; any other opaque one once it has kept its place, mesh and materials for
// kRestingUpdates updates or kRestingSeconds of the world's time (props standing about, posed
// figures, parts fitted in place). One that moves leaves its batch and is drawn on its own until
// it has rested again, so what is lifted into place now and then costs two rebuilds, not one every
// frame it moves; only the batches whose members changed are built again.
class StaticBatches {
 public:
  void Update(Scene& scene, Resources& res);
  size_t size() const { return batches_.size(); }
  void Release();
  using Key = std::tuple<Material*, int, bool, bool, int, int, int>;  // material, layer, shadows, cell
  struct Batch {
    Material* material = nullptr;
    int layer = 0;
    bool cast = true, receive = true;
    glm::ivec3 cell{0};
    std::shared_ptr<Mesh> mesh;
    GpuMesh gpu;
    Key key;
    uint64_t members = 0;  // what it was built from
    Token alive;           // of its material
  };
  const std::vector<Batch>& batches() const { return batches_; }
  static constexpr int kRestingUpdates = 60;
  static constexpr double kRestingSeconds = 2;

 private:
  struct Seen {
    uint64_t version = 0;
    int resting = 0;   // updates since it last changed
    double since = 0;  // the world's time then
    uint64_t pass = 0;
  };
  std::unordered_map<const Renderer*, Seen> seen_;
  uint64_t pass_ = 0;
  std::vector<Batch> batches_;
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
