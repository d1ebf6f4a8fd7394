// Turning: a handle seen glowing, that no ghost looks like, is taken in the hand and felt: a small
// tug shows whether it swings about a hinge (its foot stays where it is while it turns), comes
// loose, or does not give. A handle that swings is turned on the way it gave, round its hinge, as
// far as it goes, and let go. A clumsy trainee lets go half way the first time and turns it on.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
// Per run: when each thing was last taken to be turned and would not turn, and how often each
// handle was turned.
struct Tries {
  ThingMemory<Node, double> refused;
  ThingMemory<Node, int> turns;
  // What the last things that would not turn looked like, and when: one of a row of alike
  // things (the strips of gasket laid along a seam) that would not turn tells of the others.
  // Each is kept with its piece's life, so that one taken away meanwhile is not read.
  struct Look {
    Drawn drawn;
    Token node, renderer;
    double at = 0;
  };
  std::vector<Look> refusedLooks;
  void Refused(const Drawn& d, double now) {
    refused[d.node] = now;
    refusedLooks.push_back({d, d.node->token(), d.renderer->token(), now});
  }
};
Tries& Tried(World& w) {
  static WorldLocal<Tries> tries;
  return tries.In(w);
}

Vec3 HandAt(Body& body) { return body.world().Get<XrInput>().handWorld(Hand::Right).position; }

float Degrees(const Quat& a, Quat b) {
  if (glm::dot(a, b) < 0) b = -b;
  return glm::degrees(glm::angle(glm::normalize(b * glm::inverse(a))));
}
}  // namespace

bool TurnGlowingHandle(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || RayShown(body)) return false;
  Sight& eyes = body.sight();
  Tries& t = Tried(body.world());
  const double now = body.world().time();
  std::erase_if(t.refusedLooks, [&](const Tries::Look& r) { return now - r.at >= 10; });
  for (const Drawn& d : eyes.GlowingSeen()) {
    if (d.translucent || RoomSized(d) || eyes.LooksLikeCloth(*d.node) || !eyes.GhostsOf(*d.node).empty()) continue;
    // A part just put in its place glows a moment longer as its glow fades: no handle.
    if (JustPutInPlace(body, *d.node, 5)) continue;
    if (auto r = t.refused.find(d.node); r != t.refused.end() && now - r->second < 10) continue;
    const auto alike = [&](const Tries::Look& r) {
      return r.node->alive && r.renderer->alive && LookAlike(r.drawn, d);
    };
    if (std::any_of(t.refusedLooks.begin(), t.refusedLooks.end(), alike)) continue;
    const Vec3 at = Sight::SurfacePoint(d);
    if (!eyes.SeenOnApproach(body.trainee(), *d.node, at)) continue;
    body.LookAt(at);
    body.Shot("grasp-" + d.node->name());
    body.Grip(0);
    body.MoveHandTo(at);
    body.Grip(1);
    body.Step(6);
    Interactable* held = hand->grabbedObject();
    if (!held) {
      body.Grip(0);
      t.Refused(d, now);
      continue;
    }
    // What the eye follows: the handle as drawn.
    Node& handle = held->node();
    const Vec3 foot = handle.position();
    // Feel which way it gives: across the handle, level, then up and down.
    Vec3 radial = HandAt(body) - foot;
    if (glm::length(radial) < 0.05f) radial = at - foot;
    Vec3 axis(0), sweepFrom(0);
    float sign = 1;
    const Vec3 level = glm::cross(Vec3(0, 1, 0), radial);
    const Vec3 tries[] = {level, -level, glm::cross(radial, level), -glm::cross(radial, level)};
    for (const Vec3& way : tries) {
      if (glm::length(way) < 1e-4f) continue;
      const Quat before = handle.rotation();
      const Vec3 from = HandAt(body);
      body.MoveHandTo(from + glm::normalize(way) * 0.06f);
      body.Step(4);
      const Quat turned = glm::normalize(handle.rotation() * glm::inverse(before));
      if (glm::length(handle.position() - foot) > 0.03f) {
        // It came loose: no handle. A part whose ghost shows is kept in the hand, to be brought
        // there (let go of in the air it would fall); a thing with nowhere shown to go (a bag) is
        // kept as a thing taken.
        if (eyes.GhostsOf(handle).empty()) TookTool(body, handle);
        return true;
      }
      if (Degrees(before, handle.rotation()) < 2) {
        body.MoveHandTo(from);
        continue;
      }
      axis = glm::normalize(glm::axis(turned));
      sign = glm::angle(turned) > glm::pi<float>() ? -1.0f : 1.0f;
      sweepFrom = HandAt(body);
      break;
    }
    if (glm::length(axis) < 0.5f) {
      body.Grip(0);
      body.Step(10);
      t.Refused(d, now);
      continue;
    }
    const int turn = t.turns[&handle]++;
    body.Shot("turn-" + handle.name());
    body.Note("turn " + handle.name());
    // On round the hinge until it stops giving, or part way (as its chance falls) for a clumsy
    // first try.
    const int most = body.style() == Style::Clumsy && turn == 0 ? 3 + static_cast<int>(body.Chance(5)) : 18;
    for (int step = 1; step <= most; ++step) {
      const Quat before = handle.rotation();
      body.MoveHandTo(foot + AngleAxis(sign * 10.0f * static_cast<float>(step), axis) * (sweepFrom - foot));
      body.Step(2);
      if (Degrees(before, handle.rotation()) < 0.5f && step > 2) break;
    }
    body.Grip(0);
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
