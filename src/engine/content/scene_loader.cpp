/*
 * Reads content files into a ScenePlan and builds that plan into a world step by step. Load does
 * all of it within one call, while LoadAsync parses on a worker thread and leaves the building to
 * SceneLoading::EndFrame. Both, like CheckTemplates, go through the world's one SceneLoading,
 * where Begin creates the job that RunNow or Parse then fills, so Begin has to come first.
 * MakeTemplate and LoadAssets bypass it and therefore neither end the running scene nor replace a
 * load.
 */
#include "engine/content/scene_loader.h"

#include <cstdlib>
#include <future>

#include "engine/content/asset_library.h"
#include "engine/content/scene_build.h"

namespace mw {

// The loads of one world: at most one at a time, advanced at the end of each frame. A hook run
// by a load (while the old scene unloads or the new one wakes) may start the next load; the
// load it interrupts is concluded once its own step has returned.
class SceneLoading final : public WorldSystem {
 public:
  explicit SceneLoading(World& world) : world_(world) {}
  ~SceneLoading() override { Shutdown(); }

  std::shared_ptr<LoadOperation> Begin(std::string scene) {
    Cancel();
    auto op = std::make_shared<LoadOperation>();
    op->scene_ = std::move(scene);
    job_ = std::make_unique<Job>();
    job_->op = op;
    return op;
  }
  void Parse(std::future<std::unique_ptr<ScenePlan>> parse, const LoadOptions& options) {
    job_->parse = std::move(parse);
    job_->options = options;
  }
  // Builds the plan at once (a synchronous load).
  void RunNow(std::unique_ptr<ScenePlan> plan, const LoadOptions& options) {
    // The raw pointer serves as the job's identity: a hook may put another job into `job_` during
    // Start or Step. Once either returns false, `self` may already be destroyed, so the caller has
    // to return without touching it.
    Job* self = job_.get();
    self->options = options;
    if (!Start(self, std::move(plan))) return;
    while (!self->build->finished())
      if (!Step(self)) return;
    Conclude(std::move(job_));
  }
  void EndFrame() override {
    if (!job_) return;
    Job* self = job_.get();
    const auto start = std::chrono::steady_clock::now();
    const int steps = self->options.stepsPerFrame;
    if (!self->build) {
      // With a fixed step count the future isn't polled; get() below blocks instead, so building
      // starts on the same frame in every run. In budget mode an unfinished parse just leaves the
      // frame early.
      if (steps <= 0 && self->parse.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      if (!Start(self, self->parse.get())) return;
    }
    if (steps > 0) {
      for (int i = 0; i < steps && !self->build->finished(); ++i)
        if (!Step(self)) return;
    } else {
      // The time is tested after a step, so even a budget of zero moves the load on by one step a
      // frame.
      do {
        if (!Step(self)) return;
      } while (!self->build->finished() && std::chrono::steady_clock::now() - start < self->options.frameBudget);
    }
    Progress(*self);
    if (self->build->finished()) Conclude(std::move(job_));
  }
  void Shutdown() override {
    if (job_ && job_->parse.valid()) job_->parse.wait();
  }

 private:
  struct Job {
    std::shared_ptr<LoadOperation> op;
    std::future<std::unique_ptr<ScenePlan>> parse;
    std::unique_ptr<SceneBuild> build;
    LoadOptions options;
  };
  // Each returns false when a hook replaced `self` with another load meanwhile.
  bool Start(Job* self, std::unique_ptr<ScenePlan> plan) {
    ++busy_;
    world_.UnloadScene();
    --busy_;
    if (!Current(self)) return false;
    self->build = std::make_unique<SceneBuild>(world_, std::move(plan), self->options.awaken);
    Progress(*self);
    return true;
  }
  bool Step(Job* self) {
    ++busy_;
    self->build->Step();
    --busy_;
    return Current(self);
  }
  bool Current(Job* self) {
    if (job_.get() == self) return true;
    // While `busy_` is above zero an outer step still uses a retired job, so only the outermost
    // caller concludes them. The list is moved out first because Conclude raises Completed, and a
    // listener may start a load that retires further jobs.
    if (busy_ == 0) {
      auto list = std::move(retired_);
      retired_.clear();
      for (auto& job : list) Conclude(std::move(job));
    }
    return false;
  }
  void Progress(Job& job) {
    // Reading and expanding the files counts for the first tenth.
    const auto& b = *job.build;
    // With 5 of 10 steps done this gives 0.1 + 0.9 * 0.5 = 0.55.
    float p = 0.1f + 0.9f * static_cast<float>(b.done()) / static_cast<float>(b.total());
    if (!b.finished()) p = std::min(p, 0.99f);
    job.op->progress_ = std::max(job.op->progress_, p);
  }
  // A built load reports its result; an unfinished one is undone and reported replaced.
  void Conclude(std::unique_ptr<Job> job) {
    LoadOperation& op = *job->op;
    // A build that finished in the very step whose hook started another load still reports its
    // result, not a cancellation. A job replaced before its build existed has nothing to abort.
    if (job->build && job->build->finished()) {
      op.errors_ = job->build->errors();
      if (op.errors_.empty()) op.roots_ = job->build->roots();
      op.progress_ = 1;
    } else {
      if (job->build) job->build->Abort();
      op.cancelled_ = true;
    }
    // All results are set before the event goes out, so listeners see the final state. The job
    // holds a share of the operation, which keeps it alive during the call even if the caller
    // dropped its own.
    op.done_ = true;
    op.Completed.Raise(op);
  }
  void Cancel() {
    if (!job_) return;
    auto job = std::move(job_);
    // The future is valid only between Parse and the get() in EndFrame; a synchronous load never
    // sets it. Waiting blocks this thread until the worker has finished reading.
    if (job->parse.valid()) job->parse.wait();
    if (busy_ > 0)
      retired_.push_back(std::move(job));  // its step is still on the stack
    else
      Conclude(std::move(job));
  }

  World& world_;
  std::unique_ptr<Job> job_;
  int busy_ = 0;  // inside a step or unload of the current load
  std::vector<std::unique_ptr<Job>> retired_;
};

namespace {
// LoadAsync runs this on its worker, so it takes plain values and no World. Finish comes last
// because it needs the complete node list.
std::unique_ptr<ScenePlan> MakePlan(const std::filesystem::path& root, const std::string& file, bool withAssets,
                                    bool templatesAlone) {
  auto plan = std::make_unique<ScenePlan>();
  PlanBuilder b(root, *plan);
  if (templatesAlone)
    b.TemplatesAlone(file);
  else
    b.Scene(file);
  if (withAssets) b.Assets();
  b.Finish();
  return plan;
}
}  // namespace

SceneLoader::SceneLoader(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

std::filesystem::path SceneLoader::DefaultContentRoot() {
  const char* env = std::getenv("MW_CONTENT");
  return env && *env ? std::filesystem::path(env) : std::filesystem::path("content");
}

std::string SceneLoader::SceneFile(std::string_view scene) {
  // "plant" becomes "scenes/plant.yaml", while "plant.yaml" and "test/plant" stay as they are, the
  // latter without an extension being added.
  if (scene.find('/') == std::string_view::npos && !scene.ends_with(".yaml"))
    return "scenes/" + std::string(scene) + ".yaml";
  return std::string(scene);
}

std::shared_ptr<LoadOperation> SceneLoader::Load(World& world, std::string_view scene,
                                                 const LoadOptions& options) const {
  World::Scope scope(world);
  auto& loading = world.Get<SceneLoading>();
  std::string file = SceneFile(scene);
  auto op = loading.Begin(file);
  loading.RunNow(MakePlan(root_, file, !world.Get<AssetLibrary>().loaded(), false), options);
  return op;
}

std::shared_ptr<LoadOperation> SceneLoader::LoadAsync(World& world, std::string_view scene,
                                                      const LoadOptions& options) const {
  World::Scope scope(world);
  auto& loading = world.Get<SceneLoading>();
  std::string file = SceneFile(scene);
  auto op = loading.Begin(file);
  const bool withAssets = !world.Get<AssetLibrary>().loaded();
  // The registry is read-only once these exist; make sure they do before the worker reads it.
  TypeOf<Component>();
  TypeOf<Asset>();
  LoadOptions fixed = options;
  if (fixed.stepsPerFrame <= 0) fixed.stepsPerFrame = world.options().loadStepsPerFrame;
  // The captures are copies, so the worker doesn't depend on this SceneLoader staying alive.
  // launch::async matters too: a deferred future never reports ready, and EndFrame would wait for
  // it forever in budget mode.
  loading.Parse(std::async(std::launch::async,
                           [root = root_, file, withAssets] { return MakePlan(root, file, withAssets, false); }),
                fixed);
  return op;
}

std::vector<std::string> SceneLoader::CheckTemplates(World& world, std::string_view file) const {
  World::Scope scope(world);
  auto& loading = world.Get<SceneLoading>();
  auto op = loading.Begin(std::string(file));
  LoadOptions options;
  options.awaken = false;
  loading.RunNow(MakePlan(root_, std::string(file), !world.Get<AssetLibrary>().loaded(), true), options);
  world.UnloadScene();
  return op->errors();
}

Ref<Node> SceneLoader::MakeTemplate(World& world, std::string_view file, std::string_view name, Node* parent,
                                    const std::pair<Vec3, Quat>* worldPose) const {
  World::Scope scope(world);
  auto plan = std::make_unique<ScenePlan>();
  PlanBuilder b(root_, *plan);
  b.OneTemplate(std::string(file), std::string(name));
  if (!world.Get<AssetLibrary>().loaded()) b.Assets();
  b.Finish();
  // Built without waking, so that hooks first run in Awaken below, when the parent and pose are in
  // place.
  SceneBuild build(world, std::move(plan), false);
  while (!build.finished()) build.Step();
  if (!build.ok()) {
    for (const std::string& e : build.errors()) world.log().Error(e);
    return {};
  }
  auto roots = build.roots();
  Node* n = roots.empty() ? nullptr : roots.front().tryGet();
  if (!n) return {};
  if (parent) n->SetParent(parent, false);
  // Set after the parent, since attaching with the local pose kept would move a world pose given
  // earlier.
  if (worldPose) n->SetPositionAndRotation(worldPose->first, worldPose->second);
  world.Awaken(n);
  return Ref<Node>(n);
}

std::vector<std::string> SceneLoader::LoadAssets(World& world) const {
  AssetLibrary& lib = world.Get<AssetLibrary>();
  if (!lib.loaded()) {
    ScenePlan plan;
    PlanBuilder b(root_, plan);
    b.Assets();
    lib.Install(plan.assets, plan.assetErrors);
  }
  return lib.errors().Formatted();
}

}  // namespace mw
