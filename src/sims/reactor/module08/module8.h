#pragma once
// Reactor module 8: the standard Tolm tray. The trainees place the two outer Tolm panels, then
// the two middle and the two manway panels, fit two split keys between the panels (the other
// four are driven home for them) and wipe the finished tray clean. The module rests on its
// completion screen.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

class Module8_Sound : public Asset {
  MW_TYPE(Module8_Sound, Asset)
 public:
  MW_CLIP(Standard_Tolm_Tray_VO1)
  MW_CLIP(Standard_Tolm_Tray_VO2)
  MW_CLIP(Standard_Tolm_Tray_VO3)
  MW_CLIP(Standard_Tolm_Tray_VO4)
  MW_CLIP(Standard_Tolm_Tray_VO5)
  MW_CLIP(Standard_Tolm_Tray_VO6)
  MW_CLIP(Standard_Tolm_Tray_VO7)
  MW_CLIP(Standard_Tolm_Tray_VO8)
  MW_CLIP(Standard_Tolm_Tray_VO9)
  MW_CLIP(Standard_Tolm_Tray_VO10)
  MW_CLIP(Standard_Tolm_Tray_VO11)
  MW_CLIP(Standard_Tolm_Tray_VO12)
  MW_CLIP(Standard_Tolm_Tray_VO13)
  MW_CLIP(Standard_Tolm_Tray_VO14)
  MW_CLIP(Standard_Tolm_Tray_VO15)
  MW_CLIP(Standard_Tolm_Tray_VO16)
  MW_CLIP(Standard_Tolm_Tray_VO17)
  MW_CLIP(Standard_Tolm_Tray_VO18)
  MW_CLIP(Teleport_VO)
};

// One part the trainees place: the part, its zone, the zone's ghost highlighter and its own.
#define MW_M8_PART(Prefix, ZoneName)                  \
  MW_REF(InteractableEventSync, Prefix##Interactable) \
  MW_REF(SnapZoneSync, ZoneName)                      \
  MW_REF(ObjectHighlighter, Prefix##Highlighter)      \
  MW_REF(ObjectHighlighter, Prefix##ObjHighlighter)

class VandryReactor_Module8 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module8, ReactorModuleSim)
 public:
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(Node, MenuPositionOne)
  // Where the menu goes when the crew is brought across to the manway panels, and to the keys.
  MW_REF(Node, MenuPositionThree)
  MW_REF(Node, MenuPositionFour)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REF(Node, BB_TrainerPos1)
  MW_REF(RigTeleporter, instantTeleporter)
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(Node, LobbySpawnPosForTrainee)
  MW_REFS(Node, InsideReactorPosforTrainee)
  MW_REF(Node, forAcrossTolmpanels)
  MW_REF(Node, forParallelTolmpanels)
  MW_REF(Node, forAcrossTolmSplitkeys)
  MW_REF(Node, AutoPlaceSplitkeyLeft)
  MW_REF(Node, AutoPlaceSplitkeyRight)
  MW_REF(Node, AutoPlaceSplitkeyForward)
  MW_REF(Node, AutoPlaceSplitkeyBackward)
  MW_REF(Node, progressCircle)
  MW_REF(Node, dirtHandler)

  MW_M8_PART(M8OuterTolmPanel1, M8OuterTolmPanel1Sanpzone)
  MW_M8_PART(M8OuterTolmPanel2, M8OuterTolmPanel2Snapzone)
  MW_M8_PART(M8MiddleTolmPanel1, M8MiddleTolmPanel1Sanpzone)
  MW_M8_PART(M8MiddleTolmPanel2, M8MiddleTolmPanel2Sanpzone)
  MW_M8_PART(M8ManwayTolmPanel1, M8ManwayTolmPanel1Sanpzone)
  MW_M8_PART(M8ManwayTolmPanel2, M8ManwayTolmPanel2Sanpzone)
  MW_M8_PART(M8SplitKey1, M8SplitKey1Sanpzone)
  MW_M8_PART(M8SplitKey2, M8SplitKey2Sanpzone)

  MW_REF(ObjectHighlighter, cleaningClothHighlighter)
  MW_REFS(ObjectHighlighter, AutoPlaceSplitkeyObjHighlighters)
  MW_REFS(ObjectHighlighter, DirtHighligters)
  MW_REFS(Collider, M8DisableColliders)
  MW_REF(Module8_Sound, soundDataM8)
  MW_REF(Material, dirtMaterial)

  const Module8_Sound& m8() const { return BankOrEmpty(soundDataM8); }
};

#undef MW_M8_PART

// The steps of module 8: the step operations of the pattern, and what module 8 does its own way.
class Module8Step : public ReactorStep<VandryReactor_Module8> {
 public:
  // The grab sound of a part.
  void PlayGrabSFX(Ref<Interactor>) { Pop(); }

 protected:
  using Parts = std::vector<reactor::RoundPart>;
  // A round's parts appear: shown with grab off (and their colliders off, unless `colliders` is
  // false), the pop, and each grows to its full size over 1.5 s from the scale it has.
  void ShowRound(const Parts& parts, bool colliders = true);
  // The round opens: the instruction's reminder (start = rate = its length + 7 s), the zones and
  // ghosts show, ghosts and parts pulse, grab (and the colliders, unless `colliders` is false)
  // come on.
  void ArmRound(const Parts& parts, const Ref<AudioClip>& reminder, bool colliders = true);
  // A panel's snap, once its listeners are gone: the ghost stops and goes, the colliders of the
  // panel and of its zone go off, the panel stops glowing, the reminder stops and the placement
  // sound plays on the voice channel. Then, a second later, the flag; the later flag completes.
  Routine PanelSnapped(reactor::RoundPart p, bool& flag, const bool& other);
  // A key's snap: as a panel's, but it is the highlighter on the key and the first collider of
  // the key that go off.
  Routine KeySnapped(reactor::RoundPart p, Node* key, bool& flag, const bool& other);
  // The closing internal step of a panel step: a pause, the step's last line, the chime.
  Routine CloseStep(const Ref<AudioClip>& line);
};

class Start_Module_8 : public Module8Step {
  MW_TYPE(Start_Module_8, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M8_S0_Introduction : public Module8Step {
  MW_TYPE(M8_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(SafetyChecklist, EndStep)
 public:
  void OnEnter() override;
  static std::string ChecklistText();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
};

class M8_S1_Install_Outer_Tolm_Tray : public Module8Step {
  MW_TYPE(M8_S1_Install_Outer_Tolm_Tray, StepScriptBase)
  MW_INTERNAL_STEPS(InstallOuterTolmPanels, StepEnd)
 public:
  void OnEnter() override;
  void OnM8OuterTolmPanel1Grabbed(Ref<Interactor>) { Pop(); }
  void OnM8OuterTolmPanel2Grabbed(Ref<Interactor>) { Pop(); }
  void OnPanel1Snapped(Ref<Node> snapped);
  void OnPanel2Snapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Parts Panels() const;
  using L = reactor::RoundListeners<M8_S1_Install_Outer_Tolm_Tray>;
  static std::vector<L> Listeners();
  bool OuterTolmPanel1Snapped = false, OuterTolmPanel2Snapped = false;
};

class M8_S2_Install_inner_Tolm_Panels : public Module8Step {
  MW_TYPE(M8_S2_Install_inner_Tolm_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(MiddlePanel, ManwayPanel, EndStep)
 public:
  void OnEnter() override;
  void OnMiddleLeftPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnMiddleRightPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnManwayPanelLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnManwayPanelRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnPanel1Snapped(Ref<Node> snapped);
  void OnPanel2Snapped(Ref<Node> snapped);
  void OnManway1Snapped(Ref<Node> snapped);
  void OnManway2Snapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Parts Middle() const;
  Parts Manway() const;
  using L = reactor::RoundListeners<M8_S2_Install_inner_Tolm_Panels>;
  static std::vector<L> MiddleListeners();
  static std::vector<L> ManwayListeners();
  bool TolmPanel1Snapped = false, TolmPanel2Snapped = false;
  bool TolmManway1Snapped = false, TolmManway2Snapped = false;
};

class M8_S3_Tightening_Tolm_Panels : public Module8Step {
  MW_TYPE(M8_S3_Tightening_Tolm_Panels, StepScriptBase)
  MW_INTERNAL_STEPS(SplitKeyPlace, AutoPlace)
 public:
  void OnEnter() override;
  void OnSK1Grabbed(Ref<Interactor>) { Pop(); }
  void OnSK2Grabbed(Ref<Interactor>) { Pop(); }
  void OnSplitkey1Snapped(Ref<Node> snapped);
  void OnSplitkey2Snapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Run(int step);
  Parts Keys() const;
  using L = reactor::RoundListeners<M8_S3_Tightening_Tolm_Panels>;
  static std::vector<L> Listeners();
  bool splitKey1 = false, splitKey2 = false;
};

class M8_S4_Final_Cleanup : public Module8Step {
  MW_TYPE(M8_S4_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(ClothGrab, Cleaning, PersistentMenu)
 public:
  void OnEnter() override;
  void GrabbedClothSfx(Ref<Interactor>) { Pop(); }
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
};

}  // namespace mw
