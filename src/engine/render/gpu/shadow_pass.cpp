// The key light's shadow map: depth from above of everything that casts a shadow, over a square
// around the part of the view nearest the eye.
#include "engine/render/gpu/renderer_impl.h"
#include "engine/render/look.h"

namespace mw {

using namespace gpu;

void SceneRenderer::Impl::DrawShadows(const Scene& scene, const Vec3& centre) {
  const int size = std::max(256, settings.shadowMapSize);
  if (shadowSize != size) {
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, size, size);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    shadowSize = size;
  }
  // A square around the part of the view nearest the eye, in whole texels so edges hold still.
  const float radius = settings.shadowDistance * 0.6f + 1;
  const Vec3 dir = scene.sunDir;
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = ViewFromPose(Vec3(0), glm::quatLookAtLH(dir, up));
  Vec3 c = Vec3(lightView * Vec4(centre, 1));
  const float texel = 2 * radius / static_cast<float>(size);
  c.x = std::round(c.x / texel) * texel;
  c.y = std::round(c.y / texel) * texel;
  const float depth = 80;
  lightViewProj =
      OrthographicProjection(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - depth, c.z + depth) *
      lightView;
  const Frustum fr(lightViewProj);
  std::vector<DrawGroup> casters;
  CollectGroups(scene, batches, res, fr.planes, true, -1, centre, casters);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3);
  glUseProgram(shadow.plain);
  glUniformMatrix4fv(shadow.plainViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUseProgram(shadow.id);
  glUniformMatrix4fv(shadow.viewProj, 1, GL_FALSE, &lightViewProj[0][0]);
  glUniform1i(shadow.baseMap, 0);
  std::vector<Mat4> inst;
  DrawGroups(casters, inst, true);
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowValid = true;
}

}  // namespace mw
