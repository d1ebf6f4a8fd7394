/*
 * Turns the name and arguments of a call from another device into one method run on a node's
 * component. DispatchRemote searches the components' registered actions, checks the sender's role
 * and the arguments, then runs the action inside World::Guard. PathBelow and NodeAt mirror each
 * other: one writes child indices from a top node down, the other walks them, so both devices need
 * the same child order.
 */
#include "engine/net/remote_call.h"

#include <fmt/format.h>

#include <cmath>
#include <typeindex>

#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

namespace {

// One argument passed on to a method of one parameter; null when the value does not fit it.
bool CallWithOne(const ActionInfo& a, Component& c, const net::Value& v) {
  // Types must match exactly, with no conversion: a method that takes a float refuses the integer
  // 3 but accepts 3.0.
  const std::type_index want(*a.argType);
  if (want == std::type_index(typeid(int32_t)))
    if (auto* i = std::get_if<int32_t>(&v)) return a.callWith(c, i), true;
  if (want == std::type_index(typeid(float)))
    if (auto* f = std::get_if<float>(&v); f && std::isfinite(*f)) return a.callWith(c, f), true;
  if (want == std::type_index(typeid(bool)))
    if (auto* b = std::get_if<bool>(&v)) return a.callWith(c, b), true;
  if (want == std::type_index(typeid(std::string)))
    if (auto* s = std::get_if<std::string>(&v); s && net::IsPlainText(*s)) return a.callWith(c, s), true;
  return false;
}

}  // namespace

bool DispatchRemote(World& w, Node& node, const std::string& name, const net::Values& args, const RemoteSender& from) {
  for (auto& c : node.components()) {
    // Goes from the component's own type towards its bases, so a derived type's action is found
    // before a base's of the same name. The first remote match settles the call: after a refusal
    // no later component is tried.
    for (const TypeInfo* t = c->typeInfo(); t; t = t->base) {
      for (const ActionInfo& a : t->actions) {
        if (!a.remote || a.name != name) continue;
        auto refuse = [&](const char* why) {
          w.log().Warning(fmt::format("remote call '{}' on '{}' from participant {} dropped: {}", name, node.name(),
                                      from.sender, why));
          return false;
        };
        if (a.remoteFrom == RemoteFrom::Master && !from.master) return refuse("only the master may send it");
        if (a.remoteFrom == RemoteFrom::Owner && !from.owner) return refuse("only the owner may send it");
        // Checked here for all receivers, because one that takes RemoteArgs gets the values
        // without passing through CallWithOne.
        for (auto& v : args)
          if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) return refuse("a number is not finite");
        bool ok = true;
        w.Guard("remote call", [&] {
          if (!a.takesArg) {
            if (!args.empty()) return void(ok = false);
            a.call(*c, YAML::Node(), nullptr);
          } else if (*a.argType == typeid(RemoteArgs)) {
            RemoteArgs r{args};
            a.callWith(*c, &r);
          } else {
            ok = args.size() == 1 && CallWithOne(a, *c, args[0]);
          }
        });
        return ok ? true : refuse("the arguments do not fit");
      }
    }
  }
  w.log().Warning(fmt::format("remote call '{}' has no receiver on '{}'", name, node.name()));
  return false;
}

std::optional<net::NodePath> PathBelow(const Node& top, const Node& at) {
  net::NodePath path;
  const Node* n = &at;
  // Indices are gathered from the bottom up and reversed on return: child 2 of child 0 of `top`
  // gives {2, 0}, returned as {0, 2}. `n` ends null when `top` is not above `at`; when they are
  // the same node the path is empty.
  for (; n && n != &top; n = n->parent()) path.push_back(static_cast<uint16_t>(n->siblingIndex()));
  if (!n || path.size() > net::kMaxPath) return std::nullopt;
  return net::NodePath(path.rbegin(), path.rend());
}

Node* NodeAt(Node& top, const net::NodePath& path) {
  Node* n = &top;
  for (uint16_t i : path) {
    if (i >= n->children().size()) return nullptr;
    n = n->children()[i];
  }
  return n;
}

net::Values ValuesFromYaml(const YAML::Node& n) {
  net::Values out;
  auto one = [&](const YAML::Node& s) {
    if (!s.IsScalar()) return;
    const std::string& t = s.Scalar();
    if (t == "true" || t == "false") return out.emplace_back(t == "true"), void();
    char* end = nullptr;
    long i = std::strtol(t.c_str(), &end, 10);
    // The whole text has to parse, hence the test on *end: 12 becomes an integer, 12.5 a float,
    // and 12a stays text.
    if (!t.empty() && *end == 0 && i >= INT32_MIN && i <= INT32_MAX) return out.emplace_back(int32_t(i)), void();
    float f = std::strtof(t.c_str(), &end);
    if (!t.empty() && *end == 0) return out.emplace_back(f), void();
    out.emplace_back(t);
  };
  if (n.IsSequence())
    for (auto e : n) one(e);
  else if (n.IsDefined() && !n.IsNull())
    one(n);
  return out;
}

}  // namespace mw
