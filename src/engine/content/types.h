#pragma once
// The type registry: every class that content can name registers itself, its base, a
// factory, its editable fields and its bindable actions, from inside the class:
//
//   class AudioManager : public Component {
//     MW_TYPE(AudioManager, Component)
//    public:
//     bool reminderPlaying = false;
//     MW_FIELD(reminderPlaying)
//     void StopAudio();
//     MW_ACTION(StopAudio)
//   };
//
// Fields are read from content by FieldCodec<T>, which reports every problem as
// `file:line: what is wrong` through the ReadContext.
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/lifetime.h"
#include "engine/scene/math.h"

namespace mw {

class Node;
class Component;
class Asset;
struct TypeInfo;

// What a field reader needs from whoever loads the content.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Records an error at the node's line; reading goes on so that one run reports all.
  virtual void Error(const YAML::Node& at, const std::string& what) = 0;
  // A scene object named by path ("Rig/Hands/Left") or by a unique name; null after an error.
  virtual Node* ResolveNode(const YAML::Node& ref) = 0;
  // A component of the wanted type on the named object (or "object#Type"); null after an error.
  virtual Component* ResolveComponent(const YAML::Node& ref, const TypeInfo& wanted) = 0;
  // A library asset of the wanted type by name; null after an error.
  virtual Asset* ResolveAsset(const YAML::Node& ref, const TypeInfo& wanted) = 0;
};

// A call to a plain function with a context pointer (the registrar that made it). Registration
// stores these rather than std::function of a lambda, which a compiler instantiates anew for
// every field and action of every class in every file that sees the class.
template <class Sig>
class Thunk;
template <class R, class... A>
class Thunk<R(A...)> {
 public:
  using Fn = R (*)(const void* ctx, A...);
  Thunk() = default;
  Thunk(Fn fn, const void* ctx) : fn_(fn), ctx_(ctx) {}
  R operator()(A... a) const { return fn_(ctx_, std::forward<A>(a)...); }
  explicit operator bool() const { return fn_ != nullptr; }

 private:
  Fn fn_ = nullptr;
  const void* ctx_ = nullptr;
};

struct FieldInfo {
  std::string name;
  std::string typeName;  // for messages and documentation
  Thunk<void(Lifetime& obj, const YAML::Node& value, ReadContext& ctx)> read;
  bool required = false;  // content must give it a value (MW_REQUIRED_FIELD)
};

// Who may call a remote operation, as the room stamps the sender: anyone in the room, only the
// room's master, or only the owner of the shared object it sits on.
enum class RemoteFrom : uint8_t { Anyone, Master, Owner };

// A bindable operation: no argument or one, given in content as `arg:`.
struct ActionInfo {
  std::string name;
  Thunk<void(Lifetime& obj, const YAML::Node& arg, ReadContext* ctx)> call;
  // Checks a bound argument while content is loaded; empty: the action takes none.
  Thunk<void(const YAML::Node& arg, ReadContext& ctx)> check;
  bool takesArg = false;
  bool remote = false;  // may be called by another device
  RemoteFrom remoteFrom = RemoteFrom::Anyone;
  // Reads a bound argument once, while content is loaded (references resolve then); the
  // result calls the action with it. A null `arg` for actions that take none.
  Thunk<std::function<void(Lifetime& obj)>(const YAML::Node& arg, ReadContext& ctx)> bind;
  // The argument's type (null: none), and a call with a value of that type, for events that
  // pass their own value on.
  const std::type_info* argType = nullptr;
  Thunk<void(Lifetime& obj, const void* arg)> callWith;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::unique_ptr<Lifetime> (*make)() = nullptr;  // null for abstract types
  const std::type_info* cppType = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<ActionInfo> actions;

  bool IsA(const TypeInfo& other) const;
  // Own and inherited, most derived first.
  const FieldInfo* FindField(std::string_view n) const;
  const ActionInfo* FindAction(std::string_view n) const;
};

// A component that hands content-bound calls of the form "Class.Action" to an object it
// owns (the step manager routes them to its step of that class).
class ActionRouter {
 public:
  virtual ~ActionRouter() = default;
  // The object that should receive actions of `type` now; null: none (the call is dropped).
  virtual Lifetime* RouteAction(const TypeInfo& type) = 0;
};

class TypeRegistry {
 public:
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
  // The registered type of an object by its C++ class; null when the class is not registered.
  static const TypeInfo* FindFor(const Lifetime& obj);
  // Registration (from the macros, during static initialisation).
  static TypeInfo& Entry(const std::string& name);
  static void RegisterClass(const std::type_info& cls, TypeInfo& type);
};

// Every registered class answers its TypeInfo through TypeOf<T>().
template <class T>
TypeInfo& TypeOf() {
  static TypeInfo* info = nullptr;
  if (!info) info = &TypeRegistry::Entry(T::kTypeName);
  return *info;
}

namespace detail {
template <class T>
std::unique_ptr<Lifetime> Make() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
    return nullptr;
  else
    return std::make_unique<T>();
}
// Out of line, so that each registrar's initialiser is one call.
void AddType(TypeInfo& type, const TypeInfo* base, const std::type_info& cls, std::unique_ptr<Lifetime> (*make)());
void AddField(TypeInfo& type, FieldInfo&& field);
void AddAction(TypeInfo& type, ActionInfo&& action);

template <class S, class B>
struct TypeReg {
  TypeReg() {
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<B>) base = &TypeOf<B>();
    std::unique_ptr<Lifetime> (*make)() = nullptr;
    if constexpr (!std::is_abstract_v<S> && std::is_default_constructible_v<S>) make = &Make<S>;
    AddType(TypeOf<S>(), base, typeid(S), make);
  }
};
}  // namespace detail

// Reads one value of T from content. Specialised below for values, lists, references.
template <class T, class = void>
struct FieldCodec;

// One field's registrar; its code is shared by every field of the same class and type.
template <class S, class M>
struct FieldReg {
  M S::* member;
  FieldReg(const char* name, M S::* m, bool required = false) : member(m) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<M>::Name();
    f.read = {&Read, this};
    f.required = required;
    detail::AddField(TypeOf<S>(), std::move(f));
  }
  static void Read(const void* self, Lifetime& o, const YAML::Node& v, ReadContext& c) {
    FieldCodec<M>::Read(v, c, dynamic_cast<S&>(o).*(static_cast<const FieldReg*>(self)->member));
  }
};

// One action's registrar; its code is shared by every action of the class with the same
// argument type.
template <class S>
struct ActionReg {
  using Plain = void (S::*)();
  // The method, of whichever signature; every member function pointer of S has one size.
  alignas(Plain) unsigned char method[sizeof(Plain)];

  ActionReg(const char* name, Plain m, bool remote = false, RemoteFrom from = RemoteFrom::Anyone) {
    std::memcpy(method, &m, sizeof m);
    ActionInfo a;
    a.name = name;
    a.call = {&CallPlain, this};
    a.bind = {&BindPlain, this};
    Add(std::move(a), name, remote, from);
  }
  template <class A>
  ActionReg(const char* name, void (S::*m)(A), bool remote = false, RemoteFrom from = RemoteFrom::Anyone) {
    static_assert(sizeof m == sizeof(Plain));
    std::memcpy(method, &m, sizeof m);
    using V = std::remove_cvref_t<A>;
    ActionInfo a;
    a.call = {&CallWith<A>, this};
    a.check = {&Check<V>, this};
    a.takesArg = true;
    a.bind = {&BindWith<A>, this};
    a.argType = &typeid(V);
    a.callWith = {&CallWithValue<A>, this};
    Add(std::move(a), name, remote, from);
  }

 private:
  void Add(ActionInfo&& a, const char* name, bool remote, RemoteFrom from) {
    a.name = name;
    a.remote = remote;
    a.remoteFrom = from;
    detail::AddAction(TypeOf<S>(), std::move(a));
  }
  template <class M>
  static M MethodOf(const void* self) {
    M m;
    std::memcpy(&m, static_cast<const ActionReg*>(self)->method, sizeof m);
    return m;
  }
  static void CallPlain(const void* self, Lifetime& o, const YAML::Node&, ReadContext*) {
    (dynamic_cast<S&>(o).*MethodOf<Plain>(self))();
  }
  static std::function<void(Lifetime&)> BindPlain(const void* self, const YAML::Node&, ReadContext&) {
    const Plain m = MethodOf<Plain>(self);
    return [m](Lifetime& o) { (dynamic_cast<S&>(o).*m)(); };
  }
  template <class A>
  static void CallWith(const void* self, Lifetime& o, const YAML::Node& arg, ReadContext* c) {
    std::remove_cvref_t<A> v{};
    if (c) FieldCodec<std::remove_cvref_t<A>>::Read(arg, *c, v);
    (dynamic_cast<S&>(o).*MethodOf<void (S::*)(A)>(self))(v);
  }
  template <class V>
  static void Check(const void*, const YAML::Node& arg, ReadContext& c) {
    V v{};
    FieldCodec<V>::Read(arg, c, v);
  }
  template <class A>
  static std::function<void(Lifetime&)> BindWith(const void* self, const YAML::Node& arg, ReadContext& c) {
    using V = std::remove_cvref_t<A>;
    auto v = std::make_shared<V>();
    FieldCodec<V>::Read(arg, c, *v);
    const auto m = MethodOf<void (S::*)(A)>(self);
    return [m, v](Lifetime& o) { (dynamic_cast<S&>(o).*m)(*v); };
  }
  template <class A>
  static void CallWithValue(const void* self, Lifetime& o, const void* p) {
    using V = std::remove_cvref_t<A>;
    (dynamic_cast<S&>(o).*MethodOf<void (S::*)(A)>(self))(*const_cast<V*>(static_cast<const V*>(p)));
  }
};

// ---- codecs ----

// Values made while content is expanded (template parameters, repetition) carry the line they
// were written at in a tag of this form, as they have no place in a parsed text.
inline constexpr std::string_view kLineTag = "!line:";

// The line of a node as people count (1-based).
inline int LineOf(const YAML::Node& n) {
  const std::string& tag = n.Tag();
  if (tag.starts_with(kLineTag)) return std::atoi(tag.c_str() + kLineTag.size());
  return n.Mark().line + 1;
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static std::string Name() {
    if constexpr (std::is_same_v<T, bool>)
      return "flag";
    else if constexpr (std::is_integral_v<T>)
      return "whole number";
    else
      return "number";
  }
  static std::string Article() { return "a "; }
  static void Read(const YAML::Node& v, ReadContext& c, T& out) {
    if (!v.IsScalar()) return c.Error(v, "expected " + Article() + Name());
    if constexpr (std::is_same_v<T, bool>) {
      const std::string& s = v.Scalar();
      if (s == "true" || s == "yes" || s == "on")
        out = true;
      else if (s == "false" || s == "no" || s == "off")
        out = false;
      else
        c.Error(v, "expected true or false, not '" + s + "'");
    } else {
      try {
        out = v.as<T>();
      } catch (const YAML::Exception&) {
        c.Error(v, "expected " + Article() + Name() + ", not '" + v.Scalar() + "'");
      }
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string Name() { return "text"; }
  static void Read(const YAML::Node& v, ReadContext& c, std::string& out) {
    if (v.IsNull()) return void(out.clear());
    if (!v.IsScalar()) return c.Error(v, "expected text");
    out = v.Scalar();
  }
};

// Vectors as [x, y, z]; colours as [r, g, b] or [r, g, b, a] or "#rrggbb(aa)"; rotations as
// Euler degrees [x, y, z].
template <>
struct FieldCodec<Vec2> {
  static std::string Name() { return "vector [x, y]"; }
  static void Read(const YAML::Node& v, ReadContext& c, Vec2& out);
};
template <>
struct FieldCodec<Vec3> {
  static std::string Name() { return "vector [x, y, z]"; }
  static void Read(const YAML::Node& v, ReadContext& c, Vec3& out);
};
template <>
struct FieldCodec<Quat> {
  static std::string Name() { return "rotation [x, y, z] in degrees"; }
  static void Read(const YAML::Node& v, ReadContext& c, Quat& out);
};
template <>
struct FieldCodec<Color> {
  static std::string Name() { return "colour"; }
  static void Read(const YAML::Node& v, ReadContext& c, Color& out);
};

// Enumerations register their member names with MW_ENUM; content gives a name or a number.
template <class E>
struct EnumNames {
  static inline std::vector<std::pair<std::string, int>> names;
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return "one of a fixed set of names"; }
  static void Read(const YAML::Node& v, ReadContext& c, E& out) {
    if (!v.IsScalar()) return c.Error(v, "expected a name");
    for (auto& [n, val] : EnumNames<E>::names)
      if (n == v.Scalar()) return void(out = static_cast<E>(val));
    if (int i = 0; YAML::convert<int>::decode(v, i))
      for (auto& [n, val] : EnumNames<E>::names)
        if (val == i) return void(out = static_cast<E>(i));
    std::string all;
    for (auto& [n, val] : EnumNames<E>::names) all += (all.empty() ? "" : ", ") + n;
    c.Error(v, "'" + v.Scalar() + "' is not one of: " + all);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string Name() { return "list of " + FieldCodec<T>::Name(); }
  static void Read(const YAML::Node& v, ReadContext& c, std::vector<T>& out) {
    if (v.IsNull()) return void(out.clear());
    if (!v.IsSequence()) return c.Error(v, "expected a list");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldCodec<T>::Read(v[i], c, out[i]);
  }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static std::string Name() { return "list of " + std::to_string(N) + " " + FieldCodec<T>::Name(); }
  static void Read(const YAML::Node& v, ReadContext& c, std::array<T, N>& out) {
    if (!v.IsSequence() || v.size() != N) return c.Error(v, "expected a list of " + std::to_string(N));
    for (size_t i = 0; i < N; ++i) FieldCodec<T>::Read(v[i], c, out[i]);
  }
};

// References: to a scene object, to a component of a type, to a library asset. An empty
// value (~) leaves the reference empty.
template <class T>
struct RefTarget {
  static constexpr bool isNode = std::is_base_of_v<Node, T>;
  static constexpr bool isComponent = std::is_base_of_v<Component, T>;
  static constexpr bool isAsset = std::is_base_of_v<Asset, T>;
};
Lifetime* ResolveRef(const YAML::Node& v, ReadContext& c, const TypeInfo* type, int kind);

template <class T>
struct FieldCodec<Ref<T>> {
  static std::string Name() {
    return std::string("reference to ") + (RefTarget<T>::isNode ? "an object" : T::kTypeName);
  }
  static void Read(const YAML::Node& v, ReadContext& c, Ref<T>& out) {
    out.reset();
    if (v.IsNull()) return;
    Lifetime* l;
    if constexpr (RefTarget<T>::isNode)
      l = ResolveRef(v, c, nullptr, 0);
    else if constexpr (RefTarget<T>::isComponent)
      l = ResolveRef(v, c, &TypeOf<T>(), 1);
    else
      l = ResolveRef(v, c, &TypeOf<T>(), 2);
    if (l) out = Ref<T>(dynamic_cast<T*>(l));
  }
};

// Plain records (registered with MW_TYPE(Record, void)) read as maps of their fields.
void ReadRecord(const YAML::Node& v, ReadContext& c, Lifetime& obj, const TypeInfo& type);
template <class T>
struct FieldCodec<
    T, std::enable_if_t<std::is_class_v<T> && std::is_base_of_v<Lifetime, T> && !std::is_base_of_v<Component, T> &&
                        !std::is_base_of_v<Node, T> && !std::is_base_of_v<Asset, T>>> {
  static std::string Name() { return T::kTypeName; }
  static void Read(const YAML::Node& v, ReadContext& c, T& out) { ReadRecord(v, c, out, TypeOf<T>()); }
};

}  // namespace mw

namespace mw::detail {
// Registration is compiled once, in the source file that names the class in MW_REGISTER, and
// not in every file that sees the class: the macros in the class only declare its registrars,
// each a member template that nothing else instantiates, numbered in order from the class's
// MW_TYPE, and MW_REGISTER runs them in that order.
template <int N>
struct Slot {};

struct Registrar {
  template <class C, int I = 1>
  static void Members() {
    if constexpr (requires { C::template mwRegister<C>(Slot<I>{}); }) {
      C::template mwRegister<C>(Slot<I>{});
      Members<C, I + 1>();
    }
  }
  template <class C>
  static bool Register() {
    static const TypeReg<C, typename C::mwBase> type{};
    Members<C>();
    return true;
  }
};
}  // namespace mw::detail

#define MW_CAT_(a, b) a##b
#define MW_CAT(a, b) MW_CAT_(a, b)

// Registers the enclosing class under its name with its base (void for none). The class's
// own source file names it once in MW_REGISTER; a class that is made but never registered
// fails to link (MW_REGISTER defines its typeInfo()).
#define MW_TYPE(Class, Base)                       \
 public:                                           \
  static constexpr const char* kTypeName = #Class; \
  using Self = Class;                              \
  using mwBase = Base;                             \
                                                   \
 private:                                          \
  friend struct ::mw::detail::Registrar;           \
  enum : int { mwFirst = __COUNTER__ };            \
  template <class>                                 \
  static void mwRegister(::mw::detail::Slot<0>) {} \
                                                   \
 public:                                           \
  const ::mw::TypeInfo* typeInfo() const override;

// One registrar of the enclosing class, numbered after the ones before it (the numbers count
// from the class's MW_TYPE, so they are the same wherever the class is seen); `...` is its
// registration, run with D, the class, by MW_REGISTER alone.
#define MW_REGISTRAR_(...) MW_REGISTRAR_AT_(__COUNTER__ - mwFirst, __VA_ARGS__)
#define MW_REGISTRAR_AT_(n, ...)                                                         \
  static_assert(std::is_void_v<decltype(mwRegister<Self>(::mw::detail::Slot<n - 1>{}))>, \
                "registrars are numbered without gaps");                                 \
  template <class D>                                                                     \
  static void mwRegister(::mw::detail::Slot<n>) {                                        \
    __VA_ARGS__;                                                                         \
  }

// Registers the member declared just before as an editable field.
#define MW_FIELD(member) MW_REGISTRAR_(static const ::mw::FieldReg<D, decltype(D::member)> r{#member, &D::member})

// Registers a member under a content name of its own, for a value read through an accessor
// (a clip's declared `length` behind length(), which also knows the estimated one).
#define MW_FIELD_AS(member, contentName) \
  MW_REGISTRAR_(static const ::mw::FieldReg<D, decltype(D::member)> r{contentName, &D::member})

// The same, for a field that content must set (an unset or empty value is an error).
#define MW_REQUIRED_FIELD(member) \
  MW_REGISTRAR_(static const ::mw::FieldReg<D, decltype(D::member)> r{#member, &D::member, true})

// Registers a public operation as bindable by content.
#define MW_ACTION(method) MW_REGISTRAR_(static const ::mw::ActionReg<D> r{#method, &D::method})

// Registers an operation that other devices may call by name (see SharedObjectView).
#define MW_REMOTE(method) MW_REGISTRAR_(static const ::mw::ActionReg<D> r{#method, &D::method, true})
// The same, heard only from the room's master (scene, sim and module calls) or only from the
// owner of the shared object (a rig's name and icon); from anyone else the call is dropped.
#define MW_REMOTE_MASTER(method) \
  MW_REGISTRAR_(static const ::mw::ActionReg<D> r{#method, &D::method, true, ::mw::RemoteFrom::Master})
#define MW_REMOTE_OWNER(method) \
  MW_REGISTRAR_(static const ::mw::ActionReg<D> r{#method, &D::method, true, ::mw::RemoteFrom::Owner})

// Registers a class and its registered members, once in the program: in the class's own
// source file, at namespace scope, with the class's name as seen from there.
#define MW_REGISTER(Class)                                                         \
  const ::mw::TypeInfo* Class::typeInfo() const { return &::mw::TypeOf<Class>(); } \
  [[maybe_unused]] static const bool MW_CAT(mwRegistered_, __LINE__) = ::mw::detail::Registrar::Register<Class>();

// Registers the names of an enumeration's members: MW_ENUM(Mode, {"Solo", 0}, {"Trainer", 1}).
#define MW_ENUM_NAMES(Enum, ...)                   \
  namespace {                                      \
  [[maybe_unused]] const bool mwEnum_##Enum = [] { \
    ::mw::EnumNames<Enum>::names = {__VA_ARGS__};  \
    return true;                                   \
  }();                                             \
  }
