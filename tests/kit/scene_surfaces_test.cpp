// No two opaque objects put a face on the same plane facing the same way: where they overlap,
// the depth test picks either surface pixel by pixel and the pair shows as a ragged band,
// whatever the depth buffer's precision.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/scripted_hands.h"
#include "session/main_menu_manager.h"

namespace mw {
namespace {

struct Face {
  Vec3 p[3];
  Vec3 n;
  float d;  // the plane's distance from the origin along n
  Vec3 min, max;
};

struct Solid {
  const Node* node;
  const Material* material;
  std::vector<Face> faces;
  Vec3 min{1e9f}, max{-1e9f};
};

std::string PathOf(const Node& n) { return n.parent() ? PathOf(*n.parent()) + "/" + n.name() : n.name(); }

// The opaque faces an object shows, in world space; empty for what is see-through or not drawn.
Solid SolidOf(const Node& node) {
  auto* shape = node.GetComponent<Shape>();
  auto* r = node.GetComponent<Renderer>();
  Solid s{&node, r ? r->sharedMaterial() : nullptr, {}};
  if (!shape || !r || !r->enabled()) return s;
  if (s.material && LookOf(*s.material).transparent) return s;
  const std::shared_ptr<const Mesh> mesh = shape->mesh();
  const Mat4& world = node.localToWorld();
  const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    Face f;
    for (int k = 0; k < 3; ++k) f.p[k] = Vec3(world * Vec4(mesh->positions[mesh->indices[i + k]], 1));
    const Vec3 c = glm::cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
    if (glm::length(c) < 1e-10f) continue;
    f.n = glm::normalize(mirrored ? -c : c);
    f.d = glm::dot(f.n, f.p[0]);
    f.min = glm::min(glm::min(f.p[0], f.p[1]), f.p[2]);
    f.max = glm::max(glm::max(f.p[0], f.p[1]), f.p[2]);
    s.min = glm::min(s.min, f.min);
    s.max = glm::max(s.max, f.max);
    s.faces.push_back(f);
  }
  return s;
}

bool Touch(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax, float slack) {
  return glm::all(glm::lessThanEqual(amin, bmax + slack)) && glm::all(glm::lessThanEqual(bmin, amax + slack));
}

// Polygons in a face's plane, in coordinates of `a`.
struct PlaneFrame {
  Vec3 o, u, v;
  explicit PlaneFrame(const Face& a) : o(a.p[0]), u(glm::normalize(a.p[1] - a.p[0])), v(glm::cross(a.n, u)) {}
  Vec2 operator()(const Vec3& p) const { return {glm::dot(p - o, u), glm::dot(p - o, v)}; }
};

float Cross2(Vec2 p, Vec2 q) { return p.x * q.y - p.y * q.x; }

// What of a convex polygon lies inside a triangle of the same plane.
std::vector<Vec2> Clip(std::vector<Vec2> poly, const Face& t, const PlaneFrame& frame) {
  const Vec2 c[3] = {frame(t.p[0]), frame(t.p[1]), frame(t.p[2])};
  const float turn = Cross2(c[1] - c[0], c[2] - c[0]) > 0 ? 1.0f : -1.0f;
  for (int e = 0; e < 3 && !poly.empty(); ++e) {
    const Vec2 s = c[e], d = c[(e + 1) % 3] - s;
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const float dp = turn * Cross2(d, p - s), dq = turn * Cross2(d, q - s);
      if (dp >= 0) out.push_back(p);
      if ((dp >= 0) != (dq >= 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    poly = std::move(out);
  }
  return poly;
}

float Area(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) a += Cross2(poly[i], poly[(i + 1) % poly.size()]);
  return std::abs(a) * 0.5f;
}

// Both faces on one plane: near-parallel, and every corner of `b` on `a`'s plane. Corners, not the
// planes' distances from the origin: far from it, a slight tilt between two faces a few
// millimetres apart can bring those distances together.
bool Coplanar(const Face& a, const Face& b, float facing) {
  constexpr float kPlane = 2e-4f;
  if (glm::dot(a.n, b.n) * facing <= 0.99999f || !Touch(a.min, a.max, b.min, b.max, kPlane)) return false;
  for (const Vec3& q : b.p)
    if (std::abs(glm::dot(a.n, q) - a.d) >= kPlane) return false;
  return true;
}

// The area where a face of `a` lies on a face of `b` facing the same way, less what a third
// object's face, turned towards them, covers: a pair pressed against something is not seen.
float SeenOverlap(const Face& fa, const Face& fb, const Solid& a, const Solid& b, const std::vector<Solid>& solids) {
  const PlaneFrame frame(fa);
  const std::vector<Vec2> shared = Clip({frame(fa.p[0]), frame(fa.p[1]), frame(fa.p[2])}, fb, frame);
  float area = Area(shared);
  if (area < 1e-6f) return 0;
  for (const Solid& c : solids) {
    if (&c == &a || &c == &b || !Touch(fa.min, fa.max, c.min, c.max, 1e-3f)) continue;
    for (const Face& fc : c.faces)
      if (Coplanar(fa, fc, -1)) area -= Area(Clip(shared, fc, frame));
  }
  return std::max(area, 0.0f);
}

// The area of `a`'s faces that lie on `b`'s, facing the same way, where they can be seen.
float Coincident(const Solid& a, const Solid& b, const std::vector<Solid>& solids) {
  float total = 0;
  for (const Face& fa : a.faces) {
    if (!Touch(fa.min, fa.max, b.min, b.max, 1e-3f)) continue;
    for (const Face& fb : b.faces)
      if (Coplanar(fa, fb, 1)) total += SeenOverlap(fa, fb, a, b, solids);
  }
  return total > 1e-5f ? total : 0;
}

// Every pair of objects below `root` (anywhere in the world when null) that put a face on one
// another's, as "A and B: area".
std::vector<std::string> CoincidentPairs(World& world, const Node* root) {
  std::vector<Solid> solids;
  for (Renderer* r : world.FindObjectsOfType<Renderer>())
    for (const Node* n = &r->node(); n; n = n->parent())
      if (!root || n == root) {
        Solid s = SolidOf(r->node());
        if (!s.faces.empty()) solids.push_back(std::move(s));
        break;
      }
  std::vector<std::string> out;
  for (size_t i = 0; i < solids.size(); ++i)
    for (size_t j = i + 1; j < solids.size(); ++j) {
      const Solid &a = solids[i], &b = solids[j];
      // One material over itself looks the same whichever wins.
      if (a.material == b.material || !Touch(a.min, a.max, b.min, b.max, 1e-3f)) continue;
      if (const float area = Coincident(a, b, solids); area > 0)
        out.push_back(PathOf(*a.node) + " and " + PathOf(*b.node) + ": " + std::to_string(area * 1e4f) + " cm²");
    }
  return out;
}

std::filesystem::path Content() { return std::filesystem::path(MW_SOURCE_DIR) / "content"; }

// What ships: every scene as it loads, and every template of the kit placed on its own.
struct Shipped {
  const char* file;
};
const Shipped kShipped[] = {
    {"scenes/avatars.yaml"},
    {"scenes/conveyor-maintenance.yaml"},
    {"scenes/conveyor-walkway.yaml"},
    {"scenes/energy-isolation.yaml"},
    {"scenes/example.yaml"},
    {"scenes/kit-people.yaml"},
    {"scenes/kit-showcase.yaml"},
    {"scenes/legacy-tours.yaml"},
    {"scenes/menu-panels.yaml"},
    {"scenes/menu.yaml"},
    {"scenes/packing-plant.yaml"},
    {"scenes/panel-showcase.yaml"},
    {"scenes/reactor.yaml"},
    {"scenes/room-test.yaml"},
    {"scenes/sample-yard.yaml"},
    {"scenes/truck-loading.yaml"},
    {"scenes/workshop.yaml"},
    {"kit/conveyor.yaml"},
    {"kit/inlet_device.yaml"},
    {"kit/lockout.yaml"},
    {"kit/manway_insert.yaml"},
    {"kit/person.yaml"},
    {"kit/ppe.yaml"},
    {"kit/quench_tray.yaml"},
    {"kit/reactor.yaml"},
    {"kit/site.yaml"},
    {"kit/standard_grid.yaml"},
    {"kit/tools.yaml"},
    {"kit/truck.yaml"},
    {"kit/vesk_tray.yaml"},
    {"kit/video.yaml"},
};

// Templates that are made only with parameters of their own (a screen needs its film); the
// scenes that place them check them.
bool MadeOnlyWithParams(const std::string& name) { return name == "VideoScreen"; }

// The pairs a shipped file shows: a scene's over everything it builds, a template file's over
// each template placed alone (its own parts, as any scene gets them).
std::vector<std::string> ShippedPairs(const std::string& file) {
  std::vector<std::string> out;
  const SceneLoader loader(Content());
  if (file.starts_with("scenes/")) {
    World world;
    World::Scope scope(world);
    LoadOptions options;
    options.awaken = false;
    const auto op = loader.Load(world, file, options);
    for (const std::string& e : op->errors()) out.push_back("load: " + e);
    for (std::string& p : CoincidentPairs(world, nullptr)) out.push_back(std::move(p));
    return out;
  }
  for (const auto& t : YAML::LoadFile((Content() / file).string())["templates"]) {
    const std::string name = t["name"].Scalar();
    if (MadeOnlyWithParams(name)) continue;
    World world;
    World::Scope scope(world);
    for (const std::string& e : loader.LoadAssets(world)) out.push_back("assets: " + e);
    const Ref<Node> root = loader.MakeTemplate(world, file, name);
    if (!root.valid()) {
      out.push_back(name + ": not made");
      continue;
    }
    for (const std::string& p : CoincidentPairs(world, root.tryGet())) out.push_back(name + ": " + p);
  }
  return out;
}

TEST(SceneSurfaces, NoShippedSceneOrKitTemplatePutsTwoSurfacesOnOnePlane) {
  Log::SetDefaultEcho(false);
  for (const Shipped& s : kShipped) {
    SCOPED_TRACE(s.file);
    for (const std::string& p : ShippedPairs(s.file)) ADD_FAILURE() << p;
  }
}

// The list above names every scene and kit file there is, so a new one is checked too.
TEST(SceneSurfaces, TheShippedListNamesEveryFile) {
  std::vector<std::string> listed, present;
  for (const Shipped& s : kShipped) listed.push_back(s.file);
  for (const char* dir : {"scenes", "kit"})
    for (const auto& e : std::filesystem::directory_iterator(Content() / dir))
      if (e.path().extension() == ".yaml") present.push_back(std::string(dir) + "/" + e.path().filename().string());
  std::sort(listed.begin(), listed.end());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(listed, present);
}

// One entry of the menu's list, started as the menu starts it on one's own: the menu's scene,
// the sim's scene loaded from it and the sim's template made there, with the stages its module
// index shows and what its first steps show and hide. The shipped list, and the example, which
// only the scripted trainee starts, at its end.
struct StartedSim {
  bool listed = false;  // the list has an entry `index`
  bool built = false;   // and this build has its sim
  std::string name;
  std::vector<std::string> pairs;  // or what went wrong
};
StartedSim Start(size_t index) {
  StartedSim s;
  test::ScriptedHands h;
  const auto load = SceneLoader(Content()).Load(h.w, "menu");
  for (const std::string& e : load->errors()) s.pairs.push_back("menu: " + e);
  MainMenuManager* menu = MainMenuManager::Instance();
  if (!menu) {
    s.pairs.push_back("no menu");
    return s;
  }
  menu->simNames.push_back("Example assembly");
  menu->sceneNames.push_back("example");
  menu->prefabs.push_back({"templates/example_sim.yaml", "ExampleAssembly"});
  menu->prefabList.push_back({"Example assembly", "example", menu->prefabs.back()});
  s.listed = index < menu->prefabs.size();
  s.built = menu->IsSimAvailable(static_cast<int32_t>(index));
  if (!s.built) return s;
  s.name = menu->prefabs[index].name;
  h.Frames(2);
  menu->OnSceneSelected(static_cast<int32_t>(index));
  // The scene is read on a worker thread.
  for (int i = 0; i < 30000 && !menu->activeSim.valid(); ++i) {
    h.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!menu->activeSim.valid()) {
    s.pairs.push_back("not started");
    return s;
  }
  // As it is made, and once its first steps have hidden and shown what they do.
  std::set<std::string> found;
  for (std::string& p : CoincidentPairs(h.w, nullptr)) found.insert(std::move(p));
  h.Seconds(2);
  for (std::string& p : CoincidentPairs(h.w, nullptr)) found.insert(std::move(p));
  s.pairs.insert(s.pairs.end(), found.begin(), found.end());
  return s;
}

TEST(SceneSurfaces, NoSimAsTheMenuStartsItPutsTwoSurfacesOnOnePlane) {
  Log::SetDefaultEcho(false);
  size_t started = 0;
  for (size_t i = 0;; ++i) {
    const StartedSim s = Start(i);
    if (!s.listed) break;
    SCOPED_TRACE(s.name.empty() ? "entry " + std::to_string(i) : s.name);
    started += s.built;
    for (const std::string& p : s.pairs) ADD_FAILURE() << p;
  }
  // The shipped list's twenty-two sims and the example: none is passed over.
  EXPECT_GE(started, 23u);
}

// The vessel stands round every reactor module, and the inlet nozzle and its device are looked
// at from a step away: flanges sit on their shells and necks, and plates in their baskets,
// without doubling a wall.
TEST(SceneSurfaces, TheReactorsShellsAndFlangesDoNotLieOnOneAnother) {
  Log::SetDefaultEcho(false);
  const struct {
    const char* file;
    const char* name;
    size_t parts;
  } cases[] = {{"templates/reactor_vessel.yaml", "ReactorVessel", 20},
               {"kit/inlet_device.yaml", "InletNozzle", 8},
               {"kit/inlet_device.yaml", "InletDevice", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    World::Scope scope(world);
    const SceneLoader loader(std::filesystem::path(MW_SOURCE_DIR) / "content");
    for (const std::string& e : loader.LoadAssets(world)) ADD_FAILURE() << e;
    const Ref<Node> root = loader.MakeTemplate(world, c.file, c.name);
    ASSERT_TRUE(root.valid());
    ASSERT_GE(root->GetComponentsInChildren<Renderer>().size(), c.parts);
    for (const std::string& p : CoincidentPairs(world, root.tryGet())) ADD_FAILURE() << p;
  }
}

// The finder itself: a box sunk into another shares the faces it is flush with; a box resting on
// another, two pressed together against one floor, or a band standing just off a cone, share
// nothing that is seen.
TEST(SceneSurfaces, FlushFacesOfDifferentPaintAreFoundAndTouchingOnesAreNot) {
  World world;
  World::Scope scope(world);
  Material red, blue, grey;
  auto shape = [&](const char* name, Vec3 at, const ShapeParams& p, Material* m) {
    Node* n = world.CreateNode(name);
    n->SetPosition(at);
    n->AddComponent<Shape>()->SetParams(p);
    n->AddComponent<Renderer>()->SetMaterial(m);
    return n;
  };
  auto box = [&](const char* name, Vec3 at, Vec3 size, Material* m) {
    ShapeParams p;
    p.size = size;
    return shape(name, at, p, m);
  };
  auto lathe = [&](const char* name, Vec3 at, std::vector<Vec2> profile, Material* m) {
    ShapeParams p;
    p.kind = ShapeKind::Lathe;
    p.profile = std::move(profile);
    return shape(name, at, p, m);
  };
  Node* root = world.CreateNode("Root");
  // A plate sunk 0.1 into a block, its four sides flush with the block's.
  box("Block", {0, 0.5f, 0}, {1, 1, 1}, &red)->SetParent(root);
  box("Plate", {0, 1.0f, 0}, {1, 0.2f, 1}, &blue)->SetParent(root);
  // A crate on its own floor: bottom on top, nothing shared.
  box("Floor", {5, -0.05f, 0}, {2, 0.1f, 2}, &grey)->SetParent(root);
  box("Crate", {5, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, &red)->SetParent(root);
  box("Inside", {5, 0.15f, 0}, {0.3f, 0.3f, 0.3f}, &blue)->SetParent(root);
  // A cone far from the origin with a band standing 1.4 mm off it, very nearly parallel.
  lathe("Cone", {-11, 0, 3}, {{0.14f, 0.04f}, {0.025f, 0.7f}}, &red)->SetParent(root);
  lathe("Band", {-11, 0, 3}, {{0.0752f, 0.42f}, {0.058f, 0.52f}}, &blue)->SetParent(root);
  const std::vector<std::string> found = CoincidentPairs(world, root);
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
  EXPECT_NE(found[0].find("Root/Block and Root/Plate"), std::string::npos) << found[0];
}

}  // namespace
}  // namespace mw
