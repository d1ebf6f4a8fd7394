/*
 * Drives a class through its type record alone: fields are looked up by name and filled from YAML,
 * and actions are called the same way. Gauge has the fields and actions, FineGauge inherits them,
 * and Errors collects what the readers report. The registrations at the end are what let the
 * lookups by name succeed.
 */
#include <gtest/gtest.h>

#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {
namespace {

// The values skip 1, so a reader that took a name's place in the list for its value would give
// Trainer 1 and fail.
enum class Mode { Solo = 0, Trainer = 2 };
MW_ENUM_NAMES(Mode, {"Solo", 0}, {"Trainer", 2})

class Gauge : public Component {
  MW_TYPE(Gauge, Component)
  float level = 0.5f;
  MW_FIELD(level)
  std::vector<int> marks;
  MW_FIELD(marks)
  Mode mode = Mode::Solo;
  MW_FIELD(mode)
  Color tint;
  MW_FIELD(tint)
  int resets = 0;
  void Reset() { ++resets; }
  MW_ACTION(Reset)
  void SetLevel(float v) { level = v; }
  MW_ACTION(SetLevel)
};

class FineGauge : public Gauge {
  MW_TYPE(FineGauge, Gauge)
};

// Resolves no references, which is enough here because Gauge has no field that refers to a node,
// component or asset.
struct Errors : ReadContext {
  std::vector<std::string> errors;
  void Error(const YAML::Node& at, const std::string& what) override {
    errors.push_back(std::to_string(LineOf(at)) + ": " + what);
  }
  Node* ResolveNode(const YAML::Node&) override { return nullptr; }
  Component* ResolveComponent(const YAML::Node&, const TypeInfo&) override { return nullptr; }
  Asset* ResolveAsset(const YAML::Node&, const TypeInfo&) override { return nullptr; }
};

TEST(Types, RegisteredClassesCarryBaseFactoryFieldsAndActions) {
  const TypeInfo* fine = TypeRegistry::Find("FineGauge");
  ASSERT_NE(fine, nullptr);
  EXPECT_TRUE(fine->IsA(*TypeRegistry::Find("Component")));
  EXPECT_FALSE(TypeRegistry::Find("Gauge")->IsA(*fine));
  auto obj = fine->make();
  auto& g = dynamic_cast<FineGauge&>(*obj);
  Errors ctx;
  YAML::Node doc = YAML::Load("level: 2.5\nmarks: [1, 2, 3]\nmode: Trainer\ntint: '#ff000080'\n");
  // The fields are declared by Gauge but asked of FineGauge, so the lookup has to reach the base
  // type.
  for (const char* f : {"level", "marks", "mode", "tint"}) fine->FindField(f)->read(g, doc[f], ctx);
  EXPECT_TRUE(ctx.errors.empty());
  EXPECT_FLOAT_EQ(g.level, 2.5f);
  EXPECT_EQ(g.marks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g.mode, Mode::Trainer);
  // The last two hex digits are alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(g.tint.a, 128 / 255.0f, 1e-6);
  fine->FindAction("Reset")->call(g, {}, &ctx);
  YAML::Node arg = YAML::Load("0.25");
  fine->FindAction("SetLevel")->call(g, arg, &ctx);
  EXPECT_EQ(g.resets, 1);
  EXPECT_FLOAT_EQ(g.level, 0.25f);
}

TEST(Types, BadValuesAreReportedWithTheirLine) {
  Gauge g;
  Errors ctx;
  YAML::Node doc = YAML::Load("level: high\nmarks: [1, x]\nmode: Remote\ntint: [1, 2]\n");
  const TypeInfo& t = TypeOf<Gauge>();
  // One context serves all four reads, so a failed read must not stop the next, and the errors
  // come in reading order.
  for (const char* f : {"level", "marks", "mode", "tint"}) t.FindField(f)->read(g, doc[f], ctx);
  ASSERT_EQ(ctx.errors.size(), 4u);
  EXPECT_EQ(ctx.errors[0], "1: expected a number, not 'high'");
  EXPECT_EQ(ctx.errors[1], "2: expected a whole number, not 'x'");
  EXPECT_EQ(ctx.errors[2], "3: 'Remote' is not one of: Solo, Trainer");
  EXPECT_EQ(ctx.errors[3], "4: expected a colour [r, g, b] or [r, g, b, a]");
  EXPECT_FLOAT_EQ(g.level, 0.5f);  // left as it was
}

}  // namespace
}  // namespace mw

MW_REGISTER(mw::Gauge)
MW_REGISTER(mw::FineGauge)
