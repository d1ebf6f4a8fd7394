#include "core/scene_effects.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

TEST(SceneEffects, BrightenerAndEmissionIntensityWorkOnOwnInstances) {
  World w;
  World::Scope s(w);
  Material skin, lamp;
  Node* npc = w.CreateNode("Worker");
  npc->AddComponent<Renderer>()->SetMaterials({&skin, &skin});
  npc->AddComponent<NPCBrightener>();
  Node* light = w.CreateNode("Lamp");
  light->AddComponent<Renderer>()->SetMaterial(&lamp);
  light->AddComponent<EmissionIntensityHandler>()->intensity = 3;
  w.Tick(0.01);
  for (Material* m : npc->GetComponent<Renderer>()->materials()) {
    EXPECT_TRUE(m->IsKeywordEnabled("_Brightness"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Brightness"), 4.0f);
  }
  Material* lit = light->GetComponent<Renderer>()->material();
  EXPECT_FLOAT_EQ(lit->GetFloat("_EmissionIntensity"), 0.25f);
  EXPECT_TRUE(lit->IsKeywordEnabled("_EmissionIntensity"));
  EXPECT_FALSE(skin.IsKeywordEnabled("_Brightness"));  // the shared materials stay as they were
  EXPECT_FALSE(lamp.HasFloat("_EmissionIntensity"));
}

TEST(SceneEffects, ArrowSpinsAtItsRate) {
  World w;
  World::Scope s(w);
  auto* a = w.CreateNode("Arrow")->AddComponent<ArrowScript>();
  a->angle = 90;
  for (int i = 0; i < 50; ++i) w.Tick(0.02);  // one second
  EXPECT_NEAR(Angle(a->node().localRotation(), Quat(1, 0, 0, 0)), 90.0f, 0.5f);
}

}  // namespace
}  // namespace mw
