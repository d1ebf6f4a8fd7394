#pragma once
// Checked handles: anything a script may hold across a wait is reached through Ref<T>,
// which throws a ScriptFailure once the target is gone instead of touching freed memory.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace mw {

struct TypeInfo;

class ScriptFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LifeToken {
  bool alive = true;
};
using Token = std::shared_ptr<LifeToken>;

// Base of everything that can own listeners, routines, tweens and timed calls.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { token_->alive = false; }

  const Token& token() const { return token_; }
  // The registered type of the most derived class that declares one (see MW_TYPE).
  virtual const TypeInfo* typeInfo() const { return nullptr; }
  bool alive() const { return token_->alive; }
  // The lifetime that routines started by this object are bound to besides its own
  // (a step's routines end with its sim). Null: only its own.
  virtual const Token* scopeToken() const { return nullptr; }

 protected:
  // Ends everything bound to this object now, before the destructor runs.
  void expire() { token_->alive = false; }

 private:
  Token token_;
};

[[noreturn]] void ThrowDeadRef(const char* type, bool empty);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p), tok_(p ? static_cast<const Lifetime*>(p)->token() : Token{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.raw()), tok_(o.tokenRef()) {}

  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  T* get() const {
    if (!p_ || !tok_->alive) ThrowDeadRef(typeid(T).name(), !p_);
    return p_;
  }
  // The target, or null when empty or gone.
  T* tryGet() const { return valid() ? p_ : nullptr; }
  bool valid() const { return p_ && tok_->alive; }
  explicit operator bool() const { return valid(); }
  bool empty() const { return !p_; }
  void reset() {
    p_ = nullptr;
    tok_.reset();
  }

  T* raw() const { return p_; }
  const Token& tokenRef() const { return tok_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }

 private:
  T* p_ = nullptr;
  Token tok_;
};

}  // namespace mw
