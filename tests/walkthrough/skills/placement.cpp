// Placing parts: a part whose ghost shows (a see-through copy of it where it goes), or that glows,
// is taken into the hand; a held part is brought to where its ghost shows and let go of. The
// trainee goes by what it sees: it cannot know which part a zone takes, only which ghost looks
// like the part, and tries a part to learn whether it comes into the hand.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <unordered_set>

#include "engine/render/look.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
// A part still drawn flattened out of sight, or still growing from nothing, has not come in yet.
bool CameIn(Sight& eyes, const Node& n) {
  if (!eyes.DrawnWhole(n)) return false;
  Bounds seen;
  for (const Drawn& d : eyes.PiecesOf(n)) seen.Add(d.bounds());
  const Vec3 s = seen.size();
  return std::max({s.x, s.y, s.z}) >= 0.01f;
}

// Per run: when each thing was last tried for and would not come into the hand, and the parts a
// clumsy trainee has already dropped or taken to the wrong place.
enum class Slip { None, WrongPlace, Drop };
struct Memory {
  ThingMemory<Node, double> refused;
  // Where and when a thing that does not glow stood as the hand closed on it and it did not
  // come: it is fixed there (a key a co-worker fitted, one fitted into the structure), and is not
  // reached for again while it stays there, for a minute.
  ThingMemory<Node, std::pair<Vec3, double>> fixedAt;
  ThingMemory<Node, int> slips;
  ThingMemory<Node, std::array<Slip, 2>> slipPlan;  // a clumsy trainee's slips with each part, in order
  // Where a part was let go of at a ghost of its shape and did not go in (parts of one shape,
  // such as two keys, each have their own place).
  ThingMemory<Node, std::vector<Vec3>> notHere;
  // Where and when a part could not be brought over a ghost of its shape: another is tried
  // meanwhile, but the place is not ruled out.
  ThingMemory<Node, std::vector<std::pair<Vec3, double>>> notReached;
  // Where and when each part was last seen: one that glowed there and is hidden from here now
  // (behind a beam the trainee walked round) is stepped back to.
  ThingMemory<Node, std::pair<double, Vec3>> seen;
  // When each part was last let go of at a ghost of its shape.
  ThingMemory<Node, double> putAt;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

// Whether a ghost of this shape shows at one of the places.
bool ShowsAt(uint64_t shape, const std::vector<Vec3>& places, const std::vector<Drawn>& drawn) {
  for (const Drawn& g : drawn)
    if (g.translucent && g.shape == shape)
      for (const Vec3& p : places)
        if (glm::length(g.bounds().center() - p) < 0.03f) return true;
  return false;
}

// Ghosts of a part that is itself drawn see-through until it is placed: the see-through copies
// of its shape shown elsewhere in another look (copies in its own look are parts waiting too).
std::vector<Drawn> GhostsOfClear(Sight& eyes, const Node& part) {
  std::vector<Drawn> pieces;
  for (const Drawn& d : eyes.PiecesOf(part)) {
    if (!d.translucent) return {};
    pieces.push_back(d);
  }
  std::vector<Drawn> out;
  for (const Drawn& g : eyes.drawn()) {
    const auto like = std::find_if(pieces.begin(), pieces.end(), [&](const Drawn& p) { return p.shape == g.shape; });
    if (!g.translucent || like == pieces.end() || LookAlike(*like, g)) continue;
    bool own = false;
    for (const Node* at = g.node; at && !own; at = at->parent()) own = at == &part;
    if (!own) out.push_back(g);
  }
  const Vec3 eye = eyes.MiddleOf(part);
  std::sort(out.begin(), out.end(), [&](const Drawn& a, const Drawn& b) {
    return glm::length(a.box.center() - eye) < glm::length(b.box.center() - eye);
  });
  return out;
}

bool AtAGhost(const Drawn& piece, const std::vector<Drawn>& ghosts) {
  const Vec3 c = piece.box.center();
  for (const Drawn& g : ghosts)
    if (g.shape == piece.shape && glm::length(g.box.center() - c) < 0.03f) return true;
  return false;
}

// The piece of a part to set on a ghost piece of its shape so that as much of the part as can be
// lies over the ghost: the one that brings most of the part's pieces onto ghost pieces of their
// own shape (a part drawn as its ghost is, piece for piece, lands on it whole).
const Node* LinedUpPiece(std::span<const Drawn> pieces, const Drawn& ghost, const std::vector<Drawn>& drawn) {
  const Vec3 to = ghost.bounds().center();
  const Node* best = nullptr;
  int bestCount = -1;
  for (const Drawn& p : pieces) {
    if (p.translucent || p.shape != ghost.shape) continue;
    const Vec3 shift = to - p.bounds().center();
    int count = 0;
    for (const Drawn& q : pieces) {
      if (q.translucent) continue;
      const Vec3 lands = q.bounds().center() + shift;
      for (const Drawn& g : drawn)
        if (g.translucent && g.shape == q.shape && glm::length(g.bounds().center() - lands) < 0.03f) {
          ++count;
          break;
        }
    }
    if (count > bestCount) best = p.node, bestCount = count;
  }
  return best;
}

constexpr float kGrasp = 0.15f;  // how far from where the hand closes a piece of the same thing is held with it

// Tries to take what is drawn at `at`: the hand goes there and closes.
bool TryTake(Body& body, Node& thing, const Vec3& at) {
  Interactor* hand = body.RightHand();
  body.LookAt(at);
  if (!body.sight().InView(thing)) return false;
  body.Shot("take-" + thing.name());
  body.Grip(0);
  body.MoveHandTo(at);
  body.Grip(1);
  body.Step(6);
  if (hand->grabbedObject()) {
    StandUpWith(body);
    return true;
  }
  body.Grip(0);
  body.Step(2);
  // What the hand closed on did not come, nor did the other pieces of that thing within its
  // grasp (a key's head and tines): none of them is tried on its own next.
  Memory& m = Remembered(body.world());
  Sight& eyes = body.sight();
  const bool glowed = eyes.Glows(thing);
  const std::span<const Drawn> pieces =
      thing.parent() ? eyes.PiecesOf(*thing.parent()) : std::span<const Drawn>(eyes.PiecesOf(thing));
  for (const Drawn& d : pieces) {
    if (d.node != &thing && glm::length(d.bounds().center() - at) > kGrasp) continue;
    m.refused[d.node] = body.world().time();
    if (!glowed) m.fixedAt[d.node] = {d.bounds().center(), body.world().time()};
  }
  return false;
}

// Whether two textures show one image: one file of the content, or one pattern made alike.
bool SameImage(const Texture* a, const Texture* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (!a->file.empty() || !b->file.empty()) return a->file == b->file;
  if (a->pattern != b->pattern || a->size != b->size || a->params.size() != b->params.size() ||
      a->colors.size() != b->colors.size())
    return false;
  for (const auto& [name, v] : a->params.items)
    if (const float* o = b->params.Find(name); !o || *o != v) return false;
  for (const auto& [name, c] : a->colors.items)
    if (const Color* o = b->colors.Find(name); !o || !(*o == c)) return false;
  return true;
}
// Whether two texture properties lay the same image the same way over a surface; none on both
// is alike too.
bool SameMap(const TextureBinding* a, const TextureBinding* b) {
  const bool hasA = a && (a->texture.tryGet() || !a->pattern.empty());
  const bool hasB = b && (b->texture.tryGet() || !b->pattern.empty());
  if (!hasA || !hasB) return hasA == hasB;
  return SameImage(a->texture.tryGet(), b->texture.tryGet()) && a->pattern == b->pattern &&
         glm::length(a->offset - b->offset) < 1e-4f && glm::length(a->scale - b->scale) < 1e-4f;
}
}  // namespace

bool LookAlike(const Drawn& a, const Drawn& b) {
  if (a.shape != b.shape || a.translucent != b.translucent) return false;
  // As big, each way, as drawn.
  const Vec3 sa = a.local.size() * a.node->lossyScale(), sb = b.local.size() * b.node->lossyScale();
  for (int i = 0; i < 3; ++i)
    if (std::abs(std::abs(sa[i]) - std::abs(sb[i])) > std::max(0.002f, 0.02f * std::abs(sa[i]))) return false;
  const std::vector<Material*> ma = a.renderer->sharedMaterials(), mb = b.renderer->sharedMaterials();
  if (ma.empty() || mb.empty() || !ma.front() || !mb.front()) return false;
  const SurfaceLook la = LookOf(*ma.front()), lb = LookOf(*mb.front());
  return glm::length(la.baseColor - lb.baseColor) < 0.02f && SameMap(la.baseMap, lb.baseMap) &&
         SameMap(la.detailMap, lb.detailMap);
}

bool PlaceHeldPart(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held) return false;
  Sight& eyes = body.sight();
  Node& part = held->node();
  std::vector<Drawn> ghosts = eyes.GhostsOf(part);
  if (ghosts.empty()) ghosts = GhostsOfClear(eyes, part);
  Memory& m = Remembered(body.world());
  std::erase_if(ghosts, [&](const Drawn& g) { return ShowsAt(g.shape, m.notHere[&part], {g}); });
  if (ghosts.size() > 1) {
    std::vector<Vec3> lately;
    for (const auto& [where, when] : m.notReached[&part])
      if (body.world().time() - when < 10) lately.push_back(where);
    std::vector<Drawn> first, later;
    for (const Drawn& g : ghosts) (ShowsAt(g.shape, lately, {g}) ? later : first).push_back(g);
    first.insert(first.end(), later.begin(), later.end());
    ghosts = std::move(first);
  }
  // A ghost with a part of its shape already sitting in it is a place filled, not one to go to.
  const std::vector<Drawn>& shown = eyes.drawn();
  std::erase_if(ghosts, [&](const Drawn& g) {
    for (const Drawn& d : shown)
      if (!d.translucent && d.shape == g.shape && glm::length(d.box.center() - g.box.center()) < 0.03f) {
        bool held = false;
        for (const Node* at = d.node; at && !held; at = at->parent()) held = at == &part;
        if (!held) return true;
      }
    return false;
  });
  if (ghosts.empty()) return false;  // held until its ghost shows
  const Vec3 at = ghosts.front().bounds().center();
  // The part is brought so that as much of it as can be lies over the ghost (a ring drawn as
  // three segments over a ghost of three segments), the piece set on the nearest ghost piece
  // wherever the hand has gone since.
  const Node* piece = LinedUpPiece(eyes.PiecesOf(part), ghosts.front(), eyes.drawn());
  const auto pieceAt = [&] {
    Vec3 from = eyes.MiddleOf(part);
    if (piece)
      for (const Drawn& d : eyes.PiecesOf(*piece))
        if (d.node == piece) from = d.bounds().center();
    return from;
  };
  const auto bring = [&](const Vec3& to) {
    body.MoveHandTo(body.world().Get<XrInput>().handWorld(Hand::Right).position + to - pieceAt());
  };
  // A clumsy trainee slips with two parts in three, as its chance falls: taken to a wrong place
  // first, then dropped on the way from there, and taken afresh. (A part dropped on its way from
  // where it lay may fall where no one gets it back: the tray's keys do. The manway insert,
  // brought on from a wrong place to its own without being taken afresh, did not go in.)
  if (body.style() == Style::Clumsy && !m.slipPlan.count(&part))
    m.slipPlan[&part] = body.Chance(3) != 0 ? std::array<Slip, 2>{Slip::WrongPlace, Slip::Drop}
                                            : std::array<Slip, 2>{Slip::None, Slip::None};
  const Slip next = body.style() == Style::Clumsy && m.slips[&part] < 2
                        ? m.slipPlan[&part][static_cast<size_t>(m.slips[&part])]
                        : Slip::None;
  if (next != Slip::None) {
    ++m.slips[&part];
    if (next == Slip::WrongPlace) {
      // Taken to the wrong place first: another ghost, or a hand's width short of this one, on the
      // trainee's side of it (past it may be off the boards it stands on).
      Vec3 toward = body.world().Get<XrInput>().headWorld().position - at;
      toward.y = 0;
      toward = glm::length(toward) > 1e-3f ? glm::normalize(toward) : Vec3(1, 0, 0);
      Vec3 wrong = at + toward * 0.3f + Vec3(0, 0.1f, 0);
      std::vector<Vec3> others;
      for (const Drawn& d : eyes.drawn())
        if (d.translucent && d.shape != ghosts.front().shape && glm::length(d.bounds().center() - at) < 0.6f &&
            glm::length(d.bounds().center() - at) > 0.15f)
          others.push_back(d.bounds().center());
      if (!others.empty()) wrong = others[body.Chance(others.size())];
      body.Note("wrong-place " + part.name());
      bring(wrong);
      body.Step(30);
    } else {
      // Dropped on the way: the hand opens half way there, and the part must be taken again.
      const Vec3 from = body.world().Get<XrInput>().handWorld(Hand::Right).position;
      body.MoveHandTo(glm::mix(from, at, 0.5f));
      body.Grip(0);
      body.Step(40);
      return true;
    }
  }
  body.LookAt(at);
  body.Shot("place-" + part.name());
  const Vec3 cameFrom = body.world().Get<XrInput>().handWorld(Hand::Right).position;
  bring(at + Vec3(0, 0.01f, 0));
  // What the hand carries can catch on something on the way and hang back: the trainee sees it is
  // not over its ghost yet and brings it on, before letting go; still caught, it is drawn back the
  // way it came, lifted clear and let down onto its ghost from above.
  for (int again = 0; again < 3 && glm::length(pieceAt() - at) > 0.08f; ++again) {
    body.Step(10);
    bring(at + Vec3(0, 0.01f, 0));
  }
  if (glm::length(pieceAt() - at) > 0.08f) {
    body.Note("lift clear " + part.name());
    body.MoveHandTo(cameFrom);
    body.MoveHandTo(cameFrom + Vec3(0, 0.35f, 0));
    bring(at + Vec3(0, 0.35f, 0));
    bring(at + Vec3(0, 0.01f, 0));
  }
  // Whether the part was over its ghost when the hand let go, on it or held a little above it
  // (resting on what it is laid across): only then does its staying out tell that the place is
  // not its own. One the hand could not bring there (out of reach from where the trainee could
  // stand, caught beside it) says nothing of the place.
  const Vec3 off = pieceAt() - at;
  const bool over = glm::length(Vec2(off.x, off.z)) <= 0.08f && off.y >= -0.08f && off.y <= 0.4f;
  body.Grip(0);
  m.putAt[&part] = body.world().time();
  body.Step(20);
  // A part that went in glides into place and stops glowing, and its ghost goes; one let go of at
  // a place that is not its own stays there, glowing, with the ghost still showing. Then it is
  // taken back (it is still at the hand) to try another place of its shape.
  const uint64_t shape = ghosts.front().shape;
  if (!ShowsAt(shape, {at}, eyes.drawn())) return true;
  if (!over) {
    m.notReached[&part].emplace_back(at, body.world().time());
    body.Note("not over " + part.name());
    body.Grip(1);
    body.Step(6);
    if (!hand->grabbedObject()) body.Grip(0);
    return true;
  }
  // Watched a while, longer than a glow that has stopped is still remembered: a pulse glanced
  // at only now and then can look the same each time and be taken for a steady light.
  for (int watched = 0; watched < 130; watched += 10) {
    body.Step(10);
    eyes.Glows(part);
  }
  if (!ShowsAt(shape, {at}, eyes.drawn()) || !eyes.Glows(part)) return true;
  m.notHere[&part].push_back(at);
  body.Note("not-here " + part.name());
  body.Grip(1);
  body.Step(6);
  if (!hand->grabbedObject()) body.Grip(0);
  return true;
}

bool JustPutInPlace(Body& body, const Node& piece, double seconds) {
  Memory& m = Remembered(body.world());
  for (const Node* at = &piece; at; at = at->parent())
    if (auto p = m.putAt.find(at); p != m.putAt.end() && body.world().time() - p->second < seconds) return true;
  return false;
}

bool TakePart(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  const double now = body.world().time();
  std::vector<Drawn> ghosts;
  std::unordered_set<uint64_t> ghostShapes;
  for (const Drawn& d : eyes.drawn())
    if (d.translucent) ghosts.push_back(d), ghostShapes.insert(d.shape);
  // What to take: what glows, then what looks like a ghost shown and is not at one.
  std::vector<std::pair<Node*, Vec3>> wanted, outOfSight;
  const std::vector<Drawn> shown = eyes.drawn();            // a step to look again moves on the frames
  std::optional<std::unordered_set<const Node*>> glowSeen;  // what was seen glowing a moment ago
  for (const Drawn& d : shown) {
    // What glows is noted where it is seen, ghost or not yet: the trainee remembers the parts
    // that came in, and steps back to one hidden from it later.
    if (!d.translucent && eyes.Glows(*d.node)) {
      auto s = m.seen.try_emplace(d.node, -100.0, Vec3(0)).first;
      if (now - s->second.first > 2 && eyes.Unhidden(*d.node)) s->second = {now, Sight::SurfacePoint(d)};
    }
    if (d.translucent || !ghostShapes.count(d.shape) || AtAGhost(d, ghosts)) continue;
    Node& thing = *d.node;
    if (OwnBody(body, thing)) continue;  // what a hand carries already
    if (auto r = m.refused.find(&thing); r != m.refused.end() && now - r->second < 5) continue;
    // Not what it has just put in its place, glowing as it goes in, nor what it found fixed.
    if (JustPutInPlace(body, thing, kJustPut)) continue;
    if (auto f = m.fixedAt.find(&thing); f != m.fixedAt.end() && !eyes.Glows(thing) && now - f->second.second < 60 &&
                                         glm::length(d.bounds().center() - f->second.first) < 0.02f)
      continue;
    if (!CameIn(eyes, thing)) continue;
    if (!eyes.Unhidden(thing)) {
      if (!eyes.Glows(thing)) continue;
      if (auto s = m.seen.find(&thing); s != m.seen.end() && now - s->second.first < 60) {
        outOfSight.emplace_back(&thing, s->second.second);
      } else {
        if (!glowSeen) {
          glowSeen.emplace();
          for (const Drawn& g : eyes.GlowingSeen()) glowSeen->insert(g.node);
        }
        // Seen to glow a moment ago, it is stepped back to; glowing now, it is stepped up to.
        if (glowSeen->count(&thing))
          outOfSight.emplace_back(&thing, Sight::SurfacePoint(d));
        else
          wanted.emplace_back(&thing, Sight::SurfacePoint(d));
      }
      continue;
    }
    m.seen[&thing] = {now, Sight::SurfacePoint(d)};
    wanted.emplace_back(&thing, Sight::SurfacePoint(d));
  }
  // A part drawn see-through until it is placed tells itself from its ghost by its glow: a
  // see-through piece that glows, with a copy of its shape in another look shown elsewhere.
  for (const Drawn& d : eyes.drawn()) {
    Node& thing = *d.node;
    if (!d.translucent || OwnBody(body, thing) || !eyes.Glows(thing)) continue;
    if (auto r = m.refused.find(&thing); r != m.refused.end() && now - r->second < 5) continue;
    bool elsewhere = false;
    for (const Drawn& g : ghosts)
      elsewhere = elsewhere || (g.node != &thing && g.shape == d.shape && !LookAlike(g, d) &&
                                glm::length(g.box.center() - d.box.center()) > 0.1f);
    if (elsewhere && CameIn(eyes, thing) && eyes.Unhidden(thing)) wanted.emplace_back(&thing, Sight::SurfacePoint(d));
  }
  // Where several are shown at once, a hasty trainee takes the last first.
  if (body.style() == Style::Hasty) std::reverse(wanted.begin(), wanted.end());
  // What glows first; what only looks like a ghost shown not while a question is seen waiting
  // to be answered (a railing faded to show what lies behind it looks like the ghost of a railing).
  const bool asked = QuestionUp(body, 30);
  // Another piece of one that would not come just now is not tried after it.
  const auto refusedNow = [&](Node* thing) {
    auto r = m.refused.find(thing);
    return r != m.refused.end() && r->second >= now;
  };
  for (bool glowing : {true, false})
    for (auto& [thing, at] : wanted)
      if ((glowing || !asked) && eyes.Glows(*thing) == glowing && !refusedNow(thing) &&
          (!glowing || eyes.SeenOnApproach(body.trainee(), *thing, at)) && TryTake(body, *thing, at))
        return true;
  for (auto& [thing, at] : outOfSight)
    if (eyes.SeenOnApproach(body.trainee(), *thing, at)) {
      const std::span<const Drawn> pieces = eyes.PiecesOf(*thing);
      if (!pieces.empty()) TryTake(body, *thing, Sight::SurfacePoint(pieces.front()));
      return true;  // it stepped up to look, and reached for it
    }
  return false;
}

}  // namespace mw::walkthrough
