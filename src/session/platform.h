#pragma once
// The session singleton of a device: who is logged in, in which role, and whether the
// device takes part in a multiplayer room. One per world.
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

enum class UserRole { None = 0, Trainee = 1, Trainer = 2 };

class Platform : public Component {
  MW_TYPE(Platform, Component)
  // The session of the current world, or null when there is none (solo play).
  static Platform* Instance();

  bool multiplayerEnabled = false;
  MW_FIELD(multiplayerEnabled)
  int userRole = 0;  // a UserRole value
  MW_FIELD(userRole)

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace mw
