/*
 * Tests how a source keeps time against the world's clock, with no sound device involved. Clips
 * mostly carry just a declared length, which is enough to decide when playback ends. A test starts
 * a source, ticks the world, then reads the source's state and the list of voices that the audio
 * system says are sounding. Expected times follow from elapsed time, pitch and clip length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/content_fixture.h"

namespace mw {
namespace {

// The scope is built from the world, so the world has to be declared before it. Members are
// destroyed in reverse, which ends the scope while the world still exists.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetDefaultEcho(false); }
  AudioSource* Source(const std::string& name = "speaker") {
    return world.CreateNode(name)->AddComponent<AudioSource>();
  }
  AudioClip& Clip(const std::string& name, double seconds) {
    auto& c = content.Add<AudioClip>(name);
    c.SetLength(seconds);
    return c;
  }
  void Run(double seconds, double dt = 0.01) {
    // Rounding matters here: 0.29 / 0.01 comes out just under 29, and cutting it off would lose a
    // tick that the exact end-of-clip checks depend on.
    for (int i = 0, n = static_cast<int>(std::llround(seconds / dt)); i < n; ++i) world.Tick(dt);
  }
  World world;
  World::Scope scope{world};
  test::TestContent content;
};

TEST_F(AudioTest, ClipLengthComesFromSamplesThenDeclaredLengthThenWords) {
  struct Case {
    const char* yaml;
    double length;
  } cases[] = {
      {"length: 2.5", 2.5},
      {"text: Place the outer panel on the support ring", 3.7},  // 8 words / 2.5 + 0.5
      {"{text: 'पैनल को रिंग पर रखें', length: 1.25}", 1.25},        // declared wins over the estimate
      {"text: '  '", 0},
      {"{}", 0},
  };
  for (const auto& c : cases) {
    auto& clip = content.Add<AudioClip>(c.yaml, c.yaml);
    EXPECT_NEAR(clip.length(), c.length, 1e-9) << c.yaml;
  }
  EXPECT_TRUE(content.errors.empty());

  // Real samples replace the declared length; reads past the end are silence.
  auto& clip = content.Add<AudioClip>("stereo", "{length: 9, sampleRate: 8000, channels: 2}");
  // Samples are counted per channel: 9 s at 8000 a second is 72000, whatever the channel count.
  EXPECT_EQ(clip.sampleCount(), 72000u);
  EXPECT_EQ(clip.GetData(100, 4), std::vector<float>(4, 0.0f));
  // Seven values in two channels make three whole frames and the last value is dropped. At 4
  // frames a second that is 0.75 s.
  clip.SetData({0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f}, 2, 4);  // an odd value is no frame
  EXPECT_DOUBLE_EQ(clip.length(), 0.75);
  EXPECT_EQ(clip.sampleCount(), 3u);
  // The first argument counts frames and the second counts single values. Starting at frame 1
  // leaves four real values, and the last two are filled with zeros.
  EXPECT_EQ(clip.GetData(1, 6), (std::vector<float>{0.2f, -0.2f, 0.3f, -0.3f, 0.0f, 0.0f}));
}

TEST_F(AudioTest, ContentDeclaresSourcesAndTheyPlayOnEnable) {
  Clip("hum", 2.0);
  content.Add<AudioClip>("bad", "{length: long, channels: [2]}");
  EXPECT_EQ(content.errors,
            (std::vector<std::string>{"1: expected a number, not 'long'", "1: expected a whole number"}));
  content.errors.clear();

  auto made = TypeRegistry::Find("AudioSource")->make();
  auto* src = dynamic_cast<AudioSource*>(made.get());
  ASSERT_NE(src, nullptr);
  // The fields are read before the source is attached, so the clip and playOnEnable are already in
  // place when it becomes enabled.
  content.Read(*src,
               "{clip: hum, volume: 0.4, pitch: 1.5, loop: true, mute: true, spatialBlend: 1, minDistance: 2,"
               " maxDistance: 30, playOnEnable: true}");
  EXPECT_TRUE(content.errors.empty());
  // Ownership passes to the node here, and src stays valid as a plain pointer to the same object.
  world.CreateNode("fan")->Attach(std::unique_ptr<Component>(dynamic_cast<AudioSource*>(made.release())), true);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(src->loop);
  EXPECT_FLOAT_EQ(src->maxDistance, 30);
  Run(1.0);
  // One second at pitch 1.5 is 1.5 s of clip time, still short of the 2 s clip.
  EXPECT_NEAR(src->time(), 1.5, 1e-9);
  auto voices = world.Get<AudioSystem>().voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].volume, 0.0f);  // muted, but keeping time

  content.Read(*src, "{clip: nothing}");
  EXPECT_EQ(content.errors, std::vector<std::string>{"1: no AudioClip named 'nothing'"});
}

// The clock alone decides: at every tick the clip plays exactly while elapsed × pitch is
// short of its length, and time() is that product.
TEST_F(AudioTest, PlaysWhileTheClockIsShortOfTheLengthScaledByPitch) {
  struct Case {
    double dt;
    float pitch;
  } cases[] = {{0.01, 1}, {1.0 / 60, 1}, {0.1, 1}, {0.01, 2}, {1.0 / 72, 0.5}};
  for (const auto& c : cases) {
    auto* src = Source();
    // Step and pitch go into the name so that every case adds a clip of its own.
    src->clip = &Clip("line" + std::to_string(c.dt) + std::to_string(c.pitch), 0.75);
    src->pitch = c.pitch;
    // The world is shared by all cases and its clock runs on, so each case measures from its own
    // start.
    const int64_t start = world.timeUs();
    src->Play();
    // Even the slowest case, pitch 0.5, ends after 1.5 s or 108 ticks, so 400 ticks also show that
    // playback does not start again.
    for (int i = 0; i < 400; ++i) {
      const double clipTime = static_cast<double>(world.timeUs() - start) * 1e-6 * c.pitch;
      // The margin makes a clip time that equals 0.75 apart from rounding count as ended.
      const bool expected = clipTime < 0.75 - 1e-9;
      ASSERT_EQ(src->isPlaying(), expected) << "dt " << c.dt << " pitch " << c.pitch << " at " << clipTime;
      EXPECT_NEAR(src->time(), expected ? clipTime : 0.0, 1e-5);
      world.Tick(c.dt);
    }
  }
}

TEST_F(AudioTest, LoopingWrapsAndCountsPassesUntilLoopIsCleared) {
  auto* src = Source();
  src->clip = &Clip("motor", 0.5);
  src->loop = true;
  src->Play();
  Run(1.2);
  EXPECT_TRUE(src->isPlaying());
  // 1.2 s over a 0.5 s clip is two full passes and 0.2 s of the third. The 0.3 s left is then
  // split into 0.29 and 0.01 to find the exact tick on which it stops.
  EXPECT_NEAR(src->time(), 0.2, 1e-9);
  EXPECT_EQ(src->loopCount(), 2);
  src->loop = false;  // the pass under way is the last
  Run(0.29);
  EXPECT_TRUE(src->isPlaying());
  Run(0.01);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, PauseStopSetTimeAndDelayedPlay) {
  auto* src = Source();
  src->Play();  // no clip: nothing
  EXPECT_FALSE(src->isPlaying());
  src->clip = &Clip("instruction", 2.0);
  src->Play();
  Run(0.5);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  // Longer than the clip itself, so a pause that let time run on would have ended it.
  Run(3.0);
  src->Resume();
  EXPECT_NEAR(src->time(), 0.5, 1e-9);
  src->SetTime(1.9);
  Run(0.1);
  EXPECT_FALSE(src->isPlaying());  // 1.9 + 0.1 reaches the end
  src->SetTime(1.0);               // stopped: ignored
  EXPECT_EQ(src->time(), 0.0);

  src->Play();
  Run(0.3);
  src->Play();  // from the start again
  EXPECT_EQ(src->time(), 0.0);
  src->clip = &Clip("other", 5.0);  // a new clip ends the old one
  // No tick comes between, so changing the clip must show at once.
  EXPECT_FALSE(src->isPlaying());

  src->PlayDelayed(0.5);
  Run(0.4);
  // A delayed source counts as playing while it waits, though its time stays at 0 and it gives no
  // voice. After 0.6 s in all, 0.1 s of the clip has played.
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0);
  EXPECT_TRUE(world.Get<AudioSystem>().voices().empty());  // nothing sounds yet
  Run(0.2);
  EXPECT_NEAR(src->time(), 0.1, 1e-9);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
  auto* src = Source();
  src->volume = 0.5f;
  src->clip = &Clip("voice", 3.0);
  auto& pop = Clip("pop", 0.3);
  src->Play();
  src->PlayOneShot(&pop, 0.5f);
  Run(0.2);
  src->PlayOneShot(&pop);
  src->PlayOneShot(nullptr);  // ignored
  EXPECT_EQ(src->oneShotCount(), 2);
  auto voices = world.Get<AudioSystem>().voices();
  ASSERT_EQ(voices.size(), 3u);
  // The source's own clip comes first, then the one-shots in the order they were started.
  EXPECT_FALSE(voices[0].oneShot);
  EXPECT_NEAR(voices[1].time, 0.2, 1e-9);
  // A one-shot's volume is multiplied by the source's: 0.5 × 0.5 here, and 0.5 × 1 for the one
  // started without a volume.
  EXPECT_FLOAT_EQ(voices[1].volume, 0.25f);
  EXPECT_FLOAT_EQ(voices[2].volume, 0.5f);
  EXPECT_NE(voices[1].id, voices[2].id);
  // The first pop reaches its 0.3 s length, while the second is only 0.1 s in.
  Run(0.1);
  EXPECT_EQ(src->oneShotCount(), 1);  // the first has ended; the clip plays on
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_TRUE(world.Get<AudioSystem>().voices().empty());
}

TEST_F(AudioTest, HiddenDisabledAndDestroyedSourcesFallSilent) {
  // At 10 s the clip cannot end by itself during the 0.1 s run, so any silence comes from the
  // three ways of taking a source away.
  auto& clip = Clip("alarm", 10.0);
  auto* a = Source("a");
  auto* b = Source("b");
  auto* c = Source("c");
  for (auto* s : {a, b, c}) {
    s->clip = &clip;
    s->Play();
    s->PlayOneShot(&clip);
  }
  a->node().SetActive(false);
  b->SetEnabled(false);
  world.Destroy(&c->node());
  Run(0.1);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(a->oneShotCount(), 0);
  EXPECT_TRUE(world.Get<AudioSystem>().voices().empty());
  EXPECT_TRUE(world.Get<AudioSystem>().sources().empty());
  b->Play();  // disabled: warns, plays nothing
  EXPECT_FALSE(b->isPlaying());
  EXPECT_TRUE(world.log().Contains("Play on 'b': the audio source is inactive or disabled"));
  b->SetEnabled(true);
  b->Play();
  EXPECT_TRUE(b->isPlaying());
  // Playing a disabled source is logged but does not count as a script failure.
  EXPECT_EQ(world.log().scriptFailures(), 0);
}

}  // namespace
}  // namespace mw
