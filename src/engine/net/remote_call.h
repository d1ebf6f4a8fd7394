#pragma once
// Remote calls as they reach a device: by name, to the components of one object that registered
// that name with MW_REMOTE. Only marked methods run; the sender must be allowed to call them and
// the arguments must be what the method takes, or the call is dropped with one log line.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/content/types.h"
#include "engine/net/wire.h"

namespace mw {

class Node;
class World;

// Arguments of a receiver that takes several (a name, a flag and a number). Reading a missing
// argument or one of another type throws, which ends only that call as a script failure.
struct RemoteArgs {
  net::Values values;
  size_t size() const { return values.size(); }
  int32_t Int(size_t i) const { return Get<int32_t>(i); }
  float Float(size_t i) const { return Get<float>(i); }
  bool Flag(size_t i) const { return Get<bool>(i); }
  const std::string& Text(size_t i) const { return Get<std::string>(i); }

 private:
  template <class T>
  const T& Get(size_t i) const {
    if (i >= values.size()) throw std::runtime_error("remote call has no argument " + std::to_string(i));
    if (auto* v = std::get_if<T>(&values[i])) return *v;
    throw std::runtime_error("remote call argument " + std::to_string(i) + " has another type");
  }
};
template <>
struct FieldCodec<RemoteArgs> {
  static std::string Name() { return "arguments of a remote call"; }
  static void Read(const YAML::Node& v, ReadContext& c, RemoteArgs&) { c.Error(v, "given only by another device"); }
};

struct RemoteSender {
  net::PeerNo sender = 0;
  bool master = false;  // the sender is the room's master
  bool owner = false;   // the sender owns the object the call is sent through
};

// Runs `name` on the first component of `node` that registered it; false when none did, the
// sender may not call it, or the arguments do not fit.
bool DispatchRemote(World& w, Node& node, const std::string& name, const net::Values& args, const RemoteSender& from);

// Where `at` sits below `top`, as a call names its receiver; nullopt when `at` is not `top` or
// below it, or lies deeper than a call may name.
std::optional<net::NodePath> PathBelow(const Node& top, const Node& at);
// The object a call's path names below `top`; null when there is none.
Node* NodeAt(Node& top, const net::NodePath& path);

// A content value as call arguments: nothing, a scalar or a list of scalars (numbers without a
// point are integers, true and false are flags, anything else text).
net::Values ValuesFromYaml(const YAML::Node& n);

}  // namespace mw
