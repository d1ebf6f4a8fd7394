#pragma once
// Reading the small records inside animation content (a curve, a state, a transition) from
// YAML maps, with the same `file:line: what is wrong` reports as fields.
#include <functional>
#include <initializer_list>

#include "engine/content/types.h"

namespace mw::records {

struct Key {
  const char* name;
  std::function<void(const YAML::Node&)> read;
  bool required = false;
};

// Reads the keys of the map `v`, reporting unknown keys and missing required ones; false
// when `v` is not a map at all.
bool ReadMap(const YAML::Node& v, ReadContext& c, const char* what, std::initializer_list<Key> keys);

// A key read by the field reader of its type.
template <class T>
std::function<void(const YAML::Node&)> Into(ReadContext& c, T& out) {
  return [&c, &out](const YAML::Node& n) { FieldCodec<T>::Read(n, c, out); };
}

}  // namespace mw::records
