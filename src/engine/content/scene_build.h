#pragma once
// Builds a plan into a world, on the world's thread, one step at a time: every object and
// component first with their hooks held back, then every field (so references reach anywhere in
// the scene), then the creation and enable hooks of each root in order. With any error the
// built objects are destroyed again before a hook has run.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/scene_plan.h"
#include "engine/scene/world.h"

namespace mw {

class AssetLibrary;

class SceneBuild {
 public:
  SceneBuild(World& world, std::unique_ptr<ScenePlan> plan, bool awaken);
  ~SceneBuild();

  size_t total() const { return total_; }
  size_t done() const { return done_; }
  bool finished() const { return done_ == total_; }
  // One step: the library, one object, the fields of one component, or the end.
  void Step();
  // Destroys whatever was built (hooks have not run).
  void Abort();

  bool ok() const { return finished() && errors_.empty(); }
  std::vector<std::string> errors() const { return errors_.Formatted(); }
  std::vector<Ref<Node>> roots() const;

 private:
  class Context;
  friend class Context;
  void BuildNode(int idx);
  void ReadFields(size_t j);
  void Finish();
  Node* FindNode(std::string_view ref, const YAML::Node& at, int scope, ReadContext& ctx);
  Component* FindComponent(const YAML::Node& ref, const TypeInfo& wanted, int scope, ReadContext& ctx);
  std::vector<int> Matches(int scope, std::string_view ref);
  std::vector<Node*> KeptMatches(std::string_view ref) const;

  World& world_;
  AssetLibrary& library_;
  std::unique_ptr<ScenePlan> plan_;
  bool awaken_;
  ErrorList errors_;
  std::vector<Ref<Node>> built_;                 // by plan index
  std::vector<std::pair<int, int>> components_;  // (node, component) in plan order
  std::vector<Ref<Component>> made_;             // parallel to components_
  std::vector<Ref<Node>> kept_;                  // roots kept from earlier loads
  std::unordered_map<std::string, std::vector<int>> byName_;
  size_t total_ = 0, done_ = 0;
  bool interrupted_ = false;
};

}  // namespace mw
