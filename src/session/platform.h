#pragma once
// The session singleton of a device: who is logged in, in which role, and whether the
// device takes part in a multiplayer room. One per world.
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

enum class e_UserRole { None = 0, trainee = 1, trainer = 2 };

// The session role: None until a login sets it.
class UserRole {
 public:
  e_UserRole Get() const { return role; }
  void Set(e_UserRole r) { role = r; }

 private:
  e_UserRole role = e_UserRole::None;
};

class Platform : public Component {
  MW_TYPE(Platform, Component)
  // The session of the current world, or null when there is none (solo play).
  static Platform* Instance();

  bool multiplayerEnabled = true;
  MW_FIELD(multiplayerEnabled)
  UserRole userRole;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace mw
