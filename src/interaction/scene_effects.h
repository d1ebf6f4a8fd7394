#pragma once
// Two effects set off by the "Fire1" button: a mortar impact that shakes the room and makes the
// lamp flicker, and a match that lights, burns down and smokes.
#include "engine/audio/audio.h"
#include "engine/content/types.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace mw {

class Mortar_Hit : public Component {
  MW_TYPE(Mortar_Hit, Component)
 public:
  Ref<Node> DustParticles;
  MW_FIELD(DustParticles)
  Ref<Node> LightBulbAnim;
  MW_FIELD(LightBulbAnim)
  Ref<Node> CameraShake;
  MW_FIELD(CameraShake)
  Ref<AudioSource> ExplosionAudio;
  MW_FIELD(ExplosionAudio)
  Ref<Light> BulbLight;
  MW_FIELD(BulbLight)
  Ref<Node> LightBulb;  // lit
  MW_FIELD(LightBulb)
  Ref<Node> LightBulbOff;
  MW_FIELD(LightBulbOff)
  float BulbIntensity = 3.5f;
  MW_FIELD(BulbIntensity)
  float RocketHitting = 0;  // 0 calm, 1 impact, 2 aftershock

  void FlickerBulb() {}

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine RocketStrike();
  void Bulb(bool on);
};

class BurningMatch : public Component {
  MW_TYPE(BurningMatch, Component)
 public:
  Ref<Node> MatchMesh;
  MW_FIELD(MatchMesh)
  Ref<Node> MatchAnim;
  MW_FIELD(MatchAnim)
  Ref<Node> Flame;
  MW_FIELD(Flame)
  Ref<Particles> SmokeParticlesA;
  MW_FIELD(SmokeParticlesA)
  Ref<Particles> SmokeParticlesB;
  MW_FIELD(SmokeParticlesB)
  Ref<Particles> SmokeParticlesC;
  MW_FIELD(SmokeParticlesC)
  Ref<AudioSource> MatchLight;
  MW_FIELD(MatchLight)
  float offset = 0;
  Vec2 offsetVector{0};
  Ref<Renderer> matchMeshRenderer;
  bool MatchLit = false;
  bool SmokeParticlesA_On = false, SmokeParticlesB_On = false, SmokeParticlesC_On = false;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine Fuse();
  void Burn();
};

}  // namespace mw
