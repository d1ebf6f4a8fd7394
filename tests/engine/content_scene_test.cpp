/*
 * Loads a scene and checks what stands in the world afterwards: objects, transforms, references,
 * the order of creation hooks, and events bound to actions in YAML. The plant tests share a
 * fixture that loads the scene afresh for each of them, and they read hook order from the world's
 * log, where the test components write. The last test builds its own small scene to follow calls
 * that are routed, that fail, or whose target is gone.
 */
#include <gtest/gtest.h>

#include "engine/content/asset_library.h"
#include "engine/content/scene_loader.h"
#include "engine/content_test_types.h"

namespace mw::test {
namespace {

// Matches the first part of the path against the root names and leaves the rest to Node::Find:
// "Plant/Conveyor/Belt" picks the root Plant, then looks for "Conveyor/Belt". Without a slash,
// substr takes the whole path and the root itself is returned. Null means that no root has the
// name or that Find came back empty.
Node* At(World& w, std::string_view path) {
  auto slash = path.find('/');
  for (Node* r : w.roots())
    if (r->name() == path.substr(0, slash))
      return slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
  return nullptr;
}

class PlantScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    op = SceneLoader(Fixtures()).Load(world, "plant");
    // A fatal failure in SetUp skips the test body, so the tests can rely on a loaded scene.
    ASSERT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
  }
  World world;
  std::shared_ptr<LoadOperation> op;
};

TEST_F(PlantScene, BuildsHierarchyTransformsAndFlags) {
  ASSERT_EQ(op->roots().size(), 2u);
  EXPECT_EQ(op->roots()[0]->name(), "Plant");
  EXPECT_EQ(op->roots()[1]->name(), "Lever");
  Node* plant = At(world, "Plant");
  ASSERT_EQ(plant->childCount(), 2);
  EXPECT_EQ(plant->tag(), "Site");
  Node* conveyor = plant->child(0);
  EXPECT_EQ(conveyor->localPosition(), Vec3(1, 0, 2));
  EXPECT_EQ(conveyor->localScale(), Vec3(2));
  EXPECT_NEAR(conveyor->localEulerAngles().y, 90, 1e-3);
  Node* belt = At(world, "Plant/Conveyor/Belt");
  ASSERT_NE(belt, nullptr);
  EXPECT_EQ(belt->layer(), 3);
  // An inactive object can still be found by path, just as a disabled component is still returned
  // by GetComponent below.
  EXPECT_FALSE(At(world, "Plant/Panel")->activeSelf());
  auto* lever = At(world, "Lever");
  EXPECT_FALSE(lever->GetComponent<Sensor>()->enabled());
  // The components keep the registered type they were made as.
  EXPECT_EQ(belt->GetComponent<Sensor>()->typeInfo(), &TypeOf<FineSensor>());
}

TEST_F(PlantScene, FieldsAndReferencesAreSetBeforeCreationHooks) {
  Node* belt = At(world, "Plant/Conveyor/Belt");
  Node* panel = At(world, "Plant/Panel");
  auto* probe = belt->GetComponent<Probe>();
  EXPECT_EQ(probe->count, 7);
  EXPECT_EQ(probe->target.get(), panel);                             // by path, to an object later in the file
  EXPECT_EQ(probe->sensor.get(), belt->GetComponent<FineSensor>());  // by the field's type
  EXPECT_EQ(probe->clip.get(), world.Get<AssetLibrary>().Find<Clip>("Intro"));
  auto* panelProbe = panel->GetComponent<Probe>();
  EXPECT_EQ(panelProbe->target.get(), belt);                              // by unique name
  EXPECT_EQ(panelProbe->sensor.get(), belt->GetComponent<FineSensor>());  // Object#Type
  ASSERT_EQ(panelProbe->others.size(), 3u);
  EXPECT_EQ(panelProbe->others[1]->name(), "Conveyor");
  EXPECT_EQ(panelProbe->others[2].get(), belt);

  // Creation hooks saw their fields; every creation of a root ran before its enables; the
  // inactive panel was not created at all.
  std::vector<std::string> hooks;
  for (auto& l : world.log().lines()) hooks.push_back(l.text);
  // Plant finishes both its hooks before Lever starts. Belt's line already names Panel, which
  // comes later in the file, so references are resolved before any hook runs.
  EXPECT_EQ(hooks, (std::vector<std::string>{
                       "create Plant/Conveyor/Belt count=7 target=Plant/Panel",
                       "enable Plant/Conveyor/Belt",
                       "create Lever count=2 target=Lever",
                       "enable Lever",
                   }));
}

TEST_F(PlantScene, BoundEventsCallActionsThenListeners) {
  auto* sw = At(world, "Lever")->GetComponent<Switch>();
  auto* sensor = At(world, "Plant/Conveyor/Belt")->GetComponent<Sensor>();
  std::vector<std::string> seen;
  sw->flipped.Add(nullptr,
                  [&] { seen.push_back(fmt::format("listener trips={} range={}", sensor->trips, sensor->range)); });
  World::Scope scope(world);
  sw->flipped.Raise();
  // The listener only reads the sensor, so the trip and the range of 9 were set by the bound
  // actions that ran before it.
  EXPECT_EQ(seen, std::vector<std::string>{"listener trips=1 range=9"});
  sw->moved.Raise(2.5f);  // no arg: the event's own value is passed on
  EXPECT_FLOAT_EQ(sensor->range, 2.5f);
}

TEST(SceneEvents, RoutedCallsAndFailuresStayContained) {
  Log::SetDefaultEcho(false);
  World world;
  const std::string scene = R"(roots:
  - name: Sim
    components:
      - type: Director
      - type: Sensor
  - name: Button
    components:
      - type: Switch
        flipped:
          - {target: Sim, call: Stage.Begin}
          - {target: Sim, call: Fail}
          - {target: Sim, call: Stage.Note, arg: pressed}
)";
  TempContent content({{"scenes/s.yaml", scene}});
  auto op = SceneLoader(content.dir).Load(world, "s");
  ASSERT_TRUE(op->ok()) << ::testing::PrintToString(op->errors());
  World::Scope s(world);
  auto* director = world.Find("Sim")->GetComponent<Director>();
  auto& flipped = world.Find("Button")->GetComponent<Switch>()->flipped;
  flipped.Raise();
  // Fail stands between the two Stage calls, yet "pressed" still arrives: a failing action does
  // not stop those after it.
  EXPECT_EQ(director->stage.heard, (std::vector<std::string>{"begin", "pressed"}));
  EXPECT_EQ(world.log().scriptFailures(), 1);
  director->routing = false;  // nobody to route to: the call is dropped
  flipped.Raise();
  EXPECT_EQ(director->stage.heard.size(), 2u);
  // The director goes with its object, so the pointer must not be used from here on.
  world.DestroyImmediate(world.Find("Sim"));
  flipped.Raise();  // a destroyed target is a script failure, not a crash
  // One failure from Fail in the first raise, one more in the second, where the dropped Stage
  // calls count for nothing, and three in the last, where every call has lost its target: 1 + 1 +
  // 3 = 5.
  EXPECT_EQ(world.log().scriptFailures(), 5);
}

}  // namespace
}  // namespace mw::test
