#pragma once
// Drawing a world with OpenGL ES 3.0 (through libepoxy). The window and headset code make
// their context current and hand a RenderTarget to DrawView; tests and tools draw without a
// display through an offscreen device and save PNG files.
//
//   auto gpu = GpuDevice::Offscreen();            // throws GpuError with one line to show
//   SceneRenderer renderer(*gpu);
//   OffscreenImage shot(1280, 720);
//   renderer.DrawView(world, ViewOfCamera(*ScreenCamera(world), shot.aspect()), shot.target());
//   SavePng("shot.png", shot.Read());
//
// Stereo is two DrawView calls, one per eye; the second reuses the first one's shadow map.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/pattern.h"
#include "engine/scene/world.h"

namespace mw {

// No usable graphics: the message says what is missing and what to do, on one line.
class GpuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An OpenGL ES 3.0 context: one made here without a display, or the caller's current one.
class GpuDevice {
 public:
  // A surfaceless EGL context (Mesa's software rasteriser does when there is no GPU).
  static std::unique_ptr<GpuDevice> Offscreen();
  // The context the caller has made current (a window's); throws when there is none.
  static std::unique_ptr<GpuDevice> FromCurrent();
  ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  // Makes this device's context current on the calling thread (offscreen devices).
  void MakeCurrent();
  // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
  const std::string& renderer() const { return renderer_; }
  int maxSamples() const { return maxSamples_; }
  // Mesa's software rasterisers, which draw on the processor.
  bool software() const;

 private:
  GpuDevice() = default;
  void ReadInfo();
  void* display_ = nullptr;
  void* context_ = nullptr;
  bool own_ = false;
  std::string renderer_;
  int maxSamples_ = 0;
};

// Where a view is drawn: a framebuffer of the current context (0 is a window's own) and the
// rectangle within it. A headset's swapchain image is wrapped by SceneRenderer::TextureTarget.
struct RenderTarget {
  uint32_t framebuffer = 0;
  int x = 0, y = 0, width = 0, height = 0;
  static RenderTarget Window(int width, int height) { return {0, 0, 0, width, height}; }
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

struct View {
  Mat4 view{1};        // world to eye (eye looks along +Z), see ViewFromPose
  Mat4 projection{1};  // see PerspectiveProjection and FrustumProjection
  int layers = -1;     // one bit per node layer drawn
  ClearMode clear = ClearMode::Sky;
  Color clearColor{0.2f, 0.22f, 0.25f, 1};
  bool fade = true;  // cover with the world's ViewFade
};
View ViewOfCamera(const Camera& camera, float aspect);

// How the edges of what is drawn are smoothed. A software rasteriser shades a multisampled
// picture at about the cost of shading every sample, so there the finished picture is filtered
// instead: where its brightness steps, it is blended along the step; elsewhere it is left as drawn.
enum class Smoothing { Auto, Multisample, Filter, None };

// Whether the depth of the opaque surfaces is drawn before they are shaded, so that each pixel
// is shaded once, by the surface in front. A software rasteriser spends most of a frame shading,
// and what is merged into one batch is drawn in no order from front to back.
enum class DepthFirst { Auto, On, Off };

struct RenderSettings {
  Smoothing smoothing = Smoothing::Auto;     // the filter on a software rasteriser, else multisampling
  DepthFirst depthFirst = DepthFirst::Auto;  // on a software rasteriser
  int msaa = 4;                              // samples; clamped to what the device has
  int shadowMapSize = 2048;
  float shadowDistance = 20;  // metres around the view that get shadows
  float exposure = 1;
};

// What the last view submitted, after culling.
struct FrameStats {
  int drawCalls = 0;  // of the view itself
  int shadowDrawCalls = 0;
  int depthDrawCalls = 0;  // of the opaque surfaces' depth drawn first
  int64_t triangles = 0;
  int visible = 0, culled = 0;  // renderers
  int instanced = 0;            // renderers drawn as instances of a shared draw
  int staticBatches = 0;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(GpuDevice& gpu, RenderSettings settings = {});
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;

  // Textures named by file are read relative to this folder.
  void SetContentRoot(std::string folder);
  RenderSettings& settings();

  void DrawView(World& world, const View& view, const RenderTarget& target);
  // A target drawing into a colour texture of the current context (a headset's swapchain
  // image); the framebuffer is made once per texture and kept.
  RenderTarget TextureTarget(uint32_t glTexture, int width, int height);
  // Draws every enabled camera that has a target texture into it, lowest order first.
  void DrawCameraTextures(World& world);
  const FrameStats& stats() const;
  // Largest figures of one view since the last reset (for --stats).
  const FrameStats& peak() const;
  void ResetPeak();

  // What is drawn into each view after the see-through objects, against the scene's depth and
  // under the fade (world-space panels). It gets a library texture's GL name through `texture`
  // and returns the draw calls it made.
  using TextureName = std::function<uint32_t(Texture*)>;
  using Overlay = std::function<int(World& world, const Mat4& viewProj, const Vec3& eye, const TextureName& texture)>;
  void SetOverlay(Overlay overlay);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A picture drawn offscreen and read back.
class OffscreenImage {
 public:
  OffscreenImage(int width, int height);
  ~OffscreenImage();
  OffscreenImage(const OffscreenImage&) = delete;
  RenderTarget target() const { return {fbo_, 0, 0, width_, height_}; }
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
  Image Read() const;

 private:
  uint32_t fbo_ = 0, tex_ = 0;
  int width_, height_;
};

// Writes an image (first row at the bottom) as a PNG; false when the file cannot be written.
bool SavePng(const std::string& path, const Image& image);

}  // namespace mw
