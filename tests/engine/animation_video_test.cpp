/*
 * Plays a one-second film on a small stage and checks the player's clock, its callbacks, the stage
 * pose and the camera that fills the picture. The fixture wires a clip, a stage, a camera and a
 * screen to one player and counts what its callbacks report. Each test then moves the world on in
 * ticks and compares those counters with the player's own time and with the bag's position. Since
 * the bag travels one metre in one second, its x reads directly as the film's time in seconds.
 */
#include "engine/animation/video_player.h"
#include "engine/animation_fixture.h"

namespace mw {
namespace {

// A one-second film of a bag riding a belt: the bag crosses a metre, and "Drop" is marked
// halfway.
constexpr const char* kBeltRun = R"(
length: 1
curves:
  - {path: Bag, property: position, keys: [[0, 0, 0, 0], [1, 1, 0, 0]]}
events: [{time: 0.5, name: Drop}]
)";

class VideoTest : public test::AnimationTest {
 protected:
  // The base fixture is set up first, before its world and clip helper are used. The node name
  // "Bag" has to match the path in the clip's curve, or nothing on the stage would move. The
  // player's fields are filled in after AddComponent but before the first tick, which is early
  // enough for it to play by itself.
  void SetUp() override {
    AnimationTest::SetUp();
    clip = &Clip("BeltRun", kBeltRun);
    Node* stageNode = world.CreateNode("Stage");
    bag = world.CreateNode("Bag", stageNode);
    eye = world.CreateNode("Eye", stageNode)->AddComponent<Camera>();
    shared.SetColor("_Color", {1, 1, 1, 1});
    screen = world.CreateNode("Screen")->AddComponent<Renderer>();
    screen->SetMaterial(&shared);
    Node* panel = world.CreateNode("Panel");
    video = panel->AddComponent<VideoPlayer>();
    video->clip = clip;
    video->stage = stageNode;
    video->camera = eye;
    video->screen = screen;
    video->loopPoint.Add(nullptr, [this] { ++loops; });
    video->finished.Add(nullptr, [this] { ++ends; });
    video->EventReached.Add(nullptr, [this](std::string e) { marks.push_back(e); });
  }

  AnimationClip* clip;
  Node* bag;
  Camera* eye;
  Material shared;
  Renderer* screen;
  VideoPlayer* video;
  int loops = 0, ends = 0;
  std::vector<std::string> marks;
};

TEST_F(VideoTest, OneLoopPointPerPassAtAnyFrameRate) {
  // The steps run from far below the film's length to 2.5 s, where a single tick spans more than
  // two passes and must still report each loop point and mark.
  for (double dt : {1.0 / 90, 1.0 / 60, 1.0 / 7, 0.3, 0.77, 2.5}) {
    SCOPED_TRACE(dt);
    // The player is already running, from being enabled or from the previous step, so Stop brings
    // it back to time zero and no passes before Play.
    video->Stop();
    video->Play();
    loops = 0;
    marks.clear();
    const double start = world.time();
    while (world.time() - start < 5.25) world.Tick(dt);
    const double ran = world.time() - start;
    // The small addition keeps a sum of ticks that lands a hair under a whole second from being
    // floored one too low.
    const int whole = static_cast<int>(std::floor(ran + 1e-9));
    EXPECT_EQ(loops, whole);
    EXPECT_EQ(video->passes(), whole);
    // Middles fall at 0.5, 1.5 and so on, so their count is the time run plus a half, rounded
    // down. With dt 2.5 the loop ends at 7.5 s: 7 whole passes but 8 marks.
    EXPECT_EQ(marks.size(), static_cast<size_t>(std::floor(ran + 0.5 + 1e-9))) << "each pass marks its middle once";
    EXPECT_NEAR(video->time(), ran - whole, 1e-5);
    EXPECT_NEAR(bag->localPosition().x, ran - whole, 1e-4) << "the stage shows the video's present time";
    EXPECT_TRUE(video->isPlaying());
  }
  EXPECT_EQ(ends, 0) << "a looping video never finishes";
}

TEST_F(VideoTest, AVideoThatDoesNotLoopFinishesOnceAndHoldsItsLastPicture) {
  video->loop = false;
  video->Play();
  Run(0.6, 0.05);
  EXPECT_NEAR(video->time(), 0.6, 1e-6);
  // This carries the clock to 2.1 s, well past the end, so a second finish or a drift beyond 1.0
  // would show.
  Run(1.5, 0.05);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(loops, 0);
  EXPECT_FALSE(video->isPlaying());
  EXPECT_DOUBLE_EQ(video->time(), 1.0);
  EXPECT_NEAR(bag->localPosition().x, 1, 1e-5);
  video->Play();  // from its end, Play starts it over
  Run(0.2, 0.05);
  EXPECT_NEAR(bag->localPosition().x, 0.2, 1e-5);
  EXPECT_EQ(ends, 1);
}

TEST_F(VideoTest, PauseHoldsThePictureAndStopRewinds) {
  EXPECT_DOUBLE_EQ(video->length(), 1.0);
  Run(0.3);  // playing since it was added: it plays on enable
  EXPECT_TRUE(video->isPlaying());
  video->Pause();
  const double held = video->time();
  Run(2);
  EXPECT_TRUE(video->isPaused());
  EXPECT_FALSE(video->isPlaying());
  EXPECT_DOUBLE_EQ(video->time(), held);
  EXPECT_EQ(loops, 0) << "paused time is not played";
  video->Play();
  Run(0.9);
  EXPECT_EQ(loops, 1);
  // About 0.3 s before the pause plus 0.9 s after it makes 1.2 s, which is one loop and 0.2 s into
  // the next pass.
  EXPECT_NEAR(video->time(), held + 0.9 - 1, 1e-6);

  video->Stop();
  Run(0.1);
  EXPECT_FALSE(video->isPlaying());
  EXPECT_EQ(video->time(), 0);
  EXPECT_EQ(video->passes(), 0);
  EXPECT_NEAR(bag->localPosition().x, 0, 1e-6) << "a stopped video shows its first picture";
  // Counted after the stop has settled, so only marks made during the next two seconds could
  // change it.
  const size_t heard = marks.size();
  Run(2);
  EXPECT_EQ(marks.size(), heard) << "nothing is marked while stopped";
}

TEST_F(VideoTest, TheCameraDrawsIntoTheScreensOwnMaterial) {
  world.Tick(0.01);
  CameraTexture* pic = video->picture();
  ASSERT_NE(pic, nullptr) << "a texture is made when content gives none";
  EXPECT_EQ(pic->width, 512);
  EXPECT_EQ(eye->target.tryGet(), pic);
  ASSERT_TRUE(screen->material()->FindTexture("_MainTex"));
  EXPECT_EQ(screen->material()->GetTexture("_MainTex"), pic);
  EXPECT_EQ(shared.GetTexture("_MainTex"), nullptr) << "other panels sharing the material show no video";

  // A texture of the library is used as it is.
  CameraTexture given(128, 64);
  // This player has no screen at all, yet its camera must still be pointed at the given texture.
  auto* other = world.CreateNode("Other")->AddComponent<VideoPlayer>();
  other->clip = clip;
  other->stage = bag->parent();
  Camera* eye2 = world.CreateNode("Eye2")->AddComponent<Camera>();
  other->camera = eye2;
  other->texture = &given;
  world.Tick(0.01);
  EXPECT_EQ(eye2->target.tryGet(), &given);
  EXPECT_EQ(other->picture(), &given);
}

TEST_F(VideoTest, TheCameraRestsWhenThePictureStandsStillOrCannotBeSeen) {
  Run(0.1);
  EXPECT_TRUE(eye->enabled()) << "playing";
  video->Pause();
  world.Tick(0.01);
  EXPECT_TRUE(eye->enabled()) << "the paused picture is not drawn yet";
  // Nothing renders in this test, so the frame counter is raised by hand. Without that the player
  // would go on waiting for the paused picture to be drawn and keep the camera on.
  video->picture()->frames++;  // as the renderer does when it draws the camera
  world.Tick(0.01);
  EXPECT_FALSE(eye->enabled()) << "drawn once, the still picture stays in the texture";
  video->Play();
  world.Tick(0.01);
  EXPECT_TRUE(eye->enabled());
  screen->node().SetActive(false);
  world.Tick(0.01);
  EXPECT_FALSE(eye->enabled()) << "a hidden screen needs no picture";
  screen->node().SetActive(true);
  world.Tick(0.01);
  EXPECT_TRUE(eye->enabled());
  video->SetEnabled(false);
  // No tick comes between, so disabling the player must switch its camera off at once.
  EXPECT_FALSE(eye->enabled());
}

TEST_F(VideoTest, ContentNamesTheVideoPlayerAndItsActions) {
  const TypeInfo& t = TypeOf<VideoPlayer>();
  // Content refers to these members by string, so renaming one breaks content even where the C++
  // still builds.
  for (const char* f : {"clip", "stage", "camera", "screen", "texture", "loop", "loopPoint", "finished"})
    EXPECT_NE(t.FindField(f), nullptr) << f;
  for (const char* a : {"Play", "Pause", "Stop"}) EXPECT_NE(t.FindAction(a), nullptr) << a;
  EXPECT_TRUE(t.FindField("clip")->required);
}

}  // namespace
}  // namespace mw
