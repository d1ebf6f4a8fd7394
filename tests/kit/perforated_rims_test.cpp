// A perforated plate shows its holes as notches wherever they reach its edge. Its field of holes
// lies inset within a solid border of the same outline, wider than the inset, so the rim is whole:
// the kit's tray and Vesk panels, the ghosts copied from them and the machine guards alike.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

std::filesystem::path Content() { return std::filesystem::path(MW_SOURCE_DIR) / "content"; }

bool Perforated(const Material& m) {
  if (m.GetFloat("_Cutoff") <= 0) return false;
  for (const char* map : {"_Albedo", "_MainTex"})
    if (const TextureBinding* t = m.FindTexture(map))
      return (t->texture.valid() ? t->texture->pattern : t->pattern) == "perforated";
  return false;
}

// Whether `border` is the solid band round `field`: the same outline, wider than the field's inset.
bool Borders(const ShapeParams& border, const ShapeParams& field) {
  if (border.kind != field.kind || border.border <= field.inset) return false;
  if (field.kind == ShapeKind::Extrude) return border.profile == field.profile;
  return border.radius == field.radius && border.innerRadius == field.innerRadius && border.arc == field.arc;
}

// The perforated plates below `root` whose holes run out to their edges, by their paths.
std::vector<std::string> OpenRims(const Node& root) {
  std::vector<std::string> out;
  for (Renderer* r : root.GetComponentsInChildren<Renderer>(true)) {
    const Node& at = r->node();
    const Material* m = r->sharedMaterial();
    const Shape* s = at.GetComponent<Shape>();
    if (!m || !s || !Perforated(*m)) continue;
    const ShapeParams field = s->params();
    switch (field.kind) {
      case ShapeKind::Box: {
        Vec3 d = glm::abs(field.size);
        std::sort(&d.x, &d.x + 3);
        if (d.x > 0.1f * d.y) continue;  // a box guard round a pulley, not a plate
        [[fallthrough]];
      }
      case ShapeKind::Plane:
      case ShapeKind::Quad:
        out.push_back(at.path() + ": a flat plate holed to its edges");
        continue;
      case ShapeKind::Extrude:
        break;
      case ShapeKind::Tube:
        if (field.height < field.radius - field.innerRadius) break;  // a ring plate
        continue;
      default:
        continue;  // a curved wall (a basket) is not a plate
    }
    bool bordered = false;
    std::vector<Node*> near = at.children();
    if (Node* p = at.parent())
      for (Node* c : p->children()) near.push_back(c);
    for (const Node* n : near)
      if (const Shape* b = n->GetComponent<Shape>(); b && n != &at && Borders(b->params(), field)) bordered = true;
    if (field.inset <= 0 || !bordered) out.push_back(at.path() + ": its holes are not inset within a border");
  }
  return out;
}

// Every template of the kit and of the sims, placed alone, and every scene.
TEST(PerforatedRims, EveryPerforatedPlateOfTheKitTheSimsAndTheScenesHasAWholeRim) {
  Log::SetDefaultEcho(false);
  const SceneLoader loader(Content());
  int made = 0;
  for (const char* dir : {"kit", "templates"})
    for (const auto& e : std::filesystem::directory_iterator(Content() / dir)) {
      if (e.path().extension() != ".yaml") continue;
      const std::string file = std::string(dir) + "/" + e.path().filename().string();
      for (const auto& t : YAML::LoadFile(e.path().string())["templates"]) {
        World world;
        World::Scope scope(world);
        loader.LoadAssets(world);
        const Ref<Node> root = loader.MakeTemplate(world, file, t["name"].Scalar());
        if (!root.valid()) continue;  // made only with parameters of its own
        ++made;
        for (const std::string& p : OpenRims(*root)) ADD_FAILURE() << file << ": " << p;
      }
    }
  EXPECT_GT(made, 200);
  for (const auto& e : std::filesystem::directory_iterator(Content() / "scenes")) {
    World world;
    World::Scope scope(world);
    LoadOptions options;
    options.awaken = false;
    const std::string file = "scenes/" + e.path().filename().string();
    // Held while its errors are read: a range over what the temporary owns would outlive it.
    const auto loaded = loader.Load(world, file, options);
    for (const std::string& err : loaded->errors()) ADD_FAILURE() << file << ": " << err;
    for (Node* root : world.roots())
      for (const std::string& p : OpenRims(*root)) ADD_FAILURE() << file << ": " << p;
  }
}

}  // namespace
}  // namespace mw
