#include <thread>

#include "engine/xr/device.h"
#include "engine/xr/openxr_input.h"

namespace mw {

HeadsetDevice::HeadsetDevice(Log& log, std::unique_ptr<Window> window, std::unique_ptr<OpenXrInput> headset)
    : log_(log), window_(std::move(window)), headset_(std::move(headset)) {}

HeadsetDevice::~HeadsetDevice() { headset_.reset(); }

InputSource& HeadsetDevice::input() {
  if (desktop_) return desktop_->input();
  return *headset_;
}

void HeadsetDevice::RequestClose() {
  if (desktop_) return desktop_->RequestClose();
  if (closing_ >= 0) return;
  closing_ = 0;
  headset_->RequestExit();
}

bool HeadsetDevice::BeginFrame() {
  if (desktop_) return desktop_->BeginFrame();
  // The mirror's close button and Esc end the session too.
  window_->Poll([this](const DesktopEvent& e) {
    if (e.kind == DesktopEvent::Kind::KeyDown && e.key == Key::Escape) window_->RequestClose();
  });
  if (window_->closeRequested()) RequestClose();
  headset_->PollEvents();
  if (headset_->exitRequested()) return false;
  if (closing_ >= 0) ++closing_;
  if (closing_ > kExitFrames) return false;
  // Before the runtime's first frame, or between sessions, the world goes on at a gentle pace.
  if (!headset_->lost() && !headset_->WaitFrame() && !headset_->lost())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!headset_->lost()) return true;
  // The runtime is gone: what it held goes with it, and the window carries on.
  log_.Warning("headset: the runtime was lost (" + headset_->lostReason() + "); going on in the window");
  headset_.reset();
  if (closing_ >= 0) return false;  // it was closing anyway
  window_->SetVsync(true);
  desktop_ = std::make_unique<DesktopDevice>(std::move(window_));
  return desktop_->BeginFrame();
}

void HeadsetDevice::EndFrame(const XrInput& input, const ViewSink& sink) {
  if (desktop_) return desktop_->EndFrame(input, sink);
  if (headset_->running()) headset_->EndFrame(input.trackingToWorld(), sink);
}

}  // namespace mw
