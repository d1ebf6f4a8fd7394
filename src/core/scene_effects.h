#pragma once
// Small components that scenes place on objects: material tweaks for characters and glowing
// parts, and an indicator arrow.
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class Renderer;

// Brightens a character: every material of its renderer gets "_Brightness" 4.
class NPCBrightener : public Component {
  MW_TYPE(NPCBrightener, Component)
 protected:
  void OnStart() override;

 private:
  Ref<Renderer> skinnedRenderer;
};

// Sets the renderer's emission intensity to 0.25, whatever content gave.
class EmissionIntensityHandler : public Component {
  MW_TYPE(EmissionIntensityHandler, Component)
  float intensity = 0;
  MW_FIELD(intensity)
 protected:
  void OnStart() override;
};

// Bobs up and down and spins about its own x axis to point at something.
class ArrowScript : public Component {
  MW_TYPE(ArrowScript, Component)
  float offset = 0;
  MW_FIELD(offset)
  float speed = 0;
  MW_FIELD(speed)
  float angle = 90;  // degrees per second
  MW_FIELD(angle)
 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  double startTime_ = 0;
};

// Shakes the view (plays the default clip of CameraShake) when "Fire1" goes down.
class Camera_Shake : public Component {
  MW_TYPE(Camera_Shake, Component)
  Ref<Node> CameraShake;
  MW_FIELD(CameraShake)
 protected:
  void OnUpdate() override;
};

}  // namespace mw
