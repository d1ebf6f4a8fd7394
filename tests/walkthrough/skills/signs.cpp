// Where nothing glows (the truck bay reminds by voice alone), a person goes by the signs and by
// what changes before them: a big arrow shown over something points at what to take or touch, and
// something that has just come to be shown in sight (a tag put up, a bag stuck on the belt) is
// what the voice is on about: the hand goes to it.
#include <algorithm>
#include <map>
#include <string>

#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// Per run: when each thing was first seen drawn, what came up behind something that stood in the
// way of it (with the prompt it came up under), when each was last reached for, and the words
// the panels show with how often they have changed.
struct Memory {
  std::map<const Node*, double> firstDrawn, reached;
  std::map<const Node*, int> cameUpHidden;
  double firstLook = -1;
  std::string prompt;
  int prompts = 0;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

// An arrow sign: two flat plates of one shape crossed on one upright axis (a sign readable from
// every side), its point at the bottom. Gives the point.
struct Arrow {
  Node* node = nullptr;
  Vec3 tip{0};
};
std::vector<Arrow> ArrowsShown(Body& body) {
  std::vector<Arrow> out;
  const std::vector<Drawn>& drawn = body.sight().drawn();
  for (size_t i = 0; i + 1 < drawn.size(); ++i) {
    const Drawn &a = drawn[i], &b = drawn[i + 1];
    if (a.translucent || a.shape != b.shape || a.node->parent() != b.node->parent() || OwnBody(body, *a.node)) continue;
    const Bounds ba = a.bounds(), bb = b.bounds();
    const Vec3 sa = ba.size(), sb = bb.size();
    const bool crossed = (sa.x < 0.07f && sb.z < 0.07f && sa.z > 0.15f && sb.x > 0.15f) ||
                         (sa.z < 0.07f && sb.x < 0.07f && sa.x > 0.15f && sb.z > 0.15f);
    if (!crossed || glm::length(ba.center() - bb.center()) > 0.02f || sa.y < 0.2f) continue;
    out.push_back({a.node->parent(), Vec3(ba.center().x, ba.min.y, ba.center().z)});
  }
  return out;
}

// The solid thing drawn nearest below a point (what an arrow points at), within a metre and a
// half; null if none.
const Drawn* Below(Body& body, const Vec3& tip, const Node& sign) {
  const Drawn* best = nullptr;
  float bestGap = 1.5f;
  for (const Drawn& d : body.sight().drawn()) {
    if (d.translucent || Under(d.node, sign) || OwnBody(body, *d.node)) continue;
    const Bounds b = d.bounds();
    if (tip.x < b.min.x || tip.x > b.max.x || tip.z < b.min.z || tip.z > b.max.z) continue;
    const float gap = tip.y - b.max.y;
    if (gap < -0.05f || gap > bestGap) continue;
    bestGap = gap, best = &d;
  }
  return best;
}

// Reaches into `at`: takes what comes into the hand (kept, as something taken), else the hand
// has touched it and comes back.
void ReachInto(Body& body, const Vec3& at, bool take) {
  Interactor* hand = body.RightHand();
  const Vec3 head = body.world().Get<XrInput>().headWorld().position;
  const Vec3 back = glm::length(head - at) > 1e-3f ? at + glm::normalize(head - at) * 0.25f : at;
  body.Grip(0);
  body.MoveHandTo(at);
  if (take) {
    body.Grip(1);
    for (int look = 0; look < 3 && hand && !hand->grabbedObject(); ++look) body.Step(8);
    if (hand && hand->grabbedObject()) {
      TookTool(body, hand->grabbedObject()->node());
      StandUpWith(body);
      return;
    }
    body.Grip(0);
  }
  body.Step(body.style() == Style::Hasty ? 4 : 15);
  if (body.style() == Style::Clumsy && body.Chance(2) == 0) {  // a clumsy trainee may poke twice
    body.MoveHandTo(glm::mix(at, back, 0.5f));
    body.MoveHandTo(at);
    body.Step(4);
  }
  body.MoveHandTo(back);
}

// The words of every panel shown (buttons aside): a change is the sim moving on to a new prompt.
void NotePrompt(Body& body, Memory& m) {
  std::string words;
  for (const ShownPanel& p : ShownPanels(body))
    for (const std::string& line : p.lines) words += line + "\n";
  if (words == m.prompt) return;
  m.prompt = std::move(words);
  ++m.prompts;
}

}  // namespace

bool FollowArrow(Body& body) {
  if (!HandFreeToTouch(body)) return false;
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  for (const Arrow& a : ArrowsShown(body)) {
    if (glm::length(a.tip - eye) > 8 || !eyes.Unhidden(*a.node)) continue;
    const Drawn* target = Below(body, a.tip, *a.node);
    if (!target) continue;
    if (auto r = m.reached.find(target->node); r != m.reached.end() && now - r->second < 8) continue;
    m.reached[target->node] = now;
    const Vec3 at = Sight::SurfacePoint(*target, a.tip);
    body.LookAt(at);
    if (!eyes.InView(*target->node) && !eyes.SeenOnApproach(body.trainee(), *target->node, at)) continue;
    body.Shot("arrow-" + target->node->name());
    body.Note("reach " + target->node->name() + " under the arrow");
    ReachInto(body, at, true);
    return true;
  }
  return false;
}

void NoteWhatIsShown(Body& body) {
  NoteWhatIsHeldOut(body);
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  NotePrompt(body, m);
  if (m.firstLook < 0) {
    // What is there when the trainee first looks is scenery, whether or not something glows
    // then: a lamp hung inside a vessel that the trainee enters later has been there all along.
    // Its first look is as the sim begins, whether or not its hand is free to touch then (its
    // ray out for a panel) or it stands listening: what comes up meanwhile is new.
    m.firstLook = now;
    for (const Drawn& d : eyes.drawn()) m.firstDrawn.try_emplace(d.node, -100);
    return;
  }
  for (const Drawn& d : eyes.drawn()) {
    if (d.translucent || OwnBody(body, *d.node)) continue;
    auto [seen, fresh] = m.firstDrawn.try_emplace(d.node, now);
    if (fresh && now - m.firstLook < 1) seen->second = -100;
  }
}

bool TouchNewlyShown(Body& body) {
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  if (m.firstLook < 0) NoteWhatIsShown(body);
  NotePrompt(body, m);
  if (!HandFreeToTouch(body)) return false;
  // While something glows or a ghost shows, that is what is asked for.
  if (!eyes.Glowing().empty()) return false;
  // A ghost is see-through all over (a window in a solid frame is none).
  const std::vector<Drawn> drawn = eyes.drawn();
  for (const Drawn& d : drawn) {
    if (!d.translucent || OwnBody(body, *d.node)) continue;
    bool solidBeside = false;
    if (const Node* up = d.node->parent())
      for (const Drawn& p : eyes.PiecesOf(*up)) solidBeside = solidBeside || !p.translucent;
    if (!solidBeside) return false;
  }
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const std::vector<ShownPanel> panels = ShownPanels(body);
  const auto onPanel = [&](const Node& n) {
    return std::any_of(panels.begin(), panels.end(), [&](const ShownPanel& p) { return Under(&n, p.canvas->node()); });
  };
  for (const Drawn& d : drawn) {
    if (d.translucent || OwnBody(body, *d.node) || onPanel(*d.node)) continue;
    auto [seen, fresh] = m.firstDrawn.try_emplace(d.node, now);
    // What is there from the start is scenery; what came up since is new a little while, and
    // what came up behind something in the way (a co-worker at their own work before the
    // trainee) is new until the trainee sees it, however long that takes, while the panels say
    // what they said then: once the sim has moved on to a new prompt, it is part of what was
    // done before (keys the step fitted out of sight, found in their seams at the clean-up).
    if (fresh && now - m.firstLook < 1) seen->second = -100;
    const auto hidden = m.cameUpHidden.find(d.node);
    const bool awaited = hidden != m.cameUpHidden.end() && hidden->second == m.prompts;
    if (m.reached.count(d.node) || (now - seen->second > 30 && !awaited)) continue;
    const Vec3 at = d.bounds().center();
    // In the line of sight: the trainee turning its head round spots it.
    if (glm::length(at - eye) > 4) continue;
    // A co-worker first seen as they come by is not something the sim has just shown.
    if (OfACoWorker(body, d)) {
      seen->second = -100;
      continue;
    }
    if (!eyes.Unhidden(*d.node)) {
      m.cameUpHidden.try_emplace(d.node, m.prompts);
      continue;
    }
    m.reached[d.node] = now;
    body.LookAt(at);
    if (!eyes.InView(*d.node)) continue;
    body.Shot("new-" + d.node->name());
    body.Note("touch " + d.node->name() + ", just shown");
    ReachInto(body, Sight::SurfacePoint(d, eye), false);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
