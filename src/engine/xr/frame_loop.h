#pragma once
// Runs a world on a device in real time: the device's events, one world tick with the time that
// has passed, the frame's views.
#include <chrono>
#include <cstdint>

#include "engine/xr/device.h"

namespace mw {

class FrameLoop {
 public:
  // A frame never advances the world by more than this, so a stall (a load, a debugger) does
  // not throw things across the room.
  static constexpr double kMaxStep = 0.1;
  static double ClampStep(double seconds);

  // Feeds the world's input from the device for as long as the loop lives.
  FrameLoop(World& world, Device& device, ViewSink sink);
  ~FrameLoop();

  // One frame; false once the device has closed.
  bool Step();
  // Frames until the device closes.
  void Run();
  uint64_t frames() const { return frames_; }

 private:
  using Clock = std::chrono::steady_clock;
  World& world_;
  Device& device_;
  ViewSink sink_;
  Clock::time_point last_;
  uint64_t frames_ = 0;
};

}  // namespace mw
