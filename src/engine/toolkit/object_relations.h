#pragma once
// A list of key and value object pairs on an object. The toolkit reads it on a grabbable
// object as its orientation handles: the hand whose object is a key holds the object by the
// value, which then lies in the hand as the hand lies.
//
//   - type: ObjectRelations
//     relations: [{key: Rig/LeftHand, value: Wrench/LeftGrip}]
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

struct ObjectRelation {
  Ref<Node> key;
  Ref<Node> value;
};

template <>
struct FieldCodec<ObjectRelation> {
  static std::string Name() { return "relation {key, value}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ObjectRelation& out);
};

class ObjectRelations : public Component {
  MW_TYPE(ObjectRelations, Component)
 public:
  std::vector<ObjectRelation> relations;
  MW_FIELD(relations)

  void Add(Node* key, Node* value) { relations.push_back({Ref<Node>(key), Ref<Node>(value)}); }
  void Clear() { relations.clear(); }
  int Count() const { return static_cast<int>(relations.size()); }
  // The value of the first relation whose key is `key` and whose value still exists.
  Node* Find(const Node* key) const;
};

}  // namespace mw
