// Wiping: a glowing cloth, known by how it looks, is taken, and rubbed over the dirt that shows until the dirt is gone.
#include <map>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
// Per run: how often each patch of dirt was wiped.
ThingMemory<Node, int>& Wiped(World& w) {
  static WorldLocal<ThingMemory<Node, int>> wiped;
  return wiped.In(w);
}

// A patch of dirt drawn now: a piece whose material draws dirt that is still there.
bool DirtShows(const Drawn& d) {
  for (const Material* m : d.renderer->sharedMaterials())
    if (m && m->shader() == "dirt" && LookOf(*m).dirt > 0.001f) return true;
  return false;
}
}  // namespace

bool TakeGlowingCloth(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  Sight& eyes = body.sight();
  // A cloth glowing out of sight is stepped up to (SeenOnApproach), as a person told to take it
  // looks for it.
  for (const Drawn& d : eyes.Glowing()) {
    // A cloth by how it looks: a small flat piece of matte woven stuff.
    if (!eyes.LooksLikeCloth(*d.node)) continue;
    const Vec3 at = Sight::SurfacePoint(d);
    if (!eyes.SeenOnApproach(body.trainee(), *d.node, at)) continue;
    body.LookAt(at);
    body.Shot("take-" + d.node->name());
    body.Grip(0);
    body.MoveHandTo(at);
    body.Grip(1);
    body.Step(6);
    // Not taken (it does not come into the hand yet): the hand opens again before the next try.
    if (!hand->grabbedObject()) {
      body.Grip(0);
      body.Step(2);
    }
    return true;
  }
  return false;
}

bool WipeDirt(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  Sight& eyes = body.sight();
  if (!held || !eyes.LooksLikeCloth(held->node())) return false;
  // The dirt that glows is the dirt asked for; other dirt shown is for later, or for nobody. Of
  // those, the patch wiped least: a person whose rubbing changes nothing tries the next one.
  ThingMemory<Node, int>& wiped = Wiped(body.world());
  const Drawn* best = nullptr;
  bool bestGlows = false;
  const std::vector<Drawn> shown = eyes.drawn();  // a step up to look moves on the frames
  for (const Drawn& d : shown) {
    if (!DirtShows(d)) continue;
    const bool glows = eyes.Glows(*d.node);
    if (best && (bestGlows && !glows)) continue;
    if (best && bestGlows == glows && wiped[d.node] >= wiped[best->node]) continue;
    if (!(glows ? eyes.SeenOnApproach(body.trainee(), *d.node, d.box.center()) : eyes.Unhidden(*d.node))) continue;
    best = &d, bestGlows = glows;
  }
  if (!best) return false;
  Node& dirt = *best->node;
  const Bounds box = best->box;
  ++wiped[&dirt];
  const Vec3 c = box.center();
  body.LookAt(c);
  body.Note("wipe " + dirt.name());
  // Back and forth along the patch, the cloth (not the hand that holds it) down on the dirt.
  const Vec3 size = box.size();
  const Vec3 along = size.x >= size.z ? Vec3(0.15f, 0, 0) : Vec3(0, 0, 0.15f);
  const auto stillDirty = [&] {
    for (const Drawn& d : eyes.PiecesOf(dirt))
      if (DirtShows(d)) return true;
    return false;
  };
  for (int stroke = 0; stroke < 8 && stillDirty(); ++stroke) {
    const Vec3 hold = body.world().Get<XrInput>().handWorld(Hand::Right).position - eyes.MiddleOf(held->node());
    body.MoveHandTo(c + (stroke % 2 ? along : -along) + hold + Vec3(0, 0.01f, 0));
  }
  return true;
}

}  // namespace mw::walkthrough
