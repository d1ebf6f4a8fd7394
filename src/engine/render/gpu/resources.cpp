/*
 * Creates GPU buffers, textures and framebuffers on first request and hands the cached ones back
 * afterwards. Meshes, deformed meshes and camera targets are keyed by address, with a shared
 * pointer or a life token beside them to tell when an entry is stale; textures are keyed by
 * strings that describe their content. Collect drops mesh, deformed and target entries whose
 * owners are gone, so references to them hold only until then. Everything here, the destructor
 * included, needs the GL context current.
 */
#include "engine/render/gpu/resources.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <stb_image.h>

#include "engine/render/gpu/shaders.h"
#include "engine/render/pattern.h"

namespace mw::gpu {

namespace {
// Tightly packed at 32 bytes: position at 0, normal at 12, uv at 24. The attribute pointers in
// GpuMesh::Upload spell out these offsets, so both must change together.
struct Vertex {
  Vec3 p, n;
  Vec2 uv;
};

// The vertex count comes from the mesh, not from the arrays passed in, so `pos`, `nor` and the
// mesh's uvs must each hold at least that many entries.
void Interleave(const Mesh& m, const std::vector<Vec3>& pos, const std::vector<Vec3>& nor, std::vector<Vertex>& out) {
  out.resize(m.vertexCount());
  for (size_t i = 0; i < out.size(); ++i) out[i] = {pos[i], nor[i], m.uvs[i]};
}
}  // namespace

// Can be called again on the same object: the GL names are made once and later calls only replace
// the contents.
void GpuMesh::Upload(const Mesh& m, bool dynamic) {
  if (!vao) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  std::vector<Vertex> v;
  Interleave(m, m.positions, m.normals, v);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
  // A model matrix takes four consecutive attributes, one per column. The divisor of 1 advances
  // them once per instance instead of once per vertex; their pointers are not set here, because
  // the instance buffer is bound at draw time.
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(kModel + i);
    glVertexAttribDivisor(kModel + i, 1);
  }
  // The vertex array records the index buffer binding, so this must happen while `vao` is bound,
  // and `vao` is unbound before anything else can replace it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  indexCount = static_cast<GLsizei>(m.indices.size());
  vertexCount = m.vertexCount();
  // Starts from an inverted range so that the first uv sets both ends; a mesh without uvs gets the
  // unit square instead of that inverted range.
  uvMin = Vec2(1e30f), uvMax = Vec2(-1e30f);
  for (const Vec2& t : m.uvs) uvMin = glm::min(uvMin, t), uvMax = glm::max(uvMax, t);
  if (m.uvs.empty()) uvMin = Vec2(0), uvMax = Vec2(1);
}

// Replaces only the vertex data, so `m` must be the mesh last uploaded: its indices stay in use
// and its uvs are written again. The array buffer binding is not part of the vertex array, so none
// needs binding here.
void GpuMesh::UpdatePositions(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals, const Mesh& m) {
  std::vector<Vertex> v;
  Interleave(m, positions, normals, v);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_DYNAMIC_DRAW);
}

void GpuMesh::Release() {
  if (!vao) return;
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  // Zeroed names make a second Release do nothing and let a later Upload start afresh.
  vao = vbo = ibo = 0;
}

GLuint MakeTexture(GLenum format, int w, int h, GLint filtering) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Storage is immutable, so a new size needs a new texture. There is a single level, so
  // `filtering` has to be a mode without mipmaps.
  glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filtering);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtering);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Leaves framebuffer 0 bound and the clear colour black, so a caller in the middle of drawing must
// bind its own framebuffer again.
void GpuTarget::Make(int w, int h) {
  Release();
  width = w;
  height = h;
  tex = MakeTexture(GL_RGBA8, w, h, GL_LINEAR);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  // Black until its camera first draws.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GpuTarget::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (tex) glDeleteTextures(1, &tex);
  fbo = tex = 0;
}

// Does nothing while size, samples and mode match the last call; any difference rebuilds every
// attachment. Framebuffer 0 is bound after a rebuild but not after an early return, so callers
// must bind what they need.
void ViewBuffer::Ensure(int w, int h, int s, bool filter) {
  // Textures here are single-sampled. Clearing the count before the comparison keeps a filtered
  // request for 4 samples from rebuilding the buffer on every call.
  if (filter) s = 0;
  if (fbo && w == width && h == height && s == samples && filter == filtered) return;
  Release();
  width = w, height = h, samples = s, filtered = filter;
  glGenFramebuffers(1, &fbo);
  // The filter reads colour between pixels, to blend two at once; depth is read pixel by pixel.
  auto texture = [&](GLenum format, GLint filtering) { return MakeTexture(format, w, h, filtering); };
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (filter) {
    colorTex = texture(GL_RGBA8, GL_LINEAR);
    filteredTex = texture(GL_RGBA8, GL_LINEAR);
    // With a stencil, which marks what glows so that its halo goes round it.
    depthTex = texture(GL_DEPTH24_STENCIL8, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
    glGenFramebuffers(1, &filteredFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, filteredFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, filteredTex, 0);
    // Sharing the depth texture lets what is drawn after the filter still be tested against the
    // scene's depth and stencil.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
    glGenRenderbuffers(1, &edgesMark);
    glBindRenderbuffer(GL_RENDERBUFFER, edgesMark);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    // Writes the same filtered colour as `filteredFbo` but tests against its own depth, so marking
    // pixels leaves the scene's depth untouched.
    glGenFramebuffers(1, &edgesFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, edgesFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, filteredTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, edgesMark);
  } else {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, w, h);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ViewBuffer::Release() {
  for (GLuint f : {fbo, filteredFbo, edgesFbo})
    if (f) glDeleteFramebuffers(1, &f);
  for (GLuint r : {color, depth, edgesMark})
    if (r) glDeleteRenderbuffers(1, &r);
  for (GLuint t : {colorTex, depthTex, filteredTex})
    if (t) glDeleteTextures(1, &t);
  // Ensure takes a zero `fbo` as nothing built, so the names must be cleared along with the
  // objects.
  fbo = color = depth = colorTex = depthTex = filteredFbo = filteredTex = edgesFbo = edgesMark = 0;
}

Resources::~Resources() {
  for (auto& [k, e] : meshes_) e.gpu.Release();
  for (auto& [k, d] : deformed_) d.gpu.Release();
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
  for (auto& [k, t] : targets_) t.gpu.Release();
}

// The entry holds the mesh as well as its buffers, so the address used as key cannot be reused by
// another mesh while the entry exists.
GpuMesh& Resources::MeshFor(const std::shared_ptr<const Mesh>& m) {
  auto [it, fresh] = meshes_.try_emplace(m.get());
  if (fresh) {
    it->second.hold = m;
    it->second.gpu.Upload(*m);
  }
  return it->second.gpu;
}

GpuMesh& Resources::DeformedFor(const void* owner, const Token& alive, const std::shared_ptr<const Mesh>& base,
                                uint64_t version, const std::function<std::vector<Vec3>()>& positions) {
  Deformed& d = deformed_[owner];
  // A new owner or a different base needs fresh indices and uvs, not just positions. The version
  // is then set to its sentinel so that the block below runs and replaces the undeformed
  // positions.
  if (d.base != base || !d.gpu.vao) {
    d.alive = alive;
    d.base = base;
    d.version = ~0ull;
    d.gpu.Upload(*base, true);
  }
  // `positions` is called only when the version differs, so an owner holding its pose costs a
  // lookup. Normals are computed again from the moved vertices, since the base's no longer fit.
  if (d.version != version) {
    const std::vector<Vec3> moved = positions();
    std::vector<Vec3> normals;
    Mesh::ComputeNormals(moved, base->indices, normals);
    d.gpu.UpdatePositions(moved, normals, *base);
    d.version = version;
  }
  return d.gpu;
}

GLuint Resources::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  GLuint t;
  const uint8_t px[4] = {r, g, b, a};
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The default minifying filter expects mipmaps; without this the one-level texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return t;
}

namespace {
GLuint Upload(const Image& img) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Texels are stored as sRGB, so sampling returns linear colour; alpha is not converted.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}
}  // namespace

// A hit returns at once without looking at the other arguments, so `key` must cover everything
// that affects the picture. An unknown name is warned about once per key, as the result is cached
// too.
GLuint Resources::Pattern(const std::string& key, std::string_view name, const NamedValues<float>& params,
                          const NamedValues<Color>& colors, int size) {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  if (!IsPattern(name)) spdlog::warn("no texture pattern named '{}'", name);
  return textures_[key] = Upload(GeneratePattern(name, params, colors, size));
}

GLuint Resources::File(const std::string& path) {
  const std::string key = "file:" + path;
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  int w = 0, h = 0, n = 0;
  // GL takes the first row as the bottom of the picture, while image files usually start at the
  // top. The flag applies to this thread only.
  stbi_set_flip_vertically_on_load_thread(1);
  unsigned char* px = stbi_load((root_.empty() ? path : root_ + "/" + path).c_str(), &w, &h, &n, 4);
  if (!px) {
    spdlog::warn("texture file '{}' cannot be read: {}", path, stbi_failure_reason());
    return textures_[key] = Pattern("missing", "missing", {}, {}, 16);
  }
  // Four channels were asked for whatever the file holds, hence the 4. Widening `w` first makes
  // the whole product a size_t.
  Image img{w, h, std::vector<uint8_t>(px, px + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(px);
  return textures_[key] = Upload(img);
}

GLuint Resources::TextureOf(Texture* t) {
  if (auto* rt = dynamic_cast<CameraTexture*>(t)) {
    // Sampling a texture while it is the render target is undefined in GL, so a camera that sees
    // its own picture gets opaque black there.
    if (rt == drawing_) {
      if (!black_) black_ = Solid(0, 0, 0, 255);
      return black_;
    }
    return TargetFor(*rt).tex;
  }
  if (!t->file.empty()) return File(t->file);
  // The address and every value go into the key, so changing a parameter or colour produces a new
  // texture at the next lookup.
  std::string key = fmt::format("asset:{}:{}:{}", static_cast<const void*>(t), t->pattern, t->size);
  for (auto& [n, v] : t->params.items) key += fmt::format(":{}={}", n, v);
  for (auto& [n, c] : t->colors.items) key += fmt::format(":{}={},{},{},{}", n, c.r, c.g, c.b, c.a);
  return Pattern(key, t->pattern, t->params, t->colors, t->size);
}

// Tries the live texture asset first, then the named pattern, then the fallback; a null binding
// goes straight to the fallback.
GLuint Resources::TextureFor(const TextureBinding* b, Fallback fallback) {
  if (b) {
    if (Texture* t = b->texture.tryGet()) return TextureOf(t);
    if (!b->pattern.empty()) return Pattern("pattern:" + b->pattern, b->pattern, {}, {}, 256);
  }
  switch (fallback) {
    case Fallback::Dust:
      return Pattern("pattern:cement-dust", "cement-dust", {}, {}, 256);
    case Fallback::SoftDot:
      return Pattern("pattern:soft-dot", "soft-dot", {}, {}, 64);
    case Fallback::White:
      break;
  }
  if (!white_) white_ = Solid(255, 255, 255, 255);
  return white_;
}

GpuTarget& Resources::TargetFor(CameraTexture& rt) {
  TargetEntry& e = targets_[&rt];
  const int w = std::max(1, rt.width), h = std::max(1, rt.height);
  // Comparing tokens catches a new camera texture allocated at the address of a destroyed one,
  // which would otherwise show the old picture.
  if (!e.gpu.tex || e.gpu.width != w || e.gpu.height != h || e.alive != rt.token()) {
    e.alive = rt.token();
    e.gpu.Make(w, h);
  }
  return e.gpu;
}

void Resources::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // A count of 1 means only this cache still holds the mesh. Deformed entries hold their base
    // too, so a base released further down leaves `meshes_` at the next Collect at the earliest.
    if (it->second.hold.use_count() > 1) {
      ++it;
      continue;
    }
    it->second.gpu.Release();
    it = meshes_.erase(it);
  }
  for (auto it = deformed_.begin(); it != deformed_.end();) {
    if (it->second.alive && it->second.alive->alive) {
      ++it;
      continue;
    }
    it->second.gpu.Release();
    it = deformed_.erase(it);
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.alive && it->second.alive->alive) {
      ++it;
      continue;
    }
    it->second.gpu.Release();
    it = targets_.erase(it);
  }
}

}  // namespace mw::gpu
