#pragma once
// What the trainee's eyes show. A thing is seen when a renderer of it is drawn for the screen's
// camera (active, switched on, with a mesh, on a layer the camera sees, not wholly clear), lies in
// the eyes' field of view, and is not hidden behind nearer opaque drawn things (a few lines of
// sight, tried against the boxes of what is drawn and then the triangles of the boxes they cross;
// a collider that nothing draws hides nothing). A thing
// glows when the light it gives off has been seen to change a moment ago: a pulse to draw the eye,
// not a lamp (and not a pulse that stopped while the eyes were elsewhere: that is dark). A ghost is a translucent copy
// of a part: the same shape, drawn see-through.
//
// What is drawn is gathered once a frame at most, in the order of a walk through the scene, so
// that the pieces of one thing lie side by side; each piece keeps its box in the world and a key
// of its mesh's shape (counts and extent), worked out once a mesh. Rays are cast only for the
// few things a skill asks about.
//
//   Sight& eyes = body.sight();
//   for (const Drawn& d : eyes.Glowing()) if (eyes.Unhidden(*d.node)) ...
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"
#include "walkthrough/memory.h"

namespace mw {

class Node;
class Renderer;
namespace walkthrough {
class Trainee;
}
class Material;

namespace walkthrough {

struct Drawn {
  Node* node = nullptr;
  Renderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  uint64_t shape = 0;  // equal for meshes of one shape
  bool translucent = false;
  Bounds box;             // world space, when gathered
  Bounds bounds() const;  // world space, now
  Bounds local;           // the mesh's own space, as drawn: bent by its blend shapes
};

class Sight {
 public:
  explicit Sight(World& w) : w_(w) {}
  World& world() { return w_; }

  // Everything drawn now, wherever it is: what the trainee may turn to look at.
  const std::vector<Drawn>& drawn();
  // What of that glows, in the order drawn.
  std::vector<Drawn> Glowing();
  // What glows and was in view, not hidden, a moment ago: what the trainee saw glow while it
  // looked where it looked, or while it looked round.
  std::vector<Drawn> GlowingSeen();
  // When the trainee last saw `n` glow in its view, however long ago; negative when it never did.
  double SeenGlowingAt(const Node& n);
  // Turns the head round where it stands, a sixth of a turn at a time and a little down, where
  // the work lies, noting what it sees glow on the way: what a person does who is told to do
  // something and sees nothing to do it to.
  void LookRound(Trainee& body);
  // Whether `n` looks like a cloth: a small, flat piece of matte woven stuff.
  bool LooksLikeCloth(const Node& n);
  // The drawn pieces of `n` (itself and below it).
  std::span<const Drawn> PiecesOf(const Node& n);
  bool IsDrawn(const Node& n) { return !PiecesOf(n).empty(); }
  // Whether something of `n` glows.
  bool Glows(const Node& n);
  // Whether every piece of `n` is drawn at least half as big as its shape is, each way: a part
  // still growing from nothing, or flattened out of sight, has not come in yet.
  bool DrawnWhole(const Node& n);
  // Whether a drawn piece of `n` is not hidden from the eyes by other solid things.
  bool Unhidden(const Node& n);
  // Whether `n` is seen from here, or else once the trainee has stepped up to where it glows or
  // shows, bending to look past what is in the way, as a person told to take it looks round for it.
  // Tried once every few seconds for each thing.
  bool SeenOnApproach(Trainee& body, const Node& n, const Vec3& at);
  // Whether the straight way from `from` to a point of `n` passes through nothing solid that is
  // drawn (but `n` and what holds it, the trainee's own body and what its hands hold): a hand
  // reaches the point along it. With `throughPeople`, other people's bodies do not count either.
  bool WayClear(const Vec3& from, const Vec3& to, const Node& n, bool throughPeople = false) {
    Refresh();
    return RayReaches(from, to, n, throughPeople);
  }
  // Whether something solid that is drawn (but the trainee's own body and what its hands hold)
  // lies on the straight way from `a` to `b`: what a person sees standing in their way.
  bool SolidBetween(const Vec3& a, const Vec3& b);
  // Whether what is drawn in `box` lies against something solid drawn but what `besides` says
  // (the thing's own pieces, and the trainee's own body and what its hands hold): out from the
  // middle of the box to a little past each of its faces. A bolt come up in its hole, a stand on
  // the floor, a key in its seam do; a thing held out in the air does not.
  bool LiesAgainst(const Bounds& box, const std::function<bool(const Drawn&)>& besides);
  // Whether a drawn piece is of a person's body (another participant or a co-worker, with the
  // hands drawn beside it): it belongs to a figure drawn as a person stands, a head on a body
  // down to the feet, of a person's height and no wider than one with the arms out. Someone's
  // boot or shoulder is not floor to stand on.
  bool OfAPerson(const Drawn& d);
  // Whether a thing drawn this big across could be a person's: no taller than one, no wider than
  // one with the arms out.
  static bool PersonSized(const Vec3& size) { return size.x <= 2.0f && size.z <= 2.0f && size.y <= 2.5f; }
  // Whether a drawn piece of `n` lies within the eyes' field of view as the head is turned now,
  // and is not hidden.
  bool InView(const Node& n);
  // Ghosts drawn now whose mesh is one of `n`'s, nearest the eyes first.
  std::vector<Drawn> GhostsOf(const Node& n);
  // Where a hand closes on a drawn piece: the point of its surface nearest the middle of its box
  // (the middle of a bent panel's box is in the air).
  static Vec3 SurfacePoint(const Drawn& d);
  // The point of its surface nearest `near`.
  static Vec3 SurfacePoint(const Drawn& d, const Vec3& near);
  // The middle of what is drawn of `n`; its position when nothing is.
  Vec3 MiddleOf(const Node& n);

  // The eyes' half field of view, degrees (the narrower, up and down).
  static constexpr float kHalfView = 45;

 private:
  void Refresh();
  void Visit(Node* n, int layers);
  uint64_t ShapeOf(const std::shared_ptr<const Mesh>& mesh);
  void ScanGlow();
  // Notes what glows within the field of view now.
  void NoteInView();
  bool RayReaches(const Vec3& eye, const Vec3& point, const Node& n, bool throughPeople = false);
  // Whether something solid drawn, but `n` (if any) and what holds it (and, with
  // `throughPeople`, other people's bodies), lies on the way from `eye` to `shortBy` short of
  // `point`.
  bool SolidOn(const Vec3& eye, const Vec3& point, const Node* n, float shortBy, bool throughPeople);
  // The same, leaving out what `skip` says.
  bool SolidAlong(const Vec3& eye, const Vec3& point, float shortBy, const std::function<bool(const Drawn&)>& skip);
  // Whether the pieces of a thing, with their box, make a person's figure.
  static bool Figure(std::span<const Drawn> pieces, const Bounds& all);

  World& w_;
  int64_t frame_ = -1;
  std::vector<Drawn> drawn_;
  // For each node met in the walk, the run of drawn_ that is its own and its children's.
  std::unordered_map<const Node*, std::pair<size_t, size_t>> under_;
  struct Shape {
    std::weak_ptr<const Mesh> mesh;  // a freed mesh's address may come back with another shape
    uint64_t key = 0;
  };
  std::unordered_map<const Mesh*, Shape> shapes_;
  struct Shows {
    bool clear = false, translucent = false;
  };
  std::unordered_map<const Material*, Shows> looks_;  // this frame's
  ThingMemory<Node, double> approached_;
  double glowScan_ = -1;
  struct Glow {
    float last = -1;
    double changed = -100;
    double sampled = -100;  // when `last` was seen
  };
  ThingMemory<Renderer, Glow> glow_;
  ThingMemory<Node, double> sighted_;  // when each glowing thing was last seen
  struct Bent {
    const Mesh* mesh = nullptr;
    uint64_t version = 0;
    Bounds local;
  };
  ThingMemory<Renderer, Bent> bent_;              // what bent meshes look like, until they bend again
  std::unordered_map<const Node*, bool> people_;  // this frame's: whether a piece is of a person
};

}  // namespace walkthrough
}  // namespace mw
