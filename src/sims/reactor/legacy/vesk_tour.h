#pragma once
// The Vesk tray in one step: each part comes into view by its blend shapes, and the trainee
// confirms the stages by pointing the hand's ray at what glows and selecting it; a board of
// pre-installation checks comes first and a wipe of the main beams last.
#include <array>

#include "sims/reactor/legacy/legacy_sim.h"

namespace mw {

class Vesk_Tray : public LegacyTour {
  MW_TYPE(Vesk_Tray, StepScriptBase)
  MW_INTERNAL_STEPS(Step0, Step1, Step2, Step3, Step4, Step5, Step6, Step7, Step8, Step9, Step10, Step11, Step12,
                    Step13, Step14)
 public:
  void OnEnter() override;

  // Selections: each acts on its own tag only.
  void Vesk_Tray_scene_Start(PointerHitData hit);
  void CheckMainBeam(PointerHitData hit);
  void CheckClosingPlates(PointerHitData hit);
  void CheckVeskPanels(PointerHitData hit);
  void CheckThermoCouple(PointerHitData hit) { ThermocoupleRun(hit); }
  void CheckSplitSetFor_Vesk_Panel(PointerHitData hit) { PanelSplitSetsRun(hit); }
  void CheckSplitSetFor_MainBeam(PointerHitData hit) { BeamSplitSetsRun(hit); }
  void CheckSplitSetFor_SupportingRing(PointerHitData hit) { RingSplitSetsRun(hit); }

  // Ends of the blend-shape runs.
  void MainBeamAnimComplete();
  void CheckAnimDoneForClosingPlates();
  void CheckAnimDoneForGlueGasket() { Done(&Vesk_Tray::CheckAnimDoneForGlueGasket); }
  void CheckAnimDoneForPanelParts() { PanelPartsRun(); }
  void CheckAnimDoneForAllPanels() { Done(&Vesk_Tray::CheckAnimDoneForAllPanels); }
  void CheckAnimDoneForPrecutGasket() { PrecutGasketRun(); }
  void CheckAnimDoneForAllPreGasket() { Done(&Vesk_Tray::CheckAnimDoneForAllPreGasket); }
  void CheckAnimDoneForRopeGasket() { Done(&Vesk_Tray::CheckAnimDoneForRopeGasket); }
  void CheckAnimDoneForThermocouple() { Done(&Vesk_Tray::CheckAnimDoneForThermocouple); }
  void CheckAnimDoneForManway() { Done(&Vesk_Tray::CheckAnimDoneForManway); }
  void CheckAnimDoneForSpitSetPanel() { DoneReminded(&Vesk_Tray::CheckAnimDoneForSpitSetPanel); }
  void CheckAnimDoneForSplitMainBeam() { DoneReminded(&Vesk_Tray::CheckAnimDoneForSplitMainBeam); }
  void CheckAnimDoneForSupportingRing() { DoneReminded(&Vesk_Tray::CheckAnimDoneForSupportingRing); }

  // The board's advances, the cloth and the wipe.
  void ShowNextText(int c);
  void CheckTextComplete(int c);
  void CleaningClothGrabbed(Ref<Interactor>);
  void CleaningForMainBeam() { CleaningRun(); }

 protected:
  void OnInternalStepEnter(InternalStepsHandler&, const EnterStepArgs& a) override;

 private:
  using Selection = void (Vesk_Tray::*)(PointerHitData);
  using Ending = void (Vesk_Tray::*)();

  Routine Run(int step);
  Routine PanelPartsRun();
  Routine PrecutGasketRun();
  Routine ThermocoupleRun(PointerHitData hit);
  Routine PanelSplitSetsRun(PointerHitData hit);
  Routine BeamSplitSetsRun(PointerHitData hit);
  Routine RingSplitSetsRun(PointerHitData hit);
  Routine CleaningRun();

  void Animate(const Ref<BlendShapeSet>& mesh, int index);
  void Arm(Selection handler);
  void OnAnimEnd(Ending handler);
  // Whether the selection is of the tag; if so the handler is taken off the pointer first.
  bool Accept(const PointerHitData& hit, const char* tag, Selection self);
  void Done(Ending self);
  void DoneReminded(Ending self);
  void MainBeamColliders(bool on);

  std::array<Ref<AudioClip>, 3> sounds;
  int count = 0;
};

}  // namespace mw
