#pragma once
// The combined reactor sim: one scene component that holds the references of every step of the
// earlier single-sim form of the reactor training (the selection-confirmed walkthroughs of the
// Vesk tray, the bottom basket and the manway insert, and the step lists of the Vesk tray and
// the bottom basket), and its start step.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/animation/blend_shapes.h"
#include "engine/animation/clip_player.h"
#include "engine/animation/video_player.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/drive.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/toolkit/switch_action.h"
#include "multiplayer/drive_pointer_sync.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"
#include "sims/reactor/legacy/legacy_props.h"

namespace mw {

class VandryReactor_Sim : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Sim, ReactorModuleSim)
 public:
  // The menu, the start button and the spots.
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, DirtPreview)
  MW_REFS(Node, SpawnPointsForLobby)
  MW_REFS(Node, SpawnPointsForReactor1)
  MW_REFS(Node, SpawnPointsForReactor2)
  MW_REF(Node, BB_TraineePos1)
  MW_REF(Node, BB_TrainerPos1)
  MW_REF(Node, BB_TrainerPos2)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(Node, SafetyGuidelineMenu)

  // The effects, the blend-shape runner, the wipe timers and the board.
  MW_REF(LerpPos, lerPing)
  MW_REF(LerpPos, BB_RightLerp)
  MW_REF(LerpPos, BB_LeftLerp)
  MW_REF(BlendShapes, bs)
  MW_REF(LerpScale, Scaling1)
  MW_REF(LerpScale, Scaling2)
  MW_REF(Fader, FadeEffect)
  MW_REF(CleaningFunctionality, cleaninganim)
  MW_REF(CleaningBB, BBDirt)
  MW_REF(CleaningVeskMainBeams, VeskPanelDirt)
  MW_REF(UI_Handler, Vesk_Tray_UI_Next)
  MW_REF(Raycasttest, rayCheck)

  // The mirrored selection pointer of the walkthroughs.
  MW_REF(PointerEventSync, straightPointer)

  // Spotted objects of every family share these (the steps' own groups are in their files).
  MW_REF(Node, ClothObj)
  MW_REF(Node, SliderGO)
  MW_REF(Node, ClothInteractionUIFill)
  MW_REF(InteractableEventSync, cloth)
  MW_REF(UiSlider, DirtSlider)

  // The first-generation bottom basket: the panels, the teleport spots and the rig's parts.
  MW_REF(Node, Trainee_SpawnPosition)
  MW_REF(Node, firstPosition)
  MW_REF(Node, ThirdPosition)
  MW_REF(UiButton, startButton)
  MW_REF(Node, SceneUI_Start)
  MW_REF(UiButton, BB_startbutton)
  MW_REF(Node, BB_start_UI)
  MW_REF(Node, PsuedoBodyGO)
  MW_REF(Node, AxisMovemovement)
  MW_REF(SwitchAction, activateRay)
  // The reactor, its wipe, and the cloth.
  MW_REF(ObjectHighlighter, Reactor_BB)
  MW_REF(Renderer, Reactor)
  MW_REF(Material, ReactorMat)
  MW_REF(ObjectHighlighter, Cloth)
  // The basket's parts: blend-shape meshes, objects and highlighters.
  MW_REF(BlendShapeSet, BB_Cloth)
  MW_REF(BlendShapeSet, BB_RightAssembly)
  MW_REF(BlendShapeSet, BB_LeftAssembly)
  MW_REF(BlendShapeSet, BB_LocatingCross)
  MW_REF(BlendShapeSet, BB_Bolts_Scaling)
  MW_REF(BlendShapeSet, BB_Bolts_Nuts)
  MW_REF(BlendShapeSet, BB_FeelerGauge)
  MW_REF(BlendShapeSet, BB_Bolts_Movement)
  MW_REF(Node, BB_Assembly)
  MW_REF(Node, BB_AssemblyRight)
  MW_REF(Node, BB_AssemblyLeft)
  MW_REF(ObjectHighlighter, Half_BB_Right)
  MW_REF(ObjectHighlighter, Half_BB_Left)
  MW_REF(ClipPlayer, BB_Right)
  MW_REF(ClipPlayer, BB_Left)
  MW_REF(Node, Locating_Cross)
  MW_REF(ObjectHighlighter, OH_LocatingCross)
  MW_REF(Node, BB_BoltsObj)
  MW_REF(Node, BB_Bolts_NutsGO)
  MW_REF(ObjectHighlighter, Bolts)
  MW_REF(ObjectHighlighter, Nuts)
  MW_REF(ObjectHighlighter, BB)
  // The feeler gauge.
  MW_REF(ObjectHighlighter, FeelerGauge)
  MW_REF(InteractableEventSync, Gauge)
  MW_REF(Node, FeerlerGaugeGameObj)
  MW_REF(Node, SnapZoneforFeller)
  MW_REF(SnapZone, Feeler)
  MW_REF(ClipPlayer, FeelerGaugeAnim)
  MW_REF(Node, HighlightMeshContainerforGauge)
  MW_REF(ObjectHighlighter, SnapZoneHightlighter)

  // The Vesk tray walkthrough.
  // Teleport targets, the start panel, the board, the part groups and the scaffolds.
  MW_REF(Node, SecondPosition)
  MW_REF(Node, FourthPosition)
  MW_REF(Node, Vesk_tray_StartUI)
  MW_REF(Node, Instriction_Vesk_Tray_UI)
  MW_REF(Node, Main_Beams)
  MW_REF(Node, ClosingPlates)
  MW_REF(Node, Vesk_Panels_Parts)
  MW_REF(Node, SplitSets_VeskPanel)
  MW_REF(Node, Splitset_MainBeam)
  MW_REF(Node, Splitset_supportingRing)
  MW_REF(Node, Vesk_Scaffolding)
  MW_REF(Node, Vesk_Scaffolding2)
  // The highlights of each stage.
  MW_REF(ObjectHighlighter, Vesk_MainBeam)
  MW_REF(ObjectHighlighter, Vesk_ClosingPlates)
  MW_REF(ObjectHighlighter, Vesk_GlueCutGasket)
  MW_REF(ObjectHighlighter, Vesk_PanelsParts)
  MW_REF(ObjectHighlighter, Vesk_PrecutGasket)
  MW_REF(ObjectHighlighter, Vesk_PreCutGAsketAll)
  MW_REF(ObjectHighlighter, Vesk_RopeGasket)
  MW_REF(ObjectHighlighter, Vesk_Thermocouple)
  MW_REF(ObjectHighlighter, Vesk_ManWay)
  MW_REF(ObjectHighlighter, Vesk_WedgeStay)
  MW_REF(ObjectHighlighter, Vesk_SpitSetsForPanel)
  MW_REF(ObjectHighlighter, Vesk_SplitSetForMainBeam)
  MW_REF(ObjectHighlighter, Vesk_SplitsetForSupportingRing)
  // The meshes each part comes in by.
  MW_REF(BlendShapeSet, SM_Vesk_MainBeams)
  MW_REF(BlendShapeSet, SM_Vesk_ClosingGates)
  MW_REF(BlendShapeSet, SM_Vesk_GlueTapeGasket)
  MW_REF(BlendShapeSet, SM_Vesk_VeskPanels)
  MW_REF(BlendShapeSet, SM_Vesk_PanelsAll)
  MW_REF(BlendShapeSet, SM_Vesk_PreCutGasketParts)
  MW_REF(BlendShapeSet, SM_Pre_Cut_Gasket_All)
  MW_REF(BlendShapeSet, SM_RopeCutGasket)
  MW_REF(BlendShapeSet, SM_Thermocouple)
  MW_REF(BlendShapeSet, SM_Manway)
  MW_REF(BlendShapeSet, SM_WedgeStayForPAnel)
  MW_REF(BlendShapeSet, SM_SpitSetsForPanel)
  MW_REF(BlendShapeSet, SM_SplitForMainBeam)
  MW_REF(BlendShapeSet, SM_SplitforSupportingRing)
  // The main beams' material, which their wipe fades.
  MW_REF(Material, Vesk_matMainBeam)

  // The manway insert walkthrough.
  MW_REF(Node, FifthPosition)
  MW_REF(Node, SeventhPOs)
  MW_REF(Node, SixthPosition)
  // The two halves, their zones and the pre-cut gasket of the seam.
  MW_REF(Node, ManwayInsert1)
  MW_REF(Node, ManwayInsert2)
  MW_REF(ObjectHighlighter, OHMaywayInsert1)
  MW_REF(ObjectHighlighter, OHManwayInsert2)
  MW_REF(Node, SZManwayInsert1Mod4)
  MW_REF(Node, SZManwayInsert2Mod4)
  MW_REF(SnapZone, SZManwayInsert1)
  MW_REF(SnapZone, SZManwayInsert2)
  MW_REF(Node, HMCManWayInsert1)
  MW_REF(Node, HMCManWayInsert2)
  MW_REF(Node, PreCutGasketMod4)
  MW_REF(ClipPlayer, PreCutGasketMod4Anim)
  // Bolts and nuts, the arrow, the closing plates and the ring gasket.
  MW_REF(Node, BoltsGo)
  MW_REF(Node, NUtsMod4GO)
  MW_REFS(Node, NutsMod4)
  MW_REF(ClipPlayer, NutsAnimMods4)
  MW_REF(ClipPlayer, BoltsAnimMod4)
  MW_REF(Node, ArrowHead)
  MW_REF(Node, ClosingPlatesGoMod4)
  MW_REF(ObjectHighlighter, OHClosingPlatesMod4)
  MW_REF(ClipPlayer, ClosingPlateMod4Anim)
  MW_REF(Node, RingGAsketGOMod4)
  MW_REF(ObjectHighlighter, OHRingGasketMOd4)
  MW_REF(ClipPlayer, RingGasketMod4Anim)
  MW_REF(ObjectHighlighter, OHLockingBar1)
  MW_REF(ObjectHighlighter, OHLockingBar2)
  MW_REF(ObjectHighlighter, OHLockingBar3)
  MW_REF(ObjectHighlighter, OHLockingBar4)
  MW_REF(ObjectHighlighter, OHLockingBar5)
  MW_REF(ObjectHighlighter, OHLockingBar6)
  // The whole insert and its zone over the manway.
  MW_REF(Node, ManwayINsertGO)
  MW_REF(Node, SnapZoneOfManwayInsertWhole)
  MW_REF(SnapZone, SZManwayInsertComplete)
  MW_REF(Node, HMCSZManywayComplete)
  MW_REF(ObjectHighlighter, OHCompleteManwayInsert)
  MW_REF(Node, ManWayInsertWhole_Cube)
  MW_REF(ClipPlayer, ManywayLerpDownAnim)
  // The film, the locking bar that is turned and the others that follow it.
  MW_REF(Node, UIVideoPanelMOD4)
  MW_REF(VideoPlayer, UIVideoLB)
  MW_REF(Node, LockingBarJoint)
  MW_REF(RotaryDrive, LockingBarMovable1)
  MW_REF(Interactable, LockingBarIF)
  MW_REF(ClipPlayer, LB1Anim)
  MW_REF(ClipPlayer, LB2Anim)
  MW_REF(ClipPlayer, LB3Anim)
  MW_REF(ClipPlayer, LB4Anim)
  MW_REF(ClipPlayer, LB5Anim)
  // The split keys and what grows once both are in.
  MW_REF(Node, SplitKey1II)
  MW_REF(Node, Splitkey2II)
  MW_REF(Node, SZSP1)
  MW_REF(Node, SZSP2)
  MW_REF(SnapZone, SZSplitkey1)
  MW_REF(SnapZone, SZSplitkey2)
  MW_REF(Node, HMCSP1)
  MW_REF(Node, HMCSP2)
  MW_REF(ObjectHighlighter, OHSP1)
  MW_REF(ObjectHighlighter, OHSP2)
  MW_REF(Node, GOSP1)
  MW_REF(Node, GOSP2)
  MW_REF(Node, GOSP3)
  MW_REF(Node, GOSP4)
  // The lists the scaler is handed: it keeps the list it was given (not a copy) until its next
  // run, so each lives as long as the sim.
  std::vector<Ref<Node>> manwayHalvesGrown, splitKeysGrown, splitKeyPartsGrown;

  // The Vesk tray step lists.
  // The main beams, the closing plates and the tape gasket.
  MW_REFS(InteractableEventSync, Interactable_MainBeams)
  MW_REFS(SnapZoneSync, SnapZone_MainBeams)
  MW_REF(ObjectHighlighter, OH_MainBeam1)
  MW_REF(ObjectHighlighter, OH_MainBeam2)
  MW_REF(ObjectHighlighter, OH_ClosingPlates)
  MW_REF(BlendShapeSet, SM_Vesk_TapeGasket)
  MW_REF(ObjectHighlighter, OH_TapeGasket)
  // The Vesk panels, their pre-cut gaskets and the rope gasket.
  MW_REFS(InteractableEventSync, Interactable_VeskPanels)
  MW_REFS(SnapZoneSync, SnapZone_VeskPanels)
  MW_REFS(Node, GO_VeskPanels)
  MW_REF(Material, Mat_VeskTray)
  MW_REF(Material, Mat_VeskTray_Trasparent)
  MW_REF(ObjectHighlighter, OH_VeskPanel1)
  MW_REF(ObjectHighlighter, OH_VeskPanel2)
  MW_REF(ObjectHighlighter, OH_VeskPanel3)
  MW_REF(ObjectHighlighter, OH_VeskPanel4)
  MW_REF(ObjectHighlighter, OH_VeskPanels)
  MW_REF(ObjectHighlighter, OH_PrecutGasketOuter)
  MW_REF(ObjectHighlighter, OH_PrecutGasketOther)
  MW_REF(Node, ThermoCouple)
  MW_REF(ObjectHighlighter, OH_RopeCutGasket)
  // The wedge stays and the three sets of split keys.
  MW_REFS(InteractableEventSync, Interactable_WedgeStay)
  MW_REFS(SnapZoneSync, SnapZone_WedgeStay)
  MW_REF(ObjectHighlighter, OH_WedgeStaay1)
  MW_REF(ObjectHighlighter, OH_WedgeStaay2)
  MW_REF(Node, GO_WedgeStayAll)
  MW_REF(ObjectHighlighter, OH_WedgeStaayAll)
  MW_REFS(InteractableEventSync, Interactable_SplitKeys_BetweenVeskPanels)
  MW_REFS(SnapZoneSync, SnapZone_SplitKeys_BetweenVeskPanels)
  MW_REFS(ObjectHighlighter, OH_SplitKeys_BetweenVeskPanels)
  MW_REF(Node, GO_SplitKeysBetweenPanels)
  MW_REF(ObjectHighlighter, OH_SplitKeys_BetweenVeskPanelsAll)
  MW_REFS(InteractableEventSync, Interactable_SplitKeys_AlongVeskPanels)
  MW_REFS(SnapZoneSync, SnapZone_SplitKeys_AlongVeskPanels)
  MW_REFS(ObjectHighlighter, OH_SplitKeys_AlongVeskPanels)
  MW_REF(Node, GO_SplitKeysAlongPanels)
  MW_REF(ObjectHighlighter, OH_SplitKeys_AlongVeskPanelsAll)
  MW_REFS(InteractableEventSync, Interactable_SplitKeys_AtSupportRing)
  MW_REFS(SnapZoneSync, SnapZone_SplitKeys_AtSupportRing)
  MW_REFS(ObjectHighlighter, OH_SplitKeys_AtSupportRing)
  MW_REF(Node, GO_SplitKeysSupportRing)
  // The scaffold under the tray and the floors the crew stands on.
  MW_REF(Node, GO_Scaffold)
  MW_REF(Node, SurfaceColliderOne)
  MW_REF(Node, SurfaceColliderTwo)
  // The thermocouple passage.
  MW_REF(Node, Vesk_ThermoCoupleAssembly)
  MW_REF(Node, TCPNuts_Vesk)
  MW_REF(Node, TCPBolts_Vesk)
  // The clean-up: the cloth, the dirt and the wiping area.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtHiglighterM2)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  // The bottom basket step lists.
  // The halves, the whole basket and their zones; the locating cross, the measuring tape and
  // its arrow; the assembly's seat in the vessel, and the feeler gauge's highlighter and zone.
  MW_REF(InteractableEventSync, Interactable_BB_Left)
  MW_REF(InteractableEventSync, Interactable_BB_Right)
  MW_REF(SnapZoneSync, SnapZone_BB_Left)
  MW_REF(SnapZoneSync, SnapZone_BB_Right)
  MW_REF(ObjectHighlighter, OH_BB_Left)
  MW_REF(ObjectHighlighter, OH_BB_Right)
  MW_REF(InteractableEventSync, Interactable_BB_Full)
  MW_REF(SnapZoneSync, SnapZone_BB_Full)
  MW_REF(ObjectHighlighter, OH_BB_Full)
  MW_REF(Node, GO_LocatingCross)
  MW_REF(Node, GO_MeasuringTape)
  MW_REF(Node, GO_Arrow)
  MW_REF(Node, BB_AssemblySnapZone)
  MW_REF(ObjectHighlighter, OH_BB_FeelerGuage)
  MW_REF(SnapZoneSync, BB_Feeler)

  void UngrabFromBothHands() {}

 protected:
  // Takes the local rig, then has the mirrored pointer follow the rig's right straight pointer,
  // which the ray switch shows and hides.
  void OnStart() override;

 private:
  RayPointer* BindRig();
  void ShowRay(bool on);
};

// The same sim under the name some scenes give it.
class Bathtub_Vesk_Tray_Sim : public VandryReactor_Sim {
  MW_TYPE(Bathtub_Vesk_Tray_Sim, VandryReactor_Sim)
};

using LegacyStep = ReactorStep<VandryReactor_Sim>;

// A one-step tour of the sim. In a session each participant confirms on its own device: it
// selects what glows there, and the first selection of a part ends that stage on every device.
class LegacyTour : public LegacyStep {
 protected:
  // The chime of a confirmed stage.
  void Chime();
  // The hand's ray, shown or hidden by the sim's switch.
  void Ray(bool on);
  // A reminder from `start` s on, repeated every (its length + 7) s.
  void Remind(const Ref<AudioClip>& clip, float start);
};

// Whether a selection puts out the glow of what its stage waits for: one on this device always
// does (a miss too); another device's copy only when it is of what glows (a copy of its own
// board's Next, or of a stage this device has already left, leaves the glow on).
bool PutsGlowOut(VandryReactor_Sim& s, bool accepted);

// The wipe is over: the cloth's progress fill goes, a second later the hand lets go of the
// cloth, which comes to rest, and a second after that the cloth goes.
Routine PutAwayCloth(StepScriptBase& step, VandryReactor_Sim& sim);

// Places everyone by role: solo play goes on at once, the trainer's start press starts a session.
class Start : public LegacyStep {
  MW_TYPE(Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();
  void OnGrab(Ref<Interactor>) { Complete(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

}  // namespace mw
