/*
 * Keeps a material's values and tracks when they change. Each setter calls Changing before it
 * writes, which raises the version and, on a shared material, saves the content values once;
 * OnSceneUnload puts those back. An instance starts as a copy of its source and keeps a reference
 * to it, and drawnAs uses both versions to decide when the two must be compared again. The texture
 * codec at the end reads bindings from content.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace mw {

std::shared_ptr<Material> Material::InstanceOf(const Material& source) {
  auto m = std::make_shared<Material>();
  m->assetName = source.assetName;
  // Goes through Load rather than the setters, so no content snapshot is taken for the copy.
  m->Load(source.Save());
  m->instance_ = true;
  // The cast only suits the type Ref needs; the source is read through const pointers and never
  // changed from here.
  m->source_ = Ref<Material>(const_cast<Material*>(&source));
  return m;
}

namespace {
// Textures match by the object they resolve to, and placement must match exactly.
bool SameBinding(const TextureBinding& a, const TextureBinding& b) {
  return a.texture.tryGet() == b.texture.tryGet() && a.pattern == b.pattern && a.offset == b.offset &&
         a.scale == b.scale;
}
// Each name either side has reads the same on both (a missing value reads as its default).
template <class T, class Read>
bool SameValues(const NamedValues<T>& a, const NamedValues<T>& b, Read read) {
  // Two passes, because a name may be present on one side only. The order of the names does not
  // matter.
  for (const auto& [name, value] : a.items)
    if (!(value == read(b, name))) return false;
  for (const auto& [name, value] : b.items)
    if (!(value == read(a, name))) return false;
  return true;
}
}  // namespace

bool Material::SameValuesAs(const Material& other) const {
  // Textures are compared more strictly than floats and colours: the counts must agree and each
  // name must be found on the other side. Keywords must also be in the same order.
  return shader_ == other.shader_ && keywords_ == other.keywords_ && textures_.size() == other.textures_.size() &&
         std::all_of(textures_.items.begin(), textures_.items.end(),
                     [&](const auto& t) {
                       const TextureBinding* o = other.textures_.Find(t.first);
                       return o && SameBinding(t.second, *o);
                     }) &&
         SameValues(floats_, other.floats_,
                    [](const NamedValues<float>& v, const std::string& n) {
                      const float* f = v.Find(n);
                      return f ? *f : 0.0f;
                    }) &&
         SameValues(colors_, other.colors_, [](const NamedValues<Color>& v, const std::string& n) {
           const Color* c = v.Find(n);
           return c ? *c : Color{};
         });
}

const Material* Material::drawnAs() const {
  const Material* source = instance_ ? source_.tryGet() : nullptr;
  if (!source) return this;
  // compared_ covers the first call, when the stored versions are only initial zeros. A colour
  // that is set and then put back raises version_ twice, yet costs one comparison at the next
  // call, which returns the source again.
  if (!compared_ || comparedVersion_ != version_ || comparedSourceVersion_ != source->version_) {
    compared_ = true;
    comparedVersion_ = version_;
    comparedSourceVersion_ = source->version_;
    sameAsSource_ = SameValuesAs(*source);
  }
  return sameAsSource_ ? source : this;
}

Material::Values Material::Save() const { return {shader_, floats_, colors_, textures_, keywords_}; }

void Material::Load(Values v) {
  shader_ = std::move(v.shader);
  floats_ = std::move(v.floats);
  colors_ = std::move(v.colors);
  textures_ = std::move(v.textures);
  keywords_ = std::move(v.keywords);
  // The version goes up on a restore too, never back, so a cached comparison cannot mistake
  // restored values for the ones it saw.
  ++version_;
}

void Material::Changing() {
  // Must run before the write, and only the first change saves: if _Metallic goes from 0.5 to 0.9
  // and then 0.1, the snapshot still holds 0.5. Instances have no content values to return to.
  if (!instance_ && !content_) content_ = Save();
  ++version_;
}

void Material::OnSceneUnload() {
  if (!content_) return;
  Load(std::move(*content_));
  // Clearing the snapshot lets the next change save a new one and makes changedByRun false again.
  content_.reset();
}

void Material::SetShader(std::string name) {
  Changing();
  shader_ = std::move(name);
}

float Material::GetFloat(std::string_view name) const {
  const float* v = floats_.Find(name);
  return v ? *v : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
  Changing();
  floats_.Set(name, value);
}

Color Material::GetColor(std::string_view name) const {
  const Color* v = colors_.Find(name);
  return v ? *v : Color{};
}

void Material::SetColor(std::string_view name, const Color& value) {
  Changing();
  colors_.Set(name, value);
}

Texture* Material::GetTexture(std::string_view name) const {
  const TextureBinding* t = textures_.Find(name);
  return t ? t->texture.tryGet() : nullptr;
}

void Material::SetTexture(std::string_view name, Texture* texture) {
  Changing();
  TextureBinding* t = textures_.Find(name);
  if (!t) t = &textures_.Set(name, {});
  t->texture = Ref<Texture>(texture);
  // A binding holds a texture or a pattern, so setting one clears the other. Offset and scale stay
  // as they were.
  t->pattern.clear();
}

void Material::SetTexturePattern(std::string_view name, std::string pattern) {
  Changing();
  TextureBinding* t = textures_.Find(name);
  if (!t) t = &textures_.Set(name, {});
  t->texture.reset();
  t->pattern = std::move(pattern);
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
  const TextureBinding* t = textures_.Find(name);
  return t ? t->offset : Vec2(0, 0);
}

void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
  Changing();
  TextureBinding* t = textures_.Find(name);
  if (!t) t = &textures_.Set(name, {});
  t->offset = offset;
}

Vec2 Material::GetTextureScale(std::string_view name) const {
  const TextureBinding* t = textures_.Find(name);
  return t ? t->scale : Vec2(1, 1);
}

void Material::SetTextureScale(std::string_view name, Vec2 scale) {
  Changing();
  TextureBinding* t = textures_.Find(name);
  if (!t) t = &textures_.Set(name, {});
  t->scale = scale;
}

void Material::EnableKeyword(std::string_view keyword) {
  // Returning before Changing keeps a repeated call from raising the version or taking a snapshot,
  // and keeps the list free of duplicates.
  if (IsKeywordEnabled(keyword)) return;
  Changing();
  keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) return;
  Changing();
  std::erase(keywords_, keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void FieldCodec<TextureBinding>::Read(const YAML::Node& v, ReadContext& c, TextureBinding& out) {
  // Starts from an empty binding, so keys left out get their defaults and null means no texture.
  out = {};
  if (v.IsNull()) return;
  if (v.IsScalar()) return FieldCodec<Ref<Texture>>::Read(v, c, out.texture);
  if (!v.IsMap()) return c.Error(v, "expected a texture name or {texture: NAME} or {pattern: NAME}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it->first.Scalar();
    if (key == "texture")
      FieldCodec<Ref<Texture>>::Read(it->second, c, out.texture);
    else if (key == "pattern")
      FieldCodec<std::string>::Read(it->second, c, out.pattern);
    else if (key == "offset")
      FieldCodec<Vec2>::Read(it->second, c, out.offset);
    else if (key == "scale")
      FieldCodec<Vec2>::Read(it->second, c, out.scale);
    else
      c.Error(it->first, "unknown texture key '" + key + "' (texture, pattern, offset, scale)");
  }
  // Checked after the loop because the keys may come in any order.
  if (!out.texture.empty() && !out.pattern.empty()) c.Error(v, "a texture takes either texture or pattern, not both");
}

}  // namespace mw

MW_REGISTER(mw::Texture)
MW_REGISTER(mw::Material)
