/*
 * Applies small visual effects to scene objects: two components set a material keyword and float
 * once at start, while the other two work every frame, one moving its node and one waiting for a
 * button press.
 */
#include "core/scene_effects.h"

#include <cmath>

#include "engine/animation/clip_player.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/xr/input.h"

namespace mw {

void NPCBrightener::OnStart() {
  skinnedRenderer = GetComponent<Renderer>();
  for (Material* m : skinnedRenderer->materials()) {
    m->EnableKeyword("_Brightness");
    m->SetFloat("_Brightness", 4.0f);
  }
}

void EmissionIntensityHandler::OnStart() {
  intensity = 0.25f;
  Renderer* r = GetComponent<Renderer>();
  // A missing renderer is an error, but a renderer without a material is quietly left alone.
  if (!r) throw ScriptFailure("EmissionIntensityHandler on '" + node().name() + "' has no renderer");
  Material* m = r->material();
  if (!m) return;
  m->EnableKeyword("_EmissionIntensity");
  m->SetFloat("_EmissionIntensity", intensity);
}

void ArrowScript::OnStart() { startTime_ = world().time(); }

void ArrowScript::OnUpdate() {
  Node& n = node();
  // Applied per frame, so the amplitude follows the frame rate.
  Vec3 p = n.position();
  p.y += offset * static_cast<float>(std::sin((world().time() - startTime_) * speed));
  n.SetPosition(p);
  // Multiplying on the right turns the node about its own x axis. At 90 degrees per second, a
  // frame of 0.02 s adds 1.8 degrees.
  n.SetLocalRotation(n.localRotation() * AngleAxis(angle * static_cast<float>(world().deltaTime()), Vec3(1, 0, 0)));
}

void Camera_Shake::OnUpdate() {
  const XrInput* in = world().Find<XrInput>();
  if (in && in->button("Fire1").pressed) CameraShake->GetComponent<ClipPlayer>()->PlayDefault();
}

}  // namespace mw

MW_REGISTER(mw::NPCBrightener)
MW_REGISTER(mw::EmissionIntensityHandler)
MW_REGISTER(mw::ArrowScript)
MW_REGISTER(mw::Camera_Shake)
