/*
 * Holds the GLSL ES source of the renderer's programs as strings, links it and looks up the
 * uniform locations that drawing code sets. BuildSurfaceProgram compiles one variant per set of
 * feature bits by putting #define lines ahead of both stages, while BuildPrograms makes the depth,
 * sky, edge, fade, halo and particle programs. Shaders that turn linear light into display colour
 * go through Fragment, which adds the shared tone mapping and encoding. Every program is linked by
 * Link, which throws GpuError on failure. Both builders call GL directly, so a context must be
 * current.
 */
#include "engine/render/gpu/shaders.h"

#include <string>

#include "engine/render/gl/program.h"
#include "engine/render/gpu/gpu.h"

namespace mw::gpu {
namespace {

// Output: mild tone mapping (linear up to 0.6, then a soft shoulder) and sRGB encoding, done
// here because the views are drawn into plain 8-bit buffers.
constexpr const char* kEncode = R"(
vec3 ToneMap(vec3 c) {
  vec3 over = max(c - 0.6, 0.0);
  return min(c, 0.6) + 0.4 * (1.0 - exp(-over / 0.4));
}
vec3 EncodeSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
)";

// Has no #version line, because BuildSurfaceProgram puts the version and the feature defines ahead
// of it. Normals take the inverse transpose of the model matrix, which keeps them square to the
// surface under uneven scale: with a scale of (2, 1, 1), the normal (1, 1, 0) turns towards (0.5,
// 1, 0). The model's 3x3 part must therefore be invertible. The position is computed as model
// first, then uViewProj, in the same two steps as kDepthVs; regrouping the product in one shader
// alone can round differently and break their equal depths.
constexpr const char* kSurfaceVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowTexel;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#if SHADOW
out vec4 vShadow;
#endif
// The view's depth is drawn first by another program (kDepthVs), which must reach the same depth
// to the last bit.
invariant gl_Position;
void main() {
  mat4 model = mat4(aM0, aM1, aM2, aM3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(transpose(inverse(mat3(model))) * aNormal);
  vUv = aUv;
#if SHADOW
  // Pushed out along the normal by about a shadow-map texel, against acne.
  vShadow = uLightViewProj * vec4(world.xyz + vNormal * uShadowTexel * 1.5, 1.0);
#endif
  gl_Position = uViewProj * world;
}
)";

// The dust sum is scaled so that uDirt reaches both ends: at 0 the smoothstep starts at 1.0, the
// highest value the pattern gives, so cover is 0; at 1 it ends at 0.2, the lowest, so all of it
// passes. At uDirt 0.5, a pattern alpha of 0.25 gives 0.4, below the start of 0.5, and is already
// gone, while alpha 1 still covers 0.9. A lamp's light falls to exactly zero at the distance in
// uPointPos.w, which must not be 0; at half that distance fall is still 0.9375. Points outside the
// shadow map count as lit.
constexpr const char* kSurfaceFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#if SHADOW
in vec4 vShadow;
#endif
out vec4 oColor;
uniform vec3 uCamPos;
uniform vec4 uBaseColor;
uniform vec3 uEmission, uHighlight;
uniform float uMetallic, uRoughness, uCutoff;
uniform sampler2D uBaseMap, uDetailMap, uDirtMap;
uniform vec4 uBaseST, uDetailST, uDirtST;
uniform float uDirt;
uniform vec3 uDirtColor;
uniform vec4 uUvRect;
uniform vec3 uSunDir, uSunColor;
uniform float uShadowUv;
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uSky, uGround;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uExposure;

const float PI = 3.14159265;

float Shadow() {
#if !SHADOW
  return 1.0;
#else
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  float s = 0.0;
  float d = uShadowUv * 0.75;
  s += texture(uShadowMap, vec3(p.xy + vec2(-d, -d), p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(d, -d), p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-d, d), p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(d, d), p.z));
  return s * 0.25;
#endif
}

// GGX with Smith visibility and Schlick's Fresnel.
vec3 Specular(vec3 n, vec3 v, vec3 l, vec3 f0, float rough) {
  vec3 h = normalize(v + l);
  float a = rough * rough;
  float a2 = a * a;
  float nh = max(dot(n, h), 0.0), nv = max(dot(n, v), 1e-4), nl = max(dot(n, l), 0.0);
  float dd = nh * nh * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * dd * dd);
  float k = a * 0.5;
  float vis = 0.25 / ((nv * (1.0 - k) + k) * (nl * (1.0 - k) + k));
  float m = 1.0 - max(dot(v, h), 0.0), m2 = m * m;
  vec3 F = f0 + (1.0 - f0) * (m2 * m2 * m);
  return D * vis * F;
}

// The split-sum environment term, fitted for mobile.
vec3 EnvBrdf(vec3 f0, float rough, float nv) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = rough * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
}

void main() {
  vec4 base = uBaseColor * texture(uBaseMap, vUv * uBaseST.xy + uBaseST.zw);
#if DETAIL
  base.rgb *= texture(uDetailMap, vUv * uDetailST.xy + uDetailST.zw).rgb;
#endif
  float metallic = uMetallic, rough = uRoughness;
  vec3 emission = uEmission, highlight = uHighlight;
#if DIRT
  {
    // Dust lies thickest where the pattern says; wiping clears the thin parts first.
    vec4 dust = texture(uDirtMap, vUv * uDirtST.xy + uDirtST.zw);
    float clean = 1.0 - uDirt;
    float cover = smoothstep(clean, clean + 0.2, dust.a * 0.8 + 0.2) * (0.35 + 0.55 * dust.a);
    vec3 dirt = uDirtColor * mix(0.85, 1.1, dust.a);
#if DIRT_ONLY
    {
      // A patch has no edge of its own: it thins out towards its border, raggedly.
      vec2 q = (vUv - uUvRect.xy) / max(uUvRect.zw - uUvRect.xy, vec2(1e-4));
      float edge = min(min(q.x, 1.0 - q.x), min(q.y, 1.0 - q.y));
      cover *= smoothstep(0.0, 0.35, edge + (dust.a - 0.5) * 0.25);
      base = vec4(dirt, uBaseColor.a * cover);
      emission *= cover;
      highlight *= cover;
    }
#else
    base.rgb = mix(base.rgb, dirt, cover);
#endif
    metallic = mix(metallic, 0.0, cover);
    rough = mix(rough, 0.95, cover);
  }
#endif
#if CUTOUT
  // Holes are the texture's: a see-through copy of a perforated plate keeps them.
  if (base.a < uCutoff * uBaseColor.a) discard;
#endif

  // The far side of a see-through surface is lit as seen from inside.
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  float nv = max(dot(n, v), 1e-4);
  vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
  vec3 diffuse = base.rgb * (1.0 - metallic) / PI;
  vec3 color = vec3(0.0);

  vec3 l = -uSunDir;
  float nl = max(dot(n, l), 0.0);
  if (nl > 0.0) color += (diffuse + Specular(n, v, l, f0, rough)) * uSunColor * nl * Shadow();
  for (int i = 0; i < LAMPS; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 pl = d / max(dist, 1e-4);
    float pnl = max(dot(n, pl), 0.0);
    float x = dist / uPointPos[i].w;
    float fall = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    float att = fall * fall / (dist * dist + 1.0);
    if (pnl > 0.0 && att > 0.0) color += (diffuse + Specular(n, v, pl, f0, rough)) * uPointColor[i] * pnl * att;
  }
  // Hemisphere ambient, and its reflection so that metal is not black in the shade.
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 r = reflect(-v, n);
  // What a surface mirrors is brighter than the light it gathers from all round (lamps, windows).
  vec3 reflected = mix(uGround * 1.2, uSky * 1.8, smoothstep(-0.3, 0.5, r.y));
  color += base.rgb * (1.0 - metallic) * ambient + reflected * EnvBrdf(f0, rough, nv);
  // Where the eye runs along the surface: the edge of a see-through copy, the rim of a highlight.
  float rim = 1.0 - nv;
  rim *= rim;
  float alpha = base.a;
#if SEE_THROUGH
  {
    // A see-through copy shows its shape: denser and brighter towards its edges, its far side
    // fainter than its near one.
    alpha = mix(alpha, min(1.0, alpha * 2.5 + 0.2), rim);
    if (!gl_FrontFacing) alpha *= 0.5;
    emission *= 0.35 + 0.65 * rim;
  }
#endif
  // A highlight lights what is lit, a little brighter and lightly tinted, so the part keeps its
  // shading, texture and paint while it glows; a halo is drawn round its outline afterwards.
  // Where the surface bends away from the eye it is rimmed too: a flat face seen edge-on (a plate
  // held low) has no rim, or its whole face would be flooded with the glow.
#if HIGHLIGHT
  {
    float glow = max(highlight.r, max(highlight.g, highlight.b));
    vec3 hue = highlight / max(glow, 1e-4);
    float bend = length(fwidth(n)) / max(length(fwidth(vWorld)), 1e-5);
    color = color * mix(vec3(1.0), hue, 0.25 * glow) * (1.0 + 0.45 * glow) +
            highlight * (0.03 + 0.45 * rim * smoothstep(0.1, 0.5, bend));
  }
#endif
  color += emission;
  oColor = vec4(EncodeSrgb(ToneMap(color * uExposure)), alpha);
}
)";

// Reads the same attribute locations as the surface shader, so the same vertex and instance
// buffers serve both. The product groups as (uViewProj * model) * position, unlike the two steps
// in kDepthVs, so this shader can't stand in for kDepthVs where depths must match exactly. Here
// uViewProj receives the light's matrix.
constexpr const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
}
)";

// Writes no colour, only depth, and discards where the texture's own alpha is under the cut-off,
// so light passes through the holes: with uCutoff 0.5, a texel of alpha 0.3 casts nothing. A
// cut-off of 0 keeps every fragment.
constexpr const char* kShadowFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uBaseMap;
uniform vec4 uBaseST;
uniform float uCutoff;
void main() {
  if (uCutoff > 0.0 && texture(uBaseMap, vUv * uBaseST.xy + uBaseST.zw).a < uCutoff) discard;
}
)";

// Depth is still written by the fixed pipeline when main is empty, and OpenGL ES does not link a
// program that has no fragment stage. Having no discard is the point, since the depth test can
// then run before the fragment. The vUv that the vertex shaders put out may go unread.
constexpr const char* kPlainShadowFs = R"(#version 300 es
void main() {}
)";

// The view's opaque surfaces, depth only, placed as kSurfaceVs places them.
constexpr const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
out vec2 vUv;
invariant gl_Position;
void main() {
  mat4 model = mat4(aM0, aM1, aM2, aM3);
  vec4 world = model * vec4(aPos, 1.0);
  vUv = aUv;
  gl_Position = uViewProj * world;
}
)";

// What a cut-out surface keeps, as its surface program decides it: at full precision, or the
// holes of a finely repeated grating land elsewhere and the pixels in them are shaded by nothing.
constexpr const char* kDepthFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uBaseMap;
uniform vec4 uBaseST;
uniform float uCutoff, uAlpha;
void main() {
  if (uAlpha * texture(uBaseMap, vUv * uBaseST.xy + uBaseST.zw).a < uCutoff) discard;
}
)";

// One triangle that covers the whole screen, made from gl_VertexID without vertex buffers: ids 0,
// 1 and 2 give (-1, -1), (3, -1) and (-1, 3), so it has to be drawn as three vertices. Its depth
// lies on the far plane at 1.0. The edge filter relies on that: a strict greater test passes
// against the 0.0 of a marked pixel and fails against the 1.0 of the others.
constexpr const char* kScreenVs = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Finds the view ray by taking the pixel's far-plane point back to world space; the division by w
// is needed because the inverse projection leaves w other than 1. Exponents below 1 make the
// colour leave the horizon quickly: at dir.y 0.1 it is already about a quarter of the way to uTop.
// Both branches give uHorizon at 0, so no seam shows, and each passes pow a base that is not
// negative.
constexpr const char* kSkyFs = R"(
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos, uTop, uHorizon, uBottom;
uniform float uExposure;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uBottom, pow(-dir.y, 0.4));
  oColor = vec4(EncodeSrgb(ToneMap(c * uExposure)), 1.0);
}
)";

// Smoothing of a finished picture's edges: the outlines of things and the creases between their
// faces, where multisampling would blend, not the detail of their textures (a sign's letters).
// An edge is where the depth does not run on evenly across a pixel (the depth of a flat face does)
// and the brightness of the pixel and the four corners round it differs; every other pixel is
// kept as drawn. The software rasteriser runs every read of a program for every pixel, branch or
// not, so the filter is two passes: the first copies the picture and marks in a depth buffer the
// pixels where the depth bends, the second blends only those, the rest failing its depth test
// before it runs. Both read whole pixels where they can, which cost the rasteriser less than
// reads between them.
constexpr const char* kEdgesFoundFs = R"(#version 300 es
precision highp float;
out vec4 oColor;
uniform sampler2D uPicture;
uniform highp sampler2D uDepth;
float D(ivec2 p) { return texelFetch(uDepth, p, 0).r; }
// Whether depth bends at the middle of three pixels in a row, beyond what its steps round off.
bool Bends(float a, float b, float c) { return abs(a + c - 2.0 * b) > 0.25 * (abs(a - b) + abs(c - b)) + 4e-7; }
// Whether the depth jumps away behind the middle of three pixels in a row, to one side.
bool InFront(float a, float b, float c) { return a - b > 4.0 * abs(c - b) + 4e-7 || c - b > 4.0 * abs(a - b) + 4e-7; }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  oColor = texelFetch(uPicture, p, 0);
  float dc = D(p), dl = D(p - ivec2(1, 0)), dr = D(p + ivec2(1, 0)), dd = D(p - ivec2(0, 1)), du = D(p + ivec2(0, 1));
  bool edge = Bends(dl, dc, dr) || Bends(dd, dc, du);
  // What lies in front of an outline keeps its own colour, as the samples it covers would, and the
  // pixels behind take on some of it: a beam or a dot a pixel or two across stays as drawn.
  bool front = InFront(dl, dc, dr) || InFront(dd, dc, du);
  // Nearer than the blending pass's far plane where it is to blend.
  gl_FragDepth = edge && !front ? 0.0 : 1.0;
}
)";

// At a marked pixel the step's direction is found from the corners and the picture is read along
// it between pixels, so that a staircase of pixels along a slanting edge is blended into a slope;
// a blend that reaches past the brightness round it (a thin line crossed) falls back to the
// nearer two reads.
constexpr const char* kEdgesFs = R"(#version 300 es
precision highp float;
out vec4 oColor;
uniform sampler2D uPicture;
uniform vec2 uTexel;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 At(vec2 uv) { return texture(uPicture, uv).rgb; }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 centre = texelFetch(uPicture, p, 0);
  float l[9];
  for (int i = 0; i < 9; ++i)
    l[i] = i == 4 ? Luma(centre.rgb) : Luma(texelFetch(uPicture, p + ivec2(i % 3 - 1, 1 - i / 3), 0).rgb);
  // Each corner is the mean of the four pixels that meet there.
  float nw = (l[0] + l[1] + l[3] + l[4]) * 0.25, ne = (l[1] + l[2] + l[4] + l[5]) * 0.25;
  float sw = (l[3] + l[4] + l[6] + l[7]) * 0.25, se = (l[4] + l[5] + l[7] + l[8]) * 0.25;
  float m = l[4];
  float lo = min(m, min(min(nw, ne), min(sw, se))), hi = max(m, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.05, hi * 0.125)) {
    oColor = centre;
    return;
  }
  // Along the step: a brighter top reads sideways, a brighter side up and down.
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-4.0), vec2(4.0)) * uTexel;
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 near = 0.5 * (At(uv - dir / 6.0) + At(uv + dir / 6.0));
  vec3 wide = near * 0.5 + 0.25 * (At(uv - dir * 0.5) + At(uv + dir * 0.5));
  float w = Luma(wide);
  oColor = vec4(w < lo || w > hi ? near : wide, centre.a);
}
)";

// Writes uColor as it stands, without tone mapping or sRGB encoding, so the caller must supply a
// colour already meant for the display. Its alpha has an effect only while blending is enabled.
constexpr const char* kFadeFs = R"(#version 300 es
precision mediump float;
out vec4 oColor;
uniform vec4 uColor;
void main() { oColor = uColor; }
)";

// Positions arrive in world space, since no model matrix is applied. The colour sits at location 7
// because an instance matrix occupies 3 to 6 in the other mesh programs.
constexpr const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Exposure scales the colour only, while alpha is the plain product of the vertex's and the
// texture's. Encoding happens before the blend, so particles mix with the picture in display
// values, not in linear light.
constexpr const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uMap;
uniform float uExposure;
void main() {
  vec4 t = texture(uMap, vUv);
  oColor = vec4(EncodeSrgb(ToneMap(vColor.rgb * t.rgb * uExposure)), vColor.a * t.a);
}
)";

// The halo round what glows: copies of the thing, each moved a few pixels out on the screen in
// one of kHaloRing directions, where the thing itself is not (the stencil marks it). Together
// they trace its outline whatever its shape, a box's flat faces as well as a cylinder's curve.
constexpr const char* kHaloVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
uniform vec2 uPixel;
uniform float uRadius;
uniform int uCopies;
void main() {
  vec4 p = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
  float a = float(gl_InstanceID % uCopies) * (6.2831853 / float(HALO_RING));
  p.xy += vec2(cos(a), sin(a)) * uPixel * uRadius * p.w;
  gl_Position = p;
}
)";

// Takes uColor as already encoded, like the fade. No texture coordinate reaches it, so a copy is
// filled over the whole mesh, holes of a cut-out texture included.
constexpr const char* kHaloFs = R"(#version 300 es
precision mediump float;
out vec4 oColor;
uniform vec4 uColor;
void main() { oColor = uColor; }
)";

// For fragment shaders that call ToneMap and EncodeSrgb; those that pass on finished colours or
// write only depth carry their own headers. The shoulder joins the straight part at 0.6 with the
// same slope and approaches 1.0: an input of 1.0 comes out as about 0.6 + 0.4 * 0.632 = 0.853.
std::string Fragment(const char* body, const std::string& defines = "") {
  // The order matters: #version has to come first, the defines must precede the #if lines that
  // test them, and floats have no default precision in an ES fragment shader, so that is set
  // before kEncode declares any.
  return "#version 300 es\n" + defines + "precision highp float;\n" + kEncode + body;
}

// The name serves only the error text, where it tells which program the driver refused.
GLuint Link(const std::string& vs, const std::string& fs, const char* name) {
  std::string why;
  const GLuint p = gl::LinkProgram(vs, fs, &why);
  if (!p) throw GpuError(std::string("the graphics driver could not build the ") + name + " program: " + why);
  return p;
}

}  // namespace

// The low seven bits are flags and the rest is a lamp count in steps of kLampsFeature. For example
// 289 = 2 * 128 + 32 + 1 builds a dusty, shadowed surface lit by two lamps. kDirtOnlyFeature takes
// effect only together with kDirtFeature, because its #if is nested inside the one for DIRT.
SurfaceProgram BuildSurfaceProgram(unsigned features) {
  std::string defines;
  // Each name is defined as 0 or 1 and not left out, because GLSL ES treats an undefined name in
  // an #if as an error.
  auto define = [&](const char* name, unsigned bit) {
    defines += std::string("#define ") + name + ((features & bit) ? " 1\n" : " 0\n");
  };
  define("DIRT", kDirtFeature);
  define("DIRT_ONLY", kDirtOnlyFeature);
  define("DETAIL", kDetailFeature);
  define("CUTOUT", kCutoutFeature);
  define("SEE_THROUGH", kSeeThroughFeature);
  define("SHADOW", kShadowFeature);
  define("HIGHLIGHT", kHighlightFeature);
  // The integer division drops the flag bits: 289 / 128 gives 2. The count must stay within
  // kMaxLamps, since the shader's lamp arrays hold four entries; 0 simply leaves the loop without
  // a turn.
  defines += "#define LAMPS " + std::to_string(features / kLampsFeature) + "\n";
  SurfaceProgram s;
  // Both stages get the same defines, as SHADOW decides whether vShadow exists: an input without
  // its matching output would fail to link.
  s.id = Link("#version 300 es\n" + defines + kSurfaceVs, Fragment(kSurfaceFs, defines), "surface");
  // Reads s.id through the reference, so it works only after the link above. An input that the
  // variant does not use yields -1, which glUniform calls silently ignore, so callers can set
  // every input without asking which features are on.
  auto u = [&](const char* n) { return glGetUniformLocation(s.id, n); };
  s.viewProj = u("uViewProj");
  s.lightViewProj = u("uLightViewProj");
  s.camPos = u("uCamPos");
  s.baseColor = u("uBaseColor");
  s.emission = u("uEmission");
  s.highlight = u("uHighlight");
  s.metallic = u("uMetallic");
  s.roughness = u("uRoughness");
  // Compared against the texture's alpha times the base colour's on both sides: with a base alpha
  // of 0.4 and a cut-off of 0.5 the limit is 0.2, so a texel of alpha 0.6 (0.24) stays.
  s.cutoff = u("uCutoff");
  s.baseMap = u("uBaseMap");
  s.baseST = u("uBaseST");
  s.detailMap = u("uDetailMap");
  s.detailST = u("uDetailST");
  s.dirtMap = u("uDirtMap");
  s.dirtST = u("uDirtST");
  s.dirt = u("uDirt");
  s.dirtColor = u("uDirtColor");
  // The patch's lower corner in xy and upper corner in zw, in the mesh's own UVs before any
  // tiling; read only by the dirt-only variants.
  s.uvRect = u("uUvRect");
  s.sunDir = u("uSunDir");
  s.sunColor = u("uSunColor");
  s.shadowMap = u("uShadowMap");
  // A world-space length that the vertex stage pushes the surface out by, whereas uShadowUv below
  // is a step in texture coordinates between the four shadow reads. The two are not
  // interchangeable.
  s.shadowTexel = u("uShadowTexel");
  s.shadowUv = u("uShadowUv");
  s.sky = u("uSky");
  s.ground = u("uGround");
  // The location of the array's first element, so one call with a count fills the lamps from
  // there.
  s.pointPos = u("uPointPos");
  s.pointColor = u("uPointColor");
  s.exposure = u("uExposure");
  return s;
}

// Writes over the ids it is given without deleting them, so it expects structs that hold no
// programs yet.
void BuildPrograms(DepthProgram& sh, DepthProgram& depth, ScreenProgram& sc) {
  // Makes a pair from one vertex shader: id with the cut-out test and plain without it.
  auto build = [](DepthProgram& d, const char* vs, const char* fs, const char* name) {
    d.id = Link(vs, fs, name);
    d.viewProj = glGetUniformLocation(d.id, "uViewProj");
    d.cutoff = glGetUniformLocation(d.id, "uCutoff");
    // Only kDepthFs declares uAlpha, so for the shadow pair this is -1 and setting it does
    // nothing.
    d.alpha = glGetUniformLocation(d.id, "uAlpha");
    d.baseMap = glGetUniformLocation(d.id, "uBaseMap");
    d.baseST = glGetUniformLocation(d.id, "uBaseST");
    d.plain = Link(vs, kPlainShadowFs, name);
    d.plainViewProj = glGetUniformLocation(d.plain, "uViewProj");
  };
  build(sh, kShadowVs, kShadowFs, "shadow");
  build(depth, kDepthVs, kDepthFs, "depth");

  sc.sky = Link(kScreenVs, Fragment(kSkyFs), "sky");
  sc.skyInvViewProj = glGetUniformLocation(sc.sky, "uInvViewProj");
  sc.skyCamPos = glGetUniformLocation(sc.sky, "uCamPos");
  sc.skyTop = glGetUniformLocation(sc.sky, "uTop");
  sc.skyHorizon = glGetUniformLocation(sc.sky, "uHorizon");
  sc.skyBottom = glGetUniformLocation(sc.sky, "uBottom");
  sc.skyExposure = glGetUniformLocation(sc.sky, "uExposure");
  // Takes no Fragment wrapper, because the picture it copies is already encoded and a second
  // encoding would brighten it. Depths of 0.50, 0.51, 0.52 in a row run on evenly and are no edge.
  // Across a jump 0.50, 0.50, 0.60, 0.60 both middle pixels bend, but the nearer one counts as in
  // front and is kept, so only the 0.60 beside it is marked.
  sc.edgesFound = Link(kScreenVs, kEdgesFoundFs, "edge finder");
  sc.foundPicture = glGetUniformLocation(sc.edgesFound, "uPicture");
  // Samplers start out on texture unit 0, so the picture and the depth must be given different
  // units before drawing.
  sc.foundDepth = glGetUniformLocation(sc.edgesFound, "uDepth");
  // A marked pixel is still left alone when the contrast round it is low: with a brightest value
  // of 0.8 the range must reach 0.1. The direction is clamped to 4 pixels and the widest reads go
  // half of that each way, so at most 2 pixels along each axis.
  sc.edges = Link(kScreenVs, kEdgesFs, "edge filter");
  sc.edgesPicture = glGetUniformLocation(sc.edges, "uPicture");
  // The size of one pixel in texture coordinates, needed to turn gl_FragCoord and the pixel
  // offsets into positions to read at.
  sc.edgesTexel = glGetUniformLocation(sc.edges, "uTexel");
  sc.fade = Link(kScreenVs, kFadeFs, "fade");
  sc.fadeColor = glGetUniformLocation(sc.fade, "uColor");
  // HALO_RING fixes the angle between directions, 60 degrees for a ring of 6, and uCopies picks
  // the slot: with 6 copies, instance 7 takes slot 1.
  sc.halo = Link("#version 300 es\n#define HALO_RING " + std::to_string(kHaloRing) + "\n" + kHaloVs, kHaloFs, "halo");
  sc.haloViewProj = glGetUniformLocation(sc.halo, "uViewProj");
  // The offset is multiplied by w to cancel the perspective division, so the halo is equally wide
  // at any distance. As the screen spans 2 units, a radius counted in pixels needs 2 / width and 2
  // / height here.
  sc.haloPixel = glGetUniformLocation(sc.halo, "uPixel");
  sc.haloRadius = glGetUniformLocation(sc.halo, "uRadius");
  sc.haloCopies = glGetUniformLocation(sc.halo, "uCopies");
  sc.haloColor = glGetUniformLocation(sc.halo, "uColor");
  // The vertex shader carries its own #version line, while the fragment shader gets its header
  // from Fragment.
  sc.particles = Link(kParticleVs, Fragment(kParticleFs), "particle");
  sc.partViewProj = glGetUniformLocation(sc.particles, "uViewProj");
  sc.partMap = glGetUniformLocation(sc.particles, "uMap");
  sc.partExposure = glGetUniformLocation(sc.particles, "uExposure");
}

}  // namespace mw::gpu
