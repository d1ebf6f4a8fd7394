#pragma once
// The device's player as the room shows it: the little that avatars and the mirroring read of
// the session. The session object registers itself here while it lives; without one the device
// plays solo.
#include <cstdint>
#include <string>

namespace mw {

class World;

class LocalPlayer {
 public:
  virtual ~LocalPlayer() = default;
  // The player of the current world, or null when there is none (solo play).
  static LocalPlayer* Current();
  // Sets (or with null, clears) the player of `w`.
  static void Register(World& w, LocalPlayer* player);

  virtual std::string PlayerName() const = 0;
  virtual bool PlayerIsTrainer() const = 0;
  // The avatar chosen on the profile screen, by its place in the picker.
  virtual int32_t ChosenAvatar() const = 0;
  virtual void ChooseAvatar(int32_t option) = 0;
  // Whether the device takes part in rooms, so that interactions are sent.
  virtual bool MultiplayerEnabled() const = 0;
};

}  // namespace mw
