#pragma once
#include <string>

#include "engine/content/types.h"

namespace mw {

// An object of the content library that is not in a scene: a sound bank, a clip list, a
// question set. Named uniquely within its library.
class Asset : public Lifetime {
  MW_TYPE(Asset, void)
  std::string assetName;
  ~Asset() override = default;
  // Called by the library when the scene unloads: assets that a run may change (materials)
  // return to what content gave them.
  virtual void OnSceneUnload() {}
  // Called by the library once every field of the asset is read and its references are bound:
  // the place to check names that one field gives another, reporting through ctx.
  virtual void OnLoaded(ReadContext& ctx) {}
};

}  // namespace mw
