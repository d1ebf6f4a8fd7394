#pragma once
// Buttons pressed by touch: a fingertip entering the button's trigger from its front presses it.
// A panel faces its own −Z, so the front is the −Z side, where the reader stands. Another
// button's trigger never presses one.
#include <cstdint>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/ui/graphics.h"

namespace mw {

class SharedObjectView;

// Whether the centre of the entering collider lies on the front side of `button`.
bool EntersFromFront(const Node& button, const Collider& entering);

// Fits a trigger box to the panel element on the same object, so that what the hand touches is
// what the panel draws; does nothing for an object that is not a panel element.
void FitTriggerToRect(Node& node, CollisionBox& box, float depth);

// A touch button on its own collider: every entry from the front presses, any exit releases.
class VRButton : public Component {
  MW_TYPE(VRButton, Component)
 public:
  Ref<UiImage> buttonImage;
  MW_FIELD(buttonImage)
  Ref<UiText> buttonText;
  MW_FIELD(buttonText)
  Color pressedImageColor{0.6f, 0.6f, 0.6f, 1};
  MW_FIELD(pressedImageColor)
  Color pressedTextColor{1, 1, 1, 1};
  MW_FIELD(pressedTextColor)
  bool ChangeColorOnPress = false;
  MW_FIELD(ChangeColorOnPress)
  SceneEvent<> ButtonPressed;
  MW_FIELD(ButtonPressed)
  SceneEvent<> ButtonReleased;
  MW_FIELD(ButtonReleased)

  bool IsPresssed() const { return isPressed; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;

 private:
  void ShowNormal();
  Color normalImageColor{1, 1, 1, 1}, normalTextColor{1, 1, 1, 1};
  Ref<Collider> buttonCollider;
  bool isPressed = false;
};

// A flat button on a panel, pressed by a fingertip from the front, whose press and release are
// mirrored to the other devices of a session. It counts the colliders inside, so a press lasts
// until the last of them has left; without MultiColliderPress a press lasts 0.7 s.
class MyVRButton : public Component {
  MW_TYPE(MyVRButton, Component)
 public:
  Ref<UiImage> buttonImage;  // default: the image of the same object
  MW_FIELD(buttonImage)
  Ref<UiText> buttonText;
  MW_FIELD(buttonText)
  Color pressedImageColor{0.6f, 0.6f, 0.6f, 1};
  MW_FIELD(pressedImageColor)
  Color pressedTextColor{1, 1, 1, 1};
  MW_FIELD(pressedTextColor)
  bool ChangeColorOnPress = false;
  MW_FIELD(ChangeColorOnPress)
  SceneEvent<> ButtonPressed;
  MW_FIELD(ButtonPressed)
  SceneEvent<> ButtonReleased;
  MW_FIELD(ButtonReleased)
  bool MultiColliderPress = true;
  MW_FIELD(MultiColliderPress)
  // Off for a panel that stands in each device's world for its own person (the in-sim menu
  // beside the trainee): its presses stay on the device, and another device's never arrive, so a
  // trainee's touch never becomes the trainer's press.
  bool mirrored = true;
  MW_FIELD(mirrored)

  bool IsPresssed() const { return isPressed; }
  int32_t colliderCount() const { return currentColliderCount; }

  // Another device's press and release of this button.
  void TriggerEnterSimulate();
  MW_REMOTE(TriggerEnterSimulate)
  void TriggerExitSimulate();
  MW_REMOTE(TriggerExitSimulate)

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;

 private:
  void SendToOthers(const char* call);
  void Press();
  void Release();
  Routine ReleaseLater();
  Color normalImageColor{1, 1, 1, 1}, normalTextColor{1, 1, 1, 1};
  Ref<CollisionBox> buttonCollider;
  bool isPressed = false;
  int32_t currentColliderCount = 0;
  UiBox fittedBox_{};
  Mat4 fittedCanvas_{1};
  bool fitted_ = false;
};

}  // namespace mw
