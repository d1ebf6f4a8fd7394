/*
 * Gives LightKind its content names and registers Light for content.
 */
#include "engine/render/light.h"

namespace mw {

MW_ENUM_NAMES(LightKind, {"directional", 0}, {"point", 1}, {"ambient", 2})

}  // namespace mw

MW_REGISTER(mw::Light)
