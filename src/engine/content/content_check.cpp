#include "engine/content/content_check.h"

#include <fmt/format.h>

#include <set>

#include "engine/content/content_file.h"
#include "engine/content/scene_loader.h"

namespace mw {

namespace {
// The scenes `rel` follows, earliest first, each once.
void Followed(const std::filesystem::path& dir, const std::string& rel, std::set<std::string>& seen,
              std::vector<std::string>& out) {
  ErrorList ignored;  // reported when that scene is checked itself
  ParsedFile f = ParseContentFile(dir, rel, ignored);
  if (f.status != ParsedFile::Ok) return;
  YAML::Node follows = Get(f.doc, "follows");
  std::vector<std::string> list;
  if (follows.IsScalar()) list.push_back(follows.Scalar());
  if (follows.IsSequence())
    for (auto it = follows.begin(); it != follows.end(); ++it)
      if (it->IsScalar()) list.push_back(it->Scalar());
  for (const std::string& scene : list)
    if (seen.insert(scene).second) {
      Followed(dir, scene, seen, out);
      out.push_back(scene);
    }
}

void Clear(World& world) {
  world.UnloadScene();
  while (!world.roots().empty()) world.DestroyImmediate(world.roots().back());
}
}  // namespace

std::string CheckReport::Summary() const {
  return fmt::format("{} scene{}, {} template file{}, {} asset file{}: {}", scenes, scenes == 1 ? "" : "s",
                     templateFiles, templateFiles == 1 ? "" : "s", assetFiles, assetFiles == 1 ? "" : "s",
                     errors.empty() ? std::string("no errors")
                                    : fmt::format("{} error{}", errors.size(), errors.size() == 1 ? "" : "s"));
}

CheckReport CheckContent(const std::filesystem::path& dir) {
  CheckReport report;
  WorldOptions options;
  options.device = "content-check";
  World world(options);
  world.log().SetEcho(false);
  SceneLoader loader(dir);
  std::vector<std::string> all = loader.LoadAssets(world);
  std::vector<std::string> scenes, templates;
  for (const std::string& rel : ListContentFiles(dir)) {
    // Files are told apart by their top-level key; others belong to other loaders, and only
    // their syntax is checked here.
    ErrorList syntax;
    ParsedFile f = ParseContentFile(dir, rel, syntax);
    if (rel.starts_with("assets/")) {
      ++report.assetFiles;
    } else if (f.status == ParsedFile::Ok && f.doc.IsMap() && Get(f.doc, "roots").IsDefined()) {
      scenes.push_back(rel);
    } else if (f.status == ParsedFile::Ok && f.doc.IsMap() && Get(f.doc, "templates").IsDefined()) {
      templates.push_back(rel);
    } else {
      for (auto& e : syntax.Formatted()) all.push_back(e);
    }
  }
  for (const std::string& rel : templates) {
    auto errors = loader.CheckTemplates(world, rel);
    all.insert(all.end(), errors.begin(), errors.end());
  }
  LoadOptions check;
  check.awaken = false;
  for (const std::string& rel : scenes) {
    // Objects kept by the scenes this one follows are there, as when the player loads it.
    Clear(world);
    std::vector<std::string> before;
    std::set<std::string> seen{rel};
    Followed(dir, rel, seen, before);
    for (const std::string& f : before) loader.Load(world, f, check);
    auto op = loader.Load(world, rel, check);
    all.insert(all.end(), op->errors().begin(), op->errors().end());
  }
  Clear(world);
  report.scenes = static_cast<int>(scenes.size());
  report.templateFiles = static_cast<int>(templates.size());
  // A template's own error comes back from every scene that places it: say it once.
  std::set<std::string> seen;
  for (const std::string& e : all) {
    std::string bare = e.substr(0, e.find(" (instanced at "));
    if (seen.count(e) || (bare != e && seen.count(bare))) continue;
    seen.insert(e);
    report.errors.push_back(e);
  }
  return report;
}

}  // namespace mw
