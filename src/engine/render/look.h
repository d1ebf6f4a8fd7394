#pragma once
// What a material's named properties mean on screen, worked out without any drawing so that
// the meaning can be checked on its own. Colours in content are as a colour picker shows them
// (sRGB); a look holds them linear.
//
//   _Color            base colour and alpha (white)       _MainTex, _Albedo  base texture (_Albedo first)
//   _DetailAlbedoMap  detail texture, multiplied in       _Metallic, _Roughness (or 1 - _Glossiness)
//   _EmissionColor    glow colour, times _EmissionIntensity when the material has it. On a
//                     renderer's own instance, what rises above the emission of the material it
//                     was copied from is a highlight: the lit surface a little brighter and
//                     lightly tinted, and a halo of that colour round its outline, so the part
//                     keeps its shading and paint while it glows
//   _Opacity          alpha (1)                           _Cutoff  alpha below this is cut out (0: none)
//   _Brightness       multiplies the base colour          _ColourSwitch  0 _Color ... 1 _SwitchColor
//   _LightGlow1       a lamp's glow: the float, or 20 when only the keyword is on; colour _GlowColor
//   _Transtion1, _Transition   dirt on the surface: 0 dirty ... 1 clean; colour _DirtColor,
//                     pattern _DirtTex (cement dust)
// A "dirt" patch with neither of these is wiped by _Opacity instead (0 dirty ... 1 clean).
// Shader "dirt" draws only the dirt (a patch over another surface), so a clean patch is not
// seen at all, glow included. Shader "transparent", or an alpha below 1, sorts the object with
// the other see-through ones.
#include "engine/render/material.h"

namespace mw {

struct SurfaceLook {
  Vec4 baseColor{1, 1, 1, 1};  // linear, with alpha
  Vec3 emission{0, 0, 0};      // linear, may exceed 1: light of the surface's own (a lamp)
  Vec3 highlight{0, 0, 0};     // linear: the glow laid over the lit surface
  float metallic = 0;
  float roughness = 0.6f;
  float cutoff = 0;
  const TextureBinding* baseMap = nullptr;
  const TextureBinding* detailMap = nullptr;
  // Dirt: how much is left (0 none ... 1 all of it), its colour and pattern.
  float dirt = 0;
  Vec3 dirtColor{0.5f, 0.47f, 0.42f};
  const TextureBinding* dirtMap = nullptr;
  bool dirtOnly = false;
  bool transparent = false;
  // A see-through surface that is not dirt (a ghost, glass): drawn with its far side, and
  // thicker where the eye looks along its faces, so its edges show.
  bool seeThrough = false;
};

float SrgbToLinear(float c);
float LinearToSrgb(float c);
Vec3 Linear(const Color& c);

SurfaceLook LookOf(const Material& m);

}  // namespace mw
