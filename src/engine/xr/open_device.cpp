/*
 * Tries the headset first, unless the options ask for the desktop, and falls back to a plain
 * window when the headset cannot be created or started. Null comes back only when a window does
 * not open.
 */
#include "engine/xr/device.h"
#include "engine/xr/openxr_input.h"

namespace mw {

std::unique_ptr<Device> OpenDevice(Log& log, const DeviceOptions& o, std::string* error) {
  if (!o.desktop) {
    std::string why;
    if (auto headset = OpenXrInput::Create(log, &why)) {
      WindowOptions wo = o.window;
      wo.api = headset->graphicsApi();
      wo.vsync = false;  // the runtime paces the frames
      wo.title += " (headset mirror)";
      auto window = Window::Open(wo, error);
      // No second try follows here: without the mirror window the whole opening fails.
      if (!window) return nullptr;
      if (headset->Start(*window, &why))
        return std::make_unique<HeadsetDevice>(log, std::move(window), std::move(headset));
      headset.reset();  // its swapchains live in the window's context
      why = "headset: " + why;
    }
    log.Info(why + "; using the desktop window");
  }
  auto window = Window::Open(o.window, error);
  if (!window) return nullptr;
  return std::make_unique<DesktopDevice>(std::move(window));
}

}  // namespace mw
