#pragma once
// Operating panels with a ray: a hand's pointer or the desktop cursor. Each frame the owner
// hands in the ray and whether its select button (trigger, mouse button) is held; the pointer
// finds the topmost element hit and gives the controls under it hover, press, release, click
// and drag. A press that moves further than a few units on a draggable parent (a scroll view)
// becomes that parent's drag and is no longer a click.
//
//   UiPointer pointer(world);
//   pointer.Update(hand.position(), hand.forward(), trigger > 0.5f);
//   pointer.Scroll(thumbstick, dt);
#include <optional>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace mw {

class UiPointer;

struct UiHit {
  Canvas* canvas = nullptr;
  UiRect* element = nullptr;  // topmost element that takes the ray
  Vec2 point{0};              // canvas units
  Vec3 world{0};
  float distance = 0;  // metres along the ray
};

// The nearest hit on any showing canvas within `maxDistance`.
std::optional<UiHit> UiRaycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance = 100);

struct UiPointerEvent {
  UiPointer* pointer = nullptr;
  Canvas* canvas = nullptr;
  Vec2 point{0};  // canvas units, on the canvas's plane even off its edge while dragging
  Vec2 delta{0};  // since the last drag event
};

// What controls implement to be operated. The nearest handler above the hit element that takes
// presses gets hover and press; the nearest that takes drags gets the drag.
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;
  virtual bool TakesPress() const { return false; }
  virtual bool TakesDrag() const { return false; }
  virtual void PointerEnter(const UiPointerEvent&) {}
  virtual void PointerLeave(const UiPointerEvent&) {}
  virtual void PointerDown(const UiPointerEvent&) {}
  virtual void PointerUp(const UiPointerEvent&, bool over) {}
  virtual void Click(const UiPointerEvent&) {}
  virtual void DragStart(const UiPointerEvent&) {}
  virtual void Drag(const UiPointerEvent&) {}
  virtual void DragEnd(const UiPointerEvent&) {}
  // A thumb-stick over the element; false when it does not scroll.
  virtual bool Scroll(Vec2 stick, double dt) { return false; }
};

class UiPointer {
 public:
  explicit UiPointer(World& world) : world_(world) {}
  ~UiPointer();
  UiPointer(const UiPointer&) = delete;

  float maxDistance = 20;
  float dragThreshold = 12;  // canvas units a press may wander before it becomes a drag

  void Update(const Vec3& origin, const Vec3& direction, bool selectHeld);
  // Thumb-stick input goes to the nearest scroller under the pointer.
  void Scroll(Vec2 stick, double dt);
  // Lets go of everything (the hand went away).
  void Release();

  const std::optional<UiHit>& hit() const { return hit_; }
  Component* hovered() const { return hover_.tryGet(); }
  Component* pressed() const { return press_.tryGet(); }
  bool dragging() const { return dragging_; }

 private:
  UiPointerEvent EventAt(Canvas* canvas, Vec2 point);
  World& world_;
  std::optional<UiHit> hit_;
  Ref<Component> hover_, press_, drag_;
  Ref<UiRect> hitElement_;
  Ref<Canvas> pressCanvas_;
  Vec2 pressPoint_{0}, lastPoint_{0};
  bool held_ = false, dragging_ = false;
};

}  // namespace mw
