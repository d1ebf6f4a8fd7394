#include "engine/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/animation/record_reader.h"
#include "engine/scene/node.h"

namespace mw {

namespace {

constexpr unsigned Bit(ParameterType t) { return 1u << static_cast<unsigned>(t); }
constexpr int64_t kEmptyStateUs = 1'000'000;

const char* TypeName(ParameterType t) {
  switch (t) {
    case ParameterType::Float:
      return "float";
    case ParameterType::Int:
      return "int";
    case ParameterType::Bool:
      return "bool";
    case ParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// A value in a condition or a default: a number, or true / false.
bool ReadValue(const std::string& s, float& out) {
  if (s == "true") return out = 1, true;
  if (s == "false") return out = 0, true;
  std::istringstream in(s);
  in >> out;
  return !in.fail() && in.eof();
}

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
                                                                {"int", ParameterType::Int},
                                                                {"bool", ParameterType::Bool},
                                                                {"trigger", ParameterType::Trigger}};
  bool known = type.empty();
  for (auto& [name, t] : types)
    if (type == name) out.type = t, known = true;
  if (!known) c.Error(v["type"], "a parameter's type is float, int, bool or trigger");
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
  out.loop = loopGiven ? (loop ? 1 : 0) : -1;
}

void FieldCodec<ControllerTransition>::Read(const YAML::Node& v, ReadContext& c, ControllerTransition& out) {
  out.at = v;
  records::ReadMap(v, c, "a transition",
                   {{"from", records::Into(c, out.from)},
                    {"to", records::Into(c, out.to), true},
                    {"exitTime", records::Into(c, out.exitTime)},
                    {"when", [&](const YAML::Node& n) {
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

int AnimatorController::defaultStateIndex() const {
  if (defaultState.empty()) return states.empty() ? -1 : 0;
  return StateIndex(defaultState);
}

void AnimatorController::OnLoaded(ReadContext& ctx) {
  Resolve([&](const YAML::Node& at, const std::string& what) { ctx.Error(at, what); });
}

std::vector<std::string> AnimatorController::Resolve() {
  std::vector<std::string> out;
  Resolve([&](const YAML::Node&, const std::string& what) { out.push_back(what); });
  return out;
}

void AnimatorController::Resolve(const std::function<void(const YAML::Node&, const std::string&)>& report) {
  resolved_ = true;
  if (!defaultState.empty() && StateIndex(defaultState) < 0)
    report(states.empty() ? YAML::Node() : states.front().at,
           fmt::format("the default state '{}' is none of the states", defaultState));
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
        ok = false;
        continue;
      }
      const ParameterType type = parameters[static_cast<size_t>(cond.index)].type;
      const bool boolValue = cond.value == 0 || cond.value == 1;
      std::string wrong;
      switch (type) {
        case ParameterType::Trigger:
          if (cond.op != ConditionOp::IsTrue) wrong = "a trigger is tested by its name alone";
          break;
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
        case ParameterType::Int:
          if (cond.op == ConditionOp::IsTrue || cond.op == ConditionOp::IsFalse)
            wrong = "an int is compared with a number";
          break;
      }
      if (!wrong.empty()) {
        report(cond.at, fmt::format("'{}' is a {}: {}", cond.parameter, TypeName(type), wrong));
        ok = false;
      }
    }
    if (!ok) t.toIndex = -1;  // never fires
  }
  for (auto& o : overlays) {
    o.weightIndex = ParameterIndex(o.weight);
    if (o.weightIndex < 0 || parameters[static_cast<size_t>(o.weightIndex)].type != ParameterType::Float) {
      report(o.at, fmt::format("an overlay's weight is a float parameter, and there is none named '{}'", o.weight));
      o.weightIndex = -1;
    }
  }
}

// ---- animator ----

const AnimatorController* Animator::Ready() {
  const AnimatorController* c = controller.tryGet();
  if (c && c == bound_ && boundTok_ && boundTok_->alive) return c;
  bound_ = nullptr;
  boundTok_.reset();
  state_ = -1;
  if (!c) return nullptr;
  if (!c->resolved())
    for (const auto& problem : const_cast<AnimatorController*>(c)->Resolve())
      world().log().Warning(fmt::format("Animator on '{}', controller '{}': {}", name(), c->assetName, problem));
  bound_ = c;
  boundTok_ = c->token();
  values_.clear();
  for (const auto& p : c->parameters) values_.push_back(p.type == ParameterType::Trigger ? 0.0f : p.defaultValue);
  ++paramVersion_;
  binding_.Reset(&node());
  overlayCursors_.assign(c->overlays.size(), ClipCursor{});
  sampledKey_.clear();
  Enter(c->defaultStateIndex());
  return c;
}

void Animator::Rebind() {
  bound_ = nullptr;
  boundTok_.reset();
  Ready();
}

int Animator::Param(std::string_view n, unsigned types, const char* what) const {
  const AnimatorController* c = Ready();
  if (!c) {
    world().log().Warning(fmt::format("Animator on '{}' has no controller ({} '{}')", name(), what, n));
    return -1;
  }
  const int i = c->ParameterIndex(n);
  if (i < 0) {
    world().log().Warning(fmt::format("Animator on '{}': no parameter '{}'", name(), n));
    return -1;
  }
  const ParameterType t = c->parameters[static_cast<size_t>(i)].type;
  if (!(types & Bit(t))) {
    world().log().Warning(fmt::format("Animator on '{}': '{}' is a {} ({} ignored)", name(), n, TypeName(t), what));
    return -1;
  }
  return i;
}

void Animator::SetValue(std::string_view n, unsigned types, const char* what, float v) {
  const int i = Param(n, types, what);
  if (i < 0 || values_[static_cast<size_t>(i)] == v) return;
  values_[static_cast<size_t>(i)] = v;
  ++paramVersion_;
}

void Animator::SetFloat(std::string_view n, float v) { SetValue(n, Bit(ParameterType::Float), "SetFloat", v); }
void Animator::SetInteger(std::string_view n, int v) {
  SetValue(n, Bit(ParameterType::Int), "SetInteger", static_cast<float>(v));
}
void Animator::SetBool(std::string_view n, bool v) {
  SetValue(n, Bit(ParameterType::Bool), "SetBool", v ? 1.0f : 0.0f);
}
void Animator::SetTrigger(const std::string& n) { SetValue(n, Bit(ParameterType::Trigger), "SetTrigger", 1.0f); }
void Animator::ResetTrigger(const std::string& n) { SetValue(n, Bit(ParameterType::Trigger), "ResetTrigger", 0.0f); }

float Animator::GetFloat(std::string_view n) const {
  const int i = Param(n, Bit(ParameterType::Float), "GetFloat");
  return i < 0 ? 0.0f : values_[static_cast<size_t>(i)];
}
int Animator::GetInteger(std::string_view n) const {
  const int i = Param(n, Bit(ParameterType::Int), "GetInteger");
  return i < 0 ? 0 : static_cast<int>(values_[static_cast<size_t>(i)]);
}
bool Animator::GetBool(std::string_view n) const {
  const int i = Param(n, Bit(ParameterType::Bool) | Bit(ParameterType::Trigger), "GetBool");
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
bool Animator::HasParameter(std::string_view n) const {
  const AnimatorController* c = Ready();
  return c && c->ParameterIndex(n) >= 0;
}

int64_t Animator::StateLengthUs() const {
  const auto& st = bound_->states[static_cast<size_t>(state_)];
  const int64_t len = st.clip.valid() ? ClipUs(st.clip->length()) : 0;
  return len > 0 ? len : kEmptyStateUs;
}

double Animator::StateSpeed() const {
  return static_cast<double>(speed) * bound_->states[static_cast<size_t>(state_)].speed;
}

void Animator::Enter(int state, std::optional<double> normalizedTime) {
  state_ = state;
  if (state_ < 0) return;
  const double at = normalizedTime ? *normalizedTime : (StateSpeed() < 0 ? 1.0 : 0.0);
  cursor_.Enter(std::llround(at * static_cast<double>(StateLengthUs())));
  sinceUs_ = nowUs();
}

void Animator::Play(std::string_view stateName, double normalizedTime) {
  const AnimatorController* c = Ready();
  const int i = c ? c->StateIndex(stateName) : -1;
  if (i < 0) {
    world().log().Warning(fmt::format("Animator on '{}' has no state '{}'", name(), stateName));
    return;
  }
  Enter(i, normalizedTime);
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  return Ready() && state_ >= 0 ? bound_->states[static_cast<size_t>(state_)].name : none;
}

int64_t Animator::Projected() const {
  if (!isActiveAndEnabled()) return cursor_.pos();
  return cursor_.pos() + std::llround(static_cast<double>(nowUs() - sinceUs_) * StateSpeed());
}

double Animator::normalizedTime() const {
  if (!Ready() || state_ < 0) return 0;
  return static_cast<double>(Projected()) / static_cast<double>(StateLengthUs());
}

double Animator::currentClipLength() const {
  if (!Ready() || state_ < 0) return 0;
  const auto& clip = bound_->states[static_cast<size_t>(state_)].clip;
  return clip.valid() ? clip->length() : 0;
}

bool Animator::Holds(const TransitionCondition& c) const {
  if (c.index < 0) return false;
  const float v = values_[static_cast<size_t>(c.index)];
  switch (c.op) {
    case ConditionOp::IsTrue:
      return v != 0;
    case ConditionOp::IsFalse:
      return v == 0;
    case ConditionOp::Greater:
      return v > c.value;
    case ConditionOp::Less:
      return v < c.value;
    case ConditionOp::Equal:
      return v == c.value;
    case ConditionOp::NotEqual:
      return v != c.value;
  }
  return false;
}

void Animator::TakeTransition(std::vector<std::string>& events) {
  const AnimatorController& c = *bound_;
  const double len = static_cast<double>(StateLengthUs());
  const double pos = static_cast<double>(cursor_.pos());
  const double progress = StateSpeed() < 0 ? (len - pos) / len : pos / len;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& t : c.transitions) {
      if (t.toIndex < 0) continue;
      if (pass == 0 ? !t.from.empty() || t.toIndex == state_ : t.from.empty() || t.fromIndex != state_) continue;
      if (t.exitTime >= 0 && progress + 1e-9 < t.exitTime) continue;
      if (!std::all_of(t.when.begin(), t.when.end(), [&](const auto& cond) { return Holds(cond); })) continue;
      for (const auto& cond : t.when)
        if (c.parameters[static_cast<size_t>(cond.index)].type == ParameterType::Trigger) {
          values_[static_cast<size_t>(cond.index)] = 0;
          ++paramVersion_;
        }
      Enter(t.toIndex);
      const auto& st = c.states[static_cast<size_t>(state_)];
      if (st.clip.valid()) cursor_.TakeEvents(*st.clip, st.loops(), events);
      return;
    }
}

void Animator::OnEnable() {
  ClipDriver::OnEnable();
  sinceUs_ = nowUs();
}

void Animator::Advance() {
  const int64_t elapsed = TakeElapsed();
  const AnimatorController* c = Ready();
  if (!c) return;
  const int64_t now = nowUs();
  std::vector<std::string> events;
  // A state left in this frame still shows where it got to, beneath the one entered.
  const AnimationClip* leaving = nullptr;
  double leftAt = 0;
  if (state_ >= 0) {
    cursor_.Move(std::llround(static_cast<double>(now - sinceUs_) * StateSpeed()));
    sinceUs_ = now;
    const auto& st = c->states[static_cast<size_t>(state_)];
    if (st.clip.valid()) cursor_.TakeEvents(*st.clip, st.loops(), events);
    const int before = state_;
    if (st.clip.valid()) leftAt = ClipCursor::SampleTime(cursor_.pos(), *st.clip, st.loops());
    TakeTransition(events);
    if (state_ != before) leaving = st.clip.tryGet();
  }
  for (auto& oc : overlayCursors_) oc.Move(std::llround(static_cast<double>(elapsed) * speed));

  // Sample only when something that decides the pose has changed, so that a finished or
  // idle animator costs nothing and leaves its objects free to be moved by others.
  const ControllerState* st = state_ >= 0 ? &c->states[static_cast<size_t>(state_)] : nullptr;
  const AnimationClip* clip = st ? st->clip.tryGet() : nullptr;
  const double t = clip ? ClipCursor::SampleTime(cursor_.pos(), *clip, st->loops()) : 0;
  key_.assign({state_, ClipUs(t), static_cast<int64_t>(paramVersion_)});
  overlayTimes_.clear();
  for (size_t i = 0; i < c->overlays.size(); ++i) {
    const AnimationClip* oc = c->overlays[i].clip.tryGet();
    overlayTimes_.push_back(oc ? ClipCursor::SampleTime(overlayCursors_[i].pos(), *oc, oc->loop) : 0);
    key_.push_back(ClipUs(overlayTimes_.back()));
  }
  const Token tok = token();
  if (key_ != sampledKey_) {
    sampledKey_ = key_;
    for (const auto& o : c->overlays)
      if (o.clip.valid()) binding_.Rest(*o.clip);
    if (leaving) binding_.Sample(*leaving, leftAt);
    if (clip) binding_.Sample(*clip, t);
    for (size_t i = 0; i < c->overlays.size(); ++i) {
      const auto& o = c->overlays[i];
      if (!o.clip.valid() || o.weightIndex < 0) continue;
      binding_.Sample(*o.clip, overlayTimes_[i], std::clamp(values_[static_cast<size_t>(o.weightIndex)], 0.0f, 1.0f));
    }
    binding_.Apply(tok);
  }
  for (const auto& e : events) {
    if (!tok->alive) return;
    EventReached.Raise(e);
  }
}

}  // namespace mw
