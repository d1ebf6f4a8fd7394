/*
 * Reads content files into YAML trees and collects what is wrong with them by file and line.
 * ParseContentFile loads one file and checks it for repeated keys, Get and MapView look keys up
 * without throwing on missing ones, and CheckKeys reports keys outside an allowed set. ErrorList
 * gathers problems in the order found and sorts and merges them only when Formatted is called. The
 * node builders and copiers at the end make trees whose nodes carry a source line in their tag.
 */
#include "engine/content/content_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace mw {

void ErrorList::Add(std::string file, int line, std::string message, std::string chain) {
  list_.push_back({std::move(file), line, std::move(message), std::move(chain)});
}

void ErrorList::At(const Source& src, const YAML::Node& at, const std::string& what) {
  Add(src.file, LineOf(at), what, src.chain);
}

void ErrorList::Append(const ErrorList& other) { list_.insert(list_.end(), other.list_.begin(), other.list_.end()); }

std::vector<std::string> ErrorList::Formatted() const {
  std::map<std::string, size_t> fileOrder;
  // A file's rank is the order in which it first appears; emplace ignores later sightings.
  for (auto& e : list_) fileOrder.emplace(e.file, fileOrder.size());
  std::vector<const ContentError*> sorted;
  sorted.reserve(list_.size());
  for (auto& e : list_) sorted.push_back(&e);
  // Stable: errors of one line keep the order they were found in.
  std::sort(sorted.begin(), sorted.end(), [&](const ContentError* a, const ContentError* b) {
    size_t fa = fileOrder[a->file], fb = fileOrder[b->file];
    if (fa != fb) return fa < fb;
    // The pointers lead into one vector, so comparing addresses compares the order of adding.
    // Without this tie-break std::sort could shuffle errors of one line.
    return a->line != b->line ? a->line < b->line : a < b;
  });
  // One line per problem: a template's problem found in several instances names the first.
  std::vector<std::string> out;
  std::map<std::string, std::pair<size_t, std::set<std::string>>> at;  // problem -> line in out, places
  for (auto* e : sorted) {
    std::string problem = fmt::format("{}:{}: {}", e->file, e->line, e->message);
    // For a new problem, out.size() is the index its line is about to take.
    auto [it, fresh] = at.try_emplace(problem, out.size(), std::set<std::string>{});
    auto& [index, places] = it->second;
    // The same problem from the same place is dropped, so only distinct places are counted.
    if (!places.insert(e->chain).second) continue;
    if (fresh) {
      out.push_back(e->chain.empty() ? problem : problem + " (instanced at " + e->chain + ")");
    } else if (places.size() == 2) {
      // Goes in before the closing bracket: `(instanced at A)` becomes `(instanced at A, and 1
      // more place)`.
      out[index].insert(out[index].size() - 1, ", and 1 more place");
    } else {
      // From the third place on, the old count is cut off and rewritten: places A, B and C give
      // `(instanced at A, and 2 more places)`.
      size_t from = out[index].rfind(", and ");
      out[index] = out[index].substr(0, from) + fmt::format(", and {} more places)", places.size() - 1);
    }
  }
  return out;
}

namespace {
// Recurses through values and sequence items, with a fresh key table per map, so equal keys in
// different maps do not clash.
void CheckDuplicates(const YAML::Node& n, const std::string& file, ErrorList& errors) {
  if (n.IsMap()) {
    std::map<std::string, int> first;
    for (auto it = n.begin(); it != n.end(); ++it) {
      if (it->first.IsScalar()) {
        // emplace keeps the first entry, so a third occurrence also points back to the first line.
        auto [pos, fresh] = first.emplace(it->first.Scalar(), LineOf(it->first));
        if (!fresh)
          errors.Add(file, LineOf(it->first),
                     fmt::format("duplicate key '{}' (first given at line {})", it->first.Scalar(), pos->second));
      }
      CheckDuplicates(it->second, file, errors);
    }
  } else if (n.IsSequence()) {
    for (auto it = n.begin(); it != n.end(); ++it) CheckDuplicates(*it, file, errors);
  }
}
}  // namespace

// A file that cannot be opened returns with its status untouched and no error added; the caller
// decides what that means. A syntax error gives Bad and one error.
ParsedFile ParseContentFile(const std::filesystem::path& root, const std::string& rel, ErrorList& errors) {
  ParsedFile out;
  std::ifstream in(root / rel, std::ios::binary);
  // Some platforms let a directory be opened as a stream, hence the second test.
  if (!in || std::filesystem::is_directory(root / rel)) return out;
  std::stringstream text;
  text << in.rdbuf();
  try {
    out.doc = YAML::Load(text.str());
    // Set before the duplicate check: repeated keys are reported, yet the document still counts as
    // parsed.
    out.status = ParsedFile::Ok;
    CheckDuplicates(out.doc, rel, errors);
  } catch (const YAML::ParserException& e) {
    errors.Add(rel, e.mark.line + 1, e.msg);
    out.status = ParsedFile::Bad;
  }
  return out;
}

YAML::Node Get(const YAML::Node& m, const char* key) {
  // Not m[key]: for a missing key that formats the key through a string stream.
  if (m.IsMap())
    for (auto it = m.begin(); it != m.end(); ++it)
      if (it->first.IsScalar() && it->first.Scalar() == key) return it->second;
  // A real node of undefined type, so callers can ask IsScalar or IsDefined of a missing key
  // without an exception. Anything that is not a map ends here too.
  static const YAML::Node undefined(YAML::NodeType::Undefined);
  return undefined;
}

namespace {
const YAML::Node& Undefined() {
  static const YAML::Node undefined(YAML::NodeType::Undefined);
  return undefined;
}
}  // namespace

// Unpacks the pairs once, for repeated lookups; a node that is not a map gives an empty view, and
// keys that are not scalars are left out.
MapView::MapView(const YAML::Node& m) : node_(m) {
  if (!m.IsMap()) return;
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->first.IsScalar()) items_.emplace_back(it->first.Scalar(), it->second);
}

// The first of several equal keys wins, as in Get. The reference points into items_ or to the
// shared undefined node, so do not keep it longer than the view.
const YAML::Node& MapView::operator[](std::string_view key) const {
  for (auto& [k, v] : items_)
    if (k == key) return v;
  return Undefined();
}

// Paths are relative to root even when sub narrows the search, and use forward slashes on every
// platform: sub `assets` gives `assets/a.yaml`. A missing folder gives an empty list.
std::vector<std::string> ListContentFiles(const std::filesystem::path& root, const std::string& sub) {
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::path dir = sub.empty() ? root : root / sub;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".yaml")
      out.push_back(std::filesystem::relative(it->path(), root, ec).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// `what` completes the sentence `'key' is not ...`, so it has to be worded to fit. Each unknown
// key gets its own error, at the line of the key.
void CheckKeys(const YAML::Node& m, std::initializer_list<std::string_view> allowed, const Source& src,
               const std::string& what, ErrorList& errors) {
  for (auto it = m.begin(); it != m.end(); ++it) {
    const std::string& k = it->first.Scalar();
    if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
      errors.At(src, it->first, fmt::format("'{}' is not {}", k, what));
  }
}

namespace {
YAML::Node Tagged(YAML::Node n, int line) {
  n.SetTag(std::string(kLineTag) + std::to_string(line));
  return n;
}
}  // namespace

YAML::Node ScalarAt(int line, const std::string& text) { return Tagged(YAML::Node(text), line); }
YAML::Node NullAt(int line) { return Tagged(YAML::Node(YAML::NodeType::Null), line); }
YAML::Node SequenceAt(int line) { return Tagged(YAML::Node(YAML::NodeType::Sequence), line); }
YAML::Node MapAt(int line) { return Tagged(YAML::Node(YAML::NodeType::Map), line); }

// A deep copy in which each node, keys included, gets the one given line; the line tag replaces
// whatever tag the source had.
YAML::Node CopyAt(int line, const YAML::Node& v) {
  if (v.IsSequence()) {
    YAML::Node s = SequenceAt(line);
    for (auto it = v.begin(); it != v.end(); ++it) s.push_back(CopyAt(line, *it));
    return s;
  }
  if (v.IsMap()) {
    YAML::Node m = MapAt(line);
    // force_insert appends without looking for an equal key, so order and repeated keys survive.
    for (auto it = v.begin(); it != v.end(); ++it) m.force_insert(CopyAt(line, it->first), CopyAt(line, it->second));
    return m;
  }
  if (v.IsScalar()) return ScalarAt(line, v.Scalar());
  return NullAt(line);
}

// Like CopyAt, but each node keeps its own line. Plain assignment of a YAML node would share the
// tree, and edits would show in the source.
YAML::Node Copy(const YAML::Node& v) {
  const int line = LineOf(v);
  if (v.IsSequence()) {
    YAML::Node s = SequenceAt(line);
    for (auto it = v.begin(); it != v.end(); ++it) s.push_back(Copy(*it));
    return s;
  }
  if (v.IsMap()) {
    YAML::Node m = MapAt(line);
    for (auto it = v.begin(); it != v.end(); ++it) m.force_insert(Copy(it->first), Copy(it->second));
    return m;
  }
  if (v.IsScalar()) return ScalarAt(line, v.Scalar());
  return NullAt(line);
}

// References of all three kinds are reported at their own line and read as null.
Node* PlainReadContext::ResolveNode(const YAML::Node& ref) {
  Error(ref, "a reference is not allowed here");
  return nullptr;
}
Component* PlainReadContext::ResolveComponent(const YAML::Node& ref, const TypeInfo&) {
  Error(ref, "a reference is not allowed here");
  return nullptr;
}
Asset* PlainReadContext::ResolveAsset(const YAML::Node& ref, const TypeInfo&) {
  Error(ref, "a reference is not allowed here");
  return nullptr;
}

}  // namespace mw
