#pragma once
// Makes an object glow through the emission colour of the materials under it: steadily, or
// pulsing between each material's own colour and the highlight colour.
#include <string>
#include <vector>

#include "engine/animation/tween.h"
#include "engine/content/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace mw {

class ObjectHighlighter : public Component {
  MW_TYPE(ObjectHighlighter, Component)
  Color highlightedColor{0, 1, 1, 1};
  MW_FIELD(highlightedColor)

  // Collects the first material of every renderer under the object (active ones only), as the
  // renderer's own instance, and appends their emission colours to the recorded ones.
  void Init();
  MW_ACTION(Init)
  void StartPulse(int loops, float pulseInterval, const Color* color = nullptr);
  void StartPulse(int loops, float pulseInterval, const Color& color) { StartPulse(loops, pulseInterval, &color); }
  void StopPulse();
  MW_ACTION(StopPulse)
  void StartStaticHighlight();
  MW_ACTION(StartStaticHighlight)
  void StopStaticHighlight();
  MW_ACTION(StopStaticHighlight)

  const std::vector<Ref<Material>>& highlightedMaterials() const { return materials; }
  bool pulsing() const { return pulseSequence.active(); }
  // Starts again the pulse last started, as it was started.
  void RestartPulse() { StartPulse(lastLoops_, lastInterval_, lastHasColor_ ? &lastColor_ : nullptr); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::string _emissionPropertyName = "_EmissionColor";
  std::vector<Ref<Material>> materials;
  bool initialised_ = false;
  std::vector<Color> defaultColors;
  TweenHandle pulseSequence;
  int lastLoops_ = -1;
  float lastInterval_ = 1;
  bool lastHasColor_ = false;
  Color lastColor_{0, 0, 0, 0};
};

}  // namespace mw
