#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

// The screen's camera is the first enabled one on an active object that draws to no texture,
// whatever was switched, hidden or destroyed before.
TEST(ScreenCamera, FollowsCamerasSwitchedHiddenAndDestroyed) {
  World w;
  World::Scope scope(w);
  EXPECT_EQ(ScreenCamera(w), nullptr);

  Node* rig = w.CreateNode("rig");
  Node* head = w.CreateNode("head", rig);
  Camera* eye = head->AddComponent<Camera>();
  Node* mirror = w.CreateNode("mirror");
  Camera* intoTexture = mirror->AddComponent<Camera>();
  CameraTexture tex;
  intoTexture->target = Ref<CameraTexture>(&tex);
  EXPECT_EQ(ScreenCamera(w), eye);

  rig->SetActive(false);
  EXPECT_EQ(ScreenCamera(w), nullptr);
  rig->SetActive(true);
  EXPECT_EQ(ScreenCamera(w), eye);
  eye->SetEnabled(false);
  EXPECT_EQ(ScreenCamera(w), nullptr);
  eye->SetEnabled(true);

  // Of two screen cameras, the one earlier in the scene's order is the screen's; once it goes,
  // the other is.
  Node* spectator = w.CreateNode("spectator");
  Camera* second = spectator->AddComponent<Camera>();
  EXPECT_EQ(ScreenCamera(w), eye);  // the rig is the earlier root
  w.DestroyImmediate(rig);
  EXPECT_EQ(ScreenCamera(w), second);
  w.Destroy(spectator);
  w.Tick(0.01);
  EXPECT_EQ(ScreenCamera(w), nullptr);
}

}  // namespace
}  // namespace mw
