/*
 * Holds the registry of content types and the readers for vectors, rotations, colours, references
 * and records. One map owns the types by name and a second finds the same objects by C++ class;
 * registration fills both. Member lookups climb the chain of bases, and ReadRecord relies on them
 * to send each key of a map to its field's reader.
 */
#include "engine/content/types.h"

#include <fmt/format.h>

#include <typeindex>
#include <unordered_map>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"

namespace mw {

namespace {
// Built on first use, so registrars that run during static initialisation find it ready whatever
// order the source files start in. Each TypeInfo sits behind its own pointer, so its address holds
// as more types are added.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& Types() {
  static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m;
  return m;
}
std::unordered_map<std::type_index, TypeInfo*>& Classes() {
  static std::unordered_map<std::type_index, TypeInfo*> m;
  return m;
}
}  // namespace

void TypeRegistry::RegisterClass(const std::type_info& cls, TypeInfo& type) { Classes()[std::type_index(cls)] = &type; }

namespace detail {
// A null base or factory leaves what the entry already has.
void AddType(TypeInfo& type, const TypeInfo* base, const std::type_info& cls, std::unique_ptr<Lifetime> (*make)()) {
  if (base) type.base = base;
  type.cppType = &cls;
  TypeRegistry::RegisterClass(cls, type);
  if (make) type.make = make;
}
void AddField(TypeInfo& type, FieldInfo&& field) { type.fields.push_back(std::move(field)); }
void AddAction(TypeInfo& type, ActionInfo&& action) { type.actions.push_back(std::move(action)); }
}  // namespace detail

// Matches the object's exact dynamic class: an unregistered class gives null even when its base is
// registered.
const TypeInfo* TypeRegistry::FindFor(const Lifetime& obj) {
  auto& m = Classes();
  auto it = m.find(std::type_index(typeid(obj)));
  return it == m.end() ? nullptr : it->second;
}

// Makes the entry on first request, so a derived class can point at its base before the base has
// registered; the base later fills in the same object.
TypeInfo& TypeRegistry::Entry(const std::string& name) {
  auto& slot = Types()[name];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& m = Types();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Types()) out.push_back(t.get());
  return out;
}

// Comparing addresses is enough because a name has just one entry. A type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// A field of a derived class hides one of the same name in its base.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& a : t->actions)
      if (a.name == n) return &a;
  return nullptr;
}

namespace {
// `out` must have room for `max` floats. It may be partly written on failure, so callers pass a
// local array and assign only on success, which leaves the field unchanged after an error.
bool ReadFloats(const YAML::Node& v, ReadContext& c, float* out, size_t min, size_t max, const char* what) {
  if (!v.IsSequence() || v.size() < min || v.size() > max) {
    c.Error(v, fmt::format("expected {}", what));
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    try {
      out[i] = v[i].as<float>();
    } catch (const YAML::Exception&) {
      c.Error(v[i], fmt::format("expected a number in {}", what));
      return false;
    }
  }
  return true;
}
int Hex(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

void FieldCodec<Vec2>::Read(const YAML::Node& v, ReadContext& c, Vec2& out) {
  float f[2];
  if (ReadFloats(v, c, f, 2, 2, "[x, y]")) out = {f[0], f[1]};
}
void FieldCodec<Vec3>::Read(const YAML::Node& v, ReadContext& c, Vec3& out) {
  float f[3];
  if (ReadFloats(v, c, f, 3, 3, "[x, y, z]")) out = {f[0], f[1], f[2]};
}
void FieldCodec<Quat>::Read(const YAML::Node& v, ReadContext& c, Quat& out) {
  float f[3];
  if (ReadFloats(v, c, f, 3, 3, "Euler angles [x, y, z] in degrees")) out = EulerToQuat({f[0], f[1], f[2]});
}
void FieldCodec<Color>::Read(const YAML::Node& v, ReadContext& c, Color& out) {
  if (v.IsScalar() && !v.Scalar().empty() && v.Scalar()[0] == '#') {
    const std::string& s = v.Scalar();
    if (s.size() != 7 && s.size() != 9) return c.Error(v, "expected a colour as #rrggbb or #rrggbbaa");
    float ch[4] = {0, 0, 0, 1};
    // Each step takes two digits after the '#'. For #ff8000, i = 0, 2, 4 gives 255, 128 and 0, or
    // about 1, 0.5 and 0; alpha keeps its 1 unless a fourth pair is present.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
      if (hi < 0 || lo < 0) return c.Error(v, "'" + s + "' is not a hexadecimal colour");
      ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return;
  }
  float f[4] = {0, 0, 0, 1};
  if (ReadFloats(v, c, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]")) out = {f[0], f[1], f[2], f[3]};
}

// `kind` must agree with the numbers the Ref codec passes: 0 object, 1 component, 2 asset. `type`
// may be null only for 0, as the others dereference it.
Lifetime* ResolveRef(const YAML::Node& v, ReadContext& c, const TypeInfo* type, int kind) {
  if (!v.IsScalar()) {
    c.Error(v, "expected the name of what is referred to");
    return nullptr;
  }
  switch (kind) {
    case 0:
      return c.ResolveNode(v);
    case 1:
      return c.ResolveComponent(v, *type);
    default:
      return c.ResolveAsset(v, *type);
  }
}

// Members whose keys are absent keep the value they had, and an unknown key is reported without
// stopping the rest.
void ReadRecord(const YAML::Node& v, ReadContext& c, Lifetime& obj, const TypeInfo& type) {
  if (!v.IsMap()) return c.Error(v, "expected a map of " + type.name + " fields");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string key = it->first.Scalar();
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      c.Error(it->first, fmt::format("{} has no field '{}'", type.name, key));
      continue;
    }
    f->read(obj, it->second, c);
  }
}

}  // namespace mw
