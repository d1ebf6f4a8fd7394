#pragma once
// Reactor module 13: the top filter tray. The trainees place the secondary beams between the main
// beams and the wall (the rest of the beams, the closing plates and the tape gasket follow by
// themselves), the side and centre panels of the filter tray, the filter tray's split keys after
// its wedge plates are in, and, once the tray is wiped clean, a filter element and its split key;
// the other elements and keys are placed for them. The module rests on the completion screen.
#include <string>
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/animation/blend_shapes.h"
#include "engine/render/material.h"
#include "interaction/player_rig.h"
#include "multiplayer/drive_pointer_sync.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/instruction_boards.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

class Module13_Sound : public Asset {
  MW_TYPE(Module13_Sound, Asset)
 public:
  MW_CLIP(Top_Filter_VO1)
  MW_CLIP(Top_Filter_VO2)
  MW_CLIP(Top_Filter_VO3)
  MW_CLIP(Top_Filter_VO4)
  MW_CLIP(Top_Filter_VO5)
  MW_CLIP(Top_Filter_VO6)
  MW_CLIP(Top_Filter_VO7)
  MW_CLIP(Top_Filter_VO8)
  MW_CLIP(Top_Filter_VO9)
  MW_CLIP(Top_Filter_VO10)
  MW_CLIP(Top_Filter_VO11)
  MW_CLIP(Top_Filter_VO12)
  MW_CLIP(Top_Filter_VO13)
  MW_CLIP(Top_Filter_VO14)
  MW_CLIP(Top_Filter_VO15)
  MW_CLIP(Top_Filter_VO15_1)
  MW_CLIP(Top_Filter_VO15_2)
  MW_CLIP(Top_Filter_VO16)
  MW_CLIP(Top_Filter_VO17)
  MW_CLIP(Top_Filter_VO18)
  MW_CLIP(Top_Filter_VO19)
  MW_CLIP(Top_Filter_VO20)
  MW_CLIP(Top_Filter_VO21)
  MW_CLIP(Top_Filter_VO22)
  MW_CLIP(Top_Filter_VO23)
  MW_CLIP(Top_Filter_VO24)
  MW_CLIP(Top_Filter_VO25)
  MW_CLIP(Top_Filter_VO26)
  MW_CLIP(Top_Filter_VO27)
  MW_CLIP(Top_Filter_VO28)
  MW_CLIP(Top_Filter_VO29)
  MW_CLIP(Top_Filter_VO30)
  MW_CLIP(Top_Filter_VO31)
  MW_CLIP(Top_Filter_VO32)
  MW_CLIP(Top_Filter_VO33)
  MW_CLIP(Top_Filter_VO34)
  MW_CLIP(Top_Filter_VO35)
  MW_CLIP(Top_Filter_VO36)
  MW_CLIP(Top_Filter_VO17_1)
  MW_CLIP(Top_Filter_VO17_2)
};

class VandryReactor_Module_13 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_13, ReactorModuleSim)
 public:
  // Menus and places.
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REFS(Node, lobby_spawn_pos)
  MW_REF(Node, TrainerPos1)
  MW_REF(Node, SoloTraineePos1)
  MW_REFS(Node, reactor_spawn_pos0)
  MW_REF(Node, TraineePos2)

  // Audio.
  MW_REF(Module13_Sound, soundDataM13)
  MW_CLIP(teleport_vo)
  MW_CLIP(grabbed_sfx)

  // The secondary beams, their closing plates and the tape gasket.
  MW_REF(InteractableEventSync, SecondaryBeamLeft)
  MW_REF(InteractableEventSync, SecondaryBeamRight)
  MW_REF(SnapZoneSync, SecondaryBeamLeftSnapzone)
  MW_REF(SnapZoneSync, SecondaryBeamRightSnapzone)
  MW_REF(ObjectHighlighter, SecondaryBeamLeftHighlighter)
  MW_REF(ObjectHighlighter, SecondaryBeamRightHighlighter)
  MW_REF(Node, AutoplacedSecondaryBeams)
  MW_REF(Node, AutoplacedSecondaryBeamHighlighter)
  MW_REF(Node, AutoplacedClosingPlate)
  MW_REF(Node, AutoplacedClosingplateSecondaryBeam)
  MW_REF(Node, AutoplacedTapeGasket)
  MW_REF(ObjectHighlighter, AutoplacedClosingPlateHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedClosingPlateSecondaryBeamHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedTapeGasketHighlighter)

  // The filter tray.
  MW_REFS(Node, FilterTrayPanel)
  MW_REF(InteractableEventSync, FilterTrayLeft)
  MW_REF(InteractableEventSync, FilterTrayRight)
  MW_REF(SnapZoneSync, FilterTrayLeftSnapzone)
  MW_REF(SnapZoneSync, FilterTaryRightSnapzone)
  MW_REF(ObjectHighlighter, FilterTrayLeftHighlighter)
  MW_REF(ObjectHighlighter, FilterTrayRightHighlighter)
  MW_REFS(Node, AutoplacedFilterTray)
  MW_REF(ObjectHighlighter, AutoplacedFilterTrayHighlighter)
  MW_REF(Node, AutoplacedFilterTrayPanels)
  MW_REF(ObjectHighlighter, AutoplacedFilterTrayPanelHighlighter)
  MW_REF(InteractableEventSync, CenterFilterTrayPanel)
  MW_REF(SnapZoneSync, CenterFilterTrayPanelSnapzone)
  MW_REF(ObjectHighlighter, CenterFilterTrayPanelHighlighter)

  // Securing the tray.
  MW_REF(Node, AutoplacdWPGasket)
  MW_REFS(Node, AutoplacedWedgePlate)
  MW_REF(BlendShapeSet, WedgePlate)
  MW_REF(BlendShapeSet, SKFilterTray)
  MW_REF(BlendShapes, bs)
  MW_REF(InteractableEventSync, SKLeftFilterTray)
  MW_REF(InteractableEventSync, SKRightFilterTray)
  MW_REF(SnapZoneSync, SKLeftFilterTraySnapzone)
  MW_REF(SnapZoneSync, SKRightFilterTraySnapzone)
  MW_REF(ObjectHighlighter, SKLeftFilterTrayHighlighter)
  MW_REF(ObjectHighlighter, SKRightFilterTrayHighlighter)
  MW_REFS(Node, AutoplacedSkiltKeysFilterTray)

  // The cleaning and the filter elements.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtPanelM13)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)
  MW_REF(Node, AutoplacedFilterGasket)
  MW_REF(ObjectHighlighter, FilterGaketHighlighter)
  MW_REF(InteractableEventSync, FilterElement)
  MW_REF(InteractableEventSync, SKFilterElement)
  MW_REF(SnapZoneSync, FilterElementSnapzone)
  MW_REF(SnapZoneSync, SKFilterElementSnapzone)
  MW_REF(ObjectHighlighter, FilterElementHighlighter)
  MW_REF(ObjectHighlighter, SKFilterElementHighlighter)
  MW_REFS(Node, AutoplacedFilterElements)
  MW_REFS(Node, AutoplacedSKFilterElemenets)

  // Held for the scene; no step reads them.
  MW_REF(Node, TraineePos1)
  MW_REF(Node, TrainerPos2)
  MW_REF(Node, OntopofVeskTray)
  MW_REF(Node, FilterElementPos)
  MW_REF(Node, SKFilterPos)
  MW_REF(Node, SKFilterTrayPos)
  MW_REF(Node, raycastAction)
  MW_REF(Node, straightObjectPointer)
  MW_REF(RigTeleporter, instantTeleporter)
  MW_REF(RigTeleporter, dashTeleporter)
  MW_REF(UI_Handler_Module3, UIHandlerM3)
  MW_REF(Node, axisMovement)
  MW_REF(Node, woodenBoard)
  MW_REF(Node, UIPanelM3)
  MW_REF(Node, measureTape)
  MW_REF(Material, dirtMaterial)

  const Module13_Sound& m13() const { return BankOrEmpty(soundDataM13); }
  // The grab sound of the filter elements' step, on the cloth, the element and its key.
  void PlayGrabSFX(Ref<Interactor>);
};

// What the steps of the module share: the grab sound, the scale-in and the collider switch.
class Module13Step : public ReactorStep<VandryReactor_Module_13> {
 public:
  void PlayGrabSFX(Ref<Interactor>);

 protected:
  void CheckColliderOFF(Node* object) { sim->CheckColliderOFF(object); }
  // The step's grab sound on a part's grab, and off it again.
  void ListenGrab(InteractableEventSync* part);
  void UnlistenGrab(InteractableEventSync* part);
  // A part placed by hand: the part, its zone and the zone's highlighter; the part's own
  // highlighter sits on its first child or below it.
  struct Placed {
    InteractableEventSync* part = nullptr;
    SnapZoneSync* zone = nullptr;
    ObjectHighlighter* zoneHighlighter = nullptr;
  };
  // The task's objects are shown and scale in, its parts with grab off.
  void OfferTask(const std::vector<Node*>& shown, const std::vector<Placed>& parts);
  // Blinks, pulses each part and its zone's ghost, shows the zones and lets the parts be taken.
  void ArmTask(const std::vector<Placed>& parts);
  // The snap's tidy-up, after the handler's listeners are gone: the pulses stop, the ghost goes,
  // grab and the colliders of the part and its zone go off.
  void TidyPlaced(const Placed& p, bool grabOff = true);
  // One part brought down onto its place by itself: it scales in, pulses, its target glows while
  // it moves to its world height, and the placement sounds `settleMs` after the move starts.
  Routine LowerIntoPlace(Node* part, ObjectHighlighter* target, float y, int settleMs);
};

class Start_Module_13 : public Module13Step {
  MW_TYPE(Start_Module_13, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M13_S0_Introduction : public Module13Step {
  MW_TYPE(M13_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(IntroDuction, OnStepComplete)
 public:
  void OnEnter() override;
  // The five points of the safety checklist, as the menu shows them.
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M13_S1_InstallingMainAndSecondaryBeam : public Module13Step {
  MW_TYPE(M13_S1_InstallingMainAndSecondaryBeam, StepScriptBase)
  MW_INTERNAL_STEPS(SecondaryBeamInstallation, AutoplacedSecondaryBeams, AutoplacedClosingPlate,
                    AutoplacedClosingPlateSecondaryBeam, AutoplacedTapeGaket)
 public:
  void OnEnter() override;
  void OnLeftBeamSnapped(Ref<Node>) { BeamSnapped(true); }
  void OnRightBeamSnapped(Ref<Node>) { BeamSnapped(false); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine BeamSnapped(bool left);
  Placed Beam(bool left) const;
  bool SecondaryBeamLeftSnapped = false, SecondaryBeamRightSnapped = false;
};

class M13_S2_InstallingFilterTrayPanels : public Module13Step {
  MW_TYPE(M13_S2_InstallingFilterTrayPanels, StepScriptBase)
  MW_INTERNAL_STEPS(FilterTraypanelInstallation, AutoplacedFilterTray, AutoplacedFilterTrayPanels,
                    CentreFilterPanelInstallation, Outro)
 public:
  void OnEnter() override;
  void OnLeftFilterSnapped(Ref<Node>) { SidePanelSnapped(true); }
  void OnRightFilterSnapped(Ref<Node>) { SidePanelSnapped(false); }
  void OnCenterFilterTrayPanelSnapped(Ref<Node> snapped) { CentreSnapped(snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine SidePanelSnapped(bool left);
  Routine CentreSnapped(Node* snapped);
  Placed Panel(bool left) const;
  bool LeftFilterSnapped = false, RightFilterSnapped = false;
};

class M13_S3_SecuringFilterTrayPanels : public Module13Step {
  MW_TYPE(M13_S3_SecuringFilterTrayPanels, StepScriptBase)
  MW_INTERNAL_STEPS(AutoplacedWedgeStay, SplitKeyInstallation, AutoPlacedSK)
 public:
  void OnEnter() override;
  void OnLeftSKSnapped(Ref<Node>) { KeySnapped(true); }
  void OnRightSKSnapped(Ref<Node>) { KeySnapped(false); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine KeySnapped(bool left);
  Placed Key(bool left) const;
  // The objects come up where they sit, and the driven part runs its blend shape home.
  Routine DriveHome(const std::vector<Ref<Node>>& objects, BlendShapeSet* driven);
  bool SKLeftSnapped = false, SKRightSnapped = false;
};

class M13_S4_InstallingFilterElements : public Module13Step {
  MW_TYPE(M13_S4_InstallingFilterElements, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt, FilterElementGasketInstallation, FilterElementInstallation,
                    SkFilterElementInstallation, AutoplacedFilterElement, AutoplacedSKFilterElements)
 public:
  void OnEnter() override;
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();
  void OnFilterElementSnapped(Ref<Node>) { PartSnapped(Element()); }
  void OnSKFilterElementSnapped(Ref<Node>) { PartSnapped(ElementKey()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine PartSnapped(Placed p);
  Placed Element() const;
  Placed ElementKey() const;
  void Unlisten(const Placed& p);
  // The objects appear where they sit, pulse and are placed.
  Routine AutoPlace(const std::vector<Ref<Node>>& objects);
};

class M13_S5_FinalCleanup : public Module13Step {
  MW_TYPE(M13_S5_FinalCleanup, StepScriptBase)
  MW_INTERNAL_STEPS(FinalCleanup)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
