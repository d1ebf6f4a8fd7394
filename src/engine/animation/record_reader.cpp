/*
 * Matches the entries of a YAML map against a list of known keys and hands each value to its key's
 * reader, reporting problems through the context and reading on.
 */
#include "engine/animation/record_reader.h"

#include <fmt/format.h>

#include <vector>

namespace mw::records {

// True means only that `v` was a map; unknown or missing keys do not change the result.
bool ReadMap(const YAML::Node& v, ReadContext& c, const char* what, std::initializer_list<Key> keys) {
  if (!v.IsMap()) {
    c.Error(v, fmt::format("expected a map for {}", what));
    return false;
  }
  std::vector<bool> seen(keys.size(), false);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it->first.Scalar();
    size_t i = 0;
    for (const Key& key : keys) {
      if (k == key.name) break;
      ++i;
    }
    // No key matched, as `i` ran through the whole list.
    if (i == keys.size()) {
      std::string known;
      for (const Key& key : keys) known += (known.empty() ? "" : ", ") + std::string(key.name);
      c.Error(it->first, fmt::format("{} has no '{}' (it has: {})", what, k, known));
      continue;
    }
    seen[i] = true;
    keys.begin()[i].read(it->second);
  }
  size_t i = 0;
  for (const Key& key : keys) {
    if (key.required && !seen[i]) c.Error(v, fmt::format("{} needs '{}'", what, key.name));
    ++i;
  }
  return true;
}

}  // namespace mw::records
