#pragma once
// A state machine of clips driven by parameters, and the component that runs it.
//
//   - type: AnimatorController
//     name: FadeCanvas
//     parameters:
//       - {name: Fade, type: bool}                  # float or bool; default: 0/false
//       - {name: Flex, type: float, default: 0}
//     states:
//       - {name: Clear, clip: FadeClear}
//       - {name: Covered, clip: FadeCover, speed: 1, loop: false}   # loop: else the clip's own
//     defaultState: Clear                          # else the first
//     transitions:
//       - {from: Clear, to: Covered, when: Fade}
//       - {from: Covered, to: Clear, when: not Fade}
//       - {from: Wave, to: Idle, exitTime: 1}     # once the state has played through
//       - {to: Hit, when: [Struck, Force > 0.5]}   # no from: from any other state
//     overlays:
//       - {clip: HandFist, weight: Flex}           # laid over the states at weight Flex (0..1)
//
// Overlays blend each value from its rest pose (what the object showed when the animator first
// moved it) toward the overlay clip, so weight 0 gives the rest pose back; they fire no events.
//
// Conditions: `Name` (a bool that is true), `not Name`, or `Name op value` with op one of
// > < == != (floats take > and <; bools == and != with true or false). Each frame the animator
// first advances its state, then takes the first transition whose conditions all hold, from any
// state (never into the state it is in) before the current state's own, in the order given. A transition with an exit
// time waits until the state's normalized time reaches it (1: one full pass). A state enters at its start, or at its
// end when it plays backwards. A state without a clip counts as lasting one second.
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/clip_binding.h"
#include "engine/animation/clip_driver.h"
#include "engine/content/asset.h"
#include "engine/scene/event.h"

namespace mw {

enum class ParameterType : uint8_t { Float, Bool };
const char* ParameterTypeName(ParameterType t);  // as content writes it

struct ControllerParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0;  // bools as 0 or 1
};

struct ControllerState {
  std::string name;
  Ref<AnimationClip> clip;
  float speed = 1;
  int loop = -1;  // -1: as the clip says; else 0 or 1
  YAML::Node at;
  bool loops() const { return loop < 0 ? clip.valid() && clip->loop : loop == 1; }
};

enum class ConditionOp : uint8_t { IsTrue, IsFalse, Greater, Less, Equal, NotEqual };

struct TransitionCondition {
  std::string parameter;
  ConditionOp op = ConditionOp::IsTrue;
  float value = 0;
  int index = -1;  // of the parameter, once resolved
  YAML::Node at;   // where content gave it
};

struct ControllerTransition {
  std::string from;  // empty: any state
  std::string to;
  std::vector<TransitionCondition> when;
  float exitTime = -1;  // normalized; below 0: none
  int fromIndex = -1, toIndex = -1;
  YAML::Node at;
};

struct ControllerOverlay {
  Ref<AnimationClip> clip;
  std::string weight;  // a float parameter, clamped to 0..1
  int weightIndex = -1;
  YAML::Node at;
};

template <>
struct FieldCodec<ControllerParameter> {
  static std::string Name() { return "parameter {name, type, default}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ControllerParameter& out);
};
template <>
struct FieldCodec<ControllerState> {
  static std::string Name() { return "state {name, clip, speed, loop}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ControllerState& out);
};
template <>
struct FieldCodec<ControllerTransition> {
  static std::string Name() { return "transition {from, to, when, exitTime}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ControllerTransition& out);
};
template <>
struct FieldCodec<ControllerOverlay> {
  static std::string Name() { return "overlay {clip, weight}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ControllerOverlay& out);
};

class AnimatorController : public Asset {
  MW_TYPE(AnimatorController, Asset)
 public:
  std::vector<ControllerParameter> parameters;
  MW_FIELD(parameters)
  std::vector<ControllerState> states;
  MW_FIELD(states)
  std::string defaultState;
  MW_FIELD(defaultState)
  std::vector<ControllerTransition> transitions;
  MW_FIELD(transitions)
  std::vector<ControllerOverlay> overlays;
  MW_FIELD(overlays)

  // Resolves the names that transitions and overlays give, reporting those that match
  // nothing or a condition that does not suit its parameter's type.
  void OnLoaded(ReadContext& ctx) override;
  // The same for a controller built in code; a transition that stays unresolved never fires.
  // Returns the problems found.
  std::vector<std::string> Resolve();
  bool resolved() const { return resolved_; }

  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
  int defaultStateIndex() const;

 private:
  void Resolve(const std::function<void(const YAML::Node&, const std::string&)>& report);
  bool resolved_ = false;
};

class Animator : public ClipDriver {
  MW_TYPE(Animator, ClipDriver)
 public:
  Ref<AnimatorController> controller;
  MW_FIELD(controller)
  float speed = 1;  // multiplies every state's speed
  MW_FIELD(speed)

  // A clip event of the current state was passed (once per pass of a looping state).
  Event<std::string> EventReached;

  // Parameters. A name the controller lacks, or of another type, is logged and ignored.
  void SetFloat(std::string_view name, float value);
  void SetBool(std::string_view name, bool value);
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Enters a state at once, at `normalizedTime` of its clip (1: its end).
  void Play(std::string_view state, double normalizedTime = 0);
  const std::string& currentStateName() const;
  // Passes of the current state so far: 0.5 halfway through, 2.25 a quarter into the third
  // pass of a looping state; it goes on past 1 while a clip that does not loop holds its end.
  double normalizedTime() const;
  // Seconds of the current state's clip (0 without one).
  double currentClipLength() const;
  // Back to the controller's defaults and default state, taking the objects' present pose
  // as the rest pose that overlays blend from.
  void Rebind();
  MW_ACTION(Rebind)

  void OnEnable() override;
  void Advance() override;

 private:
  const AnimatorController* Ready();
  const AnimatorController* Ready() const { return const_cast<Animator*>(this)->Ready(); }
  // Index of a parameter of one of the `types` (bit per ParameterType); -1, logged, if none.
  int Param(std::string_view name, unsigned types, const char* what) const;
  void SetValue(std::string_view name, unsigned types, const char* what, float value);
  // Without a time, at the start in the direction the state plays.
  void Enter(int state, std::optional<double> normalizedTime = std::nullopt);
  int64_t StateLengthUs() const;
  double StateSpeed() const;
  int64_t Projected() const;
  bool Holds(const TransitionCondition& c) const;
  void TakeTransition(std::vector<std::string>& events);

  const AnimatorController* bound_ = nullptr;
  Token boundTok_;
  std::vector<float> values_;
  int state_ = -1;
  ClipCursor cursor_;
  int64_t sinceUs_ = 0;
  std::vector<ClipCursor> overlayCursors_;
  uint64_t paramVersion_ = 0;
  std::vector<int64_t> sampledKey_, key_;
  std::vector<double> overlayTimes_;
  ClipBinding binding_;
};

}  // namespace mw
