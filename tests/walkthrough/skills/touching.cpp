// Touching: something seen glowing a while that is no part shown for a place (no ghost looks like it), no
// cloth and no dirt, is touched by the hand on its surface, and the hand comes away again. With
// the hand's ray shown, what glows is pointed at instead (pointing.cpp).
#include <map>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
// Per run: when each thing was last touched, and how often.
struct Touches {
  ThingMemory<Node, double> first, at;
  ThingMemory<Node, int> count;
};
Touches& Touched(World& w) {
  static WorldLocal<Touches> touched;
  return touched.In(w);
}

bool IsDirt(const Drawn& d) {
  for (const Material* m : d.renderer->sharedMaterials())
    if (m && LookOf(*m).dirtOnly) return true;
  return false;
}
}  // namespace

bool RayShown(Body& body) { return RayOutLookingAtHand(body); }

bool TouchGlowingBar(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || RayShown(body)) return false;
  Sight& eyes = body.sight();
  Touches& t = Touched(body.world());
  const double now = body.world().time();
  for (const Drawn& d : eyes.GlowingSeen()) {
    Node& thing = *d.node;
    if (d.translucent || IsDirt(d) || eyes.LooksLikeCloth(thing) || !eyes.GhostsOf(thing).empty()) continue;
    // A glow that stays while nothing else is to be done is touched, at last: a part that glows
    // to be taken shows where it goes in the meantime.
    auto [seen, fresh] = t.first.try_emplace(&thing, now);
    if (fresh || now - seen->second < 8) continue;
    // A touch that changed nothing is tried again a little later, and not for ever.
    if (auto last = t.at.find(&thing); last != t.at.end() && now - last->second < (t.count[&thing] < 3 ? 6 : 60))
      continue;
    const Vec3 at = Sight::SurfacePoint(d);
    if (!eyes.SeenOnApproach(body.trainee(), thing, at)) continue;
    t.at[&thing] = now;
    ++t.count[&thing];
    body.LookAt(at);
    body.Shot("touch-" + thing.name());
    body.Note("touch " + thing.name());
    body.Grip(0);
    body.MoveHandTo(at);
    body.Step(10);
    body.MoveHandTo(at + Vec3(0, 0.35f, 0));
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
