#pragma once
// The shared kit as content places it: a scratch content folder that sees the kit's templates
// and the asset library, and a scene of instances written by the test. Helpers measure what an
// object draws, from its meshes' own vertices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw::test {

inline std::filesystem::path KitSource() { return std::filesystem::path(MW_SOURCE_DIR) / "content"; }

// Template files of the kit, relative to the content folder.
inline std::vector<std::string> KitFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(KitSource() / "kit"))
    if (e.path().extension() == ".yaml") out.push_back("kit/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Every template name of the kit, in file order.
inline std::vector<std::string> KitTemplates() {
  std::vector<std::string> out;
  for (const std::string& f : KitFiles())
    for (const auto& t : YAML::LoadFile((KitSource() / f).string())["templates"]) out.push_back(t["name"].Scalar());
  return out;
}

class KitScene {
 public:
  KitScene() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("mw-kit-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directory_symlink(KitSource() / "kit", dir_ / "kit");
    std::filesystem::create_directory_symlink(KitSource() / "assets", dir_ / "assets");
  }
  ~KitScene() { std::filesystem::remove_all(dir_); }

  // Loads `roots` (YAML list items) with every kit file in use; false with the errors reported.
  bool Load(World& w, const std::string& roots) {
    std::string uses;
    for (const std::string& f : KitFiles()) uses += (uses.empty() ? "" : ", ") + f;
    std::ofstream(dir_ / "scenes/probe.yaml") << "uses: [" << uses << "]\nroots:\n" << roots;
    auto op = SceneLoader(dir_).Load(w, "probe");
    for (const auto& e : op->errors()) ADD_FAILURE() << e;
    return op->ok();
  }

 private:
  std::filesystem::path dir_;
};

// What an object and everything active below it draws, in world space.
struct Drawn {
  Vec3 min{1e9f}, max{-1e9f};
  int64_t triangles = 0;
  Vec3 size() const { return max - min; }
};

inline void Measure(const Node& n, Drawn& d) {
  if (!n.activeInHierarchy()) return;
  auto* shape = n.GetComponent<Shape>();
  auto* r = n.GetComponent<Renderer>();
  if (shape && r && r->enabled()) {
    std::shared_ptr<const Mesh> mesh = shape->mesh();
    const Mat4& m = n.localToWorld();
    for (const Vec3& p : mesh->positions) {
      const Vec3 q = Vec3(m * Vec4(p, 1));
      d.min = glm::min(d.min, q);
      d.max = glm::max(d.max, q);
    }
    d.triangles += static_cast<int64_t>(mesh->triangleCount());
  }
  for (const Node* c : n.children()) Measure(*c, d);
}

inline Drawn Measure(const Node& n) {
  Drawn d;
  Measure(n, d);
  return d;
}

}  // namespace mw::test
