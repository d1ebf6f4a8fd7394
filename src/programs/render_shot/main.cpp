// render-shot: draws the built-in industrial corner, or a scene of the content, without a
// display and writes a PNG.
//
//   render-shot OUT.png [--view corner|bolts|platform] [--scene NAME [--eye X,Y,Z --at X,Y,Z]] [--size 1280x720]
//   [--seconds S] [--frames N] [--clutter ROWS] [--msaa N | --filter]
//   [--shadow-map N] [--moving] [--stats]
//
// The world runs S seconds (1.5 by default) at 60 frames a second before the picture is taken,
// so clips and videos can be caught at a given moment; cameras that draw into textures draw first.
// --frames draws the view N more times and reports the time of one (--moving turns a bag each
// frame, so the shadow map is drawn every time). A scene is read from MW_CONTENT (else ./content)
// and seen through its first camera, or from --eye towards --at. --stats prints
// `name value` lines. Edges are smoothed as the window smooths them (the edge filter on a
// software rasteriser, else multisampling) unless --msaa N asks for N samples (0: none) or
// --filter for the filter. With no usable graphics it prints one line saying what to install and
// exits with status 2; a scene with panels whose fonts are missing, likewise with status 1.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/content/scene_loader.h"
#include "engine/render/gpu/gpu.h"
#include "engine/ui/fonts.h"
#include "engine/ui/gpu/ui_drawer.h"
#include "engine/ui/ui_system.h"
#include "programs/render_shot/corner_scene.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: render-shot OUT.png [--view corner|bolts|platform] [--scene NAME [--eye X,Y,Z --at X,Y,Z]] "
               "[--size WxH] [--seconds S] [--frames N] [--clutter ROWS] "
               "[--msaa N | --filter] [--shadow-map N] [--moving] [--stats]\n");
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace mw;
  if (argc < 2 || argv[1][0] == '-') return Usage();
  const std::string out = argv[1];
  int width = 1280, height = 720, frames = 0, clutter = 0, msaa = 4, shadowMap = 2048;
  double seconds = 1.5;
  bool stats = false, moving = false;
  Smoothing smoothing = Smoothing::Auto;
  std::string viewName = "corner", sceneName;
  Vec3 eye(0, 1.7f, -5), at(0, 1, 0);
  bool eyeGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return Usage();
    } else if (a == "--seconds" && more) {
      seconds = std::atof(argv[++i]);
      if (seconds < 0) return Usage();
    } else if (a == "--frames" && more) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--clutter" && more) {
      clutter = std::atoi(argv[++i]);
    } else if (a == "--msaa" && more) {
      msaa = std::atoi(argv[++i]);
      smoothing = msaa > 0 ? Smoothing::Multisample : Smoothing::None;
    } else if (a == "--filter") {
      smoothing = Smoothing::Filter;
    } else if (a == "--shadow-map" && more) {
      shadowMap = std::atoi(argv[++i]);
    } else if (a == "--scene" && more) {
      sceneName = argv[++i];
    } else if ((a == "--eye" || a == "--at") && more) {
      Vec3& v = a == "--eye" ? eye : at;
      if (std::sscanf(argv[++i], "%f,%f,%f", &v.x, &v.y, &v.z) != 3) return Usage();
      eyeGiven = true;
    } else if (a == "--view" && more) {
      viewName = argv[++i];
    } else if (a == "--moving") {
      moving = true;
    } else if (a == "--stats") {
      stats = true;
    } else {
      return Usage();
    }
  }
  try {
    auto gpu = GpuDevice::Offscreen();
    World world;
    World::Scope scope(world);
    std::unique_ptr<shot::CornerScene> corner;
    Camera* camera = nullptr;
    if (sceneName.empty()) {
      corner = std::make_unique<shot::CornerScene>(world);
      if (clutter > 0) corner->AddClutter(clutter);
      if (!corner->SetView(viewName)) return Usage();
      camera = &corner->camera();
    } else {
      SceneLoader loader;
      auto op = loader.Load(world, sceneName);
      for (const std::string& e : op->errors()) std::fprintf(stderr, "%s\n", e.c_str());
      if (!op->ok()) return 1;
      // Panels need their fonts; without them there is nothing right to show.
      if (auto* ui = world.Find<UiSystem>(); ui && !ui->canvases().empty())
        if (auto missing = CheckFonts()) {
          std::fprintf(stderr, "render-shot: %s\n", missing->c_str());
          return 1;
        }
      camera = eyeGiven ? nullptr : ScreenCamera(world);
    }
    if (!camera) {
      // A scene without a camera of its own is seen from --eye towards --at.
      Node* n = world.CreateNode("ShotCamera");
      n->SetPosition(eye);
      n->SetRotation(glm::quatLookAtLH(glm::normalize(at - eye), Vec3(0, 1, 0)));
      camera = n->AddComponent<Camera>();
    }
    for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) world.Tick(1.0 / 60);
    RenderSettings settings;
    settings.msaa = msaa;
    settings.smoothing = smoothing;
    settings.shadowMapSize = shadowMap;
    SceneRenderer renderer(*gpu, settings);
    UiDrawer panels;
    panels.AttachTo(renderer);
    OffscreenImage image(width, height);
    if (!sceneName.empty()) renderer.SetContentRoot(SceneLoader::DefaultContentRoot().string());
    const View view = ViewOfCamera(*camera, image.aspect());
    renderer.DrawCameraTextures(world);
    renderer.DrawView(world, view, image.target());
    if (!SavePng(out, image.Read())) {
      std::fprintf(stderr, "render-shot: cannot write %s\n", out.c_str());
      return 1;
    }
    double frameMs = 0, cpuMs = 0;
    auto cpu = [] {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    if (frames > 0) {
      const double c0 = cpu();
      const auto t0 = std::chrono::steady_clock::now();
      Node* bag = world.Find("Bag");
      for (int i = 0; i < frames; ++i) {
        world.Tick(1.0 / 60);
        // Something moving makes every frame draw its shadow map afresh.
        if (moving && bag) bag->SetLocalEulerAngles({0, static_cast<float>(i), 0});
        renderer.DrawCameraTextures(world);
        renderer.DrawView(world, view, image.target());
      }
      (void)image.Read();  // waits for the last frame to finish
      frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
      cpuMs = (cpu() - c0) / frames;
    }
    if (stats) {
      const FrameStats& s = renderer.stats();
      std::printf("renderer %s\n", gpu->renderer().c_str());
      std::printf(
          "draw_calls %d\nshadow_draw_calls %d\ndepth_draw_calls %d\ntriangles %lld\nvisible %d\nculled %d\ninstanced "
          "%d\n",
          s.drawCalls, s.shadowDrawCalls, s.depthDrawCalls, static_cast<long long>(s.triangles), s.visible, s.culled,
          s.instanced);
      std::printf("static_batches %d\n", s.staticBatches);
      // Processor time over all threads: steadier than the clock on a busy machine.
      if (frames > 0)
        std::printf("frame_ms %.2f\nframes_per_second %.1f\ncpu_ms_per_frame %.1f\n", frameMs, 1000.0 / frameMs, cpuMs);
    }
  } catch (const GpuError& e) {
    std::fprintf(stderr, "render-shot: %s\n", e.what());
    return 2;
  }
  return 0;
}
