/*
 * Moves the trainee's rig between places and turns clip lengths into waits for the cement-plant
 * steps. TeleportPlayer wraps Jump, which shows the teleporter only for the move. The Play helpers
 * start a clip at once and return a wait, which pauses a step only if it is awaited.
 */
#include "sims/cement/cement_step.h"

#include <cmath>

#include "engine/scene/node.h"
#include "interaction/player_spawner.h"

namespace mw::cement {

void Jump(RigTeleporter* teleporter, Node* target, bool turning) {
  if (!teleporter || !target) {
    World::Current().log().Warning(teleporter ? "no place to teleport to" : "no teleporter to move the trainee");
    return;
  }
  teleporter->node().SetActive(true);
  const Spot spot = CrewSpot(teleporter->world(), *target, teleporter->rigNode());
  // An unshifted spot goes through Teleport with the node itself, so applyRotation is raised just
  // for that call when turning, and restored after it.
  if (spot.position == target->position() && spot.heading == HeadingOf(target->rotation())) {
    const bool was = teleporter->applyRotation;
    if (turning) teleporter->applyRotation = true;
    teleporter->Teleport(Ref<Node>(target));
    teleporter->applyRotation = was;
  } else if (turning || teleporter->applyRotation) {
    teleporter->TeleportTo(spot.position, spot.heading);
  } else {
    teleporter->TeleportTo(spot.position);
  }
  teleporter->node().SetActive(false);
}

void TeleportPlayer(RigTeleporter* teleporter, Node* target) {
  Jump(teleporter, target, true);
  if (teleporter) teleporter->applyRotation = false;
}

int64_t ClipWaitMs(const AudioClip* clip, double extraSeconds) {
  const double seconds = (clip ? clip->length() : 0.0) + extraSeconds;
  // The sum is truncated, not each part: 3.7 s plus 0.5 s is 4.2 s and waits 4000 ms.
  return static_cast<int64_t>(std::trunc(seconds)) * 1000;
}

WaitMs PlayAudioAndWait(AudioManager* audio, const Ref<AudioClip>& clip, double extraSeconds, bool effects) {
  if (audio) effects ? audio->PlaySFXAudio(clip) : audio->PlayAudio(clip);
  return WaitMs{ClipWaitMs(clip.tryGet(), extraSeconds)};
}

WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& name, double extraSeconds) {
  if (!animation) return WaitMs{0};
  animation->Play(name);
  const double seconds = animation->ClipLength(name) + extraSeconds;
  return WaitMs{static_cast<int64_t>(std::trunc(seconds)) * 1000};
}

}  // namespace mw::cement

MW_REGISTER(mw::TessaroSoundData)
MW_REGISTER(mw::StepRelay)
