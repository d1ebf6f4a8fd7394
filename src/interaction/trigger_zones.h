#pragma once
// Zones of one or more trigger colliders that track which interactable items and which hands
// are inside, each collider counted, and report when an item or hand has entered (and passes
// the zone's test) and when its last collider has left. A table accepts only items lying still
// on it.
#include <string>
#include <vector>

#include "core/object_highlighter.h"
#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/ui/graphics.h"

namespace mw {

class BaseInteractable;
class HandController;
class TriggerHandler;

struct TriggerInfo {
  Ref<BaseInteractable> Item;
  Ref<HandController> Hand;
  std::vector<Ref<Collider>> Colliders;
  bool SendEntered = false;
};

struct ColliderInfo {
  Ref<Collider> Collider;
  Vec3 OriginalSize{1};
};

struct Arguments {
  TriggerHandler* TriggerHandler = nullptr;
  BaseInteractable* Item = nullptr;
  HandController* Hand = nullptr;
};

using TriggerDelegate = Event<const Arguments&>;

// Relays the trigger hooks of a child collider to the zones that listen.
// A trigger callback with the collider concerned; content may bind to it as well.
using TriggerEvent = SceneEvent<Ref<Collider>>;

class TriggerEventHandler : public Component {
  MW_TYPE(TriggerEventHandler, Component)
 public:
  TriggerEvent _triggerEnter;
  MW_FIELD(_triggerEnter)
  TriggerEvent _triggerExit;
  MW_FIELD(_triggerExit)
  TriggerEvent _triggerStay;
  MW_FIELD(_triggerStay)
  TriggerEvent& TriggerEnter() { return _triggerEnter; }
  TriggerEvent& TriggerExit() { return _triggerExit; }
  TriggerEvent& TriggerStay() { return _triggerStay; }

 protected:
  void OnTriggerEnter(Collider& c) override { _triggerEnter.Raise(Ref<Collider>(&c)); }
  void OnTriggerStay(Collider& c) override { _triggerStay.Raise(Ref<Collider>(&c)); }
  void OnTriggerLeave(Collider& c) override { _triggerExit.Raise(Ref<Collider>(&c)); }
};

class TriggerHandler : public Component {
  MW_TYPE(TriggerHandler, Component)
 public:
  Vec3 _scaleFactor{1};
  MW_FIELD(_scaleFactor)
  bool _autoFetchTriggersInChildren = false;
  MW_FIELD(_autoFetchTriggersInChildren)

  TriggerDelegate EnteredEvent;
  TriggerDelegate ExitEvent;

  // The collider entered or left one of the zone's triggers (the relays call these too).
  void OnEnterCollider(Collider* c);
  void OnExitCollider(Collider* c);

  bool HasEntered(BaseInteractable* item, HandController* hand, Collider* collider) const;
  void SendEnteredEventIfPossible(BaseInteractable* item);
  void SendEnteredEventIfPossible(HandController* hand);
  void CheckForValidTrigger(bool forceReset);
  bool ForceExitIfNotEnterable(BaseInteractable* item);
  bool ForceExitIfNotEnterable(HandController* hand);
  void ClearColliders() { _data.clear(); }
  MW_ACTION(ClearColliders)
  void ScaleColliders() { SetColliderSize(_scaleFactor); }
  MW_ACTION(ScaleColliders)
  void RestoreOriginalColliderSize() { SetColliderSize(Vec3(1)); }
  MW_ACTION(RestoreOriginalColliderSize)
  void SetColliderSize(const Vec3& multiplier);

  const std::vector<TriggerInfo>& data() const { return _data; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& c) override { OnEnterCollider(&c); }
  void OnTriggerLeave(Collider& c) override { OnExitCollider(&c); }
  virtual void OnDataCreated(const TriggerInfo&) {}
  virtual void OnDataDestroyed(const TriggerInfo&) {}
  virtual bool CheckIfEntered(const TriggerInfo&) { return true; }
  bool ForceExitIfNotEnterable(int index);

  std::vector<Ref<Collider>> _triggers;

 private:
  MW_FIELD(_triggers)
  int Find(BaseInteractable* item, HandController* hand, Collider* collider) const;
  bool TrySendEntered(int index);
  // The item (or, without one, the hand) a collider belongs to; false if neither.
  bool Owner(Collider& c, Ref<BaseInteractable>& item, Ref<HandController>& hand) const;

  std::vector<TriggerInfo> _data;
  std::vector<Ref<TriggerEventHandler>> _eventHandlers;
  std::vector<ColliderInfo> _colliderInfo;
};

// True when any zone of the group that exists has the item, hand or collider entered.
bool HasEnteredAny(const std::vector<Ref<TriggerHandler>>& zones, BaseInteractable* item, HandController* hand,
                   Collider* collider);

class TableTrigger : public TriggerHandler {
  MW_TYPE(TableTrigger, TriggerHandler)
 public:
  ObjectHighlighter* Highlighter() const { return _highlighter.tryGet(); }
  bool IgnorePhysics() const { return _ignorePhysics; }
  void StartPulse(int loops, float interval, const Color* color = nullptr);
  void StopPulse();
  MW_ACTION(StopPulse)

 protected:
  void OnCreate() override;
  void OnLateUpdate() override { CheckForValidTrigger(false); }
  bool CheckIfEntered(const TriggerInfo& info) override;

 private:
  Ref<ObjectHighlighter> _highlighter;
  MW_FIELD(_highlighter)
  bool _ignorePhysics = false;
  MW_FIELD(_ignorePhysics)
  std::vector<Ref<Renderer>> _renderers;
};

// Writes the table's events into a label.
class TableTriggerExampleScene : public Component {
  MW_TYPE(TableTriggerExampleScene, Component)
 public:
  Ref<UiText> DebugText;
  MW_FIELD(DebugText)
  Ref<TableTrigger> tableTrigger;
  MW_FIELD(tableTrigger)

 protected:
  void OnStart() override;
};

}  // namespace mw
