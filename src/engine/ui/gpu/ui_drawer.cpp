/*
 * Turns a canvas's draw list into four vertices per quad, keeps them on the GPU and draws them
 * with one shader program that works out clipping, shapes, fills and glyph edges per pixel.
 * DrawWorld and DrawFlat set the GL state and the matrix, then both go through DrawCanvas, which
 * refills a canvas's vertex buffer when the list's version changes and issues one draw per run of
 * quads that can share textures. Impl holds what outlasts a frame: the program, a common index
 * buffer, glyph page textures and a cache entry per canvas. Its GL context must be current from
 * construction to destruction.
 */
#include "engine/ui/gpu/ui_drawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl/program.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"

namespace mw {

namespace {

// Canvas positions are passed on unprojected as well, so the fragment shader clips and measures in
// canvas units however the panel is tilted. vParams is flat because it holds small whole-number
// codes that interpolation could disturb. The attribute locations must match the attrib calls in
// CacheFor.
constexpr const char* kVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aParams;
layout(location = 7) in vec4 aFill;
uniform mat4 uMvp;
out vec2 vPos, vLocal, vUv;
out vec4 vColor, vClip, vShape, vFill;
flat out vec4 vParams;
void main() {
  vPos = aPos; vLocal = aLocal; vUv = aUv; vColor = aColor; vClip = aClip; vShape = aShape;
  vParams = aParams; vFill = aFill;
  gl_Position = uMvp * vec4(aPos, 0.0, 1.0);
}
)";

// Kinds: 0 rectangle, 1 image, 2 glyph, 3 caret. Shapes: 0 rect, 1 ellipse, 2 ring.
// Fills: 0 none, 1 horizontal, 2 vertical, 3 radial. Distances are in canvas units.
constexpr const char* kFs = R"(#version 300 es
precision highp float;
in vec2 vPos, vLocal, vUv;
in vec4 vColor, vClip, vShape, vFill;
flat in vec4 vParams;
uniform sampler2D uImage;
uniform sampler2D uAtlas;
uniform float uImageLinear;
out vec4 oColor;
// A picture file or pattern is read back linear; the panel's target holds sRGB.
vec3 EncodeSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
float Cover(float d, float w) { return clamp(0.5 - d / max(w, 1e-5), 0.0, 1.0); }
void main() {
  if (any(lessThan(vPos, vClip.xy)) || any(greaterThan(vPos, vClip.zw))) discard;
  int kind = int(vParams.x + 0.5);
  vec4 c = vColor;
  if (kind == 2) {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-4);
    c.a *= smoothstep(0.5 - w, 0.5 + w, d);
  } else {
    float px = length(fwidth(vLocal)) * 0.7071;
    vec2 h = vShape.xy;
    int shape = int(vParams.y + 0.5);
    float cover = 1.0;
    if (shape == 0) {
      float r = min(vShape.z, min(h.x, h.y));
      if (r > 0.0) {
        vec2 q = abs(vLocal) - h + r;
        cover = Cover(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r, px);
      }
    } else {
      float m = min(h.x, h.y);
      float len = length(vLocal / h);
      float d = (len - 1.0) * m;
      if (shape == 2) d = max(d, (1.0 - vShape.w / m - len) * m);
      cover = Cover(d, px);
    }
    int fill = int(vParams.z + 0.5);
    float amount = vFill.x;
    if (fill == 1) cover *= Cover(vLocal.x + h.x - 2.0 * h.x * amount, px);
    if (fill == 2) cover *= Cover(vLocal.y + h.y - 2.0 * h.y * amount, px);
    if (fill == 3 && amount < 1.0) {
      float a = degrees(atan(vLocal.y, vLocal.x));
      float turn = vFill.z > 0.5 ? vFill.y - a : a - vFill.y;
      turn = mod(mod(turn, 360.0) + 360.0, 360.0) / 360.0;
      cover *= Cover((turn - amount) * 6.2831853 * length(vLocal), px);
    }
    if (vParams.w > 0.5) {
      vec4 t = texture(uImage, vUv);
      if (uImageLinear > 0.5) t.rgb = EncodeSrgb(t.rgb);
      c *= t;
    }
    c.a *= cover;
  }
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

// A quad's four vertices differ in pos, local and uv and repeat the rest. shape holds half width,
// half height, corner radius and ring thickness; params holds kind, shape, fill mode and whether a
// texture applies; fill holds the amount, the start angle in degrees and 1 for clockwise. A new
// member also needs an attribute in CacheFor and in the shader.
struct Vertex {
  Vec2 pos, local, uv;
  Vec4 color, clip, shape, params, fill;
};

}  // namespace

struct UiDrawer::Impl {
  GLuint program = 0, ibo = 0, white = 0;
  // GL returns -1 for a uniform that the linked program does not use, and glUniform calls ignore
  // that location.
  GLint mvp = -1, image = -1, atlas = -1, imageLinear = -1;
  struct Page {
    GLuint tex = 0;
    uint64_t version = 0;
  };
  std::vector<Page> pages;
  const GlyphAtlas* pagesOf = nullptr;
  // Scratch for one rebuild, shared by all canvases so that its storage is reused. Runs hold quad
  // numbers, so nothing points into it afterwards.
  std::vector<Vertex> vertices;
  size_t indexCapacity = 0;

  // Runs of quads that share their textures are one draw each.
  struct Run {
    // Counted in quads, not vertices: first 3 and count 2 draw indices 18 to 29.
    size_t first, count;
    // Null, like a page of -1, means that no quad in the run needs that texture; white is bound in
    // its place.
    Texture* image;
    int page;
  };
  // A canvas's vertices on the GPU, kept while its draw list's version stays.
  struct Cached {
    Token alive;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0;
    std::vector<Run> runs;
    void Release() {
      glDeleteBuffers(1, &vbo);
      glDeleteVertexArrays(1, &vao);
    }
  };
  // Keyed by address, which a later canvas may reuse, so CacheFor and Collect go by the token and
  // never dereference the key.
  std::unordered_map<const Canvas*, Cached> canvases;

  Cached& CacheFor(const Canvas& c) {
    Cached& k = canvases[&c];
    if (k.alive != c.token()) {  // new, or another canvas at a freed one's address
      if (k.vao) k.Release();
      // Puts version back to 0 and empties runs, so the earlier canvas's version number no longer
      // counts.
      k = Cached{};
      k.alive = c.token();
      glGenVertexArrays(1, &k.vao);
      glGenBuffers(1, &k.vbo);
      // The vertex array records the attribute layout, the buffer behind each attribute and the
      // index buffer, so both buffers are bound while it is. Later glBufferData calls keep the
      // buffer names, and the recorded setup stays valid.
      glBindVertexArray(k.vao);
      glBindBuffer(GL_ARRAY_BUFFER, k.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
      const GLsizei stride = sizeof(Vertex);
      auto attrib = [&](GLuint loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        // The offset into the bound buffer goes in as a pointer.
        const auto* at = reinterpret_cast<const void*>(offset);  // NOLINT(performance-no-int-to-ptr)
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, at);
      };
      attrib(0, 2, offsetof(Vertex, pos));
      attrib(1, 2, offsetof(Vertex, local));
      attrib(2, 2, offsetof(Vertex, uv));
      attrib(3, 4, offsetof(Vertex, color));
      attrib(4, 4, offsetof(Vertex, clip));
      attrib(5, 4, offsetof(Vertex, shape));
      attrib(6, 4, offsetof(Vertex, params));
      attrib(7, 4, offsetof(Vertex, fill));
      // Unbound so that a later index buffer binding is not recorded in this canvas's vertex
      // array.
      glBindVertexArray(0);
    }
    return k;
  }
  // Drops the buffers of canvases that are gone.
  void Collect() {
    for (auto it = canvases.begin(); it != canvases.end();)
      if (!it->second.alive->alive) {
        it->second.Release();
        it = canvases.erase(it);
      } else {
        ++it;
      }
  }

  Impl() {
    std::string why;
    program = gl::LinkProgram(kVs, kFs, &why);
    // Thrown before any buffer or texture exists, since ~Impl does not run when the constructor
    // throws.
    if (!program) throw std::runtime_error("the panel program does not build: " + why);
    mvp = glGetUniformLocation(program, "uMvp");
    image = glGetUniformLocation(program, "uImage");
    imageLinear = glGetUniformLocation(program, "uImageLinear");
    atlas = glGetUniformLocation(program, "uAtlas");
    glGenBuffers(1, &ibo);
    // One opaque white texel fills in where a run has no picture or page: multiplying by it leaves
    // a quad's colour unchanged.
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Without mipmaps, a texture is incomplete under GL's default minifying filter and would
    // sample as black, so the filter has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  ~Impl() {
    for (Page& p : pages) glDeleteTextures(1, &p.tex);
    glDeleteTextures(1, &white);
    for (auto& [c, cached] : canvases) cached.Release();
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(program);
  }

  // The atlas pages as textures, uploaded again when glyphs were added.
  GLuint PageTexture(const GlyphAtlas& a, int i) {
    // The textures serve one atlas at a time: a different atlas drops them all and starts over.
    if (pagesOf != &a) {
      for (Page& p : pages) glDeleteTextures(1, &p.tex);
      pages.clear();
      pagesOf = &a;
    }
    // Growing can leave unused pages before i. Their tex stays 0 until they are asked for, and
    // glDeleteTextures ignores 0.
    if (static_cast<int>(pages.size()) <= i) pages.resize(i + 1);
    Page& p = pages[i];
    if (!p.tex) {
      glGenTextures(1, &p.tex);
      glBindTexture(GL_TEXTURE_2D, p.tex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (p.version != a.pageVersion(i)) {
      glBindTexture(GL_TEXTURE_2D, p.tex);
      // Rows are single bytes packed tightly; the default alignment of 4 would expect padding
      // after any row whose length is not a multiple of four.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                   a.page(i).data());
      p.version = a.pageVersion(i);
    }
    return p.tex;
  }

  void EnsureIndices(size_t quads) {
    if (quads <= indexCapacity) return;
    // Growing to at least double keeps refills rare: at capacity 100, a request for 101 gives 200
    // and one for 500 gives 500. It never shrinks, so a cached canvas drawn without a rebuild
    // still finds its indices.
    indexCapacity = std::max(quads, indexCapacity * 2);
    std::vector<uint32_t> idx;
    idx.reserve(indexCapacity * 6);
    for (uint32_t q = 0; q < indexCapacity; ++q)
      for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) idx.push_back(q * 4 + k);
    // The pattern depends on the quad's number alone, so one buffer serves all canvases: quad 1
    // gets 4, 5, 6, 6, 5, 7. The buffer keeps its name when refilled, as the vertex arrays refer
    // to it by that name.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }
};

UiDrawer::UiDrawer() : impl_(std::make_unique<Impl>()), alive_(std::make_shared<bool>(true)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
UiDrawer::~UiDrawer() = default;

void UiDrawer::AttachTo(SceneRenderer& renderer) {
  // Either may go first: a renderer that outlives the drawer finds it gone and draws no panels.
  renderer.SetOverlay([this, alive = std::weak_ptr<bool>(alive_)](World& w, const Mat4& viewProj, const Vec3& eye,
                                                                  const TextureSource& textures) {
    return alive.expired() ? 0 : DrawWorld(w, viewProj, eye, textures);
  });
}

void UiDrawer::DrawCanvas(Canvas& canvas, const Mat4& canvasToClip, const TextureSource& textures) {
  const UiDrawList& list = canvas.drawList();
  if (list.quads.empty()) return;
  Impl& im = *impl_;
  GlyphAtlas& atlas = canvas.world().Get<UiSystem>().atlas();
  Impl::Cached& cache = im.CacheFor(canvas);
  if (cache.version != list.version) {  // built again only when the panel changed
    cache.version = list.version;
    cache.runs.clear();
    im.vertices.clear();
    for (const UiQuad& q : list.quads) {
      Texture* image = q.kind == UiQuad::Image ? q.texture.tryGet() : nullptr;
      const int page = q.kind == UiQuad::Glyph ? q.page : -1;
      auto& runs = cache.runs;
      // A quad joins the current run unless it needs another picture or another glyph page than
      // the run has. Picture and page use separate texture units, so one run can hold both: a
      // solid, a glyph of page 0, picture A and another glyph of page 0 make one run, and a glyph
      // of page 1 then starts the next. Quads are never reordered, because later ones must cover
      // earlier ones.
      const bool fits = !runs.empty() && (!image || !runs.back().image || runs.back().image == image) &&
                        (page < 0 || runs.back().page < 0 || runs.back().page == page);
      if (!fits) runs.push_back({im.vertices.size() / 4, 0, nullptr, -1});
      Impl::Run& run = runs.back();
      if (image) run.image = image;
      if (page >= 0) run.page = page;
      ++run.count;

      const Vec2 c = q.rect.center(), h = q.rect.size() * 0.5f;
      const Vec4 clip{q.clip.min.x, q.clip.min.y, q.clip.max.x, q.clip.max.y};
      const Vec4 shape{h.x, h.y, q.radius, q.thickness};
      const float kind = static_cast<float>(q.kind == UiQuad::Caret ? UiQuad::Solid : q.kind);
      const Vec4 params{kind, static_cast<float>(q.shape), static_cast<float>(q.fill), image ? 1.0f : 0.0f};
      // Start angles by fill origin, counter-clockwise from the right as atan gives them. For a
      // clockwise fill from the top at amount 0.5, a pixel at the right has angle 0, so its turn
      // is 90 degrees or 0.25, and it shows; one at the left has 90 - 180, wrapped to 270 degrees
      // or 0.75, and is hidden.
      static constexpr float kStart[] = {90, 0, 270, 180};
      const Vec4 fill{q.fillAmount, kStart[static_cast<int>(q.fillOrigin)], q.clockwise ? 1.0f : 0.0f, 0};
      const Vec4 color{q.color.r, q.color.g, q.color.b, q.color.a};
      // Pictures are stored bottom row first; atlas pages top row first, as the quads count.
      auto v = [&](float t) { return q.kind == UiQuad::Glyph ? t : 1 - t; };
      // Upper left, upper right, lower left, lower right: the order that the index pattern 0, 1,
      // 2, 2, 1, 3 joins into two triangles. The uvs below must follow it.
      const Vec2 corners[4] = {{q.rect.min.x, q.rect.max.y},
                               {q.rect.max.x, q.rect.max.y},
                               {q.rect.min.x, q.rect.min.y},
                               {q.rect.max.x, q.rect.min.y}};
      const Vec2 uvs[4] = {
          {q.uvMin.x, v(q.uvMin.y)}, {q.uvMax.x, v(q.uvMin.y)}, {q.uvMin.x, v(q.uvMax.y)}, {q.uvMax.x, v(q.uvMax.y)}};
      for (int k = 0; k < 4; ++k)
        im.vertices.push_back({corners[k], corners[k] - c, uvs[k], color, clip, shape, params, fill});
    }
    im.EnsureIndices(list.quads.size());
    glBindBuffer(GL_ARRAY_BUFFER, cache.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.vertices.size() * sizeof(Vertex)), im.vertices.data(),
                 GL_DYNAMIC_DRAW);
  }
  glUseProgram(im.program);
  glUniformMatrix4fv(im.mvp, 1, GL_FALSE, &canvasToClip[0][0]);
  glUniform1i(im.image, 0);
  glUniform1i(im.atlas, 1);
  glBindVertexArray(cache.vao);
  for (const Impl::Run& r : cache.runs) {
    // Looked up at each draw, not kept in the run. An empty source or a name of 0 falls back to
    // white, which leaves the quad's own colour.
    GLuint image = r.image && textures ? textures(r.image) : 0;
    // What a camera draws is kept encoded already; files and patterns are decoded as they are read.
    glUniform1f(im.imageLinear, image && !dynamic_cast<CameraTexture*>(r.image) ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image ? image : im.white);
    glActiveTexture(GL_TEXTURE1);
    // PageTexture may bind and upload on the active unit, so unit 1 has to be active by now or the
    // picture on unit 0 would be replaced.
    glBindTexture(GL_TEXTURE_2D, r.page >= 0 ? im.PageTexture(atlas, r.page) : im.white);
    // The offset into the bound index buffer goes in as a pointer.
    const auto* first =
        reinterpret_cast<const void*>(r.first * 6 * sizeof(uint32_t));  // NOLINT(performance-no-int-to-ptr)
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_INT, first);
    ++drawCalls_;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

namespace {
// Whether a panel's rectangle (with half its size again around it, for what a panel lets stand
// out) can reach the view: false when all four corners lie beyond one clip plane.
bool PanelInView(const Mat4& mvp, const UiBox& box) {
  const Vec2 margin = (box.max - box.min) * 0.5f;
  const Vec2 lo = box.min - margin, hi = box.max + margin;
  const Vec4 corners[4] = {mvp * Vec4(lo.x, lo.y, 0, 1), mvp * Vec4(hi.x, lo.y, 0, 1), mvp * Vec4(lo.x, hi.y, 0, 1),
                           mvp * Vec4(hi.x, hi.y, 0, 1)};
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      // Compared before the divide by w, where a point is inside when -w <= x <= w, so corners
      // behind the eye need no special case. Four corners at x = 3 with w = 2 are all out on one
      // side; if one has x = 1 the panel is kept. Corners out past different planes keep it too:
      // the test may let an unseen panel through, but does not drop a rectangle that reaches the
      // view.
      bool allOut = true;
      for (const Vec4& p : corners) allOut = allOut && side * p[axis] > p.w;
      if (allOut) return false;
    }
  return true;
}
}  // namespace

int UiDrawer::DrawWorld(World& world, const Mat4& viewProj, const Vec3& eye, const TextureSource& textures) {
  // Reset ahead of the early return, so a world without a UiSystem reports 0.
  drawCalls_ = 0;
  impl_->Collect();
  auto* ui = world.Find<UiSystem>();
  if (!ui) return 0;
  std::vector<std::pair<float, Canvas*>> order;
  for (Canvas* c : ui->canvases()) {
    if (!c->isActiveAndEnabled()) continue;
    const Vec3 local = c->node().InverseTransformPoint(eye);
    if (local.z >= 0) continue;  // seen from behind
    order.push_back({glm::length(c->node().position() - eye), c});
  }
  // Blending needs whatever lies behind to be drawn already, and panels write no depth that could
  // settle it later. The distance is taken to the node's position, not to the nearest point of the
  // panel.
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);  // later quads of a panel lie over earlier ones in its plane
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -1);  // a panel laid on a board's face wins against it
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& [d, c] : order) {
    // Canvas units to metres: at 1000 pixels per metre, a width of 500 units becomes 0.5 m.
    const float s = 1.0f / c->pixelsPerMetre;
    const Mat4 model = c->node().localToWorld() * glm::scale(Mat4(1), Vec3(s, s, 1));
    const Mat4 mvp = viewProj * model;
    if (!PanelInView(mvp, c->box())) continue;
    DrawCanvas(*c, mvp, textures);
  }
  // The depth mask must come back on, since glClear of the depth buffer obeys it. The depth test
  // stays enabled with GL_LEQUAL, and culling stays off.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return drawCalls_;
}

void UiDrawer::DrawFlat(Canvas& canvas, const RenderTarget& target, std::optional<Color> clear,
                        const TextureSource& textures) {
  drawCalls_ = 0;
  impl_->Collect();
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(target.x, target.y, target.width, target.height);
  if (clear) {
    glClearColor(clear->r, clear->g, clear->b, clear->a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Canvas coordinates have their origin in the middle, so half the size maps to the clip edge:
  // 800 units across gives half.x = 400, and x from -400 to 400 becomes -1 to 1.
  const Vec2 half = canvas.units() * 0.5f;
  const Mat4 ortho = glm::scale(Mat4(1), Vec3(1 / half.x, 1 / half.y, 1));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  DrawCanvas(canvas, ortho, textures);
  glDisable(GL_BLEND);
}

}  // namespace mw
