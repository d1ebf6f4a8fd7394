#include "walkthrough/recorder.h"

#include <sys/resource.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "core/audio_manager.h"
#include "engine/audio/audio.h"
#include "engine/content/scene_loader.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/ui/gpu/ui_drawer.h"
#include "engine/xr/input.h"

namespace mw::walkthrough {

namespace fs = std::filesystem;

namespace {
fs::path ContentRoot() { return SceneLoader::DefaultContentRoot(); }

// Every YAML file under `dir`, in name order.
std::vector<fs::path> YamlUnder(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& f : fs::recursive_directory_iterator(dir, ec))
    if (f.path().extension() == ".yaml") out.push_back(f.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Each field anywhere in `node` whose value names a clip, taken once: the first field met.
void FieldsNaming(const YAML::Node& node, const std::set<std::string>& clips, std::map<std::string, std::string>& out) {
  if (node.IsMap()) {
    for (const auto& kv : node) {
      const std::string key = kv.first.as<std::string>("");
      if (kv.second.IsScalar() && key != "name" && clips.count(kv.second.Scalar()))
        out.emplace(kv.second.Scalar(), key);
      else
        FieldsNaming(kv.second, clips, out);
    }
  } else if (node.IsSequence()) {
    for (const YAML::Node& n : node) FieldsNaming(n, clips, out);
  }
}
}  // namespace

Recorder::Recorder(World& w, RecordWhat what) : w_(w), o_(std::move(what)) {
  if (!o_.trace.empty()) {
    trace_.open(o_.trace);
    ReadClipFields();
    // What is heard: a voice manager's own source speaks, every other source plays effects.
    w.Get<AudioSystem>().Started.Add(&lifetime_, [this](const AudioSource& source, const AudioClip& clip) {
      bool voice = false;
      for (Node* r : w_.roots())
        for (AudioManager* m : r->GetComponentsInChildren<AudioManager>(true))
          voice = voice || m->audioSource.tryGet() == &source;
      auto it = clipFields_.find(clip.assetName);
      Line(voice ? "voice" : "effect", it == clipFields_.end() ? clip.assetName : it->second);
    });
  }
  if (!o_.shots.empty()) fs::create_directories(o_.shots);
  if (!o_.shots.empty() || o_.stats) {
    gpu_ = GpuDevice::Offscreen();
    renderer_ = std::make_unique<SceneRenderer>(*gpu_);
    renderer_->SetContentRoot(ContentRoot().string());
    panels_ = std::make_unique<UiDrawer>();
    panels_->AttachTo(*renderer_);
    image_ = std::make_unique<OffscreenImage>(1280, 720);
    // The same view at a sixteenth of the pixels: what is culled and submitted is alike.
    small_ = std::make_unique<OffscreenImage>(320, 180);
  }
}

Recorder::~Recorder() = default;

void Recorder::Flush() {
  const Log& log = w_.log();
  const size_t first = log.written() - log.lines().size();  // the oldest line the log still holds
  for (logged_ = std::max(logged_, first); logged_ < log.written(); ++logged_)
    if (trace_) {
      const LogLine& l = log.lines()[logged_ - first];
      trace_ << l.time << " " << o_.device << " log " << l.text << "\n";
    }
}

std::string Recorder::Shot(const std::string& what) {
  Flush();
  if (o_.shots.empty() || !renderer_) return {};
  Draw();
  return Save(what);
}

void Recorder::Retake(const std::string& file) {
  if (file.empty() || !renderer_) return;
  Draw();
  SavePng(file, image_->Read());
  Line("retake", fs::path(file).filename().string());
}

void Recorder::ShotToward(const std::string& what, const Vec3& at) {
  Flush();
  if (o_.shots.empty() || !renderer_) return;
  const Vec3 eye = w_.Get<XrInput>().headWorld().position;
  const Vec3 d = at - eye;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-4f) return;
  const float yaw = glm::degrees(std::atan2(d.x, d.z)), pitch = glm::degrees(std::atan2(-d.y, flat));
  Draw(eye, EulerToQuat(Vec3(pitch, yaw, 0)));
  Save(what);
}

void Recorder::Sample() {
  if (!o_.stats || !renderer_ || w_.time() < nextSample_) return;
  nextSample_ = w_.time() + 1;
  const Pose head = w_.Get<XrInput>().headWorld();
  Draw(head.position, head.rotation, *small_);
  if (!o_.fps || renderer_->stats().triangles <= busiest_.stats.triangles) return;
  // The busiest view yet, drawn whole a few times; each frame is read back, so that it is done.
  constexpr int kFrames = 7;
  std::vector<double> ms;
  // Processor time over all threads: on a busy machine steadier than the clock.
  auto cpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  const double c0 = cpu();
  for (int i = 0; i < kFrames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    Draw(head.position, head.rotation, *image_);
    image_->Read();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (i == 0) busiest_.stats = renderer_->stats();
  }
  busiest_.cpuMs = (cpu() - c0) / kFrames;
  std::sort(ms.begin(), ms.end());
  busiest_.at = w_.time();
  busiest_.frameMs = ms[kFrames / 2];
}

const FrameStats* Recorder::peak() const { return renderer_ ? &renderer_->peak() : nullptr; }

void Recorder::Draw() {
  const Pose head = w_.Get<XrInput>().headWorld();
  Draw(head.position, head.rotation);
}

void Recorder::Draw(const Vec3& eye, const Quat& turn, OffscreenImage& into) {
  const auto t0 = std::chrono::steady_clock::now();
  View v;
  v.view = ViewFromPose(eye, turn);
  v.projection = PerspectiveProjection(70, into.aspect(), 0.03f, 500);
  renderer_->DrawCameraTextures(w_);
  renderer_->DrawView(w_, v, into.target());
  drawing_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Recorder::Save(const std::string& what) {
  char name[128];
  std::snprintf(name, sizeof name, "%03d-%s.png", ++shots_, what.c_str());
  const std::string file = (o_.shots / name).string();
  SavePng(file, image_->Read());
  Line("shot", name);
  return file;
}

void Recorder::Mark() {
  const StepMark now = StepNow(w_);
  if (now == mark_) return;
  mark_ = now;
  if (trace_) trace_ << w_.time() << " " << o_.device << " internal " << now.step << " " << now.internal << "\n";
}

void Recorder::Line(const char* kind, const std::string& name) {
  Flush();
  Mark();
  if (trace_) trace_ << w_.time() << " " << o_.device << " " << kind << " " << name << "\n";
}

// The field that names each clip: a sound bank's first (the asset files), else a step script's
// (the templates and scenes). The clips are declared in one asset file and named from others.
void Recorder::ReadClipFields() {
  std::set<std::string> clips;
  std::vector<std::pair<fs::path, YAML::Node>> files;
  for (const fs::path& f : YamlUnder(ContentRoot())) {
    try {
      files.emplace_back(f, YAML::LoadFile(f.string()));
    } catch (const YAML::Exception&) {
      continue;  // content-check reports broken files; the trace names such a clip by itself
    }
    const bool asset = f.parent_path().filename() == "assets";
    if (asset)
      for (const YAML::Node& a : files.back().second["assets"])
        if (a.IsMap() && a["type"].as<std::string>("") == "AudioClip") clips.insert(a["name"].as<std::string>(""));
  }
  for (bool assets : {true, false})
    for (const auto& [f, doc] : files)
      if ((f.parent_path().filename() == "assets") == assets) FieldsNaming(doc, clips, clipFields_);
}

}  // namespace mw::walkthrough
