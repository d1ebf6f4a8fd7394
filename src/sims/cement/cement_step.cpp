#include "sims/cement/cement_step.h"

#include <cmath>

#include "engine/scene/node.h"

namespace mw::cement {

void TeleportPlayer(RigTeleporter* teleporter, Node* target) {
  if (!teleporter || !target) {
    World::Current().log().Warning(teleporter ? "no place to teleport to" : "no teleporter to move the trainee");
    return;
  }
  teleporter->node().SetActive(true);
  teleporter->applyRotation = true;
  teleporter->Teleport(Ref<Node>(target));
  teleporter->applyRotation = false;
  teleporter->node().SetActive(false);
}

int64_t ClipWaitMs(const AudioClip* clip, double extraSeconds) {
  const double seconds = (clip ? clip->length() : 0.0) + extraSeconds;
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
