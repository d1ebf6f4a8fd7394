#pragma once
// What a scene file describes once its templates are expanded: a flat, depth-first list of
// objects with their components and the content values of their fields, not yet read. Made
// without touching any world, so it can be made on a worker thread.
#include <yaml-cpp/yaml.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/content/content_file.h"
#include "engine/content/expression.h"
#include "engine/content/types.h"
#include "engine/scene/math.h"

namespace mw {

struct PlanField {
  const FieldInfo* info;
  YAML::Node value;
  const Source* src;
  int scope;       // the template instance whose names the value sees first; -1: the scene
  bool fromParam;  // written with `${...}`
};

struct PlanComponent {
  const TypeInfo* type;
  YAML::Node at;  // the entry, for its line
  const Source* src;
  bool enabled = true;
  int startOrder = 0;
  std::vector<PlanField> fields;
};

struct PlanNode {
  std::string name, tag;
  int layer = 0;
  bool active = true;
  bool keep = false;  // kept across later loads (roots only)
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  int parent = -1;
  std::vector<int> children;
  std::vector<PlanComponent> components;
  bool instance = false;  // the root of a template instance, whose names form a scope
  int outerScope = -1;    // for instances: the scope the instance was placed in
  int subtreeEnd = 0;     // one past the last descendant (the list is depth first)
};

struct AssetPlan {
  const TypeInfo* type;
  std::string name;
  YAML::Node at;
  const Source* src;
  std::vector<PlanField> fields;
};

struct ScenePlan {
  std::string file;
  std::vector<std::string> follows;  // scenes loaded before this one, whose kept objects it names
  std::vector<PlanNode> nodes;
  std::vector<int> roots;
  std::deque<Source> sources;  // stable addresses for PlanField::src
  bool standalone = false;     // templates checked on their own: parameters keep their defaults
  ErrorList errors;
  // The asset library, when this load also brings it in.
  bool withAssets = false;
  std::vector<AssetPlan> assets;
  ErrorList assetErrors;

  const Source* AddSource(Source s) { return &sources.emplace_back(std::move(s)); }
};

// Reports each required field of `type` that `fields` leave unset or empty. Checking templates on
// their own, a value written as `${...}` may stay empty: an instance gives it.
void CheckRequired(const TypeInfo& type, const std::vector<PlanField>& fields, const YAML::Node& at, const Source& src,
                   bool standalone, ErrorList& errors);

class PlanBuilder {
 public:
  PlanBuilder(std::filesystem::path root, ScenePlan& plan);
  // A scene file: `uses` and `roots`.
  void Scene(const std::string& rel);
  // Every template of a template file, each placed once with its defaults.
  void TemplatesAlone(const std::string& rel);
  // One template of a file, with its parameters' defaults, as the plan's only root.
  void OneTemplate(const std::string& rel, const std::string& name);
  // Every asset file under assets/.
  void Assets();
  // Fills in subtree ranges; call once the plan is complete.
  void Finish();

 private:
  struct Template {
    std::string name;
    YAML::Node def;
    const Source* src;
    Vars defaults;
  };
  struct Cx {
    const Source* src;
    const Vars* vars;
    int scope;
  };
  struct Repeat {
    bool ring = false;
    int count = 0;
    Vec3 step{0};
    float radius = 0, start = 0;
    Vec3 axis{0, 1, 0}, first{0, 0, 1};
  };
  enum class Kind { Plain, TemplateRoot };

  bool LoadTemplateFile(const std::string& rel);
  void Uses(const YAML::Node& uses, const Source& from);
  void Expand(const YAML::Node& entry, int parent, const Cx& cx);
  int FindPath(int root, const std::string& path) const;
  int Instance(const Template& t, const YAML::Node* entry, int parent, const Cx& cx);
  int AddNode(const YAML::Node& def, int parent, Cx cx, Kind kind);
  void NodeKeys(const MapView& def, int idx, const Cx& cx, bool withName);
  void AddComponent(const YAML::Node& entry, int idx, const Cx& cx);
  void Overrides(const YAML::Node& list, int root, const Cx& cx, const Template& t);
  bool ReadRepeat(const YAML::Node& v, bool ring, const Cx& cx, Repeat& out);
  std::optional<YAML::Node> Sub(const YAML::Node& v, const Cx& cx);
  std::optional<std::string> Text(const YAML::Node& v, const Cx& cx);
  void Error(const Cx& cx, const YAML::Node& at, const std::string& what) { plan_.errors.At(*cx.src, at, what); }

  std::filesystem::path root_;
  ScenePlan& plan_;
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<const Template*> order_;  // as defined
  std::set<std::string> files_;         // template files read
  std::vector<std::string> stack_;      // templates being expanded, outermost first
  bool tooBig_ = false;
};

}  // namespace mw
