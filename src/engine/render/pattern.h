#pragma once
// Procedural pictures for large surfaces: every pattern tiles seamlessly, so a material's
// texture scale sets how often it repeats per metre. Each takes named colours and numbers,
// all optional:
//
//   concrete       base; scale (mottling, 4), pores (0..1, 0.5), stains (0..1, 0.5)
//   brushed-steel  base; streaks (0..1, 0.5)
//   galvanised     base; cells (spangles per tile, 10)
//   grating        base (the bars), accent (seen through); bars (per tile, 6), width (0.2), cross (2)
//                  alpha is 0 between the bars, for a material with _Cutoff
//   perforated     base, accent; holes (per tile, 6), radius (of a hole per cell, 0.28); alpha 0 in holes
//   tread-plate    base; cells (per tile, 5)
//   rubber         base; grain (0..1, 0.5)
//   weave          base; threads (per tile, 48), fuzz (0..1, 0.5): cloth and woven sacks
//   wood           base, accent (the grain); rings (per tile, 6), running along u
//   hazard-stripes base (yellow), accent (black); stripes (pairs per tile, 2)
//   cement-dust    base; scale (4); alpha is how thick the dust lies
//   checker        base, accent; cells (8)
//   noise          base, accent; scale (8)
//   gradient       base (bottom), accent (top)
//   soft-dot       base; a round spot fading to its edge (particles)
//   solid          base
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/material.h"

namespace mw {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // sRGB colour, linear alpha; first row at the bottom
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool IsPattern(std::string_view name);
// An unknown pattern draws as a magenta-and-black checker, which nobody mistakes for a surface.
Image GeneratePattern(std::string_view name, const NamedValues<float>& params, const NamedValues<Color>& colors,
                      int size);

}  // namespace mw
