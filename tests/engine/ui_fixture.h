#pragma once
// A world with one panel at the origin, facing −Z, and helpers to add elements and to aim a ray.
#include <string>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"

namespace mw::test {

struct UiWorld {
  World world;
  World::Scope scope{world};
  Node* panel = nullptr;
  Canvas* canvas = nullptr;

  // A panel of `metres` at `ppm` layout units per metre: 1 m × 0.5 m is 1000 × 500 units.
  explicit UiWorld(Vec2 metres = {1, 0.5f}, float ppm = 1000) {
    Log::SetDefaultEcho(false);
    panel = world.CreateNode("Panel");
    canvas = panel->AddComponent<Canvas>();
    canvas->size = metres;
    canvas->pixelsPerMetre = ppm;
    canvas->MarkDirty();
  }

  // An element of `size` at its parent's centre (the panel when `parent` is null).
  UiRect* Add(const std::string& name, Vec2 size, Node* parent = nullptr, Color color = {0.2f, 0.2f, 0.2f, 1}) {
    Node* n = world.CreateNode(name, parent ? parent : panel);
    auto* r = n->AddComponent<UiRect>();
    r->size = size;
    r->color = color;
    return r;
  }

  // The world ray from 1 m in front of the panel straight at a canvas point.
  Vec3 From(Vec2 canvasPoint) const {
    return {canvasPoint.x / canvas->pixelsPerMetre, canvasPoint.y / canvas->pixelsPerMetre, -1};
  }
  static Vec3 Forward() { return {0, 0, 1}; }

  // Moves a pointer to a canvas point with the select button held or not.
  void Aim(UiPointer& p, Vec2 canvasPoint, bool held) { p.Update(From(canvasPoint), Forward(), held); }
  void Click(UiPointer& p, Vec2 canvasPoint) {
    Aim(p, canvasPoint, false);
    Aim(p, canvasPoint, true);
    Aim(p, canvasPoint, false);
  }
};

}  // namespace mw::test
