/*
 * Reads a template reference from a content map and, at run time, has SceneLoader build a copy of
 * it.
 */
#include "engine/content/template_name.h"

#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"

namespace mw {

void FieldCodec<TemplateName>::Read(const YAML::Node& v, ReadContext& c, TemplateName& out) {
  // Starting from empty means a null value clears the reference, and a map without one of the keys
  // leaves that part empty.
  out = {};
  if (v.IsNull()) return;
  if (!v.IsMap()) return c.Error(v, "expected a template {file, template}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it->first.Scalar();
    if (k == "file")
      FieldCodec<std::string>::Read(it->second, c, out.file);
    else if (k == "template")
      FieldCodec<std::string>::Read(it->second, c, out.name);
    else
      c.Error(it->first, "'" + k + "' is not a key of a template (expected file, template)");
  }
}

Node* MakeCopy(World& w, const TemplateName& t, Node* parent) {
  return SceneLoader().MakeTemplate(w, t.file, t.name, parent).tryGet();
}

}  // namespace mw
