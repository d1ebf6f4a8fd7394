/*
 * Reads a list of bindings from YAML and calls them when an event fires. ReadBindings resolves the
 * target, component and action of each entry up front and stores only entries that pass these
 * checks, so CallBindings does no lookup by name. An argument written in the content is bound
 * while reading; otherwise the event's own argument is handed on at call time.
 */
#include "engine/content/scene_event.h"

#include <fmt/format.h>

#include "engine/content/content_file.h"
#include "engine/scene/node.h"

namespace mw {

namespace {
const TypeInfo* TypeOfComponent(const Component& c) { return c.typeInfo() ? c.typeInfo() : TypeRegistry::FindFor(c); }
}  // namespace

void SceneEventBindings::ReadBindings(const YAML::Node& v, ReadContext& c, const std::type_info* eventArg) {
  // Reading replaces the earlier bindings, so null or a value of the wrong kind leaves the list
  // empty.
  bindings_.clear();
  if (v.IsNull()) return;
  if (!v.IsSequence()) return c.Error(v, "expected a list of bindings {target, call, arg}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const YAML::Node& b = *it;
    if (!b.IsMap()) {
      c.Error(b, "expected a binding {target, call, arg}");
      continue;
    }
    // An unknown key is reported, but the entry is still read, so its other mistakes show up in
    // the same pass.
    for (auto kv = b.begin(); kv != b.end(); ++kv) {
      const std::string& k = kv->first.Scalar();
      if (k != "target" && k != "call" && k != "arg")
        c.Error(kv->first, fmt::format("'{}' is not a key of a binding (expected target, call, arg)", k));
    }
    const YAML::Node target = Get(b, "target"), call = Get(b, "call"), arg = Get(b, "arg");
    if (!target.IsScalar() || !call.IsScalar()) {
      c.Error(b, "a binding needs a 'target' and a 'call'");
      continue;
    }
    Node* node = c.ResolveNode(target);
    if (!node) continue;
    const std::string& name = call.Scalar();
    Binding out;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
      // "Class.Action": the target's router hands the call to its object of that class.
      const std::string cls = name.substr(0, dot), act = name.substr(dot + 1);
      out.routed = TypeRegistry::Find(cls);
      if (!out.routed) {
        c.Error(call, fmt::format("unknown type '{}' in '{}'", cls, name));
        continue;
      }
      out.action = out.routed->FindAction(act);
      if (!out.action) {
        c.Error(call, fmt::format("{} has no action '{}'", cls, act));
        continue;
      }
      // The first router on the object is taken. Whether it has an object of that class is only
      // asked at call time.
      for (Component* comp : node->GetComponents<Component>())
        if (dynamic_cast<ActionRouter*>(comp)) {
          out.component = comp;
          break;
        }
      if (!out.component.valid()) {
        c.Error(target, fmt::format("'{}' has no component that routes actions to a {}", target.Scalar(), cls));
        continue;
      }
    } else {
      // Components are tried in order, and the first whose type has the action gets the call.
      for (Component* comp : node->GetComponents<Component>())
        if (const TypeInfo* t = TypeOfComponent(*comp))
          if (const ActionInfo* a = t->FindAction(name)) {
            out.component = comp;
            out.action = a;
            break;
          }
      if (!out.action) {
        c.Error(call, fmt::format("'{}' has no action '{}'", target.Scalar(), name));
        continue;
      }
    }
    const ActionInfo& a = *out.action;
    if (arg.IsDefined()) {
      if (!a.takesArg) {
        c.Error(arg, fmt::format("action '{}' takes no argument", a.name));
        continue;
      }
      out.call = a.bind(arg, c);
    } else if (a.takesArg) {
      // The types must be identical, because the event's argument arrives as an untyped pointer.
      // `call` stays empty here, which tells CallBindings to pass that pointer on.
      if (!eventArg || *eventArg != *a.argType) {
        c.Error(call, fmt::format("action '{}' needs an argument (arg:)", a.name));
        continue;
      }
    } else {
      // The undefined node stands for "no argument", so `call` is set and the event's argument is
      // ignored.
      out.call = a.bind(YAML::Node(), c);
    }
    bindings_.push_back(std::move(out));
  }
}

void SceneEventBindings::CallBindings(const void* eventArg) const {
  if (bindings_.empty()) return;
  auto list = bindings_;  // a bound call may rebind or destroy this event's owner
  // Each binding gets its own guard and its own lambda, so the early return below skips just that
  // one binding.
  for (const Binding& b : list) {
    detail::GuardListener(
        [&] {
          Lifetime* target = b.component.get();
          if (b.routed) {
            target = dynamic_cast<ActionRouter&>(*b.component.get()).RouteAction(*b.routed);
            // The router has no object to hand the call to at the moment, so the binding is passed
            // over silently.
            if (!target) return;
          }
          if (b.call)
            b.call(*target);
          else
            b.action->callWith(*target, eventArg);
        },
        "bound call");
  }
}

}  // namespace mw
