/*
 * Tests how material properties become a drawn surface, how generated patterns look, and how
 * particles run. The material tests set named properties on a Material, pass it to LookOf and
 * compare the resulting SurfaceLook; for an instance the result also depends on the source
 * material it was made from. The pattern test reads raw pixels of generated images. The particle
 * test needs a World, because smoke moves with its ticks and draws its randomness from its seed.
 */
#include <gtest/gtest.h>

#include "engine/render/look.h"
#include "engine/render/particles.h"
#include "engine/render/pattern.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

// How the properties that scripts drive turn into what is drawn.
TEST(Look, NamedPropertiesMeanWhatTheScriptsExpect) {
  // One row of the table: set changes a new material, holds judges the look that comes out, and
  // what names the row when it fails.
  struct Case {
    const char* what;
    std::function<void(Material&)> set;
    std::function<bool(const SurfaceLook&)> holds;
  };
  // Declared before the table because the texture row captures them by reference and tells them
  // apart by address alone.
  Texture a, b;
  const std::vector<Case> cases = {
      {"plain material is opaque white without glow", [](Material&) {},
       [](const SurfaceLook& s) { return !s.transparent && s.baseColor == Vec4(1) && s.emission == Vec3(0); }},
      {"emission is colour times intensity",
       [](Material& m) {
         m.SetColor("_EmissionColor", {1, 1, 1, 1});
         m.SetFloat("_EmissionIntensity", 0.25f);
       },
       [](const SurfaceLook& s) { return std::abs(s.emission.r - 0.25f) < 1e-5f; }},
      {"a lamp's keyword alone glows at full strength", [](Material& m) { m.EnableKeyword("_LightGlow1"); },
       [](const SurfaceLook& s) { return s.emission.r > 1.5f; }},
      {"a lamp's glow of 0 is off",
       [](Material& m) {
         // The keyword stays on while the value is 0, so an explicit value must win over the full
         // strength that the keyword gives alone.
         m.EnableKeyword("_LightGlow1");
         m.SetFloat("_LightGlow1", 0);
       },
       [](const SurfaceLook& s) { return s.emission == Vec3(0); }},
      {"opacity below 1 sorts as see-through", [](Material& m) { m.SetFloat("_Opacity", 0.15f); },
       [](const SurfaceLook& s) { return s.transparent && std::abs(s.baseColor.a - 0.15f) < 1e-5f; }},
      {"opacity back at 1 is opaque again",
       [](Material& m) {
         // Enabling the keyword must not make the surface see-through by itself; the value 1
         // decides.
         m.EnableKeyword("_Opacity");
         m.SetFloat("_Opacity", 1);
       },
       [](const SurfaceLook& s) { return !s.transparent; }},
      {"a glow-only surface is not seen without its glow",
       [](Material& m) {
         m.SetFloat("_Opacity", 0);
         m.SetFloat("_GlowOpacity", 2);
       },
       [](const SurfaceLook& s) { return s.transparent && s.baseColor.a == 0; }},
      {"a glow-only surface shows as it glows",
       [](Material& m) {
         // Alpha comes from the glow here: the strongest emission channel is 1 * 0.3, and times
         // the glow opacity of 2 that gives 0.6, although the plain opacity is 0.
         m.SetFloat("_Opacity", 0);
         m.SetFloat("_GlowOpacity", 2);
         m.SetColor("_EmissionColor", {0, 1, 0.5f, 1});
         m.SetFloat("_EmissionIntensity", 0.3f);
       },
       [](const SurfaceLook& s) { return s.transparent && std::abs(s.baseColor.a - 0.6f) < 1e-5f; }},
      {"a faded colour's alpha counts too", [](Material& m) { m.SetColor("_Color", {1, 0, 0, 0.5f}); },
       [](const SurfaceLook& s) { return s.transparent && s.baseColor.a == 0.5f; }},
      {"the first dirt name: 0 is all dirt", [](Material& m) { m.SetFloat("_Transtion1", 0); },
       [](const SurfaceLook& s) { return s.dirt == 1 && !s.dirtOnly && !s.transparent; }},
      {"the second dirt name, overshooting, is clean", [](Material& m) { m.SetFloat("_Transition", 1.3f); },
       [](const SurfaceLook& s) { return s.dirt == 0; }},
      {"a dirt patch is drawn over what it soils", [](Material& m) { m.SetShader("dirt"); },
       [](const SurfaceLook& s) { return s.dirtOnly && s.transparent && s.dirt == 1; }},
      {"a dirt patch without a transition is wiped by its opacity",
       [](Material& m) {
         // With no transition set, dirt is what the opacity leaves over: 1 - 0.75 = 0.25. The
         // opacity is used up by that, so the base alpha stays 1 and the patch does not fade
         // twice.
         m.SetShader("dirt");
         m.SetFloat("_Opacity", 0.75f);
       },
       [](const SurfaceLook& s) { return s.dirtOnly && s.dirt == 0.25f && s.baseColor.a == 1; }},
      {"the colour switch goes all the way",
       [](Material& m) {
         // Channels of 0 and 1 are the same in sRGB and linear space, so the check can compare
         // exactly.
         m.SetColor("_Color", {1, 0, 0, 1});
         m.SetColor("_SwitchColor", {0, 1, 0, 1});
         m.SetFloat("_ColourSwitch", 1);
       },
       [](const SurfaceLook& s) { return s.baseColor.r == 0 && s.baseColor.g == 1; }},
      {"brightness lifts the colour but not past white",
       [](Material& m) {
         m.SetColor("_Color", {0.8f, 0.2f, 0.2f, 1});
         m.SetFloat("_Brightness", 4);
       },
       [](const SurfaceLook& s) { return s.baseColor.r == 1 && s.baseColor.g > 0.1f && s.baseColor.g < 1; }},
      {"_Albedo wins over _MainTex",
       [&](Material& m) {
         m.SetTexture("_MainTex", &a);
         m.SetTexture("_Albedo", &b);
       },
       [&](const SurfaceLook& s) { return s.baseMap && s.baseMap->texture == &b; }},
      {"glossiness is the opposite of roughness", [](Material& m) { m.SetFloat("_Glossiness", 0.8f); },
       [](const SurfaceLook& s) { return std::abs(s.roughness - 0.2f) < 1e-5f; }},
  };
  for (const Case& c : cases) {
    // A new material for each row keeps properties and keywords of one row out of the next.
    Material m;
    c.set(m);
    EXPECT_TRUE(c.holds(LookOf(m))) << c.what;
  }
}

// A renderer's own instance glows over its source as a highlight; what the source already gives
// off (a lamp's light) stays the surface's own.
TEST(Look, AnInstanceGlowingOverItsSourceIsAHighlight) {
  // Per channel, emission is the smaller of source and instance, and highlight is what the
  // instance has above the source, never below 0. Amber to cyan: red 1 to 0 leaves neither, green
  // half to 1 splits into half and 1 - half, blue 0 to 1 is all highlight.
  struct Case {
    const char* what;
    Color source, instance;
    Vec3 emission, highlight;
  };
  const Color black{0, 0, 0, 1}, cyan{0, 1, 1, 1}, amber{1, 0.5f, 0, 1};
  // Colours are set in sRGB but the look holds linear light, so amber's green of 0.5 has to be
  // converted before it can be expected.
  const float half = SrgbToLinear(0.5f);
  const std::vector<Case> cases = {
      {"a part at rest has neither", black, black, Vec3(0), Vec3(0)},
      {"a highlighted part: all of its glow is the highlight", black, cyan, Vec3(0), Vec3(0, 1, 1)},
      {"a lamp at rest keeps its own light", amber, amber, Vec3(1, half, 0), Vec3(0)},
      {"a lamp highlighted: only the rise is the highlight", amber, cyan, Vec3(0, half, 0), Vec3(0, 1 - half, 1)},
      {"a lamp put out below its source has no highlight", amber, black, Vec3(0), Vec3(0)},
  };
  for (const Case& c : cases) {
    Material source;
    source.SetColor("_EmissionColor", c.source);
    auto own = Material::InstanceOf(source);
    // Set on the instance only; the source keeps its colour and so remains the level that the
    // highlight is measured from.
    own->SetColor("_EmissionColor", c.instance);
    const SurfaceLook s = LookOf(*own);
    EXPECT_LT(glm::length(s.emission - c.emission), 1e-4f) << c.what;
    EXPECT_LT(glm::length(s.highlight - c.highlight), 1e-4f) << c.what;
  }
  // A shared material's emission is its own light, whatever the run does to it.
  Material shared;
  shared.SetColor("_EmissionColor", cyan);
  EXPECT_EQ(LookOf(shared).highlight, Vec3(0));
  EXPECT_EQ(LookOf(shared).emission, Vec3(0, 1, 1));

  // A ghost that shows only while it glows takes its opacity from the highlight too.
  Material ghost;
  // The ghost itself has no glow, so all of the instance's cyan counts as highlight. Its strongest
  // channel is 1, which makes the alpha 1 * 0.7 although the opacity is 0.
  ghost.SetShader("transparent");
  ghost.SetFloat("_Opacity", 0);
  ghost.SetFloat("_GlowOpacity", 0.7f);
  auto lit = Material::InstanceOf(ghost);
  lit->SetColor("_EmissionColor", cyan);
  const SurfaceLook g = LookOf(*lit);
  EXPECT_NEAR(g.baseColor.a, 0.7f, 1e-5f);
  EXPECT_TRUE(g.seeThrough);
  ghost.SetShader("dirt");
  EXPECT_FALSE(LookOf(ghost).seeThrough) << "dirt lies on a surface; it is no see-through copy";
}

TEST(Patterns, EveryPatternTilesWithoutASeam) {
  for (const char* name : {"concrete", "brushed-steel", "galvanised", "grating", "perforated", "tread-plate", "rubber",
                           "hazard-stripes", "cement-dust", "checker", "noise", "weave", "wood"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsPattern(name));
    const Image img = GeneratePattern(name, {}, {}, 128);
    ASSERT_EQ(img.rgba.size(), 128u * 128 * 4);
    // Across the wrap, neighbouring pixels differ no more than neighbours inside do.
    auto step = [&](int x0, int y0, int x1, int y1) {
      // Sums the differences of red, green and blue; alpha is left out.
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(img.at(x0, y0)[c] - img.at(x1, y1)[c]);
      return d;
    };
    // Compares the middle column and row pairs (63 and 64) with the pairs that meet when the tile
    // repeats (127 and 0). The fixed allowance of 128 * 6 spreads over 256 pixel pairs, about one
    // level per channel, so a pattern that happens to be flat in the middle does not fail over
    // rounding.
    double inside = 0, seam = 0;
    for (int i = 0; i < 128; ++i) {
      inside += step(63, i, 64, i) + step(i, 63, i, 64);
      seam += step(127, i, 0, i) + step(i, 127, i, 0);
    }
    EXPECT_LE(seam, inside * 2.5 + 128 * 6);
  }
  const Image grating = GeneratePattern("grating", {}, {}, 64);
  int open = 0;
  // Starts at byte 3 and steps by 4 to visit only alpha; more than a quarter of the pixels must be
  // fully transparent.
  for (size_t i = 3; i < grating.rgba.size(); i += 4) open += grating.rgba[i] == 0;
  EXPECT_GT(open, 64 * 64 / 4) << "a grating lets light through between its bars";
  const Image unknown = GeneratePattern("tartan", {}, {}, 16);
  EXPECT_FALSE(IsPattern("tartan"));
  EXPECT_EQ(unknown.at(0, 0)[0], 0);
  EXPECT_EQ(unknown.at(2, 0)[0], 255);  // a magenta checker nobody mistakes for a surface
}

TEST(Particles, SmokeRunsOnTheWorldsClockAndSeed) {
  // Runs one second in a world of its own and copies the positions out before that world ends. Ten
  // particles a second with a life of two seconds leave exactly 10, since none has expired yet.
  auto run = [](uint64_t seed) {
    WorldOptions o;
    o.seed = seed;
    World w(o);
    auto* p = w.CreateNode("Vent")->AddComponent<Particles>();
    p->rate = 10;
    p->lifetime = 2;
    for (int i = 0; i < 60; ++i) w.Tick(1.0 / 60);
    std::vector<Vec3> at;
    for (const Particle& q : p->particles()) at.push_back(q.position);
    return at;
  };
  const auto a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a.size(), 10u);
  // Exact equality is intended: the same seed and the same ticks must repeat every position bit
  // for bit.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);

  World w;
  auto* p = w.CreateNode("Match")->AddComponent<Particles>();
  // Set before the first tick, so the tick below proves that nothing starts until Play is called.
  p->playOnStart = false;
  p->loop = false;
  p->lifetime = 1;
  p->burst = 5;
  w.Tick(0.1);
  EXPECT_TRUE(p->particles().empty());
  p->Play();
  // No tick lies between Play and this check: the burst comes out within the call itself.
  EXPECT_EQ(p->particles().size(), 5u);
  for (int i = 0; i < 60; ++i) w.Tick(0.05);  // 3 s: the one-shot stopped after 1 s, its last smoke is gone
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(p->isAlive());
}

}  // namespace
}  // namespace mw
