#pragma once
// Reactor module 12: the standard Vesk tray of the upper bed. The trainees place the two main
// beams (closing plates and tape gaskets follow by themselves), watch the pre-cut gaskets go in
// between the raised Vesk panels, place the two outer panels (the rest and the rope gaskets
// follow), secure the tray with wedge stays and three sets of split keys, and wipe it clean.
// The module rests on its completion screen.
#include <vector>

#include "core/in_sim_menu.h"
#include "core/object_highlighter.h"
#include "multiplayer/interaction_sync.h"
#include "session/widgets/panel_widgets.h"
#include "sims/reactor/common/reactor_steps.h"

namespace mw {

class Module12_Sound : public Asset {
  MW_TYPE(Module12_Sound, Asset)
 public:
  MW_CLIP(introduction_sfx)
  MW_CLIP(blinking_sfx)
  MW_CLIP(chime_sfx)
  MW_CLIP(placement_sfx)
  MW_CLIP(autoplace_vo)
  MW_CLIP(Standard_Vesk_Tray_VO1)
  MW_CLIP(Standard_Vesk_Tray_VO2)
  MW_CLIP(Standard_Vesk_Tray_VO3)
  MW_CLIP(Standard_Vesk_Tray_VO4)
  MW_CLIP(Standard_Vesk_Tray_VO5)
  MW_CLIP(Standard_Vesk_Tray_VO6)
  MW_CLIP(Standard_Vesk_Tray_VO7)
  MW_CLIP(Standard_Vesk_Tray_VO8)
  MW_CLIP(Standard_Vesk_Tray_VO9)
  MW_CLIP(Standard_Vesk_Tray_VO10)
  MW_CLIP(Standard_Vesk_Tray_VO11)
  MW_CLIP(Standard_Vesk_Tray_VO12)
  MW_CLIP(Standard_Vesk_Tray_VO13)
  MW_CLIP(Standard_Vesk_Tray_VO14)
  MW_CLIP(Standard_Vesk_Tray_VO15)
  MW_CLIP(Standard_Vesk_Tray_VO16)
  MW_CLIP(Standard_Vesk_Tray_VO17)
  MW_CLIP(Standard_Vesk_Tray_VO18)
  MW_CLIP(Standard_Vesk_Tray_VO19)
  MW_CLIP(Standard_Vesk_Tray_VO20)
  MW_CLIP(Standard_Vesk_Tray_VO21)
  MW_CLIP(Standard_Vesk_Tray_VO22)
  MW_CLIP(Standard_Vesk_Tray_VO23)
  MW_CLIP(Standard_Vesk_Tray_VO24)
  MW_CLIP(Standard_Vesk_Tray_VO25)
  MW_CLIP(Standard_Vesk_Tray_VO26)
  MW_CLIP(Standard_Vesk_Tray_VO27)
  MW_CLIP(Standard_Vesk_Tray_VO28)
  MW_CLIP(Standard_Vesk_Tray_VO29)
  MW_CLIP(Standard_Vesk_Tray_VO30)
};

// Two parts the trainees place, their zones and the zones' ghosts, in zone order.
#define MW_M12_PAIR(parts, zones, ghosts) \
  MW_REFS(InteractableEventSync, parts)   \
  MW_REFS(SnapZoneSync, zones)            \
  MW_REFS(ObjectHighlighter, ghosts)

class VandryReactor_Module12 : public ReactorModuleSim {
  MW_TYPE(VandryReactor_Module12, ReactorModuleSim)
 public:
  MW_REF(RigTeleporter, instantTeleporter)
  MW_REF(PersistentMenuHandler, PersistentMenu)
  MW_REF(Node, SafetyGuidelineMenu)
  MW_REF(Node, MenuPositionOne)
  MW_REF(Node, MenuPositionTwo)
  MW_REF(CustomButton, StartButtonForTrainer)
  MW_REFS(Node, TraineeSpawnPointsforLobby)
  MW_REF(Node, TrainerTopPosition)
  MW_REF(Node, TraineeLobbySpawnTansform)
  MW_REF(Node, TrainerLobbySpawnTansform)
  MW_REFS(Node, TraineeSpawnPointsForReactor1)
  MW_REFS(Node, TraineeSpawnPointsForReactor2)
  MW_REFS(Node, TraineeSpawnPointsForReactor3)
  MW_REF(Node, trainer_panel_pos)
  MW_REF(Node, TraineePositionBelowTray)
  MW_REFS(Node, spawn_points)
  MW_REF(Module12_Sound, m12sounds)
  MW_CLIP(grabbed_sfx)
  MW_CLIP(teleport_vo)

  MW_M12_PAIR(main_beams, main_beam_snapzones, main_beam_snapzone_highlighters)
  MW_REF(Node, Main_Beam_00)
  MW_REF(Node, Main_Beam_01)
  MW_REF(ObjectHighlighter, closing_plates)
  MW_REF(ObjectHighlighter, tape_gaskets)

  MW_REF(Node, vesk_panels_parent)
  MW_REF(Node, precut_gaskets_parent)
  MW_REF(Node, vesk_panel_parent)
  MW_M12_PAIR(outer_vesk_panels, outer_veskpanel_snapzones, outer_veskpanel_snapzone_highlighters)
  MW_REFS(Node, outer_veskpanel_autoplaced)
  MW_REF(Node, rope_gaskets_autoplaced)

  MW_M12_PAIR(wedge_stays, wedge_stays_snapzones, wedge_stays_snapzone_highlighters)
  MW_M12_PAIR(split_keys_between_panels, split_key_snapzones, split_key_snapzone_highlighters)
  MW_M12_PAIR(splitkey_mainbeams, splitkey_mainbeam_snapzones, splitkey_mainbeam_snapzone_highlighters)
  MW_M12_PAIR(splitkey_supportring, splitkey_supportring_snapzones, splitkey_supportring_snapzone_highlighters)
  MW_REF(Node, autoplaced_panel_wedgestay_parent)
  MW_REF(Node, autoplaced_panel_sk_positive_parent)
  MW_REF(Node, autoplaced_panel_sk_negative_parent)
  MW_REF(Node, autoplaced_mainbeam_sk_positive_parent)
  MW_REF(Node, autoplaced_mainbeam_sk_negative_parent)
  MW_REF(Node, autoplaced_supportring_splitkey_parent)

  MW_REF(InteractableEventSync, cleaningCloth)
  MW_REFS(ObjectHighlighter, dirt_highlighters)
  MW_REF(Node, dirt_handler)
  MW_REF(Node, progress_circle)

  const Module12_Sound& m12() const { return BankOrEmpty(m12sounds); }

  // The parts appear where they wait: the appearing effect, each shown, grown in over 2.5 s
  // and its grab off.
  void SpawnInteractable(const std::vector<Ref<InteractableEventSync>>& parts);
  // Grows the object from zero over 2.5 s; with `autoPlace`, it then drops into place.
  void Animate(Node* object, bool autoPlace);
  // Lifts the object by 0.5 and lowers it back over 2.5 s; its glow stops when it arrives.
  void AutoPlaceAnimation(Node* object);
  void SetCollider(Node* object, bool on);
  void PlayGrabSFX(Ref<Interactor>);
};

#undef MW_M12_PAIR

// What every module-12 step shares.
class Module12Step : public ReactorStep<VandryReactor_Module12> {
 protected:
  using Parts = std::vector<Ref<InteractableEventSync>>;
  using Zones = std::vector<Ref<SnapZoneSync>>;
  using Ghosts = std::vector<Ref<ObjectHighlighter>>;

  // The teleport voice-over, waited for 1.2 times its length.
  WaitMs SayTeleport();
  // Shows only the given walkable set of this module.
  static void Floor(int set);
  // Teleports to the trainer's spot, or a trainee's of the list: to the spot's position only.
  void MultiplayerTeleporter(Node* trainer, const std::vector<Ref<Node>>& trainees);
  // The pair's part listeners and the ghosts on entry i, as a placement round block sees them.
  static InteractableEventSync* PartAt(const Parts& parts, size_t i);
  static SnapZoneSync* ZoneAt(const Zones& zones, size_t i);
  static ObjectHighlighter* GhostAt(const Ghosts& ghosts, size_t i);
  // Shows the zones and pulses their ghosts.
  static void OpenZones(const Zones& zones, const Ghosts& ghosts);
  // Every part: grab on, its glow, the sim's grab sound on its grab.
  void OfferParts(const Parts& parts);
  // Takes off an event whatever this module hung on it: the step's listeners and the sim's.
  template <class E>
  void Unhook(E& event) {
    event.RemoveAll(this);
    event.RemoveAll(sim.tryGet());
  }
};

class M12_Start : public Module12Step {
  MW_TYPE(M12_Start, StepScriptBase)
  MW_INTERNAL_STEPS(InternalStepOne)
 public:
  void OnEnter() override;
  void OnStartPressed();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;
};

class M12_S0_Introduction : public Module12Step {
  MW_TYPE(M12_S0_Introduction, StepScriptBase)
  MW_INTERNAL_STEPS(Introduction, Outro)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  Routine Enter();
  Routine Run(int step);
};

class M12_S1_Installation_Main_Beams_and_Closing_Plates : public Module12Step {
  MW_TYPE(M12_S1_Installation_Main_Beams_and_Closing_Plates, StepScriptBase)
  MW_INTERNAL_STEPS(Installing_Mainbeams, Add_Closing_Plates, Add_Tape_Gaskets, Outro)
 public:
  void OnEnter() override;
  void OnMainBeam0Snapped(Ref<Node> snapped) { BeamSnapped(0, snapped.tryGet()); }
  void OnMainBeam1Snapped(Ref<Node> snapped) { BeamSnapped(1, snapped.tryGet()); }
  // Each shows its part, drops it onto the tray and completes its internal step 4.5 s later.
  void PlaceClosingPlates() { PlaceOnTray(sim->closing_plates.tryGet()); }
  void PlaceTapeGaskets() { PlaceOnTray(sim->tape_gaskets.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnMainBeams();
  void HighlightMainBeams();
  void SpawnMainBeamSnapzones();
  void BeamSnapped(size_t i, Node* o);
  void UpdateSnappedBeamCounter();
  // Grows the object from zero over 2 s; with `autoplace` it starts 0.5 up and then drops back.
  void Animate(Node* object, bool autoplace);
  Routine PlaceOnTray(ObjectHighlighter* what);
  int snapped_beam_count = 0;
};

class M12_S2_Gasketing_VeskPanels : public Module12Step {
  MW_TYPE(M12_S2_Gasketing_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(Add_TapeGasket, Outro)
 public:
  void OnEnter() override;

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  Routine PlaceVeskPanels(bool is_inter);
  Routine PlaceGasketsBetweenVeskPanels();
};

class M12_S3_Installation_VeskPanels : public Module12Step {
  MW_TYPE(M12_S3_Installation_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(Installing_VeskPanels, Autoplace_OuterVeskPanels, Autoplace_VeskPanels, Autoplce_RopeGaskets)
 public:
  void OnEnter() override;
  void OnPanel0Snapped(Ref<Node> snapped) { PanelSnapped(0, snapped.tryGet()); }
  void OnPanel1Snapped(Ref<Node> snapped) { PanelSnapped(1, snapped.tryGet()); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Run(int step);
  void SpawnOuterVeskPanels();
  void HighlightVeskPanels();
  void SpawnVeskPanelSnapzones();
  void PanelSnapped(size_t i, Node* o);
  void UpdateSnappedPanelCount();
  // Grows the object from zero over 2 s; with `autoPlace` it starts 1 up and then drops back.
  void Animate(Node* object, bool autoPlace);
  Routine AutoPlacePanels();
  Routine AutoPlaceRopeGaskets();
  int snapped_veskpanel_count = 0;
};

class M12_S4_Securing_VeskPanels : public Module12Step {
  MW_TYPE(M12_S4_Securing_VeskPanels, StepScriptBase)
  MW_INTERNAL_STEPS(Securing_VeskPanels, Autoplace_Panel_Wedgestays, Splitkey_Between_Panels,
                    Autoplace_Between_Panel_Splitkeys, Splitkey_Mainbeam, Autoplace_Mainbeam_Splitkeys,
                    Splitkey_Supportring, Autoplace_Supportring_Splitkeys)
 public:
  void OnEnter() override;
  void OnWedgeStay0Snapped(Ref<Node> o) { Snapped(kWedgeStays, 0, o.tryGet()); }
  void OnWedgeStay1Snapped(Ref<Node> o) { Snapped(kWedgeStays, 1, o.tryGet()); }
  void OnSplitkeyBetweenPanels0Snapped(Ref<Node> o) { Snapped(kPanelKeys, 0, o.tryGet()); }
  void OnSplitkeyBetweenPanels1Snapped(Ref<Node> o) { Snapped(kPanelKeys, 1, o.tryGet()); }
  void OnMainBeamSplitKey0Snapped(Ref<Node> o) { Snapped(kBeamKeys, 0, o.tryGet()); }
  void OnMainBeamSplitKey1Snapped(Ref<Node> o) { Snapped(kBeamKeys, 1, o.tryGet()); }
  void OnSupportRingSplitKey0Snapped(Ref<Node> o) { Snapped(kRingKeys, 0, o.tryGet()); }
  void OnSupportRingSplitKey1Snapped(Ref<Node> o) { Snapped(kRingKeys, 1, o.tryGet()); }

  // The four stages' operations: show the parts, offer them for grabbing, open the snap zones
  // (after the blinking effect) and count a snap. Those marked "later" wait a second first and
  // return at once.
  void SpawnWedgeStays() { SpawnParts(kWedgeStays); }  // later
  void HighlightWedgeStays() { OfferParts(sim->wedge_stays); }
  void SpawnWedgeStaySnapzones() { SpawnSnapzonesLater(kWedgeStays); }  // later
  void UpdateSnappedWedgeCount() { CountSnap(kWedgeStays); }
  void SpawnSplitKey() { SpawnParts(kPanelKeys); }  // later
  void SpawnSplitkeySnapzones();
  void UpdateSnappedSplitkeyCount() { CountSnap(kPanelKeys); }
  void SpawnMainbeamSplitkeys() { SpawnParts(kBeamKeys); }
  void HighlightMainBeamSplitKeys() { OfferParts(sim->splitkey_mainbeams); }
  void SpawnMainBeamSplitKeySnapzones() { SpawnSnapzonesLater(kBeamKeys); }  // later
  void UpdateSnappedMainBeamSplitKeyCount() { CountSnap(kBeamKeys); }
  void HighlightSupportringSplitKeys() { OfferParts(sim->splitkey_supportring); }
  void SpawnSupportringSplitKeySnapzones() { SpawnSnapzonesLater(kRingKeys); }  // later
  void Update_SupportRingSplitkey_SnappedCount() { CountSnap(kRingKeys); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  // The four snap tasks: wedge stays, split keys between the panels, at the main beams and at
  // the support ring.
  enum Task { kWedgeStays, kPanelKeys, kBeamKeys, kRingKeys };
  struct TaskData {
    const Parts* parts;
    const Zones* zones;
    const Ghosts* ghosts;
    int* count;
    void (M12_S4_Securing_VeskPanels::* handlers[2])(Ref<Node>);
    void (M12_S4_Securing_VeskPanels::*update)();
  };
  TaskData Data(Task t);
  Routine Run(int step);
  // Shows a task's parts, grown in over 2.5 s with grab off, after the appearing effect.
  Routine SpawnParts(Task t);
  // Opens a task's zones after the blinking effect: the handlers, the zones, the ghosts' glow.
  void SpawnSnapzones(Task t);
  Routine SpawnSnapzonesLater(Task t);
  Routine HighightSplitkeys();
  void Snapped(Task t, size_t i, Node* o);
  void CountSnap(Task t);
  // Grows the object from zero over 2.5 s; with `wedgestay` it starts 0.7 up and is then
  // driven home (AutoplacedWedgeStay).
  void Animate(Node* object, bool wedgestay);
  Routine AutoplacedWedgeStay(Node* object, Vec3 p);
  // A split key dropped 1 from above and 0.2 to one side (+Z or -Z), then slid home.
  void MainBeamSKZ(Node* key, float side);
  void MainBeamSKPositiveZ(Node* key) { MainBeamSKZ(key, 0.2f); }
  void MainBeamSKNegativeZ(Node* key) { MainBeamSKZ(key, -0.2f); }
  Routine SupportringSplitkeyAnimate();
  int snapped_wedge_count = 0;
  int snapped_splitkey_panels = 0;
  int mainbeam_splitkey_snapped_count = 0;
  int supportRing_splitkey_snapped_count = 0;
};

class M12_S5_Final_Cleanup : public Module12Step {
  MW_TYPE(M12_S5_Final_Cleanup, StepScriptBase)
  MW_INTERNAL_STEPS(Grab_Cloth, Clean_Dirt, Outro)
 public:
  void OnEnter() override;
  void OnClothGrabbed(Ref<Interactor>);
  void OnCleaningDone();

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;
  void OnInternalStepComplete(InternalStepsHandler&, const CompleteStepArgs& a) override;

 private:
  Routine Enter();
  Routine Run(int step);
};

}  // namespace mw
