// One view of a world: gather what is drawn, merge what is static, cull, draw the key
// light's shadow map, then the opaque groups (one instanced draw per mesh and material; on a
// software rasteriser their depth first, so that each pixel is shaded once), the sky, the see-through objects back to
// front, particles, the edge filter, the panels and the fade; and resolve the multisampled or filtered picture into the
// target.
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/render/gpu/renderer_impl.h"
#include "engine/render/look.h"

namespace mw {

using namespace gpu;

SceneRenderer::SceneRenderer(GpuDevice& gpu, RenderSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->maxSamples = gpu.maxSamples();
  impl_->software = gpu.software();
  BuildPrograms(impl_->shadow, impl_->depth, impl_->screen);
  glGenVertexArrays(1, &impl_->emptyVao);
  glGenBuffers(1, &impl_->instanceVbo);
  glGenVertexArrays(1, &impl_->particleVao);
  glGenBuffers(1, &impl_->particleVbo);
  glGenBuffers(1, &impl_->particleIbo);
}

SceneRenderer::~SceneRenderer() {
  Impl& i = *impl_;
  i.batches.Release();
  for (auto& [tex, fbo] : i.textureTargets) glDeleteFramebuffers(1, &fbo);
  i.buffer.Release();
  glDeleteVertexArrays(1, &i.emptyVao);
  glDeleteVertexArrays(1, &i.particleVao);
  GLuint bufs[] = {i.instanceVbo, i.particleVbo, i.particleIbo};
  glDeleteBuffers(3, bufs);
  i.kept.Release();
  i.moving.Release();
  for (const SurfaceProgram& p : i.surfaces)
    if (p.id) glDeleteProgram(p.id);
  for (GLuint p : {i.shadow.id, i.shadow.plain, i.depth.id, i.depth.plain, i.screen.sky, i.screen.edgesFound,
                   i.screen.edges, i.screen.fade, i.screen.particles, i.screen.halo})
    glDeleteProgram(p);
}

void SceneRenderer::SetContentRoot(std::string folder) { impl_->res.SetContentRoot(std::move(folder)); }
RenderSettings& SceneRenderer::settings() { return impl_->settings; }
const FrameStats& SceneRenderer::stats() const { return impl_->stats; }
const FrameStats& SceneRenderer::peak() const { return impl_->peak; }
void SceneRenderer::ResetPeak() { impl_->peak = {}; }

View ViewOfCamera(const Camera& camera, float aspect) {
  View v;
  v.view = camera.view();
  v.projection = camera.projection(aspect);
  v.layers = camera.layers;
  v.clear = camera.clear;
  v.clearColor = camera.clearColor;
  return v;
}

void SceneRenderer::DrawView(World& world, const View& view, const RenderTarget& target) {
  impl_->Draw(world, view, target);
}

void SceneRenderer::SetOverlay(Overlay overlay) { impl_->overlay = std::move(overlay); }

RenderTarget SceneRenderer::TextureTarget(uint32_t glTexture, int width, int height) {
  GLuint& fbo = impl_->textureTargets[glTexture];
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return {fbo, 0, 0, width, height};
}

void SceneRenderer::DrawCameraTextures(World& world) {
  std::vector<Camera*> cams;
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->enabled() && c->target.valid()) cams.push_back(c);
  // By order, and in scene order among equals.
  std::vector<std::pair<int, size_t>> order;
  order.reserve(cams.size());
  for (size_t i = 0; i < cams.size(); ++i) order.push_back({cams[i]->order, i});
  std::sort(order.begin(), order.end());
  std::vector<Camera*> sorted;
  sorted.reserve(order.size());
  for (auto& [d, i] : order) sorted.push_back(cams[i]);
  cams.swap(sorted);
  for (Camera* c : cams) {
    CameraTexture& rt = *c->target;
    GpuTarget& t = impl_->res.TargetFor(rt);
    View v = ViewOfCamera(*c, static_cast<float>(t.width) / static_cast<float>(t.height));
    v.fade = false;
    impl_->res.SetDrawing(&rt);
    const FrameStats keep = impl_->stats;
    impl_->Draw(world, v, {t.fbo, 0, 0, t.width, t.height});
    impl_->stats = keep;  // the eye's figures are the ones budgeted
    impl_->res.SetDrawing(nullptr);
    ++rt.frames;
  }
}

// A lamp adds nothing past its range, so a group is shaded with only the lamps that reach its
// box: the same picture, without the far scenery paying for every lamp near the eye.
uint32_t SceneRenderer::Impl::LampsReaching(const Bounds& b) const {
  uint32_t reach = 0;
  for (size_t i = 0; i < lamps.size(); ++i) {
    const Vec3 at(lamps[i].posRange);
    if (b.empty() || glm::length(glm::clamp(at, b.min, b.max) - at) < lamps[i].posRange.w) reach |= 1u << i;
  }
  return reach;
}

void SceneRenderer::Impl::UseLamps(uint32_t reach) {
  SurfaceProgram& p = *surface;
  if (reach == p.lamps) return;
  p.lamps = reach;
  Vec4 pos[4];
  Vec3 col[4];
  int n = 0;
  for (size_t i = 0; i < lamps.size() && n < 4; ++i)
    if (reach & (1u << i)) pos[n] = lamps[i].posRange, col[n] = lamps[i].color, ++n;
  if (n) {
    glUniform4fv(p.pointPos, n, &pos[0][0]);
    glUniform3fv(p.pointColor, n, &col[0][0]);
  }
}

void SceneRenderer::Impl::UseSurface(const SurfaceLook& s, bool receive, bool shadows, int lampCount) {
  unsigned f = static_cast<unsigned>(std::min(lampCount, kMaxLamps)) * kLampsFeature;
  if (s.dirt > 0 || s.dirtOnly) f |= kDirtFeature;
  if (s.dirtOnly) f |= kDirtOnlyFeature;
  if (s.detailMap) f |= kDetailFeature;
  if (s.cutoff > 0) f |= kCutoutFeature;
  if (s.seeThrough) f |= kSeeThroughFeature;
  if (shadows && receive) f |= kShadowFeature;
  if (s.highlight != Vec3(0)) f |= kHighlightFeature;
  SurfaceProgram& p = surfaces[f];
  if (!p.id) p = BuildSurfaceProgram(f);
  if (surface != &p) glUseProgram(p.id);
  surface = &p;
  if (p.frame == viewSerial) return;
  p.frame = viewSerial;
  p.lamps = ~0u;
  const ViewUniforms& v = viewUniforms;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
  glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUniform3f(p.camPos, v.eye.x, v.eye.y, v.eye.z);
  glUniform3f(p.sunDir, v.sunDir.x, v.sunDir.y, v.sunDir.z);
  glUniform3f(p.sunColor, v.sunColor.r, v.sunColor.g, v.sunColor.b);
  glUniform1f(p.shadowTexel, v.shadowTexel);
  glUniform1f(p.shadowUv, v.shadowUv);
  glUniform3f(p.sky, v.sky.r, v.sky.g, v.sky.b);
  glUniform3f(p.ground, v.ground.r, v.ground.g, v.ground.b);
  glUniform1f(p.exposure, settings.exposure);
  glUniform1i(p.baseMap, 0);
  glUniform1i(p.detailMap, 1);
  glUniform1i(p.dirtMap, 2);
  glUniform1i(p.shadowMap, 3);
}

void SceneRenderer::Impl::SetLook(const SurfaceLook& s) {
  const SurfaceProgram& p = *surface;
  glUniform4f(p.baseColor, s.baseColor.r, s.baseColor.g, s.baseColor.b, s.baseColor.a);
  glUniform3f(p.emission, s.emission.r, s.emission.g, s.emission.b);
  glUniform3f(p.highlight, s.highlight.r, s.highlight.g, s.highlight.b);
  glUniform1f(p.metallic, s.metallic);
  glUniform1f(p.roughness, s.roughness);
  glUniform1f(p.cutoff, s.cutoff);
  glUniform1f(p.dirt, s.dirt);
  glUniform3f(p.dirtColor, s.dirtColor.r, s.dirtColor.g, s.dirtColor.b);
  auto bind = [&](int unit, const TextureBinding* b, Resources::Fallback f, GLint st) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, res.TextureFor(b, f));
    // The default dust lies in patches of about a metre.
    const Vec2 sc = b ? b->scale : Vec2(f == Resources::Fallback::Dust ? 0.5f : 1), off = b ? b->offset : Vec2(0);
    glUniform4f(st, sc.x, sc.y, off.x, off.y);
  };
  bind(0, s.baseMap, Resources::Fallback::White, p.baseST);
  if (s.detailMap) bind(1, s.detailMap, Resources::Fallback::White, p.detailST);
  if (s.dirt > 0 || s.dirtOnly) bind(2, s.dirtMap, Resources::Fallback::Dust, p.dirtST);
}

void SceneRenderer::Impl::UseInstances(const GpuMesh& mesh, size_t first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint c = 0; c < 4; ++c)
    // The attribute's offset into the bound buffer goes in as a pointer.
    glVertexAttribPointer(
        kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
        reinterpret_cast<void*>(first * sizeof(Mat4) + c * sizeof(Vec4)));  // NOLINT(performance-no-int-to-ptr)
}

void SceneRenderer::Impl::DrawGroups(const std::vector<DrawGroup>& groups, std::vector<Mat4>& instances, Pass pass) {
  const bool depthOnly = pass != Pass::Surface;
  const DepthProgram& d = pass == Pass::Shadow ? shadow : depth;
  // Every instance matrix of the pass goes up in one buffer; each draw points into it.
  instances.clear();
  for (const DrawGroup& g : groups) instances.insert(instances.end(), g.models.begin(), g.models.end());
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Mat4)), instances.data(),
               GL_STREAM_DRAW);
  size_t first = 0;
  bool farSide = false;
  int drawn = 0;
  for (const DrawGroup& g : groups) {
    const GLsizei count = static_cast<GLsizei>(g.models.size());
    if (depthOnly) {
      const SurfaceLook s = g.material ? LookOf(*g.material) : SurfaceLook{};
      glUseProgram(s.cutoff > 0 ? d.id : d.plain);
      if (s.cutoff > 0) {
        glUniform1f(d.cutoff, s.cutoff);
        glUniform1f(d.alpha, s.baseColor.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, res.TextureFor(s.baseMap, Resources::Fallback::White));
        const Vec2 sc = s.baseMap ? s.baseMap->scale : Vec2(1), off = s.baseMap ? s.baseMap->offset : Vec2(0);
        glUniform4f(d.baseST, sc.x, sc.y, off.x, off.y);
      }
    } else {
      static const Material kDefault;
      const SurfaceLook s = LookOf(g.material ? *g.material : kDefault);
      const uint32_t reach = LampsReaching(g.bounds);
      UseSurface(s, g.receiveShadows, shadowsOn, std::popcount(reach));
      SetLook(s);
      farSide = s.seeThrough && g.transparent;
      UseLamps(reach);
      glUniform4f(surface->uvRect, g.mesh->uvMin.x, g.mesh->uvMin.y, g.mesh->uvMax.x, g.mesh->uvMax.y);
      if (g.transparent) {
        // Patches of dirt lie on the surface they soil.
        const bool onTop = g.material && g.material->shader() == "dirt";
        if (onTop) glEnable(GL_POLYGON_OFFSET_FILL), glPolygonOffset(-1, -4);
      }
    }
    UseInstances(*g.mesh, first);
    // A see-through copy's far side goes first, seen through its near one.
    const int passes = farSide ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      if (farSide) glCullFace(pass == 0 ? GL_FRONT : GL_BACK);
      glDrawElementsInstanced(GL_TRIANGLES, g.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
    }
    farSide = false;
    if (!depthOnly && g.transparent) glDisable(GL_POLYGON_OFFSET_FILL);
    first += static_cast<size_t>(count);
    if (software && ++drawn % kGroupsInAPart == 0) glFlush();
    const int64_t tris = static_cast<int64_t>(g.mesh->indexCount / 3) * count;
    if (pass == Pass::Shadow) {
      ++stats.shadowDrawCalls;
    } else if (pass == Pass::Depth) {
      ++stats.depthDrawCalls;
    } else {
      stats.drawCalls += passes;
      stats.triangles += tris * passes;
      if (count > 1) stats.instanced += count;
    }
  }
  glBindVertexArray(0);
}

namespace {
// How a thing glows round its outline: the colour and strength of its halo, none when it has none.
// A highlight's halo is its colour lightened, as light is; a ghost's is its own glow, fainter.
struct Halo {
  Vec3 color{0};
  float alpha = 0;
};
Halo HaloOf(const SurfaceLook& s) {
  auto peak = [](const Vec3& c) { return std::max({c.r, c.g, c.b}); };
  // Dust that is wiped away goes with its glow, halo and all.
  const float seen = s.dirtOnly ? std::clamp(s.dirt * 2, 0.0f, 1.0f) : 1.0f;
  if (const float glow = peak(s.highlight); glow > 0.02f && seen > 0)
    return {glm::mix(s.highlight / glow, Vec3(1), 0.4f), std::min(1.0f, glow * 1.2f) * seen};
  if (s.seeThrough && s.baseColor.a > 0.02f)
    if (const float glow = peak(s.emission); glow > 0.02f) return {glm::mix(s.emission / glow, Vec3(1), 0.2f), 0.5f};
  return {};
}
}  // namespace

void SceneRenderer::Impl::DrawHalos(const std::vector<DrawGroup>& opaque, const std::vector<DrawGroup>& transparent,
                                    const Mat4& viewProj, int width, int height) {
  // What glows, one draw for each mesh for the marks and for each mesh and halo for the rings:
  // parts lit by one pulse (a bolt circle, a row of keys) each have a material of their own but
  // share their mesh and their glow.
  struct Copies {
    GpuMesh* mesh = nullptr;
    Halo halo;
    std::vector<Mat4> models;
    size_t first = 0;
  };
  std::vector<Copies> marks, rings;
  auto join = [](std::vector<Copies>& into, const DrawGroup& g, const Halo& h, bool byHalo) {
    auto it = std::find_if(into.begin(), into.end(), [&](const Copies& c) {
      return c.mesh == g.mesh && (!byHalo || (c.halo.color == h.color && c.halo.alpha == h.alpha));
    });
    if (it == into.end()) it = into.insert(into.end(), Copies{g.mesh, h, {}, 0});
    it->models.insert(it->models.end(), g.models.begin(), g.models.end());
  };
  for (const auto* list : {&opaque, &transparent})
    for (const DrawGroup& g : *list)
      if (g.material)
        if (const Halo h = HaloOf(LookOf(*g.material)); h.alpha > 0) join(marks, g, h, false), join(rings, g, h, true);
  if (marks.empty()) return;
  // Every copy in one buffer: each model once for the marks, then kHaloCopies times for the rings.
  std::vector<Mat4> models;
  for (Copies& c : marks) c.first = models.size(), models.insert(models.end(), c.models.begin(), c.models.end());
  for (Copies& c : rings) {
    c.first = models.size();
    for (const Mat4& m : c.models) models.insert(models.end(), kHaloCopies, m);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Mat4)), models.data(), GL_STREAM_DRAW);
  auto draw = [&](const Copies& c, int copies) {
    UseInstances(*c.mesh, c.first);
    glDrawElementsInstanced(GL_TRIANGLES, c.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(c.models.size()) * copies);
    ++stats.drawCalls;
  };
  glUseProgram(screen.halo);
  glUniformMatrix4fv(screen.haloViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform2f(screen.haloPixel, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
  // A thing's front faces make its outline as well as all of it does, at half the cost.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  // The marks: the whole of each thing, its holes and what stands in front of it included, so the
  // halo goes only round it.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glUniform1f(screen.haloRadius, 0);
  glUniform1i(screen.haloCopies, 1);
  for (const Copies& c : marks) draw(c, 1);
  // The ring, where nothing marked is and what is drawn there lies behind; each pixel takes one
  // copy only, so that copies over one another do not thicken it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
  glUniform1i(screen.haloCopies, kHaloCopies);
  // Three pixels out at 720 lines, and as many more as the view has more; never less than two, or
  // a small view would lose it.
  const float px = static_cast<float>(height) / 720.0f;
  glUniform1f(screen.haloRadius, std::max(3.0f * px, 2.0f));
  for (const Copies& c : rings) {
    const Halo& h = c.halo;
    // The picture is drawn encoded already.
    glUniform4f(screen.haloColor, LinearToSrgb(h.color.r), LinearToSrgb(h.color.g), LinearToSrgb(h.color.b), h.alpha);
    draw(c, kHaloCopies);
  }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

bool SceneRenderer::Impl::DepthDrawnFirst() const {
  switch (settings.depthFirst) {
    case DepthFirst::On:
      return true;
    case DepthFirst::Auto:
      return software;
    default:
      return false;
  }
}

bool SceneRenderer::Impl::Filtering() const {
  switch (settings.smoothing) {
    case Smoothing::Filter:
      return true;
    case Smoothing::Auto:
      return software;
    default:
      return false;
  }
}

void SceneRenderer::Impl::Draw(World& w, const View& view, const RenderTarget& target) {
  stats = {};
  if (target.width <= 0 || target.height <= 0) return;
  res.Collect();
  const Mat4 viewProj = view.projection * view.view;
  const Mat4 eyeToWorld = glm::inverse(view.view);
  const Vec3 eye(eyeToWorld[3]), forward = glm::normalize(Vec3(eyeToWorld[2]));
  Scene scene;
  Gather(w, eye, scene);
  batches.Update(scene, res);
  stats.staticBatches = static_cast<int>(batches.size());

  const bool sun = scene.hasSun && scene.sunShadows;
  const Vec3 ahead = eye + forward * (settings.shadowDistance * 0.4f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (sun) DrawShadows(scene, w, ahead);
  if (!sun) shadowValid = false;

  const bool filter = Filtering();
  const bool multisample = !filter && settings.smoothing != Smoothing::None;
  const int samples = multisample ? std::clamp(settings.msaa, 0, maxSamples) : 0;
  buffer.Ensure(target.width, target.height, samples, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, buffer.fbo);
  glViewport(0, 0, target.width, target.height);
  const Color cc = view.clear == ClearMode::Color ? view.clearColor : Color{0, 0, 0, 1};
  glClearColor(cc.r, cc.g, cc.b, cc.a);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  const Frustum fr(viewProj);
  std::vector<DrawGroup> opaque, transparent;
  CollectGroups(scene, batches, res, fr.planes, false, view.layers, eye, opaque, &transparent, &stats.visible,
                &stats.culled);
  // See-through objects from the farthest in.
  // Opaque groups nearest first, so the depth test spares shading what is hidden.
  for (size_t i = 0; i < opaque.size(); ++i) opaque[i].order = i;
  std::sort(opaque.begin(), opaque.end(), [](const DrawGroup& a, const DrawGroup& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  });
  for (size_t i = 0; i < transparent.size(); ++i) transparent[i].order = i;
  std::sort(transparent.begin(), transparent.end(), [&](const DrawGroup& a, const DrawGroup& b) {
    const float da = glm::length(a.centre - eye), db = glm::length(b.centre - eye);
    return da != db ? da > db : a.order < b.order;
  });

  ++viewSerial;
  surface = nullptr;
  shadowsOn = sun;
  ViewUniforms& u = viewUniforms;
  u.viewProj = viewProj;
  u.eye = eye;
  u.sunDir = scene.sunDir;
  u.sunColor = scene.hasSun ? scene.sunColor : Vec3(0);
  u.shadowTexel = settings.shadowDistance * 1.2f / static_cast<float>(std::max(shadowSize, 1));
  u.shadowUv = 1.0f / static_cast<float>(std::max(shadowSize, 1));
  u.sky = scene.sky;
  u.ground = scene.ground;
  lamps = scene.points;
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the engine's space is left-handed
  std::vector<Mat4> inst;
  if (DepthDrawnFirst()) {
    // Only the surface in front passes the depth test of the shading below, which leaves the
    // picture as it was (the surfaces are placed alike to the last bit, and cut out alike).
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(depth.plain);
    glUniformMatrix4fv(depth.plainViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUseProgram(depth.id);
    glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(depth.baseMap, 0);
    DrawGroups(opaque, inst, Pass::Depth);
    if (software) glFlush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    surface = nullptr;
  }
  DrawGroups(opaque, inst, Pass::Surface);
  // The sky after the opaque objects, at the far plane, so only what they leave is shaded.
  if (view.clear == ClearMode::Sky) {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(screen.sky);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(screen.skyInvViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3f(screen.skyCamPos, eye.x, eye.y, eye.z);
    const Vec3 top = scene.sky * 1.4f, horizon = scene.sky * 2.2f + scene.ground * 0.3f, bottom = scene.ground;
    glUniform3f(screen.skyTop, top.r, top.g, top.b);
    glUniform3f(screen.skyHorizon, horizon.r, horizon.g, horizon.b);
    glUniform3f(screen.skyBottom, bottom.r, bottom.g, bottom.b);
    glUniform1f(screen.skyExposure, settings.exposure);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  surface = nullptr;  // the sky's program is in use
  DrawGroups(transparent, inst, Pass::Surface);
  DrawParticles(scene, view, viewProj);
  DrawHalos(opaque, transparent, viewProj, target.width, target.height);
  if (filter) {
    // The scene's edges are smoothed before the panels go on, whose letters stay sharp: the
    // picture copied and the edges marked, then only the marked pixels blended.
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.edgesFbo);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    glUseProgram(screen.edgesFound);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, buffer.colorTex);
    glUniform1i(screen.foundPicture, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, buffer.depthTex);
    glUniform1i(screen.foundDepth, 1);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    glUseProgram(screen.edges);
    glUniform1i(screen.edgesPicture, 0);
    glUniform2f(screen.edgesTexel, 1.0f / static_cast<float>(target.width), 1.0f / static_cast<float>(target.height));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LEQUAL);
    stats.drawCalls += 2;
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.filteredFbo);
    // Neither may stay bound while the next view draws into them.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
  }
  if (overlay) {
    stats.drawCalls += overlay(w, viewProj, eye, [this](Texture* t) { return res.TextureOf(t); });
    glEnable(GL_BLEND);  // as the fade expects it
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  if (view.fade && scene.fade && scene.fade->alpha > 0) {
    const Color& f = scene.fade->color;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(screen.fade);
    glUniform4f(screen.fadeColor, f.r, f.g, f.b, std::clamp(scene.fade->alpha * f.a, 0.0f, 1.0f));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, filter ? buffer.filteredFbo : buffer.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  glBlitFramebuffer(0, 0, target.width, target.height, target.x, target.y, target.x + target.width,
                    target.y + target.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);

  peak.drawCalls = std::max(peak.drawCalls, stats.drawCalls);
  peak.shadowDrawCalls = std::max(peak.shadowDrawCalls, stats.shadowDrawCalls);
  peak.depthDrawCalls = std::max(peak.depthDrawCalls, stats.depthDrawCalls);
  peak.triangles = std::max(peak.triangles, stats.triangles);
  peak.visible = std::max(peak.visible, stats.visible);
  peak.culled = std::max(peak.culled, stats.culled);
  peak.instanced = std::max(peak.instanced, stats.instanced);
  peak.staticBatches = std::max(peak.staticBatches, stats.staticBatches);
}

}  // namespace mw
