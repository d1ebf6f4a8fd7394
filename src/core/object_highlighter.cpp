/*
 * Lights objects through the emission colour of their materials, either as a repeating
 * back-and-forth tween or as a single fade to the highlight colour. Creation records the materials
 * and their starting colours in two lists that the other methods read by the same index. Stopping
 * a pulse goes on into the static stop, so both kinds of glow are cleared by the same restoring
 * loop. Each highlighter also enters itself in a list kept per world, through which four keyboard
 * keys reach the same start and stop calls.
 */
#include "core/object_highlighter.h"

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/xr/input.h"

namespace mw {

namespace {
// The keyboard test aid of every highlighter, read once a frame for all of them: A stops the
// pulse, S starts it, Q ends and W starts the static highlight.
class HighlighterTestKeys : public WorldSystem {
 public:
  explicit HighlighterTestKeys(World& w) : world_(w) {}
  std::vector<Ref<ObjectHighlighter>> all;
  void Animate(double) override {
    const XrInput* in = world_.Find<XrInput>();
    if (!in || all.empty()) return;
    bool a = in->key(Key::A).pressed, s = in->key(Key::S).pressed, q = in->key(Key::Q).pressed,
         w = in->key(Key::W).pressed;
    if (!(a || s || q || w)) return;
    std::erase_if(all, [](const Ref<ObjectHighlighter>& h) { return !h; });
    // The loop runs over a copy, so a highlighter joining or leaving the list meanwhile cannot
    // invalidate the iteration.
    auto list = all;
    for (auto& ref : list) {
      ObjectHighlighter* h = ref.tryGet();
      if (!h || !h->isActiveAndEnabled()) continue;
      if (a) {
        world_.log().Info("sTOP");
        h->StopPulse();
      }
      if (s) {
        world_.log().Info("Start");
        h->StartPulse(-1, 1);
      }
      if (q) h->StopStaticHighlight();
      if (w) h->StartStaticHighlight();
    }
  }

 private:
  World& world_;
};
}  // namespace

void ObjectHighlighter::OnCreate() {
  Init();
  world().Get<HighlighterTestKeys>().all.emplace_back(this);
}

void ObjectHighlighter::OnDestroy() {
  if (auto* keys = world().Find<HighlighterTestKeys>()) std::erase(keys->all, Ref<ObjectHighlighter>(this));
}

void ObjectHighlighter::Init() {
  // Each renderer's own instance, taken now: a highlighter nested in another that shares its
  // renderers drives the same instance, whichever of them starts or stops first.
  materials.clear();
  for (Renderer* r : node().GetComponentsInChildren<Renderer>(false))
    if (Material* m = r->materialAt(0)) {
      // A renderer without a first material adds to neither list, which keeps entry i of both
      // about the same material.
      materials.emplace_back(m);
      defaultColors.push_back(m->GetColor(_emissionPropertyName));
    }
  initialised_ = true;
}

void ObjectHighlighter::StartPulse(int loops, float pulseInterval, const Color* color) {
  Tweens& tw = world().Get<Tweens>();
  pulseSequence.Stop();
  lastLoops_ = loops;
  lastInterval_ = pulseInterval;
  // The colour is kept by value because the caller's pointer need not outlive the call. Without
  // one, a restart uses whatever highlightedColor holds by then.
  lastHasColor_ = color != nullptr;
  if (color) lastColor_ = *color;
  Color to = color ? *color : highlightedColor;
  pulseSequence = tw.Chain().Repeat(loops, LoopMode::BackAndForth).BindTo(*this);
  for (size_t i = 0; i < materials.size(); ++i) {
    Material* m = materials[i].tryGet();
    if (!m) continue;
    // Puts the material back to its recorded colour first, since the stopped pulse may have left
    // it partway to the highlight.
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
    // Running tweens must end before the colour is restored, or they would go on writing over it.
    tw.FinishAll(*m);
    m->SetColor(_emissionPropertyName, defaultColors[i]);
  }
}

}  // namespace mw

MW_REGISTER(mw::ObjectHighlighter)
