#pragma once
// The drawing state of a SceneRenderer, shared by its passes (scene_renderer.cpp for the view,
// shadow_pass.cpp, particle_pass.cpp).
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/render/gpu/gpu.h"
#include "engine/render/gpu/resources.h"
#include "engine/render/gpu/scene_gather.h"
#include "engine/render/gpu/shaders.h"
#include "engine/render/look.h"

namespace mw {

struct SceneRenderer::Impl {
  using DrawGroup = gpu::DrawGroup;
  using Scene = gpu::Scene;
  RenderSettings settings;
  int maxSamples = 0;
  bool software = false;  // the device draws on the processor
  // The surface programs by their SurfaceFeature bits, built when first drawn with, and what
  // every one of them is given once in each view.
  std::array<gpu::SurfaceProgram, gpu::kSurfaceFeatureSets> surfaces;
  gpu::SurfaceProgram* surface = nullptr;  // the one in use
  struct ViewUniforms {
    Mat4 viewProj{1};
    Vec3 eye{0}, sunDir{0, -1, 0}, sunColor{0}, sky{0}, ground{0};
    float shadowTexel = 0, shadowUv = 0;
  } viewUniforms;
  uint64_t viewSerial = 0;
  bool shadowsOn = false;           // whether this view has the key light's shadow map
  gpu::DepthProgram shadow, depth;  // the shadow map's, and the view's drawn before it is shaded
  gpu::ScreenProgram screen;
  gpu::Resources res;
  gpu::ViewBuffer buffer;
  GLuint emptyVao = 0, instanceVbo = 0, particleVao = 0, particleVbo = 0, particleIbo = 0;
  // The key light's shadow maps: the kept one of the casters at rest, and the one the view
  // samples when something moves, the kept one copied with the moving casters drawn over it.
  struct ShadowMap {
    GLuint tex = 0, fbo = 0;
    void Ensure(int size);
    void Release();
  } kept, moving;
  GLuint shadowTex = 0;  // the map the view samples
  int shadowSize = 0;
  gpu::StaticBatches batches;
  std::map<uint32_t, GLuint> textureTargets;  // framebuffers of swapchain images
  FrameStats stats, peak;
  // The kept map holds the casters that have not changed for kStillDraws views, and is kept
  // while they stay so and the middle of its square stays within a metre; the moving casters are
  // drawn over a copy of it whenever one of them changes. The other eye of a frame, and every
  // frame of a still scene, draw no shadow at all; a frame in which hands move draws the hands.
  static constexpr int kStillDraws = 30;
  struct CasterSeen {
    uint64_t state = 0;
    int resting = 0;
    uint64_t pass = 0;
  };
  std::unordered_map<const Renderer*, CasterSeen> casterSeen;
  uint64_t casterPass = 0;
  const World* shadowWorld = nullptr;
  uint64_t keptKey = 0, movingKey = 0;
  Vec3 shadowCentre{0};
  Mat4 lightViewProj{1};
  bool shadowValid = false, movingValid = false;
  SceneRenderer::Overlay overlay;
  std::vector<gpu::PointLightInfo> lamps;  // the view's nearest lamps

  void Draw(World& w, const View& view, const RenderTarget& target);
  bool Filtering() const;        // whether views are smoothed by the edge filter
  bool DepthDrawnFirst() const;  // whether the opaque surfaces' depth is drawn before they are shaded
  // A software rasteriser starts on what it was handed only when it is flushed: the view's draws
  // go to it in parts, so that its threads draw one part while the next is prepared.
  static constexpr int kGroupsInAPart = 8;
  // Sorts the casters into still and moving ones; gives the keys of both sets.
  void SortCasters(Scene& scene, uint64_t& keptKey, uint64_t& movingKey, bool& anyMoving);
  void DrawShadows(Scene& scene, World& w, const Vec3& centre);
  void DrawCasters(const Scene& scene, ShadowMap& into, gpu::Casters which, bool clear);
  // Into the shadow map, the view's depth alone, or the view shaded.
  enum class Pass { Shadow, Depth, Surface };
  void DrawGroups(const std::vector<DrawGroup>& groups, std::vector<Mat4>& instances, Pass pass);
  // Binds a mesh with its model matrices read from the instance buffer, from instance `first` on.
  void UseInstances(const gpu::GpuMesh& mesh, size_t first);
  // Makes the program of a look current, giving it the view's uniforms if this view has not.
  void UseSurface(const SurfaceLook& s, bool receive, bool shadows, int lampCount);
  void SetLook(const SurfaceLook& s);
  uint32_t LampsReaching(const Bounds& b) const;  // one bit for each of the view's lamps
  void UseLamps(uint32_t reach);
  void DrawParticles(const Scene& scene, const View& view, const Mat4& viewProj);
  // The halo round each highlighted thing and each ghost, over what is drawn; `height` is the
  // view's in pixels, which the halo's width follows.
  void DrawHalos(const std::vector<DrawGroup>& opaque, const std::vector<DrawGroup>& transparent, const Mat4& viewProj,
                 int width, int height);
};

namespace gpu {

// Frustum planes of a view-projection in OpenGL's clip space.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0, planes[1] = r3 - r0, planes[2] = r3 + r1;
    planes[3] = r3 - r1, planes[4] = r3 + r2, planes[5] = r3 - r2;
  }
  bool Sees(const Bounds& b) const {
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      const Vec3 v(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, v) + p.w < 0) return false;
    }
    return true;
  }
};

}  // namespace gpu
}  // namespace mw
