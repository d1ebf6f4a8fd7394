/*
 * Implements four independent widgets: a camera picture drawn onto a renderer, a clock, a number
 * display and a pointer listener that focuses text fields. They share no state beyond the helper
 * that reads the local time.
 */
#include "core/small_widgets.h"

#include <fmt/format.h>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/input_field.h"

namespace mw {

namespace {
std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  // This variant fills the caller's own struct instead of a static buffer shared between calls.
  localtime_r(&now, &t);
  return t;
}
}  // namespace

void ZoomView::OnCreate() {
  renderTexture = std::make_shared<CameraTexture>(textureSize, textureSize, 8);
  renderTexture->assetName = node().name() + " view";
  zoomCamera->target = renderTexture.get();
  if (Material* shared = renderImage->sharedMaterial()) {
    // The picture goes into an instance of the material, so other users of the shared one keep
    // their texture. The member holds the instance, since the renderer is handed a plain pointer.
    matInstance = Material::InstanceOf(*shared);
    matInstance->SetTexture("_MainTex", renderTexture.get());
    renderImage->SetMaterial(matInstance.get());
  }
  zoomCamera->fov = CameraFOV;
}

std::string GetTimeAndDay::DayName(const std::tm& t) {
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Wraps any weekday number into 0 to 6: 7 gives 0, Sunday, and -1 gives (-1 + 7) % 7 = 6,
  // Saturday.
  return kDays[((t.tm_wday % 7) + 7) % 7];
}

std::string GetTimeAndDay::TimeOfDay(const std::tm& t) { return fmt::format("{:02}:{:02}", t.tm_hour, t.tm_min); }

void GetTimeAndDay::OnStart() { DayText->SetText(DayName(LocalNow())); }

void GetTimeAndDay::OnUpdate() { TimeText->SetText(TimeOfDay(LocalNow())); }

void DisplayScript::OnValueChanged(float value) { description->SetText(fmt::format("{:.1f}", value)); }

// No space follows the comma: 1 and 2.46 show as "1.0,2.5".
void DisplayScript::OnValueChanged(float a, float b) { description->SetText(fmt::format("{:.1f},{:.1f}", a, b)); }

void EventPointHandler::OnStart() { pointer->Selected.Add(this, &EventPointHandler::CheckPointer); }

void EventPointHandler::CheckPointer(PointerHitData hit) {
  if (!hit.hit()) {
    world().log().Info("Null");
    return;
  }
  Node& target = *hit.target;
  if (!target.CompareTag("InputField")) return;
  world().log().Info("Hit");
  UiInputField* field = target.GetComponent<UiInputField>();
  if (!field) throw ScriptFailure("'" + target.name() + "' is tagged InputField but has no text field");
  field->Focus();
}

}  // namespace mw

MW_REGISTER(mw::ZoomView)
MW_REGISTER(mw::GetTimeAndDay)
MW_REGISTER(mw::DisplayScript)
MW_REGISTER(mw::EventPointHandler)
