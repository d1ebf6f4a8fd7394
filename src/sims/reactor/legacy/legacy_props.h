#pragma once
// The small scene props of the combined reactor sim: per-frame scaling and moving effects, a
// colour fade, the three five-second wipe timers, a head-ray probe and the pre-installation board.
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/net/mirrored_event.h"
#include "engine/net/remote_call.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace mw {

class Renderer;
class BlendShapeSet;

// ---- motion and fade effects ----

enum class Mode { Lerp = 0, MoveTowards = 1 };

// Grows or shrinks its objects toward a local scale and reports when they are there.
class LerpScale : public Component {
  MW_TYPE(LerpScale, Component)
 public:
  Event<> LerpComplete;
  Vec3 targetScale{1};
  MW_FIELD(targetScale)
  float speed = 1;
  MW_FIELD(speed)
  Mode mode = Mode::Lerp;
  MW_FIELD(mode)
  bool IsActive = false;
  MW_FIELD(IsActive)
  // The objects being scaled. A list a caller hands over is held as it is, not copied (it is a
  // list of the scene's, which lives as long as this component); a later Run empties it.
  std::vector<Ref<Node>>* currentgameobj = &own_;
  int count = 0;

  void Run(Vec3 target, std::vector<Ref<Node>>* obj, bool istrue, Mode _mode, float _speed);
  void Run(Vec3 target, Node* _obj, bool istrue, Mode _mode, float _speed);
  void StopLerp() { IsActive = false; }

 protected:
  void OnUpdate() override;

 private:
  std::vector<Ref<Node>> own_;
};

// Moves one object toward another's position and reports its arrival in every frame it is there.
class LerpPos : public Component {
  MW_TYPE(LerpPos, Component)
 public:
  Event<> PosLerp;
  bool checklerp = false;
  MW_FIELD(checklerp)
  float Ttime = 1;  // world units a second
  MW_FIELD(Ttime)
  Ref<Node> target;
  MW_FIELD(target)
  Ref<Node> BB_Basket;
  MW_FIELD(BB_Basket)

  void ActiveLerp(bool lp) { checklerp = lp; }

 protected:
  void OnUpdate() override;
};

// Fades the alpha of its renderer's colour between two values.
class Fader : public Component {
  MW_TYPE(Fader, Component)
 public:
  Event<> FadeingEffect;  // once for every frame a fade waits
  float fadeDuration = 2;
  MW_FIELD(fadeDuration)
  Color fadeColor{1, 1, 1, 1};
  MW_FIELD(fadeColor)

  void FadeIn() { FadeRoutine(1, 0); }
  MW_ACTION(FadeIn)
  void FadeOut() { FadeRoutine(0, 1); }
  MW_ACTION(FadeOut)
  void Fade(float alphaIn, float alphaOut) { FadeRoutine(alphaIn, alphaOut); }
  Routine FadeRoutine(float alphaIn, float alphaOut);

 protected:
  void OnStart() override;

 private:
  void Write(float alpha);
  Ref<Renderer> rend;
};

// ---- wipe timers ----

// Five seconds of a cloth's presence in the trigger wipe the dirt: the time runs only while an
// object tagged "Cloth" is inside, the progress goes from 0 to 1 on the material and the slider,
// and the end is raised when the time is used up (and again whenever the cloth comes back).
class WipeTimer : public Component {
 public:
  Ref<UiSlider> fillAmount;
  float timeleft = 5;
  bool active = false;

  void Timeleft();
  static float Remap(float _timeleft, float from1, float to1, float from2, float to2) {
    return (_timeleft - from1) / (to1 - from1) * (to2 - from2) + from2;
  }

 protected:
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerLeave(Collider& other) override;
  virtual void ClothEntered() {}
  virtual void TimeUsedUp() = 0;
  virtual void ShowProgress(float p) = 0;
  // Sends `call` to the other devices of a session through the nearest view; nothing alone.
  void Tell(const char* call, net::Values args = {});
};

// The reactor's wipe, which tells the other devices of a session when it starts and ends.
// Another device's end is kept while nobody listens for it: a device that comes late to the wipe
// (its stage still speaking when the first trainee is done) listens only once the cloth is taken,
// and the end it missed is handed to it then.
class CleaningFunctionality : public WipeTimer {
  MW_TYPE(CleaningFunctionality, Component)
 public:
  MW_FIELD(fillAmount)
  MirroredEvent<> cleaning;
  Event<> started;
  Ref<Material> reactormaterial;  // its "_Opacity" is the progress
  MW_FIELD(reactormaterial)
  MW_FIELD(timeleft)
  float reatorFiller = 0;
  MW_FIELD(active)

  void OnCleaningStartedRPC() { started.Raise(); }
  MW_REMOTE(OnCleaningStartedRPC)
  // With the sender's step mark.
  void OnCleaningFinishRPC(const RemoteArgs& a);
  MW_REMOTE(OnCleaningFinishRPC)
  bool isStartedNow() const { return isStarted; }

 protected:
  void OnCreate() override { cleaning.SetOwner(this); }
  void ClothEntered() override;
  void TimeUsedUp() override;
  void ShowProgress(float p) override;

 private:
  bool isStarted = false;
};

// The wipe of the bottom basket's two halves (each half's own dirt material). In a session its
// end goes to the other devices too: each device's copy of the cloth comes into its trigger only
// once the grab has reached it, later than on the wiping trainee's, and would fall short of the
// time when that trainee stops at the end on their own device.
class CleaningBB : public WipeTimer {
  MW_TYPE(CleaningBB, Component)
 public:
  MW_FIELD(fillAmount)
  MirroredEvent<> cleaningBB;
  // Another device's end, with the sender's step mark: raised here as this device's own, unless
  // this device's time ran out already.
  void OnBasketCleanedRPC(const RemoteArgs& a);
  MW_REMOTE(OnBasketCleanedRPC)
  Ref<Renderer> bbDirtRight;
  MW_FIELD(bbDirtRight)
  Ref<Renderer> bbDirtLeft;
  MW_FIELD(bbDirtLeft)
  MW_FIELD(timeleft)
  float bb_dirtMat = 0;
  MW_FIELD(active)

 protected:
  void OnCreate() override { cleaningBB.SetOwner(this); }
  void TimeUsedUp() override;
  void ShowProgress(float p) override;
};

// The wipe of the Vesk tray's main beams.
class CleaningVeskMainBeams : public WipeTimer {
  MW_TYPE(CleaningVeskMainBeams, Component)
 public:
  MW_FIELD(fillAmount)
  Event<> CleaningBeam;
  Ref<Material> matMainBeam_dirt;
  MW_FIELD(matMainBeam_dirt)
  MW_FIELD(timeleft)
  float vesk_dirtMat = 0;
  MW_FIELD(active)

 protected:
  void TimeUsedUp() override;
  void ShowProgress(float p) override;
};

// Looks along the head's forward direction for the cloth while switched on.
class Raycasttest : public Component {
  MW_TYPE(Raycasttest, Component)
 public:
  Ref<Node> Headset;
  MW_FIELD(Headset)
  bool ray = false;
  MW_FIELD(ray)
  Event<> checkObj;

  void ActiveRay(bool check) { ray = check; }
  void Raycast_Test();

 protected:
  void OnUpdate() override;
};

// Markers of the basket halves.
class BB_Left_Interactable : public Component {
  MW_TYPE(BB_Left_Interactable, Component)
};
class BB_Right_Interactable : public Component {
  MW_TYPE(BB_Right_Interactable, Component)
};

// ---- the pre-installation board ----

// Shows four fixed checks one after another; each selection of the object tagged "Next" by the
// device's own pointer shows the next and is announced with its number through UI_Next.
class UI_Handler : public Component {
  MW_TYPE(UI_Handler, Component)
 public:
  using UIEvent = Event<int>;
  static inline WorldLocal<UIEvent> UI_Next;

  Ref<UiText> instruct;
  MW_FIELD(instruct)
  std::vector<std::string> Instructions;
  Ref<RayPointer> straightPointer;
  MW_FIELD(straightPointer)
  int count = 0;

  static const std::vector<std::string>& Checks();
  void ShowNext_Text(PointerHitData s);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

// The object whose tag a selection is judged by: the hit collider's body's object, else the
// collider's own.
Node* HitBodyObject(const PointerHitData& hit);

}  // namespace mw
