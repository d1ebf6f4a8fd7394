#pragma once
// What the drawing side keeps on the GPU: meshes by their state's address, textures by
// pattern or asset, the targets of cameras into textures, and the view's multisampled buffer.
#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"

namespace mw::gpu {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  size_t vertexCount = 0;
  Vec2 uvMin{0}, uvMax{1};  // a dirt patch fades out towards these edges
  // Uploads positions, normals and uvs; `dynamic` for positions that change (blend shapes).
  void Upload(const Mesh& m, bool dynamic = false);
  void UpdatePositions(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals, const Mesh& m);
  void Release();
};

// A colour texture with a framebuffer, for cameras that draw into textures.
// A texture of `w` by `h` in `format`, its edges clamped, sampled with `filtering`; left bound.
GLuint MakeTexture(GLenum format, int w, int h, GLint filtering);

struct GpuTarget {
  GLuint tex = 0, fbo = 0;
  int width = 0, height = 0;
  void Make(int w, int h);
  void Release();
};

// The buffer a view is drawn into before it is resolved into its target. One that is filtered
// draws into textures (colour and depth, both read by the filter) and has a second colour
// texture, over the same depth, that the filter writes and the panels are drawn onto.
struct ViewBuffer {
  GLuint fbo = 0, color = 0, depth = 0;
  GLuint colorTex = 0, depthTex = 0, filteredFbo = 0, filteredTex = 0;
  // The filtered picture again, over a depth that marks the pixels the edge filter blends.
  GLuint edgesFbo = 0, edgesMark = 0;
  int width = 0, height = 0, samples = 0;
  bool filtered = false;
  void Ensure(int w, int h, int s, bool filter = false);
  void Release();
};

class Resources {
 public:
  ~Resources();
  void SetContentRoot(std::string folder) { root_ = std::move(folder); }
  // A mesh's buffers, uploaded on first use; kept while someone holds the mesh.
  GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& m);
  // Buffers for a mesh whose positions move, one per owner.
  GpuMesh& DeformedFor(const void* owner, const Token& alive, const std::shared_ptr<const Mesh>& base, uint64_t version,
                       const std::function<std::vector<Vec3>()>& positions);
  enum class Fallback { White, Dust, SoftDot };
  GLuint TextureFor(const TextureBinding* binding, Fallback fallback);
  GLuint TextureOf(Texture* t);
  GpuTarget& TargetFor(CameraTexture& rt);
  // A render texture being drawn shows black to whatever samples it meanwhile.
  void SetDrawing(const CameraTexture* rt) { drawing_ = rt; }
  // Drops what nobody holds any more; call once a frame.
  void Collect();

 private:
  GLuint Pattern(const std::string& key, std::string_view name, const NamedValues<float>& params,
                 const NamedValues<Color>& colors, int size);
  GLuint File(const std::string& path);
  GLuint Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  struct MeshEntry {
    std::shared_ptr<const Mesh> hold;
    GpuMesh gpu;
  };
  struct Deformed {
    Token alive;
    std::shared_ptr<const Mesh> base;
    uint64_t version = ~0ull;
    GpuMesh gpu;
  };
  struct TargetEntry {
    Token alive;
    GpuTarget gpu;
  };
  std::string root_;
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const void*, Deformed> deformed_;
  std::unordered_map<std::string, GLuint> textures_;
  std::unordered_map<const CameraTexture*, TargetEntry> targets_;
  GLuint white_ = 0, black_ = 0;
  const CameraTexture* drawing_ = nullptr;
};

}  // namespace mw::gpu
