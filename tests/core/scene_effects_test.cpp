/*
 * Checks small visual components by ticking a world and reading what they leave on materials,
 * rotations and clip players. The material test gives its objects shared materials and then makes
 * sure that the changes landed on the renderers' own instances. The camera test sets up an
 * inactive rig, switches it on and feeds it a key through a scripted input.
 */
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
  // Both slots hold the same material, so the loop below shows that the brightener does not stop
  // at the first slot.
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
  // Angle gives the size of the turn from the identity rotation, not its axis or direction. Fifty
  // ticks of 0.02 s make one second, so a rate of 90 has to give 90 degrees.
  EXPECT_NEAR(Angle(a->node().localRotation(), Quat(1, 0, 0, 0)), 90.0f, 0.5f);
}

}  // namespace
}  // namespace mw

#include "engine/animation/clip_player.h"
#include "engine/xr/scripted_input.h"

namespace mw {
namespace {

TEST(SceneEffects, Fire1ShakesTheCamera) {
  World w;
  World::Scope s(w);
  AnimationClip shake;
  shake.assetName = "Shake";
  shake.SetLength(0.5);
  Node* rig = w.CreateNode("CameraRig");
  rig->SetActive(false);
  auto* player = rig->AddComponent<ClipPlayer>();
  player->clips.push_back({"Shake", &shake});
  player->defaultClip = "Shake";
  auto* cs = w.CreateNode("Shaker")->AddComponent<Camera_Shake>();
  cs->CameraShake = rig;
  rig->SetActive(true);
  auto* in = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
  // A tick without the key shows that the default clip does not start by itself when the rig is
  // switched on.
  w.Tick(0.01);
  EXPECT_FALSE(player->isPlaying());
  in->SetKey(Key::LeftCtrl, true);
  // Two ticks cover 0.02 s of a clip that lasts 0.5 s, so it cannot have run out before the check.
  w.Tick(0.01);
  w.Tick(0.01);
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
}  // namespace mw
