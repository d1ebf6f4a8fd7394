/*
 * Provides the building blocks that reactor steps are put together from: voice lines with matching
 * waits, reminders, highlights, grab and collider switches, tweens, teleports and longer routines.
 * The plain functions act at once, and the ones returning a wait or a Routine are for a step to
 * await. A placement round goes from ShowParts to ArmParts and then TidySnap for a snapped part.
 * The clean-up goes from CleanupShowCloth through CleanupShowDirt and CleanupDirtDone to
 * CleanupClose, and shares its dirt materials with SurfaceCleaner through a static list. Most
 * helpers accept a null object and do nothing, so a scene may leave references unset.
 */
#include "sims/reactor/common/reactor_steps.h"

#include <fmt/format.h>

#include "core/audio_manager.h"
#include "engine/animation/tween.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/locomotion.h"
#include "engine/toolkit/snap_zone.h"
#include "interaction/player_rig.h"
#include "interaction/player_spawner.h"
#include "interaction/surface_cleaner.h"
#include "session/network_manager.h"
#include "session/platform.h"

namespace mw::reactor {

namespace {
AudioManager* AudioOf(ReactorModuleSim& sim) { return sim.audioManager.tryGet(); }
}  // namespace

Tweens& TweensOf(Node& n) { return n.world().Get<Tweens>(); }

// Unset references are dropped, so the result can be shorter than the list and its indexes need
// not match.
std::vector<Node*> Objects(const std::vector<Ref<Node>>& list) {
  std::vector<Node*> out;
  for (const Ref<Node>& r : list)
    if (Node* n = r.tryGet()) out.push_back(n);
  return out;
}
std::vector<Node*> ChildrenOf(Node* n) { return n ? n->children() : std::vector<Node*>{}; }

void ShowAndPulse(ObjectHighlighter* h) {
  if (!h) return;
  h->node().SetActive(true);
  Pulse(h);
}
void ShowAndPulse(const std::vector<Ref<ObjectHighlighter>>& list) {
  for (const Ref<ObjectHighlighter>& h : list) ShowAndPulse(h.tryGet());
}
void StopAndHide(ObjectHighlighter* h) {
  if (!h) return;
  Stop(h);
  h->node().SetActive(false);
}
// Leaves seven seconds between the end of one playing and the next: a 5 second clip comes round
// every 12 seconds.
float ReminderEvery(const Ref<AudioClip>& clip) { return static_cast<float>(LengthSeconds(clip) + 7.0); }
// The first playing starts without delay, and the returned wait covers just that one; the reminder
// goes on until it is stopped.
WaitMs RemindNow(ReactorModuleSim& sim, const Ref<AudioClip>& clip) {
  StartReminder(sim, clip, 0, ReminderEvery(clip));
  return WaitMs{LengthMs(clip)};
}
void SetDirtFade(const Ref<Material>& dirt) {
  if (Material* m = dirt.tryGet()) m->SetFloat("_Transtion1", 0.0f);
}

// Fractions of a millisecond are cut off, and an unset clip counts as 0, so a sequence with a
// missing line moves straight on.
int64_t LengthMs(const Ref<AudioClip>& clip) {
  const AudioClip* c = clip.tryGet();
  return c ? static_cast<int64_t>(c->length() * 1000.0) : 0;
}
double LengthSeconds(const Ref<AudioClip>& clip) {
  const AudioClip* c = clip.tryGet();
  return c ? c->length() : 0.0;
}

void Voice(ReactorModuleSim& sim, const Ref<AudioClip>& clip) {
  if (AudioManager* a = AudioOf(sim)) a->PlayAudio(clip);
}
// The wait comes from the clip and not from the playback, so a sequence keeps its timing even when
// the sim has no audio manager.
WaitMs Say(ReactorModuleSim& sim, const Ref<AudioClip>& clip, int64_t extraMs) {
  Voice(sim, clip);
  return WaitMs{LengthMs(clip) + extraMs};
}
// Waits 1.2 times the clip's length: 5 seconds of speech give 6000 ms.
WaitMs SayTeleport(ReactorModuleSim& sim, const Ref<AudioClip>& clip) {
  Voice(sim, clip);
  return WaitMs{static_cast<int64_t>(LengthSeconds(clip) * 1200.0)};
}
void Effect(ReactorModuleSim& sim, const Ref<AudioClip>& clip) {
  if (AudioManager* a = AudioOf(sim)) a->PlaySFXAudio(clip);
}
void StartReminder(ReactorModuleSim& sim, const Ref<AudioClip>& clip, float start, float rate) {
  if (AudioManager* a = AudioOf(sim)) a->PlayRepeatingReminder(clip, start, rate);
}
void StopReminder(ReactorModuleSim& sim) {
  if (AudioManager* a = AudioOf(sim)) a->StopRepeatingReminder();
}

void Pulse(ObjectHighlighter* h) {
  if (!h) return;
  // A highlighter made while its object was hidden has found no materials yet.
  if (h->highlightedMaterials().empty()) h->Init();
  h->StartPulse(-1, 1);
}
void Stop(ObjectHighlighter* h) {
  if (h) h->StopPulse();
}
ObjectHighlighter* HighlighterOn(Node* n) { return n ? n->GetComponent<ObjectHighlighter>() : nullptr; }
// Searches the descendants too, hidden ones included, whereas HighlighterOn looks at the node
// alone.
ObjectHighlighter* FirstHighlighter(Node* n) {
  return n ? n->GetComponentInChildren<ObjectHighlighter>(true) : nullptr;
}
Node* FirstInteractable(Node* n) {
  Interactable* i = n ? n->GetComponentInChildren<Interactable>(true) : nullptr;
  return i ? &i->node() : nullptr;
}

void SetGrabOn(Node* object, bool on) {
  if (Interactable* i = object ? object->GetComponent<Interactable>() : nullptr) i->SetGrabbable(on);
}
// The interactable linked to the part takes precedence; the one on the part's own node is used
// only when no link is set.
void SetGrab(InteractableEventSync* part, bool on) {
  if (!part) return;
  if (Interactable* i = part->interactable.tryGet())
    i->SetGrabbable(on);
  else
    SetGrabOn(&part->node(), on);
}
// Ungrabs only while something holds the part, so it can be called whether or not the part was
// picked up.
void ReleaseFromHand(InteractableEventSync* part) {
  Interactable* i = part ? part->interactable.tryGet() : nullptr;
  if (i && i->grabbingInteractor()) i->Ungrab(0);
}
void Unsnap(SnapZoneSync* zone) {
  if (SnapZone* z = zone ? zone->snapZone.tryGet() : nullptr) z->Unsnap();
}

void ScaleIn(Node* n, double seconds, Vec3 to, const Vec3* from) {
  if (!n) return;
  // The start scale is set at once, before the tween runs, so an object that was just activated
  // does not show at full size first.
  n->SetLocalScale(from ? *from : Vec3(0));
  TweensOf(*n).Scale(*n, to, seconds).BindTo(*n);
}
// Grows from whatever scale the node has now, where ScaleIn resets it first.
void Grow(Node* n, double seconds) {
  if (n) TweensOf(*n).Scale(*n, Vec3(1), seconds).BindTo(*n);
}
// Touches box colliders only; other shapes keep their state. With descendants on, an inactive
// child is skipped along with its subtree.
void SetBoxColliders(Node* n, bool on, bool descendants) {
  if (!n) return;
  for (CollisionBox* c : n->GetComponents<CollisionBox>()) c->SetEnabled(on);
  if (!descendants) return;
  for (Node* child : n->children())
    if (child->activeSelf()) SetBoxColliders(child, on, true);
}
void FirstColliderOff(Node* n) {
  if (Collider* c = n ? n->GetComponentInChildren<Collider>() : nullptr) c->SetEnabled(false);
}
// The axis is cast straight to Axis, so pass only numbers that the enum defines.
void MoveAxis(Node* n, int axis, float to, double seconds) {
  if (!n) return;
  TweensOf(*n).MoveAxis(*n, static_cast<Axis>(axis), to, seconds).BindTo(*n);
}

namespace {
// The rig may come after the sim's start: the first step teleports as soon as it is entered.
RigTeleporter* TeleporterOf(ReactorModuleSim& sim) {
  if (!sim.teleporter) sim.TakeRig();
  return sim.teleporter.tryGet();
}
}  // namespace

// The teleporter's node is active only during the jump. With no teleporter or no target, nothing
// is switched at all.
void Teleporter(ReactorModuleSim& sim, Node* target) {
  RigTeleporter* t = TeleporterOf(sim);
  if (!t || !target) return;
  t->node().SetActive(true);
  t->Teleport(Ref<Node>(target));
  t->node().SetActive(false);
}
void CrewTeleporter(ReactorModuleSim& sim, Node* target) {
  RigTeleporter* t = TeleporterOf(sim);
  if (!t || !target) return;
  const Spot spot = CrewSpot(sim.world(), *target, t->rigNode());
  // A spot equal to the target's own position means there is nothing to offset, so the ordinary
  // teleport does the job.
  if (spot.position == target->position()) return Teleporter(sim, target);
  t->node().SetActive(true);
  // The heading is passed on only if the teleporter is set to apply rotation; otherwise the rig
  // gets the position alone.
  if (t->applyRotation) {
    t->TeleportTo(spot.position, spot.heading);
  } else {
    t->TeleportTo(spot.position);
  }
  t->node().SetActive(false);
}
void TeleporterToPosition(ReactorModuleSim& sim, Node* target) {
  RigTeleporter* t = TeleporterOf(sim);
  if (!t || !target) return;
  t->node().SetActive(true);
  t->TeleportToPosition(Ref<Node>(target));
  t->node().SetActive(false);
}
void InstantTeleport(ReactorModuleSim& sim, RigTeleporter* instant, Node* target) {
  RigTeleporter* own = TeleporterOf(sim);
  if (!instant || !target) return;
  // The instant teleporter borrows the rig and head of the sim's own, so that it moves the local
  // player. Without one it keeps what it was set up with.
  if (own) {
    instant->rig = Ref<Node>(own->rigNode());
    instant->head = own->head;
  }
  instant->Teleport(Ref<Node>(target));
}
bool InSession() {
  Platform* p = Platform::Instance();
  return p && p->multiplayerEnabled;
}
bool IsSessionTrainee() {
  Platform* p = Platform::Instance();
  return p && p->multiplayerEnabled && p->userRole.Get() == e_UserRole::trainee;
}
// Shares out at most the first three spots by player number: players 1, 2 and 3 get spots 0, 1 and
// 2, and player 4 gets 0 again. The second modulo keeps the index from going negative: player 0
// gives -1, which becomes 2. Without a network manager the player counts as 1.
Node* TraineeSpot(const std::vector<Ref<Node>>& spots) {
  if (spots.empty()) return nullptr;
  const NetworkManager* n = NetworkManager::Instance();
  const int player = n ? n->playerNo() : 1;
  const int size = static_cast<int>(std::min<size_t>(3, spots.size()));
  const int i = (((player - 1) % size) + size) % size;
  return spots[static_cast<size_t>(i)].tryGet();
}
void MultiplayerTeleporter(ReactorModuleSim& sim, Node* trainerPos, const std::vector<Ref<Node>>& traineeSpots) {
  // Anyone who is not a trainee in a multiplayer session, a single player included, goes to the
  // trainer's place.
  Teleporter(sim, IsSessionTrainee() ? TraineeSpot(traineeSpots) : trainerPos);
}
void MultiplayerTeleporter(ReactorModuleSim& sim, Node* trainerPos, Node* traineePos) {
  Teleporter(sim, IsSessionTrainee() ? traineePos : trainerPos);
}
void MultiplayerTeleporterToPosition(ReactorModuleSim& sim, Node* trainerPos, Node* traineePos) {
  TeleporterToPosition(sim, IsSessionTrainee() ? traineePos : trainerPos);
}

// Sets position and rotation but leaves the object's scale alone.
void PlaceAt(Node* object, Node* pose) {
  if (!object || !pose) return;
  object->SetPosition(pose->position());
  object->SetRotation(pose->rotation());
}
void PlacePositionAt(Node* object, Node* place) {
  if (object && place) object->SetPosition(place->position());
}

// Numbers start at 1, and the line break goes before every item except the first, so the text has
// no empty last line. The line height tag opens the text and is repeated after each item.
std::string ChecklistText(const std::vector<std::string>& items, int lineHeightPercent) {
  const std::string tag = fmt::format("<line-height={}%>", lineHeightPercent);
  std::string text = tag;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += "\n";
    text += fmt::format("{}.<indent=5%>{}</indent>{}", i + 1, items[i], tag);
  }
  return text;
}

std::string InstallationChecklistText(int lineHeightPercent) {
  return ChecklistText({"Orientation is marked on the wall.", "All support rings are level and clean.",
                        "Reactor internal diameter has been verified.",
                        "Ladder and cables are not tangled and cannot interfere when hoisting.",
                        "Scaffold is closed, safe for free movement and clear from any parts or debris."},
                       lineHeightPercent);
}

// The text is taken by value because the routine outlives the call; a reference to a caller's
// temporary string would dangle after the first wait. The pause lasts 6 seconds even without a
// menu.
Routine ReadChecklist(StepScriptBase& step, PersistentMenuHandler* menu, std::string text) {
  if (menu) {
    menu->SetSafetyChecklistPanel(true);
    menu->SetSafetyChecklistText(text);
  }
  co_await Wait(6000);
}

Routine SayAndChime(StepScriptBase& step, ReactorModuleSim& sim, Ref<AudioClip> line) {
  co_await Say(sim, line);
  Effect(sim, sim.shared().BB_Chime);
  co_await Wait(1000);
}

// ---- the start step ----

Node* BodyOf(PlayerRig& rig) {
  PlayerBody* b = rig.GetPseudoBody();
  return b ? &b->node() : nullptr;
}
void SetAxisMovementOf(PlayerRig& rig, bool on) { rig.SetAxisMovement(on); }
void LogRole(ReactorModuleSim& sim, const char* role) { sim.world().log().Error(role); }

void StartCompleted(CustomButton* startButton, PersistentMenuHandler* menu) {
  if (startButton) startButton->node().SetActive(false);
  if (menu) {
    Show(menu->safetyGuidelinesIcon);
    Show(menu->modulesIcon);
  }
}

// ---- placement rounds ----

void ShowParts(ReactorModuleSim& sim, const std::vector<RoundPart>& parts, double scaleSeconds) {
  for (const RoundPart& p : parts)
    if (p.part) p.part->node().SetActive(true);
  // Parts cannot be grabbed while they scale in and are being introduced; ArmParts turns grabbing
  // on again.
  for (const RoundPart& p : parts) SetGrab(p.part, false);
  Effect(sim, sim.shared().Introduction_SE);
  for (const RoundPart& p : parts)
    if (p.part) ScaleIn(&p.part->node(), scaleSeconds);
}

void ArmParts(ReactorModuleSim& sim, const std::vector<RoundPart>& parts, const Ref<AudioClip>& reminder) {
  for (const RoundPart& p : parts) Pulse(p.partHighlighter);
  for (const RoundPart& p : parts)
    if (p.zone) p.zone->node().SetActive(true);
  // Activated before the pulses start below, so that Pulse works on a visible highlighter.
  for (const RoundPart& p : parts)
    if (p.zoneHighlighter) p.zoneHighlighter->node().SetActive(true);
  Effect(sim, sim.shared().Blinking_SE);
  for (const RoundPart& p : parts) SetGrab(p.part, true);
  for (const RoundPart& p : parts) Pulse(p.zoneHighlighter);
  if (reminder) {
    // The first reminder is delayed by a full interval instead of starting now: a 4 second clip is
    // first heard after 11 seconds.
    const float every = ReminderEvery(reminder);
    StartReminder(sim, reminder, every, every);
  }
}

// Closes one placement: the highlights stop, and the part can no longer be grabbed or hit. The
// options decide whether its body turns kinematic and whether the reminder stops.
void TidySnap(ReactorModuleSim& sim, const RoundPart& p, Node* snapped, SnapOptions o) {
  if (p.zoneHighlighter) {
    p.zoneHighlighter->StopPulse();
    p.zoneHighlighter->node().SetActive(false);
  }
  // The object actually snapped comes before the one the round planned, since the two can differ.
  Node* part = snapped ? snapped : (p.part ? &p.part->node() : nullptr);
  // Both calls are needed: the first acts on the snapped node's own interactable, the second on
  // the one linked to the planned part.
  SetGrabOn(part, false);
  SetGrab(p.part, false);
  sim.CheckColliderOFF(part);
  if (p.zone) sim.CheckColliderOFF(&p.zone->node());
  if (part)
    if (Collider* c = part->GetComponentInChildren<Collider>()) c->SetEnabled(false);
  // A kinematic body is no longer moved by gravity or contacts, so the part stays where it was
  // snapped.
  if (o.kinematic && part)
    if (Body* b = part->GetComponent<Body>()) b->SetKinematic(true);
  if (o.stopReminder) StopReminder(sim);
  Effect(sim, sim.shared().PlaceMent_SE);
  // The round's highlighter may sit on another node than the snapped object, so both are stopped.
  Stop(p.partHighlighter);
  Stop(HighlighterOn(part));
}

void UnsnapAll(const std::vector<RoundPart>& parts) {
  for (const RoundPart& p : parts) Unsnap(p.zone);
}

// ---- automatic placement ----

Routine AutoPlacement(StepScriptBase& step, ReactorModuleSim& sim, AutoPlaceSetup a) {
  co_await Wait(1000);
  co_await Say(sim, a.announce);
  Effect(sim, sim.shared().Introduction_SE);
  // Resolved once and kept as plain pointers across the waits below, so these objects must stay
  // alive until the routine ends.
  std::vector<Node*> objects;
  if (a.objects)
    for (const Ref<Node>& r : *a.objects)
      if (Node* n = r.tryGet()) objects.push_back(n);
  for (Node* n : objects) {
    n->SetActive(true);
    ScaleIn(n, 2.5);
  }
  // Matches the 2.5 second scale-in above; change the two together, or the move starts before the
  // objects are full size.
  co_await Wait(2500);
  Effect(sim, sim.shared().Blinking_SE);
  for (Node* n : objects) {
    Pulse(HighlighterOn(n));
    const Vec3 p = n->position();
    // A relative target is added to the present coordinate: at 1.2 with a target of 0.5 the object
    // goes to 1.7. Otherwise the target is the end coordinate itself.
    MoveAxis(n, a.axis, a.relative ? p[a.axis] + a.target : a.target, a.moveSeconds);
  }
  // A fixed wait that does not follow moveSeconds: a move longer than 2 seconds is still running
  // when the highlights stop.
  co_await Wait(2000);
  for (Node* n : objects) Stop(HighlighterOn(n));
  Effect(sim, sim.shared().BB_Chime);
  co_await Wait(1000);
}

// ---- final clean-up ----

Routine CleanupShowCloth(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c) {
  co_await Wait(2000);
  co_await Say(sim, c.shown);
  Effect(sim, sim.shared().Introduction_SE);
  Node* cloth = c.cloth ? &c.cloth->node() : nullptr;
  SetShown(cloth, true);
  // The cloth stays out of reach until the instruction has been spoken.
  SetGrab(c.cloth, false);
  ScaleIn(cloth);
  co_await Wait(3000);
  co_await Say(sim, c.instruction);
  SetGrab(c.cloth, true);
  Effect(sim, sim.shared().Blinking_SE);
  Pulse(HighlighterOn(cloth));
  // The line has just been heard, so the reminder waits one full interval before repeating it.
  if (c.instruction) {
    const float every = ReminderEvery(c.instruction);
    StartReminder(sim, c.instruction, every, every);
  }
}

// The list is static and shared by the surface cleaners, so it is emptied first, or materials from
// an earlier clean-up would stay in it. Entries without a highlighter, renderer or material are
// passed over.
void FillDirtMaterials(const std::vector<Ref<ObjectHighlighter>>& dirt) {
  auto& mats = SurfaceCleaner::dirtMat();
  mats.clear();
  for (const Ref<ObjectHighlighter>& h : dirt)
    if (ObjectHighlighter* o = h.tryGet())
      if (Renderer* r = o->node().GetComponent<Renderer>())
        if (Material* m = r->material()) mats.emplace_back(m);
}

Routine CleanupShowDirt(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c) {
  Effect(sim, sim.shared().Blinking_SE);
  if (c.dirt)
    for (const Ref<ObjectHighlighter>& h : *c.dirt) Pulse(h.tryGet());
  co_await Wait(2000);
  // Filled before the handler is shown, so the wipe surfaces do not appear while the list still
  // holds old materials.
  if (c.dirt) FillDirtMaterials(*c.dirt);
  SetShown(c.dirtHandler, true);
  SetShown(c.progressCircle, true);
}

// Includes hidden surfaces, so they can be found before the dirt handler is shown. A null handler
// gives an empty list.
std::vector<SurfaceCleaner*> WipeSurfaces(Node* dirtHandler) {
  return dirtHandler ? dirtHandler->GetComponentsInChildren<SurfaceCleaner>(true) : std::vector<SurfaceCleaner*>{};
}
MirroredEvent<>& CleanedOf(SurfaceCleaner& s) { return s.Cleaned; }
// One surface that has reached its transitionDuration is enough. It reads the cleaning time
// itself, so it also notices wiping that ended before anyone listened to Cleaned.
bool WipedAlready(Node* dirtHandler) {
  for (SurfaceCleaner* s : WipeSurfaces(dirtHandler))
    if (s->timeCleaned() >= s->transitionDuration) return true;
  return false;
}

void CleanupDirtDone(CleanupSetup c) {
  if (c.dirt)
    for (const Ref<ObjectHighlighter>& h : *c.dirt) Stop(h.tryGet());
  SetShown(c.dirtHandler, false);
  SetShown(c.progressCircle, false);
}

Routine CleanupClose(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c) {
  // Grabbing goes off before the release so the cloth cannot be picked up again, and the release
  // comes before hiding so that no hand is left holding a hidden object.
  SetGrab(c.cloth, false);
  ReleaseFromHand(c.cloth);
  if (c.cloth) c.cloth->node().SetActive(false);
  Effect(sim, sim.shared().BB_Chime);
  co_await Wait(1000);
  co_await Say(sim, c.closing);
  // Opened last, after the wait for the closing line, so the screen does not come up while it is
  // being spoken.
  if (c.persistentMenu) c.persistentMenu->OpenCompletionScreen();
}

}  // namespace mw::reactor
