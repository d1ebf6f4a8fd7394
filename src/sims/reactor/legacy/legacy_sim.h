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
#include "engine/render/renderer.h"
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

  // The manway insert walkthrough.

  // The Vesk tray step lists.
  // The main beams, the closing plates and the tape gasket.
  MW_REFS(InteractableEventSync, Interactable_MainBeams)
  MW_REFS(SnapZoneSync, SnapZone_MainBeams)
  MW_REF(ObjectHighlighter, OH_MainBeam1)
  MW_REF(ObjectHighlighter, OH_MainBeam2)
  MW_REF(BlendShapeSet, SM_Vesk_ClosingGates)
  MW_REF(ObjectHighlighter, OH_ClosingPlates)
  MW_REF(BlendShapeSet, SM_Vesk_TapeGasket)
  MW_REF(ObjectHighlighter, OH_TapeGasket)
  // The Vesk panels, their pre-cut gaskets and the rope gasket.
  MW_REFS(InteractableEventSync, Interactable_VeskPanels)
  MW_REFS(SnapZoneSync, SnapZone_VeskPanels)
  MW_REFS(Node, GO_VeskPanels)
  MW_REF(Node, SM_Vesk_VeskPanels)
  MW_REF(Material, Mat_VeskTray)
  MW_REF(Material, Mat_VeskTray_Trasparent)
  MW_REF(ObjectHighlighter, OH_VeskPanel1)
  MW_REF(ObjectHighlighter, OH_VeskPanel2)
  MW_REF(ObjectHighlighter, OH_VeskPanel3)
  MW_REF(ObjectHighlighter, OH_VeskPanel4)
  MW_REF(ObjectHighlighter, OH_VeskPanels)
  MW_REF(BlendShapeSet, SM_Vesk_PreCutGasketParts)
  MW_REF(BlendShapeSet, SM_Pre_Cut_Gasket_All)
  MW_REF(ObjectHighlighter, OH_PrecutGasketOuter)
  MW_REF(ObjectHighlighter, OH_PrecutGasketOther)
  MW_REF(Node, ThermoCouple)
  MW_REF(BlendShapeSet, SM_RopeCutGasket)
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
  MW_REF(ObjectHighlighter, Vesk_Thermocouple)
  MW_REF(Node, TCPNuts_Vesk)
  MW_REF(Node, TCPBolts_Vesk)
  // The clean-up: the cloth, the dirt and the wiping area.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtHiglighterM2)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  // The bottom basket step lists.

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
