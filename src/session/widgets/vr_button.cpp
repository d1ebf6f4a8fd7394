#include "session/widgets/vr_button.h"

#include <cmath>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw {

namespace {

Vec3 BoundsCentre(const Collider& c) { return c.node().TransformPoint(c.center); }

// Buttons side by side on a panel, or stacked while a panel is laid out, never press one another.
bool IsButton(const Collider& c) {
  const Node& n = c.node();
  return n.GetComponent<VRButton>() || n.GetComponent<MyVRButton>() || n.GetComponent<UiRect>();
}

// What may press a button: a hand (a collider under an interactor) or a fingertip with a body
// of its own. The scenery (a wall, a floor that a stage shows) never does, though a panel be
// placed into it; nor does a part that the hands take, carried through a panel or lying on it
// (a long panel in a trainee's hands would press whatever of the menu it passes through).
bool Presses(const Collider& c) {
  if (IsButton(c)) return false;
  if (c.node().GetComponentInParent<Interactor>()) return true;
  return c.body() != nullptr && !c.node().GetComponentInParent<Interactable>();
}

bool InSession() {
  Platform* p = Platform::Instance();
  return p && p->multiplayerEnabled;
}

}  // namespace

bool EntersFromFront(const Node& button, const Collider& entering) {
  // Within 90 degrees of the backward axis, which points at the reader.
  return glm::dot(BoundsCentre(entering) - button.position(), -button.forward()) >= 0;
}

void FitTriggerToRect(Node& node, CollisionBox& box, float depth) {
  auto* rect = node.GetComponent<UiRect>();
  auto* canvas = node.GetComponentInParent<Canvas>();
  if (!rect || !canvas) return;
  canvas->Layout();
  const UiBox& b = rect->box();
  const Vec2 centre = (b.min + b.max) * 0.5f;
  node.SetPositionAndRotation(canvas->CanvasToWorld(centre), canvas->node().rotation());
  const Vec3 world = canvas->CanvasToWorld(b.max) - canvas->CanvasToWorld(b.min);
  const Vec3 scale = node.lossyScale();
  auto safe = [](float s) { return std::abs(s) > 1e-6f ? std::abs(s) : 1.0f; };
  const float w = std::abs(glm::dot(world, canvas->node().right()));
  const float h = std::abs(glm::dot(world, canvas->node().up()));
  box.SetCenter(Vec3(0));
  box.SetSize({w / safe(scale.x), h / safe(scale.y), depth / safe(scale.z)});
}

// Tints a button's image and label (either may be absent), pressed or back to normal.
static void Tint(const Ref<UiImage>& image, const Ref<UiText>& text, const Color& imageColor, const Color& textColor) {
  if (image) image->SetColor(imageColor);
  if (text) text->SetColor(textColor);
}

// ---- VRButton ----

void VRButton::OnCreate() {
  buttonCollider = node().GetComponent<Collider>();
  if (!buttonCollider) throw ScriptFailure("'" + node().name() + "' has a VRButton but no collider");
  buttonCollider->SetTrigger(true);
  if (ChangeColorOnPress) {
    if (buttonImage) normalImageColor = buttonImage->color;
    if (buttonText) normalTextColor = buttonText->color;
  }
}

void VRButton::OnStart() {
  if (auto* box = dynamic_cast<CollisionBox*>(buttonCollider.tryGet())) FitTriggerToRect(node(), *box, box->size.z);
}

void VRButton::ShowNormal() {
  if (!ChangeColorOnPress) return;
  Tint(buttonImage, buttonText, normalImageColor, normalTextColor);
}

void VRButton::OnTriggerEnter(Collider& other) {
  if (!Presses(other) || !EntersFromFront(node(), other)) return;
  isPressed = true;
  if (ChangeColorOnPress) {
    Tint(buttonImage, buttonText, pressedImageColor, pressedTextColor);
  }
  ButtonPressed.Raise();
}

void VRButton::OnTriggerLeave(Collider& other) {
  if (!Presses(other)) return;
  isPressed = false;
  ShowNormal();
  ButtonReleased.Raise();
}

void VRButton::OnDisable() {
  isPressed = false;
  ShowNormal();
}

// ---- MyVRButton ----

void MyVRButton::OnCreate() {
  if (!buttonImage) buttonImage = node().GetComponent<UiImage>();
  buttonCollider = node().GetComponent<CollisionBox>();
  if (!buttonCollider) buttonCollider = node().AddComponent<CollisionBox>();
  buttonCollider->SetTrigger(true);
  if (ChangeColorOnPress) {
    if (buttonImage) normalImageColor = buttonImage->color;
    if (buttonText) normalTextColor = buttonText->color;
  }
}

// The panel lays itself out after creation and may be moved; the trigger follows the drawn rect.
void MyVRButton::OnStart() { OnUpdate(); }

void MyVRButton::OnUpdate() {
  auto* rect = node().GetComponent<UiRect>();
  auto* canvas = node().GetComponentInParent<Canvas>();
  if (!rect || !canvas) return;
  canvas->Layout();
  const Mat4& placed = canvas->node().localToWorld();
  if (fitted_ && rect->box() == fittedBox_ && placed == fittedCanvas_) return;
  FitTriggerToRect(node(), *buttonCollider, 0.01f);
  fittedBox_ = rect->box();
  fittedCanvas_ = placed;
  fitted_ = true;
}

void MyVRButton::SendToOthers(const char* call) {
  if (!InSession() || !mirrored) return;
  // The button may share the view of the panel it stands on; the call reaches this button there.
  if (auto* view = node().GetComponentInParent<SharedObjectView>()) view->Send(node(), call, RemoteTarget::Others);
}

void MyVRButton::OnTriggerEnter(Collider& other) {
  if (!Presses(other)) return;
  ++currentColliderCount;
  if (!EntersFromFront(node(), other)) return;
  SendToOthers("TriggerEnterSimulate");
  Press();
}

void MyVRButton::TriggerEnterSimulate() {
  if (mirrored) Press();
}

void MyVRButton::TriggerExitSimulate() {
  if (mirrored) Release();
}

void MyVRButton::Press() {
  if (isPressed) return;
  isPressed = true;
  if (ChangeColorOnPress) {
    Tint(buttonImage, buttonText, pressedImageColor, pressedTextColor);
  }
  ButtonPressed.Raise();
  if (!MultiColliderPress) ReleaseLater();
}

Routine MyVRButton::ReleaseLater() {
  co_await Wait(700);
  Release();
}

void MyVRButton::OnTriggerLeave(Collider& other) {
  if (!Presses(other)) return;
  if (--currentColliderCount > 0) return;
  currentColliderCount = 0;
  if (!MultiColliderPress) return;
  // Only a press is released: a collider that came in from behind or the side (a wall the
  // panel was placed against, a body passing through) presses nothing, so its leaving does not
  // act either.
  if (!isPressed) return;
  SendToOthers("TriggerExitSimulate");
  Release();
}

void MyVRButton::Release() {
  currentColliderCount = 0;
  if (!isPressed) return;
  isPressed = false;
  if (ChangeColorOnPress) {
    Tint(buttonImage, buttonText, normalImageColor, normalTextColor);
  }
  ButtonReleased.Raise();
}

void MyVRButton::OnDisable() {
  if (ChangeColorOnPress && buttonImage) buttonImage->SetColor(normalImageColor);
}

}  // namespace mw

MW_REGISTER(mw::VRButton)
MW_REGISTER(mw::MyVRButton)
