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
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/scripted_hands.h"
#include "session/main_menu_manager.h"
#include "surfaces/coincident_faces.h"

namespace mw {
namespace {

using surfaces::CoincidentPairs;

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
