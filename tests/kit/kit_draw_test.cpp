// The kit's showcase drawn: its screen shows the lock-out film that a camera takes far below.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/video_player.h"
#include "engine/content/scene_loader.h"
#include "engine/render/gpu/gpu.h"

namespace mw {
namespace {

// Spread of brightness over a rectangle given in fractions of the picture.
float Spread(const Image& img, float x0, float y0, float x1, float y1) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
    for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x, ++n) {
      const uint8_t* p = img.at(x, y);
      const double l = (p[0] + p[1] + p[2]) / (3.0 * 255);
      sum += l;
      sq += l * l;
    }
  const double mean = sum / n;
  return static_cast<float>(std::sqrt(std::max(0.0, sq / n - mean * mean)));
}

TEST(KitDraw, TheShowcaseScreenShowsTheFilmedProps) {
  std::unique_ptr<GpuDevice> gpu;
  try {
    gpu = GpuDevice::Offscreen();
  } catch (const GpuError& e) {
    GTEST_SKIP() << "no EGL device to draw with: " << e.what();
  }
  Log::SetDefaultEcho(false);
  World world;
  World::Scope scope(world);
  SceneLoader loader(std::filesystem::path(MW_SOURCE_DIR) / "content");
  auto op = loader.Load(world, "kit-showcase");
  ASSERT_TRUE(op->ok()) << op->errors().front();
  Node* screen = world.Find("Screen");
  ASSERT_NE(screen, nullptr);
  auto* video = screen->GetComponent<VideoPlayer>();
  ASSERT_NE(video, nullptr);

  SceneRenderer renderer(*gpu);
  OffscreenImage img(160, 90);
  // Square in front of the screen, which faces +Z; the picture fills the middle half.
  View view = ViewOfCamera(*ScreenCamera(world), img.aspect());
  view.view = ViewFromPose(screen->position() + Vec3(0, 0, 1.25f), EulerToQuat({0, 180, 0}));
  auto shot = [&] {
    renderer.DrawCameraTextures(world);
    renderer.DrawView(world, view, img.target());
    return img.Read();
  };
  const Image blank = shot();  // the film's camera has drawn nothing yet
  for (int i = 0; i < 150; ++i) world.Tick(1.0 / 60);
  const Image filmed = shot();
  EXPECT_GT(video->picture()->frames, 0u);
  EXPECT_LT(Spread(blank, 0.35f, 0.35f, 0.65f, 0.65f), 0.02f);
  EXPECT_GT(Spread(filmed, 0.35f, 0.35f, 0.65f, 0.65f), 0.04f) << "the isolator, its handle and the wall behind";
  EXPECT_EQ(world.log().scriptFailures(), 0);
}

}  // namespace
}  // namespace mw
