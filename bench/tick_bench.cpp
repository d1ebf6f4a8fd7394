// The cost of a world tick when everything rests: 5,000 objects, 500 of them with colliders,
// nothing moving and no per-frame script. Every tick runs one physics step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/physics/physics.h"

namespace {

using namespace mw;

// Props of ten nodes each (a root and nine parts), one collider on every tenth node.
void BuildRestingScene(World& w, int objects, int colliders) {
  const int props = objects / 10;
  const int every = std::max(1, props / colliders);
  for (int p = 0; p < props; ++p) {
    Node* root = w.CreateNode("prop");
    const int column = p % 50, row = p / 50;  // fifty to a row
    root->SetPosition({float(column) * 2.0f, 0, float(row) * 2.0f});
    for (int i = 0; i < 9; ++i) w.CreateNode("part", root)->SetLocalPosition({0, 0.1f * float(i), 0});
    if (p % every != 0) continue;
    switch (p % 3) {
      case 0:
        root->AddComponent<CollisionBox>()->size = {1, 1, 1};
        break;
      case 1:
        root->AddComponent<CollisionSphere>()->radius = 0.5f;
        break;
      default:
        root->AddComponent<CollisionCapsule>()->radius = 0.3f;
        break;
    }
  }
}

void RestingWorldTick(benchmark::State& state) {
  World w;
  World::Scope scope(w);
  BuildRestingScene(w, 5000, 500);
  for (int i = 0; i < 10; ++i) w.Tick(0.02);  // settle: first-frame hooks, placement
  for ([[maybe_unused]] auto _ : state) w.Tick(0.02);
  state.counters["nodes"] = double(w.nodeCount());
}
BENCHMARK(RestingWorldTick)->Unit(benchmark::kMicrosecond);

// The same with sleeping bodies on a floor and items lying in trigger zones, whose stay hooks
// run every step.
void RestingBodiesTick(benchmark::State& state) {
  World w;
  World::Scope scope(w);
  BuildRestingScene(w, 5000, 500);
  Node* floor = w.CreateNode("floor");
  floor->SetPosition({0, -10, 0});
  floor->AddComponent<CollisionBox>()->size = {400, 1, 400};
  for (int i = 0; i < 100; ++i) {
    Node* n = w.CreateNode("crate");
    const int column = i % 10, row = i / 10;
    n->SetPosition({float(column) * 2.0f, -9.25f, float(row) * 2.0f});
    n->AddComponent<CollisionBox>()->size = {0.5f, 0.5f, 0.5f};
    n->AddComponent<Body>();
    if (i % 5 == 0) {
      Node* zone = w.CreateNode("zone");
      zone->SetPosition(n->position());
      zone->AddComponent<CollisionBox>()->isTrigger = true;
    }
  }
  for (int i = 0; i < 500; ++i) w.Tick(0.02);  // everything falls asleep
  for ([[maybe_unused]] auto _ : state) w.Tick(0.02);
}
BENCHMARK(RestingBodiesTick)->Unit(benchmark::kMicrosecond);

// The same with two kinematic hands that move every frame, as a trainee's do.
void MovingHandsTick(benchmark::State& state) {
  World w;
  World::Scope scope(w);
  BuildRestingScene(w, 5000, 500);
  Node* hands[2];
  for (int i = 0; i < 2; ++i) {
    hands[i] = w.CreateNode("hand");
    hands[i]->AddComponent<Body>()->SetKinematic(true);
    for (int f = 0; f < 5; ++f) {
      Node* finger = w.CreateNode("finger", hands[i]);
      finger->SetLocalPosition({0.02f * float(f), 0, 0.05f});
      auto* c = finger->AddComponent<CollisionCapsule>();
      c->radius = 0.01f;
      c->height = 0.06f;
      c->SetTrigger(true);
    }
  }
  for (int i = 0; i < 10; ++i) w.Tick(0.02);
  float t = 0;
  for ([[maybe_unused]] auto _ : state) {
    t += 0.02f;
    for (int i = 0; i < 2; ++i) hands[i]->SetPosition({10 + std::sin(t) + float(i), 1, 10 + std::cos(t)});
    w.Tick(0.02);
  }
}
BENCHMARK(MovingHandsTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
