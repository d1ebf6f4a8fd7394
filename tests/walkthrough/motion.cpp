// The trainee's body in motion: each frame head and hands go a little way towards where the
// trainee wants them, no faster than a person moves, the hands never leaving the head's reach.
// The paces stay under the limits the input path checks (engine/xr/scripted_input.h).
#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/input.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {
constexpr float kWalk = 1.0f;       // metres a second, on foot and bending down
constexpr float kTurn = 100;        // degrees a second, the head turning to look
constexpr float kHand = 0.9f;       // metres a second, a hand; with the walk, under 2 m/s
constexpr float kWrist = 120;       // degrees a second, a hand turning to aim
constexpr float kReach = 0.85f;     // metres from the head, a hand comfortably out
constexpr float kStandOff = 0.35f;  // how far from the work the head stays, across the floor

Vec3 Toward(const Vec3& from, const Vec3& to, float most) {
  const Vec3 d = to - from;
  const float l = glm::length(d);
  return l <= most ? to : from + d * (most / l);
}

float Degrees(const Quat& a, Quat b) {
  if (glm::dot(a, b) < 0) b = -b;
  return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

Quat TurnToward(const Quat& from, Quat to, float mostDegrees) {
  if (glm::dot(from, to) < 0) to = -to;
  const float angle = Degrees(from, to);
  return angle <= mostDegrees ? to : glm::normalize(glm::slerp(from, to, mostDegrees / angle));
}

// Within reach of `head`: a hand pulled in along the line to it.
Vec3 InReach(const Vec3& head, const Vec3& hand) {
  const Vec3 d = hand - head;
  const float l = glm::length(d);
  return l <= kReach ? hand : head + d * (kReach / l);
}

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Frames a head held back by something in its way waits before going round it, or stopping
// there; and how often in one move it goes round.
constexpr int kStuckFrames = 6;
constexpr int kMostDetours = 3;
// Held back, how far aside a step may turn to slide along what is in its way, in turns of this.
constexpr float kSlideDegrees = 10;
constexpr int kSlideSteps = 8;
// How far apart the trail's places lie, and how many of them are kept.
constexpr float kTreadStep = 0.25f;
constexpr size_t kTrailLength = 48;

Quat Facing(const Vec3& dir) {
  Vec3 d = glm::normalize(dir);
  if (std::abs(d.y) > 0.995f) d = glm::normalize(d + Vec3(0, 0, 0.1f));  // straight down: the chin a little ahead
  return glm::quatLookAtLH(d, Vec3(0, 1, 0));
}

// Where the left hand hangs beside a head facing `look`.
Vec3 LeftRest(const Vec3& head, const Quat& look) {
  const Vec3 f = look * Vec3(0, 0, 1);
  const Vec3 ahead = glm::length(Vec2(f.x, f.z)) > 1e-3f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
  const Vec3 side(ahead.z, 0, -ahead.x);  // to the right of `ahead`
  return head + Vec3(0, -std::min(0.7f, head.y - 0.2f), 0) + ahead * 0.2f - side * 0.2f;
}
}  // namespace

Posture Trainee::posture() const {
  const InputSample& s = input_.state;
  return {s.head.position,
          s.head.rotation,
          s.hand(Hand::Right).pose.position,
          s.hand(Hand::Left).pose.position,
          s.hand(Hand::Right).aim.rotation,
          s.hand(Hand::Left).aim.rotation};
}

bool Trainee::MoveTo(const std::function<Posture()>& goal, double timeout) {
  const float s = static_cast<float>(dt);
  // Where the play area stands in the world: a teleport that moves it under the trainee's feet
  // ends the move. Put down elsewhere in the middle of what it was doing, a person looks ahead
  // where they are now and does no more of it: what they went for stands round where they were.
  if (NoticeArrival()) putDownAt_ = world_.time();
  if (putDownAt_ >= 0 && world_.time() - putDownAt_ < kPutDownPause) {
    Frames(1);
    return false;
  }
  putDownAt_ = -1;
  const Vec3 area = PlayArea();
  // What stands in the way across the floor: the trainee goes round it by a place it can walk to
  // and on from, or, where the hands reach what they are after from here, stops and works from
  // where it stands (at a table's edge, with the part on the table).
  std::optional<Vec3> via, standIn;
  std::vector<Vec3> back;  // further places to go by, the last first, when going back out
  bool halted = false;
  int stuck = 0, detours = 0;
  for (int frame = 0; frame < static_cast<int>(timeout / dt); ++frame) {
    if (glm::length(PlayArea() - area) > 0.3f) {
      if (NoticeArrival()) putDownAt_ = world_.time();
      return false;
    }
    Posture want = goal();
    const Posture now = posture();
    if (via && Flat(*via, now.head) < 0.02f) {
      via.reset();
      if (!back.empty()) via = back.back(), back.pop_back();
    }
    if (standIn) want.head = Vec3(standIn->x, want.head.y, standIn->z);
    if (via) want.head = Vec3(via->x, want.head.y, via->z);
    if (halted) want.head = Vec3(now.head.x, want.head.y, now.head.z);
    if (halted || standIn) {
      // Working from elsewhere than it meant, the hands go as far as they reach from there.
      want.right = InReach(want.head, want.right);
      want.left = InReach(want.head, want.left);
    }
    if (glm::length(want.head - now.head) < 1e-3f && Degrees(now.look, want.look) < 0.2f &&
        glm::length(want.right - now.right) < 1e-3f && glm::length(want.left - now.left) < 1e-3f &&
        Degrees(now.rightTurn, want.rightTurn) < 0.5f && Degrees(now.leftTurn, want.leftTurn) < 0.5f)
      return true;
    InputSample& in = input_.state;
    in.head.position = StepHead(now.head, Toward(now.head, want.head, kWalk * s));
    Tread(in.head.position);
    if (!halted && Flat(want.head, now.head) > 1e-3f && Flat(in.head.position, now.head) < 1e-4f &&
        ++stuck >= kStuckFrames) {
      stuck = 0;
      const Posture meant = goal();
      // From here, bent or stood up as it meant to be there.
      const Vec3 here(now.head.x, meant.head.y, now.head.z);
      const bool handsThere =
          glm::length(meant.right - here) < kReach + 0.05f && glm::length(meant.left - here) < kReach + 0.3f;
      via.reset();
      back.clear();
      const bool goRound = !handsThere && detours < kMostDetours;
      if (goRound) {
        // Another place to work from, round what is in the way (the far side of a bench), else a
        // way round to where it meant to stand, else back out the way it came in.
        ++detours;
        if (std::optional<Vec3> spot = StandToReach(now.head, meant.right, meant.head.y)) {
          standIn = spot;
          if (!WalksStraight(now.head, *spot)) via = WayRound(now.head, *spot);
        } else {
          via = WayRound(now.head, meant.head);
        }
        if (!via && !standIn) {
          Vec3 place(0);
          back = WayBack(meant.right, meant.head.y, place);
          if (!back.empty()) {
            std::reverse(back.begin(), back.end());
            via = back.back(), back.pop_back();
            standIn = place;
          }
        }
      }
      // Where its hands reach from here, or it has gone round enough, it works from where it
      // stands: pressing on towards a place it cannot get to would hold it there.
      if (!goRound || (!via && !standIn)) {
        standIn.reset();
        halted = true;
      }
    } else if (Flat(in.head.position, now.head) >= 1e-4f) {
      stuck = 0;
    }
    in.head.rotation = TurnToward(now.look, want.look, kTurn * s);
    in.head.tracked = true;
    const Vec3 eyes = in.head.position;
    for (Hand h : {Hand::Right, Hand::Left}) {
      HandSample& hand = in.hand(h);
      const bool right = h == Hand::Right;
      hand.pose.position = InReach(eyes, Toward(hand.pose.position, right ? want.right : want.left, kHand * s));
      hand.pose.rotation = TurnToward(hand.aim.rotation, right ? want.rightTurn : want.leftTurn, kWrist * s);
      hand.aim = hand.pose;
      hand.pose.tracked = hand.aim.tracked = true;
    }
    Frames(1);
  }
  return false;
}

Vec3 Trainee::PlayArea() const { return Vec3(world_.Get<XrInput>().trackingToWorld()[3]); }

Posture Trainee::HandsDown(Posture p, const Quat& facing) const {
  const XrInput& xr = world_.Get<XrInput>();
  if (!xr.held(Hand::Right)) p.right = p.head + facing * (kRightRest - kStand);
  if (!xr.held(Hand::Left)) p.left = p.head + facing * (kLeftRest - kStand);
  return p;
}

void Trainee::Straighten() {
  const Posture from = posture();
  const Posture stood = StoodUp(from);
  Quat look = from.look;
  if (lookedAt_) {
    Vec3 to = ToPlayArea(*lookedAt_) - stood.head;
    const float flat = std::hypot(to.x, to.z);
    // Looking down at the feet from standing, the head goes no lower than this; the eyes take in
    // the rest.
    constexpr float kSteepest = 50;  // degrees
    if (flat > 1e-3f) {
      to.y = std::max(to.y, -flat * std::tan(glm::radians(kSteepest)));
      look = Facing(to);
    }
  }
  MoveTo([&] {
    Posture p = stood;
    p.look = look;
    return HandsDown(p, Heading(look));
  });
}

bool Trainee::NoticeArrival() {
  // Brought elsewhere by what the sim offers, not pushed back from a wall or stepped up.
  const int teleports = world_.Get<XrInput>().teleports();
  if (teleports == teleportsSeen_) return false;
  teleportsSeen_ = teleports;
  trail_.clear();
  if (arrived) arrived();
  // The head turned to the heading it was put down with, a little down, as the window opens.
  // Bent or kneeling still from what it did before, it stands up to take in where it now is; an
  // empty hand still up where it last worked (a key pressed overhead) comes down to its side, and
  // one that carries something comes up with it as it is.
  putDownAt_ = -1;
  const Posture from = posture();
  const Quat ahead = LookAhead(from.look);
  MoveTo([&] {
    Posture p = StoodUp(from);
    p.look = ahead;
    return HandsDown(p, Heading(from.look));
  });
  // And takes in where it is a moment before it does anything else (before it glances at its
  // hand for the ray).
  Seconds(takeIn);
  return true;
}

std::vector<Collider*> Trainee::ObstaclesAt(const Vec3& head) const {
  XrInput& xr = world_.Get<XrInput>();
  InputContext ctx{world_};
  ctx.trackingToWorld = xr.trackingToWorld();
  ctx.dt = dt;
  ctx.rig = xr.origin();
  ctx.held[HandIndex(Hand::Left)] = xr.held(Hand::Left);
  ctx.held[HandIndex(Hand::Right)] = xr.held(Hand::Right);
  return BodyObstacles(ctx, Vec3(head.x, 0, head.z), head.y);  // stepping over what the window steps over
}

Vec3 Trainee::StepHead(const Vec3& from, const Vec3& to) const {
  const Vec3 flat(to.x - from.x, 0, to.z - from.z);
  if (glm::length(flat) < 1e-6f) return to;
  // What the body already stands in (a step that puts it inside a table) does not hold it there.
  const std::vector<Collider*> here = ObstaclesAt(from);
  const auto blocked = [&](const Vec3& at) {
    for (Collider* c : ObstaclesAt(at))
      if (std::find(here.begin(), here.end(), c) == here.end()) return true;
    return false;
  };
  const auto free = [&](const Vec3& step) {
    return glm::length(step) >= 1e-6f && !blocked(Vec3(from.x + step.x, to.y, from.z + step.z));
  };
  // Held back, the body slides along what stops it: the step's part along either of the play
  // area's axes, else, whichever way what stops it stands to them (a table's end a few degrees
  // off the axes, as the area stands after a teleport), the step turned the least aside that is
  // free, shortened to what it still makes of the way meant.
  for (const Vec3& step : {flat, Vec3(flat.x, 0, 0), Vec3(0, 0, flat.z)})
    if (free(step)) return Vec3(from.x + step.x, to.y, from.z + step.z);
  for (int k = 1; k <= kSlideSteps; ++k) {
    const float a = glm::radians(kSlideDegrees * static_cast<float>(k));
    for (float side : {1.0f, -1.0f}) {
      const Vec3 step = glm::angleAxis(side * a, Vec3(0, 1, 0)) * flat * std::cos(a);
      if (free(step)) return Vec3(from.x + step.x, to.y, from.z + step.z);
    }
  }
  return Vec3(from.x, to.y, from.z);
}

bool Trainee::WalksStraight(const Vec3& from, const Vec3& to) const {
  return !wayClear || wayClear(ToWorld(Vec3(from.x, 0, from.z)), ToWorld(Vec3(to.x, 0, to.z)), from.y);
}

std::optional<Vec3> Trainee::WayRound(const Vec3& from, const Vec3& to) const {
  // Places on rings about the head, every twelfth of a turn: of those walked to straight, one
  // from which the way on is clear, the shortest way; else the one nearest the goal, if nearer
  // than here.
  std::optional<Vec3> best, nearer;
  float bestWay = 1e9f, nearest = Flat(from, to) - 0.2f;
  for (float ring : {0.5f, 1.0f, 1.6f, 2.4f})
    for (int k = 0; k < 12; ++k) {
      const float a = glm::radians(30.0f * static_cast<float>(k));
      const Vec3 at = from + Vec3(std::cos(a), 0, std::sin(a)) * ring;
      const float way = ring + Flat(at, to);
      if (way >= bestWay && Flat(at, to) >= nearest) continue;
      if (floorAt && !floorAt(ToWorld(Vec3(at.x, 0, at.z)))) continue;
      if (!WalksStraight(from, at)) continue;
      if (way < bestWay && WalksStraight(at, to)) {
        best = at, bestWay = way;
      } else if (Flat(at, to) < nearest) {
        nearer = at, nearest = Flat(at, to);
      }
    }
  return best ? best : nearer;
}

std::vector<Vec3> Trainee::PlacesToReach(const Vec3& from, const Vec3& hand, float eyes) const {
  std::vector<std::pair<float, Vec3>> places;
  for (float ring : {0.35f, 0.5f, 0.65f})
    for (int k = 0; k < 16; ++k) {
      const float a = glm::radians(22.5f * static_cast<float>(k));
      const Vec3 at(hand.x + std::cos(a) * ring, eyes, hand.z + std::sin(a) * ring);
      if (glm::length(hand - at) > kReach) continue;
      if (floorAt && !floorAt(ToWorld(Vec3(at.x, 0, at.z)))) continue;
      if (roomAt && !roomAt(ToWorld(Vec3(at.x, 0, at.z)), eyes)) continue;
      places.emplace_back(Flat(from, at), at);
    }
  std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Vec3> out;
  for (const auto& [way, at] : places) out.push_back(at);
  return out;
}

std::optional<Vec3> Trainee::StandToReach(const Vec3& from, const Vec3& hand, float eyes) const {
  const std::vector<Vec3> places = PlacesToReach(from, hand, eyes);
  for (const Vec3& at : places)
    if (WalksStraight(from, at)) return at;
  // Round one thing: the nearest few only, each a search of its own.
  for (size_t i = 0; i < places.size() && i < 4; ++i)
    if (WayRound(from, places[i])) return places[i];
  return std::nullopt;
}

void Trainee::Tread(const Vec3& head) {
  const Vec3 at = ToWorld(Vec3(head.x, 0, head.z));
  if (!trail_.empty() && Flat(trail_.back(), at) < kTreadStep) return;
  trail_.push_back(at);
  while (trail_.size() > kTrailLength) trail_.pop_front();
}

std::vector<Vec3> Trainee::WayBack(const Vec3& hand, float eyes, Vec3& place) const {
  std::vector<Vec3> way;
  for (auto it = trail_.rbegin(); it != trail_.rend(); ++it) {
    const Vec3 local = ToPlayArea(*it);
    const Vec3 at(local.x, eyes, local.z);
    way.push_back(at);
    for (const Vec3& p : PlacesToReach(at, hand, eyes))
      if (WalksStraight(at, p)) {
        place = p;
        return way;
      }
  }
  return {};
}

Vec3 Trainee::ToPlayArea(const Vec3& world) const {
  return Vec3(glm::inverse(world_.Get<XrInput>().trackingToWorld()) * Vec4(world, 1));
}

Vec3 Trainee::ToWorld(const Vec3& local) const {
  return Vec3(world_.Get<XrInput>().trackingToWorld() * Vec4(local, 1));
}

void Trainee::LookAt(const Vec3& world) {
  lookedAt_ = world;
  const Posture start = posture();
  MoveTo([&] {
    Posture p = start;
    const Vec3 to = ToPlayArea(world) - p.head;
    if (glm::length(to) > 1e-3f) p.look = Facing(to);
    return p;
  });
}

namespace {
// Where to stand to work at `target` (play area) from `head`: a step short of it across the floor,
// bending over it when it lies low, kneeling when it lies at the feet.
Vec3 StandFor(const Vec3& head, const Vec3& target) {
  Vec3 flat = target - head;
  flat.y = 0;
  Vec3 to = glm::length(flat) > kStandOff ? head + flat - glm::normalize(flat) * kStandOff : head;
  to.y = std::clamp(target.y + 0.65f, target.y < 0.3f ? 0.75f : 1.1f, 1.7f);
  return to;
}
}  // namespace

void Trainee::ReachWith(const Vec3& world) {
  lookedAt_ = world;
  Vec3 stand = StandFor(posture().head, ToPlayArea(world));
  // Where no floor is seen under the place to stand, the trainee stays on its own and reaches
  // from there, bending as it would have.
  if (floorAt && !floorAt(ToWorld(Vec3(stand.x, 0, stand.z))))
    stand = Vec3(posture().head.x, stand.y, posture().head.z);
  MoveTo([&] {
    Posture p = posture();
    const Vec3 target = ToPlayArea(world);
    p.head = stand;
    if (glm::length(target - stand) > 1e-3f) p.look = Facing(target - stand);
    p.right = InReach(stand, target);
    p.left = LeftRest(stand, p.look);
    return p;
  });
}

void Trainee::ReachLeftWith(const Vec3& world) {
  Vec3 stand = StandFor(posture().head, ToPlayArea(world));
  if (floorAt && !floorAt(ToWorld(Vec3(stand.x, 0, stand.z))))
    stand = Vec3(posture().head.x, stand.y, posture().head.z);
  const Vec3 rightFromHead = posture().right - posture().head;
  MoveTo([&] {
    Posture p = posture();
    const Vec3 target = ToPlayArea(world);
    p.head = stand;
    if (glm::length(target - stand) > 1e-3f) p.look = Facing(target - stand);
    p.left = InReach(stand, target);
    p.right = InReach(stand, stand + rightFromHead);
    return p;
  });
}

void Trainee::WalkTo(const Vec3& stand) {
  HandSample& right = input_.state.hand(Hand::Right);
  HandSample& left = input_.state.hand(Hand::Left);
  for (Hand h : {Hand::Right, Hand::Left})
    if (input_.state.hand(h).grip > 0.5f && openedHand) openedHand(h);
  right.grip = left.grip = right.trigger = left.trigger = 0;
  const Quat ahead(1, 0, 0, 0);
  MoveTo([&] {
    return Posture{
        stand, ahead, stand + (Vec3{0.18f, 1.25f, 0.3f} - kStand), stand + (Vec3{-0.18f, 1.0f, 0.25f} - kStand),
        ahead, ahead};
  });
}

void Trainee::TurnHand(const Vec3& dir) {
  MoveTo([&] {
    Posture p = posture();
    p.rightTurn = Facing(dir);
    return p;
  });
}

void Trainee::AimAt(const Vec3& target) {
  const Vec3 local = ToPlayArea(target);
  TurnHand(local - input_.state.hand(Hand::Right).aim.position);
}

void Trainee::PointAndSelect(Node& pointer, const Vec3& target) {
  const Mat4 toTracking = glm::inverse(world_.Get<XrInput>().trackingToWorld());
  TurnHand(Vec3(toTracking * Vec4(target - pointer.position(), 0)));
  Frames(2);  // the ray settles on what it points at
  PullTrigger();
}

}  // namespace mw::walkthrough
