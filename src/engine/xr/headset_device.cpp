#include <thread>

#include "engine/xr/device.h"
#include "engine/xr/openxr_input.h"

namespace mw {

HeadsetDevice::HeadsetDevice(std::unique_ptr<Window> window, std::unique_ptr<OpenXrInput> headset)
    : window_(std::move(window)), headset_(std::move(headset)) {}

HeadsetDevice::~HeadsetDevice() { headset_.reset(); }

InputSource& HeadsetDevice::input() { return *headset_; }

void HeadsetDevice::RequestClose() {
  if (closing_ >= 0) return;
  closing_ = 0;
  headset_->RequestExit();
}

bool HeadsetDevice::BeginFrame() {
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
  if (!headset_->WaitFrame()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
}

void HeadsetDevice::EndFrame(const XrInput& input, const ViewSink& sink) {
  if (headset_->running()) headset_->EndFrame(input.trackingToWorld(), sink);
}

}  // namespace mw
