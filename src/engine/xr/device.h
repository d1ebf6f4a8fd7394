#pragma once
// Where the frames go and where input comes from: the desktop window, or a headset with the
// window as its mirror.
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/log.h"
#include "engine/xr/input.h"
#include "engine/xr/view.h"
#include "engine/xr/window.h"

namespace mw {

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string_view kind() const = 0;  // "desktop" or "headset"
  virtual InputSource& input() = 0;
  virtual Window& window() = 0;
  // Takes the platform's events and waits for the frame's turn. False once the device has
  // closed: the window was closed or Esc pressed, or the headset's session ended. input() may
  // be another source afterwards (a headset lost, the window took over).
  virtual bool BeginFrame() = 0;
  // Draws the frame's views through `sink`, each with its target bound, and shows them.
  virtual void EndFrame(const XrInput& input, const ViewSink& sink) = 0;
  // Asks the device to close; BeginFrame says false once it has.
  virtual void RequestClose() = 0;
};

// The window, with the desktop standing in for headset and controllers.
class DesktopDevice : public Device {
 public:
  explicit DesktopDevice(std::unique_ptr<Window> window);
  std::string_view kind() const override { return "desktop"; }
  InputSource& input() override { return input_; }
  DesktopInput& desktop() { return input_; }
  Window& window() override { return *window_; }
  bool BeginFrame() override;
  void EndFrame(const XrInput& input, const ViewSink& sink) override;
  void RequestClose() override { window_->RequestClose(); }
  // The one view of the window for a head pose in the world.
  EyeView ViewFor(const Pose& headWorld) const;

 private:
  std::unique_ptr<Window> window_;
  DesktopInput input_;
};

class OpenXrInput;

// A headset through OpenXR, with the window as its mirror and GL context. When the runtime
// loses the session it says so in one line and goes on as the desktop device in the same
// window, with the same world.
class HeadsetDevice : public Device {
 public:
  // How many frames the runtime gets to wind the session down after being asked to.
  static constexpr int kExitFrames = 300;
  HeadsetDevice(Log& log, std::unique_ptr<Window> window, std::unique_ptr<OpenXrInput> headset);
  ~HeadsetDevice() override;
  std::string_view kind() const override { return desktop_ ? "desktop" : "headset"; }
  InputSource& input() override;
  OpenXrInput& headset() { return *headset_; }
  // Null until the headset was lost; then the window that took over.
  DesktopDevice* fallback() { return desktop_.get(); }
  Window& window() override { return desktop_ ? desktop_->window() : *window_; }
  bool BeginFrame() override;
  void EndFrame(const XrInput& input, const ViewSink& sink) override;
  void RequestClose() override;

 private:
  Log& log_;
  std::unique_ptr<Window> window_;  // outlives the headset, whose swapchains are in its context
  std::unique_ptr<OpenXrInput> headset_;
  std::unique_ptr<DesktopDevice> desktop_;  // after a loss, with the window
  int closing_ = -1;                        // frames since the exit was asked for
};

struct DeviceOptions {
  bool desktop = false;  // the window even when a headset is there
  WindowOptions window;
};

// The headset when a runtime and a headset are there and `desktop` is off; else, after one log
// line saying why not, the window. Null, with one line in `error` saying what to do, when there
// is neither.
std::unique_ptr<Device> OpenDevice(Log& log, const DeviceOptions& options, std::string* error);

}  // namespace mw
