// Particles as camera-facing quads, one draw per system; smoke sorted farthest first.
#include <algorithm>

#include "engine/render/gpu/renderer_impl.h"
#include "engine/render/look.h"

namespace mw {

using namespace gpu;

// Turns each particle system that the view's layer mask lets through into quads built on the
// processor. The program, uniforms, soft-dot texture and vertex array are bound once; then every
// system refills the same vertex and index buffers, so what is built for one system lasts only
// until its own draw. Only the blend function is set here, so blending itself has to be on
// beforehand. Face culling is left off on return.
void SceneRenderer::Impl::DrawParticles(const Scene& scene, const View& view, const Mat4& viewProj) {
  if (scene.particles.empty()) return;
  struct PVertex {
    Vec3 p;
    Vec2 uv;
    Vec4 c;
  };
  // The columns of the inverse view matrix are the camera's right, up and position in world space,
  // so quads built along the first two face the view.
  const Mat4 eyeToWorld = glm::inverse(view.view);
  const Vec3 right(eyeToWorld[0]), up(eyeToWorld[1]), eye(eyeToWorld[3]);
  glUseProgram(screen.particles);
  glUniformMatrix4fv(screen.partViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(screen.partMap, 0);
  glUniform1f(screen.partExposure, settings.exposure);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, res.TextureFor(nullptr, Resources::Fallback::SoftDot));
  glBindVertexArray(particleVao);
  glDisable(GL_CULL_FACE);
  std::vector<PVertex> verts;
  std::vector<uint32_t> order;
  for (Particles* ps : scene.particles) {
    if (Masked(view.layers, ps->node().layer())) continue;
    const auto& parts = ps->particles();
    if (parts.empty()) continue;
    order.resize(parts.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Additive systems keep their stored order, since a sum comes out the same in any order.
    if (!ps->additive)  // smoke covers what is behind it: farthest first
      std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return glm::length(parts[a].position - eye) > glm::length(parts[b].position - eye);
      });
    verts.clear();
    for (uint32_t i : order) {
      const Particle& pt = parts[i];
      const Color c = ps->ColorOf(pt);
      const Vec4 col(Linear(c), std::clamp(c.a, 0.0f, 1.0f));
      const float h = ps->SizeOf(pt) * 0.5f;
      const Vec3 r = right * h, u = up * h;
      // Corners run counter-clockwise from the bottom left as the camera sees them; a size of 0.4
      // reaches 0.2 each way from the centre.
      verts.push_back({pt.position - r - u, {0, 0}, col});
      verts.push_back({pt.position + r - u, {1, 0}, col});
      verts.push_back({pt.position + r + u, {1, 1}, col});
      verts.push_back({pt.position - r + u, {0, 1}, col});
    }
    const size_t quads = verts.size() / 4;
    std::vector<uint32_t> idx;
    idx.reserve(quads * 6);
    // Both triangles share the diagonal from the first corner to the third: quad 1 gives 4, 5, 6
    // and 4, 6, 7.
    for (uint32_t q = 0; q < quads; ++q)
      idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(PVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(PVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(PVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(PVertex), reinterpret_cast<void*>(20));
    if (ps->additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(quads * 2);
  }
  // The last system may have been additive, so the ordinary alpha blend is put back for whatever
  // draws next.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
}

}  // namespace mw
