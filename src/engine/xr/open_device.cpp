#include "engine/xr/device.h"

namespace mw {

std::unique_ptr<Device> OpenDevice(Log& log, const DeviceOptions& o, std::string* error) {
  // The headset comes in the next step.
  auto window = Window::Open(o.window, error);
  if (!window) return nullptr;
  return std::make_unique<DesktopDevice>(std::move(window), log);
}

}  // namespace mw
