// The player: one device's world, on a headset when one is there, else in a window.
//
//   millwright [--content DIR] [--data DIR] [--scene NAME] [--desktop] [--stats]
//
// Without --scene it opens the menu. With --stats it logs the frame rate every five seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_output.h"
#include "engine/content/scene_loader.h"
#include "engine/device/preferences.h"
#include "engine/net/voice.h"
#include "engine/render/gpu/gpu.h"
#include "engine/scene/world.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/pointer_beams.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fonts.h"
#include "engine/ui/gpu/ui_drawer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_system.h"
#include "engine/xr/device.h"
#include "engine/xr/frame_loop.h"
#include "engine/xr/input.h"

namespace {

namespace fs = std::filesystem;
using namespace mw;

constexpr const char* kUsage = "usage: millwright [--content DIR] [--data DIR] [--scene NAME] [--desktop] [--stats]";

struct Options {
  fs::path content = "content";
  fs::path data;
  std::string scene;
  bool desktop = false;
  bool stats = false;
};

// Frames counted over a stretch of the clock, for the frame-rate budget.
class FrameRate {
 public:
  using Clock = std::chrono::steady_clock;
  // After each frame; every `kEvery` seconds, one line of what the frames took.
  void Frame(Log& log) {
    const Clock::time_point now = Clock::now();
    if (frames_ > 0) longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
    last_ = now;
    if (frames_++ == 0) {
      start_ = now;
      return;
    }
    const double span = std::chrono::duration<double>(now - start_).count();
    if (span < kEvery) return;
    const double counted = static_cast<double>(frames_ - 1);
    char line[160];
    std::snprintf(line, sizeof line,
                  "millwright: %.0f frames in %.1f s, %.1f a second, %.1f ms a frame (longest %.1f ms)", counted, span,
                  counted / span, 1000 * span / counted, 1000 * longest_);
    log.Info(line);
    frames_ = 0;
    longest_ = 0;
    Frame(log);
  }

 private:
  static constexpr double kEvery = 5.0;
  Clock::time_point start_, last_;
  uint64_t frames_ = 0;
  double longest_ = 0;
};

// The desktop's overlays hang this far before the eyes, nearer than any board they are read over.
constexpr float kOverlayDistance = 0.35f;
constexpr float kOverlayScale = kOverlayDistance / 0.7f;  // laid out for 0.7 m, shown nearer

// A small dark panel before the eyes, kept across scene loads and hidden at first.
Node* MakeOverlay(World& world, const char* name, Vec2 size) {
  Node* root = world.CreateNode(name);
  root->SetActive(false);
  world.KeepAcrossLoads(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->size = size * kOverlayScale;
  canvas->pixelsPerMetre = 1200 / kOverlayScale;
  auto* ground = root->AddComponent<UiRect>();
  ground->anchorMin = {0, 0};
  ground->anchorMax = {1, 1};
  ground->size = {0, 0};
  ground->color = Color{0.07f, 0.08f, 0.1f, 0.97f};
  ground->cornerRadius = 16;
  ground->takesRay = false;  // read, not pressed: the hand reaches past it
  return root;
}

// An overlay holding one text, inset from its edges.
Node* MakeOverlayText(World& world, const char* name, Vec2 size, Vec2 inset, const char* text, float fontSize,
                      Color colour, UiAlign alignment) {
  Node* root = MakeOverlay(world, name, size);
  Node* n = world.CreateNode("Text", root);
  auto* rect = n->AddComponent<UiRect>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->size = inset;
  rect->takesRay = false;
  auto* label = n->AddComponent<UiText>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = colour;
  return root;
}

// Asks before Esc quits.
Node* MakeQuitQuestion(World& world) {
  return MakeOverlayText(world, "QuitQuestion", {0.5f, 0.12f}, {-40, -30},
                         "Quit Millwright?\nEsc again quits; any other key or a click goes back.", 24,
                         Color{0.92f, 0.93f, 0.95f, 1}, UiAlign::TopLeft);
}

// Said while the cursor rests on something the hand does not reach.
Node* MakeReachHint(World& world) {
  return MakeOverlayText(world, "ReachHint", {0.62f, 0.06f}, {-32, -16},
                         "Out of reach: walk closer (W), or crouch (C) for what is low", 20,
                         Color{0.95f, 0.66f, 0.0f, 1}, UiAlign::Center);
}

// The desktop keys, in two columns.
Node* MakeLegend(World& world) {
  Node* root = MakeOverlay(world, "KeyLegend", {0.78f, 0.34f});
  // Two columns, the keys and what they do, from the legend's lines.
  std::string keys, meanings;
  std::string_view all = DesktopInput::Legend();
  while (!all.empty()) {
    size_t nl = all.find('\n');
    std::string_view line = all.substr(0, nl);
    all = nl == std::string_view::npos ? std::string_view{} : all.substr(nl + 1);
    size_t gap = line.find("  ");
    size_t rest = line.find_first_not_of(' ', gap);
    keys += std::string(line.substr(0, gap)) + "\n";
    meanings += std::string(gap == std::string_view::npos ? "" : line.substr(rest)) + "\n";
  }
  auto column = [&](const char* name, float from, float to, const std::string& text, Color color) {
    Node* n = world.CreateNode(name, root);
    auto* rect = n->AddComponent<UiRect>();
    rect->anchorMin = {from, 0};
    rect->anchorMax = {to, 1};
    rect->size = {-40, -40};
    rect->takesRay = false;
    auto* label = n->AddComponent<UiText>();
    label->text = text;
    label->fontSize = 20;
    label->wrap = false;  // one line a key, so the columns stay side by side
    label->color = color;
  };
  column("Keys", 0, 0.23f, keys, Color{0.95f, 0.66f, 0.0f, 1});
  column("Meanings", 0.21f, 1, meanings, Color{0.92f, 0.93f, 0.95f, 1});
  return root;
}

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

// A scene without a rig of its own is seen from where its camera stands: the tracking origin
// goes on the floor below it, turned the way it looks.
void PlaceRigAtCamera(World& world) {
  XrInput& in = world.Get<XrInput>();
  Camera* camera = ScreenCamera(world);
  if (in.origin() || !camera) return;
  const Vec3 at = camera->node().position();
  const Vec3 f = camera->node().forward();
  Node* rig = world.CreateNode("PlayerOrigin");
  rig->SetPosition(at - Vec3(0, DesktopInput::kStandingHeight, 0));
  if (f.x != 0 || f.z != 0) rig->SetRotation(AngleAxis(glm::degrees(std::atan2(f.x, f.z)), Vec3(0, 1, 0)));
  in.SetOrigin(rig);
}

// The scenes the content folder has, by name, for a refusal to list.
std::string SceneNames(const fs::path& content) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(content / "scenes", ec))
    if (e.path().extension() == ".yaml") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--desktop") {
      o.desktop = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--content" || a == "--data" || a == "--scene") {
      const char* v = i + 1 < argc ? argv[++i] : nullptr;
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
  // Scenes and templates made at run time (a sim started from the menu) come from the same folder.
  setenv("MW_CONTENT", fs::absolute(o.content, ec).c_str(), 1);
  if (o.data.empty()) o.data = DefaultDataFolder();
  fs::create_directories(o.data, ec);
  if (!fs::is_directory(o.data, ec))
    return Fail("cannot make the data folder '" + o.data.string() + "': give a writable one with --data DIR");

  // A scene that is not there is refused before a headset or a window is opened.
  if (!o.scene.empty() && !fs::is_regular_file(o.content / SceneLoader::SceneFile(o.scene), ec))
    return Fail("there is no scene '" + o.scene + "'; the scenes are: " + SceneNames(o.content));

  World world({.device = "player"});
  World::Scope scope(world);
  world.Get<DeviceData>().Open(o.data);
  DeviceOptions device;
  device.desktop = o.desktop;
  std::string error;
  auto dev = OpenDevice(world.log(), device, &error);
  if (!dev) return Fail(error);
  std::unique_ptr<GpuDevice> gpu;
  try {
    gpu = GpuDevice::FromCurrent();
  } catch (const GpuError& e) {
    return Fail(e.what());
  }
  // Panels need their fonts; without them no text can be shown.
  if (auto missing = CheckFonts()) return Fail(*missing);
  SceneRenderer renderer(*gpu);
  renderer.SetContentRoot(o.content.string());
  UiDrawer panels;
  panels.AttachTo(renderer);
  world.log().Info("millwright: running on the " + std::string(dev->kind()) + " (" + gpu->renderer() + "), data in " +
                   o.data.string());

  const SceneLoader loader(o.content);
  std::shared_ptr<LoadOperation> load;
  // Without a scene named, the device starts where a trainee does: at the menu.
  if (o.scene.empty() && fs::exists(o.content / SceneLoader::SceneFile("menu"), ec)) o.scene = "menu";
  if (o.scene.empty())
    world.log().Info("the content has no menu: name a scene with --scene NAME");
  else
    load = loader.LoadAsync(world, o.scene);

  // Each view is drawn as the scene's screen camera sees (its layers, clear and clip planes),
  // from where the device puts the eye.
  auto draw = [&](const EyeView& e) {
    View v;
    v.view = e.view;
    v.projection = e.projection;
    if (Camera* c = ScreenCamera(world)) {
      v.projection = FrustumProjection(e.tanLeft, e.tanRight, e.tanDown, e.tanUp, c->nearClip, c->farClip);
      v.layers = c->layers;
      v.clear = c->clear;
      v.clearColor = c->clearColor;
    }
    if (e.eye == 0) renderer.DrawCameraTextures(world);
    renderer.DrawView(world, v, {e.framebuffer, 0, 0, e.width, e.height});
  };
  FrameLoop loop(world, *dev, draw);
  // Sound from the default device (without one, a warning and silence), heard from the head.
  AudioOutput sound(world.log());
  // In a session this device speaks through its microphone; without one it listens only.
  world.Get<VoiceChat>().UseMicrophone();
  // Each hand's aim operates the panels it points at.
  world.Get<HandPointers>();
  // What each hand points with is drawn: a beam to what it aims at, a dot on a panel.
  world.Get<PointerBeams>();
  Node* legend = nullptr;
  Node* quitQuestion = nullptr;
  Node* reachHint = nullptr;
  double outOfReachFor = 0;  // seconds the cursor has rested on something out of reach
  FrameRate rate;
  bool open = false;  // frames are counted once the scene is open, not while it loads
  while (loop.Step()) {
    if (o.stats && open) rate.Frame(world.log());
    // The window, from the start or since a lost headset handed over to it.
    auto* desktop = dynamic_cast<DesktopDevice*>(dev.get());
    if (auto* headset = dynamic_cast<HeadsetDevice*>(dev.get())) desktop = headset->fallback();
    if (desktop && !legend) legend = MakeLegend(world);
    if (desktop && !quitQuestion) quitQuestion = MakeQuitQuestion(world);
    if (desktop && !reachHint) reachHint = MakeReachHint(world);
    XrInput& in = world.Get<XrInput>();
    const Pose ear = in.headWorld();
    sound.Update(world.Get<AudioSystem>(), {ear.position, ear.rotation});
    if (desktop) {
      // The key legend and the quit question hang in front of the eyes while they are shown.
      const Pose head = in.headWorld();
      auto show = [&](Node* overlay, bool shown, float below) {
        if (overlay->activeSelf() != shown) overlay->SetActive(shown);
        if (shown)
          overlay->SetPositionAndRotation(head.position + head.rotation * Vec3(0, -below, kOverlayDistance),
                                          head.rotation);
      };
      show(legend, desktop->desktop().legendShown(), 0.025f);
      show(quitQuestion, desktop->desktop().quitAsked(), 0);
      // Not at every sweep of the cursor across the room: once it rests there a moment.
      outOfReachFor = desktop->desktop().outOfReach() ? outOfReachFor + world.deltaTime() : 0;
      show(reachHint, outOfReachFor > 0.6 && !desktop->desktop().legendShown(), 0.13f);
    }
    if (load && load->done()) {
      // Content with errors is refused, each error on a line of its own.
      if (!load->ok()) {
        for (const std::string& line : load->errors()) std::fprintf(stderr, "%s\n", line.c_str());
        return Fail("the scene '" + o.scene + "' cannot be opened");
      }
      PlaceRigAtCamera(world);
      world.log().Info("millwright: " + o.scene + " is open");
      load.reset();
      open = true;
    }
  }
  world.log().Info("millwright: closed after " + std::to_string(loop.frames()) + " frames");
  return 0;
}
