#pragma once
// Simple particles: billboards born at the node, flying out along its +Y within a cone,
// growing and changing colour over their life. They run on the world's clock and random
// source, so the same seed gives the same smoke.
//
//   - {type: Particles, rate: 12, lifetime: 3, speed: 0.3, spread: 20, size: 0.05, endSize: 0.4,
//      color: [0.6, 0.6, 0.6, 0.5], endColor: [0.7, 0.7, 0.7, 0], acceleration: [0, 0.05, 0]}
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

struct Particle {
  Vec3 position, velocity;
  float age = 0, life = 1, size = 1;
};

class Particles : public Component {
  MW_TYPE(Particles, Component)
 public:
  float rate = 10;  // per second
  MW_FIELD(rate)
  int burst = 0;  // born at once when playing starts
  MW_FIELD(burst)
  float lifetime = 2;
  MW_FIELD(lifetime)
  float speed = 0.5f;
  MW_FIELD(speed)
  float spread = 15;  // degrees from the node's +Y
  MW_FIELD(spread)
  float emitterRadius = 0;
  MW_FIELD(emitterRadius)
  Vec3 acceleration{0, 0, 0};  // world space
  MW_FIELD(acceleration)
  float size = 0.05f;
  MW_FIELD(size)
  float endSize = 0.05f;
  MW_FIELD(endSize)
  Color color{1, 1, 1, 1};
  MW_FIELD(color)
  Color endColor{1, 1, 1, 0};
  MW_FIELD(endColor)
  bool additive = false;  // sparks and flames add light; smoke covers
  MW_FIELD(additive)
  int maxParticles = 256;
  MW_FIELD(maxParticles)
  bool playOnStart = true;
  MW_FIELD(playOnStart)
  bool loop = true;  // false: emits for one lifetime, then stops
  MW_FIELD(loop)

  void Play();
  MW_ACTION(Play)
  void Stop();  // no new particles; the living ones finish
  MW_ACTION(Stop)
  void Clear();
  MW_ACTION(Clear)
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !live_.empty(); }
  const std::vector<Particle>& particles() const { return live_; }
  // The colour and size of a particle at its age.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void OnStart() override;
  void OnUpdate() override;
  // Runs the particles on by `dt` seconds.
  void Simulate(float dt);

 private:
  void Emit();
  std::vector<Particle> live_;
  bool playing_ = false;
  float carry_ = 0, played_ = 0;
};

}  // namespace mw
