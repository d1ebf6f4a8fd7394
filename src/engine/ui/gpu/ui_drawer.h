#pragma once
// Draws panels with OpenGL ES 3.0: every canvas of a world in its place in the view, tested
// against the scene's depth, or one canvas straight on into the current framebuffer (a picture
// of a panel). Shapes, fills and text edges are worked out per pixel, so a panel is as sharp
// at two metres as at twenty centimetres.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/render/gpu/gpu.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace mw {

class UiDrawer {
 public:
  // The GL name of a library texture; the scene renderer's own uploads serve.
  using TextureSource = SceneRenderer::TextureName;

  UiDrawer();  // needs the context current
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;

  // Panels in every view that `renderer` draws, while this drawer lives.
  void AttachTo(SceneRenderer& renderer);
  // Every canvas that faces the eye, farthest first, into the bound framebuffer; the draw calls.
  int DrawWorld(World& world, const Mat4& viewProj, const Vec3& eye, const TextureSource& textures = {});
  // One canvas straight on, filling the target, over `clear` when given.
  void DrawFlat(Canvas& canvas, const RenderTarget& target, std::optional<Color> clear = std::nullopt,
                const TextureSource& textures = {});

  int drawCalls() const { return drawCalls_; }  // of the last call

 private:
  struct Impl;
  void DrawCanvas(Canvas& canvas, const Mat4& canvasToClip, const TextureSource& textures);
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<bool> alive_;
  int drawCalls_ = 0;
};

}  // namespace mw
