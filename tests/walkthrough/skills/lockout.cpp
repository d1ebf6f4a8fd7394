// Lock-out and the tools of the cement plant, by what is drawn: what glows is reached for (it
// comes into the hand, or the hand touches it); a thing taken that has nowhere shown to go is
// held a moment and let go of (collected, put on, handed back); what a step puts into a hand is
// brought to where a ghost of its shape shows; and what a co-worker holds out before the eyes is
// taken, looked at and let go of.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// Per run: what came into the hand when it was reached for because it glowed, what would not
// (it is touched instead), and what was seen drawn and since when.
struct Memory {
  ThingSet<Node> tools;
  ThingMemory<Node, double> refused, touched, firstSeen;
  double firstLook = -1;
  ThingMemory<Node, double> broughtTo;  // what glowed that a held tool was brought to
  bool dropped = false;                 // a clumsy trainee's one drop on the way
  ThingMemory<Node, double> takenAt;    // when a tool held now came into the hand
  ThingSet<Node> lookedAt;              // tools held now that have been looked at
  double silentSince = -1;              // since when no voice has spoken, while a tool is held
  double lastHeld = -1;                 // when a held tool was last looked at
  double steppedBack = -100;            // when the trainee last stepped back to see
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

// Reaches into `at` with the right hand and closes it; true when something came into it.
bool ReachAndClose(Body& body, const Vec3& at) {
  body.Grip(0);
  body.MoveHandTo(at);
  body.Grip(1);
  Interactor* hand = body.RightHand();
  // A part that the hand reaches while it still moves (a bag swinging on its hook) may come into
  // it a little after the hand has closed.
  for (int look = 0; look < 3 && hand && !hand->grabbedObject(); ++look) body.Step(8);
  if (!hand || !hand->grabbedObject()) return false;
  // Standing up with it, a clumsy hand may let it go, or it may be taken from the hand on the way.
  StandUpWith(body);
  return hand->grabbedObject() != nullptr;
}

// The hand's way back from `at`, towards the eyes.
Vec3 Back(Body& body, const Vec3& at, float by) {
  const Vec3 head = body.world().Get<XrInput>().headWorld().position;
  return glm::length(head - at) > 1e-3f ? at + glm::normalize(head - at) * by : at + Vec3(0, by, 0);
}

// What glows now and may be reached for: drawn, not see-through, not the trainee's own, and not
// a part that sits in a ghost of its shape (placed, and glowing for its zone).
std::vector<Drawn> GlowingThings(Body& body) {
  Sight& eyes = body.sight();
  std::vector<Drawn> ghosts;
  for (const Drawn& d : eyes.drawn())
    if (d.translucent) ghosts.push_back(d);
  // While ghosts show near by, what glows is the placing skills' business (a part to take, a
  // placed one glowing for its zone), not a thing to reach into.
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const auto dust = [](const Drawn& g) {
    for (const Material* m : g.renderer->sharedMaterials())
      if (m && LookOf(*m).dirtOnly) return true;
    return false;
  };
  const auto filled = [&](const Drawn& g) {
    for (const Drawn& d : eyes.drawn())
      if (!d.translucent && d.shape == g.shape && glm::length(d.box.center() - g.box.center()) < 0.03f) return true;
    return false;
  };
  for (const Drawn& g : ghosts) {
    if (glm::length(g.bounds().center() - eye) > 4 || OwnBody(body, *g.node)) continue;
    // A ghost with its part sitting in it shows a place already filled; dust is no ghost.
    if (filled(g) || dust(g)) continue;
    // A ghost is see-through all over: a lens in a solid frame is none.
    bool solidBeside = false;
    if (const Node* up = g.node->parent())
      for (const Drawn& d : eyes.PiecesOf(*up)) solidBeside = solidBeside || !d.translucent;
    if (!solidBeside) return {};
  }
  std::vector<Drawn> out;
  for (const Drawn& d : eyes.Glowing()) {
    if (d.translucent || OwnBody(body, *d.node)) continue;
    const Vec3 c = d.bounds().center();
    bool placed = false;
    for (const Drawn& g : ghosts)
      placed = placed || (SameShape(*g.mesh, *d.mesh) && glm::length(g.bounds().center() - c) < 0.03f);
    if (!placed) out.push_back(d);
  }
  return out;
}

// What glows at the trainee's face and is hidden from where it stands (its head has leant through a
// door that closed in front of it, into a cabinet it reached into): it steps back to where it was
// standing, as a person who sees only the inside of a door does, and looks again. Tried once in a
// while.
bool SteppedBackToSee(Body& body, const Node& n) {
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  if (glm::length(body.sight().MiddleOf(n) - eye) > 0.5f || now - m.steppedBack < 10) return false;
  m.steppedBack = now;
  body.Note("step back");
  body.trainee().StandBack();
  return body.sight().Unhidden(n);
}

}  // namespace

void TookTool(Body& body, Node& thing) {
  Memory& m = Remembered(body.world());
  m.tools.insert(&thing);
  m.takenAt[&thing] = body.world().time();
  m.lookedAt.erase(&thing);
}

constexpr double kRetakeAfter = 10;  // seconds before a glowing thing that would not come is tried again

bool TakeGlowingTool(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || RayShown(body) || QuestionUp(body)) return false;
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  std::vector<Drawn> glowing = GlowingThings(body);
  // Several at once: a hasty trainee takes the last first.
  if (body.style() == Style::Hasty) std::reverse(glowing.begin(), glowing.end());
  for (const Drawn& d : glowing) {
    // Not tried again for a while once it would not come: long enough for the other pieces of a
    // glowing thing to be tried, each a walk away (a lever's bar and hub, reached round a crew).
    if (auto r = m.refused.find(d.node); r != m.refused.end() && now - r->second < kRetakeAfter) continue;
    if (RoomSized(d) || JustPutInPlace(body, *d.node, kJustPut)) continue;
    // Hidden from here: stepped back from when the face is at it, else stepped up to.
    if (!eyes.Unhidden(*d.node) && !SteppedBackToSee(body, *d.node) &&
        !eyes.SeenOnApproach(body.trainee(), *d.node, d.bounds().center()))
      continue;
    const Vec3 at = d.bounds().center();
    body.LookAt(at);
    if (!eyes.InView(*d.node)) continue;
    body.Shot("take-" + d.node->name());
    if (ReachAndClose(body, at)) {
      m.tools.insert(&hand->grabbedObject()->node());
      m.takenAt[&hand->grabbedObject()->node()] = body.world().time();
      m.lookedAt.erase(&hand->grabbedObject()->node());
      return true;
    }
    // It does not come into the hand: the hand that reached for it has touched it.
    body.Grip(0);
    body.Step(2);
    m.refused[d.node] = body.world().time();
    return true;
  }
  return false;
}

bool OperateGlowingSwitch(Body& body) {
  // A glowing thing that would not come into the hand is pressed: the hand goes into it, stays
  // a moment and comes back. Tried again while it glows, a few seconds apart.
  if (!HandFreeToTouch(body)) return false;
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  for (const Drawn& d : GlowingThings(body)) {
    auto r = m.refused.find(d.node);
    if (r == m.refused.end() || now - r->second > 30) continue;
    if (auto t = m.touched.find(d.node); t != m.touched.end() && now - t->second < 3) continue;
    m.touched[d.node] = now;
    const Vec3 at = d.bounds().center();
    body.LookAt(at);
    if (!eyes.InView(*d.node)) continue;
    body.Shot("operate-" + d.node->name());
    body.Note("press " + d.node->name());
    body.MoveHandTo(Back(body, at, 0.12f));
    body.MoveHandTo(at);
    body.Step(body.style() == Style::Hasty ? 4 : 15);
    // A clumsy trainee may poke twice.
    if (body.style() == Style::Clumsy && body.Chance(2) == 0) {
      body.MoveHandTo(Back(body, at, 0.1f));
      body.MoveHandTo(at);
      body.Step(4);
    }
    body.MoveHandTo(Back(body, at, 0.25f));
    return true;
  }
  return false;
}

bool LetGoOfTool(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  Memory& m = Remembered(body.world());
  if (!held || !m.tools.count(&held->node())) return false;
  Sight& eyes = body.sight();
  // Kept while a ghost shows where it goes (placed by the placing skills), and a rod is kept
  // for its work.
  if (!GhostsLike(eyes, held->node()).empty() || LooksLikeRod(eyes, held->node())) return false;
  // Where something else glows near by (a hook to hang it on, a place to put it), it is brought
  // there first, held a little below what glows; a clumsy trainee drops the first on the way.
  const double now = body.world().time();
  XrInput& xr = body.world().Get<XrInput>();
  const Vec3 eye = xr.headWorld().position;
  for (const Drawn& d : GlowingThings(body)) {
    if (Under(d.node, held->node()) || !GhostsLike(eyes, *d.node).empty()) continue;
    bool alike = false;
    for (const Drawn& mine : eyes.PiecesOf(held->node())) alike = alike || SameShape(*mine.mesh, *d.mesh);
    const Vec3 at = d.bounds().center() - Vec3(0, 0.15f, 0);
    if (alike || glm::length(at - eye) > 3) continue;
    if (auto b = m.broughtTo.find(d.node); b != m.broughtTo.end() && now - b->second < 6) continue;
    m.broughtTo[d.node] = now;
    const Vec3 hold = xr.handWorld(Hand::Right).position - eyes.MiddleOf(held->node());
    body.LookAt(at);
    if (body.style() == Style::Clumsy && !m.dropped && body.Chance(2) == 0) {
      m.dropped = true;
      body.Note("drop " + held->node().name());
      body.MoveHandTo(glm::mix(xr.handWorld(Hand::Right).position, at + hold, 0.5f));
      body.Grip(0);
      body.Step(40);
      m.tools.erase(&held->node());
      return true;
    }
    body.Shot("bring-" + held->node().name());
    body.Note("place " + held->node().name());
    body.MoveHandTo(at + hold);
    body.Step(body.style() == Style::Hasty ? 4 : 20);
    break;
  }
  // Looked at a moment, as a person does with what they have just taken, and held while the
  // voice speaks and a moment after: it may say, or show, where it goes.
  const double hold = body.style() == Style::Hasty ? 0.1 : body.style() == Style::Careful ? 1.0 : 0.4;
  // A careful trainee does nothing while the voice speaks: a gap since the last look is a voice
  // heard out.
  if (body.Speaking())
    m.silentSince = -1;
  else if (m.silentSince < 0 || now - m.lastHeld > 0.5)
    m.silentSince = now;
  m.lastHeld = now;
  auto taken = m.takenAt.try_emplace(&held->node(), now).first;
  if (!m.lookedAt.count(&held->node())) {
    m.lookedAt.insert(&held->node());
    // The look at it, then back where the eyes were: what it is for may come to show there.
    const Pose head = xr.headWorld();
    body.LookAt(eyes.MiddleOf(held->node()));
    body.Shot("held-" + held->node().name());
    body.Step(static_cast<int>(hold * 60));
    body.LookAt(head.position + head.forward() * 2.0f);
    return true;
  }
  // Not for ever: a voice that goes on and on says something else.
  const bool heardOut = (m.silentSince >= 0 && now - m.silentSince >= 1.0) || now - taken->second > 6;
  if (now - taken->second < hold || !heardOut) {
    body.Step(6);
    return true;
  }
  if (hand->grabbedObject() != held) return true;  // taken from the hand meanwhile
  m.takenAt.erase(&held->node());
  body.Grip(0);
  body.Step(10);
  m.tools.erase(&held->node());
  return true;
}

// How far from the hand's middle a thing it carries may be (a padlock held by its body, a tag
// by its string).
constexpr float kInHand = 0.3f;

bool BringCarriedTool(Body& body) {
  // What a step puts into a hand (not taken by it: it sits in the hand) goes where a ghost of
  // its shape shows.
  Sight& eyes = body.sight();
  XrInput& xr = body.world().Get<XrInput>();
  for (Interactor* carrier : body.AllOf<Interactor>()) {
    if (!carrier->isActiveAndEnabled() || carrier->grabbedObject()) continue;
    if (carrier->hand != Hand::Right && carrier->hand != Hand::Left) continue;
    std::vector<GhostOf> ghosts = GhostsLike(eyes, carrier->node());
    if (ghosts.empty()) continue;
    const Vec3 eye = xr.headWorld().position;
    std::sort(ghosts.begin(), ghosts.end(), [&](const GhostOf& a, const GhostOf& b) {
      return glm::length(a.ghost.bounds().center() - eye) < glm::length(b.ghost.bounds().center() - eye);
    });
    const GhostOf& g = ghosts.front();
    const Vec3 at = g.ghost.bounds().center();
    Vec3 hold = xr.handWorld(carrier->hand).position - g.piece.bounds().center();
    // What the step has only just tied to the hand may still hang where it lay: it is not in the
    // hand until it comes to it.
    if (glm::length(hold) > kInHand) continue;
    body.LookAt(at);
    // Hidden from here (a co-worker standing before it), it is stepped up to and looked at past
    // what is in the way, as a person does.
    if (!eyes.InView(*g.ghost.node) && !eyes.SeenOnApproach(body.trainee(), *g.ghost.node, at)) continue;
    const bool right = carrier->hand == Hand::Right;
    const auto bring = [&](const Vec3& to) {
      if (right)
        body.MoveHandTo(to + hold);
      else
        body.trainee().ReachLeftWith(to + hold);
    };
    if (body.style() == Style::Clumsy && body.Chance(10) < 3) {
      body.Note("wrong-place " + g.piece.node->name());
      bring(at + Vec3(0.3f, 0.25f, 0));  // beside it first
      body.Step(30);
    }
    body.Shot("bring-" + g.piece.node->name());
    body.Note("place " + g.piece.node->name());
    bring(at);
    // What sits in the hand may have been turned in it meanwhile: the hand corrects by what the
    // eyes see, a few times.
    for (int look = 0; look < 3 && carrier->isActiveAndEnabled() && eyes.IsDrawn(*g.piece.node); ++look) {
      const Vec3 off = eyes.MiddleOf(*g.piece.node) - at;
      if (glm::length(off) < 0.03f) break;
      hold = xr.handWorld(carrier->hand).position - eyes.MiddleOf(*g.piece.node);
      bring(at);
    }
    body.Step(20);
    bring(Back(body, at, 0.3f));
    return true;
  }
  return false;
}

namespace {
// The shapes the trainee sees its own hands drawn with, piece for piece; none while fewer than a
// hand's pieces are in sight.
std::set<uint64_t> OwnHandShapes(Body& body) {
  Sight& eyes = body.sight();
  XrInput& xr = body.world().Get<XrInput>();
  std::set<uint64_t> hand;
  size_t pieces = 0;
  for (const Hand h : {Hand::Left, Hand::Right}) {
    const Vec3 at = xr.handWorld(h).position;
    for (const Drawn& p : eyes.drawn())
      if (!p.translucent && OwnBody(body, *p.node) && glm::length(p.box.center() - at) < 0.15f)
        hand.insert(p.shape), ++pieces;
  }
  if (pieces < 8) hand.clear();
  return hand;
}

// Whether a drawn piece is of a thing drawn as the trainee's hands are: someone's hand.
bool LikeOwnHand(Sight& eyes, const std::set<uint64_t>& hand, const Drawn& d) {
  if (hand.empty()) return false;
  // The thing the piece is of, as far up as it stays the size of a hand: one drawn as the
  // trainee's hands are, piece for piece, is someone's hand.
  const Node* thing = d.node;
  for (const Node* up = thing->parent(); up; up = up->parent()) {
    Bounds all;
    for (const Drawn& p : eyes.PiecesOf(*up)) all.Add(p.box);
    const Vec3 s = all.size();
    if (std::max({s.x, s.y, s.z}) > 0.35f) break;
    thing = up;
  }
  const std::span<const Drawn> of = eyes.PiecesOf(*thing);
  const auto alike = std::count_if(of.begin(), of.end(), [&](const Drawn& p) { return hand.count(p.shape) > 0; });
  return alike >= 8 && 2 * alike >= static_cast<std::ptrdiff_t>(of.size());
}
}  // namespace

namespace {
bool OfSomeoneElse(Body& body, const Drawn& d, const std::set<uint64_t>& hands) {
  Sight& eyes = body.sight();
  if (OwnBody(body, *d.node)) return false;
  if (eyes.OfAPerson(d)) return true;
  return LikeOwnHand(eyes, hands, d);
}
}  // namespace

bool OfSomeoneElse(Body& body, const Drawn& d) { return OfSomeoneElse(body, d, OwnHandShapes(body)); }

bool OfACoWorker(Body& body, const Drawn& d) {
  Sight& eyes = body.sight();
  if (OwnBody(body, *d.node) || !eyes.OfAPerson(d)) return false;
  // The figure the piece is of, as far up as it stays a person's size.
  Bounds figure = d.box;
  const Node* whole = d.node;
  for (const Node* up = d.node->parent(); up; up = up->parent()) {
    Bounds all;
    for (const Drawn& p : eyes.PiecesOf(*up)) all.Add(p.box);
    if (!Sight::PersonSized(all.size())) break;
    figure = all;
    whole = up;
  }
  // One of the session: their name shown over their head, going about with them. A worker of the
  // scene has none, though a participant may stand beside them, their name over both.
  for (const ShownPanel& p : ShownPanels(body)) {
    if (p.lines.empty() || !Under(&p.canvas->node(), *whole)) continue;
    const Vec3 at = p.canvas->node().position();
    const Vec3 middle = figure.center();
    if (std::hypot(at.x - middle.x, at.z - middle.z) < 0.4f && at.y > figure.max.y - 0.1f && at.y < figure.max.y + 0.6f)
      return true;
  }
  return false;
}

void NoteWhatIsHeldOut(Body& body) {
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  if (m.firstLook < 0) m.firstLook = now;
  for (const Drawn& d : body.sight().drawn()) {
    if (d.translucent || !d.node->activeInHierarchy() || OwnBody(body, *d.node)) continue;
    auto [seen, fresh] = m.firstSeen.try_emplace(d.node, now);
    if (fresh && now - m.firstLook < 1) seen->second = -100;  // there from the start
  }
}

bool TakeHandedOver(Body& body) {
  // Something that has just come to be held out before the eyes, within reach, is taken: what a
  // co-worker hands over. What has stood there since the trainee first looked round (as the sim
  // began, whether or not its hand was free then) is scenery.
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  if (m.firstLook < 0) NoteWhatIsHeldOut(body);
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || RayShown(body)) return false;
  XrInput& xr = body.world().Get<XrInput>();
  const Pose head = xr.headWorld();
  // A copy: a reach moves on the frames, and what is drawn is gathered anew.
  const std::vector<Drawn> shown = eyes.drawn();
  // Someone else's pieces among them (a hand held out, a co-worker), found once a look, not once
  // for each piece every other is weighed against; found again after a reach, the hands moved.
  struct Others {
    std::unordered_set<const Renderer*> pieces;
    std::vector<Bounds> boxes;
  };
  std::optional<Others> others;
  const auto someoneElses = [&]() -> const Others& {
    if (!others) {
      others.emplace();
      const std::set<uint64_t> hands = OwnHandShapes(body);
      for (const Drawn& p : shown)
        if (OfSomeoneElse(body, p, hands)) others->pieces.insert(p.renderer), others->boxes.push_back(p.box);
    }
    return *others;
  };
  for (const Drawn& d : shown) {
    if (d.translucent || !d.node->activeInHierarchy() || OwnBody(body, *d.node)) continue;
    auto [seen, fresh] = m.firstSeen.try_emplace(d.node, now);
    if (fresh && now - m.firstLook < 1) seen->second = -100;  // there from the start
    if (now - seen->second > 60 || now - seen->second < 1) continue;
    // Taken where it is drawn: the middle of a shell's box is in the air inside it.
    const Vec3 at = Sight::SurfacePoint(d);
    const Vec3 to = at - head.position;
    // New a while; held out at arm's length before the eyes, still waiting there however long
    // the trainee was busy with something else meanwhile (its crew's turns).
    if (now - seen->second > 20 && (glm::length(to) > 0.8f || glm::length(d.bounds().size()) > 0.5f)) continue;
    // Held out at arm's length before the eyes as it came up: a trainee whose head has turned
    // since (looking round), or who has stepped aside (reaching for the co-worker's own copy),
    // turns back to it, a step away at most. What would not come into the hand is not tried again
    // while it is new.
    if (glm::length(to) > 1.2f) continue;
    if (m.refused.count(d.node) && m.refused[d.node] >= seen->second) continue;
    // Someone else's hand held out, or a co-worker's arm, is not a thing handed over.
    if (someoneElses().pieces.count(d.renderer)) continue;
    if (!eyes.InView(*d.node)) body.LookAt(at);
    if (!eyes.InView(*d.node)) continue;
    // A sheet or a tool is held out to the hand; something bigger that comes to be drawn round a
    // hand where it works (a part put together about it) is not held out to be taken. What came
    // at once, together, is one thing.
    const auto within = [](const Bounds& b, const Vec3& p) {
      return glm::all(glm::greaterThanEqual(p, b.min - 0.02f)) && glm::all(glm::lessThanEqual(p, b.max + 0.02f));
    };
    const auto touching = [](const Bounds& a, const Bounds& b) {
      return glm::all(glm::lessThanEqual(a.min, b.max + 0.02f)) && glm::all(glm::lessThanEqual(b.min, a.max + 0.02f));
    };
    Bounds around = d.bounds();
    std::vector<const Node*> together{d.node};
    for (const Drawn& o : eyes.PiecesOf(d.node->parent() ? *d.node->parent() : *d.node))
      if (auto w = m.firstSeen.find(o.node);
          w != m.firstSeen.end() && std::abs(w->second - seen->second) < 0.5 && touching(d.bounds(), o.bounds()))
        around.Add(o.bounds()), together.push_back(o.node);
    const auto inside = [&](const Vec3& p) { return within(around, p); };
    const Vec3 span = around.size();
    if (std::max({span.x, span.y, span.z}) > 0.5f &&
        (inside(xr.handWorld(Hand::Right).position) || inside(xr.handWorld(Hand::Left).position)))
      continue;
    // Come up against something that was there (a bolt in its hole, a stand on the floor, a key
    // in its seam), it is fitted or set down where it belongs, not held out to the hand: against
    // nothing but what came up with it, the hand or the figure that holds it out, and what that
    // hand holds (the co-worker's own copy of a permit).
    const double came = seen->second;
    const auto heldBySomeone = [&](const Drawn& o) {
      const std::vector<Bounds>& boxes = someoneElses().boxes;
      return std::any_of(boxes.begin(), boxes.end(), [&](const Bounds& b) { return touching(o.box, b); });
    };
    if (eyes.LiesAgainst(around, [&](const Drawn& o) {
          auto w = m.firstSeen.find(o.node);
          return (w != m.firstSeen.end() && std::abs(w->second - came) < 0.5) ||
                 someoneElses().pieces.count(o.renderer) || heldBySomeone(o);
        }))
      continue;
    body.Shot("handed-" + d.node->name());
    others.reset();
    if (!ReachAndClose(body, at)) {
      body.Grip(0);
      body.Step(2);
      // Nor any other piece of the one thing that did not come.
      for (const Node* piece : together) m.refused[piece] = body.world().time();
      continue;
    }
    // Taken once: what has been let go of is no longer new. A part whose ghost shows is kept
    // for its place, and a cloth for the wiping it is put out for.
    Interactable* taken = hand->grabbedObject();
    m.firstSeen[d.node] = -100;
    for (const Drawn& piece : eyes.PiecesOf(taken->node())) m.firstSeen[piece.node] = -100;
    if (!GhostsLike(eyes, taken->node()).empty() || eyes.LooksLikeCloth(taken->node())) return true;
    // Read, or looked at, before it is let go of.
    body.Step(body.style() == Style::Careful ? 120 : 20);
    if (hand->grabbedObject() == taken) {
      body.Grip(0);
      body.Step(10);
    }
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
