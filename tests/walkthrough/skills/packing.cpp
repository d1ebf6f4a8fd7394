// A held rod is put to work on what was pointed out a moment ago (the packing plant's jammed bags
// glowed as the jam was shown): of those, first what lies crooked among things like it (the bag
// turned across the belt among bags lying in line), then the rest, one after another, its middle
// over the barrier and down onto each, until the step takes the rod. The buttons a slide panel and
// the questionnaire's screens show (Next, Start, Retry) are pressed once read; a press that
// changed nothing is tried again.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// Something seen beside what was pointed out, and like it.
struct SeenBeside {
  Ref<Node> node;
  Vec3 at{0};
  double when = 0;  // when what it was seen beside glowed
};

// Per run: when each button was last pressed, what the rod has been put to, and where the
// trainee has looked for what lies beside what was pointed out, and what it saw there.
struct Memory {
  ThingMemory<Node, double> pressed;
  std::vector<Vec3> poked, looked;
  std::vector<SeenBeside> beside;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

const Drawn* DrawnOf(Sight& eyes, const Node& n) {
  const auto& all = eyes.drawn();
  auto it = std::find_if(all.begin(), all.end(), [&](const Drawn& d) { return d.node == &n; });
  return it == all.end() ? nullptr : &*it;
}

bool Near(const std::vector<Vec3>& places, const Vec3& at, float by) {
  return std::any_of(places.begin(), places.end(), [&](const Vec3& p) { return glm::length(p - at) < by; });
}

float Degrees(const Quat& a, Quat b) {
  if (glm::dot(a, b) < 0) b = -b;
  return glm::degrees(glm::angle(glm::normalize(b * glm::inverse(a))));
}

// What was pointed out, in the order a person told to push "the jammed bag" would go to it: what
// lies within the rod's reach before what lies elsewhere (the bags on the belt before those hung
// round the packer at the last station); of each, a thing lying turned from more of the others
// drawn like it first (the bag across the belt among bags in line); of those alike, as given.
std::vector<GlowSeen> OutOfLineFirst(Sight& eyes, const std::vector<GlowSeen>& seen,
                                     const std::function<bool(const Vec3&)>& within) {
  std::vector<const Drawn*> drawn;
  for (const GlowSeen& g : seen) drawn.push_back(DrawnOf(eyes, *g.node));
  std::vector<int> crooked(seen.size(), 0);
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = 0; j < seen.size(); ++j)
      if (i != j && drawn[i] && drawn[j] && LookAlike(*drawn[i], *drawn[j]) &&
          Degrees(seen[i].node->rotation(), seen[j].node->rotation()) > 15)
        ++crooked[i];
  std::vector<size_t> order(seen.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<bool> reached(seen.size());
  for (size_t i = 0; i < seen.size(); ++i) reached[i] = within(seen[i].at);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (reached[a] != reached[b]) return static_cast<bool>(reached[a]);
    return crooked[a] != crooked[b] ? crooked[a] > crooked[b] : a < b;
  });
  std::vector<GlowSeen> out;
  for (size_t i : order) out.push_back(seen[i]);
  return out;
}

}  // namespace

bool PushWithRod(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || !LooksLikeRod(body.sight(), held->node())) return false;
  RememberGlow(body);
  Memory& m = Remembered(body.world());
  Sight& eyes = body.sight();
  const Node& rod = held->node();
  // How far the rod reaches from where the trainee stands: an arm's length and the rod's own.
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  Bounds rodBox;
  for (const Drawn& d : eyes.PiecesOf(rod)) rodBox.Add(d.box);
  const Vec3 size = rodBox.size();
  const float reach = 0.9f + std::max({size.x, size.y, size.z});
  const auto within = [&](const Vec3& p) { return glm::length(Vec3(p.x - eye.x, 0, p.z - eye.z)) <= reach; };
  // What was shown in this sim is still in mind: the jam is shown before its question, the lever
  // and the padlock, and in a crowded session the rod may be taken many minutes after.
  std::vector<GlowSeen> near;
  for (const GlowSeen& g : GlowedLately(body, 1800))
    if (!Under(g.node, rod)) near.push_back(g);
  const auto known = [&](const Node* n) {
    return std::any_of(near.begin(), near.end(), [&](const GlowSeen& g) { return g.node == n; });
  };
  // Looked at, what was pointed out lies among what else is drawn like it beside it (the bags
  // next to the one seen glowing, whether or not each was seen glowing itself): each place
  // looked at once, then again over the middle of what is found there.
  const auto lookFor = [&](const Vec3& where) {
    m.looked.push_back(where);
    body.LookAt(where);
    body.Step(3);
    bool found = false;
    for (const Drawn& d : eyes.drawn()) {
      if (d.translucent || Under(d.node, rod) || OwnBody(body, *d.node) || known(d.node) || !eyes.InView(*d.node) ||
          std::any_of(m.beside.begin(), m.beside.end(), [&](const SeenBeside& b) { return b.node == d.node; }))
        continue;
      const Vec3 at = d.box.center();
      for (const GlowSeen& g : near) {
        const Drawn* shown = DrawnOf(eyes, *g.node);
        if (glm::length(at - g.at) < 1.5f && shown && LookAlike(*shown, d)) {
          m.beside.push_back({Ref<Node>(d.node), at, g.when});
          found = true;
          break;
        }
      }
    }
    return found;
  };
  std::vector<Vec3> places;
  for (const GlowSeen& g : near)
    if (!Near(places, g.at, 0.5f) && !Near(m.looked, g.at, 0.5f)) places.push_back(g.at);
  for (const Vec3& place : places) {
    if (!lookFor(place)) continue;
    Vec3 middle(0);
    int count = 0;
    for (const SeenBeside& b : m.beside)
      if (glm::length(b.at - place) < 1.5f) middle += b.at, ++count;
    lookFor((place + middle) / static_cast<float>(count + 1));
  }
  std::erase_if(m.beside, [](const SeenBeside& b) { return !b.node.valid(); });
  for (const SeenBeside& b : m.beside)
    if (Node* n = b.node.tryGet(); n && !known(n) && within(b.at) && eyes.IsDrawn(*n))
      near.push_back({n, b.at, b.when});
  std::vector<GlowSeen> order = OutOfLineFirst(eyes, near, within);
  for (const GlowSeen& seen : order) {
    // A thing already pushed, or another piece of it (the print on a pushed sack).
    const Vec3 at = eyes.MiddleOf(*seen.node);
    if (Near(m.poked, at, 0.3f)) continue;
    m.poked.push_back(at);
    // Held out so that the rod's middle comes down onto it: from over the barrier, then onto it.
    const Vec3 hold = body.world().Get<XrInput>().handWorld(Hand::Right).position - eyes.MiddleOf(rod);
    body.LookAt(at);
    const std::string owner = seen.node->parent() ? seen.node->parent()->name() : "";
    body.Shot("push-" + owner + "-" + seen.node->name());
    body.Note("push " + owner + "/" + seen.node->name());
    // Once the rod is taken from the hand (the step goes on, and may take the trainee elsewhere)
    // the arm comes back no further.
    const auto still = [&] { return hand->grabbedObject() == held; };
    body.MoveHandTo(at + hold + Vec3(0, 0.35f, 0));
    body.Step(body.style() == Style::Hasty ? 4 : 15);
    if (still()) body.MoveHandTo(at + hold + Vec3(0, 0.02f, 0));
    if (still()) body.Step(30);
    if (still()) body.MoveHandTo(at + hold + Vec3(0, 0.4f, 0));
    return true;
  }
  return false;
}

bool PressPanelButton(Body& body) {
  if (ShownRay(body)) return false;  // the boards' own
  World& w = body.world();
  Memory& m = Remembered(w);
  const Vec3 eye = w.Get<XrInput>().headWorld().position;
  for (const ShownPanel& panel : ShownPanels(body)) {
    if (glm::length(panel.canvas->node().position() - eye) > 4) continue;
    for (const ShownButton& b : panel.buttons) {
      const std::string caption = English(b.caption);
      // A slide's Next, a questionnaire's Start, a failed one's Retry; not the menu's "Next module".
      if (caption != "Next" && caption != "Retry" && caption.rfind("Start ", 0) != 0) continue;
      // A person reads a slide before moving on, and presses again what did not move on.
      auto last = m.pressed.find(b.node);
      if (last != m.pressed.end() && w.time() - last->second < (body.style() == Style::Hasty ? 1.0 : 3.0)) continue;
      m.pressed[b.node] = w.time();
      StandBefore(body, *panel.canvas);
      body.Shot("press-" + caption);
      body.Note("press " + caption);
      return PressShown(body, *b.node);
    }
  }
  return false;
}

}  // namespace mw::walkthrough
