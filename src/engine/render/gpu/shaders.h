#pragma once
// The programs the scene is drawn with and the places of their inputs.
#include <epoxy/gl.h>

#include <cstdint>

namespace mw::gpu {

// Vertex inputs shared by every mesh program; an instance's model matrix takes four.
enum Attrib : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kModel = 3, kColor = 7 };

// A halo is drawn as copies of a thing's front faces moved outwards on the screen, one ring of
// kHaloRing. On the software rasteriser each copy costs as much as the thing itself: two rings of
// eight, both faces drawn, took module 4's busiest view to 14 frames a second.
constexpr int kHaloRing = 6, kHaloCopies = kHaloRing;

// What a surface's fragments may need beyond lighting. The software rasteriser runs both sides
// of every branch, and a loop over the lamps costs it more than the same lamps counted out, so
// each set of these is compiled as its own program and a group is drawn with the set it uses.
enum SurfaceFeature : unsigned {
  kDirtFeature = 1,         // dust over the surface
  kDirtOnlyFeature = 2,     // only a patch of dust, over another surface
  kDetailFeature = 4,       // a detail texture multiplied in
  kCutoutFeature = 8,       // alpha below the cut-off is cut out
  kSeeThroughFeature = 16,  // a see-through copy showing its edges
  kShadowFeature = 32,      // receives the key light's shadow
  kHighlightFeature = 64,   // glows to be chosen or held
  kLampsFeature = 128,      // times the number of lamps that light it, 0 to kMaxLamps
};
constexpr int kMaxLamps = 4;
constexpr unsigned kSurfaceFeatureSets = kLampsFeature * (kMaxLamps + 1);

struct SurfaceProgram {
  GLuint id = 0;
  uint64_t frame = 0;    // the view whose uniforms it holds
  uint32_t lamps = ~0u;  // the lamps it holds, one bit per lamp of the view
  GLint viewProj, lightViewProj, camPos, baseColor, emission, highlight, metallic, roughness, cutoff, baseMap, baseST,
      detailMap, detailST, dirtMap, dirtST, dirt, dirtColor, uvRect, sunDir, sunColor, shadowMap, shadowTexel, shadowUv,
      sky, ground, pointPos, pointColor, exposure;
};

// Depth only, for the shadow map and for the view's opaque surfaces before they are shaded; the
// cut-out variant discards where a grating has holes, which costs the plain one its early depth
// test, so each group takes the one it needs.
struct DepthProgram {
  GLuint id = 0, plain = 0;
  GLint viewProj, cutoff, alpha = -1, baseMap, baseST, plainViewProj;
};

struct ScreenProgram {  // sky, edge filter, fade, particles and the halo round what glows
  GLuint sky = 0, edgesFound = 0, edges = 0, fade = 0, particles = 0, halo = 0;
  GLint haloViewProj, haloPixel, haloRadius, haloCopies, haloColor;
  GLint skyInvViewProj, skyCamPos, skyTop, skyHorizon, skyBottom, skyExposure;
  GLint foundPicture, foundDepth, edgesPicture, edgesTexel;
  GLint fadeColor;
  GLint partViewProj, partMap, partExposure;
};

// Compiles the shadow's and the view's depth programs and the sky, edge filter, fade, particle and
// halo programs; throws GpuError with the driver's log when one does not build.
void BuildPrograms(DepthProgram& shadow, DepthProgram& depth, ScreenProgram& screen);
// Compiles the surface program of a set of SurfaceFeature bits, likewise.
SurfaceProgram BuildSurfaceProgram(unsigned features);

}  // namespace mw::gpu
