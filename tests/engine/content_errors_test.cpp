/*
 * Loads deliberately broken content and compares the complete list of errors, each with its file
 * and line. A table of cases feeds one parameterised test, which also checks that a failed load
 * leaves the world as it was. Two further tests cover errors spread over several files in one
 * load, and CheckContent, which goes through a whole content folder without a scene being named.
 * Expected lines are counted by hand from the YAML strings, so adding or removing a line in one
 * shifts the numbers beside it.
 */
#include <gtest/gtest.h>

#include "engine/content/content_check.h"
#include "engine/content/scene_loader.h"
#include "engine/content_test_types.h"

namespace mw::test {
namespace {

struct Case {
  // Becomes the test's name once every character other than a letter or digit is turned into an
  // underscore, so two cases must still differ after that: "unknown type" gives unknown_type.
  const char* what;
  std::map<std::string, std::string> files;  // scenes/s.yaml is loaded
  // The whole expected list, in order. A missing, extra or reordered message fails the case.
  std::vector<std::string> errors;
};

// One object A with the given components (indented as list items under `components:`).
std::string WithA(const std::string& components, const std::string& more = "") {
  return "roots:\n  - name: A\n    components:\n" + components + more;
}

const Case kCases[] = {
    {"unknown type", {{"scenes/s.yaml", WithA("      - type: Gizmo\n")}}, {"scenes/s.yaml:4: unknown type 'Gizmo'"}},
    {"unknown field",
     {{"scenes/s.yaml", WithA("      - type: Sensor\n        rnage: 2\n")}},
     {"scenes/s.yaml:5: Sensor has no field 'rnage'"}},
    {"wrong kind of value",
     {{"scenes/s.yaml", WithA("      - type: Sensor\n        range: far\n")}},
     {"scenes/s.yaml:5: expected a number, not 'far'"}},
    {"not a component",
     {{"scenes/s.yaml", WithA("      - type: Clip\n")}},
     {"scenes/s.yaml:4: 'Clip' is not a component type"}},
    {"duplicate key",
     {{"scenes/s.yaml", "roots:\n  - name: A\n    name: B\n"}},
     {"scenes/s.yaml:3: duplicate key 'name' (first given at line 2)"}},
    {"unknown key of an object",
     {{"scenes/s.yaml", "roots:\n  - name: A\n    colour: red\n"}},
     {"scenes/s.yaml:3: 'colour' is not a key of an object"}},
    {"syntax", {{"scenes/s.yaml", "roots:\n  - name: [A\n"}}, {"scenes/s.yaml:3: end of sequence flow not found"}},
    {"no such object",
     {{"scenes/s.yaml", WithA("      - type: Probe\n        target: Nowhere\n        others: [A/Nowhere]\n")}},
     {"scenes/s.yaml:5: no object named 'Nowhere'", "scenes/s.yaml:6: no object at 'A/Nowhere'"}},
    {"ambiguous name",
     {{"scenes/s.yaml", WithA("      - type: Probe\n        target: Twin\n",
                              "    children:\n      - name: Twin\n      - name: Twin\n")}},
     {"scenes/s.yaml:5: 2 objects are named 'Twin'; give a path"}},
    {"missing component",
     {{"scenes/s.yaml", WithA("      - type: Probe\n        sensor: A\n")}},
     {"scenes/s.yaml:5: 'A' has no Sensor component"}},
    {"type name of the wrong kind",
     {{"scenes/s.yaml", WithA("      - type: Probe\n        sensor: A#Probe\n")}},
     {"scenes/s.yaml:5: a Probe is not a Sensor"}},
    {"no such asset, or of another type",
     {{"scenes/s.yaml",
       WithA("      - type: Probe\n        clip: Missing\n      - type: Probe\n        clip: Colours\n")},
      {"assets/a.yaml", "assets:\n  - {type: Palette, name: Colours}\n"}},
     {"scenes/s.yaml:5: no asset named 'Missing'", "scenes/s.yaml:7: asset 'Colours' is a Palette, not a Clip"}},
    {"required field",
     {{"scenes/s.yaml", WithA("      - type: Needy\n")}},
     {"scenes/s.yaml:4: Needy needs 'target' (reference to an object)"}},
    {"bound actions",
     {{"scenes/s.yaml", WithA("      - type: Sensor\n      - type: Switch\n        flipped:\n"
                              "          - {target: A, call: Jump}\n"
                              "          - {target: A, call: SetRange, arg: lots}\n"
                              "          - {target: A, call: Trip, arg: 1}\n"
                              "          - {target: A, call: SetRange}\n"
                              "          - {target: A, call: Nope.Begin}\n"
                              "          - {target: A, call: Stage.Jump}\n"
                              "          - {target: A, call: Stage.Begin}\n")}},
     {"scenes/s.yaml:7: 'A' has no action 'Jump'", "scenes/s.yaml:8: expected a number, not 'lots'",
      "scenes/s.yaml:9: action 'Trip' takes no argument",
      "scenes/s.yaml:10: action 'SetRange' needs an argument (arg:)",
      "scenes/s.yaml:11: unknown type 'Nope' in 'Nope.Begin'", "scenes/s.yaml:12: Stage has no action 'Jump'",
      "scenes/s.yaml:13: 'A' has no component that routes actions to a Stage"}},
    {"missing template file",
     {{"scenes/s.yaml", "uses: [templates/none.yaml]\nroots: []\n"}},
     {"scenes/s.yaml:1: no file 'templates/none.yaml'"}},
    {"template errors name the instance",
     {{"templates/t.yaml",
       "templates:\n  - name: Part\n    params: {size: 1}\n    components:\n"
       "      - type: Sensor\n        range: ${size * 2 + oops}\n"
       "      - type: Probe\n        target: Nowhere\n"},
      {"scenes/s.yaml",
       "uses: [templates/t.yaml]\nroots:\n  - template: Part\n    params: {colour: red}\n"
       "  - template: Gear\n  - template: Part\n    overrides:\n      - {path: Axle, type: Sensor}\n"
       "      - {type: Switch}\n  - {template: Part}\n"}},
     {"scenes/s.yaml:4: template 'Part' has no parameter 'colour'", "scenes/s.yaml:5: unknown template 'Gear'",
      "scenes/s.yaml:8: template 'Part' has no object 'Axle'", "scenes/s.yaml:9: 'Part' has no Switch component",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message, wrapped
      "templates/t.yaml:6: unknown parameter 'oops' in '${size * 2 + oops}' (instanced at scenes/s.yaml:3, and 2 "
      "more places)",
      "templates/t.yaml:8: no object named 'Nowhere' (instanced at scenes/s.yaml:3, and 2 more places)"}},
    {"nested instances and cycles",
     {{"templates/t.yaml",
       "templates:\n  - name: Outer\n    children:\n      - template: Inner\n"
       "  - name: Inner\n    components:\n      - {type: Sensor, range: \"${1 / 0}\"}\n"
       "    children:\n      - template: Outer\n"},
      {"scenes/s.yaml", "uses: [templates/t.yaml]\nroots:\n  - template: Outer\n"}},
     {"templates/t.yaml:7: division by zero in '${1 / 0}' (instanced at templates/t.yaml:4, from scenes/s.yaml:3)",
      "templates/t.yaml:9: template 'Outer' contains itself (Outer > Inner > Outer) (instanced at templates/t.yaml:4, "
      "from scenes/s.yaml:3)"}},
    {"repetition",
     {{"scenes/s.yaml",
       "roots:\n  - name: Post\n    row: {count: -1, step: [1, 0, 0]}\n"
       "  - name: Bolt\n    ring: {count: 3}\n  - name: \"P${j}\"\n"}},
     {"scenes/s.yaml:3: count must be between 0 and 10000", "scenes/s.yaml:5: a ring needs a 'radius'",
      "scenes/s.yaml:6: unknown parameter 'j' in '${j}'"}},
    {"'.' outside a template",
     {{"scenes/s.yaml", WithA("      - type: Probe\n        target: .\n")}},
     {"scenes/s.yaml:5: '.' names a template's own object, and this is not inside a template"}},
    {"asset files",
     {{"assets/a.yaml",
       "assets:\n  - type: Clip\n    name: Intro\n    txt: Hello\n    next: Outro\n"
       "  - {type: Clip, name: Intro}\n  - {type: Sensor, name: S}\n"},
      {"scenes/s.yaml", "roots: []\n"}},
     {"assets/a.yaml:4: Clip has no field 'txt'", "assets/a.yaml:5: no asset named 'Outro'",
      "assets/a.yaml:6: asset 'Intro' is already defined at assets/a.yaml:3",
      "assets/a.yaml:7: 'Sensor' is not an asset type"}},
};

class ContentErrors : public ::testing::TestWithParam<Case> {};

TEST_P(ContentErrors, AreReportedAtTheirLine) {
  // The echo default is static, so the test sets it itself and does not rely on another test
  // having run first.
  Log::SetDefaultEcho(false);
  const Case& c = GetParam();
  TempContent content(c.files);
  World world;
  World::Scope scope(world);
  Node* kept = world.CreateNode("Kept");
  // Marked before the load, so that this root should survive it. It gives the checks below
  // something to tell apart from the failed scene's objects.
  world.KeepAcrossLoads(kept);
  auto op = SceneLoader(content.dir).Load(world, "scenes/s.yaml");
  EXPECT_FALSE(op->ok());
  // Comparing whole lists also proves that one mistake does not set off further messages.
  EXPECT_EQ(op->errors(), c.errors);
  // Nothing of the failed scene stays, and no hook of it ran.
  ASSERT_EQ(world.roots().size(), 1u);
  EXPECT_EQ(world.roots()[0], kept);
  // An empty log shows too that load errors are reported through the operation and are not written
  // to the world's log.
  EXPECT_TRUE(world.log().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Content, ContentErrors, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  // GoogleTest accepts only letters, digits and underscores in these names. The cast is needed
  // because std::isalnum is undefined for a negative char.
  for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// The parameterised runs are registered under the prefix Content, as Content/ContentErrors, so
// this plain test can use the same suite name without a clash.
TEST(ContentErrors, SeveralInOneRunAcrossFiles) {
  Log::SetDefaultEcho(false);
  TempContent content(
      {{"templates/t.yaml", "templates:\n  - name: Part\n    components:\n      - {type: Sensor, range: x}\n"},
       {"scenes/s.yaml",
        "uses: [templates/t.yaml]\nroots:\n  - template: Part\n  - name: B\n"
        "    components:\n      - type: Gizmo\n      - type: Probe\n"
        "        target: Nowhere\n        count: 1.5\n"}});
  World world;
  // The short name "s" finds the same scene as "scenes/s.yaml", and the messages use the full path
  // either way.
  auto op = SceneLoader(content.dir).Load(world, "s");
  EXPECT_EQ(op->errors(), (std::vector<std::string>{
                              "scenes/s.yaml:6: unknown type 'Gizmo'",
                              "scenes/s.yaml:8: no object named 'Nowhere'",
                              "scenes/s.yaml:9: expected a whole number, not '1.5'",
                              "templates/t.yaml:4: expected a number, not 'x' (instanced at scenes/s.yaml:3)",
                          }));
  // Nothing was marked to be kept here, so the failed load leaves no roots at all.
  EXPECT_TRUE(world.roots().empty());
}

TEST(ContentCheck, ChecksEveryFileAndSaysEachTemplateErrorOnce) {
  Log::SetDefaultEcho(false);
  // Part has two kinds of mistake. The bad range is wrong wherever Part is used, but the missing
  // target depends on the parameter: a.yaml passes one, while b.yaml leaves the null default. No
  // scene uses unused.yaml, and other.yaml is neither a scene, a template file nor an asset file.
  TempContent content({
      {"templates/t.yaml",
       "templates:\n  - name: Part\n    params: {target: ~}\n    components:\n"
       "      - {type: Sensor, range: x}\n      - {type: Needy, target: \"${target}\"}\n"},
      {"templates/unused.yaml", "templates:\n  - name: Spare\n    components:\n      - {type: Gizmo}\n"},
      {"scenes/a.yaml", "uses: [templates/t.yaml]\nroots:\n  - template: Part\n    params: {target: Part}\n"},
      {"scenes/b.yaml", "uses: [templates/t.yaml]\nroots:\n  - {template: Part}\n"},
      {"assets/a.yaml", "assets:\n  - {type: Clip, name: Intro, length: long}\n"},
      {"settings/other.yaml", "a: 1\na: 2\n"},
  });
  CheckReport r = CheckContent(content.dir);
  // The bad range is listed once and names no instance, though two scenes use Part. The missing
  // target names scenes/b.yaml:3, the only place where it happens, and comes after the errors that
  // need no instance.
  EXPECT_EQ(r.errors,
            (std::vector<std::string>{
                "assets/a.yaml:2: expected a number, not 'long'",
                "settings/other.yaml:2: duplicate key 'a' (first given at line 1)",
                "templates/t.yaml:5: expected a number, not 'x'",
                "templates/unused.yaml:4: unknown type 'Gizmo'",
                "templates/t.yaml:6: Needy needs 'target' (reference to an object) (instanced at scenes/b.yaml:3)",
            }));
  // The settings file is not among the files counted, but its duplicate key is one of the five
  // errors.
  EXPECT_EQ(r.Summary(), "2 scenes, 2 template files, 1 asset file: 5 errors");
  // The fixture folder has to pass the check with no errors, so a new fixture with a deliberate
  // mistake would fail here.
  EXPECT_EQ(CheckContent(Fixtures()).errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace mw::test
