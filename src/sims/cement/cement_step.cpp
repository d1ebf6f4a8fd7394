#include "sims/cement/cement_step.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node.h"
#include "session/network_manager.h"
#include "session/platform.h"

namespace mw::cement {

namespace {

// The participant's number in a session's room, in the order they joined (the room's creator
// is 0); alone, 0.
int Participant() {
  const Platform* p = Platform::Instance();
  const NetworkManager* n = NetworkManager::Instance();
  if (!p || !p->multiplayerEnabled || !n || !n->inRoom()) return 0;
  return std::max(0, n->playerNo());
}

// The nearest solid along a ray, not of the rig's own (its hands, what they hold).
std::optional<RayHit> Solid(PhysicsWorld& physics, const Node* rig, const Vec3& from, const Vec3& dir, float length) {
  for (const RayHit& h : physics.CastRayAll(from, dir, length))
    if (!rig || !h.collider->node().IsChildOf(rig)) return h;
  return std::nullopt;
}

// The floor's height under `at`, from a step above it to a metre below.
std::optional<float> FloorUnder(PhysicsWorld& physics, const Node* rig, const Vec3& at) {
  const std::optional<RayHit> h = Solid(physics, rig, at + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.5f);
  if (!h || h->normal.y < 0.7f) return std::nullopt;
  return h->point.y;
}

}  // namespace

Spot CrewSpot(World& w, const Node& target, const Node* rig) { return CrewSpot(w, target, rig, Participant()); }

Spot CrewSpot(World& w, const Node& target, const Node* rig, int n) {
  const float heading = HeadingOf(target.rotation());
  const Spot point{target.position(), heading};
  PhysicsWorld* physics = w.Find<PhysicsWorld>();
  if (n <= 0 || !physics) return point;
  // Places about the point, metres to its right and ahead of it.
  static constexpr std::array<Vec2, 14> kPlaces{{{0.8f, 0},
                                                 {-0.8f, 0},
                                                 {0.45f, -0.9f},
                                                 {-0.45f, -0.9f},
                                                 {1.6f, 0},
                                                 {-1.6f, 0},
                                                 {0, -1.3f},
                                                 {0.8f, -0.9f},
                                                 {-0.8f, -0.9f},
                                                 {1.6f, -0.9f},
                                                 {-1.6f, -0.9f},
                                                 {0.8f, -1.8f},
                                                 {-0.8f, -1.8f},
                                                 {0, -2.1f}}};
  constexpr float kWork = 1.5f;   // metres ahead of the point: where the work is looked for
  constexpr float kBody = 0.25f;  // a person's half width, kept from walls
  const Quat turn = AngleAxis(heading, Vec3(0, 1, 0));
  const Vec3 right = turn * Vec3(1, 0, 0), ahead = turn * Vec3(0, 0, 1);
  const Vec3 at = target.position();
  const float floor = FloorUnder(*physics, rig, at).value_or(at.y);
  std::vector<Vec3> usable;
  for (const Vec2& p : kPlaces) {
    const Vec3 place = at + right * p.x + ahead * p.y;
    const std::optional<float> under = FloorUnder(*physics, rig, place);
    if (!under || std::abs(*under - floor) > 0.2f) continue;
    const Vec3 feet(place.x, *under, place.z);
    bool clear = true;
    for (float h : {0.5f, 1.0f, 1.6f}) {
      const Vec3 from(at.x, floor + h, at.z), to = feet + Vec3(0, h, 0);
      const Vec3 way = to - from;
      const float length = glm::length(way);
      if (Solid(*physics, rig, from, way / length, length + kBody)) clear = false;
      for (Collider* c : physics->CollidersInSphere(to, kBody))
        if (!rig || !c->node().IsChildOf(rig)) clear = false;
    }
    // Apart from the point and from the places taken before it, by a person's shoulders.
    constexpr float kApart = 0.65f;
    const auto near = [&](const Vec3& o) { return std::hypot(place.x - o.x, place.z - o.z) < kApart; };
    if (clear && !near(at) && std::none_of(usable.begin(), usable.end(), near)) usable.push_back(place);
  }
  if (usable.empty()) return point;
  const Vec3 place = usable[static_cast<size_t>(n - 1) % usable.size()];
  // Turned toward the work, no further than a person looks across to it.
  constexpr float kMostTurn = 40;
  const Vec3 work = at + ahead * kWork - place;
  const float toWork = std::remainder(glm::degrees(std::atan2(work.x, work.z)) - heading, 360.0f);
  return {place, heading + std::clamp(toWork, -kMostTurn, kMostTurn)};
}

void Jump(RigTeleporter* teleporter, Node* target, bool turning) {
  if (!teleporter || !target) {
    World::Current().log().Warning(teleporter ? "no place to teleport to" : "no teleporter to move the trainee");
    return;
  }
  teleporter->node().SetActive(true);
  const Spot spot = CrewSpot(teleporter->world(), *target, teleporter->rigNode());
  if (spot.position == target->position() && spot.heading == HeadingOf(target->rotation())) {
    const bool was = teleporter->applyRotation;
    if (turning) teleporter->applyRotation = true;
    teleporter->Teleport(Ref<Node>(target));
    teleporter->applyRotation = was;
  } else if (turning || teleporter->applyRotation) {
    teleporter->TeleportTo(spot.position, spot.heading);
  } else {
    teleporter->TeleportTo(spot.position);
  }
  teleporter->node().SetActive(false);
}

void TeleportPlayer(RigTeleporter* teleporter, Node* target) {
  Jump(teleporter, target, true);
  if (teleporter) teleporter->applyRotation = false;
}

int64_t ClipWaitMs(const AudioClip* clip, double extraSeconds) {
  const double seconds = (clip ? clip->length() : 0.0) + extraSeconds;
  return static_cast<int64_t>(std::trunc(seconds)) * 1000;
}

WaitMs PlayAudioAndWait(AudioManager* audio, const Ref<AudioClip>& clip, double extraSeconds, bool effects) {
  if (audio) effects ? audio->PlaySFXAudio(clip) : audio->PlayAudio(clip);
  return WaitMs{ClipWaitMs(clip.tryGet(), extraSeconds)};
}

WaitMs PlayAnimationAndWait(ClipPlayer* animation, const std::string& name, double extraSeconds) {
  if (!animation) return WaitMs{0};
  animation->Play(name);
  const double seconds = animation->ClipLength(name) + extraSeconds;
  return WaitMs{static_cast<int64_t>(std::trunc(seconds)) * 1000};
}

}  // namespace mw::cement

MW_REGISTER(mw::TessaroSoundData)
MW_REGISTER(mw::StepRelay)
