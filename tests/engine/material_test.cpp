/*
 * Checks how materials hold named properties, how content fills them, and how a run's changes are
 * kept apart from content. Library stands in for the content loader: it feeds YAML to the fields
 * of a type and finds assets by name. A renderer starts out with shared materials and swaps in
 * instances of its own when asked for them. A shared material goes back to its content values on
 * scene unload, while an instance keeps what the run gave it.
 */
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

const Color kBlack{0, 0, 0, 1}, kCyan{0, 1, 1, 1};

// Resolves library assets from a list and keeps the errors.
struct Library : ReadContext {
  // Points at objects the tests own, so they have to outlive their use through the library.
  std::vector<Asset*> assets;
  std::vector<std::string> errors;
  void Error(const YAML::Node& at, const std::string& what) override {
    errors.push_back(std::to_string(LineOf(at)) + ": " + what);
  }
  Node* ResolveNode(const YAML::Node&) override { return nullptr; }
  Component* ResolveComponent(const YAML::Node&, const TypeInfo&) override { return nullptr; }
  // Name and type must both match, so a material that has a texture's name is not taken for it. A
  // miss is reported and gives null.
  Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo& wanted) override {
    for (Asset* a : assets)
      if (a->assetName == ref.Scalar() && TypeOfAsset(*a).IsA(wanted)) return a;
    Error(ref, "no " + wanted.name + " named '" + ref.Scalar() + "'");
    return nullptr;
  }
  // Anything that is not a Material counts as a Texture; a third kind of asset in the list would
  // need a case here.
  static const TypeInfo& TypeOfAsset(Asset& a) {
    return dynamic_cast<Material*>(&a) ? TypeOf<Material>() : TypeOf<Texture>();
  }
  // Reads every key of `yaml` as a field of `obj`, as the content loader does.
  void Read(Lifetime& obj, const TypeInfo& type, const std::string& yaml) {
    YAML::Node doc = YAML::Load(yaml);
    // Keys are read in the order written, so errors come in that order too. An unknown key ends
    // this call through ASSERT_NE, but the test that called it goes on.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const FieldInfo* f = type.FindField(it->first.Scalar());
      ASSERT_NE(f, nullptr) << it->first.Scalar();
      f->read(obj, it->second, *this);
    }
  }
};

TEST(Material, PropertiesTexturesAndKeywordsByName) {
  Material m;
  Texture green;
  EXPECT_FALSE(m.HasFloat("_Opacity"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Opacity"), 0);  // missing properties read as nothing
  EXPECT_EQ(m.GetColor("_EmissionColor"), kBlack);
  EXPECT_EQ(m.GetTexture("_Albedo"), nullptr);
  m.SetFloat("_Opacity", 0.4f);
  // Setting a name again replaces its value: the count below stays at 1.
  m.SetFloat("_Opacity", 0.5f);
  m.SetColor("_EmissionColor", kCyan);
  m.SetTexture("_Albedo", &green);
  m.SetTexturePattern("_MainTex", "checker");
  m.SetTextureOffset("_DetailAlbedoMap", {0.09f, 0.09f});
  EXPECT_TRUE(m.HasFloat("_Opacity"));
  EXPECT_EQ(m.floats().size(), 1u);
  EXPECT_FLOAT_EQ(m.GetFloat("_Opacity"), 0.5f);
  EXPECT_EQ(m.GetColor("_EmissionColor"), kCyan);
  EXPECT_EQ(m.GetTexture("_Albedo"), &green);
  // An entry with a pattern exists but has no Texture, so GetTexture gives null while FindTexture
  // finds it.
  EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(m.FindTexture("_MainTex")->pattern, "checker");
  EXPECT_EQ(m.GetTextureOffset("_DetailAlbedoMap"), Vec2(0.09f, 0.09f));
  // Setting only an offset creates the entry with a scale of 1, 1.
  EXPECT_EQ(m.GetTextureScale("_DetailAlbedoMap"), Vec2(1, 1));
  m.SetTexture("_MainTex", &green);  // a texture replaces a pattern
  EXPECT_TRUE(m.FindTexture("_MainTex")->pattern.empty());

  m.EnableKeyword("_LightGlow1");
  // Enabling twice keeps one entry, so a single disable is enough to turn the keyword off.
  m.EnableKeyword("_LightGlow1");
  EXPECT_TRUE(m.IsKeywordEnabled("_LightGlow1"));
  EXPECT_EQ(m.keywords().size(), 1u);
  // The version moves when the material really changes, so whoever compares it can skip calls that
  // had no effect.
  const uint64_t v = m.version();
  m.DisableKeyword("_Brightness");  // not enabled: no change
  EXPECT_EQ(m.version(), v);
  m.DisableKeyword("_LightGlow1");
  EXPECT_FALSE(m.IsKeywordEnabled("_LightGlow1"));
  EXPECT_GT(m.version(), v);
}

TEST(Material, ContentDeclaresMaterialsAndReportsBadEntries) {
  Library lib;
  Texture plate;
  plate.assetName = "SteelPlate";
  lib.assets.push_back(&plate);
  Material m;
  lib.Read(m, TypeOf<Material>(),
           "shader: standard\n"
           "floats: {_Metallic: 0.5, _Transtion1: 0}\n"
           "colors: {_EmissionColor: [0, 0, 0, 1], _Color: '#ff0000'}\n"
           "textures: {_MainTex: SteelPlate, _DetailAlbedoMap: {pattern: noise, offset: [0.1, 0], scale: [2, 2]}}\n"
           "keywords: [_EMISSION]\n");
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(lib.errors.empty()) << lib.errors.front();
  EXPECT_EQ(m.shader(), "standard");
  EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.5f);
  EXPECT_TRUE(m.HasFloat("_Transtion1"));
  EXPECT_EQ(m.GetColor("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m.GetTexture("_MainTex"), &plate);
  EXPECT_EQ(m.FindTexture("_DetailAlbedoMap")->pattern, "noise");
  EXPECT_EQ(m.GetTextureScale("_DetailAlbedoMap"), Vec2(2, 2));
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(m.changedByRun());  // content values are not a change

  Material bad;
  lib.Read(bad, TypeOf<Material>(),
           "floats: [1, 2]\n"
           "colors: {_Color: red}\n"
           "textures: {_MainTex: Missing, _Albedo: {pattern: x, tint: 1}}\n");
  EXPECT_EQ(lib.errors, (std::vector<std::string>{
                            "1: expected a map of names to number",
                            "2: expected a colour [r, g, b] or [r, g, b, a]",
                            "3: no Texture named 'Missing'",
                            "3: unknown texture key 'tint' (texture, pattern, offset, scale)",
                        }));

  // A renderer names its shared materials.
  lib.errors.clear();
  m.assetName = "PanelSteel";
  lib.assets.push_back(&m);
  Renderer r;
  lib.Read(r, TypeOf<Renderer>(), "materials: [PanelSteel, PanelSteel]\ncastShadows: false\n");
  EXPECT_TRUE(lib.errors.empty());
  // One material may fill several slots; the list is kept as written, duplicates included.
  EXPECT_EQ(r.sharedMaterials(), (std::vector<Material*>{&m, &m}));
  EXPECT_FALSE(r.castShadows);
}

TEST(Renderer, OwnInstancesLeaveTheSharedMaterialAndOtherRenderersAlone) {
  World w;
  World::Scope s(w);
  Material shared, second;
  shared.SetColor("_EmissionColor", kBlack);
  Renderer* a = w.CreateNode("a")->AddComponent<Renderer>();
  Renderer* b = w.CreateNode("b")->AddComponent<Renderer>();
  Renderer* empty = w.CreateNode("empty")->AddComponent<Renderer>();
  a->SetMaterials({&shared, &second});
  b->SetMaterial(&shared);

  // Asking for the material makes a copy for slot 0 and puts it there, so changes reach neither
  // the shared material nor renderer b.
  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &shared);
  EXPECT_TRUE(own->isInstance());
  EXPECT_EQ(a->material(), own);  // made once
  own->SetColor("_EmissionColor", kCyan);
  EXPECT_EQ(shared.GetColor("_EmissionColor"), kBlack);
  EXPECT_EQ(b->sharedMaterial(), &shared);
  EXPECT_EQ(a->sharedMaterials(), (std::vector<Material*>{own, &second}));  // slot 1 untouched
  // Asks for all slots: slot 0 keeps the instance it already has, and slot 1 now gets one in place
  // of the second material.
  auto all = a->materials();
  EXPECT_EQ(all[0], own);
  EXPECT_NE(all[1], &second);
  EXPECT_EQ(empty->material(), nullptr);
  EXPECT_EQ(empty->sharedMaterial(), nullptr);

  // An instance handed to another renderer lives on with it.
  Renderer* ghost = w.CreateNode("ghost")->AddComponent<Renderer>();
  ghost->SetMaterial(own);
  // The renderer that made the instance goes away at once. The one that took it over has to keep
  // it alive, or the pointer would dangle.
  w.DestroyImmediate(&a->node());
  ASSERT_EQ(ghost->sharedMaterial(), own);
  EXPECT_EQ(own->GetColor("_EmissionColor"), kCyan);
}

TEST(Material, SceneUnloadReturnsASharedMaterialToItsContentValues) {
  Library lib;
  Material m;
  lib.Read(m, TypeOf<Material>(), "floats: {_Transtion1: 1}\ncolors: {_Color: [1, 1, 1, 1]}\n");
  // Reading content counts as the resting state, so an unload right after it must not even move
  // the version.
  const uint64_t atRest = m.version();
  m.OnSceneUnload();  // unchanged: nothing to do
  EXPECT_EQ(m.version(), atRest);

  auto instance = Material::InstanceOf(m);
  // The second round shows that restoring leaves the content values whole, ready for the next run.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Covers both kinds of change: values that content set, such as 1 turned to 0, and entries
    // that only the run added.
    m.SetFloat("_Transtion1", 0);
    m.SetFloat("_ColourSwitch", 1);
    m.SetColor("_Color", kCyan);
    m.EnableKeyword("_LightGlow1");
    m.SetTexturePattern("_Albedo", "solid");
    m.SetShader("unlit");
    EXPECT_TRUE(m.changedByRun());
    m.OnSceneUnload();
    EXPECT_FALSE(m.changedByRun());
    EXPECT_FLOAT_EQ(m.GetFloat("_Transtion1"), 1);
    // An added property is removed again, not set to zero, so HasFloat tells the difference.
    EXPECT_FALSE(m.HasFloat("_ColourSwitch"));
    EXPECT_EQ(m.GetColor("_Color"), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(m.IsKeywordEnabled("_LightGlow1"));
    EXPECT_FALSE(m.HasTexture("_Albedo"));
    EXPECT_TRUE(m.shader().empty());
  }
  // An instance is the run's own: it keeps no content values to return to.
  instance->SetFloat("_Transtion1", 0.5f);
  // The unload neither resets the 0.5 to the 1 it was copied with, nor counts the instance as
  // changed.
  instance->OnSceneUnload();
  EXPECT_FLOAT_EQ(instance->GetFloat("_Transtion1"), 0.5f);
  EXPECT_FALSE(instance->changedByRun());
}

}  // namespace
}  // namespace mw
