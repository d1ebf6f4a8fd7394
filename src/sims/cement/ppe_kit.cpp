/*
 * Runs the putting on of protective gear and a separate hazard checklist. The manager gathers the
 * items from the container once, on creation, and while enabled listens to the static event that
 * an item raises when it is let go of. Each such event shortens its list, and an empty list raises
 * the event that ends the check. The tick box and the checklist share no state with the manager;
 * their methods have to be called from elsewhere.
 */
#include "sims/cement/ppe_kit.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace mw {

// The numbers double as row indexes in PPECheckHandler::SetToggleActive, so they must follow the
// order of the checklist's rows.
MW_ENUM_NAMES(HazardToggle, {"Dust", 0}, {"ConveyorWithoutMachineGuard", 1}, {"FallAdjacentToPacker", 2},
              {"UnsafestackedBags", 3}, {"BagJammingOnConveyor", 4})

// ---- PPEKitWearer ----

void PPEKitWearer::OnStart() {
  if (auto* r = node().GetComponent<Renderer>())
    if (Material* m = r->material()) {
      m->EnableKeyword("_EmissionIntensity");
      m->SetFloat("_EmissionIntensity", 0.07f);
    }
}

void PPEKitWearer::OnPPEUngrabbed() {
  // Raised before the item is hidden, so the event goes out while its node is still active.
  OnPPEObjectDisabled().Raise(Ref<Node>(&node()));
  node().SetActive(false);
}

void PPEKitWearer::StartPulsing() { blinker_.Start(Blink()); }
void PPEKitWearer::StopPulsing() { blinker_.Stop(); }

// Endless loop: 2 s of pulsing, then the shared pause. With the default of 15 s, a pulse begins
// every 17 s.
Routine PPEKitWearer::Blink() {
  for (;;) {
    if (ObjectHighlighter* h = Highlighter.tryGet()) h->StartPulse(-1, 1);
    co_await WaitSeconds(2);
    if (ObjectHighlighter* h = Highlighter.tryGet()) h->StopPulse();
    co_await WaitSeconds(_delayBetweenPulses);
  }
}

// ---- PPEKitManager ----

void PPEKitManager::OnCreate() {
  Node* container = _objectsContainer.tryGet();
  if (!container) return world().log().Warning("PPE kit '" + node().name() + "' has no container");
  for (Node* slot : container->children()) {
    Node* holder = slot->childCount() > 0 ? slot->child(0) : nullptr;
    Node* item = holder && holder->childCount() > 0 ? holder->child(0) : nullptr;
    PPEKitWearer* wearer = item ? item->GetComponent<PPEKitWearer>() : nullptr;
    if (!wearer) {
      // A slot without an item cannot be put on; counting it would hold the check forever.
      world().log().Warning("PPE kit slot '" + slot->name() + "' holds no item");
      continue;
    }
    Kit_Wearer.emplace_back(wearer);
    PPEObjects.emplace_back(item);
  }
  ObjectCount = static_cast<int32_t>(PPEObjects.size());
}

void PPEKitManager::OnEnable() { PPEKitWearer::OnPPEObjectDisabled().Add(this, &PPEKitManager::ItemPutOn); }
void PPEKitManager::OnDisable() { PPEKitWearer::OnPPEObjectDisabled().Remove(this, &PPEKitManager::ItemPutOn); }

// The count is taken from the list's size rather than decremented, so an item reported twice
// counts once: with three items, two reports of the same one leave 2, not 1.
void PPEKitManager::ItemPutOn(Ref<Node> item) {
  PPEObjects.remove(item);
  ObjectCount = static_cast<int32_t>(PPEObjects.size());
  if (ObjectCount == 0) OnPPEObjectsRemoved().Raise();
}

void PPEKitManager::StartDelay() { BlinkUntilWorn(); }

Routine PPEKitManager::BlinkUntilWorn() {
  for (const Ref<PPEKitWearer>& w : Kit_Wearer)
    if (PPEKitWearer* p = w.tryGet()) p->StartPulsing();
  while (ObjectCount != 0) co_await WaitSeconds(_delayValue);
}

// ---- PPEToggler ----

void PPEToggler::OnCreate() { checkMark = Ref<UiToggle>(node().GetComponent<UiToggle>()); }

void PPEToggler::OnPPEUngrabbed() {
  if (UiToggle* t = checkMark.tryGet()) t->SetIsOn(true);
}

// ---- PPECheckHandler ----

void PPECheckHandler::OnCreate() {
  // Every row adds an entry, which keeps entry i matched to child i.
  if (Node* rows = CheckpointsObj.tryGet())
    for (Node* row : rows->children()) toggles.emplace_back(row->GetComponentInChildren<UiToggle>(true));
}

// Moves the parent of this node, and does nothing without a parent or a location.
void PPECheckHandler::SpawnHazardList(Ref<Node> location) {
  Node* parent = node().parent();
  if (!parent || !location) return;
  parent->SetPositionAndRotation(location->position(), location->rotation());
}

// A hazard beyond the last row is ignored: BagJammingOnConveyor is 4, so it needs at least five
// rows.
void PPECheckHandler::SetToggleActive(HazardToggle hazard) {
  const auto i = static_cast<size_t>(hazard);
  if (i < toggles.size())
    if (UiToggle* t = toggles[i].tryGet()) t->SetIsOn(true);
}

void PPECheckHandler::TurnOffAllToggles() {
  for (auto& t : toggles)
    if (UiToggle* u = t.tryGet()) u->SetUsable(false);
}

void PPECheckHandler::TurnOnAllToggles() {
  for (auto& t : toggles)
    if (UiToggle* u = t.tryGet()) u->SetUsable(true);
}

// An entry without a tick box makes the result false, while a list with no rows gives true.
bool PPECheckHandler::AreAllHazardsChecked() const {
  return std::all_of(toggles.begin(), toggles.end(), [](const Ref<UiToggle>& t) {
    const UiToggle* u = t.tryGet();
    return u && u->isOn;
  });
}

}  // namespace mw

MW_REGISTER(mw::PPEKitWearer)
MW_REGISTER(mw::PPEKitManager)
MW_REGISTER(mw::PPEToggler)
MW_REGISTER(mw::PPECheckHandler)
MW_REGISTER(mw::PPECheckerHandler)
