#pragma once
// Component and asset types for the content tests. Hooks write to the world's log, so a test
// sees what each object held when its hooks ran.
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/content/asset.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/scene/world.h"

namespace mw::test {

class Clip : public Asset {
  MW_TYPE(Clip, Asset)
  std::string text;
  MW_FIELD(text)
  float length = 0;
  MW_FIELD(length)
  Ref<Clip> next;
  MW_FIELD(next)
  int unloads = 0;
  void OnSceneUnload() override { ++unloads; }
};

class Sensor : public Component {
  MW_TYPE(Sensor, Component)
  float range = 1;
  MW_FIELD(range)
  int trips = 0;
  void Trip() { ++trips; }
  MW_ACTION(Trip)
  void SetRange(float r) { range = r; }
  MW_ACTION(SetRange)
  void Fail() { throw ScriptFailure("sensor jammed"); }
  MW_ACTION(Fail)
};

class FineSensor : public Sensor {
  MW_TYPE(FineSensor, Sensor)
};

class Probe : public Component {
  MW_TYPE(Probe, Component)
  int count = 0;
  MW_FIELD(count)
  float level = 0;
  MW_FIELD(level)
  std::string label;
  MW_FIELD(label)
  Vec3 offset{0};
  MW_FIELD(offset)
  Ref<Node> target;
  MW_FIELD(target)
  Ref<Sensor> sensor;
  MW_FIELD(sensor)
  Ref<Clip> clip;
  MW_FIELD(clip)
  std::vector<Ref<Node>> others;
  MW_FIELD(others)

  void OnCreate() override {
    world().log().Info(
        fmt::format("create {} count={} target={}", node().path(), count, target ? target->path() : std::string("-")));
  }
  void OnEnable() override { world().log().Info("enable " + node().path()); }
};

// Passes its own events on to whatever content bound.
class Switch : public Component {
  MW_TYPE(Switch, Component)
  SceneEvent<> flipped;
  MW_FIELD(flipped)
  SceneEvent<float> moved;
  MW_FIELD(moved)
};

class Needy : public Component {
  MW_TYPE(Needy, Component)
  Ref<Node> target;
  MW_REQUIRED_FIELD(target)
};

// A step-like object that is not in the scene; the router hands it bound calls.
class Stage : public Lifetime {
  MW_TYPE(Stage, void)
  std::vector<std::string> heard;
  void Begin() { heard.push_back("begin"); }
  MW_ACTION(Begin)
  void Note(std::string s) { heard.push_back(s); }
  MW_ACTION(Note)
};

class Director : public Component, public ActionRouter {
  MW_TYPE(Director, Component)
  Stage stage;
  bool routing = true;
  Lifetime* RouteAction(const TypeInfo& type) override {
    return routing && &type == &TypeOf<Stage>() ? &stage : nullptr;
  }
};

class Palette : public Asset {
  MW_TYPE(Palette, Asset)
};

inline std::filesystem::path SourceDir() { return MW_SOURCE_DIR; }
inline std::filesystem::path Fixtures() { return SourceDir() / "tests/fixtures/content"; }

// A content folder of the given files, removed again at the end of the test.
class TempContent {
 public:
  explicit TempContent(const std::map<std::string, std::string>& files) {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("mw-content-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    for (auto& [rel, text] : files) {
      std::filesystem::create_directories((dir / rel).parent_path());
      std::ofstream(dir / rel) << text;
    }
  }
  ~TempContent() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace mw::test
