/*
 * Scans content YAML for audio clips, builds their speech and effects into a cache, and loads the
 * cached samples back. Tests write YAML through the fixture and compare the scanned clips, the
 * build report or the files on disk; one calls the speech synthesizer directly instead. The cache
 * joins the two halves: Build fills it, and ClipLoader finds a clip's file there. A test that
 * loads therefore needs a filled cache, then scans, requests each clip and calls Finish before it
 * reads any samples.
 */
#include <gtest/gtest.h>

#include "engine/audio/effect_synth.h"
#include "engine/clip_build_fixture.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

using ClipBuild = test::ClipFolders;

// The pointer does not own the clip, so `clips` has to outlive it. The first match wins, and null
// means that no clip has the name.
const AudioClip* Named(const std::vector<DeclaredClip>& clips, const std::string& name) {
  for (auto& d : clips)
    if (d.clip->assetName == name) return d.clip.get();
  return nullptr;
}

TEST_F(ClipBuild, FindsClipsWhereverContentDeclaresThem) {
  // A clip may be declared by a `type` key, by a tag, or with the type name as its key. The
  // Material is passed over although it has a text, and the list after `---` counts as part of the
  // same file.
  Write("scene.yaml", R"(assets:
  - {type: AudioClip, name: Intro, text: Welcome to the plant}
  - !AudioClip {name: Tagged, effect: {kind: pop}}
  - AudioClip: {name: Keyed, voice: hi, text: नमस्ते}
  - {type: Material, name: Steel, text: not a clip}
objects:
  - name: Speaker
    components:
      - {type: AudioSource, clip: Intro}
---
- {type: AudioClip, name: Second, file: sounds/a.wav}
)");
  Write("sims/bad.yaml", "- {type: AudioClip, name: Bad, effect: {kind: gong}}\n- {type: AudioClip, text: [1]}\n");
  Write("sims/broken.yaml", "a: [1, 2\n");
  std::vector<std::string> errors;
  const auto clips = FindDeclaredClips(content, errors);
  std::vector<std::string> names;
  names.reserve(clips.size());
  for (auto& d : clips) names.push_back(d.clip->assetName);
  // A clip with a bad field is still listed, so Bad and the nameless clip appear here as well as
  // in `errors`.
  EXPECT_EQ(names, (std::vector<std::string>{"Intro", "Tagged", "Keyed", "Second", "Bad", ""}));
  EXPECT_EQ(clips[0].where, "content/scene.yaml:2");
  EXPECT_EQ(Named(clips, "Keyed")->voice, SpeechVoice::Hindi);
  EXPECT_EQ(Named(clips, "Tagged")->effect.kind, EffectKind::Pop);
  EXPECT_EQ(Named(clips, "Second")->file, "sounds/a.wav");
  ASSERT_EQ(errors.size(), 3u);
  // rfind from position 0 can only match at the start, which makes this a prefix test and leaves
  // the rest of the message free.
  EXPECT_EQ(errors[0].rfind("content/sims/bad.yaml:1: 'gong' is not one of: none, pop,", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1], "content/sims/bad.yaml:2: expected text");
  EXPECT_EQ(errors[2].rfind("content/sims/broken.yaml:2: ", 0), 0u) << errors[2];
}

TEST_F(ClipBuild, MakesEachLineAndEffectOnceAndOnlyWhatTheCacheLacks) {
  Write("a.yaml", R"(- {type: AudioClip, name: Intro, text: Put on your helmet before you go in}
- {type: AudioClip, name: Again, text: Put on your helmet before you go in}
- {type: AudioClip, name: Hindi, voice: hi, text: अंदर जाने से पहले हेलमेट पहनें}
- {type: AudioClip, name: Chime, effect: {kind: chime}}
)");
  auto first = Build();
  EXPECT_TRUE(first.errors.empty()) << first.errors.front();
  // Intro and Again share one text, so four clips need two spoken lines and one effect: three
  // files.
  EXPECT_EQ(first.spoken, 2);
  EXPECT_EQ(first.effects, 1);
  EXPECT_EQ(CachedFiles(), 3u);

  auto second = Build();
  EXPECT_EQ(second.spoken + second.effects, 0);
  EXPECT_EQ(second.cached, 3);

  Write("a.yaml", R"(- {type: AudioClip, name: Intro, text: Put on your helmet and gloves before you go in}
- {type: AudioClip, name: Chime, effect: {kind: chime}}
)");
  auto third = Build();
  EXPECT_EQ(third.spoken, 1);
  EXPECT_EQ(third.cached, 1);
  EXPECT_EQ(CachedFiles(), 4u);  // the old line's file stays; nothing names it now

  // The loader gives clips the cached samples, so lengths are the real ones.
  Write("a.yaml", R"(- {type: AudioClip, name: Intro, text: Put on your helmet before you go in}
- {type: AudioClip, name: Hindi, voice: hi, text: अंदर जाने से पहले हेलमेट पहनें}
)");
  // No build runs after this rewrite. The first build spoke both lines, and their files are still
  // cached although the third build's content named neither.
  auto clips = Scan();
  World world;
  ClipLoader loader(world.log(), {content, cache});
  for (auto& d : clips) loader.Request(*d.clip);
  loader.Finish();
  EXPECT_TRUE(world.log().lines().empty());
  for (auto& d : clips) {
    ASSERT_TRUE(d.clip->hasData()) << d.clip->assetName;
    EXPECT_NEAR(d.clip->length(), SoundFileSeconds(cache / CachedClipName(*d.clip)), 1e-9);
    EXPECT_GT(d.clip->length(), 1.0);
  }
  EXPECT_EQ(clips[0].clip->sampleRate(), 16000);  // English speaks through one program,
  EXPECT_EQ(clips[1].clip->sampleRate(), 22050);  // Hindi through the other
}

TEST_F(ClipBuild, TextIsSpokenAndNeverRunAsACommand) {
  const auto marker = (root / "marker").string();
  // The first line begins like a command-line option and the second holds shell substitutions and
  // a redirection. Either would create the marker file if a shell ran it.
  const std::string lines[] = {
      "-o " + marker + " check the \"main\" valve; touch " + marker,
      "Then $(touch " + marker + ") and `touch " + marker + "` && echo 'done' > " + marker,
  };
  for (const auto& voice : {SpeechVoice::English, SpeechVoice::Hindi})
    for (const auto& line : lines) {
      const auto wav = root / "line.wav";
      EXPECT_EQ(SynthesizeSpeech(VoiceInfo(voice), line, wav), "");
      std::string error;
      auto sound = ReadSoundFile(wav, &error);
      if (!sound) FAIL() << error;
      EXPECT_GT(sound->seconds(), 2.5) << line;  // the whole line, not a cut-off option
      EXPECT_FALSE(std::filesystem::exists(marker)) << line;
      // Removed so that the next pass cannot read this pass's sound in place of its own.
      std::filesystem::remove(wav);
    }
  EXPECT_EQ(RunProgram({"no-such-speech-program"}), -1);
}

TEST_F(ClipBuild, DeclaredLengthsPadClipsAndWarnWhenALineOutlastsIt) {
  Write("a.yaml", R"(- {type: AudioClip, name: Padded, length: 4, text: Stop}
- {type: AudioClip, name: Cut, length: 1, text: This line takes a good deal longer than one second to say}
)");
  auto report = Build();
  // Only Cut warns, since "Stop" fits within its four seconds. The assertion also guards the index
  // below.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].rfind("content/a.yaml:2: the line lasts ", 0), 0u) << report.warnings[0];
  EXPECT_NE(report.warnings[0].find("longer than its declared length 1.00 s; raise the length or shorten the line"),
            std::string::npos);

  auto clips = Scan();
  World world;
  ClipLoader loader(world.log(), {content, cache});
  for (auto& d : clips) loader.Request(*d.clip);
  loader.Finish();
  EXPECT_DOUBLE_EQ(Named(clips, "Padded")->length(), 4.0);
  EXPECT_GT(Named(clips, "Cut")->length(), 1.5);  // samples win over a length too short for them
}

}  // namespace
}  // namespace mw
