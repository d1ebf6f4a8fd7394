#include "interaction/player_spawner.h"

#include "engine/content/scene_loader.h"
#include "engine/net/net_client.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/locomotion.h"
#include "engine/toolkit/ray_pointer.h"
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

}  // namespace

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

MW_REGISTER(mw::PlayerSpawner)
MW_REGISTER(mw::MyPlayerActivator)
