#pragma once
// `${...}` in template values: a parameter (`${length}`), or arithmetic on parameters and
// numbers with + - * / % and parentheses (`${length * 0.5 + 1}`). `$${` stands for `${`.
#include <yaml-cpp/yaml.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace mw {

// The parameters and repetition indices visible at one place.
using Vars = std::map<std::string, YAML::Node, std::less<>>;
// Sets a variable. (Assigning to a YAML::Node writes through to every node sharing it, which
// here would change the template's defaults or an outer repetition's index.)
inline void SetVar(Vars& vars, const std::string& name, const YAML::Node& value) {
  vars.erase(name);
  vars.emplace(name, value);
}

using SubstError = std::function<void(const YAML::Node& at, const std::string& what)>;

bool HasSubstitution(const YAML::Node& v);
// `v` with every `${...}` replaced. A scalar that is exactly `${name}` becomes the parameter's
// value, whatever its kind; anything else becomes text. Parts without `${` are shared with `v`;
// made parts report the line of the text they came from. Empty after an error (reported).
std::optional<YAML::Node> Substitute(const YAML::Node& v, const Vars& vars, const SubstError& error);

// Numbers as content writes them: whole numbers without a fraction.
std::string FormatNumber(double x);

}  // namespace mw
