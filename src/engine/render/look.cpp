/*
 * Turns a material's named properties into the plain numbers of a SurfaceLook, with colours made
 * linear on the way. LookOf settles base colour and opacity first, then emission, roughness,
 * textures and dirt, and last the glow opacity and transparency that rest on the earlier results.
 * The texture pointers in a look point into the material's own list, so use the look before that
 * material changes or goes away.
 */
#include "engine/render/look.h"

#include <algorithm>
#include <cmath>

namespace mw {

float SrgbToLinear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  // Straight near black, a power curve above: 0.5 gives about 0.214, which LinearToSrgb takes back
  // to 0.5.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

Vec3 Linear(const Color& c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)}; }

namespace {
// A binding that holds only an offset or scale counts as none, so an empty _Albedo still falls
// back to _MainTex.
const TextureBinding* Bound(const Material& m, std::string_view name) {
  const TextureBinding* t = m.FindTexture(name);
  return t && (t->texture.valid() || !t->pattern.empty()) ? t : nullptr;
}
}  // namespace

SurfaceLook LookOf(const Material& m) {
  SurfaceLook s;
  Color base = m.HasColor("_Color") ? m.GetColor("_Color") : Color{1, 1, 1, 1};
  if (m.HasFloat("_ColourSwitch")) {
    const Color to = m.HasColor("_SwitchColor") ? m.GetColor("_SwitchColor") : Color{0.15f, 0.65f, 0.2f, 1};
    base = Color::Lerp(base, to, std::clamp(m.GetFloat("_ColourSwitch"), 0.0f, 1.0f));
  }
  Vec3 rgb = Linear(base);
  if (m.HasFloat("_Brightness") || m.IsKeywordEnabled("_Brightness")) {
    const float k = m.HasFloat("_Brightness") ? std::max(0.0f, m.GetFloat("_Brightness")) : 1.0f;
    rgb = glm::min(rgb * k, Vec3(1));
  }
  float alpha = std::clamp(base.a, 0.0f, 1.0f);
  // A dirt patch without a transition value is wiped by its opacity: 0 dirty ... 1 clean.
  const bool dirtByOpacity =
      m.shader() == "dirt" && !m.HasFloat("_Transtion1") && !m.HasFloat("_Transition") && m.HasFloat("_Opacity");
  // Where opacity wipes dirt it must not fade alpha as well.
  if (m.HasFloat("_Opacity") && !dirtByOpacity) alpha *= std::clamp(m.GetFloat("_Opacity"), 0.0f, 1.0f);
  s.baseColor = Vec4(rgb, alpha);

  const float intensity = m.HasFloat("_EmissionIntensity") ? std::max(0.0f, m.GetFloat("_EmissionIntensity")) : 1.0f;
  s.emission = Linear(m.GetColor("_EmissionColor")) * intensity;
  if (const Material* source = m.source()) {
    // The instance's glow over its source's is the highlight; what both have is the surface's own.
    const Vec3 resting = Linear(source->GetColor("_EmissionColor")) * intensity;
    // With 0.2 in the source and 0.5 here, 0.3 becomes highlight and 0.2 stays emission. Both
    // sides use this material's intensity, so a changed intensity alone makes no highlight.
    s.highlight = glm::max(s.emission - resting, Vec3(0));
    s.emission -= s.highlight;
  }
  const bool glowKeyword = m.IsKeywordEnabled("_LightGlow1");
  if (m.HasFloat("_LightGlow1") || glowKeyword) {
    const float glow = m.HasFloat("_LightGlow1") ? std::max(0.0f, m.GetFloat("_LightGlow1")) : 20.0f;
    const Color gc = m.HasColor("_GlowColor") ? m.GetColor("_GlowColor") : Color{1, 0.9f, 0.6f, 1};
    // Added after the split, so a lamp's glow never lands in the highlight. The default of 20
    // doubles the colour.
    s.emission += Linear(gc) * (glow / 10.0f);
  }

  s.metallic = std::clamp(m.GetFloat("_Metallic"), 0.0f, 1.0f);
  if (m.HasFloat("_Roughness"))
    s.roughness = m.GetFloat("_Roughness");
  else if (m.HasFloat("_Glossiness"))
    s.roughness = 1 - m.GetFloat("_Glossiness");
  s.roughness = std::clamp(s.roughness, 0.04f, 1.0f);
  s.cutoff = std::clamp(m.GetFloat("_Cutoff"), 0.0f, 1.0f);

  s.baseMap = Bound(m, "_Albedo");
  if (!s.baseMap) s.baseMap = Bound(m, "_MainTex");
  s.detailMap = Bound(m, "_DetailAlbedoMap");

  s.dirtOnly = m.shader() == "dirt";
  const char* clean = m.HasFloat("_Transtion1") ? "_Transtion1" : m.HasFloat("_Transition") ? "_Transition" : nullptr;
  if (clean || s.dirtOnly) {
    if (!clean && dirtByOpacity) clean = "_Opacity";
    // An _Opacity of 0.3 on a patch leaves 0.7 of the dirt; a patch with no value is fully dirty.
    s.dirt = 1 - std::clamp(clean ? m.GetFloat(clean) : 0.0f, 0.0f, 1.0f);
    if (m.HasColor("_DirtColor")) s.dirtColor = Linear(m.GetColor("_DirtColor"));
    s.dirtMap = Bound(m, "_DirtTex");
  }
  // A glow-only surface (a ghost that shows only while it is highlighted): its glow gives it
  // the opacity it has.
  const bool glowOnly = m.HasFloat("_GlowOpacity");
  if (glowOnly) {
    const Vec3 all = s.emission + s.highlight;
    const float glow = std::max({all.r, all.g, all.b});
    s.baseColor.a = std::clamp(alpha + glow * std::max(0.0f, m.GetFloat("_GlowOpacity")), 0.0f, 1.0f);
  }
  // Tests alpha as it was before the glow raised it; a glow-only surface stays transparent even at
  // full opacity.
  s.transparent = s.dirtOnly || glowOnly || m.shader() == "transparent" || alpha < 0.999f;
  s.seeThrough = s.transparent && !s.dirtOnly;
  return s;
}

}  // namespace mw
