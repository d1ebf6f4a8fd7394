/*
 * Drives a world from a device: each Step takes events, keeps the world's input on the device's
 * current source, ticks by the clamped time since the last step, and draws.
 */
#include "engine/xr/frame_loop.h"

#include <algorithm>

namespace mw {

double FrameLoop::ClampStep(double s) { return std::clamp(s, 0.0, kMaxStep); }

FrameLoop::FrameLoop(World& world, Device& device, ViewSink sink)
    : world_(world), device_(device), sink_(std::move(sink)), last_(Clock::now()) {
  world_.Get<XrInput>().UseSource(&device_.input());
}

FrameLoop::~FrameLoop() {
  // A source set by someone else in the meantime is left in place.
  if (auto* in = world_.Find<XrInput>(); in && in->source() == &device_.input()) in->UseSource(nullptr);
}

bool FrameLoop::Step() {
  if (world_.quitRequested() || !device_.BeginFrame()) return false;
  // A device may hand over to another source (a headset lost, its window taking over).
  if (XrInput& in = world_.Get<XrInput>(); in.source() != &device_.input()) in.UseSource(&device_.input());
  const Clock::time_point now = Clock::now();
  const double dt = ClampStep(std::chrono::duration<double>(now - last_).count());
  // Time cut off by the clamp is dropped, not caught up: a 2.5 s stall advances the world 0.1 s.
  last_ = now;
  world_.Tick(dt);
  device_.EndFrame(world_.Get<XrInput>(), sink_);
  ++frames_;
  return true;
}

void FrameLoop::Run() {
  while (Step()) {
  }
}

}  // namespace mw
