// Template instances, their overrides, and repetition in a row or a ring.
#include <fmt/format.h>

#include <algorithm>

#include "engine/content/scene_plan.h"

namespace mw {

// Turns one entry into plan nodes: a template instance if it has a `template` key, else a plain
// object, and several of either under `row` or `ring`. An entry that cannot be placed reports its
// error and returns, so the caller can go on with the next one.
void PlanBuilder::Expand(const YAML::Node& entry, int parent, const Cx& cx) {
  // Repeats can nest, so a short file can ask for a huge plan: a row of 1000 inside a row of 1000
  // is a million objects. Once tooBig_ is set, further entries are dropped here without another
  // message.
  if (tooBig_) return;
  if (!entry.IsMap()) return Error(cx, entry, "expected an object (a map with name, components, children)");
  const Template* t = nullptr;
  if (const YAML::Node tn = Get(entry, "template"); tn.IsDefined()) {
    CheckKeys(entry,
              {"template", "params", "overrides", "name", "tag", "layer", "active", "keep", "position", "rotation",
               "scale", "components", "children", "row", "ring"},
              *cx.src, "a key of a template instance", plan_.errors);
    auto name = Text(tn, cx);
    if (!name) return;
    auto it = templates_.find(*name);
    if (it == templates_.end()) return Error(cx, tn, fmt::format("unknown template '{}'", *name));
    // With A, B and C being expanded, naming B again is reported as "B > C > B": the message
    // starts at the earlier B, not at the outermost template.
    if (auto at = std::find(stack_.begin(), stack_.end(), *name); at != stack_.end()) {
      std::string cycle;
      for (; at != stack_.end(); ++at) cycle += *at + " > ";
      return Error(cx, tn, fmt::format("template '{}' contains itself ({}{})", *name, cycle, *name));
    }
    t = &it->second;
  } else {
    CheckKeys(entry,
              {"name", "tag", "layer", "active", "keep", "position", "rotation", "scale", "components", "children",
               "row", "ring"},
              *cx.src, "a key of an object", plan_.errors);
  }
  auto one = [&](const Cx& c) { return t ? Instance(*t, &entry, parent, c) : AddNode(entry, parent, c, Kind::Plain); };
  const YAML::Node row = Get(entry, "row"), ring = Get(entry, "ring");
  if (!row.IsDefined() && !ring.IsDefined()) {
    one(cx);
    return;
  }
  if (row.IsDefined() && ring.IsDefined()) return Error(cx, ring, "give 'row' or 'ring', not both");
  Repeat rep;
  if (!ReadRepeat(ring.IsDefined() ? ring : row, ring.IsDefined(), cx, rep)) return;
  // Copies get distinct names: the given pattern, or the name with the copy's index.
  const bool patterned = HasSubstitution(Get(entry, "name"));
  for (int k = 0; k < rep.count && !tooBig_; ++k) {
    // A fresh copy of the names for each turn keeps `i` and `n` from leaking to siblings or to an
    // outer repeat. A template's body does not see them, since Instance builds its names from the
    // defaults; they get there only through `params`.
    Vars vars = *cx.vars;
    SetVar(vars, "i", YAML::Node(k));
    SetVar(vars, "n", YAML::Node(rep.count));
    int idx = one(Cx{cx.src, &vars, cx.scope});
    if (idx < 0) continue;
    // Taken only after the copy is fully expanded, because nodes added meanwhile can move the
    // vector's storage and leave an earlier reference dangling.
    PlanNode& n = plan_.nodes[idx];
    // `Crate` becomes Crate_0, Crate_1 and so on, and paths in overrides must use these names.
    if (!patterned) n.name += "_" + std::to_string(k);
    if (rep.ring) {
      // Dividing by the count, not count - 1, keeps the last copy off the first: four copies from
      // start 0 stand at 0, 90, 180 and 270 degrees.
      Quat q = AngleAxis(rep.start + 360.0f * static_cast<float>(k) / static_cast<float>(rep.count), rep.axis);
      // The entry's own position is the centre of the ring. Its rotation is applied first and the
      // ring's angle after it, so the copies turn along with the circle.
      n.position += q * (rep.first * rep.radius);
      n.rotation = q * n.rotation;
    } else {
      // Copy 0 stays where the entry puts it: x = 1 with a step of 2 gives 1, 3, 5.
      n.position += rep.step * static_cast<float>(k);
    }
  }
}

// Two contexts are at work: the template's body is read with its own file and parameters, while
// everything written in the entry is read with `cx`, the place of use. A null entry places the
// template with its defaults alone.
int PlanBuilder::Instance(const Template& t, const YAML::Node* entry, int parent, const Cx& cx) {
  const MapView keys(entry ? *entry : YAML::Node());
  Vars body = t.defaults;
  const Source* bodySrc = t.src;
  if (entry) {
    const YAML::Node& params = keys["params"];
    if (params.IsMap()) {
      for (auto it = params.begin(); it != params.end(); ++it) {
        const std::string key = it->first.Scalar();
        if (!t.defaults.count(key))
          Error(cx, it->first, fmt::format("template '{}' has no parameter '{}'", t.name, key));
        else if (auto v = Sub(it->second, cx))
          SetVar(body, key, *v);
      }
    } else if (params.IsDefined() && !params.IsNull()) {
      Error(cx, params, "expected a map of parameters");
    }
    // Errors in the body can then name the place of use. An instance at a.yaml:12 whose template
    // holds another at t.yaml:5 gives the inner body the chain "t.yaml:5, from a.yaml:12".
    std::string chain = fmt::format("{}:{}", cx.src->file, LineOf(*entry));
    if (!cx.src->chain.empty()) chain += ", from " + cx.src->chain;
    bodySrc = plan_.AddSource({t.src->file, std::move(chain)});
  }
  stack_.push_back(t.name);
  const int idx = AddNode(t.def, parent, Cx{bodySrc, &body, cx.scope}, Kind::TemplateRoot);
  // Popped before the entry's own children are expanded, so an instance may be given another
  // instance of the same template as a child without counting as a cycle.
  stack_.pop_back();
  if (idx < 0 || !entry) return idx;
  // What the instance says of its own object replaces what the template says.
  NodeKeys(keys, idx, cx, true);
  const YAML::Node& comps = keys["components"];
  if (comps.IsSequence())
    for (auto it = comps.begin(); it != comps.end(); ++it) AddComponent(*it, idx, cx);
  const YAML::Node& children = keys["children"];
  if (children.IsSequence())
    for (auto it = children.begin(); it != children.end(); ++it) Expand(*it, idx, cx);
  // Overrides come last, so they can also reach the components and children that the entry has
  // just added.
  Overrides(keys["overrides"], idx, cx, t);
  return idx;
}

// Walks down from `root` one name at a time and returns -1 when a part is missing. For "Rig/Hands"
// it finds the child Rig, then Hands among Rig's children. The root's own name is not part of the
// path, and of siblings with the same name the first wins.
int PlanBuilder::FindPath(int root, const std::string& path) const {
  int at = root;
  size_t p = 0;
  while (at >= 0 && p <= path.size()) {
    size_t slash = path.find('/', p);
    std::string_view part =
        std::string_view(path).substr(p, slash == std::string::npos ? std::string::npos : slash - p);
    int next = -1;
    for (int c : plan_.nodes[at].children)
      if (plan_.nodes[c].name == part) {
        next = c;
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    p = slash + 1;
  }
  return at;
}

void PlanBuilder::Overrides(const YAML::Node& list, int root, const Cx& cx, const Template& t) {
  if (!list.IsDefined() || list.IsNull()) return;
  if (!list.IsSequence()) return Error(cx, list, "expected a list of overrides");
  for (auto it = list.begin(); it != list.end(); ++it) {
    const YAML::Node& o = *it;
    if (!o.IsMap()) {
      Error(cx, o, "expected an override (a map with path, type and fields)");
      continue;
    }
    int target = root;
    std::string path;
    if (const YAML::Node pn = Get(o, "path"); pn.IsDefined() && !pn.IsNull()) {
      auto p = Text(pn, cx);
      if (!p) continue;
      path = *p;
      target = path.empty() ? root : FindPath(root, path);
      if (target < 0) {
        Error(cx, pn, fmt::format("template '{}' has no object '{}'", t.name, path));
        continue;
      }
    }
    const YAML::Node tn = Get(o, "type");
    if (!tn.IsDefined()) {
      CheckKeys(o, {"path", "active", "tag", "layer", "position", "rotation", "scale"}, *cx.src,
                "a key of an override without 'type'", plan_.errors);
      NodeKeys(MapView(o), target, cx, false);
      continue;
    }
    auto tname = Text(tn, cx);
    if (!tname) continue;
    const TypeInfo* type = TypeRegistry::Find(*tname);
    if (!type) {
      Error(cx, tn, fmt::format("unknown type '{}'", *tname));
      continue;
    }
    PlanComponent* pc = nullptr;
    // A base type's name also matches a derived component; if several fit, the first in the list
    // is taken. Keys are then looked up on the component's actual type, so fields of the derived
    // class can be set too.
    for (auto& c : plan_.nodes[target].components)
      if (c.type->IsA(*type)) {
        pc = &c;
        break;
      }
    if (!pc) {
      Error(cx, tn,
            fmt::format("'{}' has no {} component", path.empty() ? plan_.nodes[target].name : path, type->name));
      continue;
    }
    PlainReadContext rc(*cx.src, plan_.errors);
    for (auto kv = o.begin(); kv != o.end(); ++kv) {
      const std::string key = kv->first.Scalar();
      if (key == "path" || key == "type") continue;
      auto v = Sub(kv->second, cx);
      if (key == "enabled") {
        if (v) FieldCodec<bool>::Read(*v, rc, pc->enabled);
      } else if (const FieldInfo* f = pc->type->FindField(key)) {
        // The override replaces what the template gives (and whatever was wrong with it).
        std::erase_if(pc->fields, [f](const PlanField& old) { return old.info == f; });
        // Stored with the scope of the place of use, so names in the value are looked up there
        // first and not among the template's objects.
        if (v) pc->fields.push_back({f, *v, cx.src, cx.scope, HasSubstitution(kv->second)});
      } else {
        Error(cx, kv->first, fmt::format("{} has no field '{}'", pc->type->name, key));
      }
    }
  }
}

bool PlanBuilder::ReadRepeat(const YAML::Node& v, bool ring, const Cx& cx, Repeat& out) {
  auto s = Sub(v, cx);
  if (!s) return false;
  const YAML::Node& m = *s;
  if (!m.IsMap()) {
    Error(cx, v, ring ? "expected {count, radius, axis, start}" : "expected {count, step}");
    return false;
  }
  // The codecs report errors without returning a result, so success is judged by whether the error
  // list has grown. This also lets one pass report several mistakes.
  const size_t before = plan_.errors.size();
  if (ring)
    CheckKeys(m, {"count", "radius", "axis", "start"}, *cx.src, "a key of a ring (expected count, radius, axis, start)",
              plan_.errors);
  else
    CheckKeys(m, {"count", "step"}, *cx.src, "a key of a row (expected count, step)", plan_.errors);
  PlainReadContext rc(*cx.src, plan_.errors);
  out.ring = ring;
  if (!Get(m, "count").IsDefined()) {
    Error(cx, v, ring ? "a ring needs a 'count'" : "a row needs a 'count'");
  } else {
    FieldCodec<int>::Read(Get(m, "count"), rc, out.count);
    // Zero is allowed and places nothing.
    if (out.count < 0 || out.count > 10000) Error(cx, Get(m, "count"), "count must be between 0 and 10000");
  }
  if (!ring) {
    if (!Get(m, "step").IsDefined())
      Error(cx, v, "a row needs a 'step' [x, y, z]");
    else
      FieldCodec<Vec3>::Read(Get(m, "step"), rc, out.step);
    return plan_.errors.size() == before;
  }
  if (!Get(m, "radius").IsDefined())
    Error(cx, v, "a ring needs a 'radius'");
  else
    FieldCodec<float>::Read(Get(m, "radius"), rc, out.radius);
  if (Get(m, "start").IsDefined()) FieldCodec<float>::Read(Get(m, "start"), rc, out.start);
  if (const YAML::Node a = Get(m, "axis"); a.IsDefined()) {
    const std::string axis = a.IsScalar() ? a.Scalar() : "";
    // Copy 0 sits on the next axis round: x -> y, y -> z, z -> x.
    if (axis == "x") {
      out.axis = {1, 0, 0};
      out.first = {0, 1, 0};
    } else if (axis == "y") {
      out.axis = {0, 1, 0};
      out.first = {0, 0, 1};
    } else if (axis == "z") {
      out.axis = {0, 0, 1};
      out.first = {1, 0, 0};
    } else {
      Error(cx, a, "axis must be x, y or z");
    }
  }
  return plan_.errors.size() == before;
}

}  // namespace mw
