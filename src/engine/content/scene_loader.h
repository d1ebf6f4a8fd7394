#pragma once
// Loads scene files into a world. A load first ends the current scene (every root not kept
// across loads), then builds the new one; with any error in the content the world is left with
// only the kept objects, and the errors are reported as `file:line: what is wrong`.
//
//   SceneLoader loader;                          // content root from MW_CONTENT, else ./content
//   auto op = loader.LoadAsync(world, "plant");  // scenes/plant.yaml
//   ... world.Tick(dt) until op->done(); op->progress() rises from 0 to 1 ...
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace mw {

struct LoadOptions {
  // Work an asynchronous load does in one frame (at least one step, however small).
  std::chrono::microseconds frameBudget{4000};
  // Above 0: a fixed number of steps a frame instead, and building starts at the end of the
  // first frame (waiting for the files if need be), so the load takes the same frames on every
  // run and machine (tests, scripted runs).
  int stepsPerFrame = 0;
  // Off: build and check only; no creation or enable hook runs (content checking).
  bool awaken = true;
};

class LoadOperation {
 public:
  const std::string& scene() const { return scene_; }
  // 0 when started, 1 when done; never falls.
  float progress() const { return progress_; }
  bool done() const { return done_; }
  bool ok() const { return done_ && !cancelled_ && errors_.empty(); }
  // A later load on the same world replaced this one before it was done.
  bool cancelled() const { return cancelled_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // The roots the scene made, in file order (empty after a failure).
  const std::vector<Ref<Node>>& roots() const { return roots_; }
  // Raised once on the world's thread when the load is done, failed or replaced.
  Event<const LoadOperation&> Completed;

 private:
  friend class SceneLoading;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false, cancelled_ = false;
  std::vector<std::string> errors_;
  std::vector<Ref<Node>> roots_;
};

class SceneLoader {
 public:
  explicit SceneLoader(std::filesystem::path contentRoot = DefaultContentRoot());
  // MW_CONTENT when set, else "content" in the working directory.
  static std::filesystem::path DefaultContentRoot();
  const std::filesystem::path& contentRoot() const { return root_; }
  // A scene by path under the content root ("scenes/plant.yaml") or by name ("plant").
  static std::string SceneFile(std::string_view scene);

  // Loads at once, on the calling thread (the world's; not from inside one of its hooks).
  std::shared_ptr<LoadOperation> Load(World& world, std::string_view scene, const LoadOptions& options = {}) const;
  // Reads and expands the files on a worker thread while the current scene runs on, then ends
  // that scene and builds the new one over the following frames, within the frame budget.
  std::shared_ptr<LoadOperation> LoadAsync(World& world, std::string_view scene, const LoadOptions& options = {}) const;

  // Checking: places every template of a template file once with its defaults, into the world
  // as a scene (which ends the current one), without hooks; returns what is wrong.
  std::vector<std::string> CheckTemplates(World& world, std::string_view file) const;
  // Makes one template of a template file in the running scene, as a child of `parent` (or a
  // root) at the template's own pose relative to it, or at `worldPose` when given, and wakes it.
  // Null, with the problems in the world's log, when the content is wrong.
  Ref<Node> MakeTemplate(World& world, std::string_view file, std::string_view name, Node* parent = nullptr,
                         const std::pair<Vec3, Quat>* worldPose = nullptr) const;
  // Brings in the world's asset library if it is not yet; returns what is wrong with it.
  std::vector<std::string> LoadAssets(World& world) const;

 private:
  std::filesystem::path root_;
};

}  // namespace mw
