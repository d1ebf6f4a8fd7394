/*
 * Lays out a panel's elements, builds the quads that draw them, and finds what a ray or point
 * meets. A change marks the canvas dirty; the next query calls Layout, which runs UiLayoutPass and
 * then Build. Both share elements_, parents first: Build draws in that order and HitTest searches
 * it backwards. Boxes are in canvas units with y upward, pixelsPerMetre of them to a metre of the
 * node's local space.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_groups.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"

namespace mw {

MW_ENUM_NAMES(UiAlign, {"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4}, {"Right", 5},
              {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8})

float AlignX(UiAlign a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Needs the alignments numbered row by row, three to a row: BottomRight is 8, row 2, which gives 0
// because y runs upward.
float AlignY(UiAlign a) {
  const int row = static_cast<int>(a) / 3;  // 0 top, 1 middle, 2 bottom
  return 1.0f - static_cast<float>(row) * 0.5f;
}

Canvas* UiPart::canvas() const { return node().GetComponentInParent<Canvas>(); }

void UiPart::Changed() const {
  if (Canvas* c = canvas()) c->MarkDirty();
}

namespace {

template <class T>
T* Enabled(const Node& n) {
  // A disabled component counts as absent throughout layout, drawing and hit tests.
  T* t = n.GetComponent<T>();
  return t && t->enabled() ? t : nullptr;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Where text may stand: the panel less a margin round its edge (12 mm, less on a small panel).
UiBox TextArea(const Canvas& c) {
  const Vec2 u = c.units();
  // At 1000 units a metre, a 600 x 400 panel gets min(12, 16) = 12 units, a 200 x 100 one min(12,
  // 4) = 4.
  const float margin = std::min(0.012f * c.pixelsPerMetre, 0.04f * std::min(u.x, u.y));
  return {c.box().min + margin, c.box().max - margin};
}

}  // namespace

// One layout of a canvas: every element's rect and clip, parents first.
class UiLayoutPass {
 public:
  explicit UiLayoutPass(Canvas& c) : c_(c) {}

  void Run() {
    c_.elements_.clear();
    const UiBox box = c_.box();
    // Elements may reach past the panel's edge; clips narrow only at a clipping parent or for
    // text.
    const UiBox unclipped{{-kInf, -kInf}, {kInf, kInf}};
    // A rect on the canvas's own object takes the whole panel; its anchors and size are not used.
    if (UiRect* r = Enabled<UiRect>(c_.node()))
      Visit(*r, box, unclipped);
    else
      Children(c_.node(), box, unclipped);
  }

 private:
  void Visit(UiRect& r, const UiBox& rect, const UiBox& clip) {
    r.box_ = rect;
    r.clip_ = clip;
    c_.elements_.push_back(&r);
    if (UiText* t = Enabled<UiText>(r.node())) {
      // Text stays on its panel, clear of its edge: a rect that reaches the edge or past it wraps
      // its lines inside the margin, and what still runs past (a word too long) is cut there, not
      // drawn over the edge or in the air.
      const UiBox area = TextArea(c_);
      UiBox fit = rect;
      fit.min.x = std::max(rect.min.x, area.min.x);
      fit.max.x = std::min(rect.max.x, area.max.x);
      // If the margins leave no width, the text keeps its full rect to wrap in.
      t->Fit(fit.max.x > fit.min.x ? fit : rect);
      // Narrows the text's own clip only; its children get the clip passed in.
      r.clip_ = clip.Intersect(area);
    }
    const bool clips = r.clipChildren || Enabled<UiScrollView>(r.node());
    Children(r.node(), rect, clips ? clip.Intersect(rect) : clip);
  }

  void Children(const Node& parent, const UiBox& box, const UiBox& clip) {
    UiLayoutGroup* group = Enabled<UiLayoutGroup>(parent);
    UiScrollView* scroll = Enabled<UiScrollView>(parent);
    std::vector<Vec2> preferred;
    std::vector<float> grow;
    std::vector<UiBox> placed;
    // The group needs all sizes before it can place any child. The loop below takes the boxes back
    // by position, so both loops must pick children with the same Laid test, in the same order.
    if (group) {
      for (Node* ch : parent.children())
        if (UiRect* r = Laid(*ch, group)) {
          preferred.push_back(Measure(*r, WidthHint(*group, box, *r)));
          grow.push_back(r->grow);
        }
      group->Arrange(box, preferred, grow, placed);
    }
    size_t k = 0;
    for (Node* ch : parent.children()) {
      if (!ch->activeInHierarchy()) continue;
      UiRect* r = Enabled<UiRect>(*ch);
      if (!r) {
        Children(*ch, box, clip);  // an object without a rect passes its parent's on
        continue;
      }
      // A group's box comes before a scroll view's content box, and anchors serve for the rest,
      // including children with ignoreLayout set.
      UiBox rect;
      if (group && Laid(*ch, group))
        rect = placed[k++];
      else if (scroll && scroll->content.tryGet() == r)
        rect = scroll->ContentBox(box, Measure(*r, scroll->horizontal ? r->size.x : box.size().x));
      else
        rect = Place(*r, box);
      Visit(*r, rect, clip);
    }
  }

  UiRect* Laid(const Node& ch, const UiLayoutGroup* group) const {
    if (!group || !ch.activeInHierarchy()) return nullptr;
    UiRect* r = Enabled<UiRect>(ch);
    return r && !r->ignoreLayout ? r : nullptr;
  }

  // The width a child is expected to get, needed before measuring because the height of wrapped
  // text depends on it. A stretching column 300 wide with paddings of 10 at each side gives 280.
  float WidthHint(const UiLayoutGroup& g, const UiBox& box, const UiRect& r) const {
    if (auto* col = dynamic_cast<const UiColumnLayout*>(&g); col && col->stretch)
      return box.size().x - g.padding[0] - g.padding[2];
    if (auto* grid = dynamic_cast<const UiGridLayout*>(&g)) return grid->cellSize.x;
    return r.size.x;
  }

  UiBox Place(UiRect& r, const UiBox& parent) {
    const Vec2 ps = parent.size();
    const Vec2 aMin = parent.min + r.anchorMin * ps, aMax = parent.min + r.anchorMax * ps;
    // The size adds to the span between the anchors. In a parent 400 wide, anchors 0 and 1 with a
    // size of -20 give 380; with pivot 0.5 and no offset that runs from 10 to 390. Equal anchors
    // leave the size alone.
    Vec2 size = (aMax - aMin) + r.size;
    const Vec2 pivot = aMin + (aMax - aMin) * r.pivot + r.offset;
    if (r.fitWidth || r.fitHeight) {
      const Vec2 m = Measure(r, size.x);
      if (r.fitWidth) size.x = m.x;
      if (r.fitHeight) size.y = m.y;
    }
    // Taken after fitting, so a fitted element grows about its pivot and not from a corner.
    const Vec2 min = pivot - size * r.pivot;
    return {min, min + size};
  }

  // An element's own size, with the axes it fits to its content measured.
  Vec2 Measure(UiRect& r, float width) {
    Vec2 s = r.size;
    if (!r.fitWidth && !r.fitHeight) return s;
    const Node& n = r.node();
    if (UiLayoutGroup* g = Enabled<UiLayoutGroup>(n)) {
      std::vector<Vec2> prefs;
      // Only the width matters here, as WidthHint does not read the height.
      UiBox inner{{0, 0}, {width, 0}};
      for (Node* ch : n.children())
        if (UiRect* cr = Laid(*ch, g)) prefs.push_back(Measure(*cr, WidthHint(*g, inner, *cr)));
      const Vec2 c = g->ContentSize(prefs);
      if (r.fitWidth) s.x = c.x;
      if (r.fitHeight) s.y = c.y;
    } else if (UiText* t = Enabled<UiText>(n)) {
      // Width comes first, without a limit, because the height is then measured at that width. An
      // element with neither group nor text keeps its given size.
      if (r.fitWidth) s.x = t->Measure(kInf).x;
      if (r.fitHeight) s.y = t->Measure(r.fitWidth ? s.x : width).y;
    }
    return s;
  }

  Canvas& c_;
};

// ---- rect ----

const UiBox& UiRect::box() const {
  // Reading a box may run the whole layout when the canvas is dirty, so a caller gets a current
  // one.
  if (Canvas* c = canvas()) c->Layout();
  return box_;
}
const UiBox& UiRect::clip() const {
  if (Canvas* c = canvas()) c->Layout();
  return clip_;
}

// ---- canvas ----

Canvas::Canvas() : draw_(std::make_unique<UiDrawList>()) {}
Canvas::~Canvas() {
  if (system_) system_->Unregister(this);
}

void Canvas::OnEnable() {
  system_ = &world().Get<UiSystem>();
  system_->Register(this);
  MarkDirty();
}
void Canvas::OnDisable() {
  if (system_) system_->Unregister(this);
  // Forgotten here so that the destructor does not unregister a second time.
  system_ = nullptr;
}

void Canvas::Layout() {
  if (!dirty_) return;
  // Cleared before the work, so a Layout call from within the pass or Build returns at once
  // instead of starting over.
  dirty_ = false;
  UiLayoutPass(*this).Run();
  Build();
}

const std::vector<UiRect*>& Canvas::elements() {
  Layout();
  return elements_;
}

const UiDrawList& Canvas::drawList() {
  Layout();
  return *draw_;
}

UiRect* Canvas::HitTest(Vec2 p) {
  Layout();
  if (!box().Contains(p)) return nullptr;
  // Backwards, since later elements are drawn over earlier ones: the topmost is asked first.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    UiRect* r = *it;
    if (!r->takesRay || !r->box_.Contains(p) || !r->clip_.Contains(p)) continue;
    const Node& n = r->node();
    // A fully transparent element with no image or text lets the ray through to what lies beneath,
    // unless it has a handler that takes presses or drags.
    bool shows = r->color.a > 0 || Enabled<UiImage>(n) || Enabled<UiText>(n);
    if (!shows)
      for (auto& c : n.components())
        if (auto* h = dynamic_cast<UiPointerHandler*>(c.get()); h && (h->TakesPress() || h->TakesDrag())) shows = true;
    if (shows) return r;
  }
  return nullptr;
}

bool Canvas::RayToCanvas(const Vec3& origin, const Vec3& direction, Vec2& point, float& distance) const {
  const Mat4 inv = node().worldToLocal();
  // The 1 lets the origin be moved by the matrix, the 0 keeps the direction from it. The panel is
  // the local plane z = 0, so o.z = -2 and d.z = 1 meet it at t = 2.
  const Vec3 o = Vec3(inv * Vec4(origin, 1)), d = Vec3(inv * Vec4(direction, 0));
  if (d.z <= 1e-7f) return false;  // parallel, or reaching the panel from behind
  const float t = -o.z / d.z;
  if (t < 0) return false;
  const Vec3 p = o + d * t;
  point = Vec2(p.x, p.y) * pixelsPerMetre;
  // Measured in world space, since t counts in lengths of the given direction. Whether the point
  // is within the panel is not tested here.
  distance = glm::length(CanvasToWorld(point) - origin);
  return true;
}

Vec3 Canvas::CanvasToWorld(Vec2 point) const { return node().TransformPoint(Vec3(point / pixelsPerMetre, 0.0f)); }

// ---- drawing ----

namespace {

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void Canvas::Build() {
  std::vector<UiQuad> quads;
  for (UiRect* r : elements_) {
    const Node& n = r->node();
    Color tint{1, 1, 1, 1};
    // A control's tint colours the background and the image; glyphs keep their own colour.
    if (UiControl* c = Enabled<UiControl>(n)) tint = c->tint();
    if (r->color.a > 0) {
      UiQuad q;
      q.rect = r->box_;
      q.clip = r->clip_;
      q.color = Times(r->color, tint);
      q.radius = r->cornerRadius;
      quads.push_back(q);
    }
    if (UiImage* img = Enabled<UiImage>(n)) {
      UiQuad q;
      q.kind = UiQuad::Image;
      q.rect = r->box_;
      q.clip = r->clip_;
      q.color = Times(img->color, tint);
      q.texture = img->texture;
      q.shape = img->shape;
      q.radius = r->cornerRadius;
      q.thickness = img->thickness;
      q.fill = img->fillMode;
      q.fillAmount = std::clamp(img->fillAmount, 0.0f, 1.0f);
      q.fillOrigin = img->fillOrigin;
      q.clockwise = img->fillClockwise;
      // A partial fill at amount 0 would show nothing, so no quad is made for it.
      if (q.fill == UiFillMode::None || q.fillAmount > 0) quads.push_back(q);
    }
    if (UiText* t = Enabled<UiText>(n)) {
      GlyphAtlas& atlas = world().Get<UiSystem>().atlas();
      const TextLayout& lay = t->layout();
      const Vec2 origin = t->origin();
      const UiBox clip = t->overflow == UiOverflow::Clip ? r->clip_.Intersect(r->box_) : r->clip_;
      constexpr float page = GlyphAtlas::kPageSize;
      for (const LaidGlyph& g : lay.glyphs) {
        const AtlasGlyph& a = atlas.Get(g.face, g.glyph);
        // A glyph without an atlas page has no picture to draw.
        if (a.page < 0) continue;
        UiQuad q;
        q.kind = UiQuad::Glyph;
        // Atlas measures are scaled by the glyph's size. The pen counts downward from the origin
        // while canvas y runs upward, hence the minus.
        const float x = origin.x + g.pen.x + a.left * g.size, top = origin.y - g.pen.y + a.top * g.size;
        q.rect = {{x, top - a.height * g.size}, {x + a.width * g.size, top}};
        q.clip = clip;
        q.color = g.color;
        q.page = a.page;
        // Page is a float, so this divides without rounding: a glyph starting halfway across gets
        // 0.5.
        q.uvMin = {a.x / page, a.y / page};
        q.uvMax = {(a.x + a.w) / page, (a.y + a.h) / page};
        quads.push_back(q);
      }
      if (UiInputField* f = Enabled<UiInputField>(n); f && f->showsCaret()) {
        const float size = t->shownSize();
        const TextLine* line = lay.lines.empty() ? nullptr : &lay.lines.back();
        // The caret stands after the last line's end, but at the start when the field is empty,
        // whatever the layout shows then.
        const float x = origin.x + (line && !f->text.empty() ? line->right : 0) + size * 0.05f;
        const float base = origin.y - (line ? line->baseline : size);
        UiQuad q;
        q.kind = UiQuad::Caret;
        // At size 40 it is 2.4 units wide and reaches from 8 below the baseline to 32 above; at
        // size 20 the width is held at 2.
        q.rect = {{x, base - size * 0.2f}, {x + std::max(2.0f, size * 0.06f), base + size * 0.8f}};
        q.clip = clip;
        q.color = t->color;
        quads.push_back(q);
      }
    }
  }
  draw_->units = units();
  draw_->pixelsPerMetre = pixelsPerMetre;
  // The version rises only when the quads differ, so an unchanged rebuild keeps it. The test for 0
  // lets the first build count even when it is empty.
  if (quads != draw_->quads || draw_->version == 0) {
    draw_->quads = std::move(quads);
    ++draw_->version;
  }
}

bool UiQuadCovers(const UiQuad& q, Vec2 p) {
  if (!q.rect.Contains(p) || !q.clip.Contains(p)) return false;
  const Vec2 c = q.rect.center(), half = q.rect.size() * 0.5f;
  const Vec2 d = p - c;
  if (q.shape == UiShape::Rect && q.radius > 0) {
    const float r = std::min(q.radius, std::min(half.x, half.y));
    // How far the point lies beyond the rectangle between the corner centres. With half sizes 50
    // and 20, radius 10 and d = (48, 18), k is (8, 8), length 11.3: outside the corner.
    const Vec2 k = glm::max(glm::abs(d) - (half - r), Vec2(0));
    if (glm::length(k) > r) return false;
  }
  if (q.shape != UiShape::Rect) {
    // Dividing by the half sizes turns the ellipse into a unit circle; the lower bound avoids
    // dividing by zero on an empty rect.
    const Vec2 e = d / glm::max(half, Vec2(1e-6f));
    const float len = glm::length(e);
    if (len > 1) return false;
    if (q.shape == UiShape::Ring) {
      // The ring's inner edge on the same unit scale: thickness 5 on a half size of 50 gives 0.9.
      const float inner = 1 - q.thickness / std::max(1e-6f, std::min(half.x, half.y));
      if (len < inner) return false;
    }
  }
  switch (q.fill) {
    case UiFillMode::None:
      return true;
    case UiFillMode::Horizontal:
      return p.x <= q.rect.min.x + q.rect.size().x * q.fillAmount;
    case UiFillMode::Vertical:
      return p.y <= q.rect.min.y + q.rect.size().y * q.fillAmount;
    case UiFillMode::Radial: {
      if (q.fillAmount >= 1) return true;
      // Angle from the origin direction, going round the way the fill goes, as a turn fraction.
      static constexpr float kStart[] = {90, 0, 270, 180};  // degrees of Top, Right, Bottom, Left
      float a = std::atan2(d.y, d.x) * 57.29578f;
      float from = kStart[static_cast<int>(q.fillOrigin)];
      float turn = q.clockwise ? from - a : a - from;
      // The two fmods bring negative angles into 0 to 360. Clockwise from Top, a point at the left
      // has a = 180: 90 - 180 = -90 becomes 270, a turn of 0.75, so it is covered from a fill of
      // 0.75 on.
      turn = std::fmod(std::fmod(turn, 360.0f) + 360.0f, 360.0f) / 360.0f;
      return turn <= q.fillAmount;
    }
  }
  return true;
}

}  // namespace mw

MW_REGISTER(mw::UiPart)
MW_REGISTER(mw::UiRect)
MW_REGISTER(mw::Canvas)
