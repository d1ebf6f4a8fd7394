#pragma once
// What every reactor module shares: the shared sound bank, the module sim's base (the local rig,
// its teleporter and the collider switches) and the reactor scene's per-module layout.
#include <vector>

#include "core/sim_script.h"
#include "engine/audio/audio.h"
#include "engine/content/asset.h"
#include "engine/scene/event.h"
#include "engine/toolkit/teleporter.h"

namespace mw {

class PlayerRig;

// A clip field of a sound bank.
#define MW_CLIP(name)  \
  Ref<AudioClip> name; \
  MW_FIELD(name)

// A module's editor fields: one reference, or a list of them.
// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are a type and a field's name
#define MW_REF(Type, name) \
  Ref<Type> name;          \
  MW_FIELD(name)
#define MW_REFS(Type, name)    \
  std::vector<Ref<Type>> name; \
  MW_FIELD(name)
// NOLINTEND(bugprone-macro-parentheses)

// The effects and voice-overs that every reactor module and the legacy combined sim share.
class VandryReactor_Sounds : public Asset {
  MW_TYPE(VandryReactor_Sounds, Asset)
 public:
  MW_CLIP(Sfx_Intro)
  MW_CLIP(Sfx_Pop)
  MW_CLIP(Sfx_Place)
  MW_CLIP(Sfx_Vanish)
  MW_CLIP(LetMeTheRest)
  MW_CLIP(BB_1)
  MW_CLIP(BB_2)
  MW_CLIP(BB_3)
  MW_CLIP(BB_4)
  MW_CLIP(BB_5)
  MW_CLIP(BB_6)
  MW_CLIP(BB_7)
  MW_CLIP(BB_8)
  MW_CLIP(BB_9)
  MW_CLIP(BB_10)
  MW_CLIP(BB_11)
  MW_CLIP(BB_12)
  MW_CLIP(BB_13)
  MW_CLIP(BB_14)
  MW_CLIP(BB_15)
  MW_CLIP(BB_16)
  MW_CLIP(BB_17)
  MW_CLIP(BB_18)
  MW_CLIP(BB_19)
  MW_CLIP(BB_20)
  MW_CLIP(Bathtub_Vesk_Tray_VO1)
  MW_CLIP(Bathtub_Vesk_Tray_VO2)
  MW_CLIP(Bathtub_Vesk_Tray_VO3)
  MW_CLIP(Bathtub_Vesk_Tray_VO4)
  MW_CLIP(Bathtub_Vesk_Tray_VO5)
  MW_CLIP(Bathtub_Vesk_Tray_VO6)
  MW_CLIP(Bathtub_Vesk_Tray_VO7)
  MW_CLIP(Bathtub_Vesk_Tray_VO8)
  MW_CLIP(Bathtub_Vesk_Tray_VO9)
  MW_CLIP(Bathtub_Vesk_Tray_VO10)
  MW_CLIP(Bathtub_Vesk_Tray_VO11)
  MW_CLIP(Bathtub_Vesk_Tray_VO12)
  MW_CLIP(Bathtub_Vesk_Tray_VO13)
  MW_CLIP(Bathtub_Vesk_Tray_VO14)
  MW_CLIP(Bathtub_Vesk_Tray_VO15)
  MW_CLIP(Bathtub_Vesk_Tray_VO16)
  MW_CLIP(Bathtub_Vesk_Tray_VO17)
  MW_CLIP(Bathtub_Vesk_Tray_VO18)
  MW_CLIP(Bathtub_Vesk_Tray_VO19)
  MW_CLIP(Bathtub_Vesk_Tray_VO20)
  MW_CLIP(Bathtub_Vesk_Tray_VO21)
  MW_CLIP(Bathtub_Vesk_Tray_VO22)
  MW_CLIP(Bathtub_Vesk_Tray_VO23)
  MW_CLIP(Bathtub_Vesk_Tray_VO24)
  MW_CLIP(Bathtub_Vesk_Tray_VO25)
  MW_CLIP(Bathtub_Vesk_Tray_VO26)
  MW_CLIP(Bathtub_Vesk_Tray_VO27)
  MW_CLIP(Bathtub_Vesk_Tray_VO28)
  MW_CLIP(Bathtub_Vesk_Tray_VO29)
  MW_CLIP(Bathtub_Vesk_Tray_VO30)
  MW_CLIP(Bathtub_Vesk_Tray_VO31)
  MW_CLIP(Bathtub_Vesk_Tray_VO32)
  MW_CLIP(Bathtub_Vesk_Tray_VO33)
  MW_CLIP(Bathtub_Vesk_Tray_VO34)
  MW_CLIP(Vesk_1a)
  MW_CLIP(Vesk_1b)
  MW_CLIP(Vesk_1c)
  MW_CLIP(Vesk_1d)
  MW_CLIP(Vesk_1e)
  MW_CLIP(Vesk_2a)
  MW_CLIP(Vesk_3a)
  MW_CLIP(Vesk_4a)
  MW_CLIP(Vesk_5a)
  MW_CLIP(Vesk_6a)
  MW_CLIP(Vesk_7a)
  MW_CLIP(Vesk_8a)
  MW_CLIP(Vesk_9a)
  MW_CLIP(Vesk_10a)
  MW_CLIP(Vesk_11a)
  MW_CLIP(Vesk_12a)
  MW_CLIP(Vesk_13a)
  MW_CLIP(Vesk_14a)
  MW_CLIP(BMI_1)
  MW_CLIP(BMI_2)
  MW_CLIP(BMI_3)
  MW_CLIP(BMI_4)
  MW_CLIP(BMI_5)
  MW_CLIP(BMI_6)
  MW_CLIP(BMI_7)
  MW_CLIP(BMI_8)
  MW_CLIP(BMI_9)
  MW_CLIP(BMI_10)
  MW_CLIP(BMI_11)
  MW_CLIP(BMI_12_Extra)
  MW_CLIP(BMI_12)
  MW_CLIP(BMI_13)
  MW_CLIP(BMI_14)
  MW_CLIP(BMI_15)
  MW_CLIP(BMI_16)
  MW_CLIP(BMI_17)
  MW_CLIP(BMI_18)
  MW_CLIP(BMI_19)
  MW_CLIP(BMI_20)
  MW_CLIP(BB_1b)
  MW_CLIP(BB_2b)
  MW_CLIP(BB_3b)
  MW_CLIP(BB_4b)
  MW_CLIP(BB_4d)
  MW_CLIP(BB_5b)
  MW_CLIP(BB_6b)
  MW_CLIP(BB_7b)
  MW_CLIP(BB_8b)
  MW_CLIP(Vesk_2b)
  MW_CLIP(Vesk_3b)
  MW_CLIP(Vesk_6b)
  MW_CLIP(Vesk_8b)
  MW_CLIP(Vesk_10b)
  MW_CLIP(Vesk_11b)
  MW_CLIP(Vesk_12b)
  MW_CLIP(Vesk_13b)
  MW_CLIP(Vesk_14b)
  MW_CLIP(BB_Chime)
  MW_CLIP(PopSFX)
  MW_CLIP(DisappearSFX)
  MW_CLIP(SnappedSFX)
  MW_CLIP(Introduction_SE)
  MW_CLIP(Blinking_SE)
  MW_CLIP(PlaceMent_SE)
  MW_CLIP(Teleport_SE)
  MW_CLIP(DoRestVO)
  MW_CLIP(SaftyUIVO)
  MW_CLIP(Teleport_VO)
  MW_CLIP(Module3_VO1)
  MW_CLIP(Module3_VO2)
  MW_CLIP(Module3_VO3)
  MW_CLIP(Module3_VO4)
  MW_CLIP(Module3_VO5)
  MW_CLIP(Module3_VO6)
  MW_CLIP(Module3_VO7)
  MW_CLIP(Module3_VO8)
  MW_CLIP(Module3_VO9)
  MW_CLIP(Module3_V10)
  MW_CLIP(Module3_V11)
  MW_CLIP(Module3_V12)
  MW_CLIP(Module3_V13)
  MW_CLIP(Module3_V14)
  MW_CLIP(Module3_V15)
  MW_CLIP(Module3_V16)
  MW_CLIP(Module3_V17)
  MW_CLIP(Module3_V18)
  MW_CLIP(Module3_V19)
};

// A sound bank to read clips from: the one set, else an empty one whose clips are all unset.
template <class Bank>
const Bank& BankOrEmpty(const Ref<Bank>& bank) {
  static const Bank kNone;
  const Bank* b = bank.tryGet();
  return b ? *b : kNone;
}

// Every collider on the object and on its active descendants, on or off.
void SetColliders(Node* object, bool on);

// The base of every reactor module sim: it takes the local rig and its teleporter when the
// scene starts, and switches colliders for the steps. Module sims add their scene references.
class ReactorModuleSim : public SimScript {
  MW_TYPE(ReactorModuleSim, SimScript)
 public:
  Ref<PlayerRig> playerRig;
  Ref<RigTeleporter> teleporter;
  Ref<VandryReactor_Sounds> sounds;  // the shared sound bank
  MW_FIELD(sounds)
  const VandryReactor_Sounds& shared() const { return BankOrEmpty(sounds); }

  // Every collider on the object and on its active descendants, on or off.
  void CheckColliderON(Node* object);
  void CheckColliderOFF(Node* object);
  template <class C>
  void CheckColliderON(const Ref<C>& c) {
    CheckColliderON(NodeOf(c));
  }
  template <class C>
  void CheckColliderOFF(const Ref<C>& c) {
    CheckColliderOFF(NodeOf(c));
  }
  // The rig and teleporter, taken now if the rig has come since the scene started.
  void TakeRig();

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  template <class C>
  static Node* NodeOf(const Ref<C>& c) {
    if constexpr (std::is_same_v<C, Node>)
      return c.tryGet();
    else
      return c.tryGet() ? &c.tryGet()->node() : nullptr;
  }
};

// The reactor scene's layout for the module the menu has selected: what earlier modules left
// installed, the walkable surfaces of the module and the ladder's pose.
class ModuleEnvironmentManager : public Component {
  MW_TYPE(ModuleEnvironmentManager, Component)
 public:
  static inline WorldLocal<Ref<ModuleEnvironmentManager>> instance;

  bool automaticModuleEnabler = false;
  MW_FIELD(automaticModuleEnabler)
  std::vector<Ref<Node>> Modules;
  MW_FIELD(Modules)
  std::vector<Ref<Node>> SurfaceColliders;
  MW_FIELD(SurfaceColliders)
  Ref<Node> LadderObject;
  MW_FIELD(LadderObject)
  std::vector<Ref<Node>> LadderTransforms;  // filled when created

  void SetModuleIndex(int32_t val);
  void SetEnvironmentPolice();
  void SetLadderPositionBasedOnModule(int module);
  void SetSurfaceCollider(int moduleIndex, int colliderIndex);
  void HideAllModules();
  void HideAllCollider();

  static ModuleEnvironmentManager* Instance() { return instance().tryGet(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override { SetEnvironmentPolice(); }
};

}  // namespace mw
