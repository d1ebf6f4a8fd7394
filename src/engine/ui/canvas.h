#pragma once
// World-space panels. A Canvas is a flat panel of a size in metres that faces its own −Z; its
// layout unit is 1 / pixelsPerMetre metres. Elements are child objects with a UiRect placed
// within their parent's rect by anchors (or by the parent's layout group); their own transforms
// are not used. Canvas space has +X right and +Y up, with the origin at the panel's centre.
//
//   - name: Board
//     components:
//       - {type: Canvas, size: [0.8, 0.5], pixelsPerMetre: 1000}
//       - {type: UiRect, color: "#1b1f24", cornerRadius: 16}
//     children:
//       - name: Title
//         components:
//           - {type: UiRect, anchorMin: [0, 1], anchorMax: [1, 1], pivot: [0.5, 1], size: [-40, 60], offset: [0, -20]}
//           - {type: UiText, text: "Isolate the belt", fontSize: 40, bold: true}
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class Canvas;
class UiRect;
class UiSystem;
struct UiDrawList;

// An axis-aligned box in canvas units.
struct UiBox {
  Vec2 min{0}, max{0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  UiBox Intersect(const UiBox& o) const {
    UiBox b{glm::max(min, o.min), glm::min(max, o.max)};
    b.max = glm::max(b.max, b.min);
    return b;
  }
  bool Covers(const UiBox& o, float slack = 0.01f) const {
    return o.min.x >= min.x - slack && o.min.y >= min.y - slack && o.max.x <= max.x + slack && o.max.y <= max.y + slack;
  }
  friend bool operator==(const UiBox&, const UiBox&) = default;
};

enum class UiAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// 0 left, 0.5 centre, 1 right; 0 bottom, 0.5 middle, 1 top.
float AlignX(UiAlign a);
float AlignY(UiAlign a);

// Base of every panel component: a change marks its canvas for a new layout and draw list.
class UiPart : public Component {
  MW_TYPE(UiPart, Component)
  Canvas* canvas() const;
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }
  void OnDestroy() override { Changed(); }

 protected:
  UiPart() = default;
  void Changed() const;
  template <class T>
  void Set(T& member, const T& value) {
    if (member == value) return;
    member = value;
    Changed();
  }
};

// An element's place within its parent's rect, and the rectangle it draws when its colour is
// not transparent. With equal anchors `size` is the size; with anchors apart along an axis the
// element stretches between them and `size` is added to that span.
class UiRect : public UiPart {
  MW_TYPE(UiRect, UiPart)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  MW_FIELD(anchorMin)
  Vec2 anchorMax{0.5f, 0.5f};
  MW_FIELD(anchorMax)
  Vec2 pivot{0.5f, 0.5f};
  MW_FIELD(pivot)
  Vec2 offset{0, 0};  // of the pivot from its anchor point
  MW_FIELD(offset)
  Vec2 size{100, 100};
  MW_FIELD(size)
  Color color{0, 0, 0, 0};
  MW_FIELD(color)
  float cornerRadius = 0;
  MW_FIELD(cornerRadius)
  bool takesRay = true;  // stops a pointer's ray
  MW_FIELD(takesRay)
  bool clipChildren = false;  // descendants are cut to this rect
  MW_FIELD(clipChildren)
  bool fitWidth = false;  // size follows the content (text, layout group) along that axis
  MW_FIELD(fitWidth)
  bool fitHeight = false;
  MW_FIELD(fitHeight)
  float grow = 0;  // share of a row or column's free space
  MW_FIELD(grow)
  bool ignoreLayout = false;  // placed by anchors even under a layout group
  MW_FIELD(ignoreLayout)

  void SetAnchors(Vec2 min, Vec2 max) {
    Set(anchorMin, min);
    Set(anchorMax, max);
  }
  void SetPivot(Vec2 p) { Set(pivot, p); }
  void SetOffset(Vec2 o) { Set(offset, o); }
  void SetSize(Vec2 s) { Set(size, s); }
  void SetColor(const Color& c) { Set(color, c); }

  // Where layout put it, in canvas units, and the clip it is drawn within.
  const UiBox& box() const;
  const UiBox& clip() const;

 private:
  friend class Canvas;
  friend class UiLayoutPass;
  UiBox box_, clip_;
};

class Canvas : public UiPart {
  MW_TYPE(Canvas, UiPart)
 public:
  Canvas();
  ~Canvas() override;

  Vec2 size{1.0f, 0.6f};  // metres
  MW_FIELD(size)
  float pixelsPerMetre = 1000;
  MW_FIELD(pixelsPerMetre)

  void OnEnable() override;
  void OnDisable() override;

  Vec2 units() const { return size * pixelsPerMetre; }
  UiBox box() const { return {-units() * 0.5f, units() * 0.5f}; }

  // Brings layout up to date (lazily, after a change).
  void Layout();
  void MarkDirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }

  // Elements in drawing order (parents before children, siblings in order).
  const std::vector<UiRect*>& elements();
  // The topmost element at a canvas point that takes the ray, honouring clips; null for none.
  UiRect* HitTest(Vec2 point);

  // Where a world ray meets the panel's plane from its front (−Z) side.
  bool RayToCanvas(const Vec3& origin, const Vec3& direction, Vec2& point, float& distance) const;
  Vec3 CanvasToWorld(Vec2 point) const;

  // The drawing of the panel; its version changes only when what it draws changed.
  const UiDrawList& drawList();

 private:
  friend class UiLayoutPass;
  void Build();
  bool dirty_ = true;
  std::vector<UiRect*> elements_;
  std::unique_ptr<UiDrawList> draw_;
  UiSystem* system_ = nullptr;
};

}  // namespace mw
