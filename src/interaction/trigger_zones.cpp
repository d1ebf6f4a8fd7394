/*
 * Tracks which items and hands are inside a zone and announces each owner once, however many of
 * its colliders touch. Contacts on child colliders arrive through relay components, and
 * OnEnterCollider and OnExitCollider keep one record per owner in _data. Being inside is not yet
 * having entered: CheckIfEntered must agree before EnteredEvent is raised, and SendEntered
 * remembers that it was, so ExitEvent can match it. An owner refused at first stays recorded and
 * can be tried again later. TableTrigger uses this to accept only items that have been put down
 * and lie still.
 */
#include "interaction/trigger_zones.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "interaction/base_interactable.h"
#include "interaction/hands.h"

namespace mw {

namespace {
// Packs the dimensions by shape: a box uses all three, a sphere has its radius in x, a capsule its
// radius in x and height in y. SetColliderSize reads them back in the same layout.
Vec3 SizeOf(Collider& c) {
  if (auto* b = dynamic_cast<CollisionBox*>(&c)) return b->size;
  if (auto* s = dynamic_cast<CollisionSphere*>(&c)) return Vec3(s->radius, 1, 1);
  if (auto* k = dynamic_cast<CollisionCapsule*>(&c)) return Vec3(k->radius, k->height, 1);
  return Vec3(1);
}
}  // namespace

// Adds the triggers it finds to those already listed, without duplicates, then connects each one.
void TriggerHandler::OnCreate() {
  auto add = [&](Collider* c) {
    if (!c || !c->isTrigger) return;
    if (std::find(_triggers.begin(), _triggers.end(), Ref<Collider>(c)) == _triggers.end())
      _triggers.push_back(Ref<Collider>(c));
  };
  if (_autoFetchTriggersInChildren)
    for (Collider* c : node().GetComponentsInChildren<Collider>(true)) add(c);
  else
    add(GetComponent<Collider>());
  for (auto& ref : _triggers) {
    Collider* c = ref.tryGet();
    if (!c) continue;
    if (&c->node() != &node()) {
      auto* relay = c->node().GetComponent<TriggerEventHandler>();
      if (!relay) relay = c->node().AddComponent<TriggerEventHandler>();
      Ref<TriggerEventHandler> r(relay);
      // One relay serves a whole node, so a child with two trigger colliders is subscribed only
      // once.
      if (std::find(_eventHandlers.begin(), _eventHandlers.end(), r) != _eventHandlers.end()) continue;
      static const char kEnter = 0, kExit = 0;
      relay->TriggerEnter().Add(this, [this](Ref<Collider> o) { OnEnterCollider(o.tryGet()); }, &kEnter);
      relay->TriggerExit().Add(this, [this](Ref<Collider> o) { OnExitCollider(o.tryGet()); }, &kExit);
      _eventHandlers.push_back(r);
    }
    // Needed for colliders that were already in the list, since those did not pass the isTrigger
    // test in add.
    c->SetTrigger(true);
    _colliderInfo.push_back({ref, SizeOf(*c)});
  }
}

void TriggerHandler::OnDestroy() {
  // The relays sit on other nodes and may live longer than this handler, whose pointer their
  // callbacks hold.
  for (auto& r : _eventHandlers)
    if (TriggerEventHandler* h = r.tryGet()) {
      h->TriggerEnter().RemoveAll(this);
      h->TriggerExit().RemoveAll(this);
    }
  _eventHandlers.clear();
}

// Fills either item or hand, with the item tried first. An item's own trigger colliders are
// refused, so a zone attached to an item does not count as the item; a hand is accepted with
// either kind of collider.
bool TriggerHandler::Owner(Collider& c, Ref<BaseInteractable>& item, Ref<HandController>& hand) const {
  if (auto* it = c.node().GetComponentInParent<BaseInteractable>()) {
    if (c.isTrigger) return false;
    item = Ref<BaseInteractable>(it);
    return true;
  }
  if (auto* h = c.node().GetComponentInParent<HandController>()) {
    hand = Ref<HandController>(h);
    return true;
  }
  return false;
}

// Returns the first matching record or -1, which the callers taking an index reject. The collider
// is only an additional way to match: without an item or a hand the answer is -1 even if that
// collider is recorded.
int TriggerHandler::Find(BaseInteractable* item, HandController* hand, Collider* collider) const {
  if (!item && !hand) return -1;
  for (size_t i = 0; i < _data.size(); ++i) {
    const TriggerInfo& r = _data[i];
    if (item && r.Item == item) return static_cast<int>(i);
    if (hand && r.Hand == hand) return static_cast<int>(i);
    if (collider && std::find(r.Colliders.begin(), r.Colliders.end(), Ref<Collider>(collider)) != r.Colliders.end())
      return static_cast<int>(i);
  }
  return -1;
}

void TriggerHandler::OnEnterCollider(Collider* c) {
  if (!enabled() || !c) return;
  Ref<BaseInteractable> item;
  Ref<HandController> hand;
  if (!Owner(*c, item, hand)) return;
  int i = Find(item.raw(), hand.raw(), nullptr);
  if (i >= 0) {
    // A further collider of a known owner only joins its list. A hand touching with three
    // colliders gives one record and at most one EnteredEvent from these contacts.
    auto& list = _data[i].Colliders;
    if (std::find(list.begin(), list.end(), Ref<Collider>(c)) == list.end()) list.push_back(Ref<Collider>(c));
    return;
  }
  _data.push_back({item, hand, {Ref<Collider>(c)}, false});
  OnDataCreated(_data.back());
  TrySendEntered(static_cast<int>(_data.size()) - 1);
}

void TriggerHandler::OnExitCollider(Collider* c) {
  // Unlike entering, leaving is also handled while the component is disabled, so no record of a
  // departed owner stays behind.
  if (!c) return;
  Ref<BaseInteractable> item;
  Ref<HandController> hand;
  if (!Owner(*c, item, hand)) return;
  int i = Find(item.raw(), hand.raw(), nullptr);
  if (i < 0) return;
  auto& list = _data[i].Colliders;
  std::erase(list, Ref<Collider>(c));
  // The owner stays inside while another of its colliders is alive and active. Destroyed or
  // disabled ones do not hold it, even if they are still listed.
  for (auto& other : list)
    if (Collider* o = other.tryGet(); o && o->isActiveAndEnabled()) return;
  // Copied because erase invalidates the element. The record is gone before the hook and the event
  // run, so a listener that asks HasEntered finds this owner already out.
  TriggerInfo gone = _data[i];
  _data.erase(_data.begin() + i);
  OnDataDestroyed(gone);
  if (gone.SendEntered) ExitEvent.Raise(Arguments{this, gone.Item.tryGet(), gone.Hand.tryGet()});
}

bool TriggerHandler::TrySendEntered(int i) {
  if (i < 0 || i >= static_cast<int>(_data.size())) return false;
  TriggerInfo& r = _data[i];
  if (r.SendEntered || (r.Item.empty() && r.Hand.empty())) return false;
  if (!CheckIfEntered(r)) return false;
  // Set before the event, so a listener that calls back in cannot announce the same owner twice.
  // The record is not used after the raise either, because a listener may change _data.
  r.SendEntered = true;
  Arguments a{this, r.Item.tryGet(), r.Hand.tryGet()};
  EnteredEvent.Raise(a);
  return true;
}

// True only after the entry was announced; an owner that is inside but was refused by
// CheckIfEntered gives false.
bool TriggerHandler::HasEntered(BaseInteractable* item, HandController* hand, Collider* collider) const {
  int i = Find(item, hand, collider);
  return i >= 0 && _data[i].SendEntered;
}

// Retries an owner that is already inside, for example an item let go of after it was carried in.
// An unknown or null item does nothing.
void TriggerHandler::SendEnteredEventIfPossible(BaseInteractable* item) {
  TrySendEntered(Find(item, nullptr, nullptr));
}
void TriggerHandler::SendEnteredEventIfPossible(HandController* hand) { TrySendEntered(Find(nullptr, hand, nullptr)); }

// Announces at most one owner per call and stops there. With forceReset, an owner announced before
// can be announced again with no ExitEvent in between.
void TriggerHandler::CheckForValidTrigger(bool forceReset) {
  for (size_t i = 0; i < _data.size(); ++i) {
    if (forceReset) _data[i].SendEntered = false;
    if (TrySendEntered(static_cast<int>(i))) return;
  }
}

bool TriggerHandler::ForceExitIfNotEnterable(int i) {
  if (i < 0 || i >= static_cast<int>(_data.size())) return false;
  TriggerInfo& r = _data[i];
  if (!r.SendEntered || CheckIfEntered(r)) return false;
  // The record itself stays, so the owner can enter again later without leaving the zone first.
  r.SendEntered = false;
  ExitEvent.Raise(Arguments{this, r.Item.tryGet(), r.Hand.tryGet()});
  return true;
}
bool TriggerHandler::ForceExitIfNotEnterable(BaseInteractable* item) {
  return ForceExitIfNotEnterable(Find(item, nullptr, nullptr));
}
bool TriggerHandler::ForceExitIfNotEnterable(HandController* hand) {
  return ForceExitIfNotEnterable(Find(nullptr, hand, nullptr));
}

// Scales from the size recorded in OnCreate and not from the current one, so calls do not build
// up: passing 2 twice leaves a sphere of radius 0.5 at 1.0. Spheres follow x only, capsules x and
// y.
void TriggerHandler::SetColliderSize(const Vec3& m) {
  for (auto& info : _colliderInfo) {
    Collider* c = info.Collider.tryGet();
    if (!c) continue;
    const Vec3& o = info.OriginalSize;
    if (auto* b = dynamic_cast<CollisionBox*>(c))
      b->SetSize(m * o);
    else if (auto* s = dynamic_cast<CollisionSphere*>(c))
      s->SetRadius(m.x * o.x);
    else if (auto* k = dynamic_cast<CollisionCapsule*>(c)) {
      k->SetRadius(m.x * o.x);
      k->SetHeight(m.y * o.y);
    }
  }
}

bool HasEnteredAny(const std::vector<Ref<TriggerHandler>>& zones, BaseInteractable* item, HandController* hand,
                   Collider* collider) {
  for (auto& z : zones)
    if (TriggerHandler* t = z.tryGet(); t && t->HasEntered(item, hand, collider)) return true;
  return false;
}

// ---- TableTrigger ----

void TableTrigger::OnCreate() {
  // Runs first so that the triggers are connected; the renderers are then collected and hidden,
  // and StopPulse hides them again later.
  TriggerHandler::OnCreate();
  for (Renderer* r : node().GetComponentsInChildren<Renderer>(true)) {
    _renderers.push_back(Ref<Renderer>(r));
    r->SetEnabled(false);
  }
}

// Refuses hands, held items and items still moving. An item often arrives in a hand, so the first
// check tends to fail and the entry depends on a later retry. Without an Interactable or a body
// there is nothing to wait for, and the item is accepted at once.
bool TableTrigger::CheckIfEntered(const TriggerInfo& info) {
  if (!info.Hand.empty()) return false;
  BaseInteractable* item = info.Item.tryGet();
  Interactable* it = item ? item->interactableObj.tryGet() : nullptr;
  if (!it) return true;
  if (it->isGrabbed()) return false;
  Body* b = it->body();
  if (!b || _ignorePhysics) return true;
  // The limit applies to linear and angular velocity separately. A velocity of (0.03, 0.03, 0) has
  // length 0.042 and counts as still; (0.04, 0.04, 0) has 0.057 and does not. A vector that is NaN
  // throughout counts as still.
  auto tooFast = [](const Vec3& v) {
    if (std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z)) return false;
    return glm::length(v) > 0.05f;
  };
  return !tooFast(b->velocity()) && !tooFast(b->angularVelocity());
}

void TableTrigger::StartPulse(int loops, float interval, const Color* color) {
  if (ObjectHighlighter* h = _highlighter.tryGet()) h->StartPulse(loops, interval, color);
}

void TableTrigger::StopPulse() {
  _highlighter->StopPulse();
  for (auto& r : _renderers)
    if (Renderer* x = r.tryGet()) x->SetEnabled(false);
}

void TableTriggerExampleScene::OnStart() {
  static const char kIn = 0, kOut = 0;
  // Captured by value in both handlers below, because this local is gone once OnStart returns.
  auto write = [this](const std::string& line) {
    if (UiText* t = DebugText.tryGet()) t->SetText(t->text + line);
  };
  tableTrigger->EnteredEvent.Add(
      this, [write](const Arguments& a) { write("\n Item Entered is: " + (a.Item ? a.Item->node().name() : "")); },
      &kIn);
  tableTrigger->ExitEvent.Add(
      this, [write](const Arguments& a) { write("\n Item Exited is: " + (a.Item ? a.Item->node().name() : "")); },
      &kOut);
}

}  // namespace mw

MW_REGISTER(mw::TriggerEventHandler)
MW_REGISTER(mw::TriggerHandler)
MW_REGISTER(mw::TableTrigger)
MW_REGISTER(mw::TableTriggerExampleScene)
