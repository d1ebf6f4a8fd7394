/*
 * Replaces `${...}` in YAML values with what it stands for. Substitute walks a node tree and hands
 * each scalar that holds `${` to SubstituteScalar, which either copies the node a lone `${...}`
 * stands for or joins pieces of text. Evaluate decides what one body means: a bare name yields the
 * parameter's node, and other bodies go through Parser as arithmetic on doubles and come back as
 * text from FormatNumber. Failures below Substitute travel as ExprError; it catches them at each
 * scalar and passes them to the error callback with that scalar's node.
 */
#include "engine/content/expression.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/content/content_file.h"

namespace mw {

namespace {

struct ExprError {
  std::string what;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdent(c)) return false;
  return true;
}

std::optional<double> ToNumber(std::string_view s) {
  s = Trim(s);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The number has to fill the whole trimmed text: for "12px" from_chars stops after 12, so the
  // result is empty.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return d;
}

// Recursive descent over one `${...}` body; throws ExprError.
class Parser {
 public:
  // Keeps views and a reference only, so the text and the variables must outlive the parser.
  // `shown` is the full `${...}`, used in messages.
  Parser(std::string_view text, const Vars& vars, std::string_view shown) : s_(text), vars_(vars), shown_(shown) {}

  double Parse() {
    double v = Sum();
    Skip();
    // Text left over is an error: for "2 3", Sum returns 2 with the 3 still unread.
    if (p_ != s_.size()) Fail();
    return v;
  }

 private:
  [[noreturn]] void Fail() { throw ExprError{fmt::format("cannot read '{}'", shown_)}; }
  void Skip() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool Eat(char c) {
    Skip();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  double Sum() {
    // Looping, not recursing, groups operators of equal rank from the left: 10 - 4 - 3 gives 3,
    // not 9. Product works the same way and binds tighter, since its results are the operands
    // here.
    double v = Product();
    for (;;) {
      if (Eat('+'))
        v += Product();
      else if (Eat('-'))
        v -= Product();
      else
        return v;
    }
  }
  double Product() {
    double v = Unary();
    for (;;) {
      if (Eat('*')) {
        v *= Unary();
      } else if (Eat('/')) {
        double d = Unary();
        if (d == 0) throw ExprError{fmt::format("division by zero in '{}'", shown_)};
        v /= d;
      } else if (Eat('%')) {
        double d = Unary();
        if (d == 0) throw ExprError{fmt::format("division by zero in '{}'", shown_)};
        // fmod takes the sign of the left side: -7 % 3 gives -1.
        v = std::fmod(v, d);
      } else {
        return v;
      }
    }
  }
  double Unary() {
    // Signs recurse, so they can follow an operator or each other: 2 - -3 gives 5.
    if (Eat('-')) return -Unary();
    if (Eat('+')) return Unary();
    return Primary();
  }
  double Primary() {
    Skip();
    if (Eat('(')) {
      double v = Sum();
      if (!Eat(')')) Fail();
      return v;
    }
    if (p_ < s_.size() && IsIdentStart(s_[p_])) {
      size_t b = p_;
      while (p_ < s_.size() && IsIdent(s_[p_])) ++p_;
      std::string_view name = s_.substr(b, p_ - b);
      auto it = vars_.find(name);
      if (it == vars_.end()) throw ExprError{fmt::format("unknown parameter '{}' in '{}'", name, shown_)};
      std::optional<double> d;
      // A parameter that is a list, a map or null leaves `d` empty and gets the same error as text
      // that is no number.
      if (it->second.IsScalar()) d = ToNumber(it->second.Scalar());
      if (!d) throw ExprError{fmt::format("parameter '{}' is not a number in '{}'", name, shown_)};
      return *d;
    }
    // This scan only finds how far a number could reach, and ToNumber judges it. "1.2.3" and "1e"
    // are taken whole here and then rejected, as is the empty span left when an operand is
    // missing.
    size_t b = p_;
    while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) ++p_;
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      ++p_;
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    auto d = ToNumber(s_.substr(b, p_ - b));
    if (!d) Fail();
    return *d;
  }

  std::string_view s_;
  size_t p_ = 0;
  const Vars& vars_;
  std::string_view shown_;
};

// One `${body}`: the parameter's node for a bare name, else a number.
YAML::Node Evaluate(std::string_view body, const Vars& vars, std::string_view shown) {
  std::string_view t = Trim(body);
  if (IsIdentifier(t)) {
    auto it = vars.find(t);
    if (it == vars.end()) throw ExprError{fmt::format("unknown parameter '{}' in '{}'", t, shown)};
    // This is the caller's own node, not a copy. SubstituteScalar either passes it through CopyAt
    // or only reads it.
    return it->second;
  }
  return YAML::Node(FormatNumber(Parser(body, vars, shown).Parse()));
}

YAML::Node SubstituteScalar(const YAML::Node& v, const Vars& vars) {
  const std::string& s = v.Scalar();
  const int line = LineOf(v);
  std::string_view whole = Trim(s);
  // A lone `${...}` keeps the kind of what it stands for (a list, a reference, nothing).
  if (whole.starts_with("${") && whole.ends_with("}") && whole.find("${", 2) == std::string_view::npos &&
      whole.find('}') == whole.size() - 1)
    return CopyAt(line, Evaluate(whole.substr(2, whole.size() - 3), vars, whole));
  std::string out;
  size_t p = 0;
  while (p < s.size()) {
    size_t at = s.find("${", p);
    if (at == std::string::npos) {
      out.append(s, p);
      break;
    }
    if (at > 0 && s[at - 1] == '$') {  // "$${" is a literal "${"
      out.append(s, p, at - 1 - p);
      out += "${";
      p = at + 2;
      continue;
    }
    out.append(s, p, at - p);
    size_t end = s.find('}', at);
    if (end == std::string::npos) throw ExprError{fmt::format("unclosed '${{' in '{}'", s)};
    std::string_view shown = std::string_view(s).substr(at, end + 1 - at);
    // Dropping three characters removes the leading `${` and the closing brace.
    YAML::Node val = Evaluate(shown.substr(2, shown.size() - 3), vars, shown);
    if (val.IsSequence() || val.IsMap())
      throw ExprError{fmt::format("parameter '{}' is not text in '{}'", Trim(shown.substr(2, shown.size() - 3)), s)};
    // A null parameter adds nothing: "a${x}b" becomes "ab".
    if (val.IsScalar()) out += val.Scalar();
    p = end + 1;
  }
  return ScalarAt(line, out);
}

}  // namespace

std::string FormatNumber(double x) {
  // The 1e15 bound keeps the cast well inside the range of long long. So 3.0 gives "3" and 2.5
  // gives "2.5", while twelve digits hide rounding noise: 0.1 + 0.2 gives "0.3".
  if (std::isfinite(x) && std::floor(x) == x && std::fabs(x) < 1e15)
    return fmt::format("{}", static_cast<long long>(x));
  return fmt::format("{:.12g}", x);
}

// Map keys are not searched, only values. An escaped `$${` counts too, because it still has to be
// rewritten to `${`.
bool HasSubstitution(const YAML::Node& v) {
  if (v.IsScalar()) return v.Scalar().find("${") != std::string::npos;
  if (v.IsSequence() || v.IsMap())
    for (auto it = v.begin(); it != v.end(); ++it)
      if (HasSubstitution(v.IsMap() ? it->second : *it)) return true;
  return false;
}

std::optional<YAML::Node> Substitute(const YAML::Node& v, const Vars& vars, const SubstError& error) {
  if (!HasSubstitution(v)) return v;
  if (v.IsScalar()) {
    try {
      return SubstituteScalar(v, vars);
    } catch (const ExprError& e) {
      error(v, e.what);
      return std::nullopt;
    }
  }
  // A made container holds only made nodes (see ScalarAt).
  auto made = [&](const YAML::Node& item) {
    return HasSubstitution(item) ? Substitute(item, vars, error) : std::optional<YAML::Node>(Copy(item));
  };
  // A failed item does not end the loop, so one pass reports the errors of all items before the
  // result is dropped.
  bool ok = true;
  if (v.IsSequence()) {
    YAML::Node out = SequenceAt(LineOf(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto item = made(*it);
      if (item)
        out.push_back(*item);
      else
        ok = false;
    }
    return ok ? std::optional(out) : std::nullopt;
  }
  YAML::Node out = MapAt(LineOf(v));
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto item = made(it->second);
    // Keys are copied as they stand, without substitution. force_insert appends the pair without
    // looking for an equal key.
    if (item)
      out.force_insert(Copy(it->first), *item);
    else
      ok = false;
  }
  return ok ? std::optional(out) : std::nullopt;
}

}  // namespace mw
