/*
 * Walks YAML documents for maps that describe an audio clip and turns each into an AudioClip
 * paired with its place, `file:line`. FindDeclaredClips gathers a folder's files and passes their
 * documents to FindClipsIn, whose Visit descends until it recognises a clip and lets ReadClip fill
 * it through the type's registered fields. Syntax errors and wrong values go into the caller's
 * list as text, and the scan carries on with the next file or value.
 */
#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/clip_builder.h"

namespace mw {

namespace fs = std::filesystem;

namespace {

// A tag carries its `!`, so `!X` is looked up as `X`; a name the registry does not know is no
// clip.
bool IsClipType(std::string_view name) {
  if (!name.empty() && name.front() == '!') name.remove_prefix(1);
  const TypeInfo* t = TypeRegistry::Find(name);
  return t && t->IsA(TypeOf<AudioClip>());
}

// Clip fields hold no references, so resolving one is never needed; a wrong value is reported.
class ScanContext : public ReadContext {
 public:
  ScanContext(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}
  void Error(const YAML::Node& at, const std::string& what) override {
    errors_.push_back(fmt::format("{}:{}: {}", file_, LineOf(at), what));
  }
  Node* ResolveNode(const YAML::Node&) override { return nullptr; }
  Component* ResolveComponent(const YAML::Node&, const TypeInfo&) override { return nullptr; }
  Asset* ResolveAsset(const YAML::Node&, const TypeInfo&) override { return nullptr; }

 private:
  const std::string& file_;
  std::vector<std::string>& errors_;
};

// A value reported through ctx does not keep the clip off the list, and a key that is neither
// `name` nor a field is passed over in silence.
void ReadClip(const YAML::Node& map, const std::string& file, std::vector<DeclaredClip>& out, ScanContext& ctx) {
  auto clip = std::make_unique<AudioClip>();
  const TypeInfo& type = TypeOf<AudioClip>();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!it->first.IsScalar()) continue;
    const std::string& key = it->first.Scalar();
    if (key == "name" && it->second.IsScalar()) clip->assetName = it->second.Scalar();
    if (const FieldInfo* f = type.FindField(key)) f->read(*clip, it->second, ctx);
  }
  out.push_back({fmt::format("{}:{}", file, LineOf(map)), std::move(clip)});
}

void Visit(const YAML::Node& n, const std::string& file, std::vector<DeclaredClip>& out, ScanContext& ctx) {
  if (n.IsSequence()) {
    for (const auto& item : n) Visit(item, file, out, ctx);
    return;
  }
  if (!n.IsMap()) return;
  const YAML::Node type = n["type"];
  // ReadClip ends the descent, so nothing inside a clip's own map is searched. `type` is tested
  // before IsScalar because asking a missing node for its kind throws.
  if (IsClipType(n.Tag()) || (type && type.IsScalar() && IsClipType(type.Scalar()))) return ReadClip(n, file, out, ctx);
  for (auto it = n.begin(); it != n.end(); ++it) {
    // The third way to declare a clip: the key names the type and the map under it holds the
    // fields.
    if (it->first.IsScalar() && it->second.IsMap() && IsClipType(it->first.Scalar()))
      ReadClip(it->second, file, out, ctx);
    else
      Visit(it->second, file, out, ctx);
  }
}

}  // namespace

void FindClipsIn(const YAML::Node& doc, const std::string& file, std::vector<DeclaredClip>& out,
                 std::vector<std::string>& errors) {
  ScanContext ctx(file, errors);
  Visit(doc, file, out, ctx);
}

std::vector<DeclaredClip> FindDeclaredClips(const fs::path& given, std::vector<std::string>& errors) {
  std::vector<DeclaredClip> out;
  // `content/` has an empty file name, so its parent `content` is used; either spelling then gives
  // names such as `content/a.yaml` below.
  const fs::path folder = given.filename().empty() ? given.parent_path() : given;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    errors.push_back(
        fmt::format("{}: no such content folder; give the folder that holds the content's YAML", folder.string()));
    return out;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && (it->path().extension() == ".yaml" || it->path().extension() == ".yml"))
      files.push_back(it->path());
  // Directory order is unspecified; sorting keeps clips and errors in the same order on each run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const std::string name = path.lexically_relative(folder.parent_path()).string();
    try {
      for (const auto& doc : YAML::LoadAllFromFile(path.string())) FindClipsIn(doc, name, out, errors);
    } catch (const YAML::Exception& e) {
      // The parser counts lines from 0.
      errors.push_back(fmt::format("{}:{}: {}", name, e.mark.line + 1, e.msg));
    }
  }
  return out;
}

}  // namespace mw
