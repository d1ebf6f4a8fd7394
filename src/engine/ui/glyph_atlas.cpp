/*
 * Renders each glyph once on first request, packs it in rows onto the newest page and answers
 * later requests from a map.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstddef>

namespace mw {

bool GlyphAtlas::Place(Page& p, int w, int h, int& x, int& y) {
  constexpr int kGutter = 1;
  // The gutter keeps neighbours from bleeding into each other when sampled. A 60-wide glyph still
  // fits at penX 963, but at 964 it starts a new shelf.
  if (p.penX + w + kGutter > kPageSize) {
    p.shelfY += p.shelfH + kGutter;
    p.shelfH = 0;
    p.penX = 0;
  }
  if (p.shelfY + h > kPageSize) return false;
  x = p.penX;
  y = p.shelfY;
  p.penX += w + kGutter;
  if (h > p.shelfH) p.shelfH = h;
  return true;
}

const AtlasGlyph& GlyphAtlas::Get(int face, uint32_t glyph) {
  const uint64_t key = (static_cast<uint64_t>(face) << 32) | glyph;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  AtlasGlyph g;
  SdfBitmap sdf;
  if (fonts_.RenderSdf(face, glyph, kPixelsPerEm, kSpread, sdf) && sdf.width > 0 && sdf.height > 0) {
    int x = 0, y = 0;
    // Only the last page is tried; earlier ones are never filled further.
    if (pages_.empty() || !Place(pages_.back(), sdf.width, sdf.height, x, y)) {
      pages_.emplace_back();
      Place(pages_.back(), sdf.width, sdf.height, x, y);
    }
    Page& p = pages_.back();
    for (int r = 0; r < sdf.height; ++r)
      std::copy_n(sdf.pixels.data() + static_cast<std::ptrdiff_t>(r) * sdf.width, sdf.width,
                  p.pixels.data() + static_cast<std::ptrdiff_t>(y + r) * kPageSize + x);
    ++p.version;
    constexpr float em = kPixelsPerEm;
    g = {static_cast<int>(pages_.size()) - 1,
         x,
         y,
         sdf.width,
         sdf.height,
         sdf.left / em,
         sdf.top / em,
         sdf.width / em,
         sdf.height / em};
  }
  // Blank and failed glyphs are stored too, with page -1, so they are not rendered again.
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace mw
