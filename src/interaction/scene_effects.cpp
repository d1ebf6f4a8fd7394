/*
 * Plays two timed effects from the "Fire1" button as routines that pause between steps while
 * OnUpdate goes on running. In the mortar effect the routine and OnUpdate meet in RocketHitting:
 * the routine sets the phase and OnUpdate picks the flicker range from it. In the match effect
 * offset drives everything, since it sets the char texture's position and decides when each smoke
 * starts.
 */
#include "interaction/scene_effects.h"

#include <random>

#include "engine/animation/clip_player.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/xr/input.h"

namespace mw {

namespace {
bool Fire1(World& w) { return w.Get<XrInput>().button("Fire1").pressed; }

// Plays the clip an object's player starts with, when it has one.
void PlayAnimation(const Ref<Node>& n) {
  if (Node* o = n.tryGet())
    if (auto* p = o->GetComponent<ClipPlayer>()) p->PlayDefault();
}

// Switching off first makes an object that is already active go through activation again;
// SetActive(true) alone would change nothing on it.
void Restart(const Ref<Node>& n) {
  if (Node* o = n.tryGet()) {
    o->SetActive(false);
    o->SetActive(true);
  }
}
}  // namespace

// ---- Mortar_Hit ----

void Mortar_Hit::OnStart() {
  DustParticles->SetActive(false);
  LightBulbOff->SetActive(false);
}

void Mortar_Hit::OnUpdate() {
  if (Fire1(world())) RocketStrike();
  // Applies the value drawn in the previous frame, so the first frame shows the configured
  // BulbIntensity.
  if (Light* l = BulbLight.tryGet()) l->intensity = BulbIntensity;
  // The ranges are 3.4 to 3.65 when calm, 2.0 to 4.0 on impact and 3.0 to 4.0 in the aftershock,
  // so the impact flickers the widest.
  const float lo = RocketHitting == 0 ? 3.4f : RocketHitting == 1 ? 2.0f : 3.0f;
  const float hi = RocketHitting == 0 ? 3.65f : 4.0f;
  BulbIntensity = std::uniform_real_distribution<float>(lo, hi)(world().random());
}

void Mortar_Hit::Bulb(bool on) {
  LightBulb->SetActive(on);
  LightBulbOff->SetActive(!on);
}

// Counted from the button press, the sound starts at 0 s and the impact comes at 1.5 s. The lamp
// goes out at 1.5, 2.3 and 2.7 s and comes back at 1.9, 2.5 and 2.8 s. The calm range returns at
// 3.8 s.
Routine Mortar_Hit::RocketStrike() {
  if (AudioSource* a = ExplosionAudio.tryGet()) a->Play();
  co_await WaitSeconds(1.5);
  Restart(DustParticles);
  RocketHitting = 1;
  Restart(DustParticles);
  PlayAnimation(LightBulbAnim);
  PlayAnimation(CameraShake);
  Bulb(false);
  co_await WaitSeconds(0.4);
  Bulb(true);
  co_await WaitSeconds(0.4);
  Bulb(false);
  co_await WaitSeconds(0.2);
  RocketHitting = 2;
  Bulb(true);
  co_await WaitSeconds(0.2);
  Bulb(false);
  co_await WaitSeconds(0.1);
  Bulb(true);
  co_await WaitSeconds(1);
  RocketHitting = 0;
}

// ---- BurningMatch ----

void BurningMatch::OnStart() {
  Flame->SetActive(false);
  for (const Ref<Particles>* p : {&SmokeParticlesA, &SmokeParticlesB, &SmokeParticlesC})
    if (Particles* s = p->tryGet()) s->Stop();
  matchMeshRenderer = Ref<Renderer>(MatchMesh->GetComponent<Renderer>());
}

void BurningMatch::OnUpdate() {
  if (Fire1(world()) && !MatchLit) {
    if (AudioSource* a = MatchLight.tryGet()) a->Play();
    Fuse();
  }
}

void BurningMatch::Burn() {
  offsetVector = Vec2(offset, offset);
  if (Renderer* r = matchMeshRenderer.tryGet())
    if (Material* m = r->material()) m->SetTextureOffset("_DetailAlbedoMap", offsetVector);
}

Routine BurningMatch::Fuse() {
  // Set before the first wait and not cleared here, so further presses do not start a second burn.
  MatchLit = true;
  Flame->SetActive(true);
  PlayAnimation(MatchAnim);
  PlayAnimation(Flame);
  co_await WaitSeconds(0.2);
  offset = 0.09f;
  // The head chars (about 2 s), the match burns on (5 s), then the stick blackens and smokes.
  while (offset < 0.1f) {
    offset += 0.005f * static_cast<float>(world().deltaTime());
    Burn();
    co_await NextFrame{};
  }
  co_await WaitSeconds(5);
  // Holds references, so setting on or playing smoke acts on the component's own members and not
  // on copies.
  struct Puff {
    Ref<Particles>& smoke;
    bool& on;
    float at;
  };
  Puff puffs[] = {{SmokeParticlesA, SmokeParticlesA_On, 0.22f},
                  {SmokeParticlesB, SmokeParticlesB_On, 0.27f},
                  {SmokeParticlesC, SmokeParticlesC_On, 0.43f}};
  // Going from 0.1 to 0.43 at 0.0165 per second takes about 20 s. Smoke A starts after some 7 s, B
  // after some 10 s, and C on the step that passes 0.43 and ends the loop.
  while (offset < 0.43f) {
    offset += 0.0165f * static_cast<float>(world().deltaTime());
    Burn();
    for (Puff& p : puffs)
      if (!p.on && offset > p.at) {
        p.on = true;
        if (Particles* s = p.smoke.tryGet()) s->Play();
      }
    co_await NextFrame{};
  }
  // Burn is not called after this, so the material keeps its last, fully charred offset.
  offset = 0;
  Flame->SetActive(false);
}

}  // namespace mw

MW_REGISTER(mw::Mortar_Hit)
MW_REGISTER(mw::BurningMatch)
