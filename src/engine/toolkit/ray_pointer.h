#pragma once
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

// A hand's pointer ray, shown while its object is active.
class RayPointer : public Component {
  MW_TYPE(RayPointer, Component)
  bool curved = false;
  MW_FIELD(curved)
  float maxLength = 10.0f;
  MW_FIELD(maxLength)
};

}  // namespace mw
