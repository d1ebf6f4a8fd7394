#pragma once
// The programs the scene is drawn with and the places of their inputs.
#include <epoxy/gl.h>

namespace mw::gpu {

// Vertex inputs shared by every mesh program; an instance's model matrix takes four.
enum Attrib : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kModel = 3, kColor = 7 };

struct SurfaceProgram {
  GLuint id = 0;
  GLint viewProj, lightViewProj, camPos, baseColor, emission, highlight, seeThrough, metallic, roughness, cutoff,
      baseMap, baseST, detailMap, detailST, detail, dirtMap, dirtST, dirt, dirtColor, dirtOnly, uvRect, sunDir,
      sunColor, shadowOn, shadowMap, shadowTexel, shadowUv, sky, ground, pointCount, pointPos, pointColor, exposure,
      receiveShadows;
};

// Depth only; the cut-out variant discards where a grating has holes, which costs the plain
// one its early depth test, so each caster takes the one it needs.
struct ShadowProgram {
  GLuint id = 0, plain = 0;
  GLint viewProj, cutoff, baseMap, baseST, plainViewProj;
};

struct ScreenProgram {  // sky, fade and particles
  GLuint sky = 0, fade = 0, particles = 0;
  GLint skyInvViewProj, skyCamPos, skyTop, skyHorizon, skyBottom, skyExposure;
  GLint fadeColor;
  GLint partViewProj, partMap, partExposure;
};

// Compiles every program; throws GpuError with the driver's log when one does not build.
void BuildPrograms(SurfaceProgram& surface, ShadowProgram& shadow, ScreenProgram& screen);

}  // namespace mw::gpu
