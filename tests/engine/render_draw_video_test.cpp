#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/video_player.h"
#include "engine/content_fixture.h"
#include "engine/render_draw_fixture.h"

namespace mw {
namespace {

using test::DrawTest;

// A red crate slides across a white backdrop on a stage far below the scene, on a layer only
// the video's camera sees; a screen in front of the main camera shows the film.
TEST_F(DrawTest, AVideoPanelShowsThePropsItsCameraFilms) {
  constexpr int kStageLayer = 7;
  test::TestContent content;
  auto& clip = content.Add<AnimationClip>("CrateRun", R"(
length: 1
loop: true
curves: [{path: Crate, property: position, keys: [[0, -1.2, 0, 0], [1, 1.2, 0, 0]]}]
)");
  ASSERT_TRUE(content.errors.empty()) << content.errors.front();
  Node* stage = w.CreateNode("Stage");
  stage->SetPosition({0, -500, 0});
  Node* crate = Box("Crate", {0, 0, 0}, {1, 1, 1}, Paint({0.9f, 0.1f, 0.1f, 1}));
  crate->SetParent(stage, false);
  Node* backdrop = Box("Backdrop", {0, 0, 1.5f}, {6, 4, 0.1f}, Paint({0.9f, 0.9f, 0.9f, 1}));
  backdrop->SetParent(stage, false);
  for (Node* n : {stage, crate, backdrop}) n->SetLayer(kStageLayer);
  Node* eye = w.CreateNode("Eye", stage);
  eye->SetLocalPosition({0, 0, -3});
  auto* film = eye->AddComponent<Camera>();
  film->fov = 50;
  film->layers = 1 << kStageLayer;
  camera->layers = ~(1 << kStageLayer);

  Material* glass = Paint({1, 1, 1, 1});
  ShapeParams quad;
  quad.kind = ShapeKind::Quad;
  quad.size = {2, 1.5f, 0};
  Node* screen = Put("Screen", quad, {0, 1, 0}, glass);
  auto* video = w.CreateNode("Panel")->AddComponent<VideoPlayer>();
  video->clip = &clip;
  video->stage = stage;
  video->camera = film;
  video->screen = screen->GetComponent<Renderer>();
  video->width = 128;
  video->height = 96;

  // The screen fills x and y 0.3 .. 0.7 of the picture; the crate shows a little left of its
  // middle a quarter into the film, and as far right at three quarters.
  auto frame = [&](double seconds) {
    for (int i = 0; i < std::lround(seconds * 100); ++i) w.Tick(0.01);
    renderer().DrawCameraTextures(w);
    const Image img = Shot();
    return std::make_pair(Mean(img, 0.39f, 0.44f, 0.47f, 0.56f), Mean(img, 0.53f, 0.44f, 0.61f, 0.56f));
  };
  const auto [left0, right0] = frame(0.25);  // the crate is left of the middle
  EXPECT_GT(left0.r, left0.g + 0.25f) << "the screen shows the red crate on the left";
  EXPECT_LT(std::abs(right0.r - right0.g), 0.1f) << "and the white backdrop on the right";
  EXPECT_GT(video->picture()->frames, 0u);

  const auto [left1, right1] = frame(0.5);  // and now right of it
  EXPECT_GT(right1.r, right1.g + 0.25f) << "the film moves on with the clock";
  EXPECT_LT(std::abs(left1.r - left1.g), 0.1f);

  // Paused, the camera draws the still picture once more and then rests; the screen keeps it.
  video->Pause();
  w.Tick(0.01);
  renderer().DrawCameraTextures(w);
  const uint64_t drawn = video->picture()->frames;
  w.Tick(0.01);
  renderer().DrawCameraTextures(w);
  EXPECT_EQ(video->picture()->frames, drawn);
  const Image still = Shot();
  const Vec3 held = Mean(still, 0.53f, 0.44f, 0.61f, 0.56f);
  EXPECT_GT(held.r, held.g + 0.25f);
}

}  // namespace
}  // namespace mw
