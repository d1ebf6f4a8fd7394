#pragma once
// Devices of one room in one process, behind the simulated network; every world and the network
// advance together by the same step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/net/link.h"
#include "engine/net/net_client.h"
#include "engine/net/remote_call.h"
#include "engine/net/voice.h"
#include "engine/scene/node.h"
#include "multiplayer/shared_object_view.h"

namespace mw::test {

// A receiver for each kind of sender check, noting what reached it.
class Probe : public Component {
  MW_TYPE(Probe, Component)
 public:
  std::vector<std::string> heard;
  void Ping() { heard.push_back("Ping"); }
  MW_REMOTE(Ping)
  void SetIndex(int i) { heard.push_back("SetIndex " + std::to_string(i)); }
  MW_REMOTE(SetIndex)
  void SetValue(float v) { heard.push_back("SetValue " + std::to_string(v)); }
  MW_REMOTE(SetValue)
  void UpdateName(const RemoteArgs& a) {
    heard.push_back("UpdateName " + a.Text(0) + (a.Flag(1) ? " trainer " : " ") + std::to_string(a.Int(2)));
  }
  MW_REMOTE(UpdateName)
  void StartSim() { heard.push_back("StartSim"); }
  MW_REMOTE_MASTER(StartSim)
  void ShowIcon() { heard.push_back("ShowIcon"); }
  MW_REMOTE_OWNER(ShowIcon)
  void NotRemote() { heard.push_back("NotRemote"); }
  MW_ACTION(NotRemote)
};

// "Rig": a shared root with a probe, the owner's voice and a streamed head below it; anything
// else: one shared object with a probe.
inline Node* MakeTestCopy(World& w, const std::string& templ, const net::Pose& pose) {
  Node* n = w.CreateNode(templ);
  n->SetPosition({pose.position[0], pose.position[1], pose.position[2]});
  n->AddComponent<SharedObjectView>();
  n->AddComponent<Probe>();
  if (templ == "Rig") {
    n->AddComponent<AudioSource>()->spatialBlend = 1;
    n->AddComponent<VoiceOutput>();
    Node* head = w.CreateNode("Head", n);
    head->AddComponent<SharedObjectView>()->syncPose = true;
  }
  return n;
}

struct Device {
  World w;
  NetClient& net;
  std::vector<std::string> scenes;  // scene changes heard
  bool loadAtOnce = true;
  explicit Device(std::string name) : w(WorldOptions{.device = name}), net(w.Get<NetClient>()) {
    net.makeTemplate = MakeTestCopy;
    net.SceneChangeRequested.Add(nullptr, [this](const std::string& s) {
      scenes.push_back(s);
      if (loadAtOnce) net.SceneReady();
    });
  }
  // A scene object with a shared view of the given id, as every device's copy of the scene has.
  Probe& SceneObject(int id, const std::string& name = "Shared") {
    Node* n = w.CreateNode(name);
    auto* v = n->AddComponent<SharedObjectView>();
    v->viewId = id;
    net.Register(v);  // content would have given the id before creation
    return *n->AddComponent<Probe>();
  }
};

// A log line containing `part`.
inline bool LogHas(const World& w, std::string_view part) {
  for (auto& l : w.log().lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

struct SimRoom {
  net::SimNetwork network;
  std::vector<std::unique_ptr<Device>> devices;
  double t = 0;
  explicit SimRoom(net::RoomLimits limits = {}) : network(limits) {}
  ~SimRoom() { devices.clear(); }
  Device& Add(std::string name, net::LinkShape shape = {}, uint64_t address = 1) {
    devices.push_back(std::make_unique<Device>(name));
    devices.back()->net.Connect(network.Connect(shape, address), name);
    return *devices.back();
  }
  void Step(double dt = 0.02) {
    t += dt;
    network.Run(static_cast<int64_t>(t * 1e6));
    for (auto& d : devices) d->w.Tick(dt);
    network.Run(static_cast<int64_t>(t * 1e6));
  }
  void Seconds(double s) {
    for (double end = t + s; t < end - 1e-9;) Step();
  }
};

}  // namespace mw::test
