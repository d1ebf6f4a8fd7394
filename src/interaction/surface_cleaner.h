#pragma once
// Wiping: a surface that counts how long a cloth is moved over it and fades its dirt away, the
// radial progress display it shows, and a simpler wipe timer of the same family.
#include <string>
#include <vector>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/net/mirrored_event.h"
#include "engine/net/remote_call.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace mw {

// A filled ring and a whole-number percentage that ease toward their target.
class ProgressCircle : public Component {
  MW_TYPE(ProgressCircle, Component)
 public:
  Ref<UiImage> _progressImage;  // a ring with a radial fill
  MW_FIELD(_progressImage)
  Ref<UiText> _completionText;
  MW_FIELD(_completionText)
  float _fillSpeed = 1;  // of the whole, per second
  MW_FIELD(_fillSpeed)
  float _currentProgress = 0;
  float _targetProgress = 0;

  void SetProgress(float progress, bool updateImmediatly);
  void Reset();
  MW_ACTION(Reset)

  float fillAmount() const { return fill_; }
  const std::string& text() const { return text_; }

 protected:
  void OnCreate() override { Reset(); }
  void OnUpdate() override;

 private:
  void Show(float value);
  float fill_ = 0;
  std::string text_ = "0%";
};

using CleanerEvent = Event<>;

class SurfaceCleaner : public Component {
  MW_TYPE(SurfaceCleaner, Component)
 public:
  // Shared by every surface of the device; the clean-up steps fill and empty them.
  static inline WorldLocal<CleanerEvent> CleaningDone;
  static inline WorldLocal<std::vector<Ref<Material>>> dirtMat;

  // This surface's wipe finished, here or on another device. A peer's finished wipe that comes
  // before the step waiting for this surface listens is kept for that step, and for no other surface.
  MirroredEvent<> Cleaned;
  MW_FIELD(Cleaned)

  Ref<ProgressCircle> progCircle;
  MW_FIELD(progCircle)
  float transitionDuration = 1.25f;
  MW_FIELD(transitionDuration)
  float deadzone = 0.1f;
  MW_FIELD(deadzone)

  bool clothInRange() const { return isClothInRange; }
  float timeCleaned() const { return timeUnderCleaning; }

  // With the sender's step mark.
  void CleaningDoneRPC(const RemoteArgs& a);
  MW_REMOTE(CleaningDoneRPC)

 protected:
  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;

 private:
  void SetDirt(float value);
  bool isClothInRange = false;
  float timeUnderCleaning = 0.2f;
  float transitionMaxValue = 1;
  Ref<Node> cleaning_cloth;
  Vec3 cleaning_cloth_last_position{0};
  Vec3 cleaning_cloth_current_position{0};
};

// Puts a scene's dirt materials in SurfaceCleaner::dirtMat at its first frame, as a clean-up
// step does before its wiping task, for scenes that wipe without one.
class DirtMaterials : public Component {
  MW_TYPE(DirtMaterials, Component)
 public:
  std::vector<Ref<Material>> materials;
  MW_FIELD(materials)

 protected:
  void OnStart() override;
};

// Counts down five seconds while a collider tagged "Cloth" is inside.
class Cleaning : public Component {
  MW_TYPE(Cleaning, Component)
 public:
  Ref<UiSlider> fillAmount;  // shows the countdown as it runs
  MW_FIELD(fillAmount)
  SceneEvent<> cleaning;
  MW_FIELD(cleaning)
  Ref<Material> Cleaningmaterial;
  MW_FIELD(Cleaningmaterial)
  Ref<CollisionBox> CleaningCollider;
  MW_FIELD(CleaningCollider)
  Ref<Node> CleaningGO;
  MW_FIELD(CleaningGO)
  float timeleft = 5;
  MW_FIELD(timeleft)
  float SliderFiller = 0;
  bool active = false;

  void Timeleft();
  static float Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
  }

 protected:
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;
};

}  // namespace mw
