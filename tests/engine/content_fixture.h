#pragma once
// Reads objects from YAML as the content library does: the fields of a map, assets by name,
// objects by path below a root. Errors are kept as "line: what".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/node.h"

namespace mw::test {

class TestContent : public ReadContext {
 public:
  std::vector<std::string> errors;
  Node* root = nullptr;

  void Error(const YAML::Node& at, const std::string& what) override {
    errors.push_back(std::to_string(LineOf(at)) + ": " + what);
  }
  Node* ResolveNode(const YAML::Node& ref) override {
    Node* n = root ? root->Find(ref.Scalar()) : nullptr;
    if (!n) Error(ref, "no object '" + ref.Scalar() + "'");
    return n;
  }
  Component* ResolveComponent(const YAML::Node& ref, const TypeInfo&) override {
    Error(ref, "components are not resolved here");
    return nullptr;
  }
  Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo& wanted) override {
    auto it = assets_.find(ref.Scalar());
    if (it == assets_.end() || !it->second->typeInfo->IsA(wanted)) {
      Error(ref, "no " + wanted.name + " named '" + ref.Scalar() + "'");
      return nullptr;
    }
    return it->second->asset.get();
  }

  // Reads every key of `yaml` into a field of `obj`.
  void Read(Lifetime& obj, const TypeInfo& type, const std::string& yaml) {
    YAML::Node doc = YAML::Load(yaml);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const FieldInfo* f = type.FindField(it->first.Scalar());
      if (!f)
        Error(it->first, type.name + " has no field '" + it->first.Scalar() + "'");
      else
        f->read(obj, it->second, *this);
    }
  }
  template <class T>
  void Read(T& obj, const std::string& yaml) {
    Read(obj, TypeOf<T>(), yaml);
  }
  // An asset of the library, made by its registered factory and checked once read.
  template <class T>
  T& Add(const std::string& name, const std::string& yaml = "{}") {
    const TypeInfo& t = TypeOf<T>();
    auto entry = std::make_unique<Entry>();
    entry->typeInfo = &t;
    entry->asset.reset(static_cast<Asset*>(t.make().release()));
    auto& a = static_cast<T&>(*entry->asset);
    a.assetName = name;
    Read(a, t, yaml);
    a.OnLoaded(*this);
    assets_[name] = std::move(entry);
    return a;
  }

 private:
  struct Entry {
    const TypeInfo* typeInfo;
    std::unique_ptr<Asset> asset;
  };
  std::map<std::string, std::unique_ptr<Entry>> assets_;
};

}  // namespace mw::test
