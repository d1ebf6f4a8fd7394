/*
 * Builds the view and projection matrices for an eye that looks along +Z, and picks the camera and
 * the fade that apply to a world's screen. Cameras enter a per-world list when enabled and leave
 * it when disabled, which lets ScreenCamera skip the scene walk unless several cameras compete. A
 * fade is started by FadeTo and carried forward by OnUpdate on the world's clock, while ActiveFade
 * only reads the result.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace mw {

MW_ENUM_NAMES(ClearMode, {"sky", 0}, {"color", 1}, {"nothing", 2})

Mat4 FrustumProjection(float l, float r, float d, float u, float n, float f) {
  Mat4 m(0);
  m[0][0] = 2 / (r - l);
  m[1][1] = 2 / (u - d);
  m[2][0] = -(r + l) / (r - l);
  m[2][1] = -(u + d) / (u - d);
  // Depth before the divide is m[2][2] * z + m[3][2]. With n = 1 and f = 3 that is 2z - 3, so z =
  // 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
  m[2][2] = (f + n) / (f - n);
  m[2][3] = 1;  // w = eye z: the eye looks along +Z
  m[3][2] = -2 * f * n / (f - n);
  return m;
}

Mat4 PerspectiveProjection(float fovYDeg, float aspect, float n, float f) {
  const float t = std::tan(glm::radians(fovYDeg) * 0.5f);
  return FrustumProjection(-t * aspect, t * aspect, -t, t, n, f);
}

Mat4 OrthographicProjection(float l, float r, float b, float t, float n, float f) {
  Mat4 m(1);
  m[0][0] = 2 / (r - l);
  m[1][1] = 2 / (t - b);
  m[2][2] = 2 / (f - n);
  m[3][0] = -(r + l) / (r - l);
  m[3][1] = -(t + b) / (t - b);
  m[3][2] = -(f + n) / (f - n);
  return m;
}

Mat4 ViewFromPose(const Vec3& position, const Quat& rotation) {
  // The inverse of the pose: move first, then turn back. The conjugate inverts a rotation only at
  // unit length, hence the normalize.
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(Mat4(1), -position);
}

Mat4 Camera::view() const { return ViewFromPose(node().position(), node().rotation()); }

Mat4 Camera::projection(float aspect) const { return PerspectiveProjection(fov, aspect, nearClip, farClip); }

namespace {
// The cameras on active objects, so that the screen's camera is found without a walk over the
// whole scene every frame.
struct LiveCameras : WorldSystem {
  explicit LiveCameras(World&) {}
  // Not owned, and in the order of enabling, which need not be the scene's order.
  std::vector<Camera*> list;
};
}  // namespace

void Camera::OnEnable() { world().Get<LiveCameras>().list.push_back(this); }
void Camera::OnDisable() { std::erase(world().Get<LiveCameras>().list, this); }

Camera* ScreenCamera(World& w) {
  Camera* only = nullptr;
  int found = 0;
  // `found` counts only cameras without a target, and `only` keeps the first of them.
  for (Camera* c : w.Get<LiveCameras>().list)
    if (!c->target.valid() && found++ == 0) only = c;
  if (found <= 1) return only;
  // Several: the first in the scene's order, as a walk finds it.
  for (Camera* c : w.FindObjectsOfType<Camera>())
    if (c->enabled() && !c->target.valid()) return c;
  return nullptr;
}

void ViewFade::FadeTo(float target, float seconds) {
  target_ = std::clamp(target, 0.0f, 1.0f);
  if (seconds <= 0) {
    alpha = target_;
    speed_ = 0;
    return;
  }
  // Constant speed from wherever alpha is now: 0.25 to 1 over 3 seconds is 0.25 per second. A new
  // call replaces a fade still running.
  speed_ = std::abs(target_ - alpha) / seconds;
}

void ViewFade::OnUpdate() {
  if (speed_ == 0) return;
  const float step = speed_ * static_cast<float>(world().deltaTime());
  // The last step lands exactly on the target instead of passing it, and the zero speed ends
  // fading().
  if (std::abs(target_ - alpha) <= step) {
    alpha = target_;
    speed_ = 0;
  } else {
    alpha += target_ > alpha ? step : -step;
  }
}

const ViewFade* ActiveFade(World& w) {
  const ViewFade* best = nullptr;
  for (const ViewFade* f : w.FindObjectsOfType<ViewFade>())
    if (f->enabled() && (!best || f->alpha > best->alpha)) best = f;
  return best;
}

}  // namespace mw

MW_REGISTER(mw::CameraTexture)
MW_REGISTER(mw::Camera)
MW_REGISTER(mw::ViewFade)
