/*
 * Writes real sound files and content into scratch folders and checks what the reader, the clip
 * build and the loader make of them. Good files must come back as floats with their rate and
 * channels. A bad file must give a one-line message that names it, and both the build and the
 * loader carry that message on with their own prefix. The loader tests request clips, call Finish,
 * and only then look at samples, lengths and the log.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include "engine/audio/effect_synth.h"
#include "engine/clip_build_fixture.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

using SoundFiles = test::ClipFolders;

TEST_F(SoundFiles, ReadsWavAndFlacAsFloats) {
  // Values are interleaved left and right, so six of them in two channels are three frames.
  SoundData stereo{{0.5f, -0.5f, 0.25f, -0.25f, 0, 0}, 2, 8000};
  std::string error;
  ASSERT_TRUE(WriteWav(content / "a.wav", stereo, &error)) << error;
  // FLAC straight through the file library, as an editor would export it.
  SF_INFO info{0, 22050, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, 0};
  SNDFILE* f = sf_open((content / "b.flac").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  const float mono[] = {0.1f, 0.2f, -0.3f};
  sf_writef_float(f, mono, 3);
  // Closing completes the file, so it has to come before the reader opens it.
  sf_close(f);

  auto a = ReadSoundFile(content / "a.wav", &error);
  // FAIL returns from the test, so the lines after it can use the result without another check.
  if (!a) FAIL() << error;
  EXPECT_EQ(a->channels, 2);
  EXPECT_EQ(a->sampleRate, 8000);
  ASSERT_EQ(a->samples.size(), 6u);
  // One step of 16-bit audio is about 0.00003, so the tolerance allows for rounding to that depth
  // but not for a wrong value.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(a->samples[i], stereo.samples[i], 1e-4) << i;
  auto b = ReadSoundFile(content / "b.flac", &error);
  if (!b) FAIL() << error;
  EXPECT_EQ(b->sampleRate, 22050);
  EXPECT_NEAR(b->samples[2], -0.3f, 1e-4);
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(content)) ++files;
  EXPECT_EQ(files, 2u);  // no part file left behind
}

TEST_F(SoundFiles, AnUnreadableFileIsOneLineSayingWhatToDo) {
  Write("sounds/broken.wav", "RIFF but not really a sound");
  Write("sounds/empty.wav", "");
  const std::string dir = (content / "sounds").string();
  // Each expected line is only a prefix. One that ends in an open bracket is followed by a reason
  // whose wording is not fixed, so for those the check below looks at the closing advice instead.
  struct Case {
    const char* file;
    std::string line;
  } cases[] = {
      {"broken.wav", dir + "/broken.wav: cannot read this sound file ("},
      {"empty.wav", dir + "/empty.wav: cannot read this sound file ("},
      {"missing.ogg",
       dir + "/missing.ogg: no such sound file; check the clip's file field, which is relative to the content folder"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadSoundFile(content / "sounds" / c.file, &error));
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    if (c.line.back() == '(') EXPECT_TRUE(error.ends_with("); save it as WAV, Ogg Vorbis or FLAC")) << error;
  }

  // The build stops on it, naming where content asks for the file...
  Write("a.yaml", "- {type: AudioClip, name: Alarm, length: 2, file: sounds/broken.wav}\n");
  auto report = Build();
  ASSERT_EQ(report.errors.size(), 1u);
  // The build puts the content file and line in front of the reader's message, while the loader
  // further down puts the clip's name there.
  EXPECT_EQ(report.errors[0].rfind("content/a.yaml:1: " + dir + "/broken.wav: cannot read", 0), 0u);
  EXPECT_EQ(report.files, 1);

  // ...and the player goes on without it: one error line, the clip silent for its length.
  auto clips = Scan();
  World world;
  ClipLoader loader(world.log(), {content, cache});
  loader.Request(*clips[0].clip);
  loader.Finish();
  ASSERT_EQ(world.log().lines().size(), 1u);
  EXPECT_EQ(world.log().lines()[0].level, LogLevel::Error);
  EXPECT_EQ(world.log().lines()[0].text.rfind("clip 'Alarm': " + dir + "/broken.wav: cannot read", 0), 0u);
  EXPECT_FALSE(clips[0].clip->hasData());
  // The declared length survives the failure, so whatever waits for the clip keeps its timing.
  EXPECT_DOUBLE_EQ(clips[0].clip->length(), 2.0);
}

TEST_F(SoundFiles, TheLoaderWorksWithoutACache) {
  Write("a.yaml", R"(- {type: AudioClip, name: Pop, effect: {kind: pop, length: 0.2}}
- {type: AudioClip, name: One, text: Close the valve}
- {type: AudioClip, name: Two, text: Open the valve}
- {type: AudioClip, name: File, file: sounds/a.wav}
)");
  // WriteWav is called directly here, without the fixture's Write helper that makes parent
  // folders.
  std::filesystem::create_directories(content / "sounds");
  ASSERT_TRUE(WriteWav(content / "sounds/a.wav", {std::vector<float>(800, 0.1f), 1, 8000}, nullptr));
  auto clips = Scan();
  World world;
  ClipLoader loader(world.log(), {content, cache});
  for (auto& d : clips) loader.Request(*d.clip);
  // Deleted between Request and Finish, so the loader must not touch the clip when its file's
  // samples are ready.
  auto* gone = new AudioClip;  // a clip unloaded before its samples arrive is left alone
  gone->file = "sounds/a.wav";
  loader.Request(*gone);
  delete gone;
  // Request leaves work outstanding, and samples can be relied on only after Finish.
  EXPECT_GT(loader.pending(), 0u);
  loader.Finish();
  EXPECT_EQ(loader.pending(), 0u);

  // Effects are made on the spot; spoken lines keep their estimate, with one warning for all.
  EXPECT_EQ(clips[0].clip->GetData(0, 8820), [] {
    SoundEffect e;
    e.kind = EffectKind::Pop;
    e.length = 0.2f;
    return SynthesizeEffect(e);
  }());
  EXPECT_FALSE(clips[1].clip->hasData());
  EXPECT_DOUBLE_EQ(clips[1].clip->length(), AudioClip::EstimateSpeechSeconds("Close the valve"));
  // 800 samples at 8000 a second give 0.1 s, taken from the file since no length is declared.
  EXPECT_DOUBLE_EQ(clips[3].clip->length(), 0.1);
  ASSERT_EQ(world.log().lines().size(), 1u);
  EXPECT_EQ(world.log().lines()[0].text,
            "2 spoken lines are not in the clip cache " + cache.string() +
                ", so they are silent and timed by estimate; build the clips (clip-build)");
}

}  // namespace
}  // namespace mw
