/*
 * Runs a frame on the desktop window: BeginFrame feeds its events to the input source, and
 * EndFrame draws and presents one view built from the head pose.
 */
#include "engine/xr/device.h"

namespace mw {

DesktopDevice::DesktopDevice(std::unique_ptr<Window> window)
    : window_(std::move(window)), input_(window_->width(), window_->height()) {
  input_.SetLook(0, DesktopInput::kStartPitch);
}

bool DesktopDevice::BeginFrame() {
  window_->Poll([this](const DesktopEvent& e) { input_.Handle(e); });
  // Esc quits once asked twice; the window's close button at once.
  return !window_->closeRequested() && !input_.quitConfirmed();
}

EyeView DesktopDevice::ViewFor(const Pose& head) const {
  EyeView v;
  v.position = head.position;
  v.rotation = head.rotation;
  // The tangent CursorRay uses too, so a pixel's ray meets what is drawn there. At 60 degrees t is
  // about 0.577; 1280 by 720 makes tanRight about 1.026.
  const float t = input_.tanHalfHeight();
  const float aspect = window_->height() > 0 ? static_cast<float>(window_->width()) / window_->height() : 1.0f;
  v.tanDown = -t;
  v.tanUp = t;
  v.tanLeft = -t * aspect;
  v.tanRight = t * aspect;
  v.width = window_->width();
  v.height = window_->height();
  FinishView(v);
  return v;
}

void DesktopDevice::EndFrame(const XrInput& input, const ViewSink& sink) {
  window_->BindDefaultFramebuffer();
  if (sink) sink(ViewFor(input.headWorld()));
  window_->Present();
}

}  // namespace mw
