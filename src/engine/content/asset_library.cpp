/*
 * Creates the assets of a content folder from their plans and finds them again by name. An index
 * from byName_ holds for both assets_ and types_, so the two vectors must grow together. Install
 * works in rounds: it creates the assets, then sets their fields, then calls OnLoaded, so that a
 * field can refer to an asset planned later and the final checks see fields already read. Problems
 * collect in errors_, and an exception from one asset does not stop the rest.
 */
#include "engine/content/asset_library.h"

#include <fmt/format.h>

#include "engine/content/scene_plan.h"

namespace mw {

namespace {
// Keeps references only, so the library, source and error list must outlive it. Install makes one
// per asset, which ties each error to the file that asset came from.
class AssetContext : public ReadContext {
 public:
  AssetContext(const AssetLibrary& lib, const Source& src, ErrorList& errors) : lib_(lib), src_(src), errors_(errors) {}
  void Error(const YAML::Node& at, const std::string& what) override { errors_.At(src_, at, what); }
  Node* ResolveNode(const YAML::Node& ref) override {
    Error(ref, "an asset cannot refer to an object of a scene");
    return nullptr;
  }
  Component* ResolveComponent(const YAML::Node& ref, const TypeInfo&) override {
    Error(ref, "an asset cannot refer to an object of a scene");
    return nullptr;
  }
  Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo& wanted) override {
    return lib_.Resolve(ref, wanted, *this);
  }

 private:
  const AssetLibrary& lib_;
  const Source& src_;
  ErrorList& errors_;
};
}  // namespace

AssetLibrary::AssetLibrary(World& world) : world_(world) {
  // The listener walks assets_ as it stands at unload, so assets installed after construction are
  // covered too.
  world.SceneUnloading.Add(&owner_, [this] {
    for (auto& a : assets_) world_.Guard("asset unload hook", [&] { a->OnSceneUnload(); });
  });
}

AssetLibrary::~AssetLibrary() = default;

Asset* AssetLibrary::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : assets_[it->second].get();
}

Asset* AssetLibrary::Find(std::string_view name, const TypeInfo& type) const {
  auto it = byName_.find(name);
  if (it == byName_.end() || !types_[it->second]->IsA(type)) return nullptr;
  return assets_[it->second].get();
}

const TypeInfo& AssetLibrary::TypeOfAsset(const Asset& a) const {
  auto it = byName_.find(a.assetName);
  // A matching name is not enough, since another object may bear it; the pointer must match as
  // well. Otherwise the registry is asked, with plain Asset as the last resort.
  if (it != byName_.end() && assets_[it->second].get() == &a) return *types_[it->second];
  const TypeInfo* t = TypeRegistry::FindFor(a);
  return t ? *t : TypeOf<Asset>();
}

Asset* AssetLibrary::Resolve(const YAML::Node& ref, const TypeInfo& wanted, ReadContext& ctx) const {
  const std::string& name = ref.Scalar();
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    ctx.Error(ref, fmt::format("no asset named '{}'", name));
    return nullptr;
  }
  const TypeInfo& t = *types_[it->second];
  if (!t.IsA(wanted)) {
    ctx.Error(ref, fmt::format("asset '{}' is a {}, not a {}", name, t.name, wanted.name));
    return nullptr;
  }
  return assets_[it->second].get();
}

void AssetLibrary::Install(const std::vector<AssetPlan>& plans, const ErrorList& parseErrors) {
  loaded_ = true;
  errors_.Append(parseErrors);
  std::vector<const AssetPlan*> made;
  for (const AssetPlan& p : plans) {
    std::unique_ptr<Lifetime> obj;
    try {
      obj = p.type->make();
    } catch (const std::exception& e) {
      errors_.At(*p.src, p.at, fmt::format("cannot create {}: {}", p.type->name, e.what()));
      continue;
    }
    // An object that is no Asset is dropped here and freed by obj; past this test the static_cast
    // is valid.
    if (!dynamic_cast<Asset*>(obj.get())) continue;
    std::unique_ptr<Asset> a(static_cast<Asset*>(obj.release()));
    a->assetName = p.name;
    // Read before the push_back, the size is the new asset's index. If a name is planned twice, it
    // leads to the later asset.
    byName_[p.name] = assets_.size();
    assets_.push_back(std::move(a));
    types_.push_back(p.type);
    made.push_back(&p);
  }
  for (size_t i = 0; i < made.size(); ++i) {
    const AssetPlan& p = *made[i];
    // The new assets are the tail of assets_: with 5 held before and 3 made, i = 0 is index 8 - 3
    // + 0 = 5. Failed plans are absent from made, which keeps the two in step.
    Asset& a = *assets_[assets_.size() - made.size() + i];
    AssetContext ctx(*this, *p.src, errors_);
    for (const PlanField& f : p.fields) {
      try {
        f.info->read(a, f.value, ctx);
      } catch (const std::exception& e) {
        // Caught per field, so the remaining fields are still set.
        ctx.Error(f.value, fmt::format("cannot set '{}': {}", f.info->name, e.what()));
      }
    }
    CheckRequired(*p.type, p.fields, p.at, *p.src, false, errors_);
  }
  // Once every asset's fields are read, each checks what its fields say of one another.
  for (size_t i = 0; i < made.size(); ++i) {
    const AssetPlan& p = *made[i];
    Asset& a = *assets_[assets_.size() - made.size() + i];
    AssetContext ctx(*this, *p.src, errors_);
    try {
      // Runs even for an asset whose fields had errors, so a hook may meet fields left unset.
      a.OnLoaded(ctx);
    } catch (const std::exception& e) {
      errors_.At(*p.src, p.at, fmt::format("asset '{}' is not usable: {}", p.name, e.what()));
    }
  }
}

}  // namespace mw

MW_REGISTER(mw::Asset)
