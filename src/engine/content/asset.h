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
};

}  // namespace mw
