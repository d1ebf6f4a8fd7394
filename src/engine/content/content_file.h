#pragma once
// Reading content files: errors as `file:line: what is wrong`, parsing with duplicate-key
// checks, and nodes made with the line of the text they stand for.
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/types.h"

namespace mw {

// Where a piece of content came from: its file (relative to the content root) and, inside a
// template, the chain of instances that placed it.
struct Source {
  std::string file;
  std::string chain;  // "templates/a.yaml:4, from scenes/b.yaml:9"; empty outside templates
};

struct ContentError {
  std::string file;
  int line;
  std::string message;
  std::string chain;  // see Source
};

class ErrorList {
 public:
  void Add(std::string file, int line, std::string message, std::string chain = {});
  void At(const Source& src, const YAML::Node& at, const std::string& what);
  void Append(const ErrorList& other);
  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  // Ordered by file and line (each file in order of discovery), each problem once.
  std::vector<std::string> Formatted() const;

 private:
  std::vector<ContentError> list_;
};

struct ParsedFile {
  enum Status { Ok, Missing, Bad } status = Missing;
  YAML::Node doc;
};
// Reads `rel` under `root`; syntax errors and repeated keys are reported, a missing file is not
// (the caller knows which line asked for it).
ParsedFile ParseContentFile(const std::filesystem::path& root, const std::string& rel, ErrorList& errors);

// The value of `key` in the map `m`; undefined (never invalid) when absent or `m` is no map.
YAML::Node Get(const YAML::Node& m, const char* key);

// The entries of a map read once, for many lookups.
class MapView {
 public:
  explicit MapView(const YAML::Node& m);
  // Undefined (never invalid) when absent.
  const YAML::Node& operator[](std::string_view key) const;
  const YAML::Node& node() const { return node_; }

 private:
  YAML::Node node_;
  std::vector<std::pair<std::string, YAML::Node>> items_;
};

// Every *.yaml file below `root`/`sub`, as paths relative to `root` with '/', sorted.
std::vector<std::string> ListContentFiles(const std::filesystem::path& root, const std::string& sub = {});

// Reports each key of the map `m` that is not in `allowed`, as "'key' is not <what>".
void CheckKeys(const YAML::Node& m, std::initializer_list<std::string_view> allowed, const Source& src,
               const std::string& what, ErrorList& errors);

// Nodes that report the given line (1-based) through LineOf, for values made while expanding
// templates. Made values never share nodes with a parsed file: joining the two would copy the
// file's whole node table into the value.
YAML::Node ScalarAt(int line, const std::string& text);
YAML::Node NullAt(int line);
YAML::Node SequenceAt(int line);
YAML::Node MapAt(int line);
// A copy of `v` whose every node reports `line`.
YAML::Node CopyAt(int line, const YAML::Node& v);
// A copy of `v` whose nodes report their own lines.
YAML::Node Copy(const YAML::Node& v);

// A ReadContext for values that cannot refer to anything (transforms, names, parameters).
class PlainReadContext : public ReadContext {
 public:
  PlainReadContext(const Source& src, ErrorList& errors) : src_(src), errors_(errors) {}
  void Error(const YAML::Node& at, const std::string& what) override { errors_.At(src_, at, what); }
  Node* ResolveNode(const YAML::Node& ref) override;
  Component* ResolveComponent(const YAML::Node& ref, const TypeInfo&) override;
  Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo&) override;

 private:
  const Source& src_;
  ErrorList& errors_;
};

}  // namespace mw
