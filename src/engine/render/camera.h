#pragma once
// Cameras, the textures they may draw into, and the headset fade, as state.
//
//   - {type: Camera, fov: 40, target: ZoomPicture, layers: 1}
//   - {type: CameraTexture, name: ZoomPicture, width: 256, height: 256}
//   - {type: ViewFade, color: [0, 0, 0, 1]}
//
// A camera looks along its node's +Z and sees the node layers whose bits are set in `layers`.
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace mw {

// A texture that a camera draws into; a material shows it like any other texture.
class CameraTexture : public Texture {
  MW_TYPE(CameraTexture, Texture)
 public:
  CameraTexture() = default;
  CameraTexture(int w, int h, int depth = 24) : width(w), height(h), depthBits(depth) {}
  int width = 256;
  MW_FIELD(width)
  int height = 256;
  MW_FIELD(height)
  int depthBits = 24;  // 0: no depth buffer
  MW_FIELD(depthBits)
  // Counts the pictures drawn into it, so a reader knows when one is new.
  uint64_t frames = 0;
};

enum class ClearMode { Sky, Color, Nothing };

class Camera : public Component {
  MW_TYPE(Camera, Component)
 public:
  float fov = 60;  // degrees, vertical
  MW_FIELD(fov)
  float nearClip = 0.05f;
  MW_FIELD(nearClip)
  float farClip = 400;
  MW_FIELD(farClip)
  ClearMode clear = ClearMode::Sky;
  MW_FIELD(clear)
  Color clearColor{0.2f, 0.22f, 0.25f, 1};
  MW_FIELD(clearColor)
  Ref<CameraTexture> target;
  MW_FIELD(target)
  int layers = -1;
  MW_FIELD(layers)
  int order = 0;  // cameras into textures draw lowest first
  MW_FIELD(order)

  bool Sees(int layer) const { return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layers) >> layer) & 1u); }
  // World to eye, eye looking along +Z.
  Mat4 view() const;
  Mat4 projection(float aspect) const;
  void OnEnable() override;
  void OnDisable() override;
};

// The first enabled camera on an active node that draws to the screen (no target texture).
Camera* ScreenCamera(World& w);

// A colour over the whole view, for a teleport's fade. `alpha` 0 shows the scene, 1 covers it.
class ViewFade : public Component {
  MW_TYPE(ViewFade, Component)
 public:
  Color color{0, 0, 0, 1};
  MW_FIELD(color)
  float alpha = 0;
  MW_FIELD(alpha)

  // Moves alpha to `target` over `seconds` of the world's clock (at once for 0).
  void FadeTo(float target, float seconds);
  bool fading() const { return speed_ != 0; }
  void OnUpdate() override;

 private:
  float target_ = 0, speed_ = 0;
};

// The fade that covers a world's view: the most covering enabled one on an active node.
const ViewFade* ActiveFade(World& w);

// Projections into OpenGL's clip space from eye space as the engine has it (+Z forward, +Y up,
// +X right). Depth runs -1 at the near plane to 1 at the far plane.
Mat4 PerspectiveProjection(float fovYDeg, float aspect, float nearClip, float farClip);
// From the tangents of the four half-angles, as a headset reports each eye (left and down negative).
Mat4 FrustumProjection(float tanLeft, float tanRight, float tanDown, float tanUp, float nearClip, float farClip);
Mat4 OrthographicProjection(float left, float right, float bottom, float top, float nearClip, float farClip);
// World to eye for an eye at `position` turned by `rotation`.
Mat4 ViewFromPose(const Vec3& position, const Quat& rotation);

}  // namespace mw
