#pragma once
// Small widgets that scenes place: a magnifier view, a wall clock and a number display.
#include <ctime>
#include <memory>
#include <string>

#include "engine/content/types.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/graphics.h"

namespace mw {

// A camera whose picture is shown on a renderer, as through a magnifier.
class ZoomView : public Component {
  MW_TYPE(ZoomView, Component)
  Ref<Camera> zoomCamera;
  MW_FIELD(zoomCamera)
  Ref<Renderer> renderImage;
  MW_FIELD(renderImage)
  int textureSize = 512;
  MW_FIELD(textureSize)
  float CameraFOV = 20;
  MW_FIELD(CameraFOV)

  CameraTexture* texture() const { return renderTexture.get(); }

 protected:
  void OnCreate() override;

 private:
  std::shared_ptr<CameraTexture> renderTexture;
  std::shared_ptr<Material> matInstance;
};

// Shows the device's local day of the week once and its time every frame.
class GetTimeAndDay : public Component {
  MW_TYPE(GetTimeAndDay, Component)
  Ref<UiText> TimeText, DayText;
  MW_FIELD(TimeText)
  MW_FIELD(DayText)

  static std::string DayName(const std::tm& t);
  static std::string TimeOfDay(const std::tm& t);  // "09:05"

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

// Shows one or two numbers with one decimal place.
class DisplayScript : public Component {
  MW_TYPE(DisplayScript, Component)
  Ref<UiText> description;
  MW_FIELD(description)

  void OnValueChanged(float value);
  MW_ACTION(OnValueChanged)
  void OnValueChanged(float a, float b);
};

// Gives keyboard focus to the text field that a pointer selects.
class EventPointHandler : public Component {
  MW_TYPE(EventPointHandler, Component)
  Ref<RayPointer> pointer;
  MW_FIELD(pointer)

  void CheckPointer(PointerHitData hit);
  MW_ACTION(CheckPointer)

 protected:
  void OnStart() override;
};

}  // namespace mw
