#pragma once
// The content library of one world: every asset of the content's assets/ folder, created once
// for that world when it first loads a scene. Two worlds share nothing: each has its own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/content_file.h"
#include "engine/scene/world.h"

namespace mw {

struct AssetPlan;

class AssetLibrary : public WorldSystem {
 public:
  explicit AssetLibrary(World& world);
  ~AssetLibrary() override;

  Asset* Find(std::string_view name) const;
  // Null when there is no such asset or it is not of that type.
  Asset* Find(std::string_view name, const TypeInfo& type) const;
  template <class T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(Find(name, TypeOf<T>()));
  }
  const std::vector<std::unique_ptr<Asset>>& assets() const { return assets_; }
  const TypeInfo& TypeOfAsset(const Asset& a) const;

  bool loaded() const { return loaded_; }
  // What was wrong with the asset files; every load of this content reports it again.
  const ErrorList& errors() const { return errors_; }

  // Creates the planned assets, then sets their fields (references name other assets).
  void Install(const std::vector<AssetPlan>& plans, const ErrorList& parseErrors);
  // Resolves a reference from content, reporting what is wrong through `ctx`.
  Asset* Resolve(const YAML::Node& ref, const TypeInfo& wanted, ReadContext& ctx) const;

 private:
  World& world_;
  Lifetime owner_;  // owns the scene-unload listener
  std::vector<std::unique_ptr<Asset>> assets_;
  std::vector<const TypeInfo*> types_;
  std::map<std::string, size_t, std::less<>> byName_;
  ErrorList errors_;
  bool loaded_ = false;
};

}  // namespace mw
