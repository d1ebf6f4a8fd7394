#pragma once
// Says on a panel what the sim's voice is saying while it speaks, so that a trainee who does not
// hear it (no sound, a noisy room) knows the step waits for the voice and what it asks: the line
// `line` shows `lead` and the clip's text while the voice source of the sim's audio service
// plays a clip with a text, and is hidden otherwise. Without a sim it stays hidden.
//
//   - {path: ModulePanel, type: VoiceCaption, _sim: Sim}
#include <string>

#include "core/sim_script.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/ui/graphics.h"

namespace mw {

class VoiceCaption : public Component {
  MW_TYPE(VoiceCaption, Component)
 public:
  Ref<SimScript> _sim;  // whose voice is followed
  MW_FIELD(_sim)
  Ref<Node> line;  // shown while the voice speaks
  MW_FIELD(line)
  Ref<UiText> text;  // what it says; default: the line's own label
  MW_FIELD(text)
  std::string lead = "सुनें · Listen: ";
  MW_FIELD(lead)

  // The text of the line the voice is speaking now; empty when it is silent.
  std::string Speaking() const;

 protected:
  void OnUpdate() override;

 private:
  std::string shown_;
};

}  // namespace mw
