#pragma once
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

// The sim's audio service: a voice source, an effects source and a repeating reminder.
class AudioManager : public Component {
  MW_TYPE(AudioManager, Component)
};

}  // namespace mw
