// The player: one device's world, on a headset when one is there, else in a window.
//
//   millwright [--content DIR] [--data DIR] [--scene NAME] [--desktop]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/scene/world.h"
#include "engine/xr/device.h"
#include "engine/xr/frame_loop.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: millwright [--content DIR] [--data DIR] [--scene NAME] [--desktop]";

struct Options {
  fs::path content = "content";
  fs::path data;
  std::string scene;
  bool desktop = false;
};

int Fail(const std::string& line, int code = 1) {
  std::fprintf(stderr, "millwright: %s\n", line.c_str());
  return code;
}

// The device's own folder, as a headset keeps one per application.
fs::path DefaultDataFolder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "millwright";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/millwright";
  return "millwright-data";
}

// Integration point for the content loader: opens `scene`, or the start scene of the settings
// when none is named, from the content folder, asynchronously, and refuses content with errors.
void OpenFirstScene(mw::World& world, const fs::path& content, const std::string& scene) {
  world.log().Info("scenes are not loaded yet: " + (scene.empty() ? std::string("the start scene") : scene) + " from " +
                   content.string() + " stays closed");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--desktop") {
      o.desktop = true;
    } else if (a == "--content" || a == "--data" || a == "--scene") {
      const char* v = value(a.c_str());
      if (!v || !*v) return Fail(a + " needs a value; " + kUsage, 2);
      if (a == "--content") o.content = v;
      if (a == "--data") o.data = v;
      if (a == "--scene") o.scene = v;
    } else {
      return Fail("unknown option '" + a + "'; " + kUsage, 2);
    }
  }
  std::error_code ec;
  if (!fs::is_directory(o.content, ec))
    return Fail("no content folder at '" + o.content.string() + "': give it with --content DIR");
  if (o.data.empty()) o.data = DefaultDataFolder();
  fs::create_directories(o.data, ec);
  if (!fs::is_directory(o.data, ec))
    return Fail("cannot make the data folder '" + o.data.string() + "': give a writable one with --data DIR");

  mw::World world({.device = "player"});
  mw::DeviceOptions device;
  device.desktop = o.desktop;
  std::string error;
  auto dev = mw::OpenDevice(world.log(), device, &error);
  if (!dev) return Fail(error);
  world.log().Info("millwright: running on the " + std::string(dev->kind()) + ", data in " + o.data.string());
  OpenFirstScene(world, o.content, o.scene);

  // Integration point for the renderer: it draws each view here; until then views are cleared.
  mw::FrameLoop loop(world, *dev, mw::ClearingSink());
  loop.Run();
  world.log().Info("millwright: closed after " + std::to_string(loop.frames()) + " frames");
  return 0;
}
