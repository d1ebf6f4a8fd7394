// Scene, template and asset files into a plan: files, objects and components.
#include "engine/content/scene_plan.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/asset.h"
#include "engine/scene/component.h"

namespace mw {

namespace {
constexpr size_t kMaxNodes = 100000;
// Accepts "speed_2" but not "2speed" or an empty string. The casts are needed because the
// character functions are undefined for negative char values.
bool IsName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}
}  // namespace

// Walks the type and its bases and reports each required field that is absent or null. An absent
// field is reported at `at`, the component or asset as a whole; a null one at its own value, in
// the source that gave it, which may be another file.
void CheckRequired(const TypeInfo& type, const std::vector<PlanField>& fields, const YAML::Node& at, const Source& src,
                   bool standalone, ErrorList& errors) {
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const FieldInfo& f : t->fields) {
      // A base field hidden by a field of the same name is passed over: looking up the name on the
      // full type finds the other one, and that is the one content can set.
      if (!f.required || type.FindField(f.name) != &f) continue;
      const PlanField* given = nullptr;
      // There is no break, so if a field was given more than once the last value counts.
      for (const PlanField& pf : fields)
        if (pf.info == &f) given = &pf;
      const std::string what = fmt::format("{} needs '{}' ({})", type.name, f.name, f.typeName);
      if (!given)
        errors.At(src, at, what);
      else if (given->value.IsNull() && !(standalone && given->fromParam))
        errors.At(*given->src, given->value, what);
    }
}

PlanBuilder::PlanBuilder(std::filesystem::path root, ScenePlan& plan) : root_(std::move(root)), plan_(plan) {}

// Plans a whole scene file. Templates named under 'uses' are loaded before any root is expanded,
// so that objects can refer to them. Most mistakes are recorded and the work goes on, which lets
// one run report several; only a file without a usable document or 'roots' ends it early.
void PlanBuilder::Scene(const std::string& rel) {
  plan_.file = rel;
  const Source* src = plan_.AddSource({rel, ""});
  ParsedFile f = ParseContentFile(root_, rel, plan_.errors);
  if (f.status == ParsedFile::Missing) return plan_.errors.Add(rel, 1, "no such file");
  if (f.status != ParsedFile::Ok) return;
  const YAML::Node& doc = f.doc;
  if (!doc.IsMap() || !Get(doc, "roots").IsDefined())
    return plan_.errors.At(*src, doc, "a scene file is a map with 'roots' (and 'uses')");
  CheckKeys(doc, {"uses", "follows", "roots"}, *src, "a key of a scene file (expected uses, follows, roots)",
            plan_.errors);
  Uses(Get(doc, "uses"), *src);
  const YAML::Node follows = Get(doc, "follows");
  if (follows.IsScalar() || follows.IsSequence()) {
    // Files that are followed are only checked for existence and noted in the plan; they aren't
    // opened here. Their paths count from the content root, not from this scene's folder.
    auto one = [&](const YAML::Node& f) {
      if (!f.IsScalar())
        plan_.errors.At(*src, f, "expected the path of a scene file");
      else if (!std::filesystem::is_regular_file(root_ / f.Scalar()))
        plan_.errors.At(*src, f, fmt::format("no file '{}'", f.Scalar()));
      else
        plan_.follows.push_back(f.Scalar());
    };
    if (follows.IsScalar())
      one(follows);
    else
      for (auto it = follows.begin(); it != follows.end(); ++it) one(*it);
  } else if (follows.IsDefined() && !follows.IsNull()) {
    plan_.errors.At(*src, follows, "expected the path of a scene file, or a list of them");
  }
  const YAML::Node roots = Get(doc, "roots");
  // The key must be present but may be empty: `roots:` with nothing after it is a valid scene
  // without objects.
  if (roots.IsNull()) return;
  if (!roots.IsSequence()) return plan_.errors.At(*src, roots, "expected a list of objects");
  Vars none;
  // Top-level objects have no variables to substitute and belong to no template instance, which
  // scope -1 stands for.
  Cx cx{src, &none, -1};
  for (auto it = roots.begin(); it != roots.end(); ++it) Expand(*it, -1, cx);
}

void PlanBuilder::TemplatesAlone(const std::string& rel) {
  plan_.file = rel;
  plan_.standalone = true;
  const Source* src = plan_.AddSource({rel, ""});
  if (!files_.count(rel) && !LoadTemplateFile(rel)) return plan_.errors.Add(rel, 1, "no such file");
  Vars none;
  Cx cx{src, &none, -1};
  // `order_` also holds the templates of files this one uses, so they are filtered by source.
  // Those others are placed only where a template of this file refers to them.
  for (const Template* t : order_)
    if (t->src->file == rel) Instance(*t, nullptr, -1, cx);
}

// Finds the template by both file and name, so one that merely comes in through 'uses' isn't
// accepted. A file that exists but can't be parsed passes the load check and ends at the last
// error, as no template was registered from it.
void PlanBuilder::OneTemplate(const std::string& rel, const std::string& name) {
  plan_.file = rel;
  const Source* src = plan_.AddSource({rel, ""});
  if (!files_.count(rel) && !LoadTemplateFile(rel)) return plan_.errors.Add(rel, 1, "no such file");
  Vars none;
  Cx cx{src, &none, -1};
  for (const Template* t : order_)
    if (t->src->file == rel && t->name == name) {
      Instance(*t, nullptr, -1, cx);
      return;
    }
  plan_.errors.Add(rel, 1, fmt::format("no template '{}'", name));
}

void PlanBuilder::Uses(const YAML::Node& uses, const Source& from) {
  if (!uses.IsDefined() || uses.IsNull()) return;
  if (!uses.IsSequence()) return plan_.errors.At(from, uses, "expected a list of template files");
  for (auto it = uses.begin(); it != uses.end(); ++it) {
    if (!it->IsScalar()) {
      plan_.errors.At(from, *it, "expected the path of a template file");
      continue;
    }
    const std::string rel = it->Scalar();
    // A file already loaded is skipped. A missing one is never entered in `files_`, so every entry
    // that names it gets its own error at its own place.
    if (!files_.count(rel) && !LoadTemplateFile(rel)) plan_.errors.At(from, *it, fmt::format("no file '{}'", rel));
  }
}

// Returns false only for a missing file, so the caller can report that at the place that asked for
// it. A file with faulty content returns true, because its errors are already recorded here and a
// "no file" message would mislead.
bool PlanBuilder::LoadTemplateFile(const std::string& rel) {
  ParsedFile f = ParseContentFile(root_, rel, plan_.errors);
  if (f.status == ParsedFile::Missing) return false;
  // Entered before its own 'uses' are followed, which ends cycles: if a.yaml uses b.yaml and
  // b.yaml uses a.yaml, the second request for a.yaml finds it here and stops.
  files_.insert(rel);
  if (f.status != ParsedFile::Ok) return true;
  const Source* src = plan_.AddSource({rel, ""});
  const YAML::Node& doc = f.doc;
  if (!doc.IsMap() || !Get(doc, "templates").IsDefined()) {
    plan_.errors.At(*src, doc, "a template file is a map with 'templates' (and 'uses')");
    return true;
  }
  CheckKeys(doc, {"uses", "templates"}, *src, "a key of a template file (expected uses, templates)", plan_.errors);
  Uses(Get(doc, "uses"), *src);
  const YAML::Node list = Get(doc, "templates");
  if (!list.IsSequence()) {
    if (!list.IsNull()) plan_.errors.At(*src, list, "expected a list of templates");
    return true;
  }
  for (auto it = list.begin(); it != list.end(); ++it) {
    const YAML::Node& def = *it;
    if (!def.IsMap()) {
      plan_.errors.At(*src, def, "expected a template (a map with name, params, components, children)");
      continue;
    }
    CheckKeys(def,
              {"name", "params", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
              *src, "a key of a template", plan_.errors);
    const YAML::Node name = Get(def, "name");
    if (!name.IsScalar() || name.Scalar().empty()) {
      plan_.errors.At(*src, def, "a template needs a 'name'");
      continue;
    }
    // Template names are shared by all files loaded into this builder, and the first definition
    // stays. Since used files are read before this file's own list, a clash between the two is
    // reported here and the used file's template wins.
    if (auto old = templates_.find(name.Scalar()); old != templates_.end()) {
      plan_.errors.At(*src, name,
                      fmt::format("template '{}' is already defined at {}:{}", name.Scalar(), old->second.src->file,
                                  LineOf(Get(old->second.def, "name"))));
      continue;
    }
    Template t{name.Scalar(), def, src, {}};
    const YAML::Node params = Get(def, "params");
    if (params.IsMap()) {
      for (auto p = params.begin(); p != params.end(); ++p) {
        const std::string key = p->first.Scalar();
        // A rejected parameter is left out of the defaults, but the template itself is still
        // registered, so uses of it don't fail as unknown.
        if (!IsName(key))
          plan_.errors.At(*src, p->first, fmt::format("'{}' cannot name a parameter", key));
        else if (key == "i" || key == "n")
          plan_.errors.At(*src, p->first, fmt::format("'{}' is kept for repetition and cannot name a parameter", key));
        else
          SetVar(t.defaults, key, p->second);
      }
    } else if (params.IsDefined() && !params.IsNull()) {
      plan_.errors.At(*src, params, "expected a map of parameters and their defaults");
    }
    // `order_` keeps pointers to the elements of `templates_`, so that container must not move its
    // elements as it grows. The list preserves definition order for placing templates one after
    // another.
    order_.push_back(&templates_.emplace(t.name, std::move(t)).first->second);
  }
  return true;
}

// Appends an object and then, depth first, everything below it. A parent thus always has a lower
// index than its descendants, and they follow it without gaps: A with children B (holding C) and D
// becomes A 0, B 1, C 2, D 3. Finish relies on this. Returns the new index, or -1 when the plan is
// full.
int PlanBuilder::AddNode(const YAML::Node& def, int parent, Cx cx, Kind kind) {
  if (plan_.nodes.size() >= kMaxNodes) {
    // The flag keeps this to one error, however many further objects are refused.
    if (!tooBig_) Error(cx, def, fmt::format("the scene makes more than {} objects", kMaxNodes));
    tooBig_ = true;
    return -1;
  }
  const MapView keys(def);
  // Nodes are addressed by index from here on, because expanding children grows the vector and
  // would invalidate a reference.
  const int idx = static_cast<int>(plan_.nodes.size());
  plan_.nodes.emplace_back().parent = parent;
  if (parent >= 0)
    plan_.nodes[parent].children.push_back(idx);
  else
    plan_.roots.push_back(idx);
  // A template's root opens a new scope, named by its own index, and remembers the one around it.
  // `cx` is a copy, so the change reaches this object's components and children but not its
  // siblings. It needs no 'name' key check, as LoadTemplateFile rejects templates without one.
  if (kind == Kind::TemplateRoot) {
    plan_.nodes[idx].instance = true;
    plan_.nodes[idx].outerScope = cx.scope;
    cx.scope = idx;
  } else if (!keys["name"].IsDefined()) {
    Error(cx, def, "an object needs a 'name'");
  }
  NodeKeys(keys, idx, cx, true);
  const YAML::Node& comps = keys["components"];
  if (comps.IsSequence()) {
    for (auto it = comps.begin(); it != comps.end(); ++it) AddComponent(*it, idx, cx);
  } else if (comps.IsDefined() && !comps.IsNull()) {
    Error(cx, comps, "expected a list of components");
  }
  const YAML::Node& children = keys["children"];
  if (children.IsSequence()) {
    for (auto it = children.begin(); it != children.end(); ++it) Expand(*it, idx, cx);
  } else if (children.IsDefined() && !children.IsNull()) {
    Error(cx, children, "expected a list of objects");
  }
  return idx;
}

// Reads the object's own settings into its node. A key that is absent, or whose substitution
// failed, leaves the value the node already has. Holding `n` by reference is fine here only
// because nothing in this method adds nodes.
void PlanBuilder::NodeKeys(const MapView& def, int idx, const Cx& cx, bool withName) {
  PlainReadContext rc(*cx.src, plan_.errors);
  PlanNode& n = plan_.nodes[idx];
  auto read = [&](const char* key, auto& out) {
    const YAML::Node& v = def[key];
    if (!v.IsDefined()) return;
    if (auto s = Sub(v, cx)) FieldCodec<std::decay_t<decltype(out)>>::Read(*s, rc, out);
  };
  if (const YAML::Node& v = def["name"]; withName && v.IsDefined()) {
    if (auto s = Text(v, cx)) {
      if (s->empty())
        Error(cx, v, "an object needs a name");
      else
        n.name = *s;
    }
  }
  if (const YAML::Node& v = def["tag"]; v.IsDefined())
    if (auto s = Text(v, cx)) n.tag = *s;
  read("layer", n.layer);
  read("active", n.active);
  if (const YAML::Node& v = def["keep"]; v.IsDefined()) {
    read("keep", n.keep);
    // Tested after reading, so `keep: false` on a child is accepted and only a true value is an
    // error.
    if (n.keep && n.parent >= 0) Error(cx, v, "only a root object can be kept across loads");
  }
  read("position", n.position);
  read("rotation", n.rotation);
  if (const YAML::Node& v = def["scale"]; v.IsDefined()) {
    auto s = Sub(v, cx);
    float uniform = 1;
    // One number scales all axes, so `scale: 2` gives (2, 2, 2); anything else is read as a
    // vector.
    if (s && s->IsScalar()) {
      FieldCodec<float>::Read(*s, rc, uniform);
      n.scale = Vec3(uniform);
    } else if (s) {
      FieldCodec<Vec3>::Read(*s, rc, n.scale);
    }
  }
}

// Checks the type and collects the fields of one component. Field values are stored as substituted
// nodes and not converted here; only 'enabled' and 'startOrder' are read at once. A faulty type
// drops the component, whereas a faulty field drops just that field.
void PlanBuilder::AddComponent(const YAML::Node& entry, int idx, const Cx& cx) {
  if (!entry.IsMap()) return Error(cx, entry, "expected a component (a map with 'type' and fields)");
  const YAML::Node tn = Get(entry, "type");
  if (!tn.IsDefined()) return Error(cx, entry, "a component needs a 'type'");
  // The type name goes through substitution as well, so a template parameter can choose it. An
  // empty result has already been reported.
  auto name = Text(tn, cx);
  if (!name) return;
  const TypeInfo* t = TypeRegistry::Find(*name);
  if (!t) return Error(cx, tn, fmt::format("unknown type '{}'", *name));
  if (!t->IsA(TypeOf<Component>())) return Error(cx, tn, fmt::format("'{}' is not a component type", *name));
  if (!t->make) return Error(cx, tn, fmt::format("'{}' cannot be created (it is abstract)", *name));
  PlanComponent pc{t, entry, cx.src, true, 0, {}};
  PlainReadContext rc(*cx.src, plan_.errors);
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string key = it->first.Scalar();
    if (key == "type") continue;
    auto v = Sub(it->second, cx);
    // 'type', 'enabled' and 'startOrder' are taken before the field lookup, so a component's own
    // field with one of these names couldn't be set from content.
    if (key == "enabled") {
      if (v) FieldCodec<bool>::Read(*v, rc, pc.enabled);
    } else if (key == "startOrder") {
      if (v) FieldCodec<int>::Read(*v, rc, pc.startOrder);
    } else if (const FieldInfo* f = t->FindField(key)) {
      // Whether the value came from a parameter is asked of the original node, since the
      // substituted one no longer shows it. CheckRequired needs the answer.
      if (v) pc.fields.push_back({f, *v, cx.src, cx.scope, HasSubstitution(it->second)});
    } else {
      Error(cx, it->first, fmt::format("{} has no field '{}'", t->name, key));
    }
  }
  plan_.nodes[idx].components.push_back(std::move(pc));
}

void PlanBuilder::Assets() {
  plan_.withAssets = true;
  // Asset problems go to a list of their own, apart from the scene's errors, so that they can be
  // handed to the asset library together with the assets.
  ErrorList& errors = plan_.assetErrors;
  // Spans all asset files, so a name must be unique across them and not just within one file. It
  // keeps the place of the first definition for the message.
  std::map<std::string, std::pair<const Source*, int>, std::less<>> names;
  for (const std::string& rel : ListContentFiles(root_, "assets")) {
    ParsedFile f = ParseContentFile(root_, rel, errors);
    if (f.status != ParsedFile::Ok) continue;
    const Source* src = plan_.AddSource({rel, ""});
    const YAML::Node& doc = f.doc;
    if (!doc.IsMap() || !Get(doc, "assets").IsDefined()) {
      errors.At(*src, doc, "an asset file is a map with 'assets'");
      continue;
    }
    CheckKeys(doc, {"assets"}, *src, "a key of an asset file (expected assets)", errors);
    const YAML::Node list = Get(doc, "assets");
    if (!list.IsSequence()) {
      if (!list.IsNull()) errors.At(*src, list, "expected a list of assets");
      continue;
    }
    PlainReadContext rc(*src, errors);
    for (auto it = list.begin(); it != list.end(); ++it) {
      const YAML::Node& e = *it;
      if (!e.IsMap()) {
        errors.At(*src, e, "expected an asset (a map with type, name and fields)");
        continue;
      }
      const YAML::Node tn = Get(e, "type"), nn = Get(e, "name");
      if (!tn.IsScalar()) {
        errors.At(*src, e, "an asset needs a 'type'");
        continue;
      }
      const TypeInfo* t = TypeRegistry::Find(tn.Scalar());
      if (!t) {
        errors.At(*src, tn, fmt::format("unknown type '{}'", tn.Scalar()));
        continue;
      }
      if (!t->IsA(TypeOf<Asset>())) {
        errors.At(*src, tn, fmt::format("'{}' is not an asset type", tn.Scalar()));
        continue;
      }
      if (!t->make) {
        errors.At(*src, tn, fmt::format("'{}' cannot be created (it is abstract)", tn.Scalar()));
        continue;
      }
      if (!nn.IsScalar() || nn.Scalar().empty()) {
        errors.At(*src, e, "an asset needs a 'name'");
        continue;
      }
      // emplace inserts nothing when the name exists and returns the earlier entry, so `old` then
      // points at the definition that stays.
      auto [old, fresh] = names.emplace(nn.Scalar(), std::pair(src, LineOf(nn)));
      if (!fresh) {
        errors.At(*src, nn,
                  fmt::format("asset '{}' is already defined at {}:{}", nn.Scalar(), old->second.first->file,
                              old->second.second));
        continue;
      }
      AssetPlan a{t, nn.Scalar(), e, src, {}};
      for (auto kv = e.begin(); kv != e.end(); ++kv) {
        const std::string key = kv->first.Scalar();
        if (key == "type" || key == "name") continue;
        // Values are stored as written: asset files have no parameters, hence no substitution,
        // scope -1 and a false parameter flag.
        if (const FieldInfo* fi = t->FindField(key))
          a.fields.push_back({fi, kv->second, src, -1, false});
        else
          errors.At(*src, kv->first, fmt::format("{} has no field '{}'", t->name, key));
      }
      plan_.assets.push_back(std::move(a));
    }
  }
}

// Sets `subtreeEnd`, the index just past an object's last descendant. Going backwards means
// children are done before their parent, which takes the end of its last child. For A 0, B 1, C 2,
// D 3 with C under B: D gets 4, C 3, B 3 and A 4. Must run after the last node was added.
void PlanBuilder::Finish() {
  for (int i = static_cast<int>(plan_.nodes.size()) - 1; i >= 0; --i) {
    PlanNode& n = plan_.nodes[i];
    n.subtreeEnd = n.children.empty() ? i + 1 : plan_.nodes[n.children.back()].subtreeEnd;
  }
}

// Replaces parameters in a value, with problems reported at the place Substitute names. Callers
// treat an empty result as already reported and skip the value without a message of their own.
std::optional<YAML::Node> PlanBuilder::Sub(const YAML::Node& v, const Cx& cx) {
  return Substitute(v, *cx.vars, [&](const YAML::Node& at, const std::string& what) { Error(cx, at, what); });
}

// Keeps two kinds of nothing apart: a null value gives an empty string, while a failed
// substitution or a map or list gives no result. NodeKeys depends on this to reject an empty name
// yet accept an empty tag.
std::optional<std::string> PlanBuilder::Text(const YAML::Node& v, const Cx& cx) {
  auto s = Sub(v, cx);
  if (!s) return std::nullopt;
  if (s->IsNull()) return std::string();
  if (!s->IsScalar()) {
    Error(cx, v, "expected text");
    return std::nullopt;
  }
  return s->Scalar();
}

}  // namespace mw
