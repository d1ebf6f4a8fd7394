// The key light's shadow map: depth from above of everything that casts a shadow, over a square
// around the part of the view nearest the eye. What rests is drawn once into a kept map; what
// moves is drawn over a copy of it.
#include <algorithm>
#include <bit>

#include "engine/render/gpu/renderer_impl.h"
#include "engine/render/look.h"

namespace mw {

using namespace gpu;

// Always rebuilds, so callers check the size first. It leaves the new framebuffer bound.
void SceneRenderer::Impl::ShadowMap::Ensure(int size) {
  Release();
  glGenFramebuffers(1, &fbo);
  tex = MakeTexture(GL_DEPTH_COMPONENT24, size, size, GL_LINEAR);
  // With comparison on, a sampler2DShadow read returns how much is lit, not a depth; GL_LEQUAL
  // lights what is no farther than the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
}

void SceneRenderer::Impl::ShadowMap::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (tex) glDeleteTextures(1, &tex);
  fbo = tex = 0;
}

// Splits casters into resting and moving and hashes each set, so that a changed key tells
// DrawShadows to redraw that map.
void SceneRenderer::Impl::SortCasters(Scene& scene, uint64_t& still, uint64_t& moves, bool& anyMoving) {
  ++casterPass;
  still = moves = 1469598103934665603ull;
  anyMoving = false;
  for (DrawItem& it : scene.items) {
    if (!it.renderer->castShadows) continue;
    // A caster met for the first time starts with a full count, so it goes straight into the kept
    // map.
    auto [pos, fresh] = casterSeen.try_emplace(it.renderer, CasterSeen{it.casterState, kStillDraws, casterPass});
    CasterSeen& seen = pos->second;
    seen.pass = casterPass;
    // A change restarts the count, which reaches 1 in this same pass; the caster is still again on
    // the kStillDraws-th pass, counting this one.
    if (seen.state != it.casterState) seen.state = it.casterState, seen.resting = 0;
    if (seen.resting < kStillDraws) ++seen.resting;
    // What a static batch holds is at rest by its own count, and drawn with the kept map.
    it.moving = !it.batched && seen.resting < kStillDraws;
    uint64_t& key = it.moving ? moves : still;
    key = Mix(key, reinterpret_cast<uintptr_t>(it.renderer));
    key = Mix(key, it.casterState);
    anyMoving = anyMoving || it.moving;
  }
  // Forgets casters not met in this pass, so the map does not grow with stale pointers.
  std::erase_if(casterSeen, [this](const auto& e) { return e.second.pass != casterPass; });
  // Only the still key holds the sun's direction, since redrawing the kept map invalidates the
  // moving one anyway.
  for (int i = 0; i < 3; ++i) still = Mix(still, std::bit_cast<uint32_t>(scene.sunDir[i]));
}

// With clear false the depth already in the target stays, and the casters are added to it.
void SceneRenderer::Impl::DrawCasters(const Scene& scene, ShadowMap& into, Casters which, bool clear) {
  const Frustum fr(lightViewProj);
  std::vector<DrawGroup> casters;
  CollectGroups(scene, batches, res, fr.planes, true, -1, shadowCentre, casters, nullptr, nullptr, nullptr, which);
  glBindFramebuffer(GL_FRAMEBUFFER, into.fbo);
  glViewport(0, 0, shadowSize, shadowSize);
  if (clear) glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, so that lit faces do not shadow themselves.
  glPolygonOffset(1.5f, 3);
  glUseProgram(shadow.plain);
  glUniformMatrix4fv(shadow.plainViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUseProgram(shadow.id);
  glUniformMatrix4fv(shadow.viewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUniform1i(shadow.baseMap, 0);
  std::vector<Mat4> inst;
  DrawGroups(casters, inst, Pass::Shadow);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::Impl::DrawShadows(Scene& scene, World& w, const Vec3& centre) {
  uint64_t still = 0, moves = 0;
  bool anyMoving = false;
  SortCasters(scene, still, moves, anyMoving);
  const int size = std::max(256, settings.shadowMapSize);
  // The centre may drift by less than 1 unit before a redraw; the extra 1 in the radius below
  // makes up for it.
  const bool keep = shadowValid && shadowWorld == &w && keptKey == still && shadowSize == size &&
                    glm::length(centre - shadowCentre) < 1.0f;
  if (!keep) {
    if (shadowSize != size) {
      kept.Ensure(size);
      moving.Ensure(size);
      shadowSize = size;
    }
    // A square around the part of the view nearest the eye, in whole texels so edges hold still.
    const float radius = settings.shadowDistance * 0.6f + 1;
    const Vec3 dir = scene.sunDir;
    // An up vector nearly parallel to the light would leave the rotation undefined, so a steep sun
    // uses Z.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = ViewFromPose(Vec3(0), glm::quatLookAtLH(dir, up));
    Vec3 c = Vec3(lightView * Vec4(centre, 1));
    const float texel = 2 * radius / static_cast<float>(size);
    // With a radius of 13 and 1024 texels a texel is about 0.0254, so 1.0 snaps to 39 texels,
    // about 0.990.
    c.x = std::round(c.x / texel) * texel;
    c.y = std::round(c.y / texel) * texel;
    const float depth = 80;
    lightViewProj =
        OrthographicProjection(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - depth, c.z + depth) *
        lightView;
    shadowCentre = centre;
    shadowWorld = &w;
    keptKey = still;
    shadowValid = true;
    // The moving map was copied from the old kept one, so it must be built again even if its key
    // matches.
    movingValid = false;
    DrawCasters(scene, kept, Casters::Still, true);
  }
  if (!anyMoving) {
    shadowTex = kept.tex;
    return;
  }
  shadowTex = moving.tex;
  if (movingValid && movingKey == moves) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, moving.fbo);
  // A depth blit needs equal formats and GL_NEAREST; Ensure gives both maps the same format and
  // size.
  glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  DrawCasters(scene, moving, Casters::Moving, false);
  movingKey = moves;
  movingValid = true;
}

}  // namespace mw
