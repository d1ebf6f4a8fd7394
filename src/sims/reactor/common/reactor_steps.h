#pragma once
// The blocks that every reactor step is built from: the step operations (say, effect, pulse,
// show, grab, scale in, teleports), the start step, the placement round with its snap handler,
// the automatic placement and the final clean-up. A module's step gives its own values and
// keeps its listeners by name; the blocks do the rest the same way for every module.
//
//   Routine Module3PanelStep::Run() {
//     co_await reactor::PlacementRound(*this, *sim, {announce, instruction}, parts_);
//   }
#include <string>
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "core/step_script.h"
#include "engine/net/mirrored_event.h"
#include "engine/scene/node.h"
#include "engine/scene/routine.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_sim.h"

namespace mw {

class Material;
class SurfaceCleaner;
class Tweens;

namespace reactor {

// ---- step operations ----

// Plays a clip on the voice channel; the wait of its length (whole milliseconds) follows, with
// `extraMs` more where a pause is folded into it.
WaitMs Say(ReactorModuleSim& sim, const Ref<AudioClip>& clip, int64_t extraMs = 0);
// The teleport's voice-over: played as a line, with a wait of 1.2 times its length.
WaitMs SayTeleport(ReactorModuleSim& sim, const Ref<AudioClip>& clip);
// Plays a clip on the voice channel without waiting.
void Voice(ReactorModuleSim& sim, const Ref<AudioClip>& clip);
// Plays a clip on the effects channel.
void Effect(ReactorModuleSim& sim, const Ref<AudioClip>& clip);
// The voice-over wait of a clip: its length in whole milliseconds.
int64_t LengthMs(const Ref<AudioClip>& clip);
double LengthSeconds(const Ref<AudioClip>& clip);
void StartReminder(ReactorModuleSim& sim, const Ref<AudioClip>& clip, float start, float rate);
// The reminders' period: the clip's length and 7 s of quiet.
float ReminderEvery(const Ref<AudioClip>& clip);
void StopReminder(ReactorModuleSim& sim);

// An endless pulse with a one-second interval in the highlighter's own colour; its stop.
void Pulse(ObjectHighlighter* h);
void Stop(ObjectHighlighter* h);
ObjectHighlighter* HighlighterOn(Node* n);
// The highlighter takes its object's present materials again (none: nothing).
inline void Reinit(ObjectHighlighter* h) {
  if (h) h->Init();
}
inline void Reinit(const Ref<ObjectHighlighter>& h) { Reinit(h.tryGet()); }
// The first highlighter, or interactable, on the object or below it (hidden ones included).
ObjectHighlighter* FirstHighlighter(Node* n);
Node* FirstInteractable(Node* n);
// Shown and pulsing; stopped and hidden.
void ShowAndPulse(ObjectHighlighter* h);
void ShowAndPulse(const std::vector<Ref<ObjectHighlighter>>& list);
void StopAndHide(ObjectHighlighter* h);
// A reminder that speaks its clip at once and then every length + 7 s; the clip's wait follows.
WaitMs RemindNow(ReactorModuleSim& sim, const Ref<AudioClip>& clip);
// The dirt shows in full again (its fade back at zero).
void SetDirtFade(const Ref<Material>& dirt);

// The objects of a list that are still there; a node's children (none for no node).
std::vector<Node*> Objects(const std::vector<Ref<Node>>& list);
std::vector<Node*> ChildrenOf(Node* n);
Tweens& TweensOf(Node& n);

// The object a component is on (none for no component).
inline Node* ObjectOf(Component* c) { return c ? &c->node() : nullptr; }
template <class C>
Node* ObjectOf(const Ref<C>& c) {
  if constexpr (std::is_same_v<C, Node>)
    return c.tryGet();
  else
    return c.tryGet() ? &c.tryGet()->node() : nullptr;
}
inline void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}
template <class C>
void Show(const Ref<C>& c) {
  SetShown(ObjectOf(c), true);
}
template <class C>
void Hide(const Ref<C>& c) {
  SetShown(ObjectOf(c), false);
}

// Grab on the part's Interactable.
void SetGrab(InteractableEventSync* part, bool on);
void SetGrabOn(Node* object, bool on);  // the Interactable on the object
// Lets the hand that holds the part go of it.
void ReleaseFromHand(InteractableEventSync* part);
void Unsnap(SnapZoneSync* zone);

// Local scale from zero (or `from`) to `to` over `seconds`.
void ScaleIn(Node* n, double seconds = 2.5, Vec3 to = Vec3(1), const Vec3* from = nullptr);
// Local scale to one over `seconds`, from the scale the object has.
void Grow(Node* n, double seconds = 1.5);
// Every box collider on the object (and on its active descendants), on or off.
void SetBoxColliders(Node* n, bool on, bool descendants = true);
// The first collider on the object or below it, off.
void FirstColliderOff(Node* n);
// A world position's axis to a value over `seconds`.
void MoveAxis(Node* n, int axis, float to, double seconds);

// Teleports the rig with the sim's teleporter, which is shown for the jump: to an object or a
// transform (position and heading), or to a transform's position only.
void Teleporter(ReactorModuleSim& sim, Node* target);
void TeleporterToPosition(ReactorModuleSim& sim, Node* target);
// The same to a stop the whole crew of a session is brought to: each participant to a place of
// their own there (CrewSpot, interaction/player_spawner.h); alone, the stop itself.
void CrewTeleporter(ReactorModuleSim& sim, Node* target);
// A trainee of a session, everyone else (trainer, no role, solo).
bool IsSessionTrainee();
bool InSession();
// The entry (playerNo - 1) mod 3 of a trainee spot list.
Node* TraineeSpot(const std::vector<Ref<Node>>& spots);
// To the trainee's spot in a session, else to the trainer's.
void MultiplayerTeleporter(ReactorModuleSim& sim, Node* trainerPos, const std::vector<Ref<Node>>& traineeSpots);
void MultiplayerTeleporter(ReactorModuleSim& sim, Node* trainerPos, Node* traineePos);
// The same, to the positions only.
void MultiplayerTeleporterToPosition(ReactorModuleSim& sim, Node* trainerPos, Node* traineePos);
// Teleports the rig with another teleporter of the scene, called directly: it is first aimed at
// the local rig (and its head) that the sim's own teleporter moves, since that rig comes at run time.
void InstantTeleport(ReactorModuleSim& sim, RigTeleporter* instant, Node* target);

// Gives an object the world position and rotation of another.
void PlaceAt(Node* object, Node* pose);
// Gives an object the world position of another; its rotation stays.
void PlacePositionAt(Node* object, Node* place);

// The safety checklist's rich text: each item numbered, indented, with the line height tag.
std::string ChecklistText(const std::vector<std::string>& items, int lineHeightPercent = 150);
// The pre-installation checklist that the trays' modules show before the first lift.
std::string InstallationChecklistText(int lineHeightPercent = 150);

// The safety checklist on the menu's panel, with its text, and six seconds to read it.
Routine ReadChecklist(StepScriptBase& step, PersistentMenuHandler* menu, std::string text);
// A step's closing: its line, the chime, and a second's pause.
Routine SayAndChime(StepScriptBase& step, ReactorModuleSim& sim, Ref<AudioClip> line);

// ---- the start step ----

Node* BodyOf(PlayerRig& rig);
void SetAxisMovementOf(PlayerRig& rig, bool on);
void LogRole(ReactorModuleSim& sim, const char* role);

struct StartSetup {
  Node* menu = nullptr;      // SafetyGuidelineMenu
  Node* menuPose = nullptr;  // MenuPositionOne
  Node* soloSpot = nullptr;
  Node* trainerSpot = nullptr;
  const std::vector<Ref<Node>>* traineeSpots = nullptr;
  CustomButton* startButton = nullptr;
  PersistentMenuHandler* persistentMenu = nullptr;
  int waitMs = 5000;                 // before the start button listens; 0: no wait
  bool lockWhilePlaced = false;      // axis locomotion is off while the rig is placed
  bool logRole = false;              // "SOLO", "Trainee" or "Trainer" goes to the log (error level)
  bool positionOnly = false;         // the spots give the position only, not the heading
  const char* soloLog = "SOLO";      // the solo line of logRole
  const char* sessionLog = nullptr;  // a line logged first in a session (with logRole)
};

// Places everyone in the lobby by role. Solo play completes at once; the trainer's start press
// completes the step on every device (a press that comes before the device listens is kept).
// `traineeVoice`, when given, is said to a trainee before the teleport and waited out for 1.2
// times its length.
template <class Step>
Routine StartStep(Step& step, ReactorModuleSim& sim, StartSetup s, Ref<AudioClip> traineeVoice = {}) {
  if (s.lockWhilePlaced) {
    if (!sim.playerRig) sim.TakeRig();
    if (PlayerRig* rig = sim.playerRig.tryGet()) SetAxisMovementOf(*rig, false);
  }
  SetShown(s.menu, true);
  PlaceAt(s.menu, s.menuPose);
  Node* button = s.startButton ? &s.startButton->node() : nullptr;
  auto go = [&](Node* spot) { s.positionOnly ? TeleporterToPosition(sim, spot) : Teleporter(sim, spot); };
  if (InSession() && s.logRole && s.sessionLog) LogRole(sim, s.sessionLog);
  if (!InSession()) {
    if (s.logRole) LogRole(sim, s.soloLog);
    go(s.soloSpot);
    step.Complete();
  } else if (IsSessionTrainee()) {
    SetShown(button, false);
    if (traineeVoice) {
      Voice(sim, traineeVoice);
      co_await Wait(LengthSeconds(traineeVoice) * 1200.0);
    }
    if (s.traineeSpots) go(TraineeSpot(*s.traineeSpots));
    if (s.persistentMenu) s.persistentMenu->UpdateWaitingScreenForTrainee();
    if (s.logRole) LogRole(sim, "Trainee");
  } else {
    SetShown(button, true);
    go(s.trainerSpot);
    if (s.logRole) LogRole(sim, "Trainer");
  }
  if (s.waitMs > 0) co_await Wait(s.waitMs);
  if (!sim.playerRig) sim.TakeRig();
  if (PlayerRig* rig = sim.playerRig.tryGet()) {
    if (Node* body = BodyOf(*rig)) body->SetActive(true);
    SetAxisMovementOf(*rig, true);
  }
  if (s.startButton) s.startButton->OnButtonDown.Add(&step, &Step::OnStartPressed);
}
// The trainer's start press, as the start step's handler: the button stops listening to it and
// the step completes.
template <class Step>
void StartPressed(Step& step, CustomButton* startButton) {
  if (startButton) startButton->OnButtonDown.Remove(&step, &Step::OnStartPressed);
  step.Complete();
}
// What the start step's completion shows: the start button goes, the menu's icons come.
void StartCompleted(CustomButton* startButton, PersistentMenuHandler* menu);

// ---- placement rounds ----

// One part of a placement round: the part, its zone, its own highlighter and its ghost's.
struct RoundPart {
  InteractableEventSync* part = nullptr;
  SnapZoneSync* zone = nullptr;
  ObjectHighlighter* partHighlighter = nullptr;
  ObjectHighlighter* zoneHighlighter = nullptr;
};

// Shows the parts with grab off, with the appearing effect, and scales them in.
void ShowParts(ReactorModuleSim& sim, const std::vector<RoundPart>& parts, double scaleSeconds = 2.5);
// Arms the round: highlights pulse, zones and ghosts show, grab comes on, the blinking effect
// plays and the reminder starts (start = rate = the clip's length + 7 s; no clip, none).
void ArmParts(ReactorModuleSim& sim, const std::vector<RoundPart>& parts, const Ref<AudioClip>& reminder);

// The round's listeners, by the step's names.
template <class Step>
struct RoundListeners {
  void (Step::*grabbed)(Ref<Interactor>) = nullptr;
  void (Step::*snapped)(Ref<Node>) = nullptr;
};
template <class Step>
void Listen(Step& step, const RoundPart& p, RoundListeners<Step> l) {
  if (p.part && l.grabbed) p.part->Grabbed.Add(&step, l.grabbed);
  if (p.zone && l.snapped) p.zone->Snapped.Add(&step, l.snapped);
}
template <class Step>
void Unlisten(Step& step, const RoundPart& p, RoundListeners<Step> l) {
  if (p.part && l.grabbed) p.part->Grabbed.Remove(&step, l.grabbed);
  if (p.zone && l.snapped) p.zone->Snapped.Remove(&step, l.snapped);
}

struct RoundClips {
  Ref<AudioClip> announce;     // said first
  Ref<AudioClip> instruction;  // said once the parts are in, and the reminder
  int firstWaitMs = 2000;
  int afterShowMs = 3000;
};

// The placement round of the pattern: wait, announce, show the parts, wait, instruct, arm, and
// the step's listeners for each part. The snap handlers complete it.
template <class Step>
Routine PlacementRound(Step& step, ReactorModuleSim& sim, RoundClips c, std::vector<RoundPart> parts,
                       std::vector<RoundListeners<Step>> listeners) {
  co_await Wait(c.firstWaitMs);
  co_await Say(sim, c.announce);
  ShowParts(sim, parts);
  co_await Wait(c.afterShowMs);
  co_await Say(sim, c.instruction);
  ArmParts(sim, parts, c.instruction);
  for (size_t i = 0; i < parts.size() && i < listeners.size(); ++i) Listen(step, parts[i], listeners[i]);
}

struct SnapOptions {
  bool kinematic = false;  // the part's rigidbody becomes kinematic
  bool stopReminder = true;
};
// The tidy-up of a snap handler after its listeners are gone: the ghost goes, grab and the
// colliders go off, the reminder stops, the placement effect plays, the part's pulse stops.
void TidySnap(ReactorModuleSim& sim, const RoundPart& p, Node* snapped, SnapOptions o = {});

// The snap handler of the pattern: listeners off, tidy-up, flag; the last flag completes.
template <class Step>
void SnapHandler(Step& step, ReactorModuleSim& sim, const RoundPart& p, RoundListeners<Step> l, Node* snapped,
                 bool& flag, std::initializer_list<const bool*> others, SnapOptions o = {}) {
  Unlisten(step, p, l);
  TidySnap(sim, p, snapped, o);
  flag = true;
  for (const bool* f : others)
    if (!*f) return;
  step.Complete();
}

// Unsnaps the round's zones: they let go of the placed parts, which stay where they are.
void UnsnapAll(const std::vector<RoundPart>& parts);

// ---- automatic placement ----

struct AutoPlaceSetup {
  Ref<AudioClip> announce;
  const std::vector<Ref<Node>>* objects = nullptr;
  int axis = 1;  // the world axis the objects move along
  float target = 0;
  bool relative = false;  // target is added to each object's own value
  double moveSeconds = 1.5;
};
// The automatic placement of the pattern: the objects grow in, pulse, move into place and chime;
// the step completes after it.
Routine AutoPlacement(StepScriptBase& step, ReactorModuleSim& sim, AutoPlaceSetup a);

// ---- final clean-up ----

struct CleanupSetup {
  InteractableEventSync* cloth = nullptr;
  const std::vector<Ref<ObjectHighlighter>>* dirt = nullptr;
  Node* dirtHandler = nullptr;
  Node* progressCircle = nullptr;
  Ref<AudioClip> shown, instruction, closing;
  PersistentMenuHandler* persistentMenu = nullptr;
};
// Internal step 0 up to the cloth's listeners (the step adds `Grabbed` and `OnClothGrabbed`).
Routine CleanupShowCloth(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c);
// Internal step 1: the dirt pulses, its materials become the cleaner's, the wiping area shows.
// The step then listens for the surfaces' end of wiping (see ListenForWipe).
Routine CleanupShowDirt(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c);
// Fills SurfaceCleaner::dirtMat with the dirt patches' own materials, in order.
void FillDirtMaterials(const std::vector<Ref<ObjectHighlighter>>& dirt);
// The wiping surfaces under the wiping area: their end of wiping, here or on another device,
// reaches the step once (a peer's wipe that comes early is kept for it).
std::vector<SurfaceCleaner*> WipeSurfaces(Node* dirtHandler);
MirroredEvent<>& CleanedOf(SurfaceCleaner& s);
template <class Step>
void ListenForWipe(Step& step, Node* dirtHandler, void (Step::*done)()) {
  for (SurfaceCleaner* s : WipeSurfaces(dirtHandler)) CleanedOf(*s).Add(&step, done);
}
// Whether a surface under the wiping area has already been wiped for its whole time: shown before
// the step listens, it may have ended its wiping while nobody heard.
bool WipedAlready(Node* dirtHandler);
template <class Step>
void StopListeningForWipe(Step& step, Node* dirtHandler, void (Step::*done)()) {
  for (SurfaceCleaner* s : WipeSurfaces(dirtHandler)) CleanedOf(*s).Remove(&step, done);
}
// After the wipe: the dirt stops pulsing, the wiping area goes.
void CleanupDirtDone(CleanupSetup c);
// The close: the cloth is let go and hidden, the chime, the closing line, the completion screen.
Routine CleanupClose(StepScriptBase& step, ReactorModuleSim& sim, CleanupSetup c);

}  // namespace reactor

// A reactor step over module sim T: the step operations of the pattern, bound to the sim.
template <class T>
class ReactorStep : public StepScript<T> {
 public:
  void Complete() { this->CompleteInternalStep(); }

 protected:
  // The effect of every grab listener.
  void Pop() {
    if (T* s = this->sim.tryGet()) reactor::Effect(*s, s->shared().Sfx_Pop);
  }
  void SpawnAnimation(Node* n) { reactor::ScaleIn(n); }
  template <class C>
  void SpawnAnimation(const Ref<C>& c) {
    reactor::ScaleIn(reactor::ObjectOf(c));
  }
};

}  // namespace mw
