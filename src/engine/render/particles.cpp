/*
 * Runs a particle emitter on the world's clock. Play resets the counters and emits the burst; each
 * update then ages and moves the living particles, removes the expired ones and emits new ones
 * while playing. ColorOf and SizeOf derive the look from age, so nothing else is stored per frame.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace mw {

void Particles::Play() {
  playing_ = true;
  played_ = 0;
  carry_ = 0;
  for (int i = 0; i < burst; ++i) Emit();
}

void Particles::Stop() { playing_ = false; }
void Particles::Clear() { live_.clear(); }

void Particles::OnStart() {
  if (playOnStart) Play();
}

void Particles::OnUpdate() { Simulate(static_cast<float>(world().deltaTime())); }

void Particles::Emit() {
  if (static_cast<int>(live_.size()) >= maxParticles) return;
  auto& rng = world().random();
  std::uniform_real_distribution<float> u(0, 1);
  // A direction within the cone around +Y, then into the world.
  const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  // Even steps in the cosine spread directions evenly over the cone's cap; even angles would crowd
  // its axis.
  const float cz = 1 - u(rng) * (1 - cosMax), phi = u(rng) * 6.2831853f;
  const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
  const Vec3 local(sz * std::cos(phi), cz, sz * std::sin(phi));
  Particle p;
  p.velocity = node().rotation() * local * speed * (0.8f + 0.4f * u(rng));
  Vec3 at = node().position();
  if (emitterRadius > 0) {
    const Vec3 r(u(rng) * 2 - 1, u(rng) * 2 - 1, u(rng) * 2 - 1);
    at += r * emitterRadius;
  }
  p.position = at;
  p.life = lifetime * (0.8f + 0.4f * u(rng));
  p.size = 0.85f + 0.3f * u(rng);
  live_.push_back(p);
}

void Particles::Simulate(float dt) {
  if (dt <= 0) return;
  for (Particle& p : live_) {
    p.age += dt;
    p.velocity += acceleration * dt;
    p.position += p.velocity * dt;
  }
  // Runs before emission, so the dead free their places under maxParticles.
  std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
  if (!playing_) return;
  // The fraction carries over: rate 10 and dt 0.25 give 2.5, so two are born and 0.5 waits.
  carry_ += rate * dt;
  while (carry_ >= 1) {
    carry_ -= 1;
    Emit();
  }
  played_ += dt;
  if (!loop && played_ >= lifetime) playing_ = false;
}

Color Particles::ColorOf(const Particle& p) const {
  return Color::Lerp(color, endColor, std::clamp(p.age / p.life, 0.0f, 1.0f));
}

float Particles::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // Halfway from 0.05 to 0.4 is 0.225, times the particle's own factor.
  return (size + (endSize - size) * t) * p.size;
}

}  // namespace mw

MW_REGISTER(mw::Particles)
