/*
 * Declares a hands-on training module as a set of step classes that work on one shared module
 * object. VandryReactor_Module5 holds the references to parts, snap zones, highlighters and scene
 * nodes, and the steps reach it through Module5Step, whose base is the ReactorStep template for
 * that module type. Snap, touch and grab events come in through public On... methods; where a step
 * has several like parts, these turn the event into an index and pass it to one private method.
 * Placement progress is kept in flags inside the steps, not in the module, and MW_INTERNAL_STEPS
 * names the stages within each step.
 */
#pragma once
// Reactor module 5: the quench ring and the quench insert. The trainees set the four segments of
// the quench ring and install the combined ring with its U-bolts, assemble and lower the quench
// insert body, turn its lower locking bars and fit the lower split keys from below the tray,
// then fit the swirl with its upper locking bars and split keys, and wipe the work area clean.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

// The clip number is not a position in the bank. VO17 is followed by VO17_1 to VO17_3, so VO18 is
// the 21st clip declared, and Teleport_VO at the end has no number at all. Refer to clips by
// member name.
class Module5_Sound : public Asset {
  MW_TYPE(Module5_Sound, Asset)
 public:
  MW_CLIP(Bathtub_Quench_VO1)
  MW_CLIP(Bathtub_Quench_VO2)
  MW_CLIP(Bathtub_Quench_VO3)
  MW_CLIP(Bathtub_Quench_VO4)
  MW_CLIP(Bathtub_Quench_VO5)
  MW_CLIP(Bathtub_Quench_VO6)
  MW_CLIP(Bathtub_Quench_VO7)
  MW_CLIP(Bathtub_Quench_VO8)
  MW_CLIP(Bathtub_Quench_VO9)
  MW_CLIP(Bathtub_Quench_VO10)
  MW_CLIP(Bathtub_Quench_VO11)
  MW_CLIP(Bathtub_Quench_VO12)
  MW_CLIP(Bathtub_Quench_VO13)
  MW_CLIP(Bathtub_Quench_VO14)
  MW_CLIP(Bathtub_Quench_VO15)
  MW_CLIP(Bathtub_Quench_VO16)
  MW_CLIP(Bathtub_Quench_VO17)
  MW_CLIP(Bathtub_Quench_VO17_1)
  MW_CLIP(Bathtub_Quench_VO17_2)
  MW_CLIP(Bathtub_Quench_VO17_3)
  MW_CLIP(Bathtub_Quench_VO18)
  MW_CLIP(Bathtub_Quench_VO19)
  MW_CLIP(Bathtub_Quench_VO20)
  MW_CLIP(Bathtub_Quench_VO21)
  MW_CLIP(Bathtub_Quench_VO22)
  MW_CLIP(Bathtub_Quench_VO23)
  MW_CLIP(Bathtub_Quench_VO24)
  MW_CLIP(Bathtub_Quench_VO25)
  MW_CLIP(Bathtub_Quench_VO26)
  MW_CLIP(Bathtub_Quench_VO27)
  MW_CLIP(Bathtub_Quench_VO28)
  MW_CLIP(Bathtub_Quench_VO29)
  MW_CLIP(Bathtub_Quench_VO30)
  MW_CLIP(Bathtub_Quench_VO31)
  MW_CLIP(Bathtub_Quench_VO32)
  MW_CLIP(Bathtub_Quench_VO33)
  MW_CLIP(Bathtub_Quench_VO34)
  MW_CLIP(Bathtub_Quench_VO35)
  MW_CLIP(Bathtub_Quench_VO36)
  MW_CLIP(Bathtub_Quench_VO37)
  MW_CLIP(Teleport_VO)
};

// Declares references, clips and one accessor, and no progress flags, so a step that needs to know
// what has been placed must keep that itself. Parts come in parallel families that share a number:
// quenchRing1 goes with quenchRing1SnapZone and quenchRing1Highlighter. Adding or renumbering a
// part means changing its whole family together with the step that handles it.
class VandryReactor_Module5 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module5, ReactorModuleSim)
 public:
  // Steps read the voice bank through m5(), which passes this reference to BankOrEmpty and returns
  // a const reference, so they can use the clips but cannot reassign them.
  MW_REF(Module5_Sound, soundDataM5)
  MW_CLIP(grabbed_sfx)
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionLobbySpawnTansform)
  MW_REF(Node, MenuPosition)
  MW_REF(Node, TraineePositionOne)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REFS(Node, TraineeSpawnPointsForLobby)
  MW_REF(Node, TrainerPositionOne)
  MW_REFS(Node, TraineeSpawnPointsForReactor1)
  MW_REF(Material, dirtMaterial)

  // Setting the quench ring.
  MW_REF(InteractableEventSync, quenchRing1)
  MW_REF(InteractableEventSync, quenchRing2)
  MW_REF(InteractableEventSync, quenchRing3)
  MW_REF(InteractableEventSync, quenchRing4)
  MW_REF(SnapZoneSync, quenchRing1SnapZone)
  MW_REF(SnapZoneSync, quenchRing2SnapZone)
  MW_REF(SnapZoneSync, quenchRing3SnapZone)
  MW_REF(SnapZoneSync, quenchRing4SnapZone)
  MW_REF(ObjectHighlighter, quenchRing1Highlighter)
  MW_REF(ObjectHighlighter, quenchRing2Highlighter)
  MW_REF(ObjectHighlighter, quenchRing3Highlighter)
  MW_REF(ObjectHighlighter, quenchRing4Highlighter)
  MW_REFS(ObjectHighlighter, M5quenchRingObjHighlighters)
  MW_REF(Node, flanges)
  MW_REFS(ObjectHighlighter, M5FlangesObjHighlighters)
  MW_REFS(ObjectHighlighter, M5FlangeDestinationHighlighters)
  MW_REF(Node, quenchRingBolts1)
  MW_REF(Node, quenchRingBolts2)
  MW_REF(Node, quenchRingBolts3)
  MW_REF(Node, quenchRingBolts4)
  MW_REFS(ObjectHighlighter, M5QuenchBoltObjHighlighters)
  MW_REF(Node, quenchRingNuts1)
  MW_REF(Node, quenchRingNuts2)
  MW_REF(Node, quenchRingNuts3)
  MW_REF(Node, quenchRingNuts4)
  MW_REF(Node, quenchRingNuts5)
  MW_REF(Node, quenchRingNuts6)
  MW_REF(Node, quenchRingNuts7)
  MW_REF(Node, quenchRingNuts8)
  MW_REFS(ObjectHighlighter, M5QuenchNutsObjHighlighters)

  // Installing the quench ring.
  MW_REF(Node, Bolts_Parent)
  MW_REF(Node, Nuts_Parent)
  MW_REF(Node, parentRingColliderObject)
  MW_REF(InteractableEventSync, parentRing)
  MW_REF(SnapZoneSync, parentRingSnapZone)
  MW_REF(ObjectHighlighter, parentRing1Highlighter)
  MW_REF(ObjectHighlighter, parentRing2Highlighter)
  MW_REF(ObjectHighlighter, parentRing3Highlighter)
  MW_REF(ObjectHighlighter, parentRing4Highlighter)
  MW_REF(Node, M5CombinedParentRing)
  MW_REF(InteractableEventSync, ubolt1)
  MW_REF(InteractableEventSync, ubolt2)
  MW_REF(SnapZoneSync, ubolt1SnapZone)
  MW_REF(SnapZoneSync, ubolt2SnapZone)
  MW_REF(ObjectHighlighter, ubolt1Highlighter)
  MW_REF(ObjectHighlighter, ubolt2Highlighter)
  MW_REF(ObjectHighlighter, M5ubolt1ObjHighlighter)
  MW_REF(ObjectHighlighter, M5ubolt2ObjHighlighter)
  MW_REF(Node, uboltNuts)

  // The quench insert body.
  MW_REF(Node, M5ArrowPointer)
  MW_REF(Node, lowerGasket)
  MW_REF(ObjectHighlighter, M5lowerGasket)
  MW_REF(ObjectHighlighter, M5innerGasketObjHighlight)
  MW_REF(InteractableEventSync, M5QuenchInsertInteractable1)
  MW_REF(InteractableEventSync, M5QuenchInsertInteractable2)
  MW_REF(SnapZoneSync, M5QuenchInsertSnapzone1)
  MW_REF(SnapZoneSync, M5QuenchInsertSnapzone2)
  MW_REF(ObjectHighlighter, M5QuenchInsertHighlighter1)
  MW_REF(ObjectHighlighter, M5QuenchInsertHighlighter2)
  MW_REF(ObjectHighlighter, M5QuenchInsertObjHighlighter1)
  MW_REF(ObjectHighlighter, M5QuenchInsertObjHighlighter2)
  MW_REF(Node, M5QuenchInsertGaskets)
  MW_REF(ObjectHighlighter, M5QuenchInsertGasketHighlighter)
  MW_REF(Node, M5ArrowPointerNutBolt)
  MW_REF(InteractableEventSync, M5QuenchInsertParentInteractable)
  MW_REFS(ObjectHighlighter, M5BodyWashers)
  MW_REFS(ObjectHighlighter, M5BodyBolts)
  MW_REFS(ObjectHighlighter, M5BodyNuts)
  MW_REF(Node, M5BodyBoltsObject)
  MW_REF(Node, M5BodyNutsObject)
  MW_REF(Node, M5LowerLockingBarOpenIndicator)
  MW_REF(ObjectHighlighter, M5QuenchInsertLockbarHighligter1)
  MW_REF(ObjectHighlighter, M5QuenchInsertLockbarHighligter3)
  MW_REF(ObjectHighlighter, M5QuenchInsertLockbarHighligter4)
  MW_REF(InteractableEventSync, M5InnerlockingBarDrive)
  MW_REF(SnapZoneSync, M5QuenchInsertParentSnapzone)
  MW_REF(ObjectHighlighter, M5QuenchInsertParentHighlighter1)
  MW_REF(ObjectHighlighter, M5QuenchInsertParentHighlighter2)
  MW_REF(ObjectHighlighter, M5QuenchInsertParentObjHighlighter1)
  MW_REF(ObjectHighlighter, M5QuenchInsertParentObjHighlighter2)
  MW_REF(ObjectHighlighter, lowerSplitKey2Highlighter)
  MW_REF(ObjectHighlighter, lowerSplitKey4Highlighter)

  // Below the tray: the lower locking bars and split keys.
  MW_REF(CollisionBox, ReactorMiddlle)
  MW_REF(CollisionBox, ReactorMiddlleSlightlyBelow)
  MW_REFS(Node, slightlyBelowCenterOfBathtub)
  MW_REF(Renderer, M5quenchInsertParentRenderer1)
  MW_REF(Renderer, M5quenchInsertParentRenderer2)
  MW_REF(Material, quenchInsertTransparent)
  MW_REF(Material, quenchInsertOriginal)
  MW_REF(Node, UIPanelVideo)
  MW_REF(Node, M5LowerLockingBarDirection)
  MW_REF(InteractableEventSync, quenchInsertBody)
  MW_REFS(Collider, M5LowerSplitKeyColliders)
  MW_REF(ObjectHighlighter, lowerBar1Highlighter)
  MW_REF(ObjectHighlighter, lowerBar2Highlighter)
  MW_REF(ObjectHighlighter, lowerBar3Highlighter)
  MW_REF(ObjectHighlighter, lowerBar4Highlighter)
  MW_REF(Node, M5LowerBar1)
  MW_REF(Node, M5LowerBar3)
  MW_REF(Node, M5LowerBar4)
  MW_REF(InteractableEventSync, M5LowerSplitKeyInteractable1)
  MW_REF(InteractableEventSync, M5LowerSplitKeyInteractable3)
  MW_REF(SnapZoneSync, M5LowerSplitKeySnapzone1)
  MW_REF(SnapZoneSync, M5LowerSplitKeySnapzone3)
  MW_REF(ObjectHighlighter, M5LowerSplitKeyHighlighter1)
  MW_REF(ObjectHighlighter, M5LowerSplitKeyHighlighter3)
  MW_REF(Node, AutolowerSplitKey2)
  MW_REF(Node, AutolowerSplitKey4)

  // The swirl.
  MW_REF(Node, upperGasket)
  MW_REF(InteractableEventSync, swirl1)
  MW_REF(InteractableEventSync, swirl2)
  MW_REF(SnapZoneSync, swirl1SnapZone)
  MW_REF(SnapZoneSync, swirl2SnapZone)
  MW_REF(ObjectHighlighter, swirl1Highlighter)
  MW_REF(ObjectHighlighter, swirl2Highlighter)
  MW_REF(ObjectHighlighter, M5swirl1ObjHighlighter)
  MW_REF(ObjectHighlighter, M5swirl2ObjHighlighter)
  MW_REF(InteractableEventSync, parentSwirl)
  MW_REF(SnapZoneSync, parentSwirlSnapZone)
  MW_REF(ObjectHighlighter, parentSwirl1Highlighter)
  MW_REF(ObjectHighlighter, parentSwirl2Highlighter)
  MW_REF(ObjectHighlighter, M5swirl1ParentObjHighlighter)
  MW_REF(ObjectHighlighter, M5swirl2ParentObjHighlighter)
  MW_REF(Node, M5UpperLockingBarOpenIndicator)
  MW_REF(ObjectHighlighter, upperBar1Highlighter)
  MW_REF(ObjectHighlighter, upperBar2Highlighter)
  MW_REF(ObjectHighlighter, upperBar3Highlighter)
  MW_REF(ObjectHighlighter, upperBar4Highlighter)
  MW_REF(InteractableEventSync, lockingBarDrive)
  MW_REF(Node, M5UpperLockingBarDirection)
  MW_REF(Node, upperAutoMoveBar1)
  MW_REF(Node, upperAutoMoveBar2)
  MW_REF(Node, upperAutoMoveBar3)
  MW_REF(InteractableEventSync, upperKey1)
  MW_REF(InteractableEventSync, upperKey2)
  MW_REF(SnapZoneSync, upperKey1SnapZone)
  MW_REF(SnapZoneSync, upperKey2SnapZone)
  MW_REF(ObjectHighlighter, upperKey1Highlighter)
  MW_REF(ObjectHighlighter, upperKey2Highlighter)
  MW_REF(Node, upperAutoMoveKey1)
  MW_REF(Node, upperAutoMoveKey2)
  MW_REF(Node, upperAutoMoveKey3)
  MW_REF(Node, upperAutoMoveKey4)
  MW_REF(Node, upperAutoMoveKey5)

  // The final clean-up.
  MW_REF(InteractableEventSync, NetworkedcleaningCloth)
  MW_REFS(ObjectHighlighter, M5DirtHighligters)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  const Module5_Sound& m5() const { return BankOrEmpty(soundDataM5); }
};

// What every module-5 step that offers or places parts carries: the grab sound and the collider
// switch.
class Module5Step : public ReactorStep<VandryReactor_Module5> {
 public:
  // The grab listener of every offered part: the module's grab sound on the effects channel.
  void PlayGrabSFX(Ref<Interactor>);
  // Every collider on the object and its active descendants.
  void SetCollider(Node* object, bool on);
  // The shared bank's appearing, blinking and placing sounds go to the voice channel here.
  void Play(const Ref<AudioClip>& clip);
  // Takes a raw pointer to one part, so it is called once for each part offered. Pair it with
  // RemoveGrabSound on the same part when the part is no longer offered, so that the listener does
  // not outlast its use.
  void AddGrabSound(InteractableEventSync* part);
  // Counterpart of AddGrabSound; it needs the same part pointer that was given there.
  void RemoveGrabSound(InteractableEventSync* part);
};

class M5_Start : public Module5Step {
  // MW_TYPE names StepScriptBase here although the C++ base is Module5Step, and every step in this
  // header does the same. Module5Step itself carries no MW_TYPE, so a new step should follow this
  // pattern.
  MW_TYPE(M5_Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  // Takes no arguments, unlike the snap and grab handlers, so it learns nothing about who pressed.
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

// Has no placement handlers or flags: the player handles no reactor parts here, and the stages are
// the checklist and a closing stage.
class M5_S0_Introduction : public Module5Step {
  MW_TYPE(M5_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist, FinishingUp)
 public:
  void OnEnter() override;
  // Static, so the text cannot depend on the state of a step object and can be obtained without
  // one. It is returned by value, so the caller owns its copy.
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M5_S1_Setting_Quench_Ring : public Module5Step {
  MW_TYPE(M5_S1_Setting_Quench_Ring, StepScriptBase)
  MW_INTERNAL_STEPS(ConnectRing, GasketsAndBolts)
 public:
  void OnEnter() override;
  // The four handlers differ only in the index they pass. Part names count from 1 and indices from
  // 0, so quenchRing4 arrives as Segment(3). Each Ref parameter ends when its handler returns, so
  // the raw pointer from tryGet() is meant for use during the call, not for keeping.
  void OnQuenchRing1Snapped(Ref<Node> snapped) { Segment(0, snapped.tryGet()); }
  void OnQuenchRing2Snapped(Ref<Node> snapped) { Segment(1, snapped.tryGet()); }
  void OnQuenchRing3Snapped(Ref<Node> snapped) { Segment(2, snapped.tryGet()); }
  void OnQuenchRing4Snapped(Ref<Node> snapped) { Segment(3, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // The stage arrives as a plain int, so the compiler does not check that it is one of the names
  // listed in MW_INTERNAL_STEPS.
  Routine Run(int step);
  // Returns a new vector on each call. Changing the result does not change the step or the
  // module's own references.
  std::vector<reactor::RoundPart> Segments() const;
  // Shared by all four snap handlers, so a change here affects every segment. The index must stay
  // within 0 to 3.
  void Segment(int i, Node* snapped);
  // One flag for each segment tells which are placed, not just how many: with 1 and 3 set, 2 and 4
  // are still open. The initialisers run only when the object is constructed, so entering the same
  // step object again does not by itself put the flags back to false.
  bool ring1Snapped = false, ring2Snapped = false, ring3Snapped = false, ring4Snapped = false;
};

// Works on the combined ring as one part first and on the two U-bolts after it, following the
// order of the internal steps.
class M5_S2_Installing_Quench_Ring : public Module5Step {
  MW_TYPE(M5_S2_Installing_Quench_Ring, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceRing, PlaceUBolts, FinishingUp)
 public:
  void OnEnter() override;
  // The combined ring is a single part, so it needs no index and has no flag beside those of the
  // U-bolts.
  void OnParentRingSnapped(Ref<Node> snapped);
  void OnUbolt1Snapped(Ref<Node> snapped) { UBolt(0, snapped.tryGet()); }
  void OnUbolt2Snapped(Ref<Node> snapped) { UBolt(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  std::vector<reactor::RoundPart> UBolts() const;
  // Index 0 is ubolt1 and index 1 is ubolt2; the same pairing applies to the two flags below.
  void UBolt(int i, Node* snapped);
  bool ubolt1Snapped = false, ubolt2Snapped = false;
};

// The longest sequence of the module. Two insert pieces are snapped separately, then the body is
// snapped as one part, then a locking bar is touched and two split keys are placed. The internal
// steps beginning with Auto follow the matching player action for the bar and for the keys.
class M5_S3_Installing_Quench_Insert_Body : public Module5Step {
  MW_TYPE(M5_S3_Installing_Quench_Insert_Body, StepScriptBase)
  MW_INTERNAL_STEPS(PreInstall, BoltTighten, PlaceBody, RotateLockingBar, AutoRotateLockingBar, PlaceSplitKeys,
                    AutoPlaceSplitKeys, FinishingUp)
 public:
  void OnEnter() override;
  // The two pieces have their own handlers and indices, while the joined body reports through
  // OnBodySnapped. The three events belong to different stages and should not be merged.
  void OnInsertSnapped1(Ref<Node> snapped) { Piece(0, snapped.tryGet()); }
  void OnInsertSnapped2(Ref<Node> snapped) { Piece(1, snapped.tryGet()); }
  void OnBodySnapped(Ref<Node> snapped);
  // Driven by a touch, not a snap, so it receives the Interactor and no Node.
  void OnInnerLockingBarTouched(Ref<Interactor>);
  // Here the index does not follow the key number minus one. The player places keys 1 and 3, so
  // key 3 arrives as LowerKey(1); keys 2 and 4 have no snap handler and appear in the module as
  // AutolowerSplitKey2 and AutolowerSplitKey4.
  void OnInnerSplitSnapped1(Ref<Node> snapped) { LowerKey(0, snapped.tryGet()); }
  void OnInnerSplitSnapped3(Ref<Node> snapped) { LowerKey(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  std::vector<reactor::RoundPart> Pieces() const;
  // Covers the keys the player places, so index 1 stands for key 3, in line with the snap
  // handlers.
  std::vector<reactor::RoundPart> LowerKeys() const;
  void Piece(int i, Node* snapped);
  void LowerKey(int i, Node* snapped);
  // Takes the material as an argument, so one method can serve both looks the module holds,
  // quenchInsertTransparent and quenchInsertOriginal.
  void SetBodyMaterial(const Ref<Material>& m);
  bool InsertSnapped1 = false, InsertSnapped2 = false;
  // Named after the key numbers, not the indices: LowerKey(1) belongs with M5LowerSplitKey3.
  bool M5LowerSplitKey1 = false, M5LowerSplitKey3 = false;
};

// Runs in the same order as the insert body: two parts, the joined swirl, the locking bars, then
// the split keys. The upper keys are numbered differently from the lower ones, so index code
// cannot be copied across unchanged.
class M5_S4_Installing_Quench_Insert_Swirl : public Module5Step {
  MW_TYPE(M5_S4_Installing_Quench_Insert_Swirl, StepScriptBase)
  MW_INTERNAL_STEPS(PlaceSwirlParts, PlaceSwirlInManway, RotateLockingBars, PlaceSplitKeys, AutoPlaceSplitKeys,
                    FinishingUp)
 public:
  void OnEnter() override;
  void OnSwirl1Snapped(Ref<Node> snapped) { SwirlPart(0, snapped.tryGet()); }
  void OnSwirl2Snapped(Ref<Node> snapped) { SwirlPart(1, snapped.tryGet()); }
  void OnParentSwirlSnapped(Ref<Node> snapped);
  void OnOuterLockingBarTouched(Ref<Interactor>);
  // The player places keys 1 and 2 here, so the index is simply the key number minus one: key 2
  // arrives as UpperKey(1), the index that means key 3 among the lower keys.
  void OnKey1Snapped(Ref<Node> snapped) { UpperKey(0, snapped.tryGet()); }
  void OnKey2Snapped(Ref<Node> snapped) { UpperKey(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  std::vector<reactor::RoundPart> SwirlParts() const;
  std::vector<reactor::RoundPart> UpperKeys() const;
  void SwirlPart(int i, Node* snapped);
  void UpperKey(int i, Node* snapped);
  // Two independent pairs for two different stages. The swirl flags say nothing about the keys, so
  // a test for one stage must read only its own pair.
  bool swirl1Snapped = false, swirl2Snapped = false, key1Snapped = false, key2Snapped = false;
};

// Moves on by events alone: the cloth being grabbed, then the cleaning being reported as done. It
// keeps no flags of its own.
class M5_S5_Final_Cleanup : public Module5Step {
  MW_TYPE(M5_S5_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt, FinishingUp)
 public:
  void OnEnter() override;
  // Has the same parameter as PlayGrabSFX but is a separate handler, because grabbing the cloth is
  // the action the first stage waits for.
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
