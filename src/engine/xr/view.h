#pragma once
// The seam between a device and the drawing side: for every view of a frame (one on the desktop,
// one per eye on a headset) the device calls a ViewSink with where the eye is, what it sees and
// which framebuffer to draw into, already bound with its viewport set.
//
//   device.EndFrame(world, [&](const EyeView& v) { renderer.Draw(world, v.view, v.projection); });
#include <functional>

#include "engine/scene/math.h"

namespace mw {

struct EyeView {
  int eye = 0;  // 0: the left eye, or the only view
  int eyeCount = 1;
  // World space; the eye looks along its +Z.
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  // Tangents of the half-angles of the field of view; left and down are negative.
  float tanLeft = -1, tanRight = 1, tanDown = -1, tanUp = 1;
  float nearClip = 0.05f, farClip = 400;
  Mat4 view{1};        // world to eye
  Mat4 projection{1};  // eye to OpenGL clip space, depth -1 at the near plane to 1 at the far one
  // The target: a GL framebuffer name (0 is the window's) and its size in pixels.
  unsigned framebuffer = 0;
  int width = 0, height = 0;
};

using ViewSink = std::function<void(const EyeView&)>;

// Fills view and projection from the pose, tangents and clip planes.
void FinishView(EyeView& v);

// Until the renderer draws: clears each view's target to one colour.
ViewSink ClearingSink(Color c = {0.35f, 0.45f, 0.55f, 1});

}  // namespace mw
