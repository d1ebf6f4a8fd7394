#pragma once
// Reactor module 9: the standard quench tray. The trainees place the main and secondary beams,
// the quench line and its T-piece, the two outer quench panels and their split keys, and build
// the quench manway (its halves, the combined manway, the keys of its body and body panel, the
// swirl, the locking bar and its keys); the rest is placed for them. A wipe of the finished tray
// ends the module.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "engine/animation/blend_shapes.h"
#include "engine/physics/collider.h"
#include "multiplayer/drive_pointer_sync.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

class Module9_Sound : public Asset {
  MW_TYPE(Module9_Sound, Asset)
 public:
  MW_CLIP(Standard_Quench_Tray_VO1)
  MW_CLIP(Standard_Quench_Tray_VO2)
  MW_CLIP(Standard_Quench_Tray_VO3)
  MW_CLIP(Standard_Quench_Tray_VO4)
  MW_CLIP(Standard_Quench_Tray_VO5)
  MW_CLIP(Standard_Quench_Tray_VO6)
  MW_CLIP(Standard_Quench_Tray_VO7)
  MW_CLIP(Standard_Quench_Tray_VO8)
  MW_CLIP(Standard_Quench_Tray_VO9)
  MW_CLIP(Standard_Quench_Tray_VO10)
  MW_CLIP(Standard_Quench_Tray_VO11)
  MW_CLIP(Standard_Quench_Tray_VO12)
  MW_CLIP(Standard_Quench_Tray_VO13)
  MW_CLIP(Standard_Quench_Tray_VO14)
  MW_CLIP(Standard_Quench_Tray_VO15)
  MW_CLIP(Standard_Quench_Tray_VO15_1)
  MW_CLIP(Standard_Quench_Tray_VO16)
  MW_CLIP(Standard_Quench_Tray_VO17)
  MW_CLIP(Standard_Quench_Tray_VO18)
  MW_CLIP(Standard_Quench_Tray_VO19)
  MW_CLIP(Standard_Quench_Tray_VO20)
  MW_CLIP(Standard_Quench_Tray_VO21)
  MW_CLIP(Standard_Quench_Tray_VO22)
  MW_CLIP(Standard_Quench_Tray_VO23)
  MW_CLIP(Standard_Quench_Tray_VO24)
  MW_CLIP(Standard_Quench_Tray_VO25)
  MW_CLIP(Standard_Quench_Tray_VO26)
  MW_CLIP(Standard_Quench_Tray_VO27)
  MW_CLIP(Standard_Quench_Tray_VO28)
  MW_CLIP(Standard_Quench_Tray_VO29)
  MW_CLIP(Standard_Quench_Tray_VO29_1)
  MW_CLIP(Standard_Quench_Tray_VO29_2)
  MW_CLIP(Standard_Quench_Tray_VO29_3)
  MW_CLIP(Standard_Quench_Tray_VO29_4)
  MW_CLIP(Standard_Quench_Tray_VO30)
  MW_CLIP(Standard_Quench_Tray_VO31)
  MW_CLIP(Standard_Quench_Tray_VO32)
  MW_CLIP(Standard_Quench_Tray_VO33)
  MW_CLIP(Standard_Quench_Tray_VO34)
  MW_CLIP(Standard_Quench_Tray_VO35)
  MW_CLIP(Standard_Quench_Tray_VO36)
  MW_CLIP(Standard_Quench_Tray_VO37)
  MW_CLIP(Standard_Quench_Tray_VO38)
  MW_CLIP(Standard_Quench_Tray_VO39)
  MW_CLIP(Standard_Quench_Tray_VO40)
  MW_CLIP(Standard_Quench_Tray_VO41)
  MW_CLIP(Standard_Quench_Tray_VO42)
  MW_CLIP(Standard_Quench_Tray_VO43)
  MW_CLIP(Standard_Quench_Tray_VO44)
  MW_CLIP(Standard_Quench_Tray_VO45)
  MW_CLIP(Standard_Quench_Tray_VO46)
  MW_CLIP(Standard_Quench_Tray_VO47)
  MW_CLIP(Standard_Quench_Tray_VO48)
  MW_CLIP(Standard_Quench_Tray_VO49)
  MW_CLIP(Teleport_VO)
  MW_CLIP(Standard_Quench_Tray_VO32new)
};

// One part the trainees place: its mirror, its zone and its zone's ghost.
#define MW_M9_PART(Part, Zone, Ghost) \
  MW_REF(InteractableEventSync, Part) \
  MW_REF(SnapZoneSync, Zone)          \
  MW_REF(ObjectHighlighter, Ghost)

class VandryReactor_Module_9 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module_9, ReactorModuleSim)
 public:
  // Rig, menus and places.
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REFS(Node, LobbySpawnPosForTrainee)
  MW_REFS(Node, InsideReactorLocForTrainee)
  MW_REF(Node, MenuPositionLobbySpawnTansform)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REF(Node, OnTopOfTolmTrayTrainer)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Module9_Sound, soundDataM9)

  // The beams.
  MW_M9_PART(MainBeamLeftMod9, MainBeamLeftMod9snapzone, MainBeamLeftSnapzoneHighlighter)
  MW_M9_PART(MainBeamRightMod9, MainBeamRightMod9Snapzone, MainBeamRightSnapzoneHighlighter)
  MW_M9_PART(SecondaryBeamLeft, SecondaryBeamLeftSnapzone, SecondaryBeamLeftHighlighter)
  MW_M9_PART(SecondaryBeamRight, SecondaryBeamRightSnapzone, SecondaryBeamRightHighlighter)
  MW_REF(Node, AutoPlacedSecondaryBeams)
  MW_REF(Node, AutoplacedSecondaryBeamHighlighter)
  MW_REF(Node, AutoPlacedClosingPlatesMainBeam)
  MW_REF(Node, AutoPlacedClosingPlateSecondaryBeam)
  MW_REF(Node, AutoPlacedTapeGasket)
  MW_REF(Node, AutoPlacedTapeGasketManwayPanel)
  MW_REF(ObjectHighlighter, ClosingPlateMainBeamHighlighter)
  MW_REF(ObjectHighlighter, ClosingPlateSecondaryBeamHighlighter)
  MW_REF(ObjectHighlighter, TapeGasketHighlighter)
  MW_REF(ObjectHighlighter, AutoplacedTapeGasketManwayPanelHighlighter)

  // The quench line and its T-piece.
  MW_M9_PART(quenchline, quenchline_snapzone, quenchline_snapzone_higlighter)
  MW_M9_PART(TPiece, TpieceSnapzone, TpieceHighlighter)
  MW_REF(Node, Arrow)
  MW_REF(Node, autoplace_gasket_between_flange)
  MW_REF(Node, autoplaced_bolts_parent)
  MW_REF(Node, autoplaced_nuts_parent)
  MW_REF(Node, gasket_between_tpiece)
  MW_REF(Node, autoplaced_bolts_parent2)
  MW_REF(Node, autoplaced_nuts_parent2)

  // The quench tray panels.
  MW_M9_PART(OuterQuenchLeft, OuterQuenchLeftSnapzone, OuterQuench1Highlighter)
  MW_M9_PART(OuterQuenchRight, OuterQuenchRightSnapzone, OuterQuench2Highlighter)
  MW_REFS(Node, AutoPlacedQuenchPanel)
  MW_REFS(Node, AutoplacedQuenchPanelHighlighter)
  MW_REF(Node, AutoPlacedQuenchPanelMod9)
  MW_REF(ObjectHighlighter, AutoplacedQuenchPanelMod9Highlighter)

  // Securing the panels.
  MW_M9_PART(SKLeftForQuenchPanel, SKLeftQuenchPanelSnapzone, SKLeftQuenchPanelHighlighter)
  MW_M9_PART(SKRightForQuenchPanel, SKRightQuenchPanelSnapzone, SKRightQuenchPanelHighlighter)
  MW_REF(InteractableEventSync, SKTpieceOne)
  MW_REF(InteractableEventSync, SKTpieceTwo)
  MW_REF(SnapZoneSync, TpieceSKSnapzoneOne)
  MW_REF(SnapZoneSync, TpieceSKSnapzoneTwo)
  MW_REFS(Node, lower_c_plates)
  MW_REFS(Node, upper_c_plates)
  MW_REF(Node, lower_c_plate_0_pos)
  MW_REF(Node, lower_c_plate_1_pos)
  MW_REF(Node, upper_c_plate_0_pos)
  MW_REF(Node, upper_c_plate_1_pos)
  MW_REFS(Node, cplate_splitkeys)
  MW_REFS(Node, AutoPlacedSKQuechPanel)
  MW_REF(BlendShapes, bs)
  MW_REF(BlendShapeSet, SKQuenchPanel)

  // The quench manway.
  MW_M9_PART(QuenchManwayLeft, QuenchManwayLeftSnapzone, QuenchManwayLeftHighlighter)
  MW_M9_PART(QuenchManwayRight, QuenchManwayRightSnapzone, QuenchManwayRightHighlighter)
  MW_REF(InteractableEventSync, QuenchManwayCombinedInteractable)
  MW_REF(SnapZoneSync, QuenchManwayCombinedSnapzone)
  MW_REF(ObjectHighlighter, QuenchManwayObjCombinedHighlighter1)
  MW_REF(ObjectHighlighter, QuenchManwayObjCombinedHighlighter2)
  MW_REF(ObjectHighlighter, QuechManwayCombinedHighlighter1)
  MW_REF(ObjectHighlighter, QuechManwayCombinedHighlighter2)
  MW_REF(Collider, QuenchManwayCombinedCollider)
  MW_REF(ObjectHighlighter, WedgeStay1Highlighter)
  MW_REF(ObjectHighlighter, WedgeStay2Highlighter)
  MW_M9_PART(SKForQuenchManwayLeftBody, SKLeftQuenchManwayBodySnapzone, SKLeftQuenchBodyHighlighter)
  MW_M9_PART(SKForQuenchManwayRightBody, SKRightQuenchManwayBodySnapzone, SKRightQuenchBodyHighlighter)
  MW_M9_PART(SKLeftForQuenchBodyPanel, SKLeftQuenchBodyPanelSnapzone, SKLeftQuenchBodyPanelHighlighter)
  MW_M9_PART(SKRightQuenchBodyPanel, SKRightQuenchBodyPAnelSnapzone, SKrightQuenchBodyPanelHighlighter)
  MW_REF(Node, AutoplacedSKForBodyPanel)
  MW_M9_PART(Swirl, SwirlSnapzone, SwirlHighlighter)
  MW_M9_PART(LockingBar, LockingBarSnapzone, LockingBarHoghlighter)
  MW_M9_PART(SKLeftLockingBar, SKLeftLockingBarSnapzone, SKLeftLockingBArHighlighter)
  MW_M9_PART(SKRightLockingBar, SKRightLockingBarSnapzone, SKRightLockingBarHighlighter)
  MW_REF(Node, AutoplacedSKLockingBar)

  // The clean-up.
  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, DirtPanelMod9)
  MW_REF(Node, dirtHandler)
  MW_REF(Node, progressCircle)

  const Module9_Sound& m9() const { return BankOrEmpty(soundDataM9); }
};

#undef MW_M9_PART

// The steps of module 9: the passes and snaps that its steps share.
class Module9Step : public ReactorStep<VandryReactor_Module_9> {
 public:
  // One part of a pass: the part, its zone, the highlighter it glows by and its zone's ghosts.
  struct Part {
    InteractableEventSync* part = nullptr;
    SnapZoneSync* zone = nullptr;
    ObjectHighlighter* own = nullptr;
    std::vector<ObjectHighlighter*> ghosts;
  };
  using Parts = std::vector<Part>;
  // Where a part glows: the first highlighter on its object or below it, or on its first child.
  enum class Lit { OnPart, OnFirstChild };
  static Part Of(InteractableEventSync* part, SnapZoneSync* zone, ObjectHighlighter* ghost, Lit lit);

 protected:
  // The parts appear with grab off, the instruction's reminder speaks it at once and repeats,
  // the parts and ghosts glow, the zones open and grab comes on. The step then listens.
  Routine OpenPass(Parts parts, Ref<AudioClip> reminder);
  // A part's snap once its listeners are gone: the colliders of the part and of its zone go
  // off, the placement sound, the glow and the ghosts go, grab goes off (on the first
  // interactable of the snapped object, with `grabOnSnapped`), the reminder stops; a second
  // later it returns.
  Routine Settle(Part p, Node* snapped, bool grabOnSnapped);
  // Settle, then the flag; the later flag of a pair completes the internal step.
  Routine PairSettled(Part p, Node* snapped, bool grabOnSnapped, bool& flag, const bool& other);
};

class M9_Start : public Module9Step {
  MW_TYPE(M9_Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();
  void OnGrab(Ref<Interactor>) { Complete(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M9_S0_Introduction : public Module9Step {
  MW_TYPE(M9_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(IntroDuction, Outro)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Enter();
  Routine Run(int step);
};

class M9_S1_Installation_Main_and_SecondaryBeams : public Module9Step {
  MW_TYPE(M9_S1_Installation_Main_and_SecondaryBeams, StepScriptBase)
  MW_INTERNAL_STEPS(MainBeamInstallation, SecondaryMainBeamInstallation, AutoPlacedSecondaryBeams,
                    AutoPlacedClosingPlatesMainBeam, AutoPlacedClosingPlatesSecondaryBeam, AutoPlacedTapeGasket)
 public:
  void OnEnter() override;
  void OnMainBeamLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnMainBeamRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnSecondaryBeamLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnSecondaryBeamRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnMainBeamLeftSnapped(Ref<Node> snapped);
  void OnMainBeamRightSnapped(Ref<Node> snapped);
  void OnSecondaryBeamLeftSnapped(Ref<Node> snapped);
  void OnSecondaryBeamRightSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int completed);
  Parts Beams(bool main) const;
  bool MainBeamLeftSnapped = false, MainBeamRightSnapped = false;
  bool SecondaryMainBeamLeftSnapped = false, SecondaryMainBeamRightSnapped = false;
};

class M9_S2_Installation_ThermalSleeve_and_TPiece : public Module9Step {
  MW_TYPE(M9_S2_Installation_ThermalSleeve_and_TPiece, StepScriptBase)
  MW_INTERNAL_STEPS(Installing_Quenchline, Gasket_Between_Flanges, AutoPlacedBolts, AutoPlacedNuts, TPieceInstallation,
                    Gaskets_Between_Flanges2, AutoPlacedSK)
 public:
  void OnEnter() override;
  void OnQuenchLineGrabbed(Ref<Interactor>) { Pop(); }
  void OnTpieceGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchlineSnapped(Ref<Node> snapped);
  void OnTpieceSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int completed);
  Routine QuenchlineSnapped(Node* snapped);
  Routine TpieceSnapped(Node* snapped);
  // The bolts grow along X, then the nuts slide in from either side along `axis` of their
  // local position; `boltsEffect` is the sound the bolts come with.
  Routine Joint(Node* bolts, Node* nuts, int axis, int boltsGlowMs, const Ref<AudioClip>& boltsEffect);
};

class M9_S3_Installation_QuenchTrayPanels : public Module9Step {
  MW_TYPE(M9_S3_Installation_QuenchTrayPanels, StepScriptBase)
  MW_INTERNAL_STEPS(QuenchTrayInstallation, AutoPlacedQuenchTray, AutoPlacedQuenchPanel)
 public:
  void OnEnter() override;
  void OnOuterQuenchLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnOuterQuenchRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnLeftQuenchSnapped(Ref<Node> snapped);
  void OnRightQuenchSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int completed);
  Routine PanelSnapped(Part p, Node* snapped);
  Parts Panels() const;
  int32_t quenchpanel_snapped_count = 0;
};

class M9_S4_Securing_QuenchPanels : public Module9Step {
  MW_TYPE(M9_S4_Securing_QuenchPanels, StepScriptBase)
  MW_INTERNAL_STEPS(SKInstallationforQuenchPanel, T_Piece_Assembly, AutoPlacedSKQuenchPanel)
 public:
  void OnEnter() override;
  void OnSKLeftForQuenchPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKRightForQuenchPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKTpieceOneGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKTpieceTwoGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKLeftSnapped(Ref<Node> snapped);
  void OnSKRightSnapped(Ref<Node> snapped);
  void OnSKOneSnapped(Ref<Node> snapped);
  void OnSKTwoSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine Tidy(int completed);
  Routine TpieceKeySnapped(SnapZoneSync* zone, Node* snapped, bool& flag, const bool& other);
  Parts PanelKeys() const;
  // The C-plates of a list grow in and glow; a while later entries 0 and 1 slide to their places.
  Routine CPlates(const std::vector<Ref<Node>>& plates, Node* pos0, Node* pos1);
  bool SKLeftSnappedQuenchPanel = false, SKRightSnappedQuenchPanel = false;
  bool SKLeftSnappedTpiece = false, SKRightSnappedTpiece = false;
};

class M9_S5_Installing_QuenchManway : public Module9Step {
  MW_TYPE(M9_S5_Installing_QuenchManway, StepScriptBase)
  MW_INTERNAL_STEPS(AutoplaceTapeGasketManwayPanel, QuenchManwayPreAssembly, LowerQuenchmanwayCombined,
                    WedgeStayInstallationBtwTheBody, SKInstallationBtwTheBody, SKInstallationBtwQuenchPanelAndBodyPanel,
                    AutoplacedSKBtwBPAndQP, SwirlInstallation, LockingBarInstalattion, SKForLockingBar,
                    AutopLacedSKLockingBar)
 public:
  void OnEnter() override;
  void OnQuenchManwayLeftGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchManwayRightGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchManwayCombinedGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKForQuenchManwayLeftBodyGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKForQuenchManwayRightBodyGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKLeftForQuenchBodyPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKRightQuenchBodyPanelGrabbed(Ref<Interactor>) { Pop(); }
  void OnSwirlGrabbed(Ref<Interactor>) { Pop(); }
  void OnLockingBarGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKLeftLockingBarGrabbed(Ref<Interactor>) { Pop(); }
  void OnSKRightLockingBarGrabbed(Ref<Interactor>) { Pop(); }
  void OnQuenchManwayLeftSnapped(Ref<Node> snapped);
  void OnQuenchManwayRightSnapped(Ref<Node> snapped);
  void OnQuenchManwaySnapped(Ref<Node> snapped);
  void OnSKLeftSnapped(Ref<Node> snapped);
  void OnSKRightSnapped(Ref<Node> snapped);
  void OnSKLeftSnappedBodyPanel(Ref<Node> snapped);
  void OnSKRightSnappedBodyPanel(Ref<Node> snapped);
  void OnSwirlSnapped(Ref<Node> snapped);
  void OnLockingBarSnapped(Ref<Node> snapped);
  void OnSKLeftLockingbarSnapped(Ref<Node> snapped);
  void OnSKRightLockingBarSnapped(Ref<Node> snapped);

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  using Grab = void (M9_S5_Installing_QuenchManway::*)(Ref<Interactor>);
  using Snap = void (M9_S5_Installing_QuenchManway::*)(Ref<Node>);
  // A part of a pass with its listeners, by the pass's internal step.
  struct Member {
    Part part;
    Grab grabbed = nullptr;
    Snap snapped = nullptr;
  };
  std::vector<Member> PassOf(int step) const;
  Member CombinedManway() const;
  Routine Run(int step);
  Routine Tidy(int completed);
  Routine AutoKeys(Node* parent, bool last);
  // The snap of a member of a pass: its listeners go, it settles; alone it completes, in a pair
  // the later flag does.
  void Snapped(int step, size_t member, Node* snapped, bool* flag, const bool* other);
  Routine SettleAndComplete(Part p, Node* snapped, bool onSnapped, bool* flag, const bool* other);
  bool QuenchManwayLeftSnapped = false, QuenchManwayRightSnapped = false;
  bool SKLeftSnappedQuenchBody = false, SKRightSnappedQuenchBody = false;
  bool SKLeftSnappedBodyPanel = false, SKRightSnappedBodyPanel = false;
  bool SKLeftLockingBarSnapped = false, SKRightLockingBarSnapped = false;
};

class M9_S6_FinalCleanup : public Module9Step {
  MW_TYPE(M9_S6_FinalCleanup, StepScriptBase)
  MW_INTERNAL_STEPS(GrabCloth, CleanDirt)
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
  Routine Close();
};

}  // namespace mw
