/*
 * Refills an item after it is grabbed, places a limited number of copies, passes trigger contacts
 * on, tests gaze and logs snaps. The spawner runs as a loop: SetUp subscribes to the current
 * item's Grabbed event, OnItemGrabbed counts the grab and starts SpawnLater, which waits, stores a
 * fresh copy in levelItem and calls SetUp again. The other components each answer an event or a
 * frame on their own.
 */
#include "interaction/props.h"

#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"

namespace mw {

// ---- ItemSpawner ----

void ItemSpawner::SetUp() {
  Node* item = levelItem.tryGet();
  // With no item, or no Interactable on it, this stays empty, nothing is subscribed and the spawn
  // loop ends here.
  interactable = Ref<Interactable>(item ? item->GetComponentInChildren<Interactable>() : nullptr);
  if (Interactable* it = interactable.tryGet()) {
    static const char kGrab = 0;
    it->Grabbed.Add(this, [this](Ref<Interactor>) { OnItemGrabbed(); }, &kGrab);
  }
  world().log().Info("New Item is setup");
}

void ItemSpawner::OnItemGrabbed() {
  if (currentItems > maxItems) return;
  ++currentItems;
  static const char kGrab = 0;
  if (Interactable* it = interactable.tryGet()) it->Grabbed.Remove(this, &kGrab);
  world().log().Info("Grabbed Item, removed traces, making a new one");
  SpawnLater();
}

Routine ItemSpawner::SpawnLater() {
  co_await WaitSeconds(spawnWaitTime);
  levelItem = Ref<Node>(MakeCopy(world(), Item, spawnPoint.tryGet()));
  SetUp();
}

// ---- InstantiateGameObj ----

void InstantiateGameObj::ObjOnGrabbed() {
  int& n = count();
  // The count is common to all copiers, so the limit is too: grabs at 0 and 1 make a copy, and
  // from 2 on they do nothing.
  if (n > 1) return;
  world().log().Info(fmt::format("{}", n));
  const std::pair<Vec3, Quat> at{Vec3(3, 1, -7), Quat(1, 0, 0, 0)};
  SceneLoader().MakeTemplate(world(), item.file, item.name, nullptr, &at);
  ++n;
}

// ---- CustomBoxCollider ----

void CustomBoxCollider::OnTriggerEnter(Collider& c) {
  ColliderEntered().Raise(c);
  TriggerEntered.Raise();
}

// ---- LookingAtTheCorretObj ----

void LookingAtTheCorretObj::LookingAtCorrectObj() {
  dirToTarget = glm::normalize(taget->position() - Headset->position());
  Dot = glm::dot(Headset->forward(), dirToTarget);
  // 0.707 is about the cosine of 45 degrees. A target 30 degrees off the view axis gives 0.87 and
  // passes; one at 60 degrees gives 0.5 and fails.
  front = Dot > 0.707f;
}

void LookingAtTheCorretObj::OnUpdate() {
  LookingAtCorrectObj();
  if (front) world().log().Info("Taget Hit");
}

// ---- snap-zone test aids ----

void snapObj::Onsnap(Ref<SnapZone> zone) {
  Node* n = zone->snappedObject();
  world().log().Info(n ? n->name() : "");
}

void SnapZoneTest::OnStart() {
  static const char kSnap = 0;
  snapZone->Snapped.Add(this, [this](Ref<Node> n) { world().log().Info(n.valid() ? n->name() : ""); }, &kSnap);
}

}  // namespace mw

MW_REGISTER(mw::ItemSpawner)
MW_REGISTER(mw::InstantiateGameObj)
MW_REGISTER(mw::CustomBoxCollider)
MW_REGISTER(mw::LookingAtTheCorretObj)
MW_REGISTER(mw::Motherboard)
MW_REGISTER(mw::snapObj)
MW_REGISTER(mw::SnapZoneTest)
