#pragma once
// Devices of one session in one process over the simulated network, each with the same shared
// objects: a part with its grab mirroring and ownership transfer, a zone for it, a turning handle,
// a pointer, a blend-shape prop, and one hand per participant (a device's own hand is the one it
// moves; the others are its copies of the other participants' hands).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/link.h"
#include "engine/net/net_client.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/drive.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/toolkit/snap_zone.h"
#include "multiplayer/drive_pointer_sync.h"
#include "multiplayer/interaction_sync.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw::test {

inline constexpr int kPart = 10, kZone = 20, kHandle = 30, kPointer = 40, kTarget = 41, kProp = 50;
inline int HandId(int device) { return 100 + device; }
inline const Vec3 kAway{0, -50, 0};

inline SharedObjectView* Share(World& w, Node* n, int id) {
  auto* v = n->AddComponent<SharedObjectView>();
  v->viewId = id;
  w.Get<NetClient>().Register(v);
  return v;
}

struct Device {
  World w;
  NetClient& net;
  int index;
  Platform* platform = nullptr;
  Interactable* part = nullptr;
  InteractableEventSync* grabSync = nullptr;
  OwnerShipTransfer* transfer = nullptr;
  SnapZone* zone = nullptr;
  SnapZoneSync* zoneSync = nullptr;
  RotaryDrive* handle = nullptr;
  RotaryDriveSync* handleSync = nullptr;
  RayPointer* pointer = nullptr;
  PointerEventSync* pointerSync = nullptr;
  std::vector<Interactor*> hands;  // by device index

  Device(std::string name, int i, int devices) : w(WorldOptions{.device = name}), net(w.Get<NetClient>()), index(i) {
    World::Scope scope(w);
    platform = w.CreateNode("Session")->AddComponent<Platform>();
    platform->multiplayerEnabled = true;
    platform->userName = name;
    for (int d = 0; d < devices; ++d) {
      Node* h = w.CreateNode("Hand" + std::to_string(d));
      h->SetPosition(kAway + Vec3(d, 0, 0));
      Share(w, h, HandId(d));
      hands.push_back(h->AddComponent<Interactor>());
    }
    Node* p = w.CreateNode("Part");
    p->SetPosition({0, 1, 0});
    Share(w, p, kPart);
    p->AddComponent<CollisionBox>()->SetSize({0.1f, 0.1f, 0.1f});
    part = p->AddComponent<Interactable>();
    grabSync = p->AddComponent<InteractableEventSync>();
    transfer = p->AddComponent<OwnerShipTransfer>();
    Node* z = w.CreateNode("Zone");
    z->SetPosition({1, 1, 0});
    Share(w, z, kZone);
    zone = z->AddComponent<SnapZone>();
    zone->part = part;
    zone->glideSeconds = 0;
    zoneSync = z->AddComponent<SnapZoneSync>();
    Node* hd = w.CreateNode("Handle");
    hd->SetPosition({-1, 1, 0});
    Share(w, hd, kHandle);
    handle = hd->AddComponent<RotaryDrive>();
    handleSync = hd->AddComponent<RotaryDriveSync>();
    Node* target = w.CreateNode("Target");
    Share(w, target, kTarget);
    Node* ptr = w.CreateNode("Pointer");
    Share(w, ptr, kPointer);
    pointer = ptr->AddComponent<RayPointer>();
    pointerSync = ptr->AddComponent<PointerEventSync>();
    w.Tick(0.02);
  }
  Interactor& hand() const { return *hands[index]; }
  void Touch() { hand().node().SetPosition(part->node().position()); }
  void Untouch() { hand().node().SetPosition(kAway + Vec3(index, 0, 0)); }
  void Grab() {
    World::Scope scope(w);
    hand().Grab(*part);
  }
  void LetGo() {
    World::Scope scope(w);
    hand().ForceRelease();
  }
};

// A trainer's room with its trainees joined, everyone's scene ready.
struct Session {
  net::SimNetwork network;
  std::vector<std::unique_ptr<Device>> devices;
  double t = 0;
  explicit Session(int count, net::LinkShape shape = {}) {
    for (int i = 0; i < count; ++i) Join(count, shape);
  }
  // One more device; the first creates the room. `hands`: participants it has hands for.
  Device& Join(int hands, net::LinkShape shape = {}) {
    const int i = static_cast<int>(devices.size());
    devices.push_back(std::make_unique<Device>(i == 0 ? "trainer" : "trainee" + std::to_string(i), i, hands));
    Device& d = *devices.back();
    if (i == 0) d.platform->userRole.Set(e_UserRole::trainer);
    d.net.Connect(network.Connect(shape, 1), d.platform->userName);
    d.net.LobbyJoined.Add(nullptr, [&d, i] { i == 0 ? d.net.CreateRoom("K3XR7P") : d.net.JoinRoom("K3XR7P"); });
    d.net.SceneChangeRequested.Add(nullptr, [&d](const std::string&) { d.net.SceneReady(); });
    Seconds(0.5);
    return d;
  }
  ~Session() {
    for (auto& d : devices)
      for (auto& l : d->w.log().lines())
        EXPECT_EQ(l.text.find("script failure"), std::string::npos) << d->platform->userName << ": " << l.text;
    devices.clear();
  }
  Device& operator[](int i) { return *devices[i]; }
  void Step(double dt = 0.02) {
    t += dt;
    network.Run(static_cast<int64_t>(t * 1e6));
    for (auto& d : devices) d->w.Tick(dt);
    network.Run(static_cast<int64_t>(t * 1e6));
  }
  void Seconds(double s) {
    for (double end = t + s; t < end - 1e-9;) Step();
  }
  // The hand reaches into the part and closes on it.
  void Take(Device& d) {
    d.Touch();
    Step();
    d.Grab();
  }
};

}  // namespace mw::test
