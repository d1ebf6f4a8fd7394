#pragma once
// Glyphs as signed distance fields in square single-channel pages, so that one rendering of a
// glyph stays sharp from a hand's length to across the room.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/fonts.h"

namespace mw {

struct AtlasGlyph {
  int page = -1;                // -1: nothing to draw (a space)
  int x = 0, y = 0;             // top-left texel in the page
  int w = 0, h = 0;             // texels
  float left = 0, top = 0;      // ems from the pen to the bitmap's top-left, y up
  float width = 0, height = 0;  // ems
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kPixelsPerEm = 48;  // the size fields are made at
  static constexpr int kSpread = 6;        // texels of distance either side of the outline

  explicit GlyphAtlas(const FontSet& fonts) : fonts_(fonts) {}

  const AtlasGlyph& Get(int face, uint32_t glyph);

  const std::vector<uint8_t>& page(int i) const { return pages_.at(i).pixels; }
  // Changes whenever a glyph is added to the page, so drawing uploads only what changed.
  uint64_t pageVersion(int i) const { return pages_.at(i).version; }
  // Distance in ems that a texel value of 0 or 255 stands for.
  static float SpreadEms() { return static_cast<float>(kSpread) / kPixelsPerEm; }

 private:
  struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize, 0);
    int shelfY = 0, shelfH = 0, penX = 0;
    uint64_t version = 1;
  };
  bool Place(Page& p, int w, int h, int& x, int& y);

  const FontSet& fonts_;
  std::vector<Page> pages_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
};

}  // namespace mw
