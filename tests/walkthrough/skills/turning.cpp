// Turning: a handle on a rotary drive that glows, and that the hand can close on, is taken by
// its grip and swung round the drive's axis as far as it goes, then let go. A clumsy trainee
// lets go half way the first time and has to turn it on.
#include <cmath>
#include <map>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/drive.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
Collider* GripOf(Node& n) {
  for (Collider* c : n.GetComponentsInChildren<Collider>())
    if (c->isActiveAndEnabled() && !c->isTrigger) return c;
  return nullptr;
}
// How often each handle was taken, per run.
std::map<const void*, int>& Turns(World& w) {
  static std::map<World*, std::map<const void*, int>> all;
  return all[&w];
}
}  // namespace

bool TurnGlowingHandle(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (RotaryDrive* d : body.AllOf<RotaryDrive>()) {
    Node& n = d->node();
    const ObjectHighlighter* glow = n.GetComponent<ObjectHighlighter>();
    const Interactable* handle = n.GetComponent<Interactable>();
    Collider* grip = GripOf(n);
    if (!glow || !glow->pulsing() || !handle || !handle->isGrabbable || !grip) continue;
    const int tries = Turns(body.world())[d]++;
    // The hinge: the handle turns about its pivot's axis.
    const Vec3 pivot = n.position();
    const Vec3 axis = glm::normalize(n.rotation() * d->axis);
    const Vec3 start = grip->node().TransformPoint(grip->center);
    body.Shot("turn-" + n.name());
    body.Grip(0);
    body.MoveHandTo(start);
    body.Grip(1);
    body.Step(6);
    const int sweep = body.style() == Style::Clumsy && tries == 0 ? 50 : 100;
    for (int a = 10; a <= sweep; a += 10) {
      body.MoveHandTo(pivot + AngleAxis(static_cast<float>(a), axis) * (start - pivot));
      body.Step(2);
    }
    body.Grip(0);
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
