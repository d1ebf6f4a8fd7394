/*
 * Follows the sim's audio service to its voice source on each update and turns the playing clip's
 * text into a caption, an empty string standing for silence wherever the chain breaks off.
 */
#include "core/voice_caption.h"

#include "core/audio_manager.h"
#include "engine/audio/audio.h"
#include "engine/scene/node.h"

namespace mw {

std::string VoiceCaption::Speaking() const {
  const SimScript* sim = _sim.tryGet();
  const AudioManager* audio = sim ? sim->audioManager.tryGet() : nullptr;
  const AudioSource* voice = audio ? audio->audioSource.tryGet() : nullptr;
  if (!voice || !voice->isPlaying()) return {};
  const AudioClip* clip = voice->clip.tryGet();
  return clip ? clip->text : std::string();
}

void VoiceCaption::OnUpdate() {
  Node* n = line.tryGet();
  if (!n) return;
  const std::string said = Speaking();
  if (said.empty()) {
    if (n->activeSelf()) n->SetActive(false);
    // Forgotten so that the same sentence, spoken again after a silence, is written afresh.
    shown_.clear();
    return;
  }
  if (said != shown_) {
    UiText* t = text.valid() ? text.tryGet() : n->GetComponent<UiText>();
    if (t) t->SetText(lead + said);
    shown_ = said;
  }
  if (!n->activeSelf()) n->SetActive(true);
}

}  // namespace mw

MW_REGISTER(mw::VoiceCaption)
