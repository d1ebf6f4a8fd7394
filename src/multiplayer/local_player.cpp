/*
 * Keeps one player pointer per world without owning it; outside any world, the current player is
 * null.
 */
#include "multiplayer/local_player.h"

#include "engine/scene/world.h"

namespace mw {

namespace {
const WorldLocal<LocalPlayer*> gPlayer;
}  // namespace

LocalPlayer* LocalPlayer::Current() {
  World* w = World::CurrentOrNull();
  return w ? gPlayer.In(*w) : nullptr;
}

void LocalPlayer::Register(World& w, LocalPlayer* player) { gPlayer.In(w) = player; }

}  // namespace mw
