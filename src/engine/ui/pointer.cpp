/*
 * Turns a ray and a held button into calls on the controls under it. Update first casts the ray,
 * then settles hover, and only then handles the press, the held state or the release, so those
 * steps work with this frame's hit. Hover, press and drag targets all come from HandlerAbove and
 * are kept as Refs between frames, while lastPoint_ carries the pointer's position from one event
 * to the next. Scroll reuses the element found by the last Update, and Release ends whatever is
 * still open.
 */
#include "engine/ui/pointer.h"

#include "engine/ui/ui_system.h"

namespace mw {

namespace {

// The nearest component from `start` upwards that takes presses (or drags), up to the canvas.
Component* HandlerAbove(UiRect* start, bool drag) {
  if (!start) return nullptr;
  for (Node* n = &start->node(); n; n = n->parent()) {
    for (auto& c : n->components()) {
      auto* h = dynamic_cast<UiPointerHandler*>(c.get());
      // Within a node the first matching component in its list wins. The canvas's own node is
      // still searched before the walk stops.
      if (h && c->isActiveAndEnabled() && (drag ? h->TakesDrag() : h->TakesPress())) return c.get();
    }
    if (n->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// Callers pass only components that came from HandlerAbove, so the cast succeeds and they use the
// result unchecked.
UiPointerHandler* AsHandler(Component* c) { return dynamic_cast<UiPointerHandler*>(c); }

}  // namespace

std::optional<UiHit> UiRaycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance) {
  auto* ui = world.Find<UiSystem>();
  if (!ui) return std::nullopt;
  std::optional<UiHit> best;
  const auto canvases = ui->canvases();  // a hit test may lay out, which never adds canvases, but be safe
  for (Canvas* c : canvases) {
    Vec2 p;
    float d;
    if (!c->isActiveAndEnabled() || !c->RayToCanvas(origin, direction, p, d) || d > maxDistance) continue;
    if (best && d >= best->distance) continue;
    // A canvas whose hit test finds no element does not count as a hit, so the ray passes through
    // its empty areas to canvases behind.
    if (UiRect* r = c->HitTest(p)) best = UiHit{c, r, p, c->CanvasToWorld(p), d};
  }
  return best;
}

UiPointer::~UiPointer() { Release(); }

UiPointerEvent UiPointer::EventAt(Canvas* canvas, Vec2 point) {
  UiPointerEvent e;
  e.pointer = this;
  e.canvas = canvas;
  e.point = point;
  return e;
}

void UiPointer::Update(const Vec3& origin, const Vec3& direction, bool selectHeld) {
  hit_ = UiRaycast(world_, origin, direction, maxDistance);
  hitElement_ = Ref<UiRect>(hit_ ? hit_->element : nullptr);
  Canvas* canvas = hit_ ? hit_->canvas : nullptr;
  const Vec2 point = hit_ ? hit_->point : Vec2(0);

  // Hover follows the ray, except that a drag keeps it off other controls.
  Component* over = hit_ ? HandlerAbove(hit_->element, false) : nullptr;
  // The flag is still set on the frame that releases a drag, so over is null there too and a
  // finished drag never ends in a Click.
  if (dragging_) over = nullptr;
  if (over != hover_.tryGet()) {
    if (Component* old = hover_.tryGet()) AsHandler(old)->PointerLeave(EventAt(canvas, point));
    hover_ = Ref<Component>(over);
    if (over) AsHandler(over)->PointerEnter(EventAt(canvas, point));
  }

  if (selectHeld && !held_) {
    // Set even when the ray hits nothing: a button pressed in empty space and then moved onto a
    // control does not press it.
    held_ = true;
    if (hit_) {
      pressCanvas_ = Ref<Canvas>(canvas);
      pressPoint_ = lastPoint_ = point;
      press_ = Ref<Component>(over);
      drag_ = Ref<Component>(HandlerAbove(hit_->element, true));
      if (Component* p = press_.tryGet()) AsHandler(p)->PointerDown(EventAt(canvas, point));
      if (drag_.valid() && drag_.raw() == press_.raw()) {  // a slider drags from the press on
        dragging_ = true;
        AsHandler(drag_.get())->DragStart(EventAt(canvas, point));
      }
    }
    return;
  }

  if (selectHeld && held_) {
    Canvas* pc = pressCanvas_.tryGet();
    Vec2 p;
    float d;
    // With the canvas gone or the ray off its plane, nothing moves, and lastPoint_ keeps the last
    // good position for the release.
    if (!pc || !pc->RayToCanvas(origin, direction, p, d)) return;
    if (!dragging_ && drag_.valid() && glm::length(p - pressPoint_) > dragThreshold) {
      if (Component* pr = press_.tryGet()) {  // the press becomes the parent's drag, not a click
        AsHandler(pr)->PointerUp(EventAt(pc, p), false);
        press_.reset();
      }
      dragging_ = true;
      // lastPoint_ followed the ray while it was under the threshold. Put back to a press at x =
      // 0, a ray now at x = 15 gives a first delta of 15, so the content does not lag behind the
      // ray.
      lastPoint_ = pressPoint_;  // the drag moves things by all the way from the press
      AsHandler(drag_.get())->DragStart(EventAt(pc, pressPoint_));
    }
    if (dragging_) {
      if (Component* dr = drag_.tryGet()) {
        UiPointerEvent e = EventAt(pc, p);
        e.delta = p - lastPoint_;
        AsHandler(dr)->Drag(e);
      }
    }
    lastPoint_ = p;
    return;
  }

  if (!selectHeld && held_) {
    held_ = false;
    Canvas* pc = pressCanvas_.tryGet();
    if (dragging_)
      if (Component* dr = drag_.tryGet()) AsHandler(dr)->DragEnd(EventAt(pc, lastPoint_));
    if (Component* pr = press_.tryGet()) {
      const bool overIt = over == pr;
      AsHandler(pr)->PointerUp(EventAt(pc, lastPoint_), overIt);
      // A click needs the release to be over the control that was pressed. TakesPress is asked
      // again because PointerUp has just run and may have changed the answer.
      if (overIt && AsHandler(pr)->TakesPress()) AsHandler(pr)->Click(EventAt(pc, lastPoint_));
    }
    press_.reset();
    drag_.reset();
    pressCanvas_.reset();
    dragging_ = false;
  }
}

void UiPointer::Scroll(Vec2 stick, double dt) {
  UiRect* at = hitElement_.tryGet();
  if (!at) return;
  for (Node* n = &at->node(); n; n = n->parent()) {
    // The first enabled handler that returns true consumes the input; one that returns false lets
    // it go on to the next handler or parent.
    for (auto& c : n->components())
      if (auto* h = dynamic_cast<UiPointerHandler*>(c.get()); h && c->isActiveAndEnabled() && h->Scroll(stick, dt))
        return;
    if (n->GetComponent<Canvas>()) return;
  }
}

// Never clicks: PointerUp is told the pointer is not over the control. These events carry a null
// canvas, which handlers must allow for. A second call finds the Refs empty and does nothing.
void UiPointer::Release() {
  if (Component* h = hover_.tryGet()) AsHandler(h)->PointerLeave(EventAt(nullptr, Vec2(0)));
  if (Component* p = press_.tryGet()) AsHandler(p)->PointerUp(EventAt(nullptr, lastPoint_), false);
  if (dragging_)
    if (Component* d = drag_.tryGet()) AsHandler(d)->DragEnd(EventAt(nullptr, lastPoint_));
  hover_.reset();
  press_.reset();
  drag_.reset();
  pressCanvas_.reset();
  held_ = dragging_ = false;
  hit_.reset();
  hitElement_.reset();
}

}  // namespace mw
