#pragma once
// A template of a template file, named in content as `{file: templates/x.yaml, template: Name}`,
// for components that make copies of it at run time.
#include <string>

#include "engine/content/types.h"

namespace mw {

class Node;
class World;

struct TemplateName {
  std::string file;
  std::string name;
  bool empty() const { return name.empty(); }
};
template <>
struct FieldCodec<TemplateName> {
  static std::string Name() { return "template {file, template}"; }
  static void Read(const YAML::Node& v, ReadContext& c, TemplateName& out);
};
// A copy of the template, awake, under `parent` (or a root); null (logged) when it cannot be made.
Node* MakeCopy(World& w, const TemplateName& t, Node* parent = nullptr);

}  // namespace mw
