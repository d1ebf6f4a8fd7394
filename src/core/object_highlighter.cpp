#include "core/object_highlighter.h"

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

void ObjectHighlighter::Init() {
  auto renderers = node().GetComponentsInChildren<Renderer>(false);
  materials.clear();
  for (Renderer* r : renderers)
    if (Material* m = r->material()) {
      materials.emplace_back(m);
      defaultColors.push_back(m->GetColor(_emissionPropertyName));
    }
  initialised_ = true;
}

void ObjectHighlighter::StartPulse(int loops, float pulseInterval, const Color* color) {
  Tweens& tw = world().Get<Tweens>();
  pulseSequence.Stop();
  Color to = color ? *color : highlightedColor;
  pulseSequence = tw.Chain().Repeat(loops, LoopMode::BackAndForth).BindTo(*this);
  for (size_t i = 0; i < materials.size(); ++i) {
    Material* m = materials[i].tryGet();
    if (!m) continue;
    m->SetColor(_emissionPropertyName, defaultColors[i]);
    pulseSequence.At(0, tw.MaterialColor(*m, _emissionPropertyName, to, pulseInterval));
  }
}

void ObjectHighlighter::StopPulse() {
  if (pulseSequence.active()) pulseSequence.Stop();
  StopStaticHighlight();
}

void ObjectHighlighter::StartStaticHighlight() {
  if (!initialised_ || materials.empty()) return;
  Tweens& tw = world().Get<Tweens>();
  for (auto& ref : materials)
    if (Material* m = ref.tryGet()) tw.MaterialColor(*m, _emissionPropertyName, highlightedColor, 0.25).BindTo(*this);
}

void ObjectHighlighter::StopStaticHighlight() {
  if (!initialised_ || materials.empty()) return;
  Tweens& tw = world().Get<Tweens>();
  for (size_t i = 0; i < materials.size(); ++i) {
    Material* m = materials[i].tryGet();
    if (!m) continue;
    tw.FinishAll(*m);
    m->SetColor(_emissionPropertyName, defaultColors[i]);
  }
}

}  // namespace mw
