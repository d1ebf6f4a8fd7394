#pragma once
// What a canvas draws: quads in canvas units, back to front, each with its clip. The drawing
// side turns them into triangles in the panel's plane; nothing here knows the graphics API.
#include <cstdint>
#include <vector>

#include "engine/render/material.h"
#include "engine/ui/canvas.h"

namespace mw {

enum class UiShape : uint8_t { Rect, Ellipse, Ring };
enum class UiFillMode : uint8_t { None, Horizontal, Vertical, Radial };
// Where a radial fill starts, going round from there.
enum class UiFillOrigin : uint8_t { Top, Right, Bottom, Left };

struct UiQuad {
  enum Kind : uint8_t { Solid, Image, Glyph, Caret } kind = Solid;
  UiBox rect;
  UiBox clip;
  Color color{1, 1, 1, 1};
  Vec2 uvMin{0, 0}, uvMax{1, 1};  // of the texture or atlas page
  int page = -1;                  // glyph atlas page (glyphs)
  Ref<Texture> texture;           // images; empty: plain colour
  UiShape shape = UiShape::Rect;
  float radius = 0;     // corner radius of a rect
  float thickness = 0;  // of a ring
  UiFillMode fill = UiFillMode::None;
  float fillAmount = 1;
  UiFillOrigin fillOrigin = UiFillOrigin::Top;
  bool clockwise = true;
  friend bool operator==(const UiQuad&, const UiQuad&) = default;
};

struct UiDrawList {
  std::vector<UiQuad> quads;
  Vec2 units{0};  // the canvas's size in its units
  float pixelsPerMetre = 1000;
  uint64_t version = 0;
};

// Whether a point of a quad's rect is inside its shape and fill, as the shader decides: the
// hit test and the test pictures use the same rule.
bool UiQuadCovers(const UiQuad& q, Vec2 point);

}  // namespace mw
