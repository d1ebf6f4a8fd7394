/*
 * Paints procedural textures into RGBA images. GeneratePattern asks Make for a painter by name,
 * calls it once per pixel with coordinates in the unit tile, and encodes the linear result to
 * bytes. The painters are built from a few shared helpers: hashed lattice noise, its sum over
 * octaves, jittered cells and a soft step. Fixed seeds make the same name, parameters and size
 * give the same picture.
 */
#include "engine/render/pattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/render/look.h"

namespace mw {
namespace {

// Lattice noise that repeats every `period` cells, so each pattern tiles.
uint32_t Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps on overflow, so large products and negative coordinates are well
  // defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// Keeps 24 bits, which a float holds exactly; the result runs from 0 to 1 with both ends included.
float Rand(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

// The % operator keeps the sign of i, so a second step is needed: -1 with period 4 gives 3. The
// period must not be zero.
int Wrap(int i, int p) { return ((i % p) + p) % p; }

float ValueNoise(float x, float y, int period, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  // Eases the blend so that the slope is zero at lattice points and cell borders do not show as
  // creases.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  // Corners are wrapped before hashing, so the last cell of a period blends into the first.
  auto r = [&](int dx, int dy) { return Rand(Wrap(xi + dx, period), Wrap(yi + dy, period), seed); };
  const float a = r(0, 0) + (r(1, 0) - r(0, 0)) * sx;
  const float b = r(0, 1) + (r(1, 1) - r(0, 1)) * sx;
  return a + (b - a) * sy;
}

// u, v in [0, 1); `freq` lattice cells across the tile, doubling per octave.
float Fbm(float u, float v, int freq, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // freq is both the scale and the wrap period, so each octave closes at the tile's edge. Each
    // octave has its own seed, or the layers would repeat the same values.
    sum += amp * ValueNoise(u * freq, v * freq, freq, seed + o);
    norm += amp;
    amp *= 0.5f;
    freq *= 2;
  }
  // Dividing by the summed weights keeps the result within 0 to 1; two octaves weigh 0.5 + 0.25 =
  // 0.75.
  return sum / norm;
}

// Distance to the nearest of `cells` jittered points per side, and that point's own random value.
std::pair<float, float> Cells(float u, float v, int cells, uint32_t seed) {
  const float x = u * cells, y = v * cells;
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float best = 1e9f, id = 0;
  // A jittered point may lie nearer from a neighbouring cell than from this one, so the cells
  // around are searched too.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = Wrap(xi + dx, cells), cy = Wrap(yi + dy, cells);
      // The random offset comes from the wrapped cell but the position from the unwrapped one,
      // which keeps distances right across the tile's edge.
      const float px = xi + dx + Rand(cx, cy, seed), py = yi + dy + Rand(cx, cy, seed + 7);
      const float d = (px - x) * (px - x) + (py - y) * (py - y);
      if (d < best) best = d, id = Rand(cx, cy, seed + 13);
    }
  // Squared distances are enough to find the nearest; the root is taken once. The distance is in
  // cells, not tile widths.
  return {std::sqrt(best), id};
}

float Smooth(float e0, float e1, float x) {
  // e0 and e1 must differ. Below e0 the result is 0, above e1 it is 1.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Holds references to the caller's lists, so it serves only while Make reads the parameters.
struct Ctx {
  const NamedValues<float>& params;
  const NamedValues<Color>& colors;
  float num(std::string_view n, float d) const {
    const float* f = params.Find(n);
    return f ? *f : d;
  }
  // Rounds to the nearest whole number and never goes below 1, since counts become wrap periods:
  // 2.6 gives 3 and -5 gives 1.
  int whole(std::string_view n, int d) const { return std::max(1, static_cast<int>(std::lround(num(n, d)))); }
  Vec3 col(std::string_view n, Color d) const {
    const Color* c = colors.Find(n);
    return Linear(c ? *c : d);
  }
};

// Pixel colour (linear rgb, alpha) at (u, v) of the tile.
using Painter = std::function<Vec4(float u, float v)>;

// Parameters are looked up once here, and each painter captures plain copies by value, so it does
// not depend on the Ctx and skips the name lookups per pixel.
Painter Make(std::string_view name, const Ctx& c) {
  if (name == "concrete") {
    const Vec3 base = c.col("base", {0.62f, 0.61f, 0.58f, 1});
    const int scale = c.whole("scale", 4);
    const float pores = c.num("pores", 0.5f), stains = c.num("stains", 0.5f);
    return [=](float u, float v) {
      const float mottle = Fbm(u, v, scale, 5, 11) - 0.5f;
      const float grain = Rand(static_cast<int>(u * 512), static_cast<int>(v * 512), 3) - 0.5f;
      // Only the peaks of the noise, from 0.62 up, become stains.
      const float stain = Smooth(0.62f, 0.8f, Fbm(u, v, 2, 3, 23)) * stains;
      const auto [d, id] = Cells(u, v, 24, 31);
      // id decides whether a cell has a pore: at pores 0.5 the limit is 0.175, so roughly one cell
      // in six. The pore fades out between 0.04 and 0.09 of a cell from its point.
      const float pore = (id < 0.35f * pores) ? (1 - Smooth(0.04f, 0.09f, d)) : 0.0f;
      float k = 1 + 0.32f * mottle + 0.08f * grain - 0.16f * stain - 0.35f * pore;
      return Vec4(base * k, 1);
    };
  }
  if (name == "brushed-steel") {
    const Vec3 base = c.col("base", {0.66f, 0.67f, 0.69f, 1});
    const float streaks = c.num("streaks", 0.5f);
    return [=](float u, float v) {
      const float s1 = ValueNoise(u * 4, v * 180, 180, 5) - 0.5f;  // long along u, fine across
      const float s2 = ValueNoise(u * 16, v * 420, 420, 9) - 0.5f;
      const float broad = Fbm(u, v, 3, 3, 17) - 0.5f;
      // streaks scales the two fine layers only; the broad variation stays even at 0.
      return Vec4(base * (1 + streaks * (0.16f * s1 + 0.1f * s2) + 0.08f * broad), 1);
    };
  }
  if (name == "galvanised") {
    const Vec3 base = c.col("base", {0.64f, 0.66f, 0.68f, 1});
    const int cells = c.whole("cells", 10);
    return [=](float u, float v) {
      const auto [d, id] = Cells(u, v, cells, 41);
      const float fine = Fbm(u, v, 32, 2, 43) - 0.5f;
      // id gives each cell its own brightness, from 0.9 to 1.1 of the base. The last term darkens
      // towards the cell's point and is gone at distance 0.5.
      return Vec4(base * (0.9f + 0.2f * id + 0.06f * fine - 0.05f * Smooth(0.0f, 0.5f, 0.5f - d)), 1);
    };
  }
  if (name == "grating") {
    const Vec3 bar = c.col("base", {0.35f, 0.36f, 0.37f, 1});
    const Vec3 hole = c.col("accent", {0.04f, 0.04f, 0.04f, 1});
    const int bars = c.whole("bars", 6), cross = c.whole("cross", 2);
    const float w = std::clamp(c.num("width", 0.2f), 0.02f, 0.9f);
    return [=](float u, float v) {
      const float fu = u * bars - std::floor(u * bars), fv = v * cross - std::floor(v * cross);
      const float du = std::abs(fu - 0.5f), dv = std::abs(fv - 0.5f);
      // The larger of the two covers wins, which joins bars and cross bars. At width 0.2 a bar
      // reaches 0.1 of its pitch to either side of its centre, a cross bar 0.06 of its own.
      const float onBar = std::max(1 - Smooth(w * 0.5f - 0.01f, w * 0.5f + 0.01f, du),
                                   1 - Smooth(w * 0.3f - 0.01f, w * 0.3f + 0.01f, dv));
      const float shade = 0.85f + 0.15f * std::cos((fu - 0.5f) * 3.14159f / std::max(w, 0.05f));
      const Vec3 col = glm::mix(hole, bar * shade, onBar);
      // Alpha equals the coverage, so the gaps are transparent as well as dark.
      return Vec4(col, onBar);
    };
  }
  if (name == "perforated") {
    const Vec3 base = c.col("base", {0.6f, 0.61f, 0.63f, 1}), hole = c.col("accent", {0.03f, 0.03f, 0.03f, 1});
    const int holes = c.whole("holes", 6);
    // Below half a cell, so a hole's nominal edge never reaches its neighbour's.
    const float r = std::clamp(c.num("radius", 0.28f), 0.02f, 0.49f);
    return [=](float u, float v) {
      const float fu = u * holes - std::floor(u * holes) - 0.5f, fv = v * holes - std::floor(v * holes) - 0.5f;
      const float d = std::sqrt(fu * fu + fv * fv);
      const float plate = Smooth(r - 0.02f, r + 0.02f, d);
      // Darkens the plate by up to a quarter at the hole's edge, fading out over 0.08 of a cell.
      const float rim = 1 - 0.25f * (1 - Smooth(r, r + 0.08f, d));
      return Vec4(glm::mix(hole, base * rim * (0.96f + 0.08f * Fbm(u, v, 8, 2, 61)), plate), plate);
    };
  }
  if (name == "tread-plate") {
    const Vec3 base = c.col("base", {0.6f, 0.61f, 0.62f, 1});
    const int cells = c.whole("cells", 5);
    return [=](float u, float v) {
      // Lozenges in two directions, alternating per cell; lit from the upper left.
      const float x = u * cells, y = v * cells;
      const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
      float fx = x - xi - 0.5f, fy = y - yi - 0.5f;
      // A quarter turn of the cell's coordinates, so one lozenge formula serves both directions.
      if ((xi + yi) & 1) std::swap(fx, fy), fx = -fx;
      const float a = (fx + fy) * 0.7071f, b = (fx - fy) * 0.7071f;  // along and across the lozenge
      // An ellipse that reaches 1 at about 0.3 along and 0.063 across, in cell units.
      const float shape = (a * a) / 0.09f + (b * b) / 0.004f;
      const float raised = 1 - Smooth(0.7f, 1.0f, shape);
      const float light = raised * std::clamp(-b * 12.0f, -1.0f, 1.0f);
      const float noise = Fbm(u, v, 16, 3, 71) - 0.5f;
      return Vec4(base * (0.8f + 0.3f * raised + 0.35f * light + 0.12f * noise), 1);
    };
  }
  if (name == "rubber") {
    const Vec3 base = c.col("base", {0.09f, 0.09f, 0.09f, 1});
    const float grain = c.num("grain", 0.5f);
    return [=](float u, float v) {
      const float n = Fbm(u, v, 24, 3, 81) - 0.5f, m = Fbm(u, v, 3, 3, 83) - 0.5f;
      // grain scales the fine noise only; the broad clouding is always there.
      return Vec4(base * (1 + grain * 0.5f * n + 0.25f * m), 1);
    };
  }
  if (name == "hazard-stripes") {
    const Vec3 a = c.col("base", {0.96f, 0.76f, 0.05f, 1}), b = c.col("accent", {0.05f, 0.05f, 0.05f, 1});
    const int stripes = c.whole("stripes", 2);
    return [=](float u, float v) {
      // u + v is constant along a diagonal, and a whole stripe count makes the stripes meet at the
      // tile's edges.
      const float t = (u + v) * stripes;
      const float f = t - std::floor(t);
      // Accent fills the second half of each period with softened borders: with 2 stripes, u + v =
      // 0.4 gives t = 0.8, which is accent.
      const float m = Smooth(0.48f, 0.52f, f) * (1 - Smooth(0.98f, 1.0f, f));
      const float wear = 0.94f + 0.1f * (Fbm(u, v, 8, 3, 91) - 0.5f);
      return Vec4(glm::mix(a, b, m) * wear, 1);
    };
  }
  if (name == "cement-dust") {
    const Vec3 base = c.col("base", {0.72f, 0.69f, 0.63f, 1});
    const int scale = c.whole("scale", 4);
    return [=](float u, float v) {
      const float cover = Fbm(u, v, scale, 5, 101);
      const float speck = Rand(static_cast<int>(u * 256), static_cast<int>(v * 256), 103);
      // Noise drives the opacity: cover 0.5 gives 0.6, and anything under about 0.07 leaves the
      // surface bare.
      return Vec4(base * (0.92f + 0.16f * speck), std::clamp(cover * 1.4f - 0.1f, 0.0f, 1.0f));
    };
  }
  if (name == "weave") {
    const Vec3 base = c.col("base", {0.8f, 0.8f, 0.8f, 1});
    const int threads = c.whole("threads", 48);
    const float fuzz = c.num("fuzz", 0.5f);
    return [=](float u, float v) {
      // Plain weave: warp over weft in alternate cells, each thread rounded across its width.
      const float x = u * threads, y = v * threads;
      const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
      const bool warp = ((xi + yi) & 1) == 0;
      // A warp thread runs along v, so its width is measured along u; a weft thread is the other
      // way round.
      const float across = warp ? x - xi : y - yi;
      const float round = 0.78f + 0.22f * std::sin(across * 3.14159f);
      const float hair = Rand(static_cast<int>(u * 512), static_cast<int>(v * 512), 121) - 0.5f;
      const float cloud = Fbm(u, v, 4, 3, 123) - 0.5f;
      return Vec4(base * (round * (warp ? 1.0f : 0.93f) + fuzz * (0.08f * hair + 0.12f * cloud)), 1);
    };
  }
  if (name == "wood") {
    const Vec3 base = c.col("base", {0.85f, 0.7f, 0.5f, 1}), dark = c.col("accent", {0.55f, 0.4f, 0.26f, 1});
    const int rings = c.whole("rings", 6);
    return [=](float u, float v) {
      // Growth rings run along u, wavering by about one ring whatever their number; fine pores
      // darken the grain.
      const float t = v * rings + (Fbm(u, v, 2, 3, 131) - 0.5f) * 1.2f;
      const float f = t - std::floor(t);
      // The ring darkens over 0.2 of its period and clears over 0.18, darkest between 0.75 and
      // 0.8.
      const float ring = Smooth(0.55f, 0.75f, f) * (1 - Smooth(0.8f, 0.98f, f));
      const float pores = ValueNoise(u * 64, v * 256, 64, 133) * 0.5f;
      const float knot = Fbm(u, v, 3, 2, 137);
      const float k = std::clamp(0.6f * ring + 0.2f * pores + 0.15f * Smooth(0.65f, 0.8f, knot), 0.0f, 1.0f);
      return Vec4(glm::mix(base, dark, k), 1);
    };
  }
  if (name == "checker") {
    const Vec3 a = c.col("base", {0.8f, 0.8f, 0.8f, 1}), b = c.col("accent", {0.25f, 0.25f, 0.25f, 1});
    const int cells = c.whole("cells", 8);
    return [=](float u, float v) {
      // The parity of column plus row picks the colour: with 8 cells, u 0.3 and v 0.1 give 2 + 0,
      // even, so base.
      const int k = static_cast<int>(std::floor(u * cells)) + static_cast<int>(std::floor(v * cells));
      return Vec4((k & 1) ? b : a, 1);
    };
  }
  if (name == "noise") {
    const Vec3 a = c.col("base", {0.7f, 0.7f, 0.7f, 1}), b = c.col("accent", {0.3f, 0.3f, 0.3f, 1});
    const int scale = c.whole("scale", 8);
    // The colours are passed in reverse, so high noise shows base and low noise accent.
    return [=](float u, float v) { return Vec4(glm::mix(b, a, Fbm(u, v, scale, 4, 111)), 1); };
  }
  if (name == "gradient") {
    const Vec3 a = c.col("base", {0.2f, 0.2f, 0.2f, 1}), b = c.col("accent", {0.9f, 0.9f, 0.9f, 1});
    return [=](float, float v) { return Vec4(glm::mix(a, b, v), 1); };
  }
  if (name == "soft-dot") {
    const Vec3 a = c.col("base", {1, 1, 1, 1});
    return [=](float u, float v) {
      // Doubled so that 1 falls at the middle of each side; the corners lie beyond it and are
      // fully clear.
      const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
      const float f = 1 - Smooth(0.0f, 1.0f, d);
      return Vec4(a, f * f);
    };
  }
  if (name == "solid") {
    const Vec3 a = c.col("base", {1, 1, 1, 1});
    return [=](float, float) { return Vec4(a, 1); };
  }
  // An empty function tells GeneratePattern to draw its fallback checker.
  return nullptr;
}

// Must list the same names as Make: one added only there would be painted, but IsPattern would
// deny it.
constexpr std::array<std::string_view, 16> kNames = {
    "concrete", "brushed-steel",  "galvanised",  "grating", "perforated", "tread-plate", "rubber",   "weave",
    "wood",     "hazard-stripes", "cement-dust", "checker", "noise",      "gradient",    "soft-dot", "solid"};

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); }

}  // namespace

bool IsPattern(std::string_view name) { return std::find(kNames.begin(), kNames.end(), name) != kNames.end(); }

Image GeneratePattern(std::string_view name, const NamedValues<float>& params, const NamedValues<Color>& colors,
                      int size) {
  // Keeps the divisions by size and the allocation within bounds whatever content asks for.
  size = std::clamp(size, 4, 2048);
  Image img{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  Ctx ctx{params, colors};
  Painter paint = Make(name, ctx);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, so u and v never reach 0 or 1: at size 4 they run from 0.125 to
      // 0.875.
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Vec4 c;
      // An unknown name gives a loud magenta and black 8 by 8 checker, with squares of 32 pixels
      // at size 256.
      if (paint)
        c = paint(u, v);
      else
        c = ((x * 8 / size + y * 8 / size) & 1) ? Vec4(1, 0, 1, 1) : Vec4(0, 0, 0, 1);
      uint8_t* p = img.at(x, y);
      // Painters work in linear light, so colour is encoded to sRGB here; alpha is a coverage and
      // is stored as it is.
      p[0] = Byte(LinearToSrgb(c.r));
      p[1] = Byte(LinearToSrgb(c.g));
      p[2] = Byte(LinearToSrgb(c.b));
      p[3] = Byte(c.a);
    }
  return img;
}

}  // namespace mw
