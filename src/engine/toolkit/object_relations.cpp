/*
 * Reads key and value node pairs from YAML and finds the value that belongs to a key node.
 */
#include "engine/toolkit/object_relations.h"

#include "engine/scene/node.h"

namespace mw {

void FieldCodec<ObjectRelation>::Read(const YAML::Node& v, ReadContext& c, ObjectRelation& out) {
  // Starts from an empty pair, so a key left out of the map stays unset.
  out = {};
  if (!v.IsMap()) return c.Error(v, "expected a relation {key, value}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it->first.Scalar();
    if (k == "key")
      FieldCodec<Ref<Node>>::Read(it->second, c, out.key);
    else if (k == "value")
      FieldCodec<Ref<Node>>::Read(it->second, c, out.value);
    else
      c.Error(it->first, "'" + k + "' is not a key of a relation (expected key, value)");
  }
}

Node* ObjectRelations::Find(const Node* key) const {
  // Pairs with a missing end are passed over, so a later pair with the same key can still answer.
  for (auto& r : relations)
    if (r.key.raw() == key && r.key.valid() && r.value.valid()) return r.value.raw();
  return nullptr;
}

}  // namespace mw

MW_REGISTER(mw::ObjectRelations)
