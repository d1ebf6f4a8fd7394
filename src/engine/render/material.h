#pragma once
// Materials as state: the shader, named properties and keywords that a renderer draws with.
// A shared material is a library asset; a renderer's own instance is a copy that only that
// renderer uses. A shared material that a run changes returns to its content values when the
// scene unloads.
//
// In content:
//   - type: Material
//     assetName: PanelSteel
//     shader: standard
//     floats: {_Metallic: 0.5}
//     colors: {_EmissionColor: [0, 0, 0, 1]}
//     textures: {_MainTex: SteelPlate, _DetailAlbedoMap: {pattern: noise, scale: [2, 2]}}
//     keywords: [_EMISSION]
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/asset.h"

namespace mw {

// Values by name in the order content gave them. Materials hold a handful of properties,
// so a flat list beats a map.
template <class T>
struct NamedValues {
  std::vector<std::pair<std::string, T>> items;

  const T* Find(std::string_view name) const {
    for (auto& [n, v] : items)
      if (n == name) return &v;
    return nullptr;
  }
  T* Find(std::string_view name) {
    for (auto& [n, v] : items)
      if (n == name) return &v;
    return nullptr;
  }
  T& Set(std::string_view name, T value) {
    if (T* v = Find(name)) return *v = std::move(value);
    return items.emplace_back(std::string(name), std::move(value)).second;
  }
  size_t size() const { return items.size(); }
};

// An image: a file of the content folder, or a procedural pattern and its parameters.
class Texture : public Asset {
  MW_TYPE(Texture, Asset)
  std::string file;  // relative to the content folder; empty for a pattern
  MW_FIELD(file)
  std::string pattern;  // one of the patterns of pattern.h
  MW_FIELD(pattern)
  int size = 256;  // pixels along each side of a pattern
  MW_FIELD(size)
  NamedValues<float> params;
  MW_FIELD(params)
  NamedValues<Color> colors;
  MW_FIELD(colors)
};

// What a texture property holds: a library texture or a pattern by name, with its placement.
struct TextureBinding {
  Ref<Texture> texture;
  std::string pattern;
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
};

class Material : public Asset, public std::enable_shared_from_this<Material> {
  MW_TYPE(Material, Asset)
  Material() = default;
  // A renderer's own copy of `source`; it starts with the values `source` has now.
  static std::shared_ptr<Material> InstanceOf(const Material& source);

  const std::string& shader() const { return shader_; }
  void SetShader(std::string name);

  // Missing properties read as 0, black and no texture.
  bool HasFloat(std::string_view name) const { return floats_.Find(name) != nullptr; }
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);

  bool HasColor(std::string_view name) const { return colors_.Find(name) != nullptr; }
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& value);

  bool HasTexture(std::string_view name) const { return textures_.Find(name) != nullptr; }
  // The library texture of a property; null when empty or a pattern.
  Texture* GetTexture(std::string_view name) const;
  const TextureBinding* FindTexture(std::string_view name) const { return textures_.Find(name); }
  void SetTexture(std::string_view name, Texture* texture);
  void SetTexturePattern(std::string_view name, std::string pattern);
  Vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, Vec2 offset);
  Vec2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, Vec2 scale);

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  const NamedValues<float>& floats() const { return floats_; }
  const NamedValues<Color>& colors() const { return colors_; }
  const NamedValues<TextureBinding>& textures() const { return textures_; }
  const std::vector<std::string>& keywords() const { return keywords_; }

  // A renderer's own copy rather than a library material.
  bool isInstance() const { return instance_; }
  // The material an instance was copied from; null for any other, or once that one is gone.
  const Material* source() const { return instance_ ? source_.tryGet() : nullptr; }
  // What drawing takes this material for: an instance whose values are still those of the
  // material it was copied from is drawn as that one, batched and instanced with the others;
  // any other material as itself.
  const Material* drawnAs() const;
  // Whether every value reads the same on both (a value one of them lacks reads as its default).
  bool SameValuesAs(const Material& other) const;
  // Changes with every change of a value, so drawing can skip materials at rest.
  uint64_t version() const { return version_; }
  // Whether the run has changed this shared material since content gave it its values.
  bool changedByRun() const { return content_.has_value(); }

  // A shared material goes back to its content values.
  void OnSceneUnload() override;

 private:
  struct Values {
    std::string shader;
    NamedValues<float> floats;
    NamedValues<Color> colors;
    NamedValues<TextureBinding> textures;
    std::vector<std::string> keywords;
  };
  Values Save() const;
  void Load(Values v);
  // Every setter passes here first: the first change of a shared material keeps what content gave.
  void Changing();

  std::string shader_;
  NamedValues<float> floats_;
  NamedValues<Color> colors_;
  NamedValues<TextureBinding> textures_;
  std::vector<std::string> keywords_;
  bool instance_ = false;
  Ref<Material> source_;  // what an instance was copied from
  uint64_t version_ = 0;
  // The last comparison of an instance with its source, at both versions.
  mutable bool compared_ = false, sameAsSource_ = false;
  mutable uint64_t comparedVersion_ = 0, comparedSourceVersion_ = 0;
  std::optional<Values> content_;

  MW_FIELD_AS(shader_, "shader")
  MW_FIELD_AS(floats_, "floats")
  MW_FIELD_AS(colors_, "colors")
  MW_FIELD_AS(textures_, "textures")
  MW_FIELD_AS(keywords_, "keywords")
};

// ---- content readers ----

// A map of names to values: `{_Metallic: 0.5, _Glossiness: 0.2}`.
template <class T>
struct FieldCodec<NamedValues<T>> {
  static std::string Name() { return "map of names to " + FieldCodec<T>::Name(); }
  static void Read(const YAML::Node& v, ReadContext& c, NamedValues<T>& out) {
    out.items.clear();
    if (v.IsNull()) return;
    if (!v.IsMap()) return c.Error(v, "expected a map of names to " + FieldCodec<T>::Name());
    for (auto it = v.begin(); it != v.end(); ++it) {
      T value{};
      FieldCodec<T>::Read(it->second, c, value);
      out.Set(it->first.Scalar(), std::move(value));
    }
  }
};

// A texture name, or `{texture: NAME | pattern: NAME, offset: [x, y], scale: [x, y]}`.
template <>
struct FieldCodec<TextureBinding> {
  static std::string Name() { return "texture"; }
  static void Read(const YAML::Node& v, ReadContext& c, TextureBinding& out);
};

}  // namespace mw
