#pragma once
// An event that content binds ("when this happens, call that") and code listens to:
//
//   class Lever : public Component {
//     MW_TYPE(Lever, Component)
//    public:
//     SceneEvent<float> pulled;
//     MW_FIELD(pulled)
//   };
//
//   pulled:
//     - {target: Conveyor, call: Stop}                  # an action of a component on Conveyor
//     - {target: Conveyor, call: SetSpeed, arg: 0.5}    # with its argument
//     - {target: Conveyor, call: SetSpeed}              # passes the event's own value on
//     - {target: Sim, call: PowerOffStep.OnLever}       # routed by Sim's ActionRouter
//
// Raising calls the bound actions in content order, then the listeners added in code; each
// call is guarded, so one that fails is logged as a script failure and the rest still run.
#include <memory>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/event.h"

namespace mw {

class SceneEventBindings {
 public:
  size_t bindingCount() const { return bindings_.size(); }

 protected:
  void ClearBindings() { bindings_.clear(); }
  // `eventArg`: the type of the value the event passes (null: none).
  void ReadBindings(const YAML::Node& v, ReadContext& c, const std::type_info* eventArg);
  void CallBindings(const void* eventArg) const;

 private:
  template <class, class>
  friend struct FieldCodec;
  struct Binding {
    Ref<Component> component;  // holds the action, or routes it
    const TypeInfo* routed = nullptr;
    const ActionInfo* action = nullptr;
    std::function<void(Lifetime&)> call;  // null: pass the event's value on
  };
  std::vector<Binding> bindings_;
};

template <class... A>
class SceneEvent : public SceneEventBindings {
  static_assert(sizeof...(A) <= 1, "a scene event passes at most one value");

 public:
  using Fn = typename Event<A...>::Fn;

  template <class O, class R, class... P>
  void Add(O* owner, R (O::*method)(P...)) {
    listeners_.Add(owner, method);
  }
  template <class O, class R, class... P>
  void Remove(O* owner, R (O::*method)(P...)) {
    listeners_.Remove(owner, method);
  }
  void Add(const Lifetime* owner, Fn fn, const void* key = nullptr) { listeners_.Add(owner, std::move(fn), key); }
  void Remove(const Lifetime* owner, const void* key) { listeners_.Remove(owner, key); }
  void RemoveAll(const Lifetime* owner) { listeners_.RemoveAll(owner); }
  int ListenerCount() const { return listeners_.ListenerCount(); }
  // As a new, empty event: the bindings read from content go with the listeners.
  void Clear() {
    ClearBindings();
    listeners_.Clear();
  }

  void Raise(A... args) {
    if constexpr (sizeof...(A) == 0)
      CallBindings(nullptr);
    else
      CallBindings(static_cast<const void*>(std::addressof(args))...);
    listeners_.Raise(args...);
  }
  void operator()(A... args) { Raise(args...); }

  static const std::type_info* ArgType() {
    if constexpr (sizeof...(A) == 0)
      return nullptr;
    else
      return &typeid(std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>);
  }

 private:
  Event<A...> listeners_;
};

template <class... A>
struct FieldCodec<SceneEvent<A...>> {
  static std::string Name() { return "list of bindings {target, call, arg}"; }
  static void Read(const YAML::Node& v, ReadContext& c, SceneEvent<A...>& out) {
    out.ReadBindings(v, c, SceneEvent<A...>::ArgType());
  }
};

}  // namespace mw
