#include "interaction/player_spawner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/net/net_client.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/locomotion.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/toolkit/teleporter.h"
#include "engine/xr/input.h"
#include "interaction/hands.h"
#include "interaction/player_rig.h"
#include "multiplayer/interaction_sync.h"
#include "multiplayer/shared_object_view.h"
#include "session/main_menu_manager.h"
#include "session/network_manager.h"
#include "session/platform.h"

namespace mw {

namespace {

WorldLocal<PlayerSpawner*> gSpawner;

std::pair<std::string, std::string> Split(const std::string& t) {
  const size_t hash = t.find('#');
  return {t.substr(0, hash), t.substr(hash + 1)};
}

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
  // Places about the point, metres to its right and ahead of it: beside it, behind, and last, where
  // the point stands with its back to a wall, out ahead to the sides.
  static constexpr std::array<Vec2, 18> kPlaces{{{0.8f, 0},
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
                                                 {0, -2.1f},
                                                 {1.2f, 0.6f},
                                                 {-1.2f, 0.6f},
                                                 {0.8f, 1.0f},
                                                 {-0.8f, 1.0f}}};
  constexpr float kWork = 1.5f;   // metres ahead of the point: where the work is looked for
  constexpr float kBody = 0.25f;  // a person's half width, kept from walls
  const Quat turn = AngleAxis(heading, Vec3(0, 1, 0));
  const Vec3 right = turn * Vec3(1, 0, 0), ahead = turn * Vec3(0, 0, 1);
  const Vec3 at = target.position();
  const float floor = FloorUnder(*physics, rig, at).value_or(at.y);
  std::vector<Vec3> usable;
  // The point's own places, where it names them.
  for (const Node* c : target.children())
    if (c->GetComponent<CrewPlace>()) usable.push_back(c->position());
  for (const Vec2& p : usable.empty() ? std::span<const Vec2>(kPlaces) : std::span<const Vec2>()) {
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

PlayerSpawner* PlayerSpawner::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gSpawner.In(*w) : nullptr;
}

Node* PlayerSpawner::MakeLocal() {
  const auto [file, name] = Split(kRigTemplate);
  const std::pair<Vec3, Quat> at{node().position(), node().rotation()};
  return SceneLoader().MakeTemplate(world(), file, name, nullptr, &at).tryGet();
}

void PlayerSpawner::OnCreate() {
  gSpawner.In(world()) = this;
  // The device's own rig, kept from the menu, is the one the head and hands move: a sim's scene
  // starts with it here, alone or in a session, not where the last scene's steps had taken it.
  XR_Rig* kept = XR_Rig::instance().tryGet();
  if (kept) {
    kept->node().SetPosition(node().position());
    kept->node().SetRotation(node().rotation());
  }
  MainMenuManager* menu = MainMenuManager::Instance();
  Platform* platform = Platform::Instance();
  if (menu && menu->playerRigPrefab.valid()) {
    // A rig kept from an earlier scene.
    localPlayer = menu->playerRigPrefab;
    if (auto* rig = localPlayer->GetComponent<PlayerRig>())
      if (RayPointer* p = rig->RightStraightPointer.tryGet()) p->node().SetActive(false);
    return;
  }
  if (!platform) {
    localPlayer = Ref<Node>(MakeLocal());
    return;
  }
  if (platform->multiplayerEnabled) {
    NetworkManager* rooms = NetworkManager::Instance();
    const bool connected = rooms && rooms->inRoom();
    world().log().Error(connected ? "True" : "False");
    if (connected) Spawn();
    return;
  }
  world().log().Error("Multiplayer is not enabled in platorm!!");
  // The device's own rig, kept from the menu, is the one the head and hands move: it comes here.
  if (kept) {
    localPlayer = Ref<Node>(&kept->node());
  } else {
    localPlayer = Ref<Node>(MakeLocal());
  }
  if (Node* rig = localPlayer.tryGet())
    if (auto* r = rig->GetComponent<PlayerRig>())
      if (PlayerBody* body = r->playerBody.tryGet()) {
        body->node().SetActive(false);
        world().log().Info(body->node().name());
      }
}

void PlayerSpawner::OnDestroy() {
  PlayerSpawner*& slot = gSpawner.In(world());
  if (slot == this) slot = nullptr;
}

void PlayerSpawner::Spawn() {
  world().log().Info("Player Spawned");
  Node* rig = world().Get<NetClient>().Instantiate(kRigTemplate, node().position(), node().rotation());
  localPlayer = Ref<Node>(rig);
  if (!rig) return;
  if (XR_Rig::instance().tryGet()) {
    // The device's own rig, kept from the menu, takes the input and does the work; this one
    // only shows the others where this participant's head and hands are (it follows the own
    // rig's teleports). Its hands grab nothing, nothing collides with it, and the screen shows
    // the own rig's eye, not its.
    for (Interactor* i : rig->GetComponentsInChildren<Interactor>(true)) i->SetEnabled(false);
    for (Camera* c : rig->GetComponentsInChildren<Camera>(true)) c->SetEnabled(false);
    for (Collider* c : rig->GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    for (AxisLocomotion* l : rig->GetComponentsInChildren<AxisLocomotion>(true)) l->SetEnabled(false);
    for (RayPointer* p : rig->GetComponentsInChildren<RayPointer>(true)) p->SetEnabled(false);
    for (PlayerBody* b : rig->GetComponentsInChildren<PlayerBody>(true)) b->node().SetActive(false);
  } else if (auto* r = rig->GetComponent<PlayerRig>()) {
    if (PlayerBody* body = r->playerBody.tryGet()) body->node().SetActive(true);
  }
  if (MainMenuManager* menu = MainMenuManager::Instance()) menu->playerRigPrefab = localPlayer;
  SharedRig& rigs = world().Get<SharedRig>();
  rigs.copy = localPlayer;
  rigs.own = XR_Rig::instance().valid() ? Ref<Node>(&XR_Rig::instance()->node()) : localPlayer;
}

void PlayerSpawner::OnLateUpdate() {
  XR_Rig* own = XR_Rig::instance().tryGet();
  Node* shown = localPlayer.tryGet();
  if (!own || !shown || shown == &own->node()) return;
  if (shown->position() != own->node().position() || shown->rotation() != own->node().rotation())
    shown->SetPositionAndRotation(own->node().position(), own->node().rotation());
}

// ---- MyPlayerActivator ----

void MyPlayerActivator::OnCreate() {
  auto* view = GetComponent<SharedObjectView>();
  if (!view) return;
  Platform* platform = Platform::Instance();
  NetClient& net = world().Get<NetClient>();
  // A copy made for another participant learns its owner only after its creation: it turns
  // inert then.
  view->OwnerChangedEvent.Add(this, [this, view] {
    if (!remote_ && world().Get<NetClient>().connected() && !view->isMine()) {
      remote_ = true;
      MakeInert();
    }
  });
  if (!platform) {
    net.StartOffline();
    ActivateAll();
    return;
  }
  if (platform->multiplayerEnabled) {
    if (!net.connected()) return;
    // A networked copy is made before the room's ids are given to its views: whose it is is
    // known only then, and the owner's change above settles it. A view that never gets an id
    // belongs to a rig of this device's own scene.
    if (view->netId() == 0) return;
    if (!view->isMine()) {
      remote_ = true;
      MakeInert();
      return;
    }
  }
  ActivateAll();
}

void MyPlayerActivator::ActivateAll() {
  for (Ref<Node>* n : {&CameraProcessor, &InputSystem, &Input, &Locomotors, &Pointers, &LeftInteractorInternal,
                       &RightInteractorInternal})
    if (Node* o = n->tryGet()) o->SetActive(true);
}

void MyPlayerActivator::MakeInert() {
  // Another participant's rig: it moves as that device streams it, takes no input of this
  // device's, and nothing here collides with it. Its body neither walks nor falls here: the
  // streamed head is put where that participant stands, and a body that followed it would carry
  // the whole copy, head and worker, off that spot every frame.
  for (Collider* c : node().GetComponentsInChildren<Collider>(true))
    if (c->enabled()) c->SetEnabled(false);
  for (PlayerBody* b : node().GetComponentsInChildren<PlayerBody>(true)) b->SetEnabled(false);
  for (TrackedPose* t : node().GetComponentsInChildren<TrackedPose>(true)) t->SetEnabled(false);
  for (Interactor* i : node().GetComponentsInChildren<Interactor>(true)) i->SetEnabled(false);
  for (AxisLocomotion* l : node().GetComponentsInChildren<AxisLocomotion>(true)) l->SetEnabled(false);
  for (RayPointer* p : node().GetComponentsInChildren<RayPointer>(true)) p->SetEnabled(false);
  for (Camera* c : node().GetComponentsInChildren<Camera>(true)) c->SetEnabled(false);
  for (HandController* h : node().GetComponentsInChildren<HandController>(true)) h->MakeInert();
}

}  // namespace mw

MW_REGISTER(mw::CrewPlace)
MW_REGISTER(mw::PlayerSpawner)
MW_REGISTER(mw::MyPlayerActivator)
