/*
 * Reads an animator controller's parameters, states, transitions and overlays from YAML, then
 * links them by turning names into indices. The codecs check the form of each record, while
 * references between records wait for Resolve, which needs the complete lists of states and
 * parameters. A condition that fails to parse stays in its transition with an empty parameter
 * name, and Resolve then disables that transition. Resolve hands its findings to a callback, so
 * loading and direct calls share the same checks.
 */
#include <fmt/format.h>

#include <sstream>

#include "engine/animation/animator.h"
#include "engine/animation/record_reader.h"

namespace mw {

namespace {

// A value in a condition or a default: a number, or true / false.
bool ReadValue(const std::string& s, float& out) {
  if (s == "true") return out = 1, true;
  if (s == "false") return out = 0, true;
  // The whole string has to be consumed: '1.5' reads to the end and passes, '1.5x' stops at the x,
  // and an empty string fails.
  std::istringstream in(s);
  in >> out;
  return !in.fail() && in.eof();
}

// Words are split on whitespace, so an operator needs spaces around it. 'Speed > 0.5' gives Speed,
// Greater and 0.5, but 'Speed>0.5' is a single word and becomes an IsTrue test on a parameter of
// that whole name. When nothing matches, out.parameter is left unset.
void ReadCondition(const YAML::Node& n, ReadContext& c, TransitionCondition& out) {
  out.at = n;
  std::vector<std::string> w;
  if (n.IsScalar()) {
    std::istringstream in(n.Scalar());
    for (std::string word; in >> word;) w.push_back(word);
  }
  static const std::pair<const char*, ConditionOp> ops[] = {
      {">", ConditionOp::Greater}, {"<", ConditionOp::Less}, {"==", ConditionOp::Equal}, {"!=", ConditionOp::NotEqual}};
  if (w.size() == 1) {
    out.parameter = w[0];
    out.op = ConditionOp::IsTrue;
    return;
  }
  if (w.size() == 2 && w[0] == "not") {
    out.parameter = w[1];
    out.op = ConditionOp::IsFalse;
    return;
  }
  if (w.size() == 3) {
    for (auto& [text, op] : ops)
      if (w[1] == text && ReadValue(w[2], out.value)) {
        out.parameter = w[0];
        out.op = op;
        return;
      }
  }
  c.Error(n, "a condition reads 'Name', 'not Name' or 'Name > value' (with >, <, == or !=)");
}

}  // namespace

const char* ParameterTypeName(ParameterType t) {
  switch (t) {
    case ParameterType::Float:
      return "float";
    case ParameterType::Bool:
      return "bool";
  }
  return "?";
}

// ---- content ----

void FieldCodec<ControllerParameter>::Read(const YAML::Node& v, ReadContext& c, ControllerParameter& out) {
  std::string type, value;
  YAML::Node valueAt;
  bool valueGiven = false;
  records::ReadMap(v, c, "a parameter",
                   {{"name", records::Into(c, out.name), true},
                    {"type", records::Into(c, type), true},
                    {"default", [&](const YAML::Node& n) {
                       valueAt = n;
                       valueGiven = true;
                       FieldCodec<std::string>::Read(n, c, value);
                     }}});
  static const std::pair<const char*, ParameterType> types[] = {{"float", ParameterType::Float},
                                                                {"bool", ParameterType::Bool}};
  // An empty type counts as known, so no error about its spelling is added here and out.type keeps
  // the value it had.
  bool known = type.empty();
  for (auto& [name, t] : types)
    if (type == name) out.type = t, known = true;
  if (!known) c.Error(v["type"], "a parameter's type is float or bool");
  if (valueGiven && !ReadValue(value, out.defaultValue)) c.Error(valueAt, "expected a number, true or false");
}

void FieldCodec<ControllerState>::Read(const YAML::Node& v, ReadContext& c, ControllerState& out) {
  bool loop = false, loopGiven = false;
  out.at = v;
  records::ReadMap(v, c, "a state",
                   {{"name", records::Into(c, out.name), true},
                    {"clip", records::Into(c, out.clip)},
                    {"speed", records::Into(c, out.speed)},
                    {"loop", [&](const YAML::Node& n) {
                       loopGiven = true;
                       FieldCodec<bool>::Read(n, c, loop);
                     }}});
  // Three values: -1 when the state has no loop key, else 0 or 1, so an explicit false stays
  // distinct from no answer.
  out.loop = loopGiven ? (loop ? 1 : 0) : -1;
}

void FieldCodec<ControllerTransition>::Read(const YAML::Node& v, ReadContext& c, ControllerTransition& out) {
  out.at = v;
  records::ReadMap(v, c, "a transition",
                   {{"from", records::Into(c, out.from)},
                    {"to", records::Into(c, out.to), true},
                    {"exitTime", records::Into(c, out.exitTime)},
                    {"when", [&](const YAML::Node& n) {
                       // A single condition may stand without a list. An entry that fails to parse
                       // is kept, because dropping it would leave the transition with fewer
                       // conditions to meet.
                       out.when.clear();
                       if (n.IsSequence())
                         for (const auto& e : n) ReadCondition(e, c, out.when.emplace_back());
                       else
                         ReadCondition(n, c, out.when.emplace_back());
                     }}});
}

void FieldCodec<ControllerOverlay>::Read(const YAML::Node& v, ReadContext& c, ControllerOverlay& out) {
  out.at = v;
  records::ReadMap(v, c, "an overlay",
                   {{"clip", records::Into(c, out.clip), true}, {"weight", records::Into(c, out.weight), true}});
}

// ---- controller ----

int AnimatorController::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// With no name given the first state is the default; -1 means there are no states or none has the
// given name.
int AnimatorController::defaultStateIndex() const {
  if (defaultState.empty()) return states.empty() ? -1 : 0;
  return StateIndex(defaultState);
}

void AnimatorController::OnLoaded(ReadContext& ctx) {
  Resolve([&](const YAML::Node& at, const std::string& what) { ctx.Error(at, what); });
}

// May run again after the lists change: indices are looked up afresh, and bool conditions already
// rewritten to IsTrue or IsFalse are accepted as they are.
std::vector<std::string> AnimatorController::Resolve() {
  std::vector<std::string> out;
  Resolve([&](const YAML::Node&, const std::string& what) { out.push_back(what); });
  return out;
}

void AnimatorController::Resolve(const std::function<void(const YAML::Node&, const std::string&)>& report) {
  resolved_ = true;
  // The default state is held as a bare name, so the error is placed at the first state, or at an
  // empty node when there are none.
  if (!defaultState.empty() && StateIndex(defaultState) < 0)
    report(states.empty() ? YAML::Node() : states.front().at,
           fmt::format("the default state '{}' is none of the states", defaultState));
  // A name that resolves to an earlier index is a duplicate. With 'Idle' at 0 and 2, the lookup
  // for 2 returns 0 and is reported, while 0 finds itself.
  for (size_t i = 0; i < states.size(); ++i)
    if (StateIndex(states[i].name) != static_cast<int>(i))
      report(states[i].at, fmt::format("two states are named '{}'", states[i].name));
  for (auto& t : transitions) {
    t.fromIndex = t.from.empty() ? -1 : StateIndex(t.from);
    t.toIndex = StateIndex(t.to);
    if (!t.from.empty() && t.fromIndex < 0) report(t.at, fmt::format("no state '{}'", t.from));
    if (t.toIndex < 0) report(t.at, fmt::format("no state '{}'", t.to));
    if (t.when.empty() && t.exitTime < 0) report(t.at, "a transition needs a condition or an exit time");
    bool ok = true;
    for (auto& cond : t.when) {
      cond.index = ParameterIndex(cond.parameter);
      if (cond.index < 0) {
        if (!cond.parameter.empty())  // else it did not parse, and was reported then
          report(cond.at, fmt::format("no parameter '{}'", cond.parameter));
        // The loop goes on after a bad condition so that the remaining ones are checked in the
        // same run.
        ok = false;
        continue;
      }
      const ParameterType type = parameters[static_cast<size_t>(cond.index)].type;
      // Comparisons of a bool are reduced to IsTrue or IsFalse: 'Grounded != true' arrives as
      // NotEqual with value 1 and becomes IsFalse. 'Grounded == 2' is not 0 or 1, so it falls
      // through to the error.
      const bool boolValue = cond.value == 0 || cond.value == 1;
      std::string wrong;
      switch (type) {
        case ParameterType::Bool:
          if (cond.op == ConditionOp::Equal && boolValue)
            cond.op = cond.value == 1 ? ConditionOp::IsTrue : ConditionOp::IsFalse;
          else if (cond.op == ConditionOp::NotEqual && boolValue)
            cond.op = cond.value == 1 ? ConditionOp::IsFalse : ConditionOp::IsTrue;
          else if (cond.op != ConditionOp::IsTrue && cond.op != ConditionOp::IsFalse)
            wrong = "a bool is tested by its name, 'not', or == / != with true or false";
          break;
        case ParameterType::Float:
          if (cond.op != ConditionOp::Greater && cond.op != ConditionOp::Less)
            wrong = "a float is compared with > or <";
          break;
      }
      if (!wrong.empty()) {
        report(cond.at, fmt::format("'{}' is a {}: {}", cond.parameter, ParameterTypeName(type), wrong));
        ok = false;
      }
    }
    if (!ok) t.toIndex = -1;  // never fires
  }
  for (auto& o : overlays) {
    o.weightIndex = ParameterIndex(o.weight);
    // The index test has to come first, as -1 cast to size_t would index far out of range. A bool
    // parameter is refused like a missing one, and its index is reset to -1.
    if (o.weightIndex < 0 || parameters[static_cast<size_t>(o.weightIndex)].type != ParameterType::Float) {
      report(o.at, fmt::format("an overlay's weight is a float parameter, and there is none named '{}'", o.weight));
      o.weightIndex = -1;
    }
  }
}

}  // namespace mw
