/*
 * Turns a scene plan into live objects in a World, one piece of work for each call of Step. The
 * constructor lays out the order: library, objects, component fields, end. Objects and components
 * are recorded in built_ and made_ under their plan positions, which lets the later field steps
 * turn written names into pointers through Context, FindNode and FindComponent. Errors gather in
 * errors_ without stopping the steps; Finish then either awakens the roots or calls Abort to
 * destroy them.
 */
#include "engine/content/scene_build.h"

#include <fmt/format.h>

#include "engine/content/asset_library.h"

namespace mw {

namespace {
// The parts are views into `s`, which must outlive them. Empty parts are kept: "a//b" gives "a",
// "" and "b".
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t p = 0;
  for (;;) {
    size_t slash = s.find('/', p);
    out.push_back(s.substr(p, slash == std::string_view::npos ? std::string_view::npos : slash - p));
    if (slash == std::string_view::npos) return out;
    p = slash + 1;
  }
}
const TypeInfo* TypeOfComponent(const Component& c) { return c.typeInfo() ? c.typeInfo() : TypeRegistry::FindFor(c); }
}  // namespace

// Reads the fields of one component: errors at the value's file and line, names seen from the
// field's scope outwards.
class SceneBuild::Context : public ReadContext {
 public:
  // Holds references only, so a Context must not outlive the build or the field it was made for.
  Context(SceneBuild& b, const PlanField& f) : b_(b), f_(f) {}
  void Error(const YAML::Node& at, const std::string& what) override { b_.errors_.At(*f_.src, at, what); }
  Node* ResolveNode(const YAML::Node& ref) override { return b_.FindNode(ref.Scalar(), ref, f_.scope, *this); }
  Component* ResolveComponent(const YAML::Node& ref, const TypeInfo& wanted) override {
    return b_.FindComponent(ref, wanted, f_.scope, *this);
  }
  Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo& wanted) override {
    return b_.library_.Resolve(ref, wanted, *this);
  }

 private:
  SceneBuild& b_;
  const PlanField& f_;
};

SceneBuild::SceneBuild(World& world, std::unique_ptr<ScenePlan> plan, bool awaken)
    : world_(world), library_(world.Get<AssetLibrary>()), plan_(std::move(plan)), awaken_(awaken) {
  // Errors from planning are taken over at once, so a plan that had any is still stepped through
  // but ends in Abort.
  errors_.Append(plan_->errors);
  built_.resize(plan_->nodes.size());
  // This order makes the pairs ascend, which the binary search in BuildNode depends on.
  for (size_t i = 0; i < plan_->nodes.size(); ++i)
    for (size_t c = 0; c < plan_->nodes[i].components.size(); ++c)
      components_.emplace_back(static_cast<int>(i), static_cast<int>(c));
  made_.resize(components_.size());
  // Taken before the build adds roots of its own. Refs are held because these objects may be
  // destroyed between steps.
  for (Node* r : world.roots()) kept_.emplace_back(r);
  // One step for the library, one for each object and component, one for the end. With 3 objects
  // and 4 components that is 9: step 0 is the library, 1 to 3 objects, 4 to 7 fields, 8 the end.
  total_ = 1 + plan_->nodes.size() + components_.size() + 1;
}

SceneBuild::~SceneBuild() = default;

std::vector<Ref<Node>> SceneBuild::roots() const {
  std::vector<Ref<Node>> out;
  for (int r : plan_->roots)
    if (built_[r].valid()) out.push_back(built_[r]);
  return out;
}

void SceneBuild::Step() {
  if (finished()) return;
  const size_t nodes = plan_->nodes.size();
  const size_t k = done_;
  if (k == 0) {
    if (plan_->withAssets && !library_.loaded()) library_.Install(plan_->assets, plan_->assetErrors);
  } else if (k <= nodes) {
    BuildNode(static_cast<int>(k - 1));
  } else if (k <= nodes + components_.size()) {
    ReadFields(k - 1 - nodes);
  } else {
    Finish();
  }
  done_ = std::min(done_ + 1, total_);  // an abort has already ended it
}

void SceneBuild::BuildNode(int idx) {
  const PlanNode& pn = plan_->nodes[idx];
  Node* parent = nullptr;
  // A parent must come before its children in the plan, or built_ would not hold it yet. If it was
  // built but is gone by now, the build is marked as interrupted and Finish reports it.
  if (pn.parent >= 0) {
    parent = built_[pn.parent].tryGet();
    if (!parent) {
      interrupted_ = true;
      return;
    }
  }
  Node* n = world_.CreateNode(pn.name, parent);
  n->SetTag(pn.tag);
  n->SetLayer(pn.layer);
  n->SetLocalPosition(pn.position);
  n->SetLocalRotation(pn.rotation);
  n->SetLocalScale(pn.scale);
  if (!pn.active) n->SetActive(false);
  if (pn.keep) world_.KeepAcrossLoads(n);
  built_[idx] = n;
  // Components of this node are consecutive in components_.
  size_t j = std::lower_bound(components_.begin(), components_.end(), std::pair(idx, 0)) - components_.begin();
  for (const PlanComponent& pc : pn.components) {
    std::unique_ptr<Lifetime> obj;
    try {
      // If make throws, `obj` stays null, the cast below fails and the component's slot in made_
      // stays empty.
      obj = pc.type->make();
    } catch (const std::exception& e) {
      errors_.At(*pc.src, pc.at, fmt::format("cannot create {}: {}", pc.type->name, e.what()));
    }
    if (dynamic_cast<Component*>(obj.get())) {
      auto* c = n->Attach(std::unique_ptr<Component>(static_cast<Component*>(obj.release())), false);
      c->SetStartOrder(pc.startOrder);
      if (!pc.enabled) c->SetEnabled(false);
      made_[j] = c;
    }
    // Advances even when nothing was attached, or later components would land in the wrong slots
    // of made_.
    ++j;
  }
}

void SceneBuild::ReadFields(size_t j) {
  // Empty when creation failed or the component has been destroyed since; there is nothing to fill
  // in then.
  Component* c = made_[j].tryGet();
  if (!c) return;
  const PlanComponent& pc = plan_->nodes[components_[j].first].components[components_[j].second];
  for (const PlanField& f : pc.fields) {
    Context ctx(*this, f);
    // The catch is inside the loop, so one bad field does not keep the others from being read.
    try {
      f.info->read(*c, f.value, ctx);
    } catch (const std::exception& e) {
      ctx.Error(f.value, fmt::format("cannot set '{}': {}", f.info->name, e.what()));
    }
  }
  CheckRequired(*pc.type, pc.fields, pc.at, *pc.src, plan_->standalone, errors_);
}

void SceneBuild::Finish() {
  // Merged only now, after the field steps have resolved their assets through the library.
  errors_.Append(library_.errors());
  if (interrupted_) errors_.Add(plan_->file, 1, "the scene was unloaded while it was loading");
  if (!errors_.empty()) return Abort();
  if (!awaken_) return;
  // tryGet is asked again for each root because awakening one may have destroyed another.
  for (int r : plan_->roots)
    if (Node* n = built_[r].tryGet()) world_.Awaken(n);
}

void SceneBuild::Abort() {
  for (auto it = plan_->roots.rbegin(); it != plan_->roots.rend(); ++it)
    if (Node* n = built_[*it].tryGet()) world_.DestroyImmediate(n);
  // Marks the build as finished, so later calls of Step do nothing.
  done_ = total_;
}

// Returns plan indices, not objects. A negative scope means the whole scene; otherwise the search
// covers what lies below that object, without the object itself.
std::vector<int> SceneBuild::Matches(int scope, std::string_view ref) {
  const auto& nodes = plan_->nodes;
  std::vector<int> out;
  if (ref.find('/') != std::string_view::npos) {
    auto parts = Split(ref);
    std::vector<int> at;
    // A path is anchored: its first part must be a direct child of the scope, or a root when there
    // is no scope.
    const std::vector<int>& first = scope < 0 ? plan_->roots : nodes[scope].children;
    for (int i : first)
      if (nodes[i].name == parts[0]) at.push_back(i);
    // Each round goes one level down and keeps all matches, so siblings with equal names can yield
    // several results.
    for (size_t p = 1; p < parts.size(); ++p) {
      std::vector<int> next;
      for (int i : at)
        for (int c : nodes[i].children)
          if (nodes[c].name == parts[p]) next.push_back(c);
      at = std::move(next);
    }
    return at;
  }
  // The index is built on the first lookup by plain name. Filling it in plan order leaves each
  // list ascending, as the range search below needs.
  if (byName_.empty())
    for (size_t i = 0; i < nodes.size(); ++i) byName_[nodes[i].name].push_back(static_cast<int>(i));
  auto it = byName_.find(std::string(ref));
  if (it == byName_.end()) return out;
  if (scope < 0) return it->second;
  // Indices are depth first, so a scope's objects are the range after its root.
  auto from = std::upper_bound(it->second.begin(), it->second.end(), scope);
  // With scope 4, subtreeEnd 9 and indices 2, 4, 6, 9, only 6 is left: the scope itself and the
  // end are both outside.
  auto to = std::lower_bound(from, it->second.end(), nodes[scope].subtreeEnd);
  return std::vector<int>(from, to);
}

// Follows the same rules as Matches, but walks the live objects, since kept ones have no place in
// the plan.
std::vector<Node*> SceneBuild::KeptMatches(std::string_view ref) const {
  std::vector<Node*> out;
  if (ref.find('/') != std::string_view::npos) {
    auto parts = Split(ref);
    std::vector<Node*> at;
    for (auto& r : kept_)
      if (Node* n = r.tryGet(); n && n->name() == parts[0]) at.push_back(n);
    for (size_t p = 1; p < parts.size(); ++p) {
      std::vector<Node*> next;
      for (Node* n : at)
        for (Node* c : n->children())
          if (c->name() == parts[p]) next.push_back(c);
      at = std::move(next);
    }
    return at;
  }
  std::function<void(Node*)> walk = [&](Node* n) {
    if (n->name() == ref) out.push_back(n);
    for (Node* c : n->children()) walk(c);
  };
  for (auto& r : kept_)
    if (Node* n = r.tryGet()) walk(n);
  return out;
}

Node* SceneBuild::FindNode(std::string_view ref, const YAML::Node& at, int scope, ReadContext& ctx) {
  if (ref == ".") {
    if (scope < 0) {
      ctx.Error(at, "'.' names a template's own object, and this is not inside a template");
      return nullptr;
    }
    return built_[scope].tryGet();
  }
  auto pick = [&](size_t count) {
    if (count > 1) {
      if (ref.find('/') != std::string_view::npos)
        ctx.Error(at, fmt::format("'{}' matches {} objects", ref, count));
      else
        ctx.Error(at, fmt::format("{} objects are named '{}'; give a path", count, ref));
    }
    return count == 1;
  };
  // The innermost template instance first, then the ones around it, the scene, kept objects.
  for (int sc = scope;; sc = plan_->nodes[sc].outerScope) {
    // The first scope with any match decides. Two matches there are an error, even if a scope
    // further out has exactly one.
    auto m = Matches(sc, ref);
    if (!m.empty()) return pick(m.size()) ? built_[m[0]].tryGet() : nullptr;
    if (sc < 0) break;
  }
  auto k = KeptMatches(ref);
  if (!k.empty()) return pick(k.size()) ? k[0] : nullptr;
  if (ref.find('/') != std::string_view::npos)
    ctx.Error(at, fmt::format("no object at '{}'", ref));
  else
    ctx.Error(at, fmt::format("no object named '{}'", ref));
  return nullptr;
}

Component* SceneBuild::FindComponent(const YAML::Node& ref, const TypeInfo& wanted, int scope, ReadContext& ctx) {
  const std::string& s = ref.Scalar();
  const size_t hash = s.rfind('#');
  // Without a '#', `hash` is npos and substr returns the whole text. "door#Light" splits into the
  // object "door" and the type "Light".
  const std::string_view object = std::string_view(s).substr(0, hash);
  const TypeInfo* type = &wanted;
  if (hash != std::string::npos) {
    const std::string name = s.substr(hash + 1);
    type = TypeRegistry::Find(name);
    if (!type) {
      ctx.Error(ref, fmt::format("unknown type '{}' in '{}'", name, s));
      return nullptr;
    }
    // A named type may only narrow what the field accepts, so the component found below also fits
    // `wanted`.
    if (!type->IsA(wanted)) {
      ctx.Error(ref, fmt::format("a {} is not a {}", name, wanted.name));
      return nullptr;
    }
  }
  Node* n = FindNode(object, ref, scope, ctx);
  if (!n) return nullptr;
  // The first component that fits wins; several matches are not an error, unlike with objects.
  for (Component* c : n->GetComponents<Component>())
    if (const TypeInfo* t = TypeOfComponent(*c); t && t->IsA(*type)) return c;
  ctx.Error(ref, fmt::format("'{}' has no {} component", object == "." ? n->name() : std::string(object), type->name));
  return nullptr;
}

}  // namespace mw
